// SPDX-License-Identifier: MIT
// The programs as a front end runs them: many times over in one process,
// from the initial state, on a console it never prepared.
#include "core/programs.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>

#include "core/run.hpp"
#include "scratch_folder.hpp"

#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace kelvash {
namespace {

class ProgramsTest : public testing::Test {
   protected:
    void SetUp() override
    {
        ScratchFolder::write_input("printcal([12+3]);");
    }

    // The program's status and everything it printed, from the initial state.
    static int run(const Program& program, std::string& printed)
    {
        const RunResult run = run_over(program, RunInput{}, {.colours = true});
        printed = run.printed;
        return run.status;
    }

   private:
    ScratchFolder folder{"kelvash-programs"};
};

// Nothing prepared the console, so nothing clears it: the output starts with
// the program's first line, as when the console program's output is redirected.
TEST_F(ProgramsTest, AnUnpreparedConsoleIsNeverCleared)
{
    std::string printed;
    ASSERT_EQ(run(*find_program("run"), printed), 0);
    EXPECT_EQ(printed.substr(0, 8), "OORAHHH\n");
}

// Every program gives back the files it opened: a run never fails for want
// of one, however many came before it in the process.
TEST_F(ProgramsTest, RunAgainAndAgainWithoutUsingUpFiles)
{
    int runs = 600;  // past the C runtime's 512 streams on Windows
#ifndef _WIN32
    // A few dozen descriptors to spare, so that a stream left open shows soon.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit low = saved;
    low.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    runs = 100;
#endif
    for (const Program& program : programs()) {
        SCOPED_TRACE(program.name);
        std::string first;
        ASSERT_EQ(run(program, first), 0);
        std::string printed;
        int failed = 0;
        for (int i = 1; i < runs; ++i) {
            failed += run(program, printed) != 0 || printed != first ? 1 : 0;
        }
        EXPECT_EQ(failed, 0);
    }
#ifndef _WIN32
    setrlimit(RLIMIT_NOFILE, &saved);
#endif
}

// Bytes held in memory run as the file holding them would, in every program:
// the same output, status and record.
TEST_F(ProgramsTest, HeldBytesRunAsTheFileHoldingThem)
{
    const std::string_view statements[] = {"printcal([12+3]);", "printcal([1\n20-7]);", "print(5)",
                                           "", std::string_view("printcal(\0;", 11)};
    for (const Program& program : programs()) {
        for (const std::string_view text : statements) {
            SCOPED_TRACE(testing::Message() << program.name << " '" << text << "'");
            ScratchFolder::write_input(text);
            const RunResult file = run_over(program, RunInput{}, {.steps = true});
            const std::string printed(file.printed);
            const int total = file.record->total;
            const int steps = file.record->step_count;
            const RunResult held = run_over(program, RunInput::held(text), {.steps = true});
            EXPECT_EQ(held.status, file.status);
            EXPECT_EQ(held.printed, printed);
            EXPECT_EQ(held.record->total, total);
            EXPECT_EQ(held.record->step_count, steps);
        }
    }
}

// What a front end gave for one run is for that run only: the next one
// reads tf.txt again, and keeps no steps unless it asks.
TEST_F(ProgramsTest, TheNextRunReadsTfTxtAgain)
{
    const Program& run = *find_program("run");
    std::FILE* other = private_tmpfile();
    ASSERT_NE(other, nullptr);
    std::fputs("print(5)", other);
    std::rewind(other);
    const RunInput inputs[] = {RunInput::held("print(5)"), RunInput::opened("absent.txt", other),
                               RunInput::unopened(INPUT_FILE, ENOENT),
                               RunInput::file("absent.txt")};
    for (const RunInput& input : inputs) {
        EXPECT_FALSE(run_over(run, input, {.steps = true}).record->accepted);
        const RunResult next = run_over(run, RunInput{}, {});
        EXPECT_EQ(next.status, 0);
        EXPECT_TRUE(next.record->accepted);
        EXPECT_EQ(next.record->total, 15);
        EXPECT_EQ(next.record->step_count, 0);
        EXPECT_EQ(next.text, "printcal([12+3]);");
    }
}

}  // namespace
}  // namespace kelvash
