// SPDX-License-Identifier: MIT
// UTF-8 and UTF-16, one made from the other: Notepad's "Unicode" and
// PowerShell 5.1 write UTF-16, the interpreter reads bytes. The diagnosis
// re-encodes such a file, a lesson is read from one and makes one for an
// exercise, the column of a place counts UTF-8's characters.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kelvash {

// The character of UTF-8 that begins at `at`, and the bytes it takes; 0
// bytes for one that is not whole there: a byte that leads nothing (a
// continuation byte, C0, C1, F5 to FF), or a lead byte without all its
// continuation bytes. Overlong forms from E0 and F0 and surrogates are
// taken as they come.
struct Utf8Character {
    unsigned code = 0;
    std::size_t size = 0;
};
Utf8Character utf8_character_at(std::string_view text, std::size_t at);

// Appends the code point `code` (at most U+10FFFF, not a surrogate) as UTF-8.
void append_utf8(std::string& into, unsigned code);

// The UTF-16 text after its byte-order mark (two bytes, not looked at), in
// UTF-8; a lone surrogate or an odd last byte becomes U+FFFD.
std::string from_utf16(std::string_view bytes, bool big_endian);

// The UTF-8 text `text` as UTF-16 with its byte-order mark, as Windows
// writes it; none when `text` is not UTF-8.
std::optional<std::string> to_utf16(std::string_view text, bool little_endian);

// `bytes` as UTF-8: decoded from UTF-16 when they start with its byte-order
// mark (a lone surrogate or an odd last byte as U+FFFD), else as they are.
std::string utf8_text(std::string_view bytes);

}  // namespace kelvash
