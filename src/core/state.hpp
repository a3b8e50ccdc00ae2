// SPDX-License-Identifier: MIT
// The interpreter state shared by every routine, and the character classes.
//
// All working data lives in one record with a single instance. Routines take
// no parameters and talk to each other only through it, so a run can be
// reasoned about as "which fields did this step change and what did it print".
#pragma once

#include <cstdint>
#include <cstdio>

#include "core/text.hpp"

namespace kelvash {

// Token codes held in State::token.
enum : int {
    TOKEN_NULL = 0,
    TOKEN_NUMBER = 1,
    TOKEN_PLUS = 2,
    TOKEN_PRE_UNKNOWN = 3,
    TOKEN_PRE_OPERATION = 4,
    TOKEN_OPERATION = 5,
    TOKEN_WHITESPACE = 6,
    TOKEN_END_OF_STATEMENT = 7,
};

struct State {
    int run_flag = 1;  // repeats the pass, scan and dump loops while non-zero
    int ok = 1;        // cleared when the driver reports an error
    char print_token[9] = "printcal";
    char get_value[TEXT_CAPACITY] = {};
    int a = 0;        // write index of the read loops
    int checker = 0;  // last value from the character reader, -1 at end of file
    // Position examined: the keyword test looks at position 0 through it, and
    // the token dump walks it across the text.
    int increment_checking = 0;
    int code = 0;              // leading characters that matched print_token
    int calculate_lenght = 0;  // cursor of the number scan
    int exponent = 0;          // place value of the scan's next digit
    int store_num = 0;         // a digit's value, then its place value
    // put_numresults and clear_check step together, one per character the scan
    // steps over: the first is the slot written next, the second the count,
    // which the reset dump reads as a position in the text.
    int put_numresults = 0;
    int clear_check = 0;
    int calculate[TABLE_SLOTS] = {};
    // new_total is what gt_results last summed from the table; final_results
    // is the total a run prints, kept apart so the reset dump can clear it.
    int new_total = 0;
    int final_results = 0;
    int token = 0;
    std::FILE* tf = nullptr;
};

// The one instance. It is constant-initialised, so nothing runs at start-up.
extern State state;

// Puts every field back to its value at process start. Does not close tf.
void reset_state();

// Length of the text: the bytes of get_value before its first NUL.
inline int text_length()
{
    int length = 0;
    while (length < TEXT_CAPACITY && state.get_value[length] != 0) {
        ++length;
    }
    return length;
}

// Byte of the text at pos as 0-255; positions outside the buffer read as NUL.
inline unsigned char byte_at(int pos)
{
    if (pos < 0 || pos >= TEXT_CAPACITY) {
        return 0;
    }
    return static_cast<unsigned char>(state.get_value[pos]);
}

// 32-bit arithmetic wraps modulo 2^32; unsigned operands keep it defined.
constexpr int wrap_add(int x, int y)
{
    return static_cast<int>(static_cast<std::uint32_t>(x) + static_cast<std::uint32_t>(y));
}

constexpr int wrap_mul(int x, int y)
{
    return static_cast<int>(static_cast<std::uint32_t>(x) * static_cast<std::uint32_t>(y));
}

}  // namespace kelvash
