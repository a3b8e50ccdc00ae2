// SPDX-License-Identifier: MIT
// What the interpreter knows of a text apart from its state: the name of
// its file, the sizes of its buffers, the keyword, and the character
// classes. The reports of a run read these too; they never read the state.
#pragma once

#include <string_view>

namespace kelvash {

// The input file, in the working directory.
inline constexpr char INPUT_FILE[] = "tf.txt";

constexpr int TEXT_CAPACITY = 100;  // bytes of get_value: 99 characters and a NUL
constexpr int TABLE_SLOTS = 100;    // slots of the place-value table

// The keyword every statement begins with.
inline constexpr char STATEMENT_KEYWORD[] = "printcal";

// Character classes. Each takes a byte value 0-255 and answers 1 or 0.
constexpr int checkdigit(unsigned char c)
{
    return c >= '0' && c <= '9' ? 1 : 0;
}

constexpr int __checkoperate(unsigned char c)
{
    return c == '+' || c == '-' || c == '*' || c == '/' ? 1 : 0;
}

constexpr int _check_eos(unsigned char c)
{
    return c == ';' ? 1 : 0;
}

// Space and carriage return are deliberately not members.
constexpr int checkwhitespace(unsigned char c)
{
    return c == 0 || c == '\t' || c == '\n' || c == 255 ? 1 : 0;
}

// Not of the language, but read by the front ends' escapes (\xHH, %XX):
// the value of a hexadecimal digit, or -1.
constexpr int hex_value(unsigned char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Nor these: ASCII's printable bytes and letters, as the diagnosis words a
// byte and mends a name. Each takes a byte value 0-255, or -1 for none.
constexpr bool ascii_printable(int byte)
{
    return byte >= 0x20 && byte < 0x7f;
}

constexpr bool ascii_letter(int byte)
{
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
}

constexpr int ascii_lower(int byte)
{
    return byte >= 'A' && byte <= 'Z' ? byte - 'A' + 'a' : byte;
}

// The text without the spaces and tabs around it, as the front ends read a
// field of a header or a lesson.
constexpr std::string_view trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

}  // namespace kelvash
