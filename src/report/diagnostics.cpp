// SPDX-License-Identifier: MIT
#include "report/diagnostics.hpp"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "core/diagnosis.hpp"
#include "core/record.hpp"

namespace kelvash {

namespace {

// Colours of the diagnostics, as compilers use them.
constexpr std::string_view BOLD = "\33[1m";
constexpr std::string_view ERROR_COLOUR = "\33[1;31m";
constexpr std::string_view CARET_COLOUR = "\33[1;32m";
constexpr std::string_view HINT_COLOUR = "\33[1;36m";
constexpr std::string_view PLAIN = "\33[0m";

// The text of a report as it is written, in colour or not.
struct Block {
    std::string& into;
    bool colours;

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

void locus(Block& block, std::string_view shown, const Place* place)
{
    block.colour(BOLD);
    block.out(shown);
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

void error_line(Block& block, std::string_view shown, const Place* place, std::string_view message)
{
    locus(block, shown, place);
    block.colour(ERROR_COLOUR);
    block.out("error:");
    block.colour(PLAIN);
    block.out(" ");
    block.out(message);
    block.out("\n");
}

void hint(Block& block, std::string_view text)
{
    block.colour(HINT_COLOUR);
    block.out("hint:");
    block.colour(PLAIN);
    block.out(" ");
    block.out(text);
    block.out("\n");
}

}  // namespace

void write_diagnostics(const Checked& checked, bool colours, std::string& into)
{
    Block block{into, colours};
    const RunRecord& record = finish_record();
    const Loaded text{loaded_bytes(record)};
    const std::vector<Diagnosis> diagnoses = diagnose(record, subject_of(checked));
    const Diagnosis* previous = nullptr;
    for (const Diagnosis& d : diagnoses) {
        // A fault of the whole file (UTF-16, an empty file) is told once,
        // though each check it fails is a rejection of its own.
        if (previous != nullptr && previous->fault == d.fault && previous->message == d.message) {
            continue;
        }
        previous = &d;
        if (d.placed) {
            Place shown = d.place;
            shown.column = column_in(record, d.place, checked.column_unit);
            error_line(block, checked.shown, &shown, d.message);
            show_line(block, text, d.place);
        } else {
            error_line(block, checked.shown, nullptr, d.message);
        }
        if (!d.hint.empty()) {
            hint(block, d.hint);
        }
    }
    Diagnosis expectation;
    const bool not_met = unmet(checked, record, expectation);
    if (not_met) {
        error_line(block, checked.shown, nullptr, expectation.message);
        if (!expectation.hint.empty()) {
            hint(block, expectation.hint);
        }
    }
    if (!checked.rejected && !not_met) {
        locus(block, checked.shown, nullptr);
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

}  // namespace kelvash
