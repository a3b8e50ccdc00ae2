// SPDX-License-Identifier: MIT
#include "core/input.hpp"

#include <cerrno>
#include <cstring>

#include "core/record.hpp"
#include "core/state.hpp"
#include "core/text.hpp"
#include "io/output.hpp"
#include "io/waiting_read.hpp"

namespace kelvash {

namespace {

std::FILE* given_stream = nullptr;  // from input_from_stream, not yet handed out
int given_error = 0;                // from input_cannot_open, not yet told
using input_detail::from_memory;
std::string_view memory_bytes;
std::size_t memory_next = 0;
std::FILE* memory_stream = nullptr;  // the runs from memory go through it
int memory_error = 0;                // why the C library made no stream in memory

#ifdef _WIN32
constexpr const char* NULL_DEVICE = "NUL";
#else
constexpr const char* NULL_DEVICE = "/dev/null";
#endif

// The next byte of the buffer in memory, or EOF past its end.
int next_memory_char()
{
    if (memory_next >= memory_bytes.size()) {
        return EOF;
    }
    const auto byte = static_cast<unsigned char>(memory_bytes[memory_next]);
    memory_next += 1;
    return byte;
}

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

const char* input_detail::path = INPUT_FILE;
std::FILE* input_detail::standard_input = nullptr;
bool input_detail::from_memory = false;

void input_from_file(const char* path)
{
    input_detail::path = path;
    from_memory = false;
}

void input_from_memory(std::string_view bytes)
{
    from_memory = true;
    memory_bytes = bytes;
    memory_next = 0;
#ifndef _WIN32
    // A stream in memory, where the C library makes one: the driver's rewind
    // of it is then no system call. Made here, which only the front ends
    // that run from memory call, and not in open_input, which every program
    // calls: the console programs have one symbol fewer to look up at start.
    if (memory_stream == nullptr) {
        static char nothing[1];
        memory_stream = fmemopen(nothing, sizeof nothing, "r");
        if (memory_stream == nullptr) {
            memory_error = errno;
        }
    }
#endif
}

void input_from_stream(std::FILE* in)
{
    given_stream = in;
}

void input_cannot_open(int error)
{
    given_error = error;
}

std::FILE* open_input()
{
    if (given_stream != nullptr) {
        std::FILE* in = given_stream;
        given_stream = nullptr;
        return in;
    }
    if (given_error != 0) {
        errno = given_error;
        given_error = 0;
        run_record.cannot_open = true;
        report_file_error("open");
        return nullptr;
    }
    // The run's stream is one the driver rewinds and closes as any other;
    // the bytes come from memory. One such stream serves every run, which a
    // front end makes by the thousand: closing it leaves it open.
    if (from_memory) {
        memory_next = 0;
        if (memory_stream == nullptr) {
            // On the null device, opened as any file is: fopen would be one
            // more symbol for the console programs to look up at start.
            memory_stream = open_waiting(NULL_DEVICE);
        }
        if (memory_stream == nullptr) {
            // The null device's own reason (ENOENT in a bare chroot) would
            // read as tf.txt not being there; the bytes are in memory.
            if (memory_error != 0) {
                errno = memory_error;
            }
            run_record.cannot_open = true;
            report_file_error("open");
        }
        return memory_stream;
    }
    if (input_detail::path == nullptr) {
        return input_detail::standard_input;
    }
    std::FILE* in = open_waiting(input_detail::path);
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
        s.checker = from_memory ? next_memory_char() : next_char_waiting(in);
        if (s.checker == EOF) {
            break;
        }
        if (s.a >= TEXT_CAPACITY - 1) {
            run_record.too_long = true;
            run_record.loaded = s.a;
            run_record.too_long_at = place_of(s.a, s.checker);
            report_too_long();
            return Load::too_long;
        }
        s.get_value[s.a] = static_cast<char>(s.checker);
        // The record keeps the bytes as read: the token dump empties the text.
        run_record.text[s.a] = static_cast<char>(s.checker);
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

void close_input_stream(std::FILE* in)
{
    if (in != input_detail::standard_input && in != memory_stream) {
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
