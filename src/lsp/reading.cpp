// SPDX-License-Identifier: MIT
#include "lsp/reading.hpp"

#include "core/input.hpp"
#include "core/programs.hpp"
#include "core/state.hpp"
#include "io/output.hpp"

namespace kelvash::lsp {

namespace {

// The document as the run reads it, and where each of its bytes came from.
void read_as_file(std::string_view document, Reading& reading)
{
    reading.text.clear();
    reading.start_of.clear();
    std::size_t i = 0;
    for (; i < document.size(); ++i) {
#ifdef _WIN32
        // Text mode: a CR before a LF is dropped, a Ctrl-Z ends the file.
        if (document[i] == '\x1A') {
            break;
        }
        if (document[i] == '\r' && i + 1 < document.size() && document[i + 1] == '\n') {
            reading.start_of.push_back(static_cast<int>(i));
            reading.text.push_back('\n');
            i += 1;
            continue;
        }
#endif
        reading.start_of.push_back(static_cast<int>(i));
        reading.text.push_back(document[i]);
    }
    reading.start_of.push_back(static_cast<int>(i));
}

}  // namespace

int Reading::document_offset(int at) const
{
    const int last = static_cast<int>(start_of.size()) - 1;
    return start_of[static_cast<std::size_t>(at < 0 ? 0 : (at > last ? last : at))];
}

int Reading::run_position(int offset) const
{
    // The last byte whose start is at or before the offset.
    const int read = static_cast<int>(text.size());
    if (offset >= start_of.back()) {
        return -1;
    }
    std::size_t at = 0;
    while (at + 1 < static_cast<std::size_t>(read) && start_of[at + 1] <= offset) {
        at += 1;
    }
    return static_cast<int>(at);
}

Reading read_buffer(std::string_view document, std::string_view name)
{
    Reading reading;
    read_as_file(document, reading);
    reset_state();
    keep_scan_steps(true);
    input_from_memory(reading.text);
    output_to_memory();
    output_colours(false);
    programs().front().run();
    input_from_file(INPUT_FILE);
    const RunRecord& record = finish_record();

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
