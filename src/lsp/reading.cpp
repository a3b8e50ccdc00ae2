// SPDX-License-Identifier: MIT
// The faults here are read off the run's record, which says where each
// rejection was decided; only their words and the edits that fix them are
// made here.
#include "lsp/reading.hpp"

#include "core/input.hpp"
#include "core/programs.hpp"
#include "core/state.hpp"
#include "io/output.hpp"

namespace kelvash::lsp {

namespace {

constexpr std::string_view KEYWORD = "printcal";

bool line_end(char c)
{
    return c == '\n' || c == '\r';
}

bool starts_with(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

Fault fault_at(std::string_view text, const char* code, std::string message, std::string hint,
               int position)
{
    Fault fault{code, std::move(message), std::move(hint), position, position + 1, {}};
    const auto size = static_cast<int>(text.size());
    fault.start = position < size ? position : size;
    fault.end = fault.start < size ? fault.start + 1 : size;
    return fault;
}

Fix deletion(const char* title, int start, int end)
{
    return {title, {{start, end, {}}}};
}

void keyword_faults(std::string_view text, const RunOutcome& outcome, Reading& reading)
{
    if (outcome.loaded == 0) {
        reading.faults.push_back(fault_at(text, "empty-file", "the file is empty",
                                          "a statement looks like printcal([12+3]);", 0));
        return;
    }
    if (starts_with(text, "\xEF\xBB\xBF")) {
        Fault fault = fault_at(text, "utf8-bom", "the file starts with a UTF-8 byte-order mark",
                               "save it as UTF-8 without a BOM", 0);
        fault.end = 3;
        fault.fixes.push_back(deletion("Remove the byte-order mark", 0, 3));
        reading.faults.push_back(fault);
        return;
    }
    if (outcome.length == 0) {
        Fault fault = fault_at(text, "nul-byte", "the file starts with a NUL byte",
                               "a NUL byte ends the text at once", 0);
        fault.fixes.push_back(deletion("Remove the NUL byte", 0, 1));
        reading.faults.push_back(fault);
        return;
    }
    const int at = outcome.keyword_at.position;
    std::string hint = "the statement must begin with \"printcal\"";
    Fault fault = fault_at(text, "keyword-misspelled",
                           "the statement does not begin with \"printcal\"", hint, at);
    // A keyword in other letter case is the keyword mistyped.
    bool same_letters = text.size() >= KEYWORD.size();
    for (std::size_t i = 0; same_letters && i < KEYWORD.size(); ++i) {
        same_letters =
            (static_cast<unsigned char>(text[i]) | 0x20U) == static_cast<unsigned char>(KEYWORD[i]);
    }
    if (same_letters) {
        fault.fixes.push_back({"Write \"printcal\"", {{0, 8, std::string(KEYWORD)}}});
    }
    reading.faults.push_back(fault);
}

void terminator_faults(std::string_view text, const RunOutcome& outcome, Reading& reading)
{
    if (outcome.length == 0) {
        return;  // the keyword's fault says it
    }
    if (outcome.length < outcome.loaded) {
        Fault fault = fault_at(text, "nul-byte", "a NUL byte ends the text",
                               "nothing after a NUL byte is read", outcome.length);
        fault.fixes.push_back(deletion("Remove the NUL byte", outcome.length, outcome.length + 1));
        reading.faults.push_back(fault);
        return;
    }
    const auto length = static_cast<std::size_t>(outcome.length);
    std::size_t body = length;
    while (body > 0 && line_end(text[body - 1])) {
        body -= 1;
    }
    const int last = outcome.terminator_at.position;
    const auto statement_end = static_cast<int>(body);
    if (body < length && body > 0 && text[body - 1] == ';') {
        const std::string_view ends = text.substr(body, length - body);
        const char* code = "final-line-feed";
        const char* what = "a line feed";
        if (ends == "\r\n") {
            code = "final-crlf";
            what = "a Windows line end (a carriage return and a line feed)";
        } else if (ends == "\r") {
            code = "final-cr";
            what = "a carriage return";
        }
        Fault fault = fault_at(text, code, "the statement does not end with ';'",
                               std::string("the ';' is there, but ") + what +
                                   " follows it (an editor adds one at the end of a file); "
                                   "write the file without it",
                               statement_end);
        fault.end = static_cast<int>(length);
        fault.fixes.push_back(
            deletion("Remove the line end after the ';'", statement_end, static_cast<int>(length)));
        reading.faults.push_back(fault);
        return;
    }
    const std::size_t semicolon = text.substr(0, length).rfind(';');
    if (semicolon != std::string_view::npos) {
        const auto after = static_cast<int>(semicolon) + 1;
        Fault fault = fault_at(text, "text-after-terminator", "the statement does not end with ';'",
                               "the ';' must be the last character of the file", after);
        fault.end = static_cast<int>(length);
        fault.fixes.push_back(
            deletion("Remove what follows the ';'", after, static_cast<int>(length)));
        reading.faults.push_back(fault);
        return;
    }
    Fault fault = fault_at(text, "no-terminator", "the statement does not end with ';'",
                           "the statement must end with ';'", last);
    fault.fixes.push_back(
        {"End the statement with ';'", {{statement_end, static_cast<int>(length), ";"}}});
    reading.faults.push_back(fault);
}

}  // namespace

Reading read_buffer(std::string_view text, std::string_view /*name*/)
{
    reset_state();
    keep_scan_steps(true);
    input_from_memory(text);
    output_to_memory();
    output_colours(false);
    programs().front().run();
    input_from_file(INPUT_FILE);

    Reading reading;
    const RunOutcome& outcome_of_run = run_record;  // the steps are copied apart
    reading.outcome = outcome_of_run;
    reading.steps.assign(run_record.steps, run_record.steps + run_record.step_count);
    reading.keyword_matched = state.code;
    const RunOutcome& outcome = reading.outcome;
    if (outcome.too_long) {
        Fault fault = fault_at(text, "too-long", "the statement is longer than 99 characters",
                               "at most 99 are read", outcome.too_long_at.position);
        fault.end = static_cast<int>(text.size());
        reading.faults.push_back(fault);
        return reading;
    }
    if (outcome.keyword_missing) {
        keyword_faults(text, outcome, reading);
    }
    if (outcome.terminator_missing) {
        terminator_faults(text, outcome, reading);
    }
    return reading;
}

}  // namespace kelvash::lsp
