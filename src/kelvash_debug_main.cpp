// SPDX-License-Identifier: MIT
// kelvash-debug: the developer dumps over tf.txt of the working directory.
//
//   kelvash-debug tokens   the token dump
//   kelvash-debug reset    the run without its total line, then the reset dump
#include <cstdio>
#include <cstring>

#include "console.hpp"
#include "driver.hpp"
#include "dumps.hpp"
#include "output.hpp"

#ifndef KELVASH_VERSION
#define KELVASH_VERSION "unknown"
#endif

namespace {

constexpr const char* PROGRAM = "kelvash-debug";

// --help and --version answer on standard output, with no colour to switch.
int answer(const char* option)
{
    using namespace kelvash;
    if (std::strcmp(option, "--help") == 0) {
        put("usage: kelvash-debug tokens   print the tokens of tf.txt, left to right\n"
            "       kelvash-debug reset    run tf.txt, then print the total and the place-value "
            "table\n");
    } else {
        put(PROGRAM, " ", KELVASH_VERSION, "\n");
    }
    return finish_output(PROGRAM, 0);
}

}  // namespace

int main(int argc, char** argv)
{
    using namespace kelvash;
    const char* mode = argc == 2 ? argv[1] : "";
    if (std::strcmp(mode, "--help") == 0 || std::strcmp(mode, "--version") == 0) {
        return answer(mode);
    }
    const bool tokens = std::strcmp(mode, "tokens") == 0;
    if (!tokens && std::strcmp(mode, "reset") != 0) {
        std::fprintf(stderr, "usage: %s tokens|reset\n", PROGRAM);
        return 2;
    }
    console_prepare();
    const int status = tokens ? __Debug__TOKEN() : run_then_reset();
    console_hold_if_alone();
    return finish_output(PROGRAM, status);
}
