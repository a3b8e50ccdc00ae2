// SPDX-License-Identifier: MIT
// The one entry of a front end into the interpreter: a program of the table
// run over an input from the initial state, with its output held in memory,
// as a fresh process of kelvash would run it. Only this entry sets up the
// interpreter's state and input for a front end, and puts them back after.
#pragma once

#include <cstdio>
#include <string_view>

#include "core/programs.hpp"
#include "core/record.hpp"
#include "core/text.hpp"  // INPUT_FILE, the name of the input

namespace kelvash {

// What a run reads. The run opens `path` as kelvash opens tf.txt, unless the
// front end already holds what the file gave: its bytes, a stream it opened,
// or the reason it could not open it. Whatever the input, the run's reports
// name tf.txt, as kelvash's do.
struct RunInput {
    enum class From {
        file,            // `path`, opened by the run
        standard_input,  // the process's own
        bytes,           // `bytes`, delivered as a file holding them; every opening reads them
        stream,          // `stream` at the first opening, which the run closes; `path` after
        unopened,        // `error` (an errno) told at the first opening; `path` after
    };
    From from = From::file;
    int error = 0;
    const char* path = INPUT_FILE;
    std::string_view bytes;
    std::FILE* stream = nullptr;

    static RunInput file(const char* path)
    {
        return {From::file, 0, path, {}, nullptr};
    }
    static RunInput standard_input()
    {
        return {From::standard_input, 0, nullptr, {}, nullptr};
    }
    static RunInput held(std::string_view bytes)
    {
        return {From::bytes, 0, INPUT_FILE, bytes, nullptr};
    }
    static RunInput opened(const char* path, std::FILE* in)
    {
        return {From::stream, 0, path, {}, in};
    }
    static RunInput unopened(const char* path, int error)
    {
        return {From::unopened, error, path, {}, nullptr};
    }
};

// What a front end keeps of a run beyond its outcome.
struct RunKept {
    bool steps = false;    // every step of the number scan, in the record
    bool colours = false;  // the colour sequences, in the output
};

// What a run came to. The views hold until the next run.
struct RunResult {
    int status = 0;                     // the program's exit status
    std::string_view printed;           // its standard output, byte for byte
    std::string_view text;              // the text buffer as the run left it, up to its first NUL
    const RunRecord* record = nullptr;  // finished (finish_record)
};

// Runs `program` over `input`. The bytes of a held input must outlive the
// call. Afterwards the input is tf.txt again and the scan's steps are no
// longer kept; the output stays held in memory.
RunResult run_over(const Program& program, const RunInput& input, RunKept kept);

}  // namespace kelvash
