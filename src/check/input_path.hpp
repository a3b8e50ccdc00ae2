// SPDX-License-Identifier: MIT
// The file that a path given to kelvash-check stands for.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "io/waiting_read.hpp"

namespace kelvash {

// Sets `file` to the file of `path`: the path itself, or for a folder the
// tf.txt in it, joined with the separator that the path uses. `from_folder`
// tells which.
void file_of(std::string_view path, std::string& file, bool& from_folder);

// What read_input_ahead came to.
enum class Ahead {
    read,         // a regular file, its bytes in `ahead`
    at_its_turn,  // the run opens it and tells why it cannot: a FIFO or a
                  // device is opened only when its turn comes, never early
    refused,      // the tf.txt of a folder, a link that leads out of it
};

// As file_of, and the file read ahead (open_ahead) into `ahead` when it is a
// regular file. The likely file is tried first, which spares the stat that
// tells a folder from a file: the path itself when it is named tf.txt,
// otherwise the tf.txt in it. A tf.txt picked in a folder that is a link out
// of the folder is refused unless `follow_links`; a path named is read as
// named.
Ahead read_input_ahead(std::string_view path, bool follow_links, std::string& file,
                       bool& from_folder, ReadAhead& ahead);

// Opens, its turn come, `file`, the tf.txt of the folder `path` that was not
// read ahead (a FIFO, a device, a file not there), as open_waiting opens it.
// Null, with errno set, when it cannot be opened, and with `refused` set
// when it is a link out of the folder, or a file put in the place of the one
// looked at.
std::FILE* open_folder_input(std::string_view path, const std::string& file, bool& refused);

}  // namespace kelvash
