// SPDX-License-Identifier: MIT
#include "io/waiting_read.hpp"

#include <sys/stat.h>

#include <cerrno>

#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#endif

namespace kelvash {

#ifdef _WIN32

std::FILE* open_waiting(const char* path)
{
    return std::fopen(path, "r");
}

int next_char_waiting(std::FILE* in)
{
    return std::getc(in);
}

bool is_found_file(std::FILE* /*in*/, const Found& /*found*/)
{
    return true;
}

std::FILE* open_bounded(const char* path)
{
    return std::fopen(path, "rb");
}

bool open_ahead(const char* /*path*/, const Found& /*found*/, ReadAhead& /*ahead*/)
{
    return false;
}

#else

namespace {

// How long a pipe is waited on: for its writer to write the first
// byte (or go), and then for each next byte or the end.
constexpr int PIPE_WAIT_MS = 2000;

// True when `fd` has a byte to read or its writer has gone within the wait;
// false, with errno set, when nothing came.
bool wait_for_pipe(int fd)
{
    pollfd ready{fd, POLLIN, 0};
    const int answer = poll(&ready, 1, PIPE_WAIT_MS);
    if (answer == 0) {
        errno = ETIMEDOUT;
    }
    return answer > 0;
}

// A stream of a file opened without waiting: a FIFO waited on for its
// writer; a device read as it would block, or with `bounded`, left to
// next_char_waiting. Null, with errno set and the file closed, when it cannot
// be used.
std::FILE* stream_of_opened(int fd, bool bounded)
{
    struct stat info {};
    bool usable = fstat(fd, &info) == 0;
    if (usable && S_ISFIFO(info.st_mode)) {
        usable = wait_for_pipe(fd);
    } else if (usable && !S_ISREG(info.st_mode) && !bounded) {
        // A regular file never makes a reader wait, so O_NONBLOCK changes
        // nothing there; a device is read as it would block.
        usable = fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0;
    }
    std::FILE* in = usable ? fdopen(fd, "r") : nullptr;
    if (in == nullptr) {
        const int reason = errno;
        close(fd);
        errno = reason;
    }
    return in;
}

bool is_same(const struct stat& info, const Found& found)
{
    return static_cast<unsigned long long>(info.st_dev) == found.device &&
           static_cast<unsigned long long>(info.st_ino) == found.inode;
}

}  // namespace

// A FIFO opened the usual way blocks until some program opens it for
// writing, which may be never. It is opened without waiting, and then waited
// on for a bounded time only; every other kind of file is read as before.
std::FILE* open_waiting(const char* path)
{
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    return stream_of_opened(fd, false);
}

std::FILE* open_bounded(const char* path)
{
    // A terminal opened here never becomes the process's own.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    return stream_of_opened(fd, true);
}

bool is_found_file(std::FILE* in, const Found& found)
{
    // A file that cannot be asked is left to its read to tell.
    struct stat info {};
    return fstat(fileno(in), &info) != 0 || is_same(info, found);
}

bool open_ahead(const char* path, const Found& found, ReadAhead& ahead)
{
    ahead.got = -1;
    if (found.kind != Found::Kind::regular) {
        return false;
    }
    // Without waiting, should a FIFO have been put in its place since.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || !is_same(info, found)) {
        close(fd);
        return false;
    }
    // A read of a regular file comes short only at its end.
    const ssize_t got = read(fd, ahead.bytes, sizeof ahead.bytes);
    close(fd);
    ahead.got = static_cast<int>(got);
    return got >= 0;
}

// getc, but a pipe with nothing to read yet is waited on for a bounded time;
// a pipe that stays silent fails like a read with errno ETIMEDOUT.
int next_char_waiting(std::FILE* in)
{
    for (;;) {
        errno = 0;
        // The programs have one thread: a lock taken for each byte would buy
        // nothing.
        const int c = getc_unlocked(in);
        if (c != EOF || std::ferror(in) == 0 || errno != EAGAIN) {
            return c;
        }
        if (!wait_for_pipe(fileno(in))) {
            return EOF;
        }
        std::clearerr(in);
    }
}

#endif

}  // namespace kelvash
