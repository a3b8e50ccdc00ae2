// SPDX-License-Identifier: MIT
#include "report/diagnostics.hpp"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "core/record.hpp"
#include "core/state.hpp"
#include "report/input_path.hpp"

namespace kelvash {

namespace {

constexpr std::string_view KEYWORD = "printcal";

// Colours of the diagnostics, as compilers use them.
constexpr std::string_view BOLD = "\33[1m";
constexpr std::string_view ERROR_COLOUR = "\33[1;31m";
constexpr std::string_view CARET_COLOUR = "\33[1;32m";
constexpr std::string_view HINT_COLOUR = "\33[1;36m";
constexpr std::string_view PLAIN = "\33[0m";

// The text of a report as it is written, in colour or not, or as workflow
// commands: each error one command, its hint the command's message.
struct Block {
    Block(std::string& text, bool in_colour, bool as_commands = false)
        : into(text), colours(in_colour), workflow(as_commands)
    {
    }

    std::string& into;
    bool colours;
    bool workflow;
    std::string shown;     // the path as this form names it
    std::string title;     // of the workflow command being made
    std::string location;  // its properties up to the title
    bool pending = false;  // an error not yet ended

    void out(std::string_view text)
    {
        into += text;
    }
    void out_number(long long value)
    {
        char digits[24];
        const auto* const end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        into.append(digits, static_cast<std::size_t>(end - digits));
    }
    void colour(std::string_view sequence)
    {
        if (colours) {
            into += sequence;
        }
    }
};

// A byte as a diagnostic names it.
std::string describe(int byte)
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
    if (byte > 0x20 && byte < 0x7f) {
        return std::string("'") + static_cast<char>(byte) + "'";
    }
    static constexpr char hex[] = "0123456789ABCDEF";
    const auto value = static_cast<unsigned>(byte);
    return std::string("the byte 0x") + hex[(value >> 4U) & 0xFU] + hex[value & 0xFU];
}

// The loaded bytes, and for a text too long the 100th that was read.
struct Loaded {
    const char* bytes;
    int size;
    int extra = -1;  // the byte after them, or -1

    int at(int i) const
    {
        if (i >= 0 && i < size) {
            return static_cast<unsigned char>(bytes[i]);
        }
        return i == size ? extra : -1;
    }
    int count() const
    {
        return extra >= 0 ? size + 1 : size;
    }
};

Loaded loaded_text()
{
    Loaded text{state.get_value, run_record.loaded};
    if (run_record.too_long) {
        text.extra = run_record.too_long_at.byte;
    }
    return text;
}

bool printable(int byte)
{
    return byte >= 0x20 && byte < 0x7f;
}

// The statement's line that holds the place, and a caret under its column.
// A byte that a terminal would not show as one character is written \xHH.
void show_line(Block& block, const Loaded& text, const Place& place)
{
    if (block.workflow) {
        return;
    }
    const int start = place.position - (place.column - 1);
    int end = start;
    while (end < text.count() && text.at(end) != '\n') {
        end += 1;
    }
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string line;
    std::string under;
    for (int i = start; i < end; ++i) {
        const int byte = text.at(i);
        std::string_view pad = " ";
        if (byte == '\t') {
            line.push_back('\t');
            pad = "\t";
        } else if (printable(byte)) {
            line.push_back(static_cast<char>(byte));
        } else {
            const auto value = static_cast<unsigned>(byte);
            line += "\\x";
            line.push_back(hex[(value >> 4U) & 0xFU]);
            line.push_back(hex[value & 0xFU]);
            pad = "    ";
        }
        if (i < place.position) {
            under += pad;
        }
    }
    char gutter[16];
    std::snprintf(gutter, sizeof gutter, "%5d | ", place.line);
    block.out(gutter);
    block.out(line);
    block.out("\n      | ");
    block.out(under);
    block.colour(CARET_COLOUR);
    block.out("^");
    block.colour(PLAIN);
    block.out("\n");
}

void locus(Block& block, const Place* place)
{
    block.colour(BOLD);
    block.out(block.shown);
    if (place != nullptr) {
        block.out(":");
        block.out_number(place->line);
        block.out(":");
        block.out_number(place->column);
    }
    block.out(":");
    block.colour(PLAIN);
    block.out(" ");
}

// What the runner reads as the end of a workflow command's message: '%', CR
// and LF, and in a property also ':' and ','.
void workflow_escaped(std::string_view text, bool property, std::string& into)
{
    for (const char c : text) {
        if (c == '%') {
            into += "%25";
        } else if (c == '\r') {
            into += "%0D";
        } else if (c == '\n') {
            into += "%0A";
        } else if (property && c == ':') {
            into += "%3A";
        } else if (property && c == ',') {
            into += "%2C";
        } else {
            into.push_back(c);
        }
    }
}

// Ends the workflow command being made, with `message` (the hint, or the
// error's own words when it has none).
void end_command(Block& block, std::string_view message)
{
    if (!block.pending) {
        return;
    }
    block.pending = false;
    block.into += block.location;
    workflow_escaped(block.title, true, block.into);
    block.into += "::";
    workflow_escaped(message.empty() ? std::string_view(block.title) : message, false, block.into);
    block.into += "\n";
}

void error_line(Block& block, const Place* place, std::string_view message)
{
    // A file that cannot be used is told at its start, so that editors and
    // annotations that need a line and a column place it too.
    const Place start;
    place = place != nullptr ? place : &start;
    if (block.workflow) {
        end_command(block, {});
        block.location = "::error file=";
        workflow_escaped(block.shown, true, block.location);
        block.location += ",line=" + std::to_string(place->line) +
                          ",col=" + std::to_string(place->column) + ",title=";
        block.title.assign(message);
        block.pending = true;
        return;
    }
    locus(block, place);
    block.colour(ERROR_COLOUR);
    block.out("error:");
    block.colour(PLAIN);
    block.out(" ");
    block.out(message);
    block.out("\n");
}

void hint(Block& block, std::string_view text)
{
    if (block.workflow) {
        end_command(block, "hint: " + std::string(text));
        return;
    }
    block.colour(HINT_COLOUR);
    block.out("hint:");
    block.colour(PLAIN);
    block.out(" ");
    block.out(text);
    block.out("\n");
}

bool starts_with_bytes(const Loaded& text, std::string_view prefix)
{
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (text.at(static_cast<int>(i)) != static_cast<unsigned char>(prefix[i])) {
            return false;
        }
    }
    return true;
}

// What wrote a file that does not start with plain text, if it tells.
const char* encoding_hint(const Loaded& text)
{
    if (starts_with_bytes(text, "\xEF\xBB\xBF")) {
        return "the file starts with a UTF-8 byte-order mark (EF BB BF), as Notepad's \"UTF-8 "
               "with BOM\" and PowerShell's Out-File -Encoding utf8 write it; save it as UTF-8 "
               "without a BOM";
    }
    if (starts_with_bytes(text, "\xFF\xFE") || starts_with_bytes(text, "\xFE\xFF")) {
        return "the file is UTF-16, as PowerShell 5.1's > and Out-File write it; save it as "
               "UTF-8 without a BOM, or in PowerShell: Set-Content tf.txt 'printcal([12+3]);' "
               "-NoNewline -Encoding ascii";
    }
    return nullptr;
}

std::string where(const Place& place)
{
    return "line " + std::to_string(place.line) + ", column " + std::to_string(place.column);
}

void keyword_hint(Block& block, const Loaded& text)
{
    const Place& place = run_record.keyword_at;
    if (text.size == 0) {
        hint(block, "the file is empty; a statement looks like printcal([12+3]);");
    } else if (const char* encoding = encoding_hint(text)) {
        hint(block, encoding);
    } else if (place.byte == -1) {
        hint(block, "the file ends there; the statement must begin with \"printcal\"");
    } else if (place.byte == 0) {
        hint(block,
             "a NUL byte ends the text there (a file saved as UTF-16 has one after every "
             "letter: save it as UTF-8 or ASCII)");
    } else {
        const auto index = static_cast<std::size_t>(place.position);
        hint(block, "the first character that differs from \"printcal\" is " +
                        describe(place.byte) + ", where " +
                        describe(static_cast<unsigned char>(KEYWORD[index])) + " belongs");
    }
}

// The statement as a shell can give it to printf: only when no byte of it
// needs quoting or escaping.
bool plain_statement(const Loaded& text, int length)
{
    for (int i = 0; i < length; ++i) {
        const int byte = text.at(i);
        if (!printable(byte) || byte == '\'' || byte == '\\' || byte == '%') {
            return false;
        }
    }
    return length > 0;
}

// The file named in a command of a hint: the one checked when no shell
// would need it quoted, else tf.txt.
std::string_view command_file(std::string_view shown)
{
    if (shown.empty() || shown.front() == '-') {
        return "tf.txt";
    }
#ifdef _WIN32
    constexpr std::string_view separators = "/\\";
#else
    constexpr std::string_view separators = "/";
#endif
    for (const char c : shown) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-' ||
                           separators.find(c) != std::string_view::npos;
        if (!plain) {
            return "tf.txt";
        }
    }
    return shown;
}

void line_end_hint(Block& block, const Loaded& text, std::string_view file, int statement_length,
                   const char* what)
{
    std::string message = "the ';' is there, but ";
    message += what;
    message += " follows it (an editor adds one at the end of a file); ";
    message += "write the file without it";
    if (plain_statement(text, statement_length)) {
        const std::string statement(text.bytes, static_cast<std::size_t>(statement_length));
#ifdef _WIN32
        message += ", in PowerShell: Set-Content " + std::string(file) + " '" + statement +
                   "' -NoNewline -Encoding ascii";
#else
        message += ": printf '" + statement + "' > " + std::string(file);
#endif
    } else {
        message += ", with printf rather than echo";
    }
    hint(block, message);
}

void terminator_hint(Block& block, const Loaded& text, std::string_view file)
{
    const Place& place = run_record.terminator_at;
    const int length = run_record.length;
    const auto before = [&](int back) { return text.at(length - 1 - back); };
    if (text.size == 0) {
        hint(block, "the file is empty; a statement ends with ';'");
    } else if (length == 0) {
        hint(block, "the file starts with a NUL byte, which ends the text at once");
    } else if (place.byte == '\n' && before(1) == ';') {
        line_end_hint(block, text, file, length - 1, "a line feed");
    } else if (place.byte == '\n' && before(1) == '\r' && before(2) == ';') {
        line_end_hint(block, text, file, length - 2,
                      "a Windows line end (a carriage return and a line feed)");
    } else if (run_record.loaded > length) {
        hint(block, "a NUL byte at " + where(place_of(length, 0)) +
                        " ends the text; nothing after it is read");
    } else {
        hint(block,
             "the last character is " + describe(place.byte) + "; the statement must end with ';'");
    }
}

void report(const Checked& checked, Block& block)
{
    const Loaded text = loaded_text();
    if (checked.unreadable) {
        const char* what = run_record.cannot_open ? "cannot open: " : "cannot read: ";
        error_line(block, nullptr, std::string(what) + std::strerror(run_record.error_number));
        if (checked.from_folder && run_record.cannot_open) {
            hint(block, "a folder is read through the tf.txt in it");
        }
        return;
    }
    if (run_record.too_long) {
        const Place& place = run_record.too_long_at;
        error_line(block, &place, "the statement is longer than 99 characters");
        show_line(block, text, place);
        hint(block, "the 100th character, " + describe(place.byte) + ", is at " + where(place) +
                        "; at most 99 are read");
    }
    if (run_record.keyword_missing) {
        error_line(block, &run_record.keyword_at, "the statement does not begin with \"printcal\"");
        show_line(block, text, run_record.keyword_at);
        keyword_hint(block, text);
    }
    if (run_record.terminator_missing) {
        error_line(block, &run_record.terminator_at, "the statement does not end with ';'");
        show_line(block, text, run_record.terminator_at);
        terminator_hint(block, text, command_file(checked.shown));
    }
    if (!checked.rejected && !block.workflow) {
        locus(block, nullptr);
        // The token dump has no total; the others print one when they accept.
        if (checked.program == find_program("tokens")) {
            block.out("ok\n");
        } else {
            block.out("results: ");
            block.out_number(run_record.total);
            block.out("\n");
        }
    }
}

}  // namespace

void write_diagnostics(const Checked& checked, bool colours, std::string& into)
{
    Block block{into, colours};
    path_for_text(checked.shown, block.shown);
    report(checked, block);
}

void write_workflow_commands(const Checked& checked, std::string& into)
{
    Block block{into, false, true};
    block.shown.assign(checked.shown);
    report(checked, block);
    end_command(block, {});
}

}  // namespace kelvash
