// SPDX-License-Identifier: MIT
#include "io/output.hpp"

#include <gtest/gtest.h>

#include "scratch_folder.hpp"
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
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
        file = private_tmpfile();
        ASSERT_NE(file, nullptr);
        output_to(file);
    }
    void TearDown() override
    {
        output_to(nullptr);
        output_colours(true);
        std::fclose(file);
    }
    // Bytes that have reached the stream so far.
    long delivered()
    {
        std::fflush(file);
        std::fseek(file, 0, SEEK_END);
        return std::ftell(file);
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

// A colour changes nothing on screen, so the last byte stays the text's; a
// stream just chosen has none yet.
TEST_F(OutputTest, LastByteIgnoresColours)
{
    EXPECT_EQ(output_last_byte(), 0);  // nothing written to this stream yet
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

// The buffer goes out when it is full and more is to come, never sooner: an
// exact fit waits, whether it came in one piece or straddled a flush.
TEST_F(OutputTest, AFullBufferWaitsForTheNextByte)
{
    constexpr auto CAPACITY = static_cast<long>(output_detail::CAPACITY);
    const std::string full(output_detail::CAPACITY, 'x');
    put_text(full.data(), full.size());
    EXPECT_EQ(delivered(), 0);
    put(Byte{'y'});
    EXPECT_EQ(delivered(), CAPACITY);
    EXPECT_EQ(output_last_byte(), 'y');

    // 1 byte held, then a piece that fills the rest and exactly one more buffer.
    std::string straddling(output_detail::CAPACITY - 1, 'a');
    straddling += std::string(output_detail::CAPACITY - 1, 'b') + "z";
    put_text(straddling.data(), straddling.size());
    EXPECT_EQ(delivered(), 2 * CAPACITY);
    EXPECT_EQ(output_last_byte(), 'z');
    // The same after a full buffer for a piece of text; and a single byte
    // left over goes out at the last flush.
    put("!");
    EXPECT_EQ(delivered(), 3 * CAPACITY);
    EXPECT_EQ(written(), full + "y" + straddling + "!");
}

#ifndef _WIN32
long file_size(std::FILE* file)
{
    struct stat status {};
    return fstat(fileno(file), &status) == 0 ? static_cast<long>(status.st_size) : -1;
}

// Once a write has failed, output is lost: every later flush says so, and
// nothing more is sent, even once the stream would take it. Choosing the
// stream again starts afresh.
// Held in memory, a run's output is there to read until the next start and
// goes nowhere else, not even when a flush is asked for; the longest run
// (the reset dump of a 99-character trace) fits.
TEST(OutputInMemory, HeldUntilTheNextStartAndNeverWritten)
{
    std::FILE* file = private_tmpfile();
    ASSERT_NE(file, nullptr);
    output_to(file);
    put("before\n");
    output_flush();
    output_to_memory();
    EXPECT_EQ(output_held(), "");
    const std::string line = "STORED NUM: -2147483648\n";
    std::string expected;
    for (int i = 0; i < 400; ++i) {
        put(line.c_str());
        expected += line;
    }
    EXPECT_EQ(output_flush(), 0);
    EXPECT_EQ(output_held(), expected);
    output_to_memory();
    put("next");
    EXPECT_EQ(output_held(), "next");
    output_to(nullptr);
    std::fflush(file);
    EXPECT_EQ(std::ftell(file), 7);
    std::fclose(file);
}

TEST(OutputErrors, AFailedWriteIsReportedByEveryLaterFlush)
{
    struct Case {
        const char* what;
        std::size_t first;  // bytes put before the stream is mended
        bool flush_first;
    };
    const Case cases[] = {
        {"failed at a flush", 10, true},
        {"failed as a piece filled the buffer", output_detail::CAPACITY + 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::FILE* stream = std::fopen("/dev/full", "w");
        ASSERT_NE(stream, nullptr);
        std::setvbuf(stream, nullptr, _IONBF, 0);
        output_to(stream);
        const std::string piece(c.first, 'e');
        put(piece.c_str());
        if (c.flush_first) {
            EXPECT_EQ(output_flush(), ENOSPC);
        }
        // The same stream, now on a file that takes everything.
        std::FILE* file = private_tmpfile();
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(dup2(fileno(file), fileno(stream)), fileno(stream));
        EXPECT_EQ(output_flush(), ENOSPC);
        put("more\n");
        EXPECT_EQ(output_flush(), ENOSPC);
        EXPECT_EQ(file_size(file), 0);

        std::clearerr(stream);
        output_to(stream);
        put("again\n");
        EXPECT_EQ(output_flush(), 0);
        EXPECT_EQ(file_size(file), 6);
        output_to(nullptr);
        std::fclose(stream);
        std::fclose(file);
    }
}
#endif

}  // namespace
}  // namespace kelvash
