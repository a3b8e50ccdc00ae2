// SPDX-License-Identifier: MIT
#include "input.hpp"

#include <cerrno>
#include <cstring>

#include "output.hpp"
#include "record.hpp"
#include "state.hpp"

namespace kelvash {

namespace {

// "cannot open" / "cannot read" for tf.txt, with the system's reason.
void report_file_error(const char* what)
{
    const char* reason = std::strerror(errno);
    put(RED, "Error: cannot ", what, " 'tf.txt': ", reason, "\n", DEFAULT_COLOURS);
}

void report_too_long()
{
    put(RED, "Error: statement too long: 'tf.txt' holds more than 99 characters!\n",
        DEFAULT_COLOURS);
}

}  // namespace

std::FILE* open_input()
{
    std::FILE* in = std::fopen(INPUT_FILE, "r");
    if (in == nullptr) {
        run_record.cannot_open = true;
        report_file_error("open");
    }
    return in;
}

Load load_text(std::FILE* in)
{
    State& s = state;
    const int from = s.a;
    for (;;) {
        s.checker = std::getc(in);
        if (s.checker == EOF) {
            break;
        }
        if (s.a >= TEXT_CAPACITY - 1) {
            run_record.too_long = true;
            run_record.loaded = s.a;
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
        run_record.length = text_length();
    }
    return Load::complete;
}

void close_input()
{
    if (state.tf != nullptr) {
        std::fclose(state.tf);
        state.tf = nullptr;
    }
}

}  // namespace kelvash
