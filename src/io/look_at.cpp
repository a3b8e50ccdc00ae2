// SPDX-License-Identifier: MIT
// The parts of the bounded reads that build strings: what stands at a path,
// its links resolved, and a whole stream read into a string. Apart from the
// rest, which the console programs link: a string's code brings in the C++
// runtime's exception handling, and with it a dozen more symbols for the
// dynamic loader to look up at every start.
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "io/waiting_read.hpp"

#ifndef _WIN32
#include <array>
#include <climits>
#include <cstdlib>
#endif

namespace kelvash {

#ifdef _WIN32

Found look_at(const char* path, const char* /*folder*/)
{
    Found found;
    struct stat info {};
    if (stat(path, &info) != 0) {
        found.error = errno;
        return found;
    }
    found.kind = S_ISREG(info.st_mode)   ? Found::Kind::regular
                 : S_ISDIR(info.st_mode) ? Found::Kind::folder
                                         : Found::Kind::other;
    found.size = static_cast<unsigned long long>(info.st_size);
    return found;
}

#else

namespace {

// The path with every link, "." and ".." resolved; empty when it cannot be.
std::string resolved(const char* path)
{
    std::array<char, PATH_MAX> full{};
    return realpath(path, full.data()) == nullptr ? std::string() : std::string(full.data());
}

// Whether the resolved path `file` lies inside the resolved `folder`.
bool is_inside(const std::string& folder, const std::string& file)
{
    if (folder.empty() || file.size() <= folder.size() ||
        file.compare(0, folder.size(), folder) != 0) {
        return false;
    }
    return folder.back() == '/' || file[folder.size()] == '/';
}

}  // namespace

Found look_at(const char* path, const char* folder)
{
    Found found;
    struct stat info {};
    if (lstat(path, &info) != 0) {
        found.error = errno;
        return found;
    }
    if (S_ISLNK(info.st_mode)) {
        // A link that leads nowhere is a file that is not there.
        if (stat(path, &info) != 0) {
            found.error = errno;
            return found;
        }
        // Both resolved, so that neither "..", nor a link among the folders
        // on the way, nor a link to a link takes the file out unseen.
        found.leaves_folder = folder != nullptr && !is_inside(resolved(folder), resolved(path));
    }
    found.kind = S_ISREG(info.st_mode)    ? Found::Kind::regular
                 : S_ISFIFO(info.st_mode) ? Found::Kind::fifo
                 : S_ISDIR(info.st_mode)  ? Found::Kind::folder
                                          : Found::Kind::other;
    found.device = static_cast<unsigned long long>(info.st_dev);
    found.inode = static_cast<unsigned long long>(info.st_ino);
    found.size = static_cast<unsigned long long>(info.st_size);
    return found;
}

#endif

bool read_waiting(std::FILE* in, std::size_t most, std::string& into)
{
    into.clear();
    while (into.size() < most) {
        const int c = next_char_waiting(in);
        if (c == EOF) {
            break;
        }
        into += static_cast<char>(c);
    }
    return std::ferror(in) == 0;
}

ReadFound read_found(const char* path, const Found& found, std::size_t most, std::string& text,
                     int& error)
{
    std::FILE* in = open_bounded(path);
    if (in == nullptr) {
        error = errno;
        return ReadFound::not_opened;
    }
    if (!is_found_file(in, found)) {
        std::fclose(in);
        return ReadFound::replaced;
    }
    // One byte more than the most tells a file that holds more.
    const bool read = read_waiting(in, most + 1, text);
    error = errno;
    std::fclose(in);
    if (!read) {
        return ReadFound::not_read;
    }
    return text.size() > most ? ReadFound::too_long : ReadFound::read;
}

}  // namespace kelvash
