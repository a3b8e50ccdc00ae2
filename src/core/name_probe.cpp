// SPDX-License-Identifier: MIT
#include "core/name_probe.hpp"

#include <sys/stat.h>

#include <algorithm>
#ifndef _WIN32
#include <dirent.h>
#endif

#include "core/text.hpp"

namespace kelvash {

// Tries two probes in order and returns the first hit: a stat of the path with .txt added, then,
// except on Windows, a walk through the path's folder for an entry that differs only in ASCII
// case. The path drives the search; `name` only shapes the sibling's name as the user will see it.
std::optional<Misnamed> misnamed_sibling(std::string_view path_named, std::string_view name)
{
    if (path_named.empty()) {
        return std::nullopt;
    }
    const std::string path(path_named);
    struct stat info {};
    if (stat((path + ".txt").c_str(), &info) == 0) {
        return Misnamed{Slip::doubled_extension, std::string(name) + ".txt"};
    }
#ifndef _WIN32
    // The folder keeps its slash, so "/tf.txt" is looked up in "/" and not in an empty name;
    // "in/tf.txt" splits into "in/" and "tf.txt".
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            const std::string_view entry_name = entry->d_name;
            // The size test comes first because std::equal reads as many characters of base as
            // entry_name has. An exact match is no slip.
            if (entry_name.size() == base.size() && entry_name != base &&
                std::equal(entry_name.begin(), entry_name.end(), base.begin(), [](char x, char y) {
                    return ascii_lower(static_cast<unsigned char>(x)) ==
                           ascii_lower(static_cast<unsigned char>(y));
                })) {
                const std::size_t shown_slash = name.rfind('/');
                const std::string_view shown_folder = shown_slash == std::string_view::npos
                                                          ? std::string_view{}
                                                          : name.substr(0, shown_slash + 1);
                // The entry is the folder's until it is closed.
                Misnamed found{Slip::other_case,
                               std::string(shown_folder) + std::string(entry_name)};
                closedir(dir);
                return found;
            }
        }
        closedir(dir);
    }
#endif
    return std::nullopt;
}

}  // namespace kelvash
