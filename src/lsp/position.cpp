// SPDX-License-Identifier: MIT
#include "lsp/position.hpp"

#include <cstddef>

namespace kelvash::lsp {

namespace {

// The bytes of the UTF-8 sequence that starts with `lead`, and the UTF-16
// units of its character. A byte that starts no sequence counts as one of
// each, as a replacement character would.
struct Sequence {
    int bytes;
    int units;
};

Sequence sequence_at(std::string_view text, std::size_t at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    int bytes = 1;
    if (lead >= 0xF0 && lead < 0xF8) {
        bytes = 4;
    } else if (lead >= 0xE0 && lead < 0xF0) {
        bytes = 3;
    } else if (lead >= 0xC0 && lead < 0xE0) {
        bytes = 2;
    }
    for (int i = 1; i < bytes; ++i) {
        const std::size_t next = at + static_cast<std::size_t>(i);
        if (next >= text.size() || (static_cast<unsigned char>(text[next]) & 0xC0U) != 0x80U) {
            return {1, 1};
        }
    }
    return {bytes, bytes == 4 ? 2 : 1};
}

// Where the line break at `at` ends, or `at` when there is none.
std::size_t after_break(std::string_view text, std::size_t at)
{
    if (text[at] == '\n') {
        return at + 1;
    }
    if (text[at] == '\r') {
        return at + 1 < text.size() && text[at + 1] == '\n' ? at + 2 : at + 1;
    }
    return at;
}

}  // namespace

Position position_of(std::string_view text, int offset, Encoding encoding)
{
    Position position;
    const auto end = static_cast<std::size_t>(offset < 0 ? 0 : offset);
    std::size_t at = 0;
    while (at < end && at < text.size()) {
        const std::size_t next_line = after_break(text, at);
        if (next_line != at) {
            // A CR LF is one break: its LF is taken as the place just after its CR.
            if (next_line > end) {
                position.character += 1;
                break;
            }
            position.line += 1;
            position.character = 0;
            at = next_line;
            continue;
        }
        const Sequence sequence = sequence_at(text, at);
        if (at + static_cast<std::size_t>(sequence.bytes) > end) {
            break;
        }
        position.character += encoding == Encoding::utf8 ? sequence.bytes : sequence.units;
        at += static_cast<std::size_t>(sequence.bytes);
    }
    return position;
}

int offset_of(std::string_view text, Position position, Encoding encoding)
{
    std::size_t at = 0;
    for (int line = 0; line < position.line; ++line) {
        while (at < text.size() && after_break(text, at) == at) {
            at += 1;
        }
        if (at == text.size()) {
            return static_cast<int>(at);
        }
        at = after_break(text, at);
    }
    int counted = 0;
    while (at < text.size() && after_break(text, at) == at && counted < position.character) {
        const Sequence sequence = sequence_at(text, at);
        counted += encoding == Encoding::utf8 ? sequence.bytes : sequence.units;
        at += static_cast<std::size_t>(sequence.bytes);
    }
    return static_cast<int>(at);
}

}  // namespace kelvash::lsp
