// SPDX-License-Identifier: MIT
// kelvash-check: reads its command line, then answers --help or --version,
// serves an editor (--lsp), or checks its inputs (check/checker.hpp).
#include <cstdio>
#include <string>
#include <string_view>

#include "check/check_options.hpp"
#include "check/checker.hpp"
#include "io/output.hpp"
#include "lsp/serve.hpp"

#ifndef KELVASH_VERSION
#define KELVASH_VERSION "unknown"
#endif

namespace {

using namespace kelvash;

int usage_error(std::string_view problem)
{
    std::fputs(CHECK_PROGRAM, stderr);
    std::fputs(": ", stderr);
    std::fwrite(problem.data(), 1, problem.size(), stderr);
    std::fputs("\n", stderr);
    std::fputs(CHECK_USAGE, stderr);
    std::fputs("Try 'kelvash-check --help' for more.\n", stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    output_prepare();
    CheckOptions options;
    std::string problem;
    switch (read_command_line(argc, argv, options, problem)) {
        case CommandLine::usage_error:
            return usage_error(problem);
        // Through the buffer and out at exit, as the other programs write:
        // a failure then has the same reason as theirs.
        case CommandLine::help:
            put(CHECK_USAGE, CHECK_HELP);
            return finish_output(CHECK_PROGRAM, 0);
        case CommandLine::version:
            put("kelvash-check " KELVASH_VERSION "\n");
            return finish_output(CHECK_PROGRAM, 0);
        case CommandLine::lsp:
            return lsp::serve();
        case CommandLine::check:
            break;
    }
    return finish_output(CHECK_PROGRAM, check_inputs(options, KELVASH_VERSION));
}
