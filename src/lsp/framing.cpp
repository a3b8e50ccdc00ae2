// SPDX-License-Identifier: MIT
#include "lsp/framing.hpp"

#include <cctype>
#include <charconv>
#include <utility>

#include "core/text.hpp"

namespace kelvash::lsp {

namespace {

// The rest of a header line, after what `line` holds, without its CR LF. A
// line longer than the limit is read to its end and kept cut, which its
// caller tells as malformed.
void read_rest(std::FILE* in, std::string& line, bool& too_long)
{
    too_long = false;
    // The limit is on the line without its CR LF: one byte more is kept, for
    // the CR.
    for (int c = std::getc(in); c != EOF && c != '\n'; c = std::getc(in)) {
        if (line.size() <= MAX_HEADER_LINE) {
            line.push_back(static_cast<char>(c));
        } else {
            too_long = true;
        }
    }
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    if (line.size() > MAX_HEADER_LINE) {
        too_long = true;
        line.pop_back();
    }
}

// One header line. False at the end of the input before any byte of it.
bool read_line(std::FILE* in, std::string& line, bool& too_long)
{
    line.clear();
    too_long = false;
    const int c = std::getc(in);
    if (c == EOF) {
        return false;
    }
    if (c != '\n') {
        line.push_back(static_cast<char>(c));
        read_rest(in, line, too_long);
    }
    return true;
}

int lower(int byte)
{
    return std::tolower(static_cast<unsigned char>(byte));
}

bool equal_ignoring_case(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

// Reads and drops `count` bytes. False when the input ended first.
bool skip_bytes(std::FILE* in, std::size_t count)
{
    char chunk[4096];
    while (count > 0) {
        const std::size_t want = count < sizeof chunk ? count : sizeof chunk;
        const std::size_t got = std::fread(chunk, 1, want, in);
        if (got == 0) {
            return false;
        }
        count -= got;
    }
    return true;
}

constexpr std::string_view LENGTH_NAME = "Content-Length";

// What the lines of a header told of the body's length.
struct Length {
    std::size_t bytes = 0;
    bool given = false;     // a Content-Length line was read
    bool unusable = false;  // one was cut, or no number
};

// Notes what one header line tells of the length; returns what is wrong
// with the line, if anything.
std::string header_problem(const std::string& line, bool too_long, int lines, Length& length)
{
    const std::size_t colon = line.find(':');
    std::string_view value;
    if (colon != std::string::npos &&
        equal_ignoring_case(trim(std::string_view(line).substr(0, colon)), LENGTH_NAME)) {
        length.given = true;
        value = trim(std::string_view(line).substr(colon + 1));
        const char* const end = value.data() + value.size();
        const auto [ptr, ec] = std::from_chars(value.data(), end, length.bytes);
        // A cut line's number may have lost its last digits.
        if (too_long || value.empty() || ec != std::errc{} || ptr != end) {
            length.unusable = true;
        }
    }
    if (too_long) {
        return "a header line longer than " + std::to_string(MAX_HEADER_LINE) + " bytes";
    }
    if (lines > MAX_HEADER_LINES) {
        return "more than " + std::to_string(MAX_HEADER_LINES) + " header lines";
    }
    if (colon == std::string::npos) {
        return "a header line without ':': '" + line + "'";
    }
    if (length.given && length.unusable) {
        return "Content-Length is not a number: '" + std::string(value) + "'";
    }
    return {};
}

// Reads a header from its first line, `line`, to its empty line: notes what
// it tells of the length, and its first problem. False when the input ended
// inside it.
bool read_header(std::FILE* in, std::string& line, bool too_long, Length& length,
                 std::string& problem)
{
    for (int lines = 1;; ++lines) {
        std::string found = header_problem(line, too_long, lines, length);
        if (problem.empty()) {
            problem = std::move(found);
        }
        if (!read_line(in, line, too_long)) {
            return false;
        }
        if (line.empty() && !too_long) {
            return true;
        }
    }
}

}  // namespace

bool MessageReader::find_header(std::string& line)
{
    line.clear();
    // No letter of the name but its first is a 'c', so a match that fails
    // can only start again at the byte that failed it.
    for (int c = std::getc(in_); c != EOF; c = std::getc(in_)) {
        if (lower(c) != lower(LENGTH_NAME[line.size()])) {
            line.clear();
        }
        if (lower(c) == lower(LENGTH_NAME[line.size()])) {
            line.push_back(static_cast<char>(c));
            if (line.size() == LENGTH_NAME.size()) {
                return true;
            }
        }
    }
    return false;
}

bool MessageReader::first_line(std::string& line, bool& too_long)
{
    if (lost_) {
        if (!find_header(line)) {
            return false;
        }
        lost_ = false;
        read_rest(in_, line, too_long);
        return true;
    }
    // Blank lines between messages are no header: a message starts with a
    // line that holds something.
    do {
        if (!read_line(in_, line, too_long)) {
            return false;
        }
    } while (line.empty() && !too_long);
    return true;
}

Frame MessageReader::next(std::string& body, std::string& problem)
{
    problem.clear();
    std::string line;
    bool too_long = false;
    if (!first_line(line, too_long)) {
        return Frame::end;
    }
    // The header is read to its end whatever is wrong with it; the first
    // problem is the one told.
    Length length;
    if (!read_header(in_, line, too_long, length, problem)) {
        if (problem.empty()) {
            problem = "the input ended inside a header";
        }
        return Frame::malformed;
    }
    if (problem.empty() && !length.given) {
        problem = "a header without Content-Length";
    }
    if (!length.given || length.unusable) {
        lost_ = true;
        return Frame::malformed;
    }
    if (problem.empty() && length.bytes > MAX_BODY) {
        problem = "a body of " + std::to_string(length.bytes) + " bytes, more than the " +
                  std::to_string(MAX_BODY) + " a message may hold";
    }
    if (!problem.empty()) {
        return skip_bytes(in_, length.bytes) ? Frame::malformed : Frame::end;
    }
    body.resize(length.bytes);
    const std::size_t got = length.bytes == 0 ? 0 : std::fread(body.data(), 1, length.bytes, in_);
    if (got != length.bytes) {
        body.resize(got);
        problem = "the input ended inside a body";
        return Frame::malformed;
    }
    return Frame::message;
}

bool write_message(std::FILE* out, std::string_view body)
{
    char header[64];
    const int size =
        std::snprintf(header, sizeof header, "Content-Length: %zu\r\n\r\n", body.size());
    const auto header_size = static_cast<std::size_t>(size);
    return std::fwrite(header, 1, header_size, out) == header_size &&
           std::fwrite(body.data(), 1, body.size(), out) == body.size() && std::fflush(out) == 0;
}

}  // namespace kelvash::lsp
