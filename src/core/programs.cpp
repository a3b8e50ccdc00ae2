// SPDX-License-Identifier: MIT
#include "core/programs.hpp"

#include "core/driver.hpp"
#include "core/dumps.hpp"
#include "core/input.hpp"
#include "core/record.hpp"
#include "core/scan.hpp"
#include "core/state.hpp"
#include "io/output.hpp"

namespace kelvash {

namespace {

// kelvash: the driver, the total and its line, and closing the input.
int run_statement()
{
    start_record();
    const int status = __MAIN();
    state.final_results = gt_results();
    if (state.ok == 1) {
        put("results: ", state.final_results);
        run_record.accepted = true;
    }
    close_input();
    return status;
}

// The run as kelvash makes it, without its total line, then the reset dump.
// A tf.txt that cannot be used leaves nothing to dump.
int run_then_reset()
{
    start_record();
    const int status = __MAIN();
    if (status == 0) {
        state.final_results = gt_results();
        debugnreset();
    }
    close_input();
    return status;
}

int run_tokens()
{
    start_record();
    return __Debug__TOKEN();
}

constexpr Program PROGRAMS[] = {
    {"run", "run tf.txt: trace every character of its last line and print the total",
     run_statement},
    {"tokens", "print the tokens of tf.txt, left to right", run_tokens},
    {"reset", "run tf.txt, then print the total and the place-value table", run_then_reset},
};

}  // namespace

std::span<const Program> programs()
{
    return PROGRAMS;
}

const Program* find_program(std::string_view name)
{
    for (const Program& program : PROGRAMS) {
        if (name == program.name) {
            return &program;
        }
    }
    return nullptr;
}

}  // namespace kelvash
