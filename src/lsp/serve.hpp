// SPDX-License-Identifier: MIT
// kelvash-check --lsp, as the main calls it: nothing of the JSON library, so
// that the main builds the same with or without the server.
#pragma once

namespace kelvash::lsp {

// Serves the client on standard input and output until it asks to exit or
// the input ends. Returns the exit status.
int serve();

}  // namespace kelvash::lsp
