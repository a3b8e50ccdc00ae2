// SPDX-License-Identifier: MIT
// The steps of kelvash-check's inputs, walked ahead or in place: every step
// used once and in order whichever side is slower, across many turns of the
// ring, and the files left open ahead kept to a few.
#include "report/input_steps.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace kelvash {
namespace {

// A walk of `count` inputs named by their number, then the end; `pause`
// says after which steps the walk (or the use) stops for a moment.
void walk_numbers(Steps& steps, int count, int pause_every)
{
    for (int i = 0; i < count; ++i) {
        Step& step = steps.take();
        step.kind = i % 7 == 3 ? Step::Kind::problem : Step::Kind::input;
        step.path = std::to_string(i);
        steps.give();
        if (pause_every != 0 && i % pause_every == 0) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    Step& end = steps.take();
    end.kind = Step::Kind::end;
    end.lists = Lists::failed;
    steps.give();
}

TEST(InputSteps, EveryStepOnceAndInOrder)
{
    struct Case {
        bool ahead;
        int walk_pause;  // the walk is the slower side now and then
        int use_pause;   // the runs are
    };
    const Case cases[] = {
        {false, 0, 0}, {true, 0, 0}, {true, 997, 0}, {true, 0, 997}, {true, 5, 3}};
    constexpr int COUNT = 5000;  // some turns of the ring
    for (const Case& c : cases) {
        std::vector<std::string> seen;
        int ends = 0;
        Lists lists = Lists::read;
        walk_steps(
            c.ahead, [&c](Steps& steps) { walk_numbers(steps, COUNT, c.walk_pause); },
            [&](Step& step) {
                if (step.kind == Step::Kind::end) {
                    ends += 1;
                    lists = step.lists;
                    return;
                }
                EXPECT_EQ(ends, 0);
                EXPECT_EQ(step.kind == Step::Kind::problem, seen.size() % 7 == 3);
                seen.push_back(step.path);
                if (c.use_pause != 0 && seen.size() % c.use_pause == 0) {
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                }
            });
        ASSERT_EQ(seen.size(), static_cast<std::size_t>(COUNT));
        for (int i = 0; i < COUNT; ++i) {
            ASSERT_EQ(seen[i], std::to_string(i)) << "ahead " << c.ahead;
        }
        EXPECT_EQ(ends, 1);
        EXPECT_EQ(lists, Lists::failed);
    }
}

#ifndef _WIN32
// A FIFO or a device is held open from the walk to its run: however slow the
// runs, the walk opens only a few more than they have closed.
TEST(InputSteps, FewFilesHeldOpenAhead)
{
    std::atomic<int> opened{0};
    int closed = 0;
    int most_open = 0;
    walk_steps(
        true,
        [&opened](Steps& steps) {
            for (int i = 0; i < 40; ++i) {
                Step& step = steps.take();
                step.kind = Step::Kind::input;
                step.found = true;
                step.ahead.fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
                opened += 1;
                steps.give();
            }
            Step& end = steps.take();
            end.kind = Step::Kind::end;
            steps.give();
        },
        [&](Step& step) {
            if (step.kind != Step::Kind::input) {
                return;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(300));
            most_open = std::max(most_open, opened.load() - closed);
            close(step.ahead.fd);
            step.ahead.fd = -1;
            closed += 1;
        });
    EXPECT_EQ(closed, 40);
    EXPECT_LE(most_open, 4);
}
#endif

}  // namespace
}  // namespace kelvash
