// SPDX-License-Identifier: MIT
// Reading a file that may be a pipe without waiting for ever: a FIFO with no
// writer, or a writer that stops, is waited on for a bounded time and then
// fails with ETIMEDOUT ("Connection timed out"). Every other kind of file is
// read as stdio reads it.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace kelvash {

// Opens `path` for reading in text mode. Null, with errno set, when it
// cannot be opened, or when it is a FIFO that no writer opened in time.
std::FILE* open_waiting(const char* path);

// What stands at a path, looked at before it is opened: a FIFO or a device
// is opened only when it is to be read, as opening one may wake its writer
// or do more.
struct Found {
    enum class Kind { missing, regular, fifo, folder, other };
    Kind kind = Kind::missing;
    int error = 0;  // errno, for a path where nothing is found
    // A symbolic link whose target lies outside the folder it was picked in.
    bool leaves_folder = false;
    // Which file it is, to know it again once opened.
    unsigned long long device = 0;
    unsigned long long inode = 0;
    unsigned long long size = 0;  // of a regular file, in bytes
};

// Looks at `path` without opening it. With `folder` (the folder the file was
// picked in, not null), a symbolic link is followed to where it leads, and
// told when that is outside the folder. Windows, where a link takes rights a
// student seldom has, is not asked about links.
Found look_at(const char* path, const char* folder);

// Whether the open stream `in` is the file that look_at found, and not one
// put in its place since.
bool is_found_file(std::FILE* in, const Found& found);

// Opens `path` to read its bytes as they are (binary mode on Windows). A
// FIFO is waited on as open_waiting waits on one, and every file that could
// keep a reader waiting (a FIFO, a terminal or another device) is read
// through next_char_waiting for a bounded time only.
std::FILE* open_bounded(const char* path);

// What a front end that reads many files found of one before its run: a
// regular file's first bytes, more than a run ever reads, read at once with
// one call (the file already closed; the run reads them from memory).
struct ReadAhead {
    static constexpr int SIZE = 128;
    int got = -1;  // the bytes read of a regular file, or -1
    char bytes[SIZE] = {};
};

// Reads ahead the regular file that look_at found at `path`. False, with
// nothing reported, when it cannot be opened or read, when it is not the file
// found, and on Windows (whose text mode the C runtime's own stream gives):
// the run then opens it the usual way.
bool open_ahead(const char* path, const Found& found, ReadAhead& ahead);

// getc, but a pipe with nothing to read yet is waited on for a bounded time;
// one that stays silent ends like a failed read, with errno ETIMEDOUT.
int next_char_waiting(std::FILE* in);

// Sets `into` to the bytes of `in`, `most` at most, read through
// next_char_waiting. False, with errno set, when a read failed.
bool read_waiting(std::FILE* in, std::size_t most, std::string& into);

// How a read of a file that look_at found came out.
enum class ReadFound {
    read,        // its bytes are in the text
    not_opened,  // it could not be opened, for the errno given
    replaced,    // the file opened is not the one looked at
    not_read,    // a read failed, for the errno given
    too_long,    // it holds more than the most asked for
};

// Sets `text` to the bytes of the file that look_at found at `path`, opened
// by open_bounded and checked to be that file, `most` bytes at most; `error`
// is the errno of a file not opened or not read.
ReadFound read_found(const char* path, const Found& found, std::size_t most, std::string& text,
                     int& error);

}  // namespace kelvash
