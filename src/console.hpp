// What differs by platform: is standard output a terminal, colours, clearing.
#pragma once

namespace kelvash {

// Call once before any output. Buffers redirected output so that a run is
// written in one go, and on a Windows console switches on the ANSI colour
// sequences that every message uses.
void console_prepare();

// Clears the terminal. Redirected output gets nothing, so that it starts with
// the run's own first line.
void console_clear();

}  // namespace kelvash
