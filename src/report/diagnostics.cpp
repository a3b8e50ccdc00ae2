// SPDX-License-Identifier: MIT
#include "report/diagnostics.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "core/columns.hpp"
#include "core/diagnosis.hpp"
#include "core/record.hpp"
#include "report/path_text.hpp"

namespace kelvash {

namespace {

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

// The file as loaded, for the line shown under a diagnosis.
struct Loaded {
    std::string bytes;

    int at(int i) const
    {
        return i >= 0 && i < count()
                   ? static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)])
                   : -1;
    }
    int count() const
    {
        return static_cast<int>(bytes.size());
    }
};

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

// Renders the core's diagnosis of each rejection, and an expectation not met.
void report(const Checked& checked, Block& block)
{
    const RunRecord& record = finish_record();
    const Loaded text{loaded_bytes(record)};
    for (const Diagnosis& d : told_diagnoses(checked, record)) {
        if (d.placed) {
            Place shown = d.place;
            shown.column = column_in(record, d.place, checked.column_unit);
            error_line(block, &shown, d.message);
            show_line(block, text, d.place);
        } else {
            error_line(block, nullptr, d.message);
        }
        if (!d.hint.empty()) {
            hint(block, d.hint);
        }
    }
    Diagnosis expectation;
    const bool not_met = unmet(checked, record, expectation);
    if (not_met) {
        error_line(block, nullptr, expectation.message);
        if (!expectation.hint.empty()) {
            hint(block, expectation.hint);
        }
    }
    if (!checked.rejected && !not_met && !block.workflow) {
        locus(block, nullptr);
        // The token dump has no total; the others print one when they accept.
        if (checked.program == find_program("tokens")) {
            block.out("ok\n");
        } else {
            block.out("results: ");
            block.out_number(record.total);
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
    // The runner takes back '%', CR and LF from their escapes, and shows a
    // tab as a blank, so that the annotation names the file itself; a path
    // holding any other control byte, which the log would show raw (an
    // escape sequence), is named as the text diagnostics name it.
    const std::string_view shown = checked.shown;
    if (std::any_of(shown.begin(), shown.end(), [](char c) {
            return c != '\t' && c != '\n' && c != '\r' && has_control_byte(std::string_view(&c, 1));
        })) {
        path_for_text(shown, block.shown);
    } else {
        block.shown.assign(shown);
    }
    report(checked, block);
    end_command(block, {});
}

}  // namespace kelvash
