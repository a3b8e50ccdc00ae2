// SPDX-License-Identifier: MIT
#include "core/dumps.hpp"

#include <cstdio>
#include <cstring>

#include "core/input.hpp"
#include "core/record.hpp"
#include "core/state.hpp"
#include "io/output.hpp"

namespace kelvash {

namespace {

// One step of the token dump on the character at increment_checking. The
// first rule that applies wins, so a digit is reported even at the end.
void classify()
{
    State& s = state;
    const int pos = s.increment_checking;
    const unsigned char ch = byte_at(pos);
    // A character that none of the four rules takes prints nothing and leaves token at the value
    // of an earlier step.
    if (checkdigit(ch) != 0) {
        s.token = TOKEN_NUMBER;
        put("NUMBER TOKEN: ", GREEN_BACKGROUND, Byte{ch}, DEFAULT_COLOURS, ", TOKEN NUMBER: ", CYAN,
            s.token, "\n", DEFAULT_COLOURS);
    } else if (byte_at(pos + 1) == 0 && pos >= text_length()) {
        s.token = TOKEN_NULL;
        put("AFTER TOKEN TO FIND NULL: NULL, TOKEN NUMBER: ", s.token, "\n");
        // Emptying the buffer brings text_length() down to 0, so the caller's end test holds right
        // after this step; run_record.text still has the bytes.
        std::memset(s.get_value, 0, sizeof s.get_value);
    } else if (ch == '\n') {
        s.token = TOKEN_WHITESPACE;
        put("WHITESPACE TOKEN: NEWLINE, TOKEN NUMBER: ", MAGENTA, s.token, "\n", DEFAULT_COLOURS);
    } else if (__checkoperate(ch) != 0) {
        s.token = TOKEN_OPERATION;
        put("OPERATION TOKEN: ", Byte{ch}, ", TOKEN NUMBER: ", s.token, "\n");
    }
}

}  // namespace

int __Debug__TOKEN()
{
    State& s = state;
    // load_text stores from position a on, so a must be 0 for the text to start at the front of
    // get_value.
    s.a = 0;
    s.increment_checking = 0;
    std::FILE* in = open_input();
    if (in == nullptr) {
        return 1;
    }
    int status = 0;
    while (s.run_flag != 0) {
        // The first step loads the whole file; later ones find its end.
        const Load loaded = load_text(in);
        if (loaded == Load::read_error) {
            status = 1;
            break;
        }
        // load_text has already reported the excess; the status stays 0, since only an open or
        // read failure counts as 1.
        if (loaded == Load::too_long) {
            break;
        }
        classify();
        // Tested after classify() so that the position just past the text gets its NULL line too:
        // for "1+2" the steps run at 0, 1, 2 and 3.
        if (text_length() <= s.increment_checking) {
            put("OUT\n");
            break;
        }
        s.increment_checking += 1;
    }
    // The stream was never put in state.tf, so close_input() would not close it.
    close_input_stream(in);
    return status;
}

void debugnreset()
{
    State& s = state;
    if (s.ok == 1) {
        put("results: ", s.new_total, "\n");
        run_record.accepted = true;
        if (checkwhitespace(byte_at(s.clear_check)) != 0) {
            put("captured flag~\n");
            run_record.table_cleared = true;
            // new_total is left as it was printed.
            s.final_results = 0;
            s.exponent = 1;
            std::memset(s.calculate, 0, sizeof s.calculate);
        }
    }
    // Runs after a rejected statement too, and then shows the slots uncleared.
    for (const int slot : s.calculate) {
        put("after reset: ", slot, "\n");
    }
}

}  // namespace kelvash
