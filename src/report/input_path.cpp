// SPDX-License-Identifier: MIT
#include "report/input_path.hpp"

#include <sys/stat.h>

#include <algorithm>

namespace kelvash {

namespace {

bool is_folder(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

void file_of(std::string_view path, std::string& file, bool& from_folder)
{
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
    return byte < 0x20 || byte == 0x7F;
}

void escape_control(unsigned char byte, std::string& into)
{
    static constexpr std::string_view named = "abtnvfr";  // \a (7) to \r (13)
    if (byte >= 7 && byte <= 13) {
        into.push_back('\\');
        into.push_back(named[byte - 7U]);
        return;
    }
    into.push_back('\\');
    into.push_back(static_cast<char>('0' + ((byte >> 6U) & 7U)));
    into.push_back(static_cast<char>('0' + ((byte >> 3U) & 7U)));
    into.push_back(static_cast<char>('0' + (byte & 7U)));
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
    into.clear();
    if (!has_control_byte(path)) {
        into.assign(path);
        return;
    }
    into.push_back('\'');
    bool in_escapes = false;  // inside $'...'
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if (is_control(byte) != in_escapes) {
            into += in_escapes ? "''" : "'$'";
            in_escapes = !in_escapes;
        }
        if (in_escapes) {
            escape_control(byte, into);
        } else if (c == '\'') {
            into += "'\\''";
        } else {
            into.push_back(c);
        }
    }
    into.push_back('\'');
}

}  // namespace kelvash
