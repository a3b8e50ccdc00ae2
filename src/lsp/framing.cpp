// SPDX-License-Identifier: MIT
#include "lsp/framing.hpp"

#include <cctype>
#include <charconv>

#include "core/text.hpp"

namespace kelvash::lsp {

namespace {

// One header line without its CR LF. False at the end of the input before
// any byte of it. A line longer than the limit is read to its end and kept
// cut, which its caller tells as malformed.
bool read_line(std::FILE* in, std::string& line, bool& too_long)
{
    line.clear();
    too_long = false;
    int c = std::getc(in);
    if (c == EOF) {
        return false;
    }
    // The limit is on the line without its CR LF: one byte more is kept, for
    // the CR.
    for (; c != EOF && c != '\n'; c = std::getc(in)) {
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
    return true;
}

bool equal_ignoring_case(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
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

// Reads one header line into `length`; returns what is wrong with it, if
// anything.
std::string header_problem(const std::string& line, bool too_long, int lines, std::size_t& length,
                           bool& length_given)
{
    const std::size_t colon = line.find(':');
    if (too_long) {
        return "a header line longer than " + std::to_string(MAX_HEADER_LINE) + " bytes";
    }
    if (lines > MAX_HEADER_LINES) {
        return "more than " + std::to_string(MAX_HEADER_LINES) + " header lines";
    }
    if (colon == std::string::npos) {
        return "a header line without ':': '" + line + "'";
    }
    if (!equal_ignoring_case(trim(std::string_view(line).substr(0, colon)), "Content-Length")) {
        return {};
    }
    length_given = true;
    const std::string_view value = trim(std::string_view(line).substr(colon + 1));
    const char* const end = value.data() + value.size();
    const auto [ptr, ec] = std::from_chars(value.data(), end, length);
    if (value.empty() || ec != std::errc{} || ptr != end) {
        return "Content-Length is not a number: '" + std::string(value) + "'";
    }
    return {};
}

}  // namespace

Frame read_message(std::FILE* in, std::string& body, std::string& problem)
{
    problem.clear();
    std::string line;
    bool too_long = false;
    bool length_given = false;
    std::size_t length = 0;
    int lines = 0;
    // Blank lines between messages are no header: a message starts with a
    // line that holds something.
    do {
        if (!read_line(in, line, too_long)) {
            return Frame::end;
        }
    } while (line.empty() && !too_long);
    // The header is read to its end whatever is wrong with it; the first
    // problem is the one told.
    for (;;) {
        lines += 1;
        if (problem.empty()) {
            problem = header_problem(line, too_long, lines, length, length_given);
        }
        if (!read_line(in, line, too_long)) {
            if (problem.empty()) {
                problem = "the input ended inside a header";
            }
            return Frame::malformed;
        }
        if (line.empty() && !too_long) {
            break;
        }
    }
    if (problem.empty() && !length_given) {
        problem = "a header without Content-Length";
    }
    if (!problem.empty()) {
        return Frame::malformed;
    }
    if (length > MAX_BODY) {
        problem = "a body of " + std::to_string(length) + " bytes, more than the " +
                  std::to_string(MAX_BODY) + " a message may hold";
        return skip_bytes(in, length) ? Frame::malformed : Frame::end;
    }
    body.resize(length);
    const std::size_t got = length == 0 ? 0 : std::fread(body.data(), 1, length, in);
    if (got != length) {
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
