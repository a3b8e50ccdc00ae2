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

// What a front end that reads many files found of one before its run: a
// regular file's first bytes, more than a run ever reads, read at once with
// one call (the file already closed; the run reads them from memory), or a
// file of another kind left open unread, so that the writer of a FIFO sees
// one reader only.
struct ReadAhead {
    static constexpr int SIZE = 128;
    int got = -1;  // the bytes read of a regular file, or -1
    int fd = -1;   // the file left open, or -1
    char bytes[SIZE] = {};
};

// Opens `path` without waiting and fills `ahead`. False, with nothing
// reported, when it cannot be opened or read, and on Windows (whose text
// mode the C runtime's own stream gives): the run then opens it the usual way.
bool open_ahead(const char* path, ReadAhead& ahead);

// The stream of a file that open_ahead left open, a FIFO waited on as
// open_waiting waits; null, with errno set, when it cannot be used. One such
// stream is open at a time.
std::FILE* stream_left_open(ReadAhead& ahead);

// getc, but a pipe with nothing to read yet is waited on for a bounded time;
// one that stays silent ends like a failed read, with errno ETIMEDOUT.
int next_char_waiting(std::FILE* in);

}  // namespace kelvash
