// SPDX-License-Identifier: MIT
#include "core/shell_quote.hpp"

#include <algorithm>

#include "core/text.hpp"

namespace kelvash {

namespace {

bool control(unsigned char byte)
{
    return byte < 0x20 || byte == 0x7F;
}

// A control byte inside $'...': by its letter, else in octal.
void escape_control(unsigned char byte, std::string& into)
{
    static constexpr std::string_view named = "abtnvfr";  // \a (7) to \r (13)
    into.push_back('\\');
    if (byte >= 7 && byte <= 13) {
        into.push_back(named[byte - 7U]);
        return;
    }
    into.push_back(static_cast<char>('0' + ((byte >> 6U) & 7U)));
    into.push_back(static_cast<char>('0' + ((byte >> 3U) & 7U)));
    into.push_back(static_cast<char>('0' + (byte & 7U)));
}

}  // namespace

std::string shell_quoted(std::string_view word)
{
#ifdef _WIN32
    constexpr std::string_view plain_marks = "._-/\\:";
    constexpr std::string_view quote_as = "''";
#else
    constexpr std::string_view plain_marks = "._-/+,=@";
    constexpr std::string_view quote_as = "'\\''";
#endif
    bool plain = !word.empty();
    for (const char c : word) {
        const auto byte = static_cast<unsigned char>(c);
        if (!(ascii_letter(byte) || (byte >= '0' && byte <= '9') ||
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
        return ascii_letter(byte) || (byte >= '0' && byte <= '9') ||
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

}  // namespace

std::string powershell_command(std::string_view file, std::string_view statement)
{
    const std::optional<PowerShellPath> path = powershell_path(file, "Value");
    if (!path) {
        return std::string(NO_POWERSHELL_COMMAND);
    }
    return ", in PowerShell: Set-Content " + path->path + path->next +
           powershell_string(statement) + " -NoNewline -Encoding ascii";
}

bool plain_text(std::string_view statement)
{
    return !statement.empty() && std::all_of(statement.begin(), statement.end(), [](char c) {
        return ascii_printable(static_cast<unsigned char>(c));
    });
}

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

std::string chmod_command(std::string_view file)
{
    const std::optional<std::string> word = posix_word(file);
    return word ? ": chmod u+r " + *word : " read it" + std::string(NO_POSIX_COMMAND);
}

}  // namespace kelvash
