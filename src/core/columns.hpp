// SPDX-License-Identifier: MIT
// The column of a place as an editor counts it, for the front ends that
// point at a rejection: in bytes, in characters or in screen columns.
#pragma once

#include <cstdint>

#include "core/record.hpp"

namespace kelvash {

// How a column is counted: in bytes (GCC's default; Vim, Neovim), in
// characters (code points; VS Code), or in screen columns with tabs to the
// next multiple of 8 (Emacs's compilation-mode).
enum class ColumnUnit : std::uint8_t { byte, character, display };

// The column of `place` in the loaded text, counted in `unit`, from 1.
int column_in(const RunOutcome& outcome, const Place& place, ColumnUnit unit);

}  // namespace kelvash
