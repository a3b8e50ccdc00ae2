// SPDX-License-Identifier: MIT
// The one writer of the programs' standard output, and the check of it at
// exit: a write that failed is told on standard error, the only thing the
// programs ever write there besides kelvash-debug's usage line.
//
// Every message is assembled from pieces: literal text, the statement's own
// bytes, decimal numbers and colours. Pieces are copied into one buffer that
// goes out with a single write when the program ends (or when it fills up),
// so a run costs a few copies per line instead of a formatted print.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace kelvash {

// An ANSI SGR colour sequence of a message. It is dropped when colours are off
// (NO_COLOR, a dumb terminal); everything else is written as it stands.
struct Colour {
    const char* sequence;
};
inline constexpr Colour RED{"\33[31m"};
inline constexpr Colour GREEN_BACKGROUND{"\33[42m"};
inline constexpr Colour CYAN{"\33[36m"};
inline constexpr Colour MAGENTA{"\33[35m"};
inline constexpr Colour DEFAULT_COLOURS{"\33[0m"};

// One byte written as it is, like printf's %c.
struct Byte {
    unsigned char value;
};

// Where the output goes when it is flushed (standard output unless set), and
// whether colour sequences are written. Setting the stream empties the buffer.
void output_to(std::FILE* to);
void output_colours(bool on);

// Keeps the output in the buffer instead of writing it anywhere, for a front
// end that runs many programs in one process: output_held gives what was put
// since, until output_to or output_to_memory starts afresh. The buffer holds
// more than the longest run; what would not fit is dropped.
void output_to_memory();
std::string_view output_held();

namespace output_detail {
inline constexpr std::size_t CAPACITY = 1 << 15;  // more than the longest run
extern char buffer[CAPACITY];
extern std::size_t used;
extern unsigned char last_byte;
void put_text_in_parts(const char* text, std::size_t length);
}  // namespace output_detail

// Inline, so that a literal's copy is a few moves rather than a call.
inline void put_text(const char* text, std::size_t length)
{
    using namespace output_detail;
    if (length == 0) {
        return;
    }
    if (length > CAPACITY - used) {
        put_text_in_parts(text, length);
        return;
    }
    std::memcpy(buffer + used, text, length);
    used += length;
    last_byte = static_cast<unsigned char>(text[length - 1]);
}

void put_number(int value);  // signed decimal, like printf's %d
void put_byte(Byte byte);
void put_colour(Colour colour);

// How many bytes have been put since the output was last set, colour
// sequences included when they are written: a position in the output.
std::size_t output_count();

// The last byte written so far, or 0 when nothing has been.
unsigned char output_last_byte();

// Writes the buffer out. Returns 0, or the errno of the failed write; a failed
// write is reported again by every later flush.
int output_flush();

// A front end's own output beside runs held in memory (kelvash-check's
// reports): written to standard output at once, past the buffer. The first
// failed write is kept and told by finish_output.
void output_write(std::string_view text);

// Call first in a program's main: a write past the file-size limit then
// fails and is reported, rather than ending the program by a signal.
void output_prepare();

// At exit: writes out and closes standard output. Returns `status`, or 1
// after telling standard error (as "<program>: write error: <reason>") that
// output was lost; a program that wrote nothing keeps its `status`.
int finish_output(const char* program, int status);

// A text whose length is not known when compiling (the statement, a reason
// from strerror), copied up to its NUL: a call to strlen would be one more
// symbol for the dynamic loader to look up at every start.
void put_string(const char* text);

inline void put_piece(const char* text)
{
    // A literal's length is known when compiling, and its copy is a few moves.
    if (__builtin_constant_p(__builtin_strlen(text))) {
        put_text(text, __builtin_strlen(text));
    } else {
        put_string(text);
    }
}
inline void put_piece(int value)
{
    put_number(value);
}
inline void put_piece(Byte byte)
{
    put_byte(byte);
}
inline void put_piece(Colour colour)
{
    put_colour(colour);
}

// put("STORED NUM: ", n, "\n") writes its pieces in order.
template <typename... Pieces>
void put(const Pieces&... pieces)
{
    (put_piece(pieces), ...);
}

}  // namespace kelvash
