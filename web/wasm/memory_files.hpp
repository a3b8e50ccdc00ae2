// SPDX-License-Identifier: MIT
// The playground's input and output files, in the WebAssembly memory: the
// only files a run in the page can open.
#pragma once

#include <cstddef>
#include <span>

#include "core/run.hpp"

namespace kelvash::web {

inline constexpr const char* INPUT_FILE = kelvash::INPUT_FILE;
inline constexpr const char* OUTPUT_FILE = "/kelvash-output";

// Makes the input file `size` bytes long; the page writes them where this
// points.
unsigned char* set_input(std::size_t size);

// What the output file holds.
std::span<const unsigned char> output();

}  // namespace kelvash::web
