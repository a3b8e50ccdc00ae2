// SPDX-License-Identifier: MIT
// A path, or a word from the user, as one line of a message shows it.
#pragma once

#include <string>
#include <string_view>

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
