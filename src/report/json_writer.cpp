// SPDX-License-Identifier: MIT
#include "report/json_writer.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>

namespace kelvash {

Utf8Start utf8_start(std::string_view text, std::size_t i)
{
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t more = 0;
    unsigned low = 0x80;
    unsigned high = 0xBF;
    if (lead < 0x80) {
        return {1, 1};
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        more = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        more = 2;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        more = 3;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return {0, 1};
    }
    std::size_t fitting = 1;
    for (std::size_t k = 1; k <= more && i + k < text.size(); ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if (next < (k == 1 ? low : 0x80U) || next > (k == 1 ? high : 0xBFU)) {
            break;
        }
        fitting += 1;
    }
    return {fitting, more + 1};
}

std::size_t utf8_sequence_length(std::string_view text, std::size_t i)
{
    const Utf8Start start = utf8_start(text, i);
    return start.fitting == start.length ? start.length : 0;
}

bool valid_utf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        // Most of what is checked is ASCII, eight bytes at a time.
        if (text.size() - i >= 8 && ascii_word(text.data() + i)) {
            i += 8;
            continue;
        }
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            i += 1;
            continue;
        }
        const std::size_t length = utf8_sequence_length(text, i);
        if (length == 0) {
            return false;
        }
        i += length;
    }
    return true;
}

// A path need not be text, but a JSON string must be.
void as_utf8(std::string_view text, std::string& into)
{
    into.clear();
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = utf8_sequence_length(text, i);
        if (length == 0) {
            into += "\xEF\xBF\xBD";
            i += 1;
        } else {
            into += text.substr(i, length);
            i += length;
        }
    }
}

namespace {

constexpr char BASE64_DIGITS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

using Base64Pairs = std::array<std::array<char, 2>, 4096>;

// The two digits of every twelve bits: three bytes are then two look-ups.
// Not constexpr on purpose: made once at run time, the table takes no room
// in the program's image, where its 8 KiB would be most of the
// playground's WebAssembly once gzipped.
Base64Pairs make_base64_pairs()
{
    Base64Pairs pairs{};
    for (std::size_t bits = 0; bits < pairs.size(); ++bits) {
        pairs[bits] = {BASE64_DIGITS[bits >> 6U], BASE64_DIGITS[bits & 63U]};
    }
    return pairs;
}

const Base64Pairs& base64_pairs()
{
    static const Base64Pairs pairs = make_base64_pairs();
    return pairs;
}

}  // namespace

char* base64_to(std::string_view bytes, char* out)
{
    const auto byte = [&bytes](std::size_t i) {
        return static_cast<unsigned>(static_cast<unsigned char>(bytes[i]));
    };
    const Base64Pairs& pairs = base64_pairs();
    std::size_t i = 0;
    for (; bytes.size() - i >= 3; i += 3) {
        const unsigned value = byte(i) << 16U | byte(i + 1) << 8U | byte(i + 2);
        std::memcpy(out, pairs[value >> 12U].data(), 2);
        std::memcpy(out + 2, pairs[value & 4095U].data(), 2);
        out += 4;
    }
    const std::size_t left = bytes.size() - i;
    if (left > 0) {
        const unsigned value = byte(i) << 16U | (left > 1 ? byte(i + 1) << 8U : 0U);
        out[0] = BASE64_DIGITS[(value >> 18U) & 63U];
        out[1] = BASE64_DIGITS[(value >> 12U) & 63U];
        out[2] = left > 1 ? BASE64_DIGITS[(value >> 6U) & 63U] : '=';
        out[3] = '=';
        out += 4;
    }
    return out;
}

void as_base64(std::string_view bytes, std::string& into)
{
    into.resize((bytes.size() + 2) / 3 * 4);
    base64_to(bytes, into.data());
}

JsonWriter::JsonWriter(std::span<char> buffer) : buffer_(buffer)
{
    if (buffer_.empty()) {
        failed_ = true;
    } else {
        buffer_[0] = '\0';
    }
}

void JsonWriter::fail()
{
    failed_ = true;
    buffer_[0] = '\0';
}

void JsonWriter::open(char bracket)
{
    separate();
    if (depth_ == MAX_DEPTH) {
        failed_ = true;
        return;
    }
    has_member_[depth_] = false;
    depth_ += 1;
    put(std::string_view{&bracket, 1});
}

void JsonWriter::close(char bracket)
{
    if (depth_ == 0) {
        failed_ = true;
        return;
    }
    depth_ -= 1;
    put(std::string_view{&bracket, 1});
}

void JsonWriter::begin_object()
{
    open('{');
}

void JsonWriter::end_object()
{
    close('}');
}

void JsonWriter::begin_array()
{
    open('[');
}

void JsonWriter::end_array()
{
    close(']');
}

void JsonWriter::value(int number)
{
    separate();
    constexpr std::size_t widest = 11;  // -2147483648
    if (char* out = room(widest)) {
        written_to(std::to_chars(out, out + widest, number).ptr);
        return;
    }
    char digits[widest];
    const char* end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    put(std::string_view{digits, static_cast<std::size_t>(end - digits)});
}

void JsonWriter::value(bool flag)
{
    separate();
    put(flag ? "true" : "false");
}

namespace {

// What a byte of a string is to JSON: itself, a byte to escape, or the first
// of a UTF-8 sequence (itself too, unless the string must be made text).
enum ByteKind : unsigned char { plain_byte, escaped_byte, high_byte };

constexpr std::array<ByteKind, 256> BYTE_KINDS = [] {
    std::array<ByteKind, 256> kinds{};
    for (std::size_t byte = 0; byte < kinds.size(); ++byte) {
        if (byte < 0x20 || byte == '"' || byte == '\\') {
            kinds[byte] = escaped_byte;
        } else if (byte >= 0x80) {
            kinds[byte] = high_byte;
        }
    }
    return kinds;
}();

constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";  // U+FFFD

// The high bit of each of the eight bytes of `word` that needs escaping or,
// with `as_text`, a look at its UTF-8. A mark may also fall on a byte past
// the first one marked, never before it: the first mark is exact.
std::uint64_t marked_bytes(std::uint64_t word, bool as_text)
{
    const auto below = [](std::uint64_t bytes, unsigned bound) {
        return (bytes - EACH_BYTE * bound) & ~bytes & HIGH_BITS;
    };
    const std::uint64_t high = as_text ? word & HIGH_BITS : 0;
    return below(word, 0x20) | below(word ^ (EACH_BYTE * '"'), 1) |
           below(word ^ (EACH_BYTE * '\\'), 1) | high;
}

// A control character as JSON writes it: \u00XX.
constexpr std::array<std::array<char, 6>, 0x20> CONTROL_ESCAPES = [] {
    constexpr char HEX[] = "0123456789abcdef";
    std::array<std::array<char, 6>, 0x20> escapes{};
    for (std::size_t byte = 0; byte < escapes.size(); ++byte) {
        escapes[byte] = {'\\', 'u', '0', '0', HEX[byte >> 4U], HEX[byte & 0xfU]};
    }
    return escapes;
}();

// Escapes `text` from `i` on to at least `stop` (a UTF-8 sequence or a word
// of eight may take a few bytes more) at `out`, which has room for six
// bytes for each byte read (a word is copied only with eight left to read,
// so its copy always has room); returns where the escaped text
// ends, and `i` where it stopped. Quotes and backslashes escaped, control
// characters as \u00XX; every other byte as it is, or with `as_text` each
// byte that is not part of well-formed UTF-8 as U+FFFD. Eight bytes are
// looked at, and copied, at a time: most need nothing.
char* escape_to(std::string_view text, std::size_t& i, std::size_t stop, bool as_text, char* out)
{
    while (i < stop) {
        if (text.size() - i >= 8) {
            const std::uint64_t word = word_at(text.data() + i);
            std::memcpy(out, &word, sizeof word);
            const std::uint64_t marks = marked_bytes(word, as_text);
            if (marks == 0) {
                i += 8;
                out += 8;
                continue;
            }
            // On to the first byte marked: the first in memory is the lowest
            // on a little-endian machine.
            if constexpr (std::endian::native == std::endian::little) {
                const auto plain = static_cast<std::size_t>(std::countr_zero(marks)) / 8;
                i += plain;
                out += plain;
            }
        }
        const auto byte = static_cast<unsigned char>(text[i]);
        const ByteKind kind = BYTE_KINDS[byte];
        if (kind == plain_byte || (kind == high_byte && !as_text)) {
            *out++ = text[i];
            i += 1;
            continue;
        }
        if (kind == high_byte) {
            const std::size_t length = utf8_sequence_length(text, i);
            if (length > 0) {
                std::memcpy(out, text.data() + i, length);
                out += length;
                i += length;
                continue;
            }
            std::memcpy(out, REPLACEMENT.data(), REPLACEMENT.size());
            out += REPLACEMENT.size();
        } else if (byte == '"' || byte == '\\') {
            out[0] = '\\';
            out[1] = text[i];
            out += 2;
        } else {
            std::memcpy(out, CONTROL_ESCAPES[byte].data(), CONTROL_ESCAPES[byte].size());
            out += CONTROL_ESCAPES[byte].size();
        }
        i += 1;
    }
    return out;
}

}  // namespace

void JsonWriter::string(std::string_view text, bool as_text)
{
    separate();
    std::size_t i = 0;
    // A byte takes at most six (\u00XX); with its quotes, a string that may
    // take the most fits in one go nearly always.
    if (char* out = room(text.size() * 6 + 2)) {
        *out++ = '"';
        out = escape_to(text, i, text.size(), as_text, out);
        *out++ = '"';
        written_to(out);
        return;
    }
    // Otherwise a part at a time, each checked as it is put.
    constexpr std::size_t PART = 256;
    put("\"");
    while (i < text.size() && !failed_) {
        char part[(PART + 8) * 6];
        const char* end = escape_to(text, i, std::min(text.size(), i + PART), as_text, part);
        put(std::string_view{part, static_cast<std::size_t>(end - part)});
    }
    put("\"");
}

void JsonWriter::value(std::string_view text)
{
    string(text, false);
}

void JsonWriter::text_value(std::string_view bytes)
{
    string(bytes, true);
}

void JsonWriter::base64_value(std::string_view bytes)
{
    separate();
    const std::size_t length = (bytes.size() + 2) / 3 * 4;
    char* out = room(length + 2);
    if (out == nullptr) {
        if (!failed_) {
            fail();
        }
        return;
    }
    *out++ = '"';
    out = base64_to(bytes, out);
    *out++ = '"';
    written_to(out);
}

void JsonWriter::numbers(std::span<const int> values)
{
    // The most a number takes, with its comma, the brackets and a comma
    // before them.
    constexpr std::size_t widest = 12;
    if (failed_ || buffer_.size() - used_ <= values.size() * widest + 3) {
        begin_array();
        for (const int value : values) {
            this->value(value);
        }
        end_array();
        return;
    }
    separate();
    char* out = buffer_.data() + used_;
    *out++ = '[';
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) {
            *out++ = ',';
        }
        // Most slots of the table are 0.
        if (values[i] == 0) {
            *out++ = '0';
        } else {
            out = std::to_chars(out, out + widest, values[i]).ptr;
        }
    }
    *out++ = ']';
    written_to(out);
}

void JsonWriter::null()
{
    separate();
    put("null");
}

const char* JsonWriter::c_str() const
{
    return failed_ ? "" : buffer_.data();
}

std::string_view JsonWriter::text() const
{
    return failed_ ? std::string_view{} : std::string_view{buffer_.data(), used_};
}

}  // namespace kelvash
