// SPDX-License-Identifier: MIT
#include "core/run.hpp"

#include "core/input.hpp"
#include "core/state.hpp"
#include "io/output.hpp"

namespace kelvash {

namespace {

// Points the core's global input at what the front end chose, runs the program with its output
// held in memory, and gathers the result from those same globals, so runs cannot overlap.
void set_input(const RunInput& input)
{
    using From = RunInput::From;
    if (input.from == From::standard_input) {
        input_from_standard_input();
        return;
    }
    // Must come before the switch: it clears from_memory, which input_from_memory then sets. A
    // given stream or error serves one opening; later ones use this path.
    input_from_file(input.path);
    switch (input.from) {
        case From::bytes:
            input_from_memory(input.bytes);
            break;
        case From::stream:
            input_from_stream(input.stream);
            break;
        case From::unopened:
            input_cannot_open(input.error);
            break;
        case From::file:
        case From::standard_input:
            break;
    }
}

}  // namespace

RunResult run_over(const Program& program, const RunInput& input, RunKept kept)
{
    reset_state();
    keep_scan_steps(kept.steps);
    set_input(input);
    output_to_memory();
    output_colours(kept.colours);
    RunResult result;
    result.status = program.run();
    result.printed = output_held();
    result.text = {state.get_value, static_cast<std::size_t>(text_length())};
    result.record = &finish_record();
    // Also clears from_memory, so a later opening does not reach into the caller's bytes.
    input_from_file(INPUT_FILE);
    keep_scan_steps(false);
    return result;
}

}  // namespace kelvash
