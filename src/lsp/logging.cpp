// SPDX-License-Identifier: MIT
#include "lsp/logging.hpp"

#include <cstdio>
#include <string>

namespace kelvash::lsp {

void log_line(std::string_view text)
{
    std::string shown = "kelvash-check --lsp: ";
    for (const char c : text) {
        // Where char is signed, bytes from 0x80 up would be negative without the cast, so below
        // 0x20, and UTF-8 text would be escaped. A tab becomes \x09.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned>(byte));
            shown += escape;
        } else {
            shown += c;
        }
    }
    shown += '\n';
    std::fwrite(shown.data(), 1, shown.size(), stderr);
}

}  // namespace kelvash::lsp
