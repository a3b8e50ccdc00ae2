// SPDX-License-Identifier: MIT
#include "driver.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "console.hpp"
#include "output.hpp"
#include "scan.hpp"
#include "state.hpp"

namespace kelvash {

namespace {

// Takes a statement from tf.txt to its printed total through the shared state. The driver loads
// the text, tests the keyword, lets the scan fill the place-value table only on a full match, then
// checks the terminator and reports the last token. A rejection clears ok, which holds back the
// total, and run_flag, which ends the pass. The text buffer, code and run_flag are not reset here,
// so a run needs the initial state.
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
    // "printer;" matches five characters and leaves code at 5. The text ends before its first NUL,
    // so the keyword's own NUL never matches and code stops at 8.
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

void report_keyword_missing()
{
    put(RED, "Error: no \"printcal([])\" function was called! : '", state.get_value,
        "'\n"
        "                                                 ~~~\n",
        DEFAULT_COLOURS);
}

void terminator_check()
{
    // Only the very last byte counts: a line feed after the ';' is enough for a rejection.
    const int length = text_length();
    if (length == 0 || _check_eos(byte_at(length - 1)) == 0) {
        put("Error: Missing ';' : ", RED, state.get_value,
            " ';' <-------- add this at the end!.\n"
            "                               ~~\n",
            DEFAULT_COLOURS);
        fail();
    }
}

}  // namespace

Load load_text(std::FILE* in)
{
    State& s = state;
    for (;;) {
        s.checker = std::getc(in);
        if (s.checker == EOF) {
            return std::ferror(in) != 0 ? Load::read_error : Load::complete;
        }
        // Checked after the read, so a file of exactly 99 characters still reaches its end and
        // completes. The last byte of the buffer is never written and stays NUL.
        if (s.a >= TEXT_CAPACITY - 1) {
            return Load::too_long;
        }
        s.get_value[s.a] = static_cast<char>(s.checker);
        s.a += 1;
    }
}

void report_file_error(const char* what)
{
    // Fetched before any output, which could change errno.
    const char* reason = std::strerror(errno);
    put(RED, "Error: cannot ", what, " 'tf.txt': ", reason, "\n", DEFAULT_COLOURS);
}

void report_too_long()
{
    put(RED, "Error: statement too long: 'tf.txt' holds more than 99 characters!\n",
        DEFAULT_COLOURS);
}

int __MAIN()
{
    State& s = state;
    console_clear();
    s.a = 0;
    s.increment_checking = 0;
    s.tf = std::fopen("tf.txt", "r");
    if (s.tf == nullptr) {
        report_file_error("open");
        fail();
        return 1;
    }
    // Every path through the body clears run_flag, so this is a single pass.
    while (s.run_flag != 0) {
        const Load loaded = load_text(s.tf);
        if (loaded == Load::read_error) {
            report_file_error("read");
            fail();
            return 1;
        }
        if (loaded == Load::too_long) {
            report_too_long();
            fail();
            checktokennumber();
            break;
        }
        // An empty text gives -1 here, but it also fails the keyword test, so the scan never
        // starts from it.
        s.calculate_lenght = text_length() - 1;
        keyword_test();
        if (s.code == KEYWORD_LENGTH) {
            getnv();
        } else {
            report_keyword_missing();
            fail();
        }
        // Runs after a keyword failure too, so one text can get both messages; by now the scan has
        // already printed its trace.
        terminator_check();
        checktokennumber();
    }
    // Rejected statements also end here with status 0; only a failed open or read returns 1.
    std::rewind(s.tf);
    return 0;
}

void close_input()
{
    if (state.tf != nullptr) {
        std::fclose(state.tf);
        // Nulling the pointer makes a second call do nothing.
        state.tf = nullptr;
    }
}

int run_statement()
{
    const int status = __MAIN();
    state.final_results = gt_results();
    if (state.ok == 1) {
        put("results: ", state.final_results);
    }
    close_input();
    return status;
}

void checktokennumber()
{
    if (state.ok != 1) {
        put(RED, "unexpected event has occured!\n", DEFAULT_COLOURS);
        return;
    }
    // The order follows the token codes, which index it. After a completed scan of
    // "printcal([12]);" the last character stepped on is 'p', so the line reads "Token
    // PRE_UNKNOWN: 3".
    static constexpr const char* labels[] = {
        "NULL",          "NUMBER",    "PLUS",       "PRE_UNKNOWN",
        "PRE_OPERATION", "OPERATION", "WHITESPACE", "END_OF_STATEMENT",
    };
    if (state.token >= 0 && state.token < static_cast<int>(std::size(labels))) {
        put("Token ", labels[state.token], ": ", state.token, "\n");
    }
}

int finish_output(const char* program, int status)
{
    // The write may fail at the flush or only when the stream is closed; the
    // first failure is the one to report.
    int reason = output_flush();
    // Cleared so that an older error is not taken for the close's; if the close fails without
    // setting errno, EIO stands in.
    errno = 0;
    if (std::fclose(stdout) != 0 && reason == 0) {
        reason = errno != 0 ? errno : EIO;
    }
    if (reason == 0) {
        return status;
    }
    std::fputs(program, stderr);
    std::fputs(": write error: ", stderr);
    std::fputs(std::strerror(reason), stderr);
    std::fputs("\n", stderr);
    return 1;
}

}  // namespace kelvash
