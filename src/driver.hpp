// SPDX-License-Identifier: MIT
// Run control: the driver that loads and checks the statement, the token
// report, and the reading and output checks that every program shares.
#pragma once

#include <cstdio>

namespace kelvash {

// What reading the input file into the text buffer came to.
enum class Load {
    complete,    // end of file reached; the text is in get_value
    read_error,  // the stream failed; errno says why
    too_long,    // the file holds more than the buffer's 99 characters
};

// Reads `in` into get_value from position `a` on, a character at a time
// through `checker`. Never stores past the 99th character and never reads
// more than one character beyond it.
Load load_text(std::FILE* in);

// "cannot open" / "cannot read" for tf.txt, with the system's reason (errno).
void report_file_error(const char* what);

// The statement-too-long rejection.
void report_too_long();

// Clears the console, loads tf.txt, checks the statement, runs the number
// scan and prints the token report. Returns the exit status the run has
// earned so far: 0, or 1 when tf.txt could not be opened or read.
int __MAIN();

// Closes the input stream that __MAIN left open in tf.
void close_input();

// The whole run of kelvash after the console is prepared: the driver, the
// total and its line, and closing the input. Returns the exit status.
int run_statement();

// Prints the token report line for `token`, or the unexpected-event line
// after an error.
void checktokennumber();

// Writes out and closes standard output. Returns `status`, or 1 after
// telling standard error (as "<program>: write error: <reason>") that
// output was lost.
int finish_output(const char* program, int status);

}  // namespace kelvash
