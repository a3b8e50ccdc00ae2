// SPDX-License-Identifier: MIT
#include "report/input_path.hpp"

#include <sys/stat.h>

#include <algorithm>

#include "core/diagnosis.hpp"

namespace kelvash {

namespace {

// Follows symbolic links, so a link to a folder counts as one; a path that stat cannot reach
// counts as a file.
bool is_folder(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

void file_of(std::string_view path, std::string& file, bool& from_folder)
{
    // Copied first because stat needs a NUL-terminated string, which a string_view does not
    // promise.
    file.assign(path);
    from_folder = is_folder(file);
    if (!from_folder) {
        return;
    }
    char separator = '/';
#ifdef _WIN32
    if (path.find('\\') != std::string_view::npos) {
        separator = '\\';
    }
#endif
    // Both "work" and "work/" give "work/tf.txt".
    if (!file.empty() && file.back() != '/' && file.back() != separator) {
        file.push_back(separator);
    }
    file.append("tf.txt");
}

}  // namespace kelvash

namespace kelvash {

namespace {

bool is_control(unsigned char byte)
{
    // Taken as unsigned, the bytes of UTF-8 sequences (0x80 and up) do not pass for control bytes;
    // as negative chars they would be below 0x20.
    return byte < 0x20 || byte == 0x7F;
}

}  // namespace

bool has_control_byte(std::string_view path)
{
    // std::any_of, not the ranges one: the web build's library lacks it.
    return std::any_of(path.begin(), path.end(),
                       [](char c) { return is_control(static_cast<unsigned char>(c)); });
}

void path_for_text(std::string_view path, std::string& into)
{
    // Spaces alone do not bring quotes: "my file" stays bare.
    if (has_control_byte(path)) {
        into = shell_quoted(path);
    } else {
        into.assign(path);
    }
}

}  // namespace kelvash
