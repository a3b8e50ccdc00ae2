// SPDX-License-Identifier: MIT
// The language server's entries on standard error: what it could not do, or
// could not make of what the client sent.
#pragma once

#include <string_view>

namespace kelvash::lsp {

// One entry on standard error. A client's bytes in it (a header line, a
// method's name, a URI) have each control byte written as \xHH, so that
// the entry is one line and shows nothing but what it says.
void log_line(std::string_view text);

}  // namespace kelvash::lsp
