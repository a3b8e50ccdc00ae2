// SPDX-License-Identifier: MIT
// The playground's two files, held in the WebAssembly memory: the input file
// the page writes before a run and the output file the run writes. The C
// library reaches files through a handful of system calls; they are answered
// here, for these two files only, so that the page carries none of
// Emscripten's file system in JavaScript (most of the script it would be).
#include "memory_files.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <wasi/api.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

struct File {
    std::string_view name;
    std::vector<unsigned char> bytes;
};

File files[] = {{kelvash::web::INPUT_FILE, {}}, {kelvash::web::OUTPUT_FILE, {}}};

// An open descriptor: its file and where it reads or writes next.
struct Open {
    File* file = nullptr;
    std::size_t position = 0;
    long flags = 0;
};

// Descriptors 0 to 2 stay the standard streams; the first file is 3.
constexpr int FIRST = 3;
Open opened[8];

File* named(const char* path)
{
    std::string_view name{path};
    while (name.starts_with("./") || name.starts_with("/")) {
        name.remove_prefix(name.starts_with("/") ? 1 : 2);
    }
    for (File& file : files) {
        std::string_view own = file.name;
        if (own.starts_with("/")) {
            own.remove_prefix(1);
        }
        if (own == name) {
            return &file;
        }
    }
    return nullptr;
}

Open* descriptor(long fd)
{
    if (fd < FIRST || fd >= FIRST + static_cast<long>(std::size(opened))) {
        return nullptr;
    }
    Open& open = opened[fd - FIRST];
    return open.file != nullptr ? &open : nullptr;
}

void describe(const File& file, long buf)
{
    auto* info = reinterpret_cast<struct stat*>(buf);  // NOLINT: the system call's buffer
    *info = {};
    info->st_mode = S_IFREG | 0644;
    info->st_nlink = 1;
    info->st_size = static_cast<off_t>(file.bytes.size());
    info->st_blksize = 4096;
}

long stat_path(long path, long buf)
{
    const File* file = named(reinterpret_cast<const char*>(path));  // NOLINT
    if (file == nullptr) {
        return -ENOENT;
    }
    describe(*file, buf);
    return 0;
}

}  // namespace

namespace kelvash::web {

unsigned char* set_input(std::size_t size)
{
    files[0].bytes.assign(size, 0);
    return files[0].bytes.data();
}

std::span<const unsigned char> output()
{
    return files[1].bytes;
}

}  // namespace kelvash::web

// The system calls, as the C library declares them.
extern "C" {

long __syscall_open(long path, long flags, ...)  // NOLINT: the C library's name
{
    File* file = named(reinterpret_cast<const char*>(path));  // NOLINT
    if (file == nullptr) {
        return -ENOENT;
    }
    if ((flags & O_DIRECTORY) != 0) {
        return -ENOTDIR;
    }
    for (Open& open : opened) {
        if (open.file == nullptr) {
            open = {file, 0, flags};
            if ((flags & O_TRUNC) != 0) {
                file->bytes.clear();
            }
            return FIRST + (&open - opened);
        }
    }
    return -EMFILE;
}

long __syscall_fcntl64(long fd, long cmd, ...)  // NOLINT
{
    Open* open = descriptor(fd);
    if (open == nullptr) {
        return -EBADF;
    }
    if (cmd == F_GETFL) {
        return open->flags;
    }
    if (cmd == F_SETFL) {
        std::va_list args;
        va_start(args, cmd);
        open->flags = (open->flags & O_ACCMODE) | (va_arg(args, long) & ~O_ACCMODE);
        va_end(args);
    }
    return 0;
}

// No file here is a terminal.
long __syscall_ioctl(long /*fd*/, long /*request*/, ...)  // NOLINT
{
    return -ENOTTY;
}

long __syscall_fstat64(long fd, long buf)  // NOLINT
{
    const Open* open = descriptor(fd);
    if (open == nullptr) {
        return -EBADF;
    }
    describe(*open->file, buf);
    return 0;
}

long __syscall_stat64(long path, long buf)  // NOLINT
{
    return stat_path(path, buf);
}

long __syscall_lstat64(long path, long buf)  // NOLINT
{
    return stat_path(path, buf);
}

long __syscall_fstatat64(long /*dirfd*/, long path, long buf, long /*flags*/)  // NOLINT
{
    return stat_path(path, buf);
}

long __syscall_getdents64(long /*fd*/, long /*dirp*/, long /*count*/)  // NOLINT
{
    return -ENOTDIR;
}

// A file in memory is always ready.
long __syscall_poll(long fds, long nfds, long /*timeout*/)  // NOLINT
{
    auto* polled = reinterpret_cast<pollfd*>(fds);  // NOLINT
    for (long i = 0; i < nfds; ++i) {
        polled[i].revents = static_cast<short>(polled[i].events & (POLLIN | POLLOUT));
    }
    return nfds;
}

__wasi_errno_t __wasi_fd_read(__wasi_fd_t fd, const __wasi_iovec_t* iovs, size_t count,
                              __wasi_size_t* read)
{
    Open* open = descriptor(fd);
    if (open == nullptr) {
        return __WASI_ERRNO_BADF;
    }
    const std::vector<unsigned char>& bytes = open->file->bytes;
    *read = 0;
    for (size_t i = 0; i < count; ++i) {
        const std::size_t left = bytes.size() - std::min(open->position, bytes.size());
        const std::size_t n = std::min(left, iovs[i].buf_len);
        std::memcpy(iovs[i].buf, bytes.data() + open->position, n);
        open->position += n;
        *read += n;
    }
    return 0;
}

// The standard streams lead nowhere: a run's output goes to its file.
__wasi_errno_t __wasi_fd_write(__wasi_fd_t fd, const __wasi_ciovec_t* iovs, size_t count,
                               __wasi_size_t* written)
{
    Open* open = descriptor(fd);
    *written = 0;
    for (size_t i = 0; i < count; ++i) {
        if (open != nullptr) {
            std::vector<unsigned char>& bytes = open->file->bytes;
            if ((open->flags & O_APPEND) != 0) {
                open->position = bytes.size();
            }
            const std::size_t end = open->position + iovs[i].buf_len;
            if (bytes.size() < end) {
                bytes.resize(end);
            }
            std::memcpy(bytes.data() + open->position, iovs[i].buf, iovs[i].buf_len);
            open->position = end;
        }
        *written += iovs[i].buf_len;
    }
    return open != nullptr || fd < FIRST ? 0 : __WASI_ERRNO_BADF;
}

__wasi_errno_t __wasi_fd_seek(__wasi_fd_t fd, __wasi_filedelta_t offset, __wasi_whence_t whence,
                              __wasi_filesize_t* position)
{
    Open* open = descriptor(fd);
    if (open == nullptr) {
        return __WASI_ERRNO_SPIPE;
    }
    long long base = 0;
    if (whence == __WASI_WHENCE_CUR) {
        base = static_cast<long long>(open->position);
    } else if (whence == __WASI_WHENCE_END) {
        base = static_cast<long long>(open->file->bytes.size());
    }
    if (base + offset < 0) {
        return __WASI_ERRNO_INVAL;
    }
    open->position = static_cast<std::size_t>(base + offset);
    *position = open->position;
    return 0;
}

__wasi_errno_t __wasi_fd_close(__wasi_fd_t fd)
{
    Open* open = descriptor(fd);
    if (open == nullptr) {
        return __WASI_ERRNO_BADF;
    }
    *open = {};
    return 0;
}
}
