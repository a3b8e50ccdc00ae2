// SPDX-License-Identifier: MIT
#include "lsp/reading.hpp"

#include "core/input.hpp"
#include "core/programs.hpp"
#include "core/state.hpp"
#include "io/output.hpp"

namespace kelvash::lsp {

Reading read_buffer(std::string_view text, std::string_view name)
{
    reset_state();
    keep_scan_steps(true);
    input_from_memory(text);
    output_to_memory();
    output_colours(false);
    programs().front().run();
    input_from_file(INPUT_FILE);
    const RunRecord& record = finish_record();

    Reading reading;
    const RunOutcome& outcome = record;  // the steps are copied apart
    reading.outcome = outcome;
    reading.steps.assign(record.steps, record.steps + record.step_count);
    // An editor's buffer has no folder to look in for a file misnamed.
    Subject subject;
    subject.name = name;
    reading.diagnoses = diagnose(outcome, subject);
    return reading;
}

}  // namespace kelvash::lsp
