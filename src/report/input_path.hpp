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

// As file_of, and the file read ahead (open_ahead) into `ahead`; false when
// it cannot be: the run then opens it and tells why. The likely file is tried
// first, which spares the stat that tells a folder from a file: the path
// itself when it is named tf.txt, otherwise the tf.txt in it.
bool read_input_ahead(std::string_view path, std::string& file, bool& from_folder,
                      ReadAhead& ahead);

}  // namespace kelvash

namespace kelvash {

// Whether the path holds a control byte (below 0x20, or 0x7F), which would
// break a diagnostic line or move the terminal's cursor.
bool has_control_byte(std::string_view path);

// Sets `into` to the path as one line of a diagnostic shows it: as it is,
// or, holding a control byte, quoted as GNU ls --quoting-style=shell-escape
// quotes it ('a'$'\n''b'), a form a shell reads back as the same bytes.
void path_for_text(std::string_view path, std::string& into);

// A word from the user (a path, an option) as a message on standard error
// names it: in single quotes, or, holding a control byte, as path_for_text
// shows it (in quotes of its own), so that the message stays one line.
std::string word_in_quotes(std::string_view word);

}  // namespace kelvash
