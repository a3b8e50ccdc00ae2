// SPDX-License-Identifier: MIT
// kelvash-debug: the developer dumps over tf.txt of the working directory,
// every program of the table but the run itself, chosen by name.
#include <cstdio>
#include <cstring>
#include <span>
#include <string_view>

#include "core/programs.hpp"
#include "io/console.hpp"
#include "io/output.hpp"

#ifndef KELVASH_VERSION
#define KELVASH_VERSION "unknown"
#endif

namespace {

using kelvash::Program;

constexpr const char* PROGRAM = "kelvash-debug";
constexpr std::size_t NAME_COLUMN = 11;

std::span<const Program> modes()
{
    return kelvash::programs().subspan(1);
}

// A mode is any program but the first, which is kelvash's own run.
const Program* find_mode(std::string_view name)
{
    const Program* program = kelvash::find_program(name);
    return program == &kelvash::programs().front() ? nullptr : program;
}

// "tokens|reset", as the usage lines name the modes.
template <typename Write>
void mode_names(Write write)
{
    const char* separator = "";
    for (const Program& mode : modes()) {
        write(separator);
        write(mode.name);
        separator = "|";
    }
}

void help_row(const char* name, const char* summary)
{
    using namespace kelvash;
    static constexpr char spaces[] = "           ";
    const std::size_t width = std::strlen(name);
    put("  ", name);
    put_text(spaces, width < NAME_COLUMN ? NAME_COLUMN - width : 1);
    put(summary, "\n");
}

// --help and --version answer on standard output, with no colour to switch.
int answer(std::string_view option)
{
    using namespace kelvash;
    if (option == "--help") {
        put("usage: ", PROGRAM, " ");
        mode_names([](const char* text) { put(text); });
        put("\n       ", PROGRAM, " --help|--version\n\n");
        for (const Program& mode : modes()) {
            help_row(mode.name, mode.summary);
        }
        help_row("--help", "print this help and exit");
        help_row("--version", "print the version and exit");
        put("\nSet NO_COLOR to any value but the empty one to turn the colours off.\n");
    } else {
        put(PROGRAM, " ", KELVASH_VERSION, "\n");
    }
    return finish_output(PROGRAM, 0);
}

}  // namespace

int main(int argc, char** argv)
{
    using namespace kelvash;
    output_prepare();
    const std::string_view option = argc == 2 ? argv[1] : "";
    if (option == "--help" || option == "--version") {
        return answer(option);
    }
    const Program* mode = find_mode(option);
    if (mode == nullptr) {
        std::fputs("usage: kelvash-debug ", stderr);
        mode_names([](const char* text) { std::fputs(text, stderr); });
        std::fputs("\n", stderr);
        // Started by a double-click, the window would close before the line
        // could be read.
        console_hold_if_alone();
        return finish_output(PROGRAM, 2);
    }
    console_prepare();
    const int status = mode->run();
    console_hold_if_alone();
    return finish_output(PROGRAM, status);
}
