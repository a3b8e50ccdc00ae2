// SPDX-License-Identifier: MIT
// The base protocol of a language server: messages framed by a header of
// "Name: value" lines, each ended by CR LF, an empty line, and a body of
// exactly Content-Length bytes.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace kelvash::lsp {

// The largest body read; a larger one is skipped, and told.
inline constexpr std::size_t MAX_BODY = 8U << 20U;  // 8 MiB
// The longest header line, and the most lines in one header.
inline constexpr std::size_t MAX_HEADER_LINE = 1024;
inline constexpr int MAX_HEADER_LINES = 32;

enum class Frame {
    message,    // the body is in `body`
    malformed,  // a header that cannot be used, or a body too large: `problem` says why
    end,        // the input ended
};

// Reads the messages of one input, one after the other.
class MessageReader {
   public:
    explicit MessageReader(std::FILE* in) : in_(in) {}

    // The next message. A header that cannot be used is read up to its empty
    // line and its body skipped, when the header tells a length that can be
    // used; when it tells none, the body's end is unknown, and the next
    // message is taken to start at the next "Content-Length" (in any letter
    // case) that the input holds.
    Frame next(std::string& body, std::string& problem);

   private:
    // Reads up to the next "Content-Length", which it leaves in `line`.
    // False at the end of the input.
    bool find_header(std::string& line);
    // The first line of the next header. False at the end of the input.
    bool first_line(std::string& line, bool& too_long);

    std::FILE* in_;
    bool lost_ = false;  // the last header told no length: where its body ends is unknown
};

// Writes `body` framed, and flushes. False when the output failed.
bool write_message(std::FILE* out, std::string_view body);

}  // namespace kelvash::lsp
