// SPDX-License-Identifier: MIT
// A list of paths given to kelvash-check: one a line, or each ended by a NUL
// (as find -print0 writes them), read an entry at a time so that a list of
// any length, or one that never ends, takes no more memory than one path.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "check/check_options.hpp"

namespace kelvash {

// The longest path a list entry may hold, in bytes: the platform's limit.
std::size_t longest_listed_path();

enum class ListEntry {
    path,         // the next path, in `path`
    end,          // the list is over
    too_long,     // this entry is longer than longest_listed_path(); skipped
    nul_in_line,  // a NUL inside a line: not a list of lines; nothing more is read
    empty_name,   // two NULs in a row: not a list of names; nothing more is read
    read_error,   // errno says why; nothing more is read
};

class PathList {
   public:
    // Opens the list; false, with errno set, when it cannot be.
    bool open(const PathListSource& source);
    // The next entry; a CR before a line's line feed is not part of it, and
    // empty lines are passed over.
    ListEntry next(std::string& path);
    // The line (or the NUL-ended name) that next() last read, from 1.
    std::size_t number() const
    {
        return number_;
    }
    void close();

   private:
    int read_entry(std::string& path, bool& too_long);

    std::FILE* in_ = nullptr;
    bool from_stdin_ = false;
    char separator_ = '\n';
    std::size_t number_ = 0;
    bool over_ = false;
};

}  // namespace kelvash
