// SPDX-License-Identifier: MIT
// Reading a file that may be a pipe without waiting for ever: a FIFO with no
// writer, or a writer that stops, is waited on for a bounded time and then
// fails with ETIMEDOUT ("Connection timed out"). Every other kind of file is
// read as stdio reads it.
#pragma once

#include <cstdio>

namespace kelvash {

// Opens `path` for reading in text mode. Null, with errno set, when it
// cannot be opened, or when it is a FIFO that no writer opened in time.
std::FILE* open_waiting(const char* path);

// For a front end that reads many files: a regular file's first bytes,
// more than a run ever reads, read at once with one call and given as a
// stream over them, the file already closed. Null, with nothing reported,
// for any other kind of file, one that cannot be opened or read, and on
// Windows (whose text mode the C runtime's own stream gives): the caller then
// opens it the usual way. One such stream is open at a time.
std::FILE* open_read_ahead(const char* path);

// getc, but a pipe with nothing to read yet is waited on for a bounded time;
// one that stays silent ends like a failed read, with errno ETIMEDOUT.
int next_char_waiting(std::FILE* in);

}  // namespace kelvash
