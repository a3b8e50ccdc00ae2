// SPDX-License-Identifier: MIT
// The programs the interpreter offers, in one table: kelvash runs "run",
// kelvash-debug takes the others by name, and the playground offers all of
// them. A new program is one more row.
#pragma once

#include <span>
#include <string_view>

namespace kelvash {

struct Program {
    const char* name;     // as a front end names it: "run", "tokens", "reset"
    const char* summary;  // one line saying what it does, for help texts
    // The whole program over tf.txt, from the state it finds (the initial one
    // in a fresh process). Its result is the exit status: 0, or 1 when
    // tf.txt could not be opened or read.
    int (*run)();
};

// Every program, "run" first.
std::span<const Program> programs();

// The program of that name, or null when there is none.
const Program* find_program(std::string_view name);

}  // namespace kelvash
