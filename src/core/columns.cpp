// SPDX-License-Identifier: MIT
#include "core/columns.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "core/diagnosis.hpp"
#include "core/text_encoding.hpp"

namespace kelvash {

namespace {

// The screen columns of a code point: two for the wide scripts.
int display_width(unsigned code)
{
    // Both ends of each range belong to it; a code point outside them all takes one column.
    constexpr std::pair<unsigned, unsigned> wide[] = {
        {0x1100, 0x115F},   {0x2E80, 0x303E},   {0x3041, 0x33FF},   {0x3400, 0x4DBF},
        {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},
        {0xFE30, 0xFE4F},   {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x1F300, 0x1F64F},
        {0x1F900, 0x1F9FF}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
    };
    for (const auto& [low, high] : wide) {
        if (code >= low && code <= high) {
            return 2;
        }
    }
    return 1;
}

}  // namespace

int column_in(const RunOutcome& outcome, const Place& place, ColumnUnit unit)
{
    // The place already holds its column in bytes, so the loaded text need not be built.
    if (unit == ColumnUnit::byte) {
        return place.column;
    }
    const std::string bytes = loaded_bytes(outcome);
    // The byte column counts from 1, so stepping back column - 1 bytes finds the line's start:
    // position 12 in column 5 gives byte 8.
    const int start = std::max(place.position - (place.column - 1), 0);
    // A place past the loaded bytes is cut to their end, which keeps bytes[at] in range.
    const int end = std::min(place.position, static_cast<int>(bytes.size()));
    int column = 0;
    for (int i = start; i < end;) {
        const auto at = static_cast<std::size_t>(i);
        const Utf8Character character = utf8_character_at(bytes, at);
        if (bytes[at] == '\t' && unit == ColumnUnit::display) {
            // Here column counts from 0, so a tab after 3 columns moves to 8, and one already at 8
            // moves to 16. Counted in characters, a tab adds just 1 below.
            column = (column / 8 + 1) * 8;
            i += 1;
        } else if (character.size == 0) {
            // A byte that is no character: Emacs shows it as \ooo.
            column += unit == ColumnUnit::display ? 4 : 1;
            i += 1;
        } else {
            column += unit == ColumnUnit::display ? display_width(character.code) : 1;
            i += static_cast<int>(character.size);
        }
    }
    // The loop summed what stands before the place; a place at the line's start gives 1.
    return column + 1;
}

}  // namespace kelvash
