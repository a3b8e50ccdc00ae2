// SPDX-License-Identifier: MIT
// kelvash-check's JSON Lines: one object per input, with the path, the
// record of the run as the playground gets it, and what the run printed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "report/checked.hpp"

namespace kelvash {

// What stands at `text[i]` as UTF-8: the `length` of the sequence its first
// byte begins (1 for a byte that begins none), of which the first `fitting`
// bytes are as a well-formed sequence has them. A sequence cut short or
// broken off is one character to a decoder that replaces what is not
// UTF-8 (WHATWG's, Python's): its `fitting` bytes, at least one, make one
// U+FFFD.
struct Utf8Start {
    std::size_t fitting;
    std::size_t length;
};
Utf8Start utf8_start(std::string_view text, std::size_t i);

// The length of the well-formed UTF-8 sequence at `text[i]`, or 0 when
// there is none there: a stray continuation byte, an overlong form, a
// surrogate, a code point past U+10FFFF, or a sequence cut short.
std::size_t utf8_sequence_length(std::string_view text, std::size_t i);

// Eight bytes from `at` as one word, for the tests below, which look at all
// eight at once (each byte's high bit marks a byte found); which byte lands
// where does not matter to them.
inline std::uint64_t word_at(const char* at)
{
    std::uint64_t word = 0;
    std::memcpy(&word, at, sizeof word);
    return word;
}

inline constexpr std::uint64_t EACH_BYTE = 0x0101010101010101U;
inline constexpr std::uint64_t HIGH_BITS = 0x8080808080808080U;

// Whether one of the eight bytes of `word` is below `bound` (at most 0x80).
inline bool has_byte_below(std::uint64_t word, unsigned bound)
{
    return ((word - EACH_BYTE * bound) & ~word & HIGH_BITS) != 0;
}

// Whether the eight bytes at `at` are all ASCII.
inline bool ascii_word(const char* at)
{
    return (word_at(at) & HIGH_BITS) == 0;
}

// Whether `text` is well-formed UTF-8: no stray continuation byte, no
// overlong form, no surrogate, no code point past U+10FFFF, no sequence cut
// short.
bool valid_utf8(std::string_view text);

// Sets `into` to `text` as well-formed UTF-8: each byte that is not part of
// a well-formed sequence becomes U+FFFD.
void as_utf8(std::string_view text, std::string& into);

// Sets `into` to `bytes` in base64, padded with '='.
void as_base64(std::string_view bytes, std::string& into);

// Writes `bytes` in base64, padded with '=', at `out`, which has room for
// (size + 2) / 3 * 4 characters; returns where they end.
char* base64_to(std::string_view bytes, char* out);

// Appends the line of the run that just ended, with its line feed, to
// `into`. `path` is the path as given ("-" for standard input). When the
// record does not fit, the line holds the path and an error instead.
void write_json_line(const Checked& checked, std::string_view path, std::string& into);

}  // namespace kelvash
