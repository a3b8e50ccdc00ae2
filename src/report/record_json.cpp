// SPDX-License-Identifier: MIT
#include "report/record_json.hpp"

#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>

#include "core/diagnosis.hpp"
#include "core/driver.hpp"
#include "core/input.hpp"
#include "core/programs.hpp"
#include "core/record.hpp"
#include "report/json_lines.hpp"

namespace kelvash {

JsonWriter::JsonWriter(std::span<char> buffer) : buffer_(buffer)
{
    if (buffer_.empty()) {
        failed_ = true;
    } else {
        buffer_[0] = '\0';
    }
}

void JsonWriter::fail()
{
    failed_ = true;
    buffer_[0] = '\0';
}

void JsonWriter::open(char bracket)
{
    separate();
    if (depth_ == MAX_DEPTH) {
        failed_ = true;
        return;
    }
    has_member_[depth_] = false;
    depth_ += 1;
    put(std::string_view{&bracket, 1});
}

void JsonWriter::close(char bracket)
{
    if (depth_ == 0) {
        failed_ = true;
        return;
    }
    depth_ -= 1;
    put(std::string_view{&bracket, 1});
}

void JsonWriter::begin_object()
{
    open('{');
}

void JsonWriter::end_object()
{
    close('}');
}

void JsonWriter::begin_array()
{
    open('[');
}

void JsonWriter::end_array()
{
    close(']');
}

void JsonWriter::value(int number)
{
    separate();
    constexpr std::size_t widest = 11;  // -2147483648
    if (char* out = room(widest)) {
        written_to(std::to_chars(out, out + widest, number).ptr);
        return;
    }
    char digits[widest];
    const char* end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    put(std::string_view{digits, static_cast<std::size_t>(end - digits)});
}

void JsonWriter::value(bool flag)
{
    separate();
    put(flag ? "true" : "false");
}

namespace {

// What a byte of a string is to JSON: itself, a byte to escape, or the first
// of a UTF-8 sequence (itself too, unless the string must be made text).
enum ByteKind : unsigned char { plain_byte, escaped_byte, high_byte };

constexpr std::array<ByteKind, 256> BYTE_KINDS = [] {
    std::array<ByteKind, 256> kinds{};
    for (std::size_t byte = 0; byte < kinds.size(); ++byte) {
        if (byte < 0x20 || byte == '"' || byte == '\\') {
            kinds[byte] = escaped_byte;
        } else if (byte >= 0x80) {
            kinds[byte] = high_byte;
        }
    }
    return kinds;
}();

constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";  // U+FFFD

// Straight into a buffer known to have room.
struct Direct {
    char* out;
    void bytes(std::string_view piece)
    {
        std::memcpy(out, piece.data(), piece.size());
        out += piece.size();
    }
};

// Quotes and backslashes escaped, control characters as \u00XX; every other
// byte as it is, or with `as_text` each byte that is not part of well-formed
// UTF-8 as U+FFFD. Runs of bytes that need neither go in one piece.
// Whether none of the eight bytes at `at` needs escaping, nor, with
// `as_text`, a look at its UTF-8.
bool plain_word(const char* at, bool as_text)
{
    const std::uint64_t word = word_at(at);
    return !has_byte_below(word, 0x20) && !has_byte_below(word ^ (EACH_BYTE * '"'), 1) &&
           !has_byte_below(word ^ (EACH_BYTE * '\\'), 1) && !(as_text && (word & HIGH_BITS) != 0);
}

template <typename Sink>
void escape(std::string_view text, bool as_text, Sink& sink)
{
    static constexpr char HEX[] = "0123456789abcdef";
    std::size_t plain = 0;
    for (std::size_t i = 0; i < text.size();) {
        // Most bytes need nothing: eight at a time.
        if (text.size() - i >= 8 && plain_word(text.data() + i, as_text)) {
            i += 8;
            continue;
        }
        const auto byte = static_cast<unsigned char>(text[i]);
        const ByteKind kind = BYTE_KINDS[byte];
        if (kind == plain_byte || (kind == high_byte && !as_text)) {
            i += 1;
            continue;
        }
        if (kind == high_byte) {
            const std::size_t length = utf8_sequence_length(text, i);
            if (length > 0) {
                i += length;
                continue;
            }
        }
        sink.bytes(text.substr(plain, i - plain));
        if (kind == high_byte) {
            sink.bytes(REPLACEMENT);
        } else if (byte == '"' || byte == '\\') {
            const char escaped[2] = {'\\', text[i]};
            sink.bytes(std::string_view{escaped, 2});
        } else {
            const char escaped[6] = {'\\', 'u', '0', '0', HEX[byte >> 4U], HEX[byte & 0xfU]};
            sink.bytes(std::string_view{escaped, 6});
        }
        i += 1;
        plain = i;
    }
    sink.bytes(text.substr(plain));
}

}  // namespace

struct JsonWriter::Piecewise {
    JsonWriter& json;
    void bytes(std::string_view piece)
    {
        json.put(piece);
    }
};

void JsonWriter::string(std::string_view text, bool as_text)
{
    separate();
    // A byte takes at most six (\u00XX); with its quotes, a string that may
    // take the most fits in one go nearly always.
    if (char* out = room(text.size() * 6 + 2)) {
        Direct direct{out};
        *direct.out++ = '"';
        escape(text, as_text, direct);
        *direct.out++ = '"';
        written_to(direct.out);
        return;
    }
    Piecewise piecewise{*this};
    put("\"");
    escape(text, as_text, piecewise);
    put("\"");
}

void JsonWriter::value(std::string_view text)
{
    string(text, false);
}

void JsonWriter::text_value(std::string_view bytes)
{
    string(bytes, true);
}

void JsonWriter::base64_value(std::string_view bytes)
{
    separate();
    const std::size_t length = (bytes.size() + 2) / 3 * 4;
    char* out = room(length + 2);
    if (out == nullptr) {
        if (!failed_) {
            fail();
        }
        return;
    }
    *out++ = '"';
    out = base64_to(bytes, out);
    *out++ = '"';
    written_to(out);
}

void JsonWriter::numbers(std::span<const int> values)
{
    // The most a number takes, with its comma, the brackets and a comma
    // before them.
    constexpr std::size_t widest = 12;
    if (failed_ || buffer_.size() - used_ <= values.size() * widest + 3) {
        begin_array();
        for (const int value : values) {
            this->value(value);
        }
        end_array();
        return;
    }
    separate();
    char* out = buffer_.data() + used_;
    *out++ = '[';
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) {
            *out++ = ',';
        }
        // Most slots of the table are 0.
        if (values[i] == 0) {
            *out++ = '0';
        } else {
            out = std::to_chars(out, out + widest, values[i]).ptr;
        }
    }
    *out++ = ']';
    written_to(out);
}

void JsonWriter::null()
{
    separate();
    put("null");
}

const char* JsonWriter::c_str() const
{
    return failed_ ? "" : buffer_.data();
}

std::string_view JsonWriter::text() const
{
    return failed_ ? std::string_view{} : std::string_view{buffer_.data(), used_};
}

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
