// SPDX-License-Identifier: MIT
// The playground's entry into the interpreter, compiled to WebAssembly. The
// page asks kelvash_web_about what there is, writes the statement as tf.txt
// into the in-memory file system, calls kelvash_web_run with a program's
// name, and reads back the output file and the record of the run as JSON.
#include <emscripten/emscripten.h>

#include <charconv>
#include <cstdio>
#include <cstring>

#include "output.hpp"
#include "programs.hpp"
#include "record.hpp"
#include "state.hpp"

namespace {

constexpr const char* OUTPUT_FILE = "/kelvash-output";

// A JSON text built in place: the record of the longest run is about 25 KB.
class Json {
   public:
    void raw(const char* text)
    {
        const std::size_t length = std::strlen(text);
        if (length < sizeof buffer_ - used_) {
            std::memcpy(buffer_ + used_, text, length);
            used_ += length;
        }
        buffer_[used_] = '\0';
    }
    void number(int value)
    {
        char digits[16];
        *std::to_chars(digits, digits + sizeof digits - 1, value).ptr = '\0';
        raw(digits);
    }
    void boolean(bool value)
    {
        raw(value ? "true" : "false");
    }
    // Only the table's own texts are written as strings: no character in
    // them needs escaping.
    void string(const char* text)
    {
        raw("\"");
        raw(text);
        raw("\"");
    }
    void key(const char* name)
    {
        if (used_ > 0 && buffer_[used_ - 1] != '{' && buffer_[used_ - 1] != '[') {
            raw(",");
        }
        string(name);
        raw(":");
    }
    void clear()
    {
        used_ = 0;
        buffer_[0] = '\0';
    }
    const char* text() const
    {
        return buffer_;
    }

   private:
    char buffer_[1 << 15] = {};
    std::size_t used_ = 0;
};

Json json;

void write_rejections()
{
    using kelvash::run_record;
    json.key("rejected");
    json.raw("[");
    const char* separator = "";
    const auto add = [&separator](bool when, const char* reason) {
        if (when) {
            json.raw(separator);
            json.string(reason);
            separator = ",";
        }
    };
    add(run_record.cannot_open, "cannot open");
    add(run_record.cannot_read, "cannot read");
    add(run_record.too_long, "too long");
    add(run_record.keyword_missing, "keyword missing");
    add(run_record.terminator_missing, "terminator missing");
    json.raw("]");
}

void write_step(const kelvash::ScanStep& step)
{
    json.raw("{");
    json.key("position");
    json.number(step.position);
    json.key("byte");
    json.number(step.byte);
    json.key("slot");
    json.number(step.slot);
    json.key("value");
    json.number(step.value);
    json.key("exponent");
    json.number(step.exponent);
    json.key("store_num");
    json.number(step.store_num);
    json.key("put_numresults");
    json.number(step.put_numresults);
    json.key("clear_check");
    json.number(step.clear_check);
    json.key("calculate_lenght");
    json.number(step.calculate_lenght);
    json.key("total");
    json.number(step.total);
    json.key("wrapped");
    json.boolean(step.wrapped);
    json.raw("}");
}

void write_scan()
{
    using kelvash::run_record;
    json.key("scan");
    if (!run_record.scanned) {
        json.raw("null");
        return;
    }
    json.raw("{");
    json.key("steps");
    json.raw("[");
    for (int i = 0; i < run_record.step_count; ++i) {
        if (i > 0) {
            json.raw(",");
        }
        write_step(run_record.steps[i]);
    }
    json.raw("]");
    json.key("stop");
    json.raw("{");
    json.key("position");
    json.number(run_record.stop_position);
    json.key("reason");
    json.string(run_record.stop == kelvash::Stop::line_feed ? "line feed" : "start");
    json.raw("}}");
}

void write_record(const char* program, int status)
{
    using kelvash::run_record;
    using kelvash::state;
    json.clear();
    json.raw("{");
    json.key("program");
    json.string(program);
    json.key("status");
    json.number(status);
    json.key("accepted");
    json.boolean(run_record.accepted);
    json.key("total");
    json.number(state.new_total);
    json.key("total_wrapped");
    json.boolean(run_record.total_wrapped);
    json.key("loaded");
    json.number(run_record.loaded);
    json.key("length");
    json.number(run_record.length);
    write_rejections();
    json.key("table");
    json.raw("[");
    for (int slot = 0; slot < kelvash::TABLE_SLOTS; ++slot) {
        if (slot > 0) {
            json.raw(",");
        }
        json.number(state.calculate[slot]);
    }
    json.raw("]");
    write_scan();
    json.raw("}");
}

}  // namespace

extern "C" {

// What the page needs to know of the interpreter: its programs, its files
// and its limits.
EMSCRIPTEN_KEEPALIVE const char* kelvash_web_about()
{
    using namespace kelvash;
    json.clear();
    json.raw("{");
    json.key("programs");
    json.raw("[");
    const char* separator = "";
    for (const Program& program : programs()) {
        json.raw(separator);
        separator = ",";
        json.raw("{");
        json.key("name");
        json.string(program.name);
        json.key("summary");
        json.string(program.summary);
        json.raw("}");
    }
    json.raw("]");
    json.key("input");
    json.string("tf.txt");
    json.key("output");
    json.string(OUTPUT_FILE);
    json.key("limit");
    json.number(TEXT_CAPACITY - 1);
    // The interpreter reads at most one byte past its limit.
    json.key("read_at_most");
    json.number(TEXT_CAPACITY);
    json.key("slots");
    json.number(TABLE_SLOTS);
    json.raw("}");
    return json.text();
}

// Runs one program from the initial state, as a fresh process would, with
// its output in OUTPUT_FILE byte for byte. Returns the record of the run.
EMSCRIPTEN_KEEPALIVE const char* kelvash_web_run(const char* name)
{
    using namespace kelvash;
    const Program* program = find_program(name);
    if (program == nullptr) {
        json.clear();
        json.raw("{\"error\":\"unknown program\"}");
        return json.text();
    }
    reset_state();
    keep_scan_steps(true);
    std::FILE* out = std::fopen(OUTPUT_FILE, "wb");
    if (out == nullptr) {
        json.clear();
        json.raw("{\"error\":\"cannot open the output file\"}");
        return json.text();
    }
    output_to(out);
    int status = program->run();
    if (output_flush() != 0) {
        status = 1;
    }
    std::fclose(out);
    output_to(nullptr);
    write_record(program->name, status);
    return json.text();
}
}
