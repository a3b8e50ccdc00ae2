// SPDX-License-Identifier: MIT
#include "check/input_path.hpp"

#include <sys/stat.h>

#include <cerrno>

#include "core/run.hpp"
#include "core/shell_quote.hpp"

namespace kelvash {

namespace {

bool is_folder(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Sets `file` to the tf.txt in the folder `path`, joined with the separator
// that the path uses.
void join_input_file(std::string_view path, std::string& file)
{
    file.assign(path);
    char separator = '/';
#ifdef _WIN32
    if (path.find('\\') != std::string_view::npos) {
        separator = '\\';
    }
#endif
    if (!file.empty() && file.back() != '/' && file.back() != separator) {
        file.push_back(separator);
    }
    file.append(INPUT_FILE);
}

bool named_input_file(std::string_view path)
{
    const std::string_view name = INPUT_FILE;
    if (path.size() < name.size() || path.substr(path.size() - name.size()) != name) {
        return false;
    }
    const std::size_t before = path.size() - name.size();
#ifdef _WIN32
    const bool separated = before == 0 || path[before - 1] == '/' || path[before - 1] == '\\';
#else
    const bool separated = before == 0 || path[before - 1] == '/';
#endif
    return separated;
}

}  // namespace

void file_of(std::string_view path, std::string& file, bool& from_folder)
{
    file.assign(path);
    from_folder = is_folder(file);
    if (from_folder) {
        join_input_file(path, file);
    }
}

std::FILE* open_folder_input(std::string_view path, const std::string& file, bool& refused)
{
    const Found found = look_at(file.c_str(), std::string(path).c_str());
    refused = found.leaves_folder;
    if (refused || found.kind == Found::Kind::missing) {
        errno = found.error;
        return nullptr;
    }
    std::FILE* in = open_waiting(file.c_str());
    if (in != nullptr && !is_found_file(in, found)) {
        std::fclose(in);
        refused = true;
        return nullptr;
    }
    return in;
}

Ahead read_input_ahead(std::string_view path, bool follow_links, std::string& file,
                       bool& from_folder, ReadAhead& ahead)
{
    const std::string folder(path);
    Found found;
    bool tried = false;
    bool tried_folder = false;
    if (!path.empty()) {
        // A file found as path/tf.txt means a folder at path, and one found
        // as the path itself means no folder there: as file_of would have
        // found.
        tried_folder = !named_input_file(path);
        if (tried_folder) {
            join_input_file(path, file);
        } else {
            file.assign(path);
        }
        from_folder = tried_folder;
        found = look_at(file.c_str(), tried_folder ? folder.c_str() : nullptr);
        tried = true;
    }
    // A folder named tf.txt may hold a tf.txt.
    if (found.kind == Found::Kind::missing || found.kind == Found::Kind::folder) {
        file_of(path, file, from_folder);
        // The file looked at already is not looked at again.
        if (tried && from_folder == tried_folder) {
            return Ahead::at_its_turn;
        }
        found = look_at(file.c_str(), from_folder ? folder.c_str() : nullptr);
    }
    if (found.leaves_folder && !follow_links) {
        return Ahead::refused;
    }
    return open_ahead(file.c_str(), found, ahead) ? Ahead::read : Ahead::at_its_turn;
}

}  // namespace kelvash
