// SPDX-License-Identifier: MIT
#include "report/path_text.hpp"

#include <algorithm>

#include "core/shell_quote.hpp"

namespace kelvash {

namespace {

bool is_control(unsigned char byte)
{
    return byte < 0x20 || byte == 0x7F;
}

}  // namespace

bool has_control_byte(std::string_view path)
{
    // std::any_of, not the ranges one: the web build's library lacks it.
    return std::any_of(path.begin(), path.end(),
                       [](char c) { return is_control(static_cast<unsigned char>(c)); });
}

void path_for_text(std::string_view path, std::string& into)
{
    if (has_control_byte(path)) {
        into = shell_quoted(path);
    } else {
        into.assign(path);
    }
}

std::string word_in_quotes(std::string_view word)
{
    if (has_control_byte(word)) {
        // Without the "./" that keeps a path from being an option: the word
        // may be the option.
        std::string quoted = shell_quoted(word);
        return word.front() == '-' ? quoted.substr(2) : quoted;
    }
    std::string quoted;
    quoted.reserve(word.size() + 2);
    quoted += '\'';
    quoted += word;
    quoted += '\'';
    return quoted;
}

}  // namespace kelvash
