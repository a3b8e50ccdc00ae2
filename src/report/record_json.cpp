// SPDX-License-Identifier: MIT
#include "report/record_json.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>

#include "core/diagnosis.hpp"
#include "core/driver.hpp"
#include "core/programs.hpp"
#include "core/record.hpp"
#include "core/run.hpp"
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

// The high bit of each of the eight bytes of `word` that needs escaping or,
// with `as_text`, a look at its UTF-8. A mark may also fall on a byte past
// the first one marked, never before it: the first mark is exact.
std::uint64_t marked_bytes(std::uint64_t word, bool as_text)
{
    const auto below = [](std::uint64_t bytes, unsigned bound) {
        return (bytes - EACH_BYTE * bound) & ~bytes & HIGH_BITS;
    };
    const std::uint64_t high = as_text ? word & HIGH_BITS : 0;
    return below(word, 0x20) | below(word ^ (EACH_BYTE * '"'), 1) |
           below(word ^ (EACH_BYTE * '\\'), 1) | high;
}

// A control character as JSON writes it: \u00XX.
constexpr std::array<std::array<char, 6>, 0x20> CONTROL_ESCAPES = [] {
    constexpr char HEX[] = "0123456789abcdef";
    std::array<std::array<char, 6>, 0x20> escapes{};
    for (std::size_t byte = 0; byte < escapes.size(); ++byte) {
        escapes[byte] = {'\\', 'u', '0', '0', HEX[byte >> 4U], HEX[byte & 0xfU]};
    }
    return escapes;
}();

// Escapes `text` from `i` on to at least `stop` (a UTF-8 sequence or a word
// of eight may take a few bytes more) at `out`, which has room for six
// bytes for each byte read (a word is copied only with eight left to read,
// so its copy always has room); returns where the escaped text
// ends, and `i` where it stopped. Quotes and backslashes escaped, control
// characters as \u00XX; every other byte as it is, or with `as_text` each
// byte that is not part of well-formed UTF-8 as U+FFFD. Eight bytes are
// looked at, and copied, at a time: most need nothing.
char* escape_to(std::string_view text, std::size_t& i, std::size_t stop, bool as_text, char* out)
{
    while (i < stop) {
        if (text.size() - i >= 8) {
            const std::uint64_t word = word_at(text.data() + i);
            std::memcpy(out, &word, sizeof word);
            const std::uint64_t marks = marked_bytes(word, as_text);
            if (marks == 0) {
                i += 8;
                out += 8;
                continue;
            }
            // On to the first byte marked: the first in memory is the lowest
            // on a little-endian machine.
            if constexpr (std::endian::native == std::endian::little) {
                const auto plain = static_cast<std::size_t>(std::countr_zero(marks)) / 8;
                i += plain;
                out += plain;
            }
        }
        const auto byte = static_cast<unsigned char>(text[i]);
        const ByteKind kind = BYTE_KINDS[byte];
        if (kind == plain_byte || (kind == high_byte && !as_text)) {
            *out++ = text[i];
            i += 1;
            continue;
        }
        if (kind == high_byte) {
            const std::size_t length = utf8_sequence_length(text, i);
            if (length > 0) {
                std::memcpy(out, text.data() + i, length);
                out += length;
                i += length;
                continue;
            }
            std::memcpy(out, REPLACEMENT.data(), REPLACEMENT.size());
            out += REPLACEMENT.size();
        } else if (byte == '"' || byte == '\\') {
            out[0] = '\\';
            out[1] = text[i];
            out += 2;
        } else {
            std::memcpy(out, CONTROL_ESCAPES[byte].data(), CONTROL_ESCAPES[byte].size());
            out += CONTROL_ESCAPES[byte].size();
        }
        i += 1;
    }
    return out;
}

}  // namespace

void JsonWriter::string(std::string_view text, bool as_text)
{
    separate();
    std::size_t i = 0;
    // A byte takes at most six (\u00XX); with its quotes, a string that may
    // take the most fits in one go nearly always.
    if (char* out = room(text.size() * 6 + 2)) {
        *out++ = '"';
        out = escape_to(text, i, text.size(), as_text, out);
        *out++ = '"';
        written_to(out);
        return;
    }
    // Otherwise a part at a time, each checked as it is put.
    constexpr std::size_t PART = 256;
    put("\"");
    while (i < text.size() && !failed_) {
        char part[(PART + 8) * 6];
        const char* end = escape_to(text, i, std::min(text.size(), i + PART), as_text, part);
        put(std::string_view{part, static_cast<std::size_t>(end - part)});
    }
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
