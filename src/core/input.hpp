// SPDX-License-Identifier: MIT
// Input: opening tf.txt, loading it into the text buffer, the reports of a
// file that cannot be used, and closing the run's stream.
#pragma once

#include <cstdio>
#include <string_view>

namespace kelvash {

// What loading the input file into the text buffer came to.
enum class Load {
    complete,    // end of file reached; the text is in get_value
    read_error,  // the stream failed; reported
    too_long,    // the file holds more than the buffer's 99 characters; reported
};

// Where open_input reads from: tf.txt of the working directory unless set,
// another file by its path, or standard input. The reports still name
// tf.txt: the run prints what kelvash would print.
void input_from_file(const char* path);

namespace input_detail {
extern const char* path;           // null: standard input
extern std::FILE* standard_input;  // set with it
extern bool from_memory;           // input_from_memory's bytes are read
}  // namespace input_detail

// Inline, so that only a program that reads standard input names stdin: the
// console programs then have one symbol fewer for the loader to look up.
inline void input_from_standard_input()
{
    input_detail::path = nullptr;
    input_detail::standard_input = stdin;
    input_detail::from_memory = false;
}
// A stream a front end opened (bytes held in memory, say); the next
// open_input hands it out once and the run closes it.
void input_from_stream(std::FILE* in);
// A file a front end opened for the run and could not use, for the reason
// `error` (an errno): the next open_input tells it as its own failure.
void input_cannot_open(int error);
// Bytes held by the caller (an editor's buffer), delivered as a file holding
// them would deliver them; they must outlive the run.
void input_from_memory(std::string_view bytes);

// Opens the input (tf.txt of the working directory unless set otherwise
// above) for reading in text mode. Returns null after reporting "cannot
// open" with the system's reason.
std::FILE* open_input();

// Reads `in` into get_value from position `a` on, a character at a time
// through `checker`. Never stores past the 99th character and never reads
// more than one character beyond it. A read error and a too long file are
// reported here; what to do about them is the caller's.
Load load_text(std::FILE* in);

// Closes a stream that open_input gave; standard input, and the stream of
// the runs from memory, stay open.
void close_input_stream(std::FILE* in);

// Closes the input stream that __MAIN left open in tf.
void close_input();

}  // namespace kelvash
