// SPDX-License-Identifier: MIT
// The playground's entry into the interpreter, compiled to WebAssembly. The
// page asks kelvash_web_about what there is, writes the statement as the
// input file (kelvash_web_input; the files are in memory_files.cpp), calls
// kelvash_web_run with a program's name, and reads back the output file
// (kelvash_web_output) and the record of the run as JSON. The page computes
// none of the interpreter's rules: whatever it shows of a run comes from this
// record.
#include <emscripten/emscripten.h>

#include <cstdio>

#include "core/programs.hpp"
#include "core/record.hpp"
#include "core/run.hpp"
#include "memory_files.hpp"
#include "report/record_json.hpp"

namespace {

using kelvash::web::OUTPUT_FILE;

// The record of the longest run is about 35 KB.
char json_buffer[1 << 16];

const char* error(const char* what)
{
    kelvash::JsonWriter json{json_buffer};
    json.begin_object();
    json.field("error", what);
    json.end_object();
    return json.c_str();
}

// The document, or an error in its place when it did not fit.
const char* finished(const kelvash::JsonWriter& json)
{
    return json.failed() ? error("the record does not fit in its buffer") : json.c_str();
}

}  // namespace

extern "C" {

// What the page needs to know of the interpreter: its programs, its files
// and its limits.
EMSCRIPTEN_KEEPALIVE const char* kelvash_web_about()
{
    kelvash::JsonWriter json{json_buffer};
    json.begin_object();
    kelvash::write_about(json);
    json.field("output", OUTPUT_FILE);
    // Links carry it, so that a page can tell a link made by another version.
    json.field("version", KELVASH_VERSION);
    json.end_object();
    return finished(json);
}

// Runs one program from the initial state, as a fresh process would, with
// its output in OUTPUT_FILE byte for byte. Returns the record of the run.
EMSCRIPTEN_KEEPALIVE const char* kelvash_web_run(const char* name)
{
    using namespace kelvash;
    const Program* program = find_program(name);
    if (program == nullptr) {
        return error("unknown program");
    }
    std::FILE* out = std::fopen(OUTPUT_FILE, "wb");
    if (out == nullptr) {
        return error("cannot open the output file");
    }
    // Colours as the writer starts with them: the page draws them.
    const RunResult run =
        run_over(*program, RunInput::file(INPUT_FILE), {.steps = true, .colours = true});
    int status = run.status;
    if (std::fwrite(run.printed.data(), 1, run.printed.size(), out) != run.printed.size()) {
        status = 1;
    }
    std::fclose(out);
    JsonWriter json{json_buffer};
    json.begin_object();
    write_record(json, *run.record, program->name, status);
    json.end_object();
    return finished(json);
}

// Where the page writes the `size` bytes of the input file.
EMSCRIPTEN_KEEPALIVE unsigned char* kelvash_web_input(int size)
{
    return kelvash::web::set_input(static_cast<std::size_t>(size));
}

// The output file of the last run: its bytes, and how many.
EMSCRIPTEN_KEEPALIVE const unsigned char* kelvash_web_output()
{
    return kelvash::web::output().data();
}

EMSCRIPTEN_KEEPALIVE int kelvash_web_output_size()
{
    return static_cast<int>(kelvash::web::output().size());
}
}
