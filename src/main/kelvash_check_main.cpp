// SPDX-License-Identifier: MIT
// kelvash-check: runs a program of the table over many inputs in one process
// and tells for each whether it was accepted, where it was rejected and why,
// as compiler-style diagnostics or as JSON Lines, with an exit status that a
// script can test. The runs' own output is kept in memory, never shown.
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "core/input.hpp"
#include "core/programs.hpp"
#include "core/record.hpp"
#include "core/state.hpp"
#include "io/console.hpp"
#include "io/output.hpp"
#include "lsp/server.hpp"
#include "report/checked.hpp"
#include "report/diagnostics.hpp"
#include "report/input_path.hpp"
#include "report/json_lines.hpp"
#include "report/verdict.hpp"

#ifndef KELVASH_VERSION
#define KELVASH_VERSION "unknown"
#endif

namespace {

using namespace kelvash;

constexpr const char* PROGRAM = "kelvash-check";
constexpr const char* USAGE = "usage: kelvash-check [OPTIONS] [PATH...]\n";

// ------------------------------------------------------------- the writer

// The checker's own standard output, through stdio; the first failed write
// is kept to be told at exit.
int write_failure = 0;

void out(std::string_view text)
{
    if (!text.empty() && std::fwrite(text.data(), 1, text.size(), stdout) != text.size() &&
        write_failure == 0) {
        write_failure = errno != 0 ? errno : EIO;
    }
}

// ------------------------------------------------------------ the options

enum class ColourChoice { automatic, always, never };

struct Options {
    const Program* program = nullptr;
    bool json = false;
    bool steps = false;
    ColourChoice colour = ColourChoice::automatic;
    Expectation expected;
    const char* files_from = nullptr;
};

bool starts_with(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

bool parse_total(std::string_view text, int& total)
{
    long long value = 0;
    const char* const end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc{} || ptr != end || value < -2147483648LL || value > 2147483647LL) {
        return false;
    }
    total = static_cast<int>(value);
    return true;
}

int usage_error(std::string_view problem)
{
    std::fputs(PROGRAM, stderr);
    std::fputs(": ", stderr);
    std::fwrite(problem.data(), 1, problem.size(), stderr);
    std::fputs("\n", stderr);
    std::fputs(USAGE, stderr);
    std::fputs("Try 'kelvash-check --help' for more.\n", stderr);
    return 2;
}

// An option is any argument that starts with '-', up to a "--" of its own;
// "-" alone is standard input.
bool is_option(std::string_view arg)
{
    return starts_with(arg, "-") && arg != "-" && arg != "--";
}

std::string parse_colour(std::string_view value, bool has_value, Options& options)
{
    if (!has_value || value == "always") {
        options.colour = ColourChoice::always;
    } else if (value == "never") {
        options.colour = ColourChoice::never;
    } else if (value == "auto") {
        options.colour = ColourChoice::automatic;
    } else {
        return "--color takes auto, always or never, not '" + std::string(value) + "'";
    }
    return {};
}

std::string parse_expect(std::string_view name, std::string_view value, Options& options,
                         bool& expect_given)
{
    if (expect_given) {
        return "only one of --expect and --expect-total";
    }
    expect_given = true;
    if (name == "--expect-total") {
        options.expected.expect = Expect::total;
        if (!parse_total(value, options.expected.total)) {
            return "--expect-total takes a 32-bit integer, not '" + std::string(value) + "'";
        }
    } else if (value == "accepted") {
        options.expected.expect = Expect::accepted;
    } else if (value == "rejected") {
        options.expected.expect = Expect::rejected;
    } else {
        return "--expect takes accepted or rejected, not '" + std::string(value) + "'";
    }
    return {};
}

// Reads one option into `options`. Returns the problem, or empty when it is
// a good one.
std::string parse_option(std::string_view arg, Options& options, bool& expect_given)
{
    const std::size_t equals = arg.find('=');
    const std::string_view name = arg.substr(0, equals);
    const bool has_value = equals != std::string_view::npos;
    const std::string_view value = has_value ? arg.substr(equals + 1) : std::string_view();
    if (name == "--json" && !has_value) {
        options.json = true;
    } else if (name == "--steps" && !has_value) {
        options.steps = true;
    } else if (name == "--color" || name == "--colour") {
        return parse_colour(value, has_value, options);
    } else if (name == "--program" && has_value) {
        options.program = find_program(value);
        if (options.program == nullptr) {
            return "no program named '" + std::string(value) + "' (run, tokens or reset)";
        }
    } else if ((name == "--expect" || name == "--expect-total") && has_value) {
        return parse_expect(name, value, options, expect_given);
    } else if (name == "--lsp") {
        return "--lsp takes no other argument";
    } else if (name == "--files-from" && has_value && !value.empty()) {
        options.files_from = value.data();
    } else {
        return "unknown option '" + std::string(arg) + "'";
    }
    return {};
}

// ------------------------------------------------------------ the run

// Whether the diagnostics are in colour.
bool colours = false;

struct Run {
    const Options& options;
    bool run_colours;    // of the runs' output: as kelvash writes to a file
    std::string file;    // reused from input to input
    std::string report;  // reused from input to input
    bool wanted = true;  // every input so far is as --expect asks
};

void check(Run& run, std::string_view arg)
{
    Checked checked;
    checked.program = run.options.program;
    reset_state();
    keep_scan_steps(run.options.steps);
    if (arg == "-") {
        checked.shown = "<stdin>";
        input_from_standard_input();
    } else {
        file_of(arg, run.file, checked.from_folder);
        checked.shown = run.file;
        input_from_file(run.file.c_str());
    }
    output_to_memory();
    output_colours(run.run_colours);
    checked.status = checked.program->run();
    checked.printed = output_held();
    input_from_file(INPUT_FILE);

    const Verdict found = verdict();
    checked.unreadable = found == Verdict::unreadable;
    checked.rejected = found != Verdict::accepted;
    run.wanted = run.wanted && as_expected(found, run_record.total, run.options.expected);
    run.report.clear();
    if (run.options.json) {
        write_json_line(checked, arg, run.report);
    } else {
        write_diagnostics(checked, colours, run.report);
    }
    out(run.report);
}

// Paths one a line, from a file or "-" for standard input; a CR before the
// line feed is not part of the path.
bool check_listed(Run& run, const char* list)
{
    const bool from_stdin = std::strcmp(list, "-") == 0;
    std::FILE* in = from_stdin ? stdin : std::fopen(list, "r");
    if (in == nullptr) {
        std::fprintf(stderr, "%s: cannot open '%s': %s\n", PROGRAM, list, std::strerror(errno));
        return false;
    }
    std::string line;
    for (int c = std::getc(in);; c = std::getc(in)) {
        if (c == EOF || c == '\n') {
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            if (!line.empty()) {
                check(run, line);
            }
            line.clear();
            if (c == EOF) {
                break;
            }
        } else {
            line.push_back(static_cast<char>(c));
        }
    }
    const bool read = std::ferror(in) == 0;
    if (!read) {
        std::fprintf(stderr, "%s: cannot read '%s'\n", PROGRAM, list);
    }
    if (!from_stdin) {
        std::fclose(in);
    }
    return read;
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

int help()
{
    out(USAGE);
    out("\n"
        "Runs each PATH as kelvash runs tf.txt, in one process, and tells whether it was\n"
        "accepted, or where and why it was rejected. A PATH is a file, a folder (its\n"
        "tf.txt) or - (standard input); with none, ./tf.txt.\n"
        "\n"
        "  --json                 one JSON object per input (JSON Lines)\n"
        "  --steps                with --json, the steps of the number scan too\n"
        "  --program=NAME         run, tokens or reset (default: run)\n"
        "  --expect=accepted      status 0 only when every input is accepted (default)\n"
        "  --expect=rejected      status 0 only when every input is rejected\n"
        "  --expect-total=N       status 0 only when every input is accepted with total N\n"
        "  --files-from=FILE      also check the paths listed in FILE, one a line (- for\n"
        "                         standard input)\n"
        "  --color=WHEN           auto (default: on a terminal), always or never\n"
        "  --lsp                  serve an editor as a language server on standard\n"
        "                         input and output (alone)\n"
        "  --help                 print this help and exit\n"
        "  --version              print the version and exit\n"
        "\n"
        "Exit status: 0 as expected, 1 otherwise or when an input could not be read,\n"
        "2 for a usage error. NO_COLOR set and not empty turns colours off.\n");
    return 0;
}

// At exit: what could not be written is told on standard error.
int finish(int status)
{
    errno = 0;
    if (std::fflush(stdout) != 0 && write_failure == 0) {
        write_failure = errno != 0 ? errno : EIO;
    }
    if (std::ferror(stdout) != 0 && write_failure == 0) {
        write_failure = EIO;
    }
    errno = 0;
    if (std::fclose(stdout) != 0 && write_failure == 0) {
        write_failure = errno != 0 ? errno : EIO;
    }
    if (write_failure == 0) {
        return status;
    }
    std::fprintf(stderr, "%s: write error: %s\n", PROGRAM, std::strerror(write_failure));
    return 1;
}

// Reads the options, wherever they stand among the paths. Returns the exit
// status when the program ends here (help, version, a usage error), else -1.
int parse_arguments(int argc, char** argv, Options& options, bool& paths_given)
{
    bool expect_given = false;
    bool options_end = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (!options_end && arg == "--") {
            options_end = true;
            continue;
        }
        if (options_end || !is_option(arg)) {
            paths_given = true;
            continue;
        }
        if (arg == "--version") {
            out(PROGRAM);
            out(" " KELVASH_VERSION "\n");
            return finish(0);
        }
        if (arg == "--help") {
            return finish(help());
        }
        const std::string problem = parse_option(arg, options, expect_given);
        if (!problem.empty()) {
            return usage_error(problem);
        }
    }
    if (options.steps && !options.json) {
        return usage_error("--steps goes with --json");
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv)
{
    output_prepare();
    // A language server for an editor, on standard input and output.
    if (argc >= 2 && std::string_view(argv[1]) == "--lsp") {
        if (argc > 2) {
            return usage_error("--lsp takes no other argument");
        }
        return lsp::serve();
    }
    Options options;
    options.program = &programs().front();
    bool paths_given = false;
    const int ended = parse_arguments(argc, argv, options, paths_given);
    if (ended >= 0) {
        return ended;
    }
    // Thousands of inputs make many short lines: fewer, larger writes, but
    // a terminal sees each line as it comes.
    static char stdout_buffer[1 << 16];
    std::setvbuf(stdout, stdout_buffer, stdout_is_terminal() ? _IOLBF : _IOFBF,
                 sizeof stdout_buffer);
    colours = !options.json && colours_wanted(options.colour);
    // A console that would show the sequences as text gets none, unless asked.
    if (colours && !enable_terminal_colours() && options.colour == ColourChoice::automatic) {
        colours = false;
    }
    const ConsoleRules file_rules = console_rules(false, nullptr, std::getenv("NO_COLOR"));
    Run run{options, file_rules.colours, {}, {}};

    bool options_end = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (!options_end && arg == "--") {
            options_end = true;
        } else if (options_end || !is_option(arg)) {
            check(run, arg);
        }
    }
    bool lists_read = true;
    if (options.files_from != nullptr) {
        lists_read = check_listed(run, options.files_from);
    } else if (!paths_given) {
        check(run, "tf.txt");
    }
    return finish(lists_read && run.wanted ? 0 : 1);
}
