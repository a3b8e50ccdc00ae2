// SPDX-License-Identifier: MIT
// What kelvash-check makes of one input, as its reports read it: the program
// that ran, the path as it is shown, and what the run came to. The record of
// the run itself is the one the run left (record.hpp, state.hpp).
#pragma once

#include <string_view>

#include "core/programs.hpp"

namespace kelvash {

struct Checked {
    const Program* program = nullptr;
    std::string_view shown;  // the path as the diagnostics name it
    bool from_folder = false;
    int status = 0;  // of the program, as kelvash would exit
    bool unreadable = false;
    bool rejected = false;
    std::string_view printed;  // the run's output, as kelvash would write it
};

}  // namespace kelvash
