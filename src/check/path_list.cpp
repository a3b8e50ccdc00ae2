// SPDX-License-Identifier: MIT
#include "check/path_list.hpp"

#include <cerrno>
#include <climits>
#include <string_view>

#include "io/waiting_read.hpp"

namespace kelvash {

std::size_t longest_listed_path()
{
#ifdef PATH_MAX
    return PATH_MAX - 1;  // PATH_MAX counts the NUL at the end
#else
    return 4095;
#endif
}

bool PathList::open(const PathListSource& source)
{
    from_stdin_ = std::string_view(source.name) == "-";
    separator_ = source.separator;
    number_ = 0;
    over_ = false;
    in_ = from_stdin_ ? stdin : open_waiting(source.name);
    return in_ != nullptr;
}

void PathList::close()
{
    if (in_ != nullptr && !from_stdin_) {
        std::fclose(in_);
    }
    in_ = nullptr;
}

// Reads one entry into `path`, keeping at most one byte past the limit.
// Returns the byte that ended it: the separator, a NUL inside a line, or EOF.
int PathList::read_entry(std::string& path, bool& too_long)
{
    const std::size_t keep = longest_listed_path() + 1;
    path.clear();
    too_long = false;
    for (;;) {
        const int c = next_char_waiting(in_);
        if (c == EOF || c == separator_ || c == '\0') {
            return c;
        }
        if (path.size() < keep) {
            path.push_back(static_cast<char>(c));
        } else {
            too_long = true;  // counted out, not kept
        }
    }
}

ListEntry PathList::next(std::string& path)
{
    while (!over_) {
        number_ += 1;
        bool too_long = false;
        const int end = read_entry(path, too_long);
        over_ = end == EOF || end != separator_;
        if (end == EOF && std::ferror(in_) != 0) {
            return ListEntry::read_error;
        }
        if (end == '\0' && separator_ != '\0') {
            return ListEntry::nul_in_line;
        }
        if (separator_ == '\n' && !path.empty() && path.back() == '\r') {
            path.pop_back();
        }
        if (too_long || path.size() > longest_listed_path()) {
            return ListEntry::too_long;
        }
        if (!path.empty()) {
            return ListEntry::path;
        }
        if (separator_ == '\0' && end != EOF) {
            over_ = true;
            return ListEntry::empty_name;
        }
    }
    return ListEntry::end;
}

}  // namespace kelvash
