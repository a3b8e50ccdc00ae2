// SPDX-License-Identifier: MIT
#include "core/diagnosis.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#ifndef _WIN32
#include <dirent.h>
#endif

#include "core/text.hpp"

namespace kelvash {

namespace {

// Turns the outcome of a run into diagnoses: a fault, its message and hint, and where possible the
// edits that mend the input. diagnose builds a Diagnoser, which copies the loaded bytes, picks a
// fault for the flags set in the outcome, gathers the words for it and fills them into that
// fault's row of FAULTS. The fault and its words must be settled before the row is filled.
// unmet_expectation fills rows of the same table without a Diagnoser. apply_fix carries out the
// edits on the bytes, and column_in converts a byte column into characters or screen columns.
constexpr std::string_view KEYWORD = STATEMENT_KEYWORD;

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

// Holds while expected_rejected is the last enumerator: a fault added before it without a row, or
// a row without a fault, stops the build. A new last fault must be named here instead.
static_assert(std::size(FAULTS) == static_cast<std::size_t>(Fault::expected_rejected) + 1);

// fault_info uses the enumerator as an index, so the row at index i must be the one for fault i.
// The count alone would not notice two rows that had changed places.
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

std::string number(long long value)
{
    return std::to_string(value);
}

// Plain ASCII from space to '~', whatever the locale. The -1 that stands for the end of the file
// is not printable, nor is a byte of a UTF-8 sequence.
bool printable(int byte)
{
    return byte >= 0x20 && byte < 0x7f;
}

bool letter(int byte)
{
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
}

// ASCII only: bytes from 0x80 up come back unchanged, so names that differ in the case of an
// accented letter do not count as equal.
int lower(int byte)
{
    return byte >= 'A' && byte <= 'Z' ? byte - 'A' + 'a' : byte;
}

}  // namespace

// Takes an int so that -1 can stand for the end of the file beside the 256 byte values. Bytes that
// would be invisible in a message are named, printable ones are quoted, and the rest appear in
// hex: 0xEF gives "the byte 0xEF".
std::string describe_byte(int byte)
{
    switch (byte) {
        case -1:
            return "the end of the file";
        case 0:
            return "a NUL byte";
        case '\n':
            return "a line feed";
        case '\r':
            return "a carriage return";
        case '\t':
            return "a tab";
        case ' ':
            return "a space";
        default:
            break;
    }
    if (printable(byte)) {
        return std::string("'") + static_cast<char>(byte) + "'";
    }
    static constexpr char hex[] = "0123456789ABCDEF";
    const auto value = static_cast<unsigned>(byte);
    return std::string("the byte 0x") + hex[(value >> 4U) & 0xFU] + hex[value & 0xFU];
}

namespace {

std::string describe(int byte)
{
    return describe_byte(byte);
}

std::string where(const Place& place)
{
    return "line " + number(place.line) + ", column " + number(place.column);
}

bool control(unsigned char byte)
{
    return byte < 0x20 || byte == 0x7F;
}

// A control byte inside $'...': by its letter, else in octal.
void escape_control(unsigned char byte, std::string& into)
{
    // Indexed by byte - 7, so the letters must keep the order of the codes: a line feed is 10,
    // index 3, 'n'.
    static constexpr std::string_view named = "abtnvfr";  // \a (7) to \r (13)
    into.push_back('\\');
    if (byte >= 7 && byte <= 13) {
        into.push_back(named[byte - 7U]);
        return;
    }
    // Three octal digits in each case, so the escape has a fixed length: ESC (0x1B) becomes \033
    // and DEL (0x7F) becomes \177.
    into.push_back(static_cast<char>('0' + ((byte >> 6U) & 7U)));
    into.push_back(static_cast<char>('0' + ((byte >> 3U) & 7U)));
    into.push_back(static_cast<char>('0' + (byte & 7U)));
}

}  // namespace

// Makes one shell argument of the word. A plain word stays bare; otherwise it goes in single
// quotes, and runs of control bytes go in $'...' between them. A name of a, line feed, b comes out
// as 'a'$'\n''b'.
std::string shell_quoted(std::string_view word)
{
#ifdef _WIN32
    // Backslash and colon are ordinary in Windows paths, and PowerShell writes a quote inside
    // single quotes by doubling it.
    constexpr std::string_view plain_marks = "._-/\\:";
    constexpr std::string_view quote_as = "''";
#else
    constexpr std::string_view plain_marks = "._-/+,=@";
    // A POSIX shell has no escape inside single quotes, so this closes the string, adds an escaped
    // quote and opens the string again.
    constexpr std::string_view quote_as = "'\\''";
#endif
    // An empty word must not count as plain: left bare it would vanish from the command, so it is
    // written as ''.
    bool plain = !word.empty();
    for (const char c : word) {
        const auto byte = static_cast<unsigned char>(c);
        if (!(letter(byte) || (byte >= '0' && byte <= '9') ||
              plain_marks.find(c) != std::string_view::npos)) {
            plain = false;
        }
    }
    std::string quoted;
    if (!word.empty() && word.front() == '-') {
        quoted = "./";  // not to be read as an option
    }
    if (plain) {
        return quoted.append(word);
    }
    quoted += '\'';
    bool in_escapes = false;  // inside $'...', as ls --quoting-style=shell-escape writes
    for (const char c : word) {
        const auto byte = static_cast<unsigned char>(c);
        // Switches only where the kind of byte changes. "'$'" closes the plain string and opens an
        // escaped one; "''" closes the escaped one and opens a plain one. Either way one quote is
        // left open, which the last line of the function closes.
        if (control(byte) != in_escapes) {
            quoted += in_escapes ? "''" : "'$'";
            in_escapes = !in_escapes;
        }
        if (in_escapes) {
            escape_control(byte, quoted);
        } else if (c == '\'') {
            quoted += quote_as;
        } else {
            quoted += c;
        }
    }
    quoted += '\'';
    return quoted;
}

namespace {

bool plain_word(std::string_view word, std::string_view marks)
{
    return !word.empty() && std::all_of(word.begin(), word.end(), [marks](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return letter(byte) || (byte >= '0' && byte <= '9') ||
               marks.find(c) != std::string_view::npos;
    });
}

bool has_control(std::string_view word)
{
    return std::any_of(word.begin(), word.end(),
                       [](char c) { return control(static_cast<unsigned char>(c)); });
}

// PowerShell ends a verbatim string at any of its four single quotes: ' and
// U+2018 to U+201B (E2 80 98 to E2 80 9B in UTF-8); the length of the one at
// `at`, 0 for none.
std::size_t powershell_quote_at(std::string_view text, std::size_t at)
{
    if (text[at] == '\'') {
        return 1;
    }
    if (at + 2 < text.size() && text.substr(at, 2) == "\xE2\x80") {
        const auto last = static_cast<unsigned char>(text[at + 2]);
        return last >= 0x98 && last <= 0x9B ? 3 : 0;
    }
    return 0;
}

// `text` as a verbatim PowerShell string: in single quotes, each quote in it
// doubled, nothing in it expanded.
std::string powershell_string(std::string_view text)
{
    std::string quoted = "'";
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t quote = powershell_quote_at(text, i);
        if (quote > 0) {
            quoted.append(text.substr(i, quote));
            quoted.append(text.substr(i, quote));
            i += quote;
        } else {
            quoted.push_back(text[i]);
            i += 1;
        }
    }
    quoted += '\'';
    return quoted;
}

}  // namespace

std::optional<std::string> posix_word(std::string_view word)
{
    std::string quoted = !word.empty() && word.front() == '-' ? "./" : "";
    if (!has_control(word)) {
        if (plain_word(word, "._-/+,=@")) {
            return quoted.append(word);
        }
        quoted += '\'';
        for (const char c : word) {
            quoted += c == '\'' ? std::string_view("'\\''") : std::string_view(&c, 1);
        }
        quoted += '\'';
        return quoted;
    }
    // sh has no quotes that hold a control byte on one line, but printf
    // writes one from its escape; the command substitution that takes its
    // output drops the line feeds that end it, which nothing then gives back.
    if (word.back() == '\n') {
        return std::nullopt;
    }
    std::string format = quoted;
    for (const char c : word) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\'') {
            format += "'\\''";
        } else if (c == '\\' || c == '%') {
            format.append(2, c == '%' ? '%' : '\\');
        } else if (control(byte)) {
            format += '\\';
            format.push_back(static_cast<char>('0' + ((byte >> 6U) & 7U)));
            format.push_back(static_cast<char>('0' + ((byte >> 3U) & 7U)));
            format.push_back(static_cast<char>('0' + (byte & 7U)));
        } else {
            format += c;
        }
    }
    return "\"$(printf '" + format + "')\"";
}

std::optional<std::string> powershell_word(std::string_view word)
{
    if (has_control(word)) {
        return std::nullopt;
    }
#ifdef _WIN32
    constexpr std::string_view marks = "._-/\\:";
#else
    constexpr std::string_view marks = "._-/";  // ':' would name a drive
#endif
    // A word that starts as a number is read as one: 1e3 is 1000, 0x10 16.
    const bool number = !word.empty() && (checkdigit(static_cast<unsigned char>(word[0])) != 0 ||
                                          (word.size() > 1 && word[0] == '.' &&
                                           checkdigit(static_cast<unsigned char>(word[1])) != 0));
    if (plain_word(word, marks) && !number) {
        return (word.front() == '-' ? "./" : "") + std::string(word);
    }
    return powershell_string(word);
}

namespace {

// The ends of hints whose command cannot be given, and why.
constexpr std::string_view NO_POSIX_COMMAND =
    "; no command is given: in sh, a name that ends with a line feed cannot be written on one "
    "line";
constexpr std::string_view NO_POWERSHELL_COMMAND =
    "; no PowerShell command is given: a verbatim string would hold the name's control bytes as "
    "they are";

// A path for a PowerShell command, and the parameter that the argument after
// it must be named by: a quoted path is a -LiteralPath, so that no wildcard
// in it is read, and after that parameter none is taken by its place.
struct PowerShellPath {
    std::string path;
    std::string next;
};

std::optional<PowerShellPath> powershell_path(std::string_view file, std::string_view next)
{
    std::optional<std::string> word = powershell_word(file);
    if (!word) {
        return std::nullopt;
    }
    if (word->front() != '\'') {
        return PowerShellPath{*word, " "};
    }
    return PowerShellPath{"-LiteralPath " + *word, " -" + std::string(next) + " "};
}

// The statement in a PowerShell single-quoted string.
std::string powershell_command(std::string_view file, std::string_view statement)
{
    const std::optional<PowerShellPath> path = powershell_path(file, "Value");
    if (!path) {
        return std::string(NO_POWERSHELL_COMMAND);
    }
    return ", in PowerShell: Set-Content " + path->path + path->next +
           powershell_string(statement) + " -NoNewline -Encoding ascii";
}

// Whether the statement can be shown in a one-line command: not empty, and free of control bytes
// and of anything beyond ASCII.
bool plain_text(std::string_view statement)
{
    return !statement.empty() && std::all_of(statement.begin(), statement.end(), [](char c) {
        return printable(static_cast<unsigned char>(c));
    });
}

// How to write `statement` into the file without a line end, as the end of
// a hint: a command when the statement can be typed, else the way to do it.
std::string write_command(std::string_view file, std::string_view statement)
{
    if (!plain_text(statement)) {
        return ", with printf rather than echo";
    }
#ifdef _WIN32
    return powershell_command(file, statement);
#else
    const std::optional<std::string> target = posix_word(file);
    if (!target) {
        return std::string(NO_POSIX_COMMAND);
    }
    // printf reads % and \ in its format: such a statement is its argument.
    const bool as_format = statement.find_first_of("%\\") == std::string_view::npos;
    std::string command = ": printf ";
    if (!as_format) {
        command += "'%s' ";
    }
    // Always in quotes, as a statement is written in a hint.
    command += '\'';
    for (const char c : statement) {
        command += c == '\'' ? std::string_view("'\\''") : std::string_view(&c, 1);
    }
    command += "' > ";
    command += *target;
    return command;
#endif
}

// The end of a hint that renames `from` to `to`: ": mv FROM TO", or in
// PowerShell ": ren FROM NAME", where NAME is the last name of `to`.
std::string rename_command(std::string_view from, std::string_view to)
{
#ifdef _WIN32
    const std::size_t slash = to.find_last_of("/\\");
    const std::optional<PowerShellPath> path = powershell_path(from, "NewName");
    const std::optional<std::string> name =
        powershell_word(slash == std::string_view::npos ? to : to.substr(slash + 1));
    if (!path || !name) {
        return std::string(NO_POWERSHELL_COMMAND);
    }
    return ": ren " + path->path + path->next + *name;
#else
    const std::optional<std::string> source = posix_word(from);
    const std::optional<std::string> target = posix_word(to);
    if (!source || !target) {
        return std::string(NO_POSIX_COMMAND);
    }
    return ": mv " + *source + " " + *target;
#endif
}

// The end of the hint for a file the user may not read.
std::string chmod_command(std::string_view file)
{
    const std::optional<std::string> word = posix_word(file);
    return word ? ": chmod u+r " + *word : " read it" + std::string(NO_POSIX_COMMAND);
}

// The words filled into a row's message and hint.
struct Words {
    std::string file;
    std::string what;
    std::string error;
    std::string found;
    std::string wanted;
    std::string place;
    std::string nul;
    std::string others;
    std::string write;
    std::string chmod;
    std::string rename;
    std::string sibling;
    std::string typed;
    std::string after;
    std::string expected;
    std::string got;

    const std::string* named(std::string_view name) const
    {
        const std::pair<std::string_view, const std::string*> names[] = {
            {"file", &file},       {"what", &what},   {"error", &error},   {"found", &found},
            {"wanted", &wanted},   {"place", &place}, {"nul", &nul},       {"write", &write},
            {"sibling", &sibling}, {"typed", &typed}, {"after", &after},   {"expected", &expected},
            {"got", &got},         {"chmod", &chmod}, {"rename", &rename}, {"others", &others},
        };
        for (const auto& [key, value] : names) {
            if (key == name) {
                return value;
            }
        }
        return nullptr;
    }

    // The text between the words goes in whole: a hint is some hundred
    // bytes, filled for every input rejected.
    std::string fill(std::string_view text) const
    {
        // `from` is the start of the text not yet copied. A known word copies what lies before its
        // brace, then its value, and moves `from` past the closing brace. Values are not searched
        // again, so a brace in a file name stays as it is. A word not set is empty: {write} then
        // leaves no trace in the hint.
        std::string filled;
        std::size_t from = 0;
        for (std::size_t open = text.find('{'); open != std::string_view::npos;
             open = text.find('{', open + 1)) {
            const std::size_t close = text.find('}', open);
            if (close == std::string_view::npos) {
                break;
            }
            // For an unknown name neither `from` nor `open` moves, so the braces are copied later
            // as ordinary text and the search goes on just after this '{'.
            if (const std::string* word = named(text.substr(open + 1, close - open - 1))) {
                filled.append(text.substr(from, open - from));
                filled += *word;
                from = close + 1;
                open = close;
            }
        }
        filled.append(text.substr(from));
        return filled;
    }
};

// The file as loaded, and the text: its bytes before the first NUL.
struct Loaded {
    std::string bytes;
    // Can be smaller than the number of bytes when the file holds a NUL; comparing the two is how
    // a NUL is noticed.
    int length = 0;

    // Gives -1 outside the bytes, which describe_byte reads as the end of the file. The cast to
    // unsigned char keeps a byte of 0xFF from turning into that same -1.
    int at(int i) const
    {
        return i >= 0 && i < static_cast<int>(bytes.size()) ? static_cast<unsigned char>(bytes[i])
                                                            : -1;
    }
    int size() const
    {
        return static_cast<int>(bytes.size());
    }
    // A view into `bytes`, valid while they are left unchanged.
    std::string_view text() const
    {
        return std::string_view(bytes).substr(0, static_cast<std::size_t>(length));
    }
    bool starts_with(std::string_view prefix) const
    {
        return std::string_view(bytes).substr(0, prefix.size()) == prefix;
    }
};

Fix replace(std::string title, int start, int end, std::string insert)
{
    Fix fix{std::move(title), {}, {}};
    fix.edits.push_back({start, end, std::move(insert)});
    return fix;
}

}  // namespace

// Writes one to four bytes by the size of the code point: 0x20AC becomes E2 82 AC. Surrogates are
// not filtered here; from_utf16 replaces them before the call.
void append_utf8(std::string& into, unsigned code)
{
    if (code < 0x80) {
        into += static_cast<char>(code);
    } else if (code < 0x800) {
        into += static_cast<char>(0xC0 | (code >> 6U));
        into += static_cast<char>(0x80 | (code & 0x3FU));
    } else if (code < 0x10000) {
        into += static_cast<char>(0xE0 | (code >> 12U));
        into += static_cast<char>(0x80 | ((code >> 6U) & 0x3FU));
        into += static_cast<char>(0x80 | (code & 0x3FU));
    } else {
        into += static_cast<char>(0xF0 | (code >> 18U));
        into += static_cast<char>(0x80 | ((code >> 12U) & 0x3FU));
        into += static_cast<char>(0x80 | ((code >> 6U) & 0x3FU));
        into += static_cast<char>(0x80 | (code & 0x3FU));
    }
}

// Converts UTF-16 to UTF-8 without failing: a surrogate without its partner and an odd byte at the
// end each become U+FFFD, the replacement character. The byte order comes from the caller, who has
// seen the mark.
std::string from_utf16(std::string_view bytes, bool big_endian)
{
    std::string text;
    const auto unit = [&](std::size_t i) {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        return big_endian ? (first << 8U) | second : (second << 8U) | first;
    };
    // Skips the two bytes of the byte-order mark without looking at them, so the input must begin
    // with one.
    std::size_t i = 2;
    for (; i + 1 < bytes.size(); i += 2) {
        const unsigned code = unit(i);
        // A high surrogate is joined with the next unit only if both bytes of that unit are there;
        // i + 3 is the index of the second one.
        if (code >= 0xD800 && code < 0xDC00 && i + 3 < bytes.size()) {
            const unsigned low = unit(i + 2);
            if (low >= 0xDC00 && low < 0xE000) {
                // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                append_utf8(text, 0x10000 + ((code - 0xD800) << 10U) + (low - 0xDC00));
                // Together with the loop's own step this passes the four bytes of the pair.
                i += 2;
                continue;
            }
        }
        append_utf8(text, code >= 0xD800 && code < 0xE000 ? 0xFFFD : code);
    }
    if (i < bytes.size()) {
        append_utf8(text, 0xFFFD);
    }
    return text;
}

namespace {

bool line_end(int byte)
{
    return byte == '\n' || byte == '\r';
}

// What may surround a statement without being part of it: line ends, spaces and tabs. -1 is not
// blank, so scans also stop at the end of the bytes.
bool blank(int byte)
{
    return line_end(byte) || byte == ' ' || byte == '\t';
}

// The statement meant: the text less the line ends after it.
std::string_view without_final_line_ends(std::string_view text)
{
    while (!text.empty() && line_end(static_cast<unsigned char>(text.back()))) {
        text.remove_suffix(1);
    }
    return text;
}

// What mending the keyword costs: three letters changed at most.
constexpr int LETTER_COST = 2;
// As much as MOST_COST: losing a single byte that is no letter uses up the whole allowance, and
// one changed letter more is too much.
constexpr int OTHER_COST = 6;
constexpr int MOST_COST = 3 * LETTER_COST;

// The result of cheapest_edit. A `taken` of 0 means that the rest of the keyword is best inserted,
// with no typed byte replaced.
struct EditCost {
    int taken = 0;  // bytes of the text the keyword's rest stands for
    int cost = 0;
};

// The cheapest way to make a start of `typed` into `rest` (the keyword from
// where it first differs): a letter dropped, added, changed or swapped
// costs LETTER_COST, a byte of anything else OTHER_COST; of equal costs, the
// one that takes more of the text.
EditCost cheapest_edit(std::string_view typed, std::string_view rest)
{
    // Fills a table of edit costs row by row, where an entry depends on entries above it and to
    // its left, then picks the best column of the last row. That column says how many typed bytes
    // the rest of the keyword replaces.
    const int n = static_cast<int>(rest.size());
    // Three bytes beyond the rest are enough: taking four more would mean dropping four, at a cost
    // of at least 8, above MOST_COST. The limit also keeps k inside the table, whose rows hold
    // KEYWORD.size() + 4 entries.
    const int m = std::min(static_cast<int>(typed.size()), n + 3);
    const auto at = [&](int k) {
        return static_cast<unsigned char>(typed[static_cast<std::size_t>(k)]);
    };
    const auto wanted = [&](int i) {
        return static_cast<unsigned char>(rest[static_cast<std::size_t>(i)]);
    };
    // The price of giving up the typed byte k, whether it is dropped or changed into a letter of
    // the keyword.
    const auto lose = [&](int k) { return letter(at(k)) ? LETTER_COST : OTHER_COST; };
    // cost[i][k]: typed[0, k) made into rest[0, i).
    std::array<std::array<int, KEYWORD.size() + 4>, KEYWORD.size() + 1> cost{};
    // Row 0 has no keyword letters to match, so the typed bytes can only be dropped, and their
    // costs add up.
    for (int k = 1; k <= m; ++k) {
        cost[0][k] = cost[0][k - 1] + lose(k - 1);
    }
    for (int i = 1; i <= n; ++i) {
        // Column 0 has no typed bytes, so the i letters must all be added.
        cost[i][0] = i * LETTER_COST;
        for (int k = 1; k <= m; ++k) {
            // The typed byte is put in lower case before it is compared, so PRINTCAL costs nothing
            // to mend although it differs at its first letter.
            const int change = lower(at(k - 1)) == wanted(i - 1) ? 0 : lose(k - 1);
            // The three choices in order: match or change the typed byte, add a keyword letter, or
            // drop the typed byte.
            int best = std::min({cost[i - 1][k - 1] + change, cost[i - 1][k] + LETTER_COST,
                                 cost[i][k - 1] + lose(k - 1)});
            // Two neighbours swapped. In "pritncal" the typed "tn" stands for "nt": the swap costs
            // 2, where two changes would cost 4.
            if (i > 1 && k > 1 && at(k - 1) == wanted(i - 2) && at(k - 2) == wanted(i - 1)) {
                best = std::min(best, cost[i - 2][k - 2] + LETTER_COST);
            }
            cost[i][k] = best;
        }
    }
    EditCost found;
    for (int k = 1; k <= m; ++k) {
        // Starts from taking nothing, which costs LETTER_COST for each letter of the rest. The <=
        // lets a later k win a tie, as with letters in the wrong case, so that more of the typed
        // word is replaced and less is left behind.
        if (cost[n][k] <= cost[n][found.taken]) {
            found.taken = k;
        }
    }
    found.cost = cost[n][found.taken];
    return found;
}

class Diagnoser {
   public:
    Diagnoser(const RunOutcome& outcome, const Subject& subject)
        : outcome_(outcome), subject_(subject)
    {
        // Copied once, so that the views taken by the other methods point at bytes this object
        // owns.
        loaded_.bytes = loaded_bytes(outcome);
        loaded_.length = outcome.length;
        words_.file = shell_quoted(subject.name);
    }

    // Tests the flags one by one, not as alternatives: a text with neither keyword nor terminator
    // yields two diagnoses, the keyword's first. An outcome with none of these flags gives an
    // empty list.
    std::vector<Diagnosis> run()
    {
        std::vector<Diagnosis> found;
        const RunOutcome& r = outcome_;
        if (r.cannot_open || r.cannot_read) {
            found.push_back(file_fault());
        }
        if (r.too_long) {
            Diagnosis d = start(Reason::too_long, Fault::too_long, &r.too_long_at);
            found.push_back(finish(std::move(d)));
        }
        if (r.keyword_missing) {
            found.push_back(keyword_fault());
        }
        if (r.terminator_missing) {
            found.push_back(terminator_fault());
        }
        return found;
    }

   private:
    // The fault passed in is a first guess that the caller may replace before finish. A null
    // place, as for a file that could not be read, leaves the diagnosis without a position and
    // {found} and {place} as they were.
    Diagnosis start(Reason reason, Fault fault, const Place* place)
    {
        Diagnosis d;
        d.reason = reason;
        d.fault = fault;
        if (place != nullptr) {
            d.placed = true;
            d.place = *place;
            words_.found = describe(place->byte);
            words_.place = where(*place);
        }
        return d;
    }

    // Looks up the row by the fault as it stands now, so it must come after the last change to the
    // fault and to the words.
    Diagnosis finish(Diagnosis d) const
    {
        const FaultInfo& info = fault_info(d.fault);
        d.code = info.code;
        d.message = words_.fill(info.message);
        d.hint = words_.fill(info.hint);
        return d;
    }

    Diagnosis file_fault()
    {
        const RunOutcome& r = outcome_;
        const int error = r.error_number;
        Fault fault = r.cannot_open ? Fault::cannot_open : Fault::cannot_read;
        if (subject_.link_refused) {
            fault = Fault::link_outside_folder;
        } else if (error == EISDIR) {
            fault = Fault::is_a_folder;
        } else if (r.cannot_open && (error == EACCES || error == EPERM)) {
            fault = Fault::permission_denied;
            words_.chmod = chmod_command(subject_.name);
        } else if (r.cannot_open && error == ENOENT) {
            // A folder's tf.txt is looked for beside the name as a file is.
            fault = misnamed();
            if (fault == Fault::not_found && subject_.from_folder) {
                fault = Fault::folder_without_input;
            }
        }
        Diagnosis d =
            start(r.cannot_open ? Reason::cannot_open : Reason::cannot_read, fault, nullptr);
        d.error_number = error;
        words_.what = r.cannot_open ? "cannot open" : "cannot read";
        words_.error = std::strerror(error);
        return finish(std::move(d));
    }

    // A file beside the one that is missing whose name is a common slip for
    // it: tf.txt.txt, or the name in other case.
    Fault misnamed()
    {
        if (subject_.path.empty()) {
            return Fault::not_found;
        }
        const std::string path(subject_.path);
        struct stat info {};
        if (stat((path + ".txt").c_str(), &info) == 0) {
            const std::string sibling = std::string(subject_.name) + ".txt";
            words_.sibling = shell_quoted(sibling);
            words_.rename = rename_command(sibling, subject_.name);
            return Fault::name_doubled_extension;
        }
#ifndef _WIN32
        const std::size_t slash = path.rfind('/');
        const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
        const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
        if (DIR* dir = opendir(folder.c_str())) {
            while (const dirent* entry = readdir(dir)) {
                const std::string_view name = entry->d_name;
                if (name.size() == base.size() && name != base &&
                    std::equal(name.begin(), name.end(), base.begin(), [](char x, char y) {
                        return lower(static_cast<unsigned char>(x)) ==
                               lower(static_cast<unsigned char>(y));
                    })) {
                    const std::size_t shown_slash = subject_.name.rfind('/');
                    const std::string_view shown_folder =
                        shown_slash == std::string_view::npos
                            ? std::string_view{}
                            : subject_.name.substr(0, shown_slash + 1);
                    const std::string sibling = std::string(shown_folder) + std::string(name);
                    words_.sibling = shell_quoted(sibling);
                    words_.rename = rename_command(sibling, subject_.name);
                    closedir(dir);
                    return Fault::name_case;
                }
            }
            closedir(dir);
        }
#endif
        return Fault::not_found;
    }

    // UTF-16 and the byte-order mark are faults of the whole file: every
    // rejection they cause is theirs.
    bool encoding_fault(Diagnosis& d)
    {
        // Returns true once it has set the fault, and false with `d` untouched, so both callers
        // can use it as one test in a chain.
        if (loaded_.starts_with("\xFF\xFE") || loaded_.starts_with("\xFE\xFF")) {
            const bool big_endian = loaded_.starts_with("\xFE\xFF");
            d.fault = big_endian ? Fault::utf16_be : Fault::utf16_le;
            // Of a file that is too long only the beginning is held, so replacing its content by
            // the converted bytes would lose the rest. The fault is still named, without a fix.
            if (!outcome_.too_long) {
                const std::string text = from_utf16(loaded_.bytes, big_endian);
                d.fixes.push_back(replace("Re-encode the file as UTF-8", 0, loaded_.size(), text));
                const std::string_view meant = without_final_line_ends(text);
                // Only the little-endian hint has a {write} to fill. The command leaves out the
                // final line ends, which the fix above keeps.
                if (!big_endian && plain_text(meant)) {
                    words_.write = powershell_command(subject_.name, meant);
                }
            }
            return true;
        }
        return false;
    }

    // Goes from faults of the whole file to those of single letters, and the order matters: a
    // byte-order mark or a NUL would otherwise be taken for text before the keyword or for a
    // misspelling.
    Diagnosis keyword_fault()
    {
        Diagnosis d = start(Reason::keyword_missing, Fault::keyword_missing, &outcome_.keyword_at);
        const int position = d.place.position;
        const std::string_view text = loaded_.text();
        // Tests the bytes, not the text: a file that begins with a NUL has an empty text but is
        // not an empty file.
        if (loaded_.size() == 0) {
            d.fault = Fault::empty_file;
        } else if (loaded_.starts_with("\xEF\xBB\xBF")) {
            d.fault = Fault::utf8_bom;
            d.fixes.push_back(replace("Remove the byte-order mark", 0, 3, ""));
        } else if (encoding_fault(d)) {
        } else if (loaded_.length < loaded_.size() &&
                   loaded_.length <= static_cast<int>(KEYWORD.size()) + 3) {
            // A NUL in the keyword, or just after what looks like it, hides
            // the rest of it: it goes first.
            d.fault = Fault::nul_byte;
            // With the eight letters of printcal this covers a NUL at positions 0 to 11, as far as
            // cheapest_edit can reach from the start. A later NUL does not touch the keyword.
            nul_at(d, loaded_.length);
        } else if (const std::size_t k = before_keyword(text); k != 0) {
            d.fault = Fault::text_before_keyword;
            d.fixes.push_back(
                replace("Remove the text before printcal", 0, static_cast<int>(k), ""));
        } else {
            // Reached when the text neither starts with a blank nor holds the keyword further on.
            misspelled(d, position);
        }
        return finish(std::move(d));
    }

    // How many bytes stand before the keyword: the blanks a statement starts
    // with, or whatever comes before the keyword further on; 0 for none.
    static std::size_t before_keyword(std::string_view text)
    {
        std::size_t blanks = 0;
        while (blanks < text.size() && blank(static_cast<unsigned char>(text[blanks]))) {
            blanks += 1;
        }
        const std::size_t found = text.find(KEYWORD);
        // Leading blanks take precedence, even if the keyword follows later or not at all. Two
        // spaces before printcal give 2; "x = printcal" gives 4; a text without either gives 0.
        return blanks > 0 || found == std::string_view::npos ? blanks : found;
    }

    // The NUL that ends the text is the place, whichever check it hid; its
    // fix takes away every NUL loaded, not to leave the next one to end the
    // text in its turn.
    void nul_at(Diagnosis& d, int position)
    {
        d.placed = true;
        d.place = place_in(position);
        words_.nul = where(d.place);
        Fix fix;
        for (int i = position; i < loaded_.size(); ++i) {
            if (loaded_.at(i) == 0) {
                fix.edits.push_back({i, i + 1, ""});
            }
        }
        const auto count = static_cast<long long>(fix.edits.size());
        if (count == 1) {
            fix.title = "Remove the NUL byte";
        } else {
            fix.title = "Remove the " + number(count) + " NUL bytes";
            fix.one_title = "Remove this NUL byte";
            words_.others = " and the " + number(count - 1) + " other NUL byte" +
                            (count == 2 ? "" : "s") + " after it";
        }
        d.fixes.push_back(std::move(fix));
    }

    // The place of a position in the loaded text.
    Place place_in(int position) const
    {
        Place place{position, 1, 1, loaded_.at(position)};
        for (int i = 0; i < position; ++i) {
            if (loaded_.at(i) == '\n') {
                place.line += 1;
                place.column = 1;
            } else {
                place.column += 1;
            }
        }
        return place;
    }

    // The keyword is mended with the edit that keeps most of what was typed:
    // letters are cheap to change (their case costs nothing), anything else
    // (brackets, digits, spaces) is the statement's and dear to lose.
    void misspelled(Diagnosis& d, int position)
    {
        const std::string_view text = loaded_.text();
        // The letters before `position` already agree and are left out of the comparison. The
        // position must lie within both the keyword and the text, as substr throws beyond the end.
        const std::string_view rest = KEYWORD.substr(static_cast<std::size_t>(position));
        const EditCost best = cheapest_edit(text.substr(static_cast<std::size_t>(position)), rest);
        const int taken = best.taken;
        const bool inserted = taken == 0;
        if (inserted && position == 0 && letter(loaded_.at(0))) {
            d.fault = Fault::keyword_missing;
            return;
        }
        // "sum" shares no letter with printcal and would cost 8 times 2, or 16, so it is taken for
        // another word and gets no fix. A pure insertion is not held to the limit, because no
        // typed byte is lost by it.
        if (!inserted && best.cost > MOST_COST) {
            d.fault = Fault::keyword_missing;
            return;
        }
        // Only the bytes that change: the common ends are left alone.
        std::string_view typed =
            text.substr(static_cast<std::size_t>(position), static_cast<std::size_t>(taken));
        // They differ at `position`, so only the ends after it can agree.
        std::string_view meant = rest;
        const int start = position;
        // For "prnitcal" the typed "nitcal" and the meant "intcal" shrink to "ni" and "in", so the
        // edit covers bytes 2 and 3 alone. For "prntcal" nothing typed remains and the edit
        // inserts "i".
        while (!typed.empty() && !meant.empty() && typed.back() == meant.back()) {
            typed.remove_suffix(1);
            meant.remove_suffix(1);
        }
        const int end = start + static_cast<int>(typed.size());
        // "print([12+3]);" differs at position 5: taking nothing costs 6 for "cal", while giving
        // up the '(' would cost more. So "cal" is inserted and {typed} is "print".
        if (inserted && position > 0) {
            d.fault = Fault::keyword_cut_short;
            words_.typed = std::string(text.substr(0, static_cast<std::size_t>(position)));
            d.fixes.push_back(
                replace("Complete the keyword: printcal", start, end, std::string(meant)));
        } else if (inserted) {
            // The text starts with the statement's own marks, as in "([12+3]);", and the whole
            // keyword goes in front of them.
            d.fault = Fault::keyword_missing;
            d.fixes.push_back(replace("Insert printcal", start, end, std::string(meant)));
        } else {
            d.fault = Fault::keyword_misspelled;
            // The letter at the first difference, the partner of {found}, which start has set from
            // the same place.
            words_.wanted =
                describe(static_cast<unsigned char>(KEYWORD[static_cast<std::size_t>(position)]));
            d.fixes.push_back(
                replace("Write the keyword as printcal", start, end, std::string(meant)));
        }
    }

    // Checks the whole file first, then a NUL, and only then the end of the text. When the keyword
    // was missing as well, an empty or UTF-16 file is named as the cause here too.
    Diagnosis terminator_fault()
    {
        Diagnosis d =
            start(Reason::terminator_missing, Fault::no_terminator, &outcome_.terminator_at);
        const int length = loaded_.length;
        const std::string_view text = loaded_.text();
        // The statement goes on after a NUL when anything but blanks follows it.
        const std::string_view after_nul =
            std::string_view(loaded_.bytes).substr(std::min(loaded_.bytes.size(), text.size() + 1));
        if (loaded_.size() == 0) {
            d.fault = Fault::empty_file;
        } else if (encoding_fault(d)) {
        } else if (length < loaded_.size() &&
                   (length == 0 || !std::all_of(after_nul.begin(), after_nul.end(), [](char c) {
                        return blank(static_cast<unsigned char>(c)) || c == '\0';
                    }))) {
            // A NUL followed by nothing but blanks and further NULs is not blamed, since removing
            // it would bring no more of the statement into view. The end of the text is judged
            // instead.
            d.fault = Fault::nul_byte;
            nul_at(d, length);
        } else {
            line_end_or_after(d, text);
        }
        return finish(std::move(d));
    }

    // Tells three cases apart: line ends after a final ';', other text after the last ';', and no
    // ';' that could end the statement.
    void line_end_or_after(Diagnosis& d, std::string_view text)
    {
        const int length = static_cast<int>(text.size());
        const std::string_view meant = without_final_line_ends(text);
        const int kept = static_cast<int>(meant.size());
        // Applies only if something was stripped and a ';' stands right before it. Any other
        // ending, such as a space after the ';', goes on to the tests below.
        if (kept < length && kept > 0 && meant.back() == ';') {
            const std::string_view ends = text.substr(meant.size());
            const char* title = "Remove the line ends at the end";
            if (ends == "\n") {
                d.fault = Fault::final_line_feed;
                title = "Remove the line feed at the end";
            } else if (ends == "\r\n") {
                d.fault = Fault::final_crlf;
                title = "Remove the CR LF at the end";
            } else if (ends == "\r") {
                d.fault = Fault::final_cr;
                title = "Remove the carriage return at the end";
            } else {
                // More than one line end, or an unusual mix such as a line feed before a carriage
                // return.
                d.fault = Fault::final_line_ends;
            }
            words_.write = write_command(subject_.name, meant);
            d.fixes.push_back(replace(title, kept, length, ""));
            return;
        }
        // The last ';' is the one that counts, so earlier ones stay part of the statement.
        const std::size_t semicolon = text.rfind(';');
        if (semicolon != std::string_view::npos) {
            const std::string_view after = text.substr(semicolon + 1);
            // Digits after it are more statement, not a stray tail.
            if (std::none_of(after.begin(), after.end(), [](char c) {
                    return checkdigit(static_cast<unsigned char>(c)) != 0;
                })) {
                const int start = static_cast<int>(semicolon) + 1;
                d.fault = Fault::text_after_terminator;
                words_.after = describe(loaded_.at(start)) + " at " + where(place_in(start));
                d.fixes.push_back(replace("Remove the text after the ';'", start, length, ""));
                return;
            }
        }
        d.fault = Fault::no_terminator;
        int statement_end = length;
        // The ';' goes right behind the last character that is not blank, and the blanks are
        // replaced by it: "printcal([1])" with a space and a line feed after it becomes
        // "printcal([1]);".
        while (statement_end > 0 && blank(loaded_.at(statement_end - 1))) {
            statement_end -= 1;
        }
        d.fixes.push_back(replace("Add ';' at the end", statement_end, length, ";"));
    }

    const RunOutcome& outcome_;
    const Subject& subject_;
    Loaded loaded_;
    Words words_;
};

}  // namespace

// The table is a constant with static lifetime, so the span stays valid for the whole run.
std::span<const FaultInfo> fault_table()
{
    return FAULTS;
}

// Indexes without a check; the assertions on the table keep the enumerators and the rows in step.
const FaultInfo& fault_info(Fault fault)
{
    return FAULTS[static_cast<std::size_t>(fault)];
}

// Expectation leaves the switch for the return below it, which also gives a value outside the
// enumeration a name.
const char* reason_name(Reason reason)
{
    switch (reason) {
        case Reason::cannot_open:
            return "cannot open";
        case Reason::cannot_read:
            return "cannot read";
        case Reason::too_long:
            return "too long";
        case Reason::keyword_missing:
            return "keyword missing";
        case Reason::terminator_missing:
            return "terminator missing";
        case Reason::expectation:
            break;
    }
    return "expectation";
}

std::string loaded_bytes(const RunOutcome& outcome)
{
    // Keeps the length within the buffer whatever count the outcome carries; a negative count
    // gives an empty string.
    const int size = std::clamp(outcome.loaded, 0, TEXT_CAPACITY);
    std::string bytes(outcome.text, static_cast<std::size_t>(size));
    // The byte that made the text too long is added behind the loaded ones, so that its place can
    // be described like the others. A byte of -1 means there is none to add.
    if (outcome.too_long && outcome.too_long_at.byte >= 0) {
        bytes += static_cast<char>(outcome.too_long_at.byte);
    }
    return bytes;
}

// A new Diagnoser for each call, so no words carry over from one input to the next.
std::vector<Diagnosis> diagnose(const RunOutcome& outcome, const Subject& subject)
{
    return Diagnoser(outcome, subject).run();
}

bool repeats(const Diagnosis& before, const Diagnosis& diagnosis)
{
    return before.fault == diagnosis.fault && before.message == diagnosis.message;
}

// Edit positions refer to the original bytes, not to the text as already mended, so edits must be
// listed in rising order. On "prnitcal" an edit of bytes 2 to 4 into "in" joins "pr", "in" and
// "tcal".
std::string apply_fix(std::string_view bytes, const Fix& fix)
{
    std::string mended;
    std::size_t from = 0;
    for (const Edit& edit : fix.edits) {
        const auto start =
            std::min(static_cast<std::size_t>(std::max(edit.start, 0)), bytes.size());
        const auto end =
            std::min(static_cast<std::size_t>(std::max(edit.end, edit.start)), bytes.size());
        // An edit that begins inside a stretch already replaced is left out whole; applying it
        // would copy bytes backwards.
        if (start < from) {
            continue;
        }
        mended.append(bytes.substr(from, start - from));
        mended += edit.insert;
        from = end;
    }
    mended.append(bytes.substr(from));
    return mended;
}

// Describes an expectation that the caller has found unmet; nothing is compared here. The
// diagnosis carries no place and no fixes.
Diagnosis unmet_expectation(const RunOutcome& outcome, Wanted wanted, int total, bool has_total)
{
    Words words;
    // Tested before `accepted`, so that a file that could not be read is not reported as a
    // rejected statement.
    if (outcome.cannot_open || outcome.cannot_read) {
        words.got = "a file that could not be read";
    } else if (!outcome.accepted) {
        words.got = "a rejection";
    } else if (has_total) {
        words.got = "results: " + number(outcome.total);
    } else {
        words.got = "ok";
    }
    // Set in both cases; the message for an expected rejection has no {expected}, so the number
    // does not appear there.
    words.expected = number(total);
    Diagnosis d;
    d.reason = Reason::expectation;
    d.fault = wanted == Wanted::rejected ? Fault::expected_rejected : Fault::expected_total;
    const FaultInfo& info = fault_info(d.fault);
    d.code = info.code;
    d.message = words.fill(info.message);
    d.hint = words.fill(info.hint);
    return d;
}

namespace {

// The screen columns of a code point: two for the wide scripts.
int display_width(unsigned code)
{
    constexpr std::pair<unsigned, unsigned> wide[] = {
        {0x1100, 0x115F},   {0x2E80, 0x303E},   {0x3041, 0x33FF},   {0x3400, 0x4DBF},
        {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},
        {0xFE30, 0xFE4F},   {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x1F300, 0x1F64F},
        {0x1F900, 0x1F9FF}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
    };
    // Both ends of a range belong to it. Code points outside the ranges count as one column,
    // combining marks included.
    for (const auto& [low, high] : wide) {
        if (code >= low && code <= high) {
            return 2;
        }
    }
    return 1;
}

}  // namespace

// Counts the characters or screen columns between the start of the line and the place, and adds 1.
// After a two-byte letter at the start of a line, byte column 3 becomes character column 2.
int column_in(const RunOutcome& outcome, const Place& place, ColumnUnit unit)
{
    if (unit == ColumnUnit::byte) {
        return place.column;
    }
    const std::string bytes = loaded_bytes(outcome);
    // Goes back from the place to the start of its line: position 20 in column 5 gives 16.
    const int start = std::max(place.position - (place.column - 1), 0);
    const int end = std::min(place.position, static_cast<int>(bytes.size()));
    int column = 0;
    for (int i = start; i < end;) {
        const auto lead = static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]);
        int more = 0;
        unsigned code = lead;
        // Lead bytes by the length they announce. C0, C1 and F5 to FF cannot begin a UTF-8
        // character, so they keep `more` at 0 and are counted as stray bytes below.
        if (lead >= 0xC2 && lead <= 0xDF) {
            more = 1;
            code = lead & 0x1FU;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            more = 2;
            code = lead & 0x0FU;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            more = 3;
            code = lead & 0x07U;
        }
        // The announced bytes must lie within the loaded ones and each must have the form
        // 10xxxxxx, or the lead byte is counted by itself and decoding resumes at the next byte.
        bool whole = i + more < static_cast<int>(bytes.size());
        for (int k = 1; whole && k <= more; ++k) {
            const auto next = static_cast<unsigned char>(bytes[static_cast<std::size_t>(i) + k]);
            whole = (next & 0xC0U) == 0x80U;
            code = (code << 6U) | (next & 0x3FU);
        }
        if (lead == '\t' && unit == ColumnUnit::display) {
            // Moves to the next multiple of 8: from 3 to 8, and from 8 to 16.
            column = (column / 8 + 1) * 8;
            i += 1;
        } else if (lead >= 0x80 && (more == 0 || !whole)) {
            // A byte that is no character: Emacs shows it as \ooo.
            column += unit == ColumnUnit::display ? 4 : 1;
            i += 1;
        } else {
            column += unit == ColumnUnit::display ? display_width(code) : 1;
            i += more + 1;
        }
    }
    return column + 1;
}

}  // namespace kelvash
