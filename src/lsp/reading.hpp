// SPDX-License-Identifier: MIT
// An editor's buffer run as kelvash runs tf.txt, byte for byte, and what the
// run came to: its faults, each with the edits that fix it, and what each
// step of it did to a character, for the server to show.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/record.hpp"

namespace kelvash::lsp {

// Replace the bytes [start, end) of the document by `insert`.
struct Edit {
    int start = 0;
    int end = 0;
    std::string insert;
};

struct Fix {
    std::string title;
    std::vector<Edit> edits;
};

// A fault of the statement, over the bytes [start, end) of the document.
struct Fault {
    std::string code;
    std::string message;
    std::string hint;
    int start = 0;
    int end = 0;
    std::vector<Fix> fixes;
};

struct Reading {
    RunOutcome outcome;
    std::vector<ScanStep> steps;
    int keyword_matched = 0;  // leading characters that matched the keyword
    std::vector<Fault> faults;
};

// Runs `text` as the content of a file called `name` (for the hints).
Reading read_buffer(std::string_view text, std::string_view name);

}  // namespace kelvash::lsp
