// SPDX-License-Identifier: MIT
// Preloaded into a program by tests/support/stream.sh: makes reading input fail in
// ways a real system rarely shows but may. KELVASH_INPUT_FAILS says which:
//   fstat        fstat of an open tf.txt fails with EIO, as on a network or
//                FUSE file system that has lost the file
//   memory       no stream in memory can be made (ENOMEM), nor one on the
//                null device (ENOENT, as in a bare chroot)
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

template <typename Function>
Function next(const char* name)
{
    // dlsym gives every symbol as a void*, a function too.
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));  // NOLINT(*-reinterpret-cast)
}

bool failing(const char* what)
{
    const char* set = std::getenv("KELVASH_INPUT_FAILS");
    return set != nullptr && std::strcmp(set, what) == 0;
}

bool is_input(int fd)
{
    char link[64];
    char target[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = readlink(link, target, sizeof target - 1);
    if (length < 0) {
        return false;
    }
    target[length] = '\0';
    const char* name = std::strrchr(target, '/');
    return name != nullptr && std::strcmp(name, "/tf.txt") == 0;
}

bool refused(const char* path)
{
    return failing("memory") && std::strcmp(path, "/dev/null") == 0;
}

}  // namespace

// On a 64-bit system the programs call open and fstat by these names (their
// ...64 twins are the same calls, and no program asks for them).
extern "C" int fstat(int fd, struct stat* info)
{
    static const auto real = next<int (*)(int, struct stat*)>("fstat");
    if (failing("fstat") && is_input(fd)) {
        errno = EIO;
        return -1;
    }
    return real(fd, info);
}

extern "C" int open(const char* path, int flags, ...)
{
    static const auto real = next<int (*)(const char*, int, ...)>("open");
    va_list rest;
    va_start(rest, flags);
    const auto mode = static_cast<mode_t>(va_arg(rest, unsigned));
    va_end(rest);
    if (refused(path)) {
        errno = ENOENT;
        return -1;
    }
    return real(path, flags, mode);
}

extern "C" std::FILE* fmemopen(void* buffer, std::size_t size, const char* mode)
{
    static const auto real = next<std::FILE* (*)(void*, std::size_t, const char*)>("fmemopen");
    if (failing("memory")) {
        errno = ENOMEM;
        return nullptr;
    }
    return real(buffer, size, mode);
}
