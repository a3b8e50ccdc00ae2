// SPDX-License-Identifier: MIT
// Words and commands for the user's shell, as the hints give them: a name
// quoted so that the shell takes it back as the same bytes, in sh and in
// PowerShell, and the commands that write a statement into a file, rename
// a file and let the user read one.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kelvash {

// A word as the platform's shell takes it back as the same bytes: as it is
// when no character needs quoting, else in single quotes, a control byte in
// $'...' ('a'$'\n''b', as GNU ls --quoting-style=shell-escape writes it).
// A word that begins with '-' gets "./" before it, not to be an option.
std::string shell_quoted(std::string_view word);

// A word of a command that Debian's sh (dash) reads back as the same bytes,
// on one line: as it is when no character needs quoting, else in single
// quotes; a word holding a control byte as the output of printf
// ("$(printf 'a\tb')"); none for a word that ends with a line feed, which
// no word of sh on one line can end with. A word that begins with '-' gets
// "./" before it.
std::optional<std::string> posix_word(std::string_view word);

// A word of a PowerShell command, nothing in it expanded or read as a
// wildcard: as it is when it is plain (letters, digits, . _ - /, and on
// Windows \ and :; not starting as a number would), else as a verbatim
// string, '...' with each quote doubled ('' and the typographic ones); none
// for a word holding a control byte.
std::optional<std::string> powershell_word(std::string_view word);

// Whether a statement can be typed on a command line: printable ASCII, and
// not empty.
bool plain_text(std::string_view statement);

// The ends of hints, each with the ": " or ", " before it, or the reason no
// command is given.

// How to write `statement` into `file` without a line end: a command of the
// platform's shell when the statement can be typed, else the way to do it.
std::string write_command(std::string_view file, std::string_view statement);

// PowerShell's command for it, on every platform: a UTF-16 file is
// PowerShell's. The statement goes in a single-quoted string.
std::string powershell_command(std::string_view file, std::string_view statement);

// Renaming `from` to `to`: ": mv FROM TO", or in PowerShell ": ren FROM
// NAME", where NAME is the last name of `to`.
std::string rename_command(std::string_view from, std::string_view to);

// Letting the user read `file`: ": chmod u+r FILE".
std::string chmod_command(std::string_view file);

}  // namespace kelvash
