// SPDX-License-Identifier: MIT
// The reset dump on a state set up by hand: what it prints, and what it puts
// back in the state, which no output shows.
#include "core/dumps.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "core/state.hpp"
#include "io/output.hpp"
#include "scratch_folder.hpp"

namespace kelvash {
namespace {

TEST(ResetDump, ClearsTheResultsOnlyAfterAnAcceptedStatementEndingOnWhitespace)
{
    struct Case {
        const char* text;
        int ok;
        bool cleared;
    };
    // clear_check is 2 throughout: the byte after "ab" decides.
    const Case cases[] = {
        {"ab\tc", 1, true},
        {"ab", 1, true},  // the NUL that ends the text
        {"ab c", 1, false},
        {"ab\tc", 0, false},  // a rejected statement keeps everything
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << c.text << "' ok=" << c.ok);
        reset_state();
        std::memcpy(state.get_value, c.text, std::strlen(c.text));
        state.ok = c.ok;
        state.clear_check = 2;
        state.calculate[0] = 5;
        state.calculate[1] = 10;
        state.new_total = 15;
        state.final_results = 15;
        state.exponent = 100;

        std::FILE* sink = private_tmpfile();
        ASSERT_NE(sink, nullptr);
        output_to(sink);
        debugnreset();
        ASSERT_EQ(output_flush(), 0);
        output_to(nullptr);
        std::string printed;
        std::rewind(sink);
        for (int ch = 0; (ch = std::fgetc(sink)) != EOF;) {
            printed.push_back(static_cast<char>(ch));
        }
        std::fclose(sink);

        std::string expected = c.ok == 1 ? "results: 15\n" : "";
        expected += c.cleared ? "captured flag~\nafter reset: 0\nafter reset: 0\n"
                              : "after reset: 5\nafter reset: 10\n";
        for (int slot = 2; slot < TABLE_SLOTS; ++slot) {
            expected += "after reset: 0\n";
        }
        EXPECT_EQ(printed, expected);
        EXPECT_EQ(state.final_results, c.cleared ? 0 : 15);
        EXPECT_EQ(state.exponent, c.cleared ? 1 : 100);
        EXPECT_EQ(state.calculate[1], c.cleared ? 0 : 10);
        EXPECT_EQ(state.new_total, 15);  // what it printed stays
    }
    reset_state();
}

}  // namespace
}  // namespace kelvash
