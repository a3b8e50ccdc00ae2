// SPDX-License-Identifier: MIT
#include "io/output.hpp"

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstring>

namespace kelvash {

namespace output_detail {
char buffer[CAPACITY];
std::size_t used = 0;
unsigned char last_byte = 0;
}  // namespace output_detail

using namespace output_detail;

namespace {

std::FILE* target_stream = nullptr;  // standard output until told otherwise
bool colours = true;
int write_error = 0;
bool in_memory = false;
std::size_t flushed = 0;  // bytes that left the buffer since output_to
// What output_write wrote, and its first failure: kept across output_to.
std::size_t written = 0;
int write_failure = 0;

std::FILE* target()
{
    return target_stream != nullptr ? target_stream : stdout;
}

}  // namespace

void output_to(std::FILE* to)
{
    target_stream = to;
    in_memory = false;
    used = 0;
    flushed = 0;
    last_byte = 0;
    write_error = 0;
}

void output_to_memory()
{
    output_to(nullptr);
    in_memory = true;
}

std::string_view output_held()
{
    return {buffer, used};
}

void output_colours(bool on)
{
    colours = on;
}

int output_flush()
{
    if (in_memory) {
        return 0;
    }
    if (used > 0 && write_error == 0) {
        errno = 0;
        if (std::fwrite(buffer, 1, used, target()) != used) {
            write_error = errno != 0 ? errno : EIO;
        }
    }
    flushed += used;
    used = 0;
    return write_error;
}

namespace {

// Empties a full buffer: out to the stream, or, held in memory, dropped.
void make_room()
{
    if (in_memory) {
        flushed += used;
        used = 0;
        return;
    }
    output_flush();
}

}  // namespace

std::size_t output_count()
{
    return flushed + used;
}

void output_detail::put_text_in_parts(const char* text, std::size_t length)
{
    last_byte = static_cast<unsigned char>(text[length - 1]);
    // One copy for every part, so that one checked copy is all it calls.
    for (;;) {
        const std::size_t part = length < CAPACITY - used ? length : CAPACITY - used;
        std::memcpy(buffer + used, text, part);
        used += part;
        text += part;
        length -= part;
        if (length == 0) {
            return;
        }
        make_room();
    }
}

void put_string(const char* text)
{
    for (; *text != '\0'; ++text) {
        put_byte(Byte{static_cast<unsigned char>(*text)});
    }
}

// Straight into the buffer when it has room: a trace prints two numbers for
// every digit of the statement.
void put_number(int value)
{
    constexpr std::size_t LONGEST = 11;  // "-2147483648"
    if (CAPACITY - used < LONGEST) {
        char digits[LONGEST];
        auto* const end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        put_text(digits, static_cast<std::size_t>(end - digits));
        return;
    }
    char* const start = buffer + used;
    char* const end = std::to_chars(start, start + LONGEST, value).ptr;
    used += static_cast<std::size_t>(end - start);
    last_byte = static_cast<unsigned char>(end[-1]);
}

// One byte is stored as it is: every digit of a trace comes through here,
// and a checked copy of length one would be a call.
void put_byte(Byte byte)
{
    if (used == CAPACITY) {
        make_room();
    }
    buffer[used] = static_cast<char>(byte.value);
    used += 1;
    last_byte = byte.value;
}

void put_colour(Colour colour)
{
    if (colours) {
        // A colour moves nothing on screen: the last byte stays the text's.
        const unsigned char text_last = last_byte;
        put_piece(colour.sequence);
        last_byte = text_last;
    }
}

void output_write(std::string_view text)
{
    if (text.empty()) {
        return;
    }
    written += text.size();
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() && write_failure == 0) {
        write_failure = errno != 0 ? errno : EIO;
    }
}

unsigned char output_last_byte()
{
    return last_byte;
}

void output_prepare()
{
#ifdef SIGXFSZ
    // Past the file-size limit a write then fails with EFBIG, and is told
    // like any other failed write, instead of the signal killing the program
    // in silence.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

int finish_output(const char* program, int status)
{
    // The write may fail at the flush, at the stream's own flush, or only
    // when the stream is closed; the first failure is the one to report. The
    // stream is checked before it is closed because Windows' fclose returns 0
    // even when the flush it made failed.
    if (in_memory) {
        output_to(nullptr);  // what a run held was never to be written
    }
    int reason = output_flush();
    if (reason == 0) {
        reason = write_failure;
    }
    errno = 0;
#ifdef _WIN32
    const bool flushed = std::fflush(stdout) == 0;
#else
    // glibc's fclose tells a failed flush itself; one symbol fewer to look up.
    const bool flushed = true;
#endif
    if (reason == 0 && (!flushed || std::ferror(stdout) != 0)) {
        reason = errno != 0 ? errno : EIO;
    }
    errno = 0;
    if (std::fclose(stdout) != 0 && reason == 0) {
        reason = errno != 0 ? errno : EIO;
    }
    // A run that wrote nothing lost nothing, even to a closed stream.
    if (reason == 0 || output_count() + written == 0) {
        return status;
    }
    // Gathered by hand and written with fwrite, which every start already
    // links: fputs (or strlen) would be more symbols to look up.
    char message[512];
    std::size_t size = 0;
    const char* const pieces[] = {program, ": write error: ", std::strerror(reason), "\n"};
    for (const char* piece : pieces) {
        for (; *piece != '\0' && size < sizeof message; ++piece) {
            message[size++] = *piece;
        }
    }
    std::fwrite(message, 1, size, stderr);
    return 1;
}

}  // namespace kelvash
