// SPDX-License-Identifier: MIT
// The programs as a front end runs them: many times over in one process,
// from the initial state, on a console it never prepared.
#include "core/programs.hpp"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace kelvash
