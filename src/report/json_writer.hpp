// SPDX-License-Identifier: MIT
// The one JSON writer of the reports, and what it needs of the bytes it
// writes: UTF-8 checked (each byte that is not text made U+FFFD where a
// string must be text) and base64. A document is written into a buffer the
// caller owns; when it does not fit, the writer says so and hands out no
// text at all, never a document cut short.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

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

class JsonWriter {
   public:
    explicit JsonWriter(std::span<char> buffer);

    void begin_object();
    void end_object();
    void begin_array();
    void end_array();
    // Inside an object: the name of the member whose value comes next. A
    // name is the program's own, ASCII with nothing to escape: it is copied
    // as it is. Inline: a line of the checker has some forty, each a literal
    // whose length the compiler knows.
    void key(std::string_view name)
    {
        separate();
        if (char* out = room(name.size() + 3)) {
            *out++ = '"';
            std::memcpy(out, name.data(), name.size());
            out += name.size();
            *out++ = '"';
            *out++ = ':';
            written_to(out);
        } else {
            put("\"");
            put(name);
            put("\":");
        }
        after_key_ = true;
    }
    void value(int number);
    void value(bool flag);
    void value(std::string_view text);
    void value(const char* text)
    {
        value(std::string_view{text});
    }
    void null();
    // An array of numbers, written in one go: the place-value table is a
    // hundred of them on every line of the checker.
    void numbers(std::span<const int> values);
    // Bytes that need not be text (a path, a message naming one): each byte
    // that is not part of well-formed UTF-8 becomes U+FFFD, as a JSON string
    // must be UTF-8.
    void text_value(std::string_view bytes);
    // Any bytes, as a string of their base64, padded with '='.
    void base64_value(std::string_view bytes);

    template <typename T>
    void field(std::string_view name, T v)
    {
        key(name);
        value(v);
    }

    // Something did not fit in the buffer, or the nesting went too deep.
    bool failed() const
    {
        return failed_;
    }
    // The document, NUL-terminated; empty when it failed.
    const char* c_str() const;
    std::string_view text() const;

   private:
    // The one place a comma is written: before every member of a list or
    // object but its first.
    // Inline: a line of the checker is some hundreds of them.
    void separate()
    {
        if (after_key_) {
            after_key_ = false;
            return;
        }
        if (depth_ > 0) {
            if (has_member_[depth_ - 1]) {
                put(",");
            }
            has_member_[depth_ - 1] = true;
        }
    }
    void open(char bracket);
    void close(char bracket);
    void string(std::string_view text, bool as_text);
    // Where `most` more bytes and the NUL after them can be written in one
    // go, or null when they might not fit: the caller then writes piece by
    // piece, so that only what is really written can make the document fail.
    char* room(std::size_t most)
    {
        if (failed_ || most >= buffer_.size() - used_) {
            return nullptr;
        }
        return buffer_.data() + used_;
    }
    void written_to(char* end)
    {
        used_ = static_cast<std::size_t>(end - buffer_.data());
        *end = '\0';
    }
    void put(std::string_view piece)
    {
        if (failed_) {
            return;
        }
        // One byte is always kept for the NUL after the text.
        if (piece.size() >= buffer_.size() - used_) {
            fail();
            return;
        }
        std::memcpy(buffer_.data() + used_, piece.data(), piece.size());
        used_ += piece.size();
        buffer_[used_] = '\0';
    }
    void fail();

    static constexpr int MAX_DEPTH = 32;
    std::span<char> buffer_;
    std::size_t used_ = 0;
    bool failed_ = false;
    bool after_key_ = false;
    int depth_ = 0;
    bool has_member_[MAX_DEPTH] = {};
};

}  // namespace kelvash
