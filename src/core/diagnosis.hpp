// SPDX-License-Identifier: MIT
// Why a run was rejected and how to mend it, worked out once for every front
// end (the checker's text and JSON, the playground, the language server):
// each rejection of the record gets a fault of one table, with its stable
// code, its message and hint as text, and its fixes as byte edits of the file
// as it was loaded. Nothing here runs during a run: a front end asks for it
// from the finished record (finish_record), never from the state.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/record.hpp"

namespace kelvash {

// Every fault the diagnosis knows, one row each of fault_table().
enum class Fault : std::uint8_t {
    cannot_open,
    folder_without_input,
    not_found,
    permission_denied,
    is_a_folder,
    link_outside_folder,
    name_doubled_extension,
    name_case,
    cannot_read,
    too_long,
    empty_file,
    utf8_bom,
    utf16_le,
    utf16_be,
    nul_byte,
    keyword_cut_short,
    keyword_misspelled,
    text_before_keyword,
    keyword_missing,
    final_line_feed,
    final_crlf,
    final_cr,
    final_line_ends,
    text_after_terminator,
    no_terminator,
    expected_total,
    expected_rejected,
};

struct FaultInfo {
    Fault fault;
    const char* code;     // stable: front ends and graders match on it
    const char* message;  // what is wrong; {name} stands for a detail of the file
    const char* hint;     // how to mend it; may be empty
};

// The table, in the order of the enum.
std::span<const FaultInfo> fault_table();
const FaultInfo& fault_info(Fault fault);

// The UTF-16 text after its byte-order mark (two bytes, not looked at), in
// UTF-8; a lone surrogate or an odd last byte becomes U+FFFD.
std::string from_utf16(std::string_view bytes, bool big_endian);

// Appends the code point `code` (at most U+10FFFF, not a surrogate) as UTF-8.
void append_utf8(std::string& into, unsigned code);

// The rejection a diagnosis explains, as the record names it ("cannot open",
// "too long", "keyword missing", ...), or an expectation that was not met.
enum class Reason : std::uint8_t {
    cannot_open,
    cannot_read,
    too_long,
    keyword_missing,
    terminator_missing,
    expectation,
};
const char* reason_name(Reason reason);

// Replace bytes [start, end) of the file as loaded by `insert`.
struct Edit {
    int start = 0;
    int end = 0;
    std::string insert;
};

struct Fix {
    std::string title;
    std::vector<Edit> edits;  // in increasing order, not overlapping
    // For a fix whose edits each mend a slip of their own (every NUL of the
    // file removed at once): what one of them does alone, for an editor to
    // offer at the place it is asked about. Empty for a fix that is one whole.
    std::string one_title;
};

struct Diagnosis {
    Reason reason = Reason::cannot_open;
    Fault fault = Fault::cannot_open;
    const char* code = "";
    bool placed = false;  // place is meaningful (not for a file that could not be used)
    Place place;
    int error_number = 0;  // errno of a file that could not be opened or read
    std::string message;
    std::string hint;
    std::vector<Fix> fixes;  // the first is the one to apply; may be none
};

// The input as the user named it, for the words of hints.
struct Subject {
    std::string_view name = "tf.txt";  // quoted in commands as a shell would
    // The path that was opened, to look beside it for a file misnamed; empty
    // for none (the playground has no folder to look in).
    std::string_view path;
    bool from_folder = false;  // the user named a folder, whose tf.txt this is
    // The file, picked inside a folder, is a link out of it: it was not read.
    bool link_refused = false;
};

// The diagnoses of the finished run, one for each rejection, in the order
// the run decided them; none for an accepted run.
std::vector<Diagnosis> diagnose(const RunOutcome& outcome, const Subject& subject);

// A fault of the whole file (UTF-16, an empty file, a NUL first) fails each
// check alike, so its diagnosis comes once for each: one that repeats the
// diagnosis before it tells nothing new, and a report tells it once.
bool repeats(const Diagnosis& before, const Diagnosis& diagnosis);

// The file as loaded: every byte read, the 100th of a text too long too.
std::string loaded_bytes(const RunOutcome& outcome);

// Applies a fix's edits to `bytes`.
std::string apply_fix(std::string_view bytes, const Fix& fix);

// A byte as the diagnoses name it: "a line feed", "a NUL byte", "'x'",
// "the byte 0xE9", "the end of the file" for -1.
std::string describe_byte(int byte);

// A word as the platform's shell takes it back as the same bytes: as it is
// when no character needs quoting, else in single quotes, a control byte in
// $'...' ('a'$'\n''b', as GNU ls --quoting-style=shell-escape writes it).
// A word that begins with '-' gets "./" before it, not to be an option.
std::string shell_quoted(std::string_view word);

// A word of a command that Debian's sh (dash) reads back as the same bytes,
// on one line: as it is when no character needs quoting, else in single
// quotes; a word holding a control byte as the output of printf
// ("$(printf 'a\tb')"); none for a word that ends with a line feed, which
// no word of sh on one line can end with. A word that begins with '-' gets
// "./" before it.
std::optional<std::string> posix_word(std::string_view word);

// A word of a PowerShell command, nothing in it expanded or read as a
// wildcard: as it is when it is plain (letters, digits, . _ - /, and on
// Windows \ and :; not starting as a number would), else as a verbatim
// string, '...' with each quote doubled ('' and the typographic ones); none
// for a word holding a control byte.
std::optional<std::string> powershell_word(std::string_view word);

// What a front end asked of the run's verdict.
enum class Wanted : std::uint8_t { accepted, rejected, total };

// The diagnosis of an expectation not met: "expected results: 15, got
// results: 16". `has_total` is false for a program that prints no total.
Diagnosis unmet_expectation(const RunOutcome& outcome, Wanted wanted, int total, bool has_total);

// How a column is counted: in bytes (GCC's default; Vim, Neovim), in
// characters (code points; VS Code), or in screen columns with tabs to the
// next multiple of 8 (Emacs's compilation-mode).
enum class ColumnUnit : std::uint8_t { byte, character, display };

// The column of `place` in the loaded text, counted in `unit`, from 1.
int column_in(const RunOutcome& outcome, const Place& place, ColumnUnit unit);

}  // namespace kelvash
