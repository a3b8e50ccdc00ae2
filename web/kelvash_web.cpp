// SPDX-License-Identifier: MIT
// The playground's entry into the interpreter, compiled to WebAssembly: the
// page writes the statement as tf.txt into the in-memory file system, calls
// kelvash_web_run, and reads back the output file, the status and the table.
#include <emscripten/emscripten.h>

#include <cstdio>

#include "driver.hpp"
#include "dumps.hpp"
#include "output.hpp"
#include "state.hpp"

namespace {

constexpr const char* OUTPUT_FILE = "/kelvash-output";

enum Mode : int { RUN = 0, TOKENS = 1, RESET = 2 };

}  // namespace

extern "C" {

// Runs one program from the initial state, as a fresh process would, with
// its output in OUTPUT_FILE byte for byte. Returns the exit status.
EMSCRIPTEN_KEEPALIVE int kelvash_web_run(int mode)
{
    using namespace kelvash;
    reset_state();
    std::FILE* out = std::fopen(OUTPUT_FILE, "wb");
    if (out == nullptr) {
        return 1;
    }
    output_to(out);
    int status = 0;
    if (mode == TOKENS) {
        status = __Debug__TOKEN();
    } else if (mode == RESET) {
        status = run_then_reset();
    } else {
        status = run_statement();
    }
    if (output_flush() != 0) {
        status = 1;
    }
    std::fclose(out);
    output_to(nullptr);
    return status;
}

// The place-value table and how many characters the scan stepped over, as
// the last run left them.
EMSCRIPTEN_KEEPALIVE int kelvash_web_slot(int slot)
{
    using namespace kelvash;
    return slot >= 0 && slot < TABLE_SLOTS ? state.calculate[slot] : 0;
}

EMSCRIPTEN_KEEPALIVE int kelvash_web_scanned()
{
    return kelvash::state.clear_check;
}
}
