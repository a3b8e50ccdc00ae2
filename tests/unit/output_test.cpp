// SPDX-License-Identifier: MIT
#include "output.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>

namespace kelvash {
namespace {

// Collects what the writer sends to a stream of its own.
class OutputTest : public testing::Test {
   protected:
    void SetUp() override
    {
        file = std::tmpfile();
        ASSERT_NE(file, nullptr);
        output_to(file);
    }
    void TearDown() override
    {
        output_to(nullptr);
        output_colours(true);
        std::fclose(file);
    }
    std::string written()
    {
        EXPECT_EQ(output_flush(), 0);
        std::string text;
        std::rewind(file);
        for (int c = 0; (c = std::fgetc(file)) != EOF;) {
            text.push_back(static_cast<char>(c));
        }
        return text;
    }

   private:
    std::FILE* file = nullptr;
};

TEST_F(OutputTest, NumbersAsSignedDecimals)
{
    put(INT_MIN, " ", -1, " ", 0, " ", INT_MAX);
    EXPECT_EQ(written(), "-2147483648 -1 0 2147483647");
}

TEST_F(OutputTest, ColoursOffDropOnlyTheSequences)
{
    output_colours(false);
    put(RED, "Error", DEFAULT_COLOURS, "\n", CYAN, Byte{'7'}, DEFAULT_COLOURS);
    EXPECT_EQ(output_last_byte(), '7');
    EXPECT_EQ(written(), "Error\n7");
}

// A colour changes nothing on screen, so the last byte stays the text's.
TEST_F(OutputTest, LastByteIgnoresColours)
{
    put(RED, "occured!\n", DEFAULT_COLOURS);
    EXPECT_EQ(output_last_byte(), '\n');
    EXPECT_EQ(written(), "\33[31moccured!\n\33[0m");
}

// More than the buffer holds, in pieces that straddle its end, arrives whole
// and in order.
TEST_F(OutputTest, MoreThanTheBufferArrivesInOrder)
{
    std::string expected;
    const std::string piece(1000, 'a');
    for (int i = 0; i < 100; ++i) {
        put(piece.c_str(), i, "\n");
        expected += piece + std::to_string(i) + "\n";
    }
    const std::string whole(output_detail::CAPACITY * 2 + 3, 'b');
    put(whole.c_str());
    expected += whole;
    EXPECT_EQ(written(), expected);
}

}  // namespace
}  // namespace kelvash
