// SPDX-License-Identifier: MIT
#include "io/console.hpp"

#include <gtest/gtest.h>

namespace kelvash {
namespace {

TEST(ConsoleRules, FollowNoColorAndDumbTerminals)
{
    struct Case {
        const char* term;
        const char* no_color;
        bool terminal;
        bool clear;
        bool colours;
    };
    const Case cases[] = {
        {"xterm", nullptr, true, true, true},   {nullptr, nullptr, true, true, true},
        {"xterm", nullptr, false, false, true}, {"dumb", nullptr, true, false, false},
        {"dumb", nullptr, false, false, true},  // redirected: TERM plays no part
        {"xterm", "1", true, true, false},      // the clear is not a colour
        {nullptr, "", false, false, true},      // set but empty counts as unset
        {"dumber", nullptr, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.terminal << " TERM=" << (c.term ? c.term : "(unset)")
                                        << " NO_COLOR=" << (c.no_color ? c.no_color : "(unset)"));
        const ConsoleRules rules = console_rules(c.terminal, c.term, c.no_color);
        EXPECT_EQ(rules.clear, c.clear);
        EXPECT_EQ(rules.colours, c.colours);
    }
}

// Started by a double-click, the program is the console's only process; from
// a shell there are at least two. Redirected streams never wait.
TEST(AloneOnConsole, OnlyWithOneProcessAndBothStreamsOnTheConsole)
{
    EXPECT_TRUE(alone_on_console(1, true, true));
    EXPECT_FALSE(alone_on_console(2, true, true));
    EXPECT_FALSE(alone_on_console(0, true, true));  // the call failed: no console
    EXPECT_FALSE(alone_on_console(1, false, true));
    EXPECT_FALSE(alone_on_console(1, true, false));
}

}  // namespace
}  // namespace kelvash
