// SPDX-License-Identifier: MIT
#include "check/checker.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>

#include "check/input_path.hpp"
#include "check/input_steps.hpp"
#include "check/lesson_check.hpp"
#include "check/path_list.hpp"
#include "core/programs.hpp"
#include "core/record.hpp"
#include "core/run.hpp"
#include "io/console.hpp"
#include "io/output.hpp"
#include "io/waiting_read.hpp"
#include "report/checked.hpp"
#include "report/diagnostics.hpp"
#include "report/html_check_report.hpp"
#include "report/json_lines.hpp"
#include "report/path_text.hpp"
#include "report/playground_link.hpp"
#include "report/sarif.hpp"
#include "report/verdict.hpp"

namespace kelvash {

namespace {

struct Run {
    const CheckOptions& options;
    bool colours;        // of the diagnostics
    bool run_colours;    // of the runs' output: as kelvash writes to a file
    std::string report;  // reused from input to input
    SarifLog sarif;      // written once every input is checked
    bool wanted = true;  // every input so far is as --expect asks
    // For the summary.
    long long inputs = 0;
    long long accepted = 0;
    long long rejected = 0;
    long long unreadable = 0;
    long long as_expected = 0;
    // Written once every input is checked, as the SARIF log is.
    HtmlCheckReport html{};
};

void check(Run& run, Step& step)
{
    Checked checked;
    checked.program = run.options.program;
    checked.column_unit = run.options.column_unit;
    checked.expectation = run.options.expected;
    checked.from_folder = step.from_folder;
    const std::string_view arg = step.path;
    RunInput input = RunInput::standard_input();
    if (arg == "-") {
        checked.shown = "<stdin>";
    } else {
        // A file read ahead is run from its bytes; any other, the run opens
        // now, its turn come, and tells why it cannot.
        checked.shown = step.file;
        input = RunInput::file(step.file.c_str());
        bool refused = step.ahead_read == Ahead::refused;
        if (step.ahead_read == Ahead::read) {
            input = RunInput::held({step.ahead.bytes, static_cast<std::size_t>(step.ahead.got)});
        } else if (!refused && step.from_folder && !run.options.follow_links) {
            // Looked at again: a link may have been put there since the walk.
            if (std::FILE* in = open_folder_input(step.path, step.file, refused)) {
                input = RunInput::opened(step.file.c_str(), in);
            } else if (!refused) {
                input = RunInput::unopened(step.file.c_str(), errno);
            }
        }
        if (refused) {
            checked.link_refused = true;
            input = RunInput::unopened(step.file.c_str(), ELOOP);
        }
    }
    const RunResult result =
        // The HTML report's links name a step, counted among the steps.
        run_over(*checked.program, input,
                 {.steps = run.options.steps || run.options.format == ReportFormat::html,
                  .colours = run.run_colours});
    checked.status = result.status;
    checked.printed = result.printed;

    const Verdict found = verdict();
    checked.unreadable = found == Verdict::unreadable;
    checked.rejected = found != Verdict::accepted;
    checked.expected = as_expected(found, run_record.total, run.options.expected);
    run.wanted = run.wanted && checked.expected;
    run.inputs += 1;
    run.accepted += found == Verdict::accepted ? 1 : 0;
    run.rejected += found == Verdict::rejected ? 1 : 0;
    run.unreadable += found == Verdict::unreadable ? 1 : 0;
    run.as_expected += checked.expected ? 1 : 0;
    run.report.clear();
    switch (run.options.format) {
        case ReportFormat::text:
        case ReportFormat::csv:  // a lesson's formats; a lesson is graded apart
        case ReportFormat::gradescope:
            write_diagnostics(checked, run.colours, run.report);
            break;
        case ReportFormat::json:
            write_json_line(checked, arg, run.report);
            break;
        case ReportFormat::github:
            write_workflow_commands(checked, run.report);
            break;
        case ReportFormat::sarif:
            run.sarif.add(checked);
            break;
        case ReportFormat::html:
            run.html.add(checked);
            break;
    }
    output_write(run.report);
}

// An input, its file read ahead unless it is standard input.
void give_input(Steps& steps, std::string_view path, bool follow_links)
{
    Step& step = steps.take();
    step.kind = Step::Kind::input;
    step.path.assign(path);
    step.from_folder = false;
    step.ahead_read =
        path == "-" ? Ahead::at_its_turn
                    : read_input_ahead(path, follow_links, step.file, step.from_folder, step.ahead);
    steps.give();
    // Its run reads standard input, which a list may be too.
    if (path == "-") {
        steps.settle();
    }
}

// A line for standard error: "kelvash-check: " and the pieces.
void give_problem(Steps& steps, std::initializer_list<std::string_view> pieces)
{
    Step& step = steps.take();
    step.kind = Step::Kind::problem;
    step.problem.assign(CHECK_PROGRAM);
    step.problem += ": ";
    for (const std::string_view piece : pieces) {
        step.problem += piece;
    }
    step.problem += '\n';
    steps.give();
}

// A problem of a list: "kelvash-check: LIST:N: what".
void list_problem(Steps& steps, const PathListSource& list, std::size_t number,
                  std::string_view what)
{
    std::string shown;
    path_for_text(list.name, shown);
    give_problem(steps, {shown, ":", std::to_string(number), ": ", what});
}

// Gives every path of `list` in order. A list cannot be used from its first
// problem on, except for an entry too long to be a path, which is passed over.
Lists walk_list(Steps& steps, const PathListSource& list, bool follow_links, std::string& path)
{
    PathList paths;
    if (!paths.open(list)) {
        const int error = errno;
        give_problem(steps,
                     {"cannot open ", word_in_quotes(list.name), ": ", std::strerror(error)});
        return Lists::failed;
    }
    const bool from_stdin = std::string_view(list.name) == "-";
    Lists result = Lists::read;
    for (ListEntry entry = paths.next(path); entry != ListEntry::end; entry = paths.next(path)) {
        if (entry == ListEntry::path && from_stdin && path == "-") {
            list_problem(steps, list, paths.number(),
                         "'-' in a list read from standard input: standard input is the list");
            result = Lists::usage_error;
            break;
        }
        if (entry == ListEntry::path) {
            give_input(steps, path, follow_links);
            continue;
        }
        result = Lists::failed;
        if (entry == ListEntry::too_long) {
            list_problem(steps, list, paths.number(),
                         "a path longer than " + std::to_string(longest_listed_path()) +
                             " bytes; passed over");
        } else if (entry == ListEntry::nul_in_line) {
            list_problem(steps, list, paths.number(),
                         "a NUL byte in the line, which no path holds (a list from find -print0 "
                         "goes with --files0-from); the rest of the list is not read");
        } else if (entry == ListEntry::empty_name) {
            list_problem(steps, list, paths.number(),
                         "an empty name (two NULs in a row); the rest of the list is not read");
        } else {
            const int error = errno;
            give_problem(steps,
                         {"cannot read ", word_in_quotes(list.name), ": ", std::strerror(error)});
        }
    }
    paths.close();
    return result;
}

// Every input in order: the paths given, then the lists'.
void walk_inputs(const CheckOptions& options, Steps& steps)
{
    for (const char* path : options.paths) {
        give_input(steps, path, options.follow_links);
    }
    if (options.paths.empty() && options.lists.empty()) {
        give_input(steps, INPUT_FILE, options.follow_links);
    }
    Lists lists = Lists::read;
    std::string path;
    for (const PathListSource& list : options.lists) {
        const Lists read = walk_list(steps, list, options.follow_links, path);
        if (read == Lists::usage_error) {
            lists = read;
            break;
        }
        if (read == Lists::failed) {
            lists = read;
        }
    }
    Step& end = steps.take();
    end.kind = Step::Kind::end;
    end.lists = lists;
    steps.give();
}

bool colours_wanted(ColourChoice choice)
{
    if (choice != ColourChoice::automatic) {
        return choice == ColourChoice::always;
    }
    const ConsoleRules rules =
        console_rules(stdout_is_terminal(), std::getenv("TERM"), std::getenv("NO_COLOR"));
    // Emacs runs M-x compile on a terminal of its own whose TERM is the
    // user's, and compilation-mode reads a coloured file name as part of it.
    return stdout_is_terminal() && rules.colours && std::getenv("INSIDE_EMACS") == nullptr;
}

// The closing count, in words without a colon so that no reader of
// diagnostics (Vim's errorformat, Emacs, VS Code's $gcc) takes it for one.
// Asked for a rejection or a total, it counts the inputs as expected too: an
// input accepted with another total is counted accepted, and not as expected.
// One write, as standard error is not buffered.
void summary(const Run& run)
{
    std::string line = std::to_string(run.inputs) + (run.inputs == 1 ? " input" : " inputs") +
                       " checked, " + std::to_string(run.accepted) + " accepted, " +
                       std::to_string(run.rejected) + " rejected, " +
                       std::to_string(run.unreadable) + " unreadable";
    if (run.options.expected.expect != Expect::accepted) {
        line += "; " + std::to_string(run.as_expected) + " as expected, " +
                std::to_string(run.inputs - run.as_expected) + " not";
    }
    line += '\n';
    std::fputs(line.c_str(), stderr);
}

}  // namespace

int check_inputs(const CheckOptions& options, const char* version)
{
    const std::string playground =
        options.playground != nullptr ? options.playground : default_playground();
    if (options.lesson != nullptr) {
        return check_lesson(options.lesson, options.format, options.paths, options.follow_links,
                            playground, options.progress);
    }
    // Thousands of inputs make many short lines: fewer, larger writes, but
    // a terminal sees each line as it comes.
    static char stdout_buffer[1 << 16];
    std::setvbuf(stdout, stdout_buffer, stdout_is_terminal() ? _IOLBF : _IOFBF,
                 sizeof stdout_buffer);
    bool colours = options.format == ReportFormat::text && colours_wanted(options.colour);
    // A console that would show the sequences as text gets none, unless asked.
    if (colours && !enable_terminal_colours() && options.colour == ColourChoice::automatic) {
        colours = false;
    }
    const ConsoleRules file_rules = console_rules(false, nullptr, std::getenv("NO_COLOR"));
    Run run{options, colours, file_rules.colours, {}, {}};
    run.html.set_playground(playground);

    // One input needs no thread: it would only add to the start.
    const bool ahead = options.paths.size() > 1 || !options.lists.empty();
    Lists lists = Lists::read;
    walk_steps(
        ahead, [&options](Steps& steps) { walk_inputs(options, steps); },
        [&run, &lists](Step& step) {
            if (step.kind == Step::Kind::input) {
                check(run, step);
            } else if (step.kind == Step::Kind::problem) {
                std::fputs(step.problem.c_str(), stderr);
            } else {
                lists = step.lists;
            }
        });
    if (options.format == ReportFormat::sarif) {
        run.report.clear();
        run.sarif.write(version, run.report);
        output_write(run.report);
    }
    if (options.format == ReportFormat::html) {
        run.report.clear();
        run.html.write(run.report);
        output_write(run.report);
    }
    if (lists == Lists::usage_error) {
        return 2;
    }
    if (options.summary) {
        summary(run);
    }
    return lists == Lists::read && run.wanted ? 0 : 1;
}

}  // namespace kelvash
