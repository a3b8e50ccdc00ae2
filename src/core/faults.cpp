// SPDX-License-Identifier: MIT
#include "core/faults.hpp"

#include <cstddef>
#include <iterator>

namespace kelvash {

namespace {

// Words in braces are filled in from the file: {file} the input's name as a
// shell takes it, {found} the byte at the place, {wanted} the keyword's
// letter there, {place} and {nul} where, {others} the NULs after the first
// (" and the 2 other NUL bytes after it"), {write} a command that writes the
// statement meant, {chmod} and {rename} the commands that let the user read
// the input and give a file beside it its name, each with the ": " before it,
// {sibling} a file beside the input, {error} the system's
// reason, {what} "cannot open" or "cannot read", {typed} the keyword's start
// as typed, {after} the first byte after the ';', {expected} and {got}.
constexpr FaultInfo FAULTS[] = {
    {Fault::cannot_open, "cannot-open", "{what}: {error}", ""},
    {Fault::folder_without_input, "folder-without-input", "{what}: {error}",
     "a folder is read through the tf.txt in it"},
    {Fault::not_found, "not-found", "{what}: {error}",
     "there is no file {file}; the statement goes in a file of that name"},
    {Fault::permission_denied, "permission-denied", "{what}: {error}",
#ifdef _WIN32
     "you may not read {file}: give yourself the right to read it (Properties, Security)"
#else
     "you may not read {file}; let yourself{chmod}"
#endif
    },
    {Fault::is_a_folder, "is-a-folder", "{what}: {error}",
     "{file} is a folder; the statement goes in a file of that name"},
    {Fault::link_outside_folder, "link-outside-folder", "not read: a link out of the folder",
     "{file} is a symbolic link to a file outside the folder, which is read only when asked: "
     "kelvash-check --follow-links"},
    {Fault::name_doubled_extension, "name-doubled-extension", "{what}: {error}",
     "there is a file {sibling}: Windows hides known extensions, so a file saved as tf.txt "
     "can be named tf.txt.txt; rename it{rename}"},
    {Fault::name_case, "name-case", "{what}: {error}",
     "there is a file {sibling}, a name that differs in case only; rename it{rename}"},
    {Fault::cannot_read, "cannot-read", "{what}: {error}", ""},
    {Fault::too_long, "too-long", "the statement is longer than 99 characters",
     "the 100th character, {found}, is at {place}; at most 99 are read"},
    {Fault::empty_file, "empty-file", "the file is empty",
     "a statement looks like printcal([12+3]);"},
    {Fault::utf8_bom, "utf8-bom", "the file starts with a UTF-8 byte-order mark (EF BB BF)",
     "Notepad's \"UTF-8 with BOM\" and PowerShell 5.1's Out-File -Encoding utf8 write one; save "
     "the file as UTF-8 without a BOM"},
    {Fault::utf16_le, "utf16-le", "the file is UTF-16 (little-endian), not ASCII or UTF-8",
     "PowerShell 5.1's > and Out-File write UTF-16; save the file as UTF-8 without a "
     "BOM{write}"},
    {Fault::utf16_be, "utf16-be", "the file is UTF-16 (big-endian), not ASCII or UTF-8",
     "an editor saved it as \"UTF-16 BE\" (\"Unicode big endian\"); save the file as UTF-8 "
     "without a BOM"},
    {Fault::nul_byte, "nul-byte", "a NUL byte at {nul} ends the text",
     "nothing after it is read; remove it{others}"},
    {Fault::keyword_cut_short, "keyword-cut-short", "the keyword \"printcal\" is cut short",
     "the statement begins with \"{typed}\" where \"printcal\" belongs"},
    {Fault::keyword_misspelled, "keyword-misspelled",
     "the statement does not begin with \"printcal\"",
     "the first character that differs from \"printcal\" is {found}, where {wanted} belongs"},
    {Fault::text_before_keyword, "text-before-keyword", "text stands before \"printcal\"",
     "the statement must begin with its keyword; remove what stands before it"},
    {Fault::keyword_missing, "keyword-missing", "the statement does not begin with \"printcal\"",
     "a statement looks like printcal([12+3]);"},
    {Fault::final_line_feed, "final-line-feed", "a line feed follows the ';'",
     "the ';' must be the last character (an editor adds a line feed at the end of a file); "
     "write the file without it{write}"},
    {Fault::final_crlf, "final-crlf", "a Windows line end (CR LF) follows the ';'",
     "the ';' must be the last character (an editor adds a line end at the end of a file); "
     "write the file without it{write}"},
    {Fault::final_cr, "final-cr", "a carriage return follows the ';'",
     "the ';' must be the last character; write the file without the carriage return{write}"},
    {Fault::final_line_ends, "final-line-ends", "empty lines follow the ';'",
     "the ';' must be the last character; write the file without the line ends after "
     "it{write}"},
    {Fault::text_after_terminator, "text-after-terminator", "text follows the ';'",
     "the ';' must be the last character; {after} comes after it"},
    {Fault::no_terminator, "no-terminator", "the statement does not end with ';'",
     "the last character is {found}; the statement must end with ';'"},
    {Fault::expected_total, "expected-total", "expected results: {expected}, got {got}", ""},
    {Fault::expected_rejected, "expected-rejected", "expected a rejection, got {got}", ""},
};

static_assert(std::size(FAULTS) == static_cast<std::size_t>(Fault::expected_rejected) + 1);

constexpr bool table_in_order()
{
    for (std::size_t i = 0; i < std::size(FAULTS); ++i) {
        if (static_cast<std::size_t>(FAULTS[i].fault) != i) {
            return false;
        }
    }
    return true;
}
static_assert(table_in_order());

}  // namespace

std::span<const FaultInfo> fault_table()
{
    return FAULTS;
}

const FaultInfo& fault_info(Fault fault)
{
    return FAULTS[static_cast<std::size_t>(fault)];
}

}  // namespace kelvash
