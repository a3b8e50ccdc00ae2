// SPDX-License-Identifier: MIT
#include "core/text_encoding.hpp"

namespace kelvash {

// Converts between UTF-8 and UTF-16 by way of code points. utf8_text picks the byte order from the
// first two bytes and hands marked input to from_utf16, which joins surrogate pairs and writes
// through append_utf8. In the other direction, to_utf16 advances by the size that
// utf8_character_at reports and gives up at the first size of 0. So damaged UTF-16 is patched with
// U+FFFD, while damaged UTF-8 yields no result.
void append_utf8(std::string& into, unsigned code)
{
    if (code < 0x80) {
        into += static_cast<char>(code);
    } else if (code < 0x800) {
        into += static_cast<char>(0xC0 | (code >> 6U));
        into += static_cast<char>(0x80 | (code & 0x3FU));
    } else if (code < 0x10000) {
        into += static_cast<char>(0xE0 | (code >> 12U));
        into += static_cast<char>(0x80 | ((code >> 6U) & 0x3FU));
        into += static_cast<char>(0x80 | (code & 0x3FU));
    } else {
        into += static_cast<char>(0xF0 | (code >> 18U));
        into += static_cast<char>(0x80 | ((code >> 12U) & 0x3FU));
        into += static_cast<char>(0x80 | ((code >> 6U) & 0x3FU));
        into += static_cast<char>(0x80 | (code & 0x3FU));
    }
}

namespace {

void put_utf16(std::string& out, unsigned unit, bool little_endian)
{
    const char low = static_cast<char>(unit & 0xFFU);
    const char high = static_cast<char>(unit >> 8U);
    out += little_endian ? low : high;
    out += little_endian ? high : low;
}

}  // namespace

// Reads text[at] before any length check, so `at` must be below text.size().
Utf8Character utf8_character_at(std::string_view text, std::size_t at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t more = 0;
    unsigned code = lead;
    if (lead >= 0xC2 && lead <= 0xDF) {
        more = 1;
        code = lead & 0x1FU;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        more = 2;
        code = lead & 0x0FU;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        more = 3;
        code = lead & 0x07U;
    } else if (lead >= 0x80) {
        return {};
    }
    if (at + more >= text.size()) {
        return {};
    }
    for (std::size_t k = 1; k <= more; ++k) {
        const auto next = static_cast<unsigned char>(text[at + k]);
        if ((next & 0xC0U) != 0x80U) {
            return {};
        }
        // Each continuation byte adds six bits: E2 82 AC goes from 2 to 0x82 to 0x20AC, with size
        // 3.
        code = (code << 6U) | (next & 0x3FU);
    }
    return {code, more + 1};
}

std::string from_utf16(std::string_view bytes, bool big_endian)
{
    std::string text;
    const auto unit = [&](std::size_t i) {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        return big_endian ? (first << 8U) | second : (second << 8U) | first;
    };
    std::size_t i = 2;
    for (; i + 1 < bytes.size(); i += 2) {
        const unsigned code = unit(i);
        // A pair needs two whole units. If the second is no low surrogate, only the first is
        // replaced, and the second is read again on its own.
        if (code >= 0xD800 && code < 0xDC00 && i + 3 < bytes.size()) {
            const unsigned low = unit(i + 2);
            if (low >= 0xDC00 && low < 0xE000) {
                // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
                append_utf8(text, 0x10000 + ((code - 0xD800) << 10U) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
        append_utf8(text, code >= 0xD800 && code < 0xE000 ? 0xFFFD : code);
    }
    // The loop leaves i one short of the end only when a single byte remains.
    if (i < bytes.size()) {
        append_utf8(text, 0xFFFD);
    }
    return text;
}

std::optional<std::string> to_utf16(std::string_view text, bool little_endian)
{
    std::string out;
    put_utf16(out, 0xFEFFU, little_endian);
    for (std::size_t i = 0; i < text.size();) {
        const Utf8Character character = utf8_character_at(text, i);
        if (character.size == 0) {
            return std::nullopt;
        }
        i += character.size;
        unsigned code = character.code;
        // The reverse split: 0x1F600 becomes 0xF600, whose upper bits 0x3D give D83D and whose low
        // ten bits 0x200 give DE00.
        if (code >= 0x10000U) {
            code -= 0x10000U;
            put_utf16(out, 0xD800U + (code >> 10U), little_endian);
            put_utf16(out, 0xDC00U + (code & 0x3FFU), little_endian);
        } else {
            put_utf16(out, code, little_endian);
        }
    }
    return out;
}

std::string utf8_text(std::string_view bytes)
{
    const bool little = bytes.starts_with("\xFF\xFE");
    if (little || bytes.starts_with("\xFE\xFF")) {
        return from_utf16(bytes, !little);
    }
    return std::string(bytes);
}

}  // namespace kelvash
