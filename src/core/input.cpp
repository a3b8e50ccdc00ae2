// SPDX-License-Identifier: MIT
#include "core/input.hpp"

#include <cerrno>
#include <cstring>

#include "core/record.hpp"
#include "core/state.hpp"
#include "io/output.hpp"
#include "io/waiting_read.hpp"

namespace kelvash {

namespace {

const char* input_path = INPUT_FILE;  // null: standard input
std::FILE* given_stream = nullptr;    // from input_from_stream, not yet handed out

// "cannot open" / "cannot read" for tf.txt, with the system's reason.
void report_file_error(const char* what)
{
    run_record.error_number = errno;
    const char* reason = std::strerror(errno);
    put(RED, "Error: cannot ", what, " 'tf.txt': ", reason, "\n", DEFAULT_COLOURS);
}

void report_too_long()
{
    put(RED, "Error: statement too long: 'tf.txt' holds more than 99 characters!\n",
        DEFAULT_COLOURS);
}

}  // namespace

void input_from_file(const char* path)
{
    input_path = path;
}

void input_from_standard_input()
{
    input_path = nullptr;
}

void input_from_stream(std::FILE* in)
{
    given_stream = in;
}

std::FILE* open_input()
{
    if (given_stream != nullptr) {
        std::FILE* in = given_stream;
        given_stream = nullptr;
        return in;
    }
    if (input_path == nullptr) {
        return stdin;
    }
    std::FILE* in = open_waiting(input_path);
    if (in == nullptr) {
        run_record.cannot_open = true;
        report_file_error("open");
        return nullptr;
    }
    // A buffer of its own, a little over what is ever read: stdio then
    // neither asks the file's block size nor allocates one. One input stream
    // is open at a time (the run's, or the token dump's).
    static char buffer[128];
    std::setvbuf(in, buffer, _IOFBF, sizeof buffer);
    return in;
}

Load load_text(std::FILE* in)
{
    State& s = state;
    const int from = s.a;
    for (;;) {
        s.checker = next_char_waiting(in);
        if (s.checker == EOF) {
            break;
        }
        if (s.a >= TEXT_CAPACITY - 1) {
            run_record.too_long = true;
            run_record.loaded = s.a;
            std::memcpy(run_record.text, s.get_value, static_cast<std::size_t>(s.a));
            run_record.too_long_at = place_of(s.a, s.checker);
            report_too_long();
            return Load::too_long;
        }
        s.get_value[s.a] = static_cast<char>(s.checker);
        s.a += 1;
    }
    if (std::ferror(in) != 0) {
        run_record.cannot_read = true;
        report_file_error("read");
        return Load::read_error;
    }
    // The dumps load again at every step and find the end at once; only a
    // load that stored something changes what the text is.
    if (s.a != from) {
        run_record.loaded = s.a;
        std::memcpy(run_record.text, s.get_value, static_cast<std::size_t>(s.a));
        run_record.length = text_length();
    }
    return Load::complete;
}

void close_input_stream(std::FILE* in)
{
    if (in != stdin) {
        std::fclose(in);
    }
}

void close_input()
{
    if (state.tf != nullptr) {
        close_input_stream(state.tf);
        state.tf = nullptr;
    }
}

}  // namespace kelvash
