// SPDX-License-Identifier: MIT
#include "report/record_json.hpp"

#include <cstring>
#include <vector>

#include "core/diagnosis.hpp"
#include "core/driver.hpp"
#include "core/programs.hpp"
#include "core/record.hpp"
#include "core/run.hpp"
#include "report/json_writer.hpp"

namespace kelvash {

namespace {

// What a character is to the interpreter, by its own character classes.
const char* kind_of(unsigned char byte)
{
    if (checkdigit(byte) != 0) {
        return "digit";
    }
    if (__checkoperate(byte) != 0) {
        return "operator";
    }
    if (_check_eos(byte) != 0) {
        return "terminator";
    }
    return byte == '\n' ? "line feed" : "other";
}

void write_range(JsonWriter& json, std::string_view name, int from, int to)
{
    json.key(name);
    json.begin_array();
    json.value(from);
    json.value(to);
    json.end_array();
}

// Text of the core's diagnosis, which may hold the bytes of a path: a JSON
// string must be UTF-8.
void write_text(JsonWriter& json, std::string_view name, std::string_view text)
{
    json.key(name);
    json.text_value(text);
}

void write_fixes(JsonWriter& json, const std::vector<Fix>& fixes)
{
    json.key("fixes");
    json.begin_array();
    for (const Fix& fix : fixes) {
        json.begin_object();
        json.field("title", std::string_view(fix.title));
        json.key("edits");
        json.begin_array();
        for (const Edit& edit : fix.edits) {
            json.begin_object();
            json.field("start", edit.start);
            json.field("end", edit.end);
            json.key("insert_base64");
            json.base64_value(edit.insert);
            json.end_object();
        }
        json.end_array();
        json.end_object();
    }
    json.end_array();
}

}  // namespace

void write_diagnosis(JsonWriter& json, const Diagnosis& diagnosis)
{
    json.field("fault", diagnosis.code);
    write_text(json, "message", diagnosis.message);
    write_text(json, "hint", diagnosis.hint);
    write_fixes(json, diagnosis.fixes);
}

namespace {

// Why the run was rejected, in the order the run decides it, each with the
// core's diagnosis: "rejected" names them; "rejections" gives each as
// {reason, position, line, column, byte} (byte -1 past the end of the file),
// or as {reason, error} for a file that could not be used, and its fault,
// message, hint and fixes.
void write_rejections(JsonWriter& json, const RunRecord& r, const Subject& subject)
{
    const std::vector<Diagnosis> diagnoses = diagnose(r, subject);
    json.key("rejected");
    json.begin_array();
    for (const Diagnosis& d : diagnoses) {
        json.value(reason_name(d.reason));
    }
    json.end_array();
    json.key("rejections");
    json.begin_array();
    for (const Diagnosis& d : diagnoses) {
        json.begin_object();
        json.field("reason", reason_name(d.reason));
        if (!d.placed) {
            json.field("error", std::strerror(d.error_number));
        } else {
            json.field("position", d.place.position);
            json.field("line", d.place.line);
            json.field("column", d.place.column);
            json.field("byte", d.place.byte);
        }
        write_diagnosis(json, d);
        json.end_object();
    }
    json.end_array();
}

// The last two characters of the text, each {position, byte, kind}: what the
// terminator check looked at, and the one before it.
void write_end_of_text(JsonWriter& json, const RunRecord& r)
{
    const int length = r.length;
    json.key("last_characters");
    json.begin_array();
    for (int position = length >= 2 ? length - 2 : 0; position < length; ++position) {
        json.begin_object();
        json.field("position", position);
        const auto byte = static_cast<unsigned char>(r.text[position]);
        json.field("byte", static_cast<int>(byte));
        json.field("kind", kind_of(byte));
        json.end_object();
    }
    json.end_array();
}

// The token code and the name the token report gives it (null for none).
void write_token(JsonWriter& json, int token)
{
    json.field("token", token);
    json.key("token_label");
    if (const char* label = token_label(token)) {
        json.value(label);
    } else {
        json.null();
    }
}

void write_step(JsonWriter& json, const ScanStep& step, int output_start)
{
    json.begin_object();
    json.field("position", step.position);
    json.field("byte", static_cast<int>(step.byte));
    json.field("kind", kind_of(step.byte));
    json.field("slot", step.slot);
    json.field("value", step.value);
    json.field("exponent", step.exponent);
    json.field("store_num", step.store_num);
    json.field("put_numresults", step.put_numresults);
    json.field("clear_check", step.clear_check);
    json.field("calculate_lenght", step.calculate_lenght);
    write_token(json, step.token);
    json.field("running_total", step.running_total);
    json.field("wrapped", step.wrapped);
    write_range(json, "output", output_start, step.output_end);
    json.end_object();
}

// The scan's steps in the order taken, each with the bytes of output it
// printed as [start, end); null when the scan did not run.
void write_scan(JsonWriter& json, const RunRecord& r)
{
    json.key("scan");
    if (!r.scanned) {
        json.null();
        return;
    }
    json.begin_object();
    json.field("output_start", r.scan_output_start);
    json.key("steps");
    json.begin_array();
    int output_start = r.scan_output_start;
    for (int i = 0; i < r.step_count; ++i) {
        write_step(json, r.steps[i], output_start);
        output_start = r.steps[i].output_end;
    }
    json.end_array();
    json.field("output_end", r.scan_output_end);
    json.key("stop");
    json.begin_object();
    json.field("position", r.stop_position);
    json.field("reason", r.stop == Stop::line_feed ? "line feed" : "start");
    json.end_object();
    json.end_object();
}

}  // namespace

void write_record(JsonWriter& json, const RunRecord& r, std::string_view program, int status,
                  const Subject& subject)
{
    json.field("program", program);
    json.field("status", status);
    json.field("accepted", r.accepted);
    json.field("table_cleared", r.table_cleared);
    json.field("total", r.total);
    json.field("total_wrapped", r.total_wrapped);
    json.field("loaded", r.loaded);
    json.field("length", r.length);
    write_end_of_text(json, r);
    json.field("keyword", STATEMENT_KEYWORD);
    json.field("keyword_matched", r.keyword_matched);
    write_token(json, r.token);
    write_rejections(json, r, subject);
    json.key("table");
    json.numbers(r.table);
    write_scan(json, r);
}

void write_about(JsonWriter& json)
{
    json.key("programs");
    json.begin_array();
    for (const Program& program : programs()) {
        json.begin_object();
        json.field("name", program.name);
        json.field("summary", program.summary);
        json.end_object();
    }
    json.end_array();
    json.field("input", INPUT_FILE);
    json.field("limit", TEXT_CAPACITY - 1);
    // The interpreter reads at most one byte past its limit.
    json.field("read_at_most", TEXT_CAPACITY);
    json.field("slots", TABLE_SLOTS);
}

}  // namespace kelvash
