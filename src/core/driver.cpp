// SPDX-License-Identifier: MIT
#include "core/driver.hpp"

#include <cstdio>
#include <iterator>

#include "core/input.hpp"
#include "core/record.hpp"
#include "core/scan.hpp"
#include "core/state.hpp"
#include "io/console.hpp"
#include "io/output.hpp"

namespace kelvash {

namespace {

constexpr int KEYWORD_LENGTH = static_cast<int>(sizeof state.print_token) - 1;

void fail()
{
    state.ok = 0;
    state.run_flag = 0;
}

// Counts in `code` how many leading characters match the keyword; a text
// that does not even start with 'p' is not compared at all.
void keyword_test()
{
    State& s = state;
    if (byte_at(s.increment_checking) != 'p') {
        return;
    }
    put("OORAHHH\n");
    const int length = text_length();
    for (int i = 0; i < length && i <= KEYWORD_LENGTH && s.get_value[i] == s.print_token[i]; ++i) {
        s.code += 1;
    }
}

// The byte of the loaded file at `position`, or -1 past its end.
int loaded_byte(int position)
{
    return position < run_record.loaded ? byte_at(position) : -1;
}

void report_keyword_missing()
{
    run_record.keyword_missing = true;
    // A text that does not start with 'p' was not compared: it differs at once.
    const int differs = byte_at(0) == 'p' ? state.code : 0;
    run_record.keyword_at = place_of(differs, loaded_byte(differs));
    put(RED, "Error: no \"printcal([])\" function was called! : '", state.get_value,
        "'\n"
        "                                                 ~~~\n",
        DEFAULT_COLOURS);
}

void terminator_check()
{
    const int length = text_length();
    if (length == 0 || _check_eos(byte_at(length - 1)) == 0) {
        run_record.terminator_missing = true;
        const int last = length > 0 ? length - 1 : 0;
        run_record.terminator_at = place_of(last, loaded_byte(last));
        put("Error: Missing ';' : ", RED, state.get_value,
            " ';' <-------- add this at the end!.\n"
            "                               ~~\n",
            DEFAULT_COLOURS);
        fail();
    }
}

}  // namespace

int __MAIN()
{
    State& s = state;
    console_clear();
    s.a = 0;
    s.increment_checking = 0;
    s.tf = open_input();
    if (s.tf == nullptr) {
        fail();
        return 1;
    }
    // Every path through the body clears run_flag, so this is a single pass.
    while (s.run_flag != 0) {
        const Load loaded = load_text(s.tf);
        if (loaded == Load::read_error) {
            fail();
            return 1;
        }
        if (loaded == Load::too_long) {
            fail();
            checktokennumber();
            break;
        }
        s.calculate_lenght = text_length() - 1;
        keyword_test();
        if (s.code == KEYWORD_LENGTH) {
            getnv();
        } else {
            report_keyword_missing();
            fail();
        }
        terminator_check();
        checktokennumber();
    }
    // Nothing reads tf again, but the driver hands it back at its start, as
    // a caller that reads the statement once more after the run expects.
    std::rewind(s.tf);
    return 0;
}

void checktokennumber()
{
    if (state.ok != 1) {
        put(RED, "unexpected event has occured!\n", DEFAULT_COLOURS);
        return;
    }
    if (const char* label = token_label(state.token)) {
        put("Token ", label, ": ", state.token, "\n");
    }
}

const char* token_label(int token)
{
    static constexpr const char* labels[] = {
        "NULL",          "NUMBER",    "PLUS",       "PRE_UNKNOWN",
        "PRE_OPERATION", "OPERATION", "WHITESPACE", "END_OF_STATEMENT",
    };
    if (token >= 0 && token < static_cast<int>(std::size(labels))) {
        return labels[token];
    }
    return nullptr;
}

}  // namespace kelvash
