// SPDX-License-Identifier: MIT
// kelvash-check's JSON Lines: one object per input, with the path, the
// record of the run as the playground gets it, and what the run printed.
#pragma once

#include <string>
#include <string_view>

#include "report/checked.hpp"

namespace kelvash {

// Appends the line of the run that just ended, with its line feed, to
// `into`. `path` is the path as given ("-" for standard input). When the
// record does not fit, the line holds the path and an error instead.
void write_json_line(const Checked& checked, std::string_view path, std::string& into);

}  // namespace kelvash
