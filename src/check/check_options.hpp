// SPDX-License-Identifier: MIT
// kelvash-check's command line: the options, wherever they stand among the
// paths, read in one pass into what the run needs.
#pragma once

#include <string>
#include <vector>

#include "core/columns.hpp"
#include "core/programs.hpp"
#include "report/verdict.hpp"

namespace kelvash {

enum class ColourChoice { automatic, always, never };

// How the reports are written: compiler-style diagnostics, JSON Lines, or
// GitHub Actions workflow commands, or one SARIF log; a lesson's grades also as CSV or as
// Gradescope's results.json; a class report as one HTML page, of a lesson or a plain check.
enum class ReportFormat { text, json, github, sarif, csv, gradescope, html };

// A list of paths to read: one a line, or NUL-separated.
struct PathListSource {
    const char* name;  // "-" for standard input
    char separator;    // '\n' or '\0'
};

struct CheckOptions {
    const Program* program = nullptr;  // "run" unless asked
    ReportFormat format = ReportFormat::text;
    bool steps = false;
    bool summary = false;  // a closing count on standard error
    ColourChoice colour = ColourChoice::automatic;
    Expectation expected;
    ColumnUnit column_unit = ColumnUnit::byte;  // of the text diagnostics
    std::vector<const char*> paths;             // as given, in order
    std::vector<PathListSource> lists;          // as given, in order
    // --lesson: the paths are students' folders, graded against it.
    const char* lesson = nullptr;
    // --progress: a folder of the learners' own exports from the playground,
    // one per learner, shown beside the grades (lesson/progress.hpp).
    const char* progress = nullptr;
    // --follow-links: a file picked inside a folder (a folder's tf.txt, a
    // student's answer) is read where a link leads, out of the folder too.
    bool follow_links = false;
    // --playground: the address the HTML report's links open; null for the
    // offline copy beside the package's files.
    const char* playground = nullptr;
};

// What the command line asks for beyond the options.
enum class CommandLine {
    check,  // run the checks
    help,
    version,
    lsp,          // serve an editor as a language server
    usage_error,  // `problem` says which option and why
};

// Reads argv into `options`; on a usage error, `problem` tells it.
CommandLine read_command_line(int argc, char** argv, CheckOptions& options, std::string& problem);

// The program's name, as its messages on standard error start.
inline constexpr const char* CHECK_PROGRAM = "kelvash-check";

// The usage line and the --help text.
extern const char* const CHECK_USAGE;
extern const char* const CHECK_HELP;

}  // namespace kelvash
