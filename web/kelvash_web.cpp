// SPDX-License-Identifier: MIT
// The playground's entry into the interpreter, compiled to WebAssembly. The
// page asks kelvash_web_about what there is, writes the statement as tf.txt
// into the in-memory file system, calls kelvash_web_run with a program's
// name, and reads back the output file and the record of the run as JSON.
// The page computes none of the interpreter's rules: whatever it shows of a
// run comes from this record.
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

// A JSON text built in place: the record of the longest run is about 30 KB.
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
    // Only the interpreter's own texts are written as strings: no character
    // in them needs escaping.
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
    void field(const char* name, int value)
    {
        key(name);
        number(value);
    }
    void field(const char* name, bool value)
    {
        key(name);
        boolean(value);
    }
    void field(const char* name, const char* text)
    {
        key(name);
        string(text);
    }
    void range(int first, int count)
    {
        raw("[");
        number(first);
        raw(",");
        number(count);
        raw("]");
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
    char buffer_[1 << 16] = {};
    std::size_t used_ = 0;
};

Json json;

// Where the lines of the output file of the run just made begin, to turn the
// record's output positions into line numbers.
class OutputLines {
   public:
    void read()
    {
        count_ = 0;
        std::FILE* in = std::fopen(OUTPUT_FILE, "rb");
        if (in == nullptr) {
            return;
        }
        int position = 0;
        for (int c = std::getc(in); c != EOF; c = std::getc(in)) {
            position += 1;
            if (c == '\n' && count_ < MAX_LINES) {
                line_feeds_[count_] = position;
                count_ += 1;
            }
        }
        std::fclose(in);
    }
    // The line that the output position is on: the line feeds before it.
    int line_at(int position) const
    {
        int line = 0;
        while (line < count_ && line_feeds_[line] <= position) {
            line += 1;
        }
        return line;
    }

   private:
    static constexpr int MAX_LINES = 1024;  // a run prints at most about 300
    int line_feeds_[MAX_LINES] = {};        // the position after each line feed
    int count_ = 0;
};

OutputLines output_lines;

const char* kind_of(unsigned char byte)
{
    if (kelvash::checkdigit(byte) != 0) {
        return "digit";
    }
    if (kelvash::__checkoperate(byte) != 0) {
        return "operator";
    }
    return byte == '\n' ? "line feed" : "other";
}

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

void write_step(const kelvash::ScanStep& step, int first_line, int end_line)
{
    json.raw("{");
    json.field("position", step.position);
    json.field("byte", step.byte);
    json.field("kind", kind_of(step.byte));
    json.field("slot", step.slot);
    json.field("value", step.value);
    json.field("exponent", step.exponent);
    json.field("store_num", step.store_num);
    json.field("put_numresults", step.put_numresults);
    json.field("clear_check", step.clear_check);
    json.field("calculate_lenght", step.calculate_lenght);
    json.field("total", step.total);
    json.field("wrapped", step.wrapped);
    json.key("lines");
    json.range(first_line, end_line - first_line);
    json.raw("}");
}

// The scan's steps, each with the output lines it printed ([first, count]),
// the lines printed before the scan (the keyword test's, [0, count]) and the
// first line after it (the terminator check, the token report and what
// follows).
void write_scan()
{
    using kelvash::run_record;
    json.key("scan");
    if (!run_record.scanned) {
        json.raw("null");
        return;
    }
    const int scan_first = output_lines.line_at(run_record.scan_output_start);
    json.raw("{");
    json.key("steps");
    json.raw("[");
    int line = scan_first;
    for (int i = 0; i < run_record.step_count; ++i) {
        if (i > 0) {
            json.raw(",");
        }
        const kelvash::ScanStep& step = run_record.steps[i];
        const int next = output_lines.line_at(step.output_end);
        write_step(step, line, next);
        line = next;
    }
    json.raw("]");
    json.key("stop");
    json.raw("{");
    json.field("position", run_record.stop_position);
    json.field("reason", run_record.stop == kelvash::Stop::line_feed ? "line feed" : "start");
    json.raw("}");
    json.key("keyword_lines");
    json.range(0, scan_first);
    json.field("end_line", line);
    json.raw("}");
}

void write_record(const char* program, int status)
{
    using kelvash::run_record;
    using kelvash::state;
    output_lines.read();
    json.clear();
    json.raw("{");
    json.field("program", program);
    json.field("status", status);
    json.field("accepted", run_record.accepted);
    json.field("table_cleared", run_record.table_cleared);
    json.field("total", state.new_total);
    json.field("total_wrapped", run_record.total_wrapped);
    json.field("loaded", run_record.loaded);
    json.field("length", run_record.length);
    // The last two bytes of the text, for telling why its end was refused.
    json.key("last_bytes");
    json.raw("[");
    const int from = run_record.length >= 2 ? run_record.length - 2 : 0;
    for (int i = from; i < run_record.length; ++i) {
        json.raw(i > from ? "," : "");
        json.number(kelvash::byte_at(i));
    }
    json.raw("]");
    json.field("keyword", state.print_token);
    json.field("keyword_matched", state.code);
    json.field("token", state.token);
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
        json.field("name", program.name);
        json.field("summary", program.summary);
        json.raw("}");
    }
    json.raw("]");
    json.field("input", "tf.txt");
    json.field("output", OUTPUT_FILE);
    json.field("limit", TEXT_CAPACITY - 1);
    // The interpreter reads at most one byte past its limit.
    json.field("read_at_most", TEXT_CAPACITY);
    json.field("slots", TABLE_SLOTS);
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
