// SPDX-License-Identifier: MIT
// The steps of kelvash-check's inputs, walked ahead or in place: every step
// used once and in order whichever side is slower, across many turns of the
// ring; and what the walk reads ahead.
#include "check/input_steps.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "check/input_path.hpp"
#include "scratch_folder.hpp"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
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
// The walk reads a regular file ahead, but leaves a FIFO unopened for its
// run: a writer waiting would otherwise be let in early, and a FIFO named
// twice would be open twice at once. A tf.txt picked in a folder is refused
// where it links out of the folder, unless links are followed; a path named
// is read as named.
TEST(InputSteps, WhatTheWalkReadsAheadAndWhatItRefuses)
{
    const ScratchFolder scratch("read-ahead");
    std::filesystem::create_directories("d/sub");
    std::filesystem::create_directories("dd");
    ScratchFolder::write_input("printcal(1);");
    std::filesystem::copy_file("tf.txt", "d/sub/x.txt");
    std::filesystem::copy_file("tf.txt", "dd/x.txt");
    ASSERT_EQ(mkfifo("q", 0600), 0);
    struct Row {
        const char* link;  // d/tf.txt links to it; none: no d/tf.txt
        const char* path;  // as given
        bool follow_links;
        Ahead ahead;
    };
    const Row rows[] = {
        {nullptr, "tf.txt", false, Ahead::read},
        {nullptr, "q", false, Ahead::at_its_turn},
        {"../tf.txt", "d", false, Ahead::refused},
        {"../tf.txt", "d/", false, Ahead::refused},
        {"../tf.txt", "d", true, Ahead::read},
        {"../tf.txt", "d/tf.txt", false, Ahead::read},
        {"sub/x.txt", "d", false, Ahead::read},
        {"sub/../../tf.txt", "d", false, Ahead::refused},
        // A folder beside it whose name starts with the folder's is outside.
        {"../dd/x.txt", "d", false, Ahead::refused},
        {"../q", "d", false, Ahead::refused},
        {"../q", "d", true, Ahead::at_its_turn},
        {"gone.txt", "d", false, Ahead::at_its_turn},
    };
    for (const Row& row : rows) {
        std::filesystem::remove("d/tf.txt");
        if (row.link != nullptr) {
            std::filesystem::create_symlink(row.link, "d/tf.txt");
        }
        std::string file;
        bool from_folder = false;
        ReadAhead ahead;
        EXPECT_EQ(read_input_ahead(row.path, row.follow_links, file, from_folder, ahead), row.ahead)
            << row.path << " -> " << (row.link == nullptr ? "" : row.link);
        // No reader holds the FIFO: a writer that does not wait finds none.
        const int writer = open("q", O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        EXPECT_EQ(writer, -1) << row.path;
        EXPECT_EQ(errno, ENXIO) << row.path;
        if (writer >= 0) {
            close(writer);
        }
    }
}
#endif

}  // namespace
}  // namespace kelvash
