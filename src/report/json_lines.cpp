// SPDX-License-Identifier: MIT
#include "report/json_lines.hpp"

#include "core/record.hpp"
#include "report/json_writer.hpp"
#include "report/record_json.hpp"

namespace kelvash {

// The line is made in a buffer kept from input to input, and goes to
// `into` in one copy.
void write_json_line(const Checked& checked, std::string_view path, std::string& into)
{
    // Being static, the buffer is shared by all calls, so two threads must not be in here at once.
    static char buffer[1 << 17];  // the longest record with its output is about 60 KB
    const std::string_view path_bytes = path == "-" ? path : checked.shown;
    JsonWriter json{buffer};
    json.begin_object();
    json.key("path");
    json.text_value(path_bytes);
    // A path that is not text is also given as its bytes, for a script to
    // open it again.
    if (!valid_utf8(path_bytes)) {
        json.key("path_base64");
        json.base64_value(path_bytes);
    }
    const RunRecord& record = finish_record();
    write_record(json, record, checked.program->name, checked.status, subject_of(checked));
    Diagnosis expectation;
    if (unmet(checked, record, expectation)) {
        json.key("expectation");
        json.begin_object();
        write_diagnosis(json, expectation);
        json.end_object();
    }
    json.key("stdout_base64");
    json.base64_value(checked.printed);
    // Output that is not UTF-8 appears in base64 alone; a reader cannot count on the "stdout" key.
    if (valid_utf8(checked.printed)) {
        json.field("stdout", checked.printed);
    }
    json.end_object();
    if (json.failed()) {
        // The second writer starts over in the same buffer, so the unfinished record is
        // overwritten and none of it reaches `into`.
        JsonWriter error{buffer};
        error.begin_object();
        error.key("path");
        error.text_value(path_bytes);
        error.field("error", "the record does not fit in its buffer");
        error.end_object();
        into += error.text();
    } else {
        into += json.text();
    }
    into += '\n';
}

}  // namespace kelvash
