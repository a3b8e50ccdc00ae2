// SPDX-License-Identifier: MIT
// Places in a document as a client names them: a line from 0, and a
// character counted in UTF-16 code units (the protocol's default) or in
// bytes of UTF-8, as agreed at initialize. Lines end at a LF, a CR LF or a
// lone CR, as the protocol counts them.
#pragma once

#include <string_view>

namespace kelvash::lsp {

enum class Encoding { utf16, utf8 };

struct Position {
    int line = 0;
    int character = 0;
};

// The position of the byte at `offset` of `text` (at most its size). An
// offset inside a UTF-8 sequence is taken as the start of that sequence.
Position position_of(std::string_view text, int offset, Encoding encoding);

// The byte offset of `position`: a character past its line's end is the
// line's end, a line past the last is the end of the text.
int offset_of(std::string_view text, Position position, Encoding encoding);

}  // namespace kelvash::lsp
