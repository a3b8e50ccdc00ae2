// SPDX-License-Identifier: MIT
// The record of a run, as a front end reads it: each program run in process
// over a tf.txt of its own, from the initial state.
#include "core/record.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/programs.hpp"
#include "core/run.hpp"
#include "io/output.hpp"
#include "scratch_folder.hpp"

namespace kelvash {
namespace {

namespace fs = std::filesystem;

class RecordTest : public testing::Test {
   protected:
    void TearDown() override
    {
        output_to(nullptr);
    }

    // Whether the records made keep the scan's steps.
    void keep_steps(bool on)
    {
        steps = on;
    }

    // Runs the named program over `text` as tf.txt; returns its exit status.
    int run(std::string_view text, const char* program = "run") const
    {
        ScratchFolder::write_input(text);
        return run_as_found(program);
    }

    // Runs the named program over whatever stands as tf.txt.
    int run_as_found(const char* program = "run") const
    {
        return run_over(*find_program(program), RunInput{}, {.steps = steps, .colours = true})
            .status;
    }

   private:
    bool steps = true;
    ScratchFolder folder{"kelvash-record"};
};

TEST_F(RecordTest, StepsOfAStatementInTheOrderTaken)
{
    ASSERT_EQ(run("printcal([12+3]);"), 0);
    const RunRecord& r = run_record;
    EXPECT_TRUE(r.accepted);
    EXPECT_EQ(r.total, 15);
    EXPECT_EQ(r.loaded, 17);
    EXPECT_EQ(r.length, 17);
    ASSERT_TRUE(r.scanned);
    ASSERT_EQ(r.step_count, 17);
    for (int k = 0; k < r.step_count; ++k) {
        EXPECT_EQ(r.steps[k].position, 16 - k);
        EXPECT_EQ(r.steps[k].slot, k);
        EXPECT_EQ(r.steps[k].put_numresults, k + 1);
        EXPECT_EQ(r.steps[k].clear_check, k + 1);
        EXPECT_EQ(r.steps[k].calculate_lenght, 15 - k);
    }
    // '3', '2' and '1' of "12+3", counted from the right.
    const ScanStep& three = r.steps[3];
    EXPECT_EQ(three.byte, '3');
    EXPECT_EQ(three.value, 3);
    EXPECT_EQ(three.exponent, 10);
    EXPECT_EQ(three.running_total, 3);
    EXPECT_EQ(r.steps[4].value, 0);
    EXPECT_EQ(r.steps[4].exponent, 1);
    EXPECT_EQ(r.steps[6].value, 10);
    EXPECT_EQ(r.steps[6].store_num, 10);
    EXPECT_EQ(r.steps[6].exponent, 100);
    EXPECT_EQ(r.steps[16].running_total, 15);
    EXPECT_EQ(r.steps[16].byte, 'p');
    EXPECT_EQ(r.stop, Stop::start);
    EXPECT_EQ(r.stop_position, 0);
    EXPECT_FALSE(r.total_wrapped);
    // Where each step's lines end in the output: after "OORAHHH\n", a line
    // "not a number!\n" for each of ";)]", then the three lines of the 3.
    EXPECT_EQ(r.scan_output_start, 8);
    EXPECT_EQ(r.steps[0].output_end, 8 + 14);
    EXPECT_EQ(r.steps[3].output_end, 8 + 3 * 14 + 10 + 14 + 14);
}

TEST_F(RecordTest, TheResetDumpSaysWhetherItClearedTheTable)
{
    run("printcal([12+3]);", "reset");
    EXPECT_TRUE(run_record.table_cleared);
    run("printcal([1\n2]);", "reset");  // stopped on a line feed that is not the end
    EXPECT_TRUE(run_record.accepted);
    EXPECT_FALSE(run_record.table_cleared);
    run("printcal([12+3]);");
    EXPECT_FALSE(run_record.table_cleared);
}

TEST_F(RecordTest, OutcomeOfEachKindOfStatement)
{
    struct Case {
        std::string_view text;
        const char* program;
        int status;
        bool accepted;
        int total;
        bool keyword_missing;
        bool terminator_missing;
        bool too_long;
        bool scanned;
        int steps;
        Stop stop;
        int stop_position;
    };
    const std::string too_long(100, 'x');
    const Case cases[] = {
        {"printcal([1\n20-7]);", "run", 0, true, 27, false, false, false, true, 8, Stop::line_feed,
         11},
        {"printcal([5]);\n", "run", 0, false, 0, false, true, false, true, 1, Stop::line_feed, 14},
        {"printcal", "run", 0, false, 0, false, true, false, true, 8, Stop::start, 0},
        {"print(5);", "run", 0, false, 0, true, false, false, false, 0, Stop::start, 0},
        {"x", "run", 0, false, 0, true, true, false, false, 0, Stop::start, 0},
        {too_long, "run", 0, false, 0, false, false, true, false, 0, Stop::start, 0},
        {"printcal([12+3]);", "reset", 0, true, 15, false, false, false, true, 17, Stop::start, 0},
        {"print(5);", "reset", 0, false, 0, true, false, false, false, 0, Stop::start, 0},
        {"printcal([12+3]);", "tokens", 0, false, 0, false, false, false, false, 0, Stop::start, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " over '" + std::string(c.text) + "'");
        EXPECT_EQ(run(c.text, c.program), c.status);
        const RunRecord& r = run_record;
        EXPECT_EQ(r.accepted, c.accepted);
        EXPECT_EQ(r.total, c.total);
        EXPECT_EQ(r.keyword_missing, c.keyword_missing);
        EXPECT_EQ(r.terminator_missing, c.terminator_missing);
        EXPECT_EQ(r.too_long, c.too_long);
        EXPECT_FALSE(r.cannot_open || r.cannot_read);
        EXPECT_EQ(r.scanned, c.scanned);
        EXPECT_EQ(r.step_count, c.steps);
        if (c.scanned) {
            EXPECT_EQ(r.stop, c.stop);
            EXPECT_EQ(r.stop_position, c.stop_position);
        }
    }
}

TEST_F(RecordTest, WrappingAndTheNulAreNoted)
{
    run("printcal([4294967296]);");
    EXPECT_EQ(run_record.total, 0);
    EXPECT_TRUE(run_record.total_wrapped);
    EXPECT_FALSE(run_record.steps[11].wrapped);  // 2 * 10^8 fits
    EXPECT_TRUE(run_record.steps[12].wrapped);   // 4 * 10^9 does not
    // In range, but only because it wrapped round.
    run("printcal([9999999999+2]);");
    EXPECT_TRUE(run_record.total_wrapped);
    run("printcal([2147483647]);");
    EXPECT_FALSE(run_record.total_wrapped);
    EXPECT_EQ(run_record.total, 2147483647);

    run(std::string_view("printcal;\0xyz", 13));
    EXPECT_EQ(run_record.loaded, 13);
    EXPECT_EQ(run_record.length, 9);
    EXPECT_TRUE(run_record.accepted);
}

TEST_F(RecordTest, AFileThatCannotBeOpenedAndStepsNotAskedFor)
{
    fs::remove("tf.txt");
    EXPECT_EQ(run_as_found(), 1);
    EXPECT_TRUE(run_record.cannot_open);
    EXPECT_FALSE(run_record.accepted);

    keep_steps(false);
    run("printcal([12+3]);");
    EXPECT_TRUE(run_record.accepted);
    EXPECT_EQ(run_record.total, 15);
    EXPECT_EQ(run_record.step_count, 0);
    EXPECT_TRUE(run_record.scanned);  // known on every run, steps kept or not
}

// Every run starts its exact values afresh: a scan whose first step is a
// digit, a zero digit, a run that never scans, an empty file. A step's total
// runs on from the one before, and only a digit's place value can wrap.
TEST_F(RecordTest, EachRunCountsItsOwnExactValues)
{
    struct Case {
        std::string_view text;
        bool scanned;
        bool total_wrapped;
    };
    const Case cases[] = {
        {"printcal 2147483648", true, true},
        {"printcal(10);", true, false},
        {"print(5);", false, false},
        {"", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << c.text << "'");
        run(c.text);
        const RunRecord& r = run_record;
        EXPECT_EQ(r.loaded, static_cast<int>(c.text.size()));
        EXPECT_EQ(r.length, static_cast<int>(c.text.size()));
        EXPECT_EQ(r.scanned, c.scanned);
        EXPECT_EQ(r.total_wrapped, c.total_wrapped);
        int total = 0;
        for (int k = 0; k < r.step_count; ++k) {
            const ScanStep& step = r.steps[k];
            total =
                static_cast<int>(static_cast<unsigned>(total) + static_cast<unsigned>(step.value));
            EXPECT_EQ(step.running_total, total) << "step " << k;
            if (checkdigit(step.byte) == 0) {
                EXPECT_FALSE(step.wrapped) << "step " << k;
            }
        }
    }
}

// A tf.txt that opens but cannot be read (a folder, where the system lets
// one be opened).
TEST_F(RecordTest, AFolderIsReported)
{
    fs::create_directory("tf.txt");
    EXPECT_EQ(run_as_found(), 1);
#ifdef _WIN32
    EXPECT_TRUE(run_record.cannot_open);
#else
    EXPECT_TRUE(run_record.cannot_read);
    EXPECT_FALSE(run_record.cannot_open);
#endif
    EXPECT_FALSE(run_record.accepted);
}

// Each rejection keeps where it was decided: the first character that
// differs from the keyword, the text's last character, the 100th character;
// with the line and column a line feed starts, and the byte found there, -1
// past the end of the file.
TEST_F(RecordTest, TheRejectionsKeepTheirPlaces)
{
    struct Case {
        std::string_view text;
        bool keyword;  // keyword_at is checked, else terminator_at
        Place place;
    };
#ifdef _WIN32
    // Read in text mode, the CRLF at the end reaches the program as LF.
    constexpr Place after_crlf{17, 2, 5, '\n'};
#else
    constexpr Place after_crlf{18, 2, 6, '\n'};
#endif
    const Case cases[] = {
        {"printkal([5]);", true, {5, 1, 6, 'k'}},
        {"Printcal([5]);", true, {0, 1, 1, 'P'}},
        {"\xEF\xBB\xBFprintcal;", true, {0, 1, 1, 0xEF}},
        {"print", true, {5, 1, 6, -1}},
        {std::string_view("pr\0intcal;", 10), true, {2, 1, 3, 0}},
        {"", true, {0, 1, 1, -1}},
        {"", false, {0, 1, 1, -1}},
        {"printcal([5]);\n", false, {14, 1, 15, '\n'}},
        {"printcal([1]\n+2);\r\n", false, after_crlf},
        {std::string_view("printcal([5]\0);", 15), false, {11, 1, 12, ']'}},
        {std::string_view("\0;", 2), false, {0, 1, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << c.text << "'");
        run(c.text);
        EXPECT_EQ(c.keyword ? run_record.keyword_missing : run_record.terminator_missing, true);
        const Place& got = c.keyword ? run_record.keyword_at : run_record.terminator_at;
        EXPECT_EQ(got.position, c.place.position);
        EXPECT_EQ(got.line, c.place.line);
        EXPECT_EQ(got.column, c.place.column);
        EXPECT_EQ(got.byte, c.place.byte);
    }

    std::string lines = "printcal([1\n" + std::string(80, ' ') + "\n";
    lines += std::string(100 - lines.size() - 1, '+') + "9";
    for (const char* program : {"run", "tokens", "reset"}) {
        SCOPED_TRACE(program);
        run(lines, program);
        EXPECT_TRUE(run_record.too_long);
        EXPECT_EQ(run_record.too_long_at.position, 99);
        EXPECT_EQ(run_record.too_long_at.line, 3);
        EXPECT_EQ(run_record.too_long_at.column, 7);  // line 3 starts at position 93
        EXPECT_EQ(run_record.too_long_at.byte, '9');
    }
}

// The reason of a file that cannot be used is kept for a front end that
// names it in words of its own.
TEST_F(RecordTest, TheSystemsReasonIsKept)
{
    fs::remove("tf.txt");
    run_as_found();
    EXPECT_EQ(run_record.error_number, ENOENT);
    run("printcal;");
    EXPECT_EQ(run_record.error_number, 0);
}

}  // namespace
}  // namespace kelvash
