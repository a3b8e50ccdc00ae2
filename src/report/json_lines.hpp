// SPDX-License-Identifier: MIT
// kelvash-check's JSON Lines: one object per input, with the path, the
// record of the run as the playground gets it, and what the run printed.
#pragma once

#include <string>
#include <string_view>

#include "report/checked.hpp"

namespace kelvash {

// Whether `text` is well-formed UTF-8: no stray continuation byte, no
// overlong form, no surrogate, no code point past U+10FFFF, no sequence cut
// short.
bool valid_utf8(std::string_view text);

// Sets `into` to `text` as well-formed UTF-8: each byte that is not part of
// a well-formed sequence becomes U+FFFD.
void as_utf8(std::string_view text, std::string& into);

// Sets `into` to `bytes` in base64, padded with '='.
void as_base64(std::string_view bytes, std::string& into);

// Appends the line of the run that just ended, with its line feed, to
// `into`. `path` is the path as given ("-" for standard input). When the
// record does not fit, the line holds the path and an error instead.
void write_json_line(const Checked& checked, std::string_view path, std::string& into);

}  // namespace kelvash
