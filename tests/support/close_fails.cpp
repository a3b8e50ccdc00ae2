// SPDX-License-Identifier: MIT
// Preloaded into a program by tests/support/stream.sh: closing standard output
// fails with ENOSPC after the real close has written everything out, as a
// network or FUSE file system may fail a close. Every other close is left
// alone.
#include <dlfcn.h>

#include <cerrno>
#include <cstdio>

namespace {

template <typename Function>
Function next(const char* name)
{
    // dlsym gives every symbol as a void*, a function too.
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));  // NOLINT(*-reinterpret-cast)
}

}  // namespace

extern "C" int fclose(std::FILE* stream)
{
    static const auto real = next<int (*)(std::FILE*)>("fclose");
    const bool standard_output = fileno(stream) == 1;
    const int result = real(stream);
    if (standard_output && result == 0) {
        errno = ENOSPC;
        return EOF;
    }
    return result;
}

extern "C" int close(int fd)
{
    static const auto real = next<int (*)(int)>("close");
    const int result = real(fd);
    if (fd == 1 && result == 0) {
        errno = ENOSPC;
        return -1;
    }
    return result;
}
