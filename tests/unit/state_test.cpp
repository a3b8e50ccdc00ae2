// SPDX-License-Identifier: MIT
#include "core/state.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "core/driver.hpp"

namespace kelvash {
namespace {

// Which bytes each class admits, checked over every byte value so that no
// byte of 128 and above slips in as a negative char would.
TEST(CharacterClasses, AdmitExactlyTheirMembers)
{
    for (int b = 0; b < 256; ++b) {
        const auto c = static_cast<unsigned char>(b);
        SCOPED_TRACE(b);
        EXPECT_EQ(checkdigit(c), b >= 48 && b <= 57 ? 1 : 0);
        EXPECT_EQ(__checkoperate(c), b == 43 || b == 45 || b == 42 || b == 47 ? 1 : 0);
        EXPECT_EQ(_check_eos(c), b == 59 ? 1 : 0);
        EXPECT_EQ(checkwhitespace(c), b == 0 || b == 9 || b == 10 || b == 255 ? 1 : 0);
    }
}

TEST(Arithmetic, WrapsModulo2To32)
{
    EXPECT_EQ(wrap_mul(4, 1000000000), static_cast<int>(4000000000LL - 4294967296LL));
    EXPECT_EQ(wrap_mul(65536, 65536), 0);
    EXPECT_EQ(wrap_add(INT_MAX, 1), INT_MIN);
    EXPECT_EQ(wrap_add(-1, 1), 0);
}

// The readers of the text stay inside its buffer whatever lies beside it: a
// buffer with no NUL at all is as long as its capacity, and a position outside
// it reads as NUL, not as the neighbouring field or padding.
TEST(State, TextReadersStayInsideTheBuffer)
{
    // Every byte of the record, padding included; reset_state() puts it right.
    std::memset(static_cast<void*>(&state), 'x', sizeof state);
    EXPECT_EQ(text_length(), TEXT_CAPACITY);
    for (const int pos : {-1, TEXT_CAPACITY, TEXT_CAPACITY + 3, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(pos);
        EXPECT_EQ(byte_at(pos), 0);
    }
    EXPECT_EQ(byte_at(TEXT_CAPACITY - 1), 'x');
    reset_state();
}

// The token report names the eight codes; any other number, as a record read
// back may hold, gets no name rather than a read past the table.
TEST(TokenLabels, NameTheEightCodesAndNothingElse)
{
    EXPECT_STREQ(token_label(TOKEN_NULL), "NULL");
    EXPECT_STREQ(token_label(TOKEN_END_OF_STATEMENT), "END_OF_STATEMENT");
    for (const int token : {-1, TOKEN_END_OF_STATEMENT + 1, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(token);
        EXPECT_EQ(token_label(token), nullptr);
    }
}

TEST(State, ResetRestoresStartValues)
{
    state.run_flag = 0;
    state.ok = 0;
    state.get_value[0] = 'x';
    state.calculate[99] = 7;
    state.exponent = 10;
    state.print_token[0] = 'q';
    reset_state();
    EXPECT_EQ(state.run_flag, 1);
    EXPECT_EQ(state.ok, 1);
    EXPECT_STREQ(state.print_token, "printcal");
    EXPECT_EQ(text_length(), 0);
    EXPECT_EQ(state.calculate[99], 0);
    EXPECT_EQ(state.exponent, 0);
    EXPECT_EQ(state.tf, nullptr);
}

}  // namespace
}  // namespace kelvash
