#include "driver.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "console.hpp"
#include "scan.hpp"
#include "state.hpp"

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
    std::puts("OORAHHH");
    const int length = text_length();
    for (int i = 0; i < length && i <= KEYWORD_LENGTH && s.get_value[i] == s.print_token[i]; ++i) {
        s.code += 1;
    }
}

void report_keyword_missing()
{
    std::printf(
        "\33[31mError: no \"printcal([])\" function was called! : '%s'\n"
        "                                                 ~~~\n\33[0m",
        state.get_value);
}

void terminator_check()
{
    const int length = text_length();
    if (length == 0 || _check_eos(byte_at(length - 1)) == 0) {
        std::printf(
            "Error: Missing ';' : \33[31m%s ';' <-------- add this at the end!.\n"
            "                               ~~\n\33[0m",
            state.get_value);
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
        if (s.a >= TEXT_CAPACITY - 1) {
            return Load::too_long;
        }
        s.get_value[s.a] = static_cast<char>(s.checker);
        s.a += 1;
    }
}

void report_file_error(const char* what)
{
    std::printf("\33[31mError: cannot %s 'tf.txt': %s\n\33[0m", what, std::strerror(errno));
}

void report_too_long()
{
    std::fputs("\33[31mError: statement too long: 'tf.txt' holds more than 99 characters!\n\33[0m",
               stdout);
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
    std::rewind(s.tf);
    return 0;
}

void close_input()
{
    if (state.tf != nullptr) {
        std::fclose(state.tf);
        state.tf = nullptr;
    }
}

void checktokennumber()
{
    if (state.ok != 1) {
        std::fputs("\33[31munexpected event has occured!\n\33[0m", stdout);
        return;
    }
    static constexpr const char* labels[] = {
        "NULL",          "NUMBER",    "PLUS",       "PRE_UNKNOWN",
        "PRE_OPERATION", "OPERATION", "WHITESPACE", "END_OF_STATEMENT",
    };
    if (state.token >= 0 && state.token < static_cast<int>(std::size(labels))) {
        std::printf("Token %s: %d\n", labels[state.token], state.token);
    }
}

int finish_output(const char* program, int status)
{
    // An error may have struck an earlier write, or strike the final flush.
    const bool failed_before = std::ferror(stdout) != 0;
    const bool failed_now = std::fclose(stdout) != 0;
    if (!failed_before && !failed_now) {
        return status;
    }
    // fclose sets errno when it fails; an earlier failure left no reason.
    const int reason = failed_now ? errno : EIO;
    std::fprintf(stderr, "%s: write error: %s\n", program, std::strerror(reason));
    return 1;
}

}  // namespace kelvash
