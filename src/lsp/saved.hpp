// SPDX-License-Identifier: MIT
// The file a client saved, read where its URI says when the client sends no
// text with didSave: only a local file:// URI is taken, and only a regular
// file is read, within a bound the server sets.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "io/waiting_read.hpp"

namespace kelvash::lsp {

// `text` with each %XX of two hexadecimal digits made the byte it stands
// for; any other % is kept as it is.
std::string percent_decoded(std::string_view text);

// Sets `path` to the local file that `uri` names: file://, with no host or
// localhost, a path that starts with '/' (on Windows "/C:/..." is "C:/...").
// False for any other URI, for one with a query or a fragment, and for one
// whose path decodes to a NUL byte, which no file name holds.
bool local_path(std::string_view uri, std::string& path);

// Reads into `text` the regular file that look_at found at `path`, its bytes
// as they are. False, with `problem` set, when it cannot be opened or read,
// when it is no longer the file found, or when it holds more than `most`
// bytes (it grew since it was looked at).
bool read_saved(const std::string& path, const Found& found, std::size_t most, std::string& text,
                std::string& problem);

}  // namespace kelvash::lsp
