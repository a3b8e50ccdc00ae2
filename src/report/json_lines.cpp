// SPDX-License-Identifier: MIT
#include "report/json_lines.hpp"

#include <array>
#include <cstring>

#include "report/record_json.hpp"

namespace kelvash {

Utf8Start utf8_start(std::string_view text, std::size_t i)
{
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t more = 0;
    unsigned low = 0x80;
    unsigned high = 0xBF;
    if (lead < 0x80) {
        return {1, 1};
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        more = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        more = 2;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        more = 3;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return {0, 1};
    }
    std::size_t fitting = 1;
    for (std::size_t k = 1; k <= more && i + k < text.size(); ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if (next < (k == 1 ? low : 0x80U) || next > (k == 1 ? high : 0xBFU)) {
            break;
        }
        fitting += 1;
    }
    return {fitting, more + 1};
}

std::size_t utf8_sequence_length(std::string_view text, std::size_t i)
{
    const Utf8Start start = utf8_start(text, i);
    return start.fitting == start.length ? start.length : 0;
}

bool valid_utf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        // Most of what is checked is ASCII, eight bytes at a time.
        if (text.size() - i >= 8 && ascii_word(text.data() + i)) {
            i += 8;
            continue;
        }
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            i += 1;
            continue;
        }
        const std::size_t length = utf8_sequence_length(text, i);
        if (length == 0) {
            return false;
        }
        i += length;
    }
    return true;
}

// A path need not be text, but a JSON string must be.
void as_utf8(std::string_view text, std::string& into)
{
    into.clear();
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = utf8_sequence_length(text, i);
        if (length == 0) {
            into += "\xEF\xBF\xBD";
            i += 1;
        } else {
            into += text.substr(i, length);
            i += length;
        }
    }
}

namespace {

constexpr char BASE64_DIGITS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

using Base64Pairs = std::array<std::array<char, 2>, 4096>;

// The two digits of every twelve bits: three bytes are then two look-ups.
// Not constexpr on purpose: made once at run time, the table takes no room
// in the program's image, where its 8 KiB would be most of the
// playground's WebAssembly once gzipped.
Base64Pairs make_base64_pairs()
{
    Base64Pairs pairs{};
    for (std::size_t bits = 0; bits < pairs.size(); ++bits) {
        pairs[bits] = {BASE64_DIGITS[bits >> 6U], BASE64_DIGITS[bits & 63U]};
    }
    return pairs;
}

const Base64Pairs& base64_pairs()
{
    static const Base64Pairs pairs = make_base64_pairs();
    return pairs;
}

}  // namespace

char* base64_to(std::string_view bytes, char* out)
{
    const auto byte = [&bytes](std::size_t i) {
        return static_cast<unsigned>(static_cast<unsigned char>(bytes[i]));
    };
    const Base64Pairs& pairs = base64_pairs();
    std::size_t i = 0;
    for (; bytes.size() - i >= 3; i += 3) {
        const unsigned value = byte(i) << 16U | byte(i + 1) << 8U | byte(i + 2);
        std::memcpy(out, pairs[value >> 12U].data(), 2);
        std::memcpy(out + 2, pairs[value & 4095U].data(), 2);
        out += 4;
    }
    const std::size_t left = bytes.size() - i;
    if (left > 0) {
        const unsigned value = byte(i) << 16U | (left > 1 ? byte(i + 1) << 8U : 0U);
        out[0] = BASE64_DIGITS[(value >> 18U) & 63U];
        out[1] = BASE64_DIGITS[(value >> 12U) & 63U];
        out[2] = left > 1 ? BASE64_DIGITS[(value >> 6U) & 63U] : '=';
        out[3] = '=';
        out += 4;
    }
    return out;
}

void as_base64(std::string_view bytes, std::string& into)
{
    into.resize((bytes.size() + 2) / 3 * 4);
    base64_to(bytes, into.data());
}

// The line is made in a buffer kept from input to input, and goes to
// `into` in one copy.
void write_json_line(const Checked& checked, std::string_view path, std::string& into)
{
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
    if (valid_utf8(checked.printed)) {
        json.field("stdout", checked.printed);
    }
    json.end_object();
    if (json.failed()) {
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
