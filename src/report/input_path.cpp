// SPDX-License-Identifier: MIT
#include "report/input_path.hpp"

#include <sys/stat.h>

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
