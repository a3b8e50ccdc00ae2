// SPDX-License-Identifier: MIT
#include "console.hpp"

#include <gtest/gtest.h>

namespace kelvash {
namespace {

TEST(ConsoleRules, FollowNoColorAndDumbTerminals)
{
    struct Case {
        bool terminal;
        const char* term;
        const char* no_color;
        bool clear;
        bool colours;
    };
    const Case cases[] = {
        {true, "xterm", nullptr, true, true},
        {true, nullptr, nullptr, true, true},
        {false, "xterm", nullptr, false, true},
        {true, "dumb", nullptr, false, false},
        {false, "dumb", nullptr, false, true},  // redirected: TERM plays no part
        {true, "xterm", "1", true, false},      // the clear is not a colour
        {false, nullptr, "", false, true},      // set but empty counts as unset
        {true, "dumber", nullptr, true, true},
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
