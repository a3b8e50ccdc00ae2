// SPDX-License-Identifier: MIT
// An editor's buffer run as kelvash runs tf.txt, byte for byte, and what the
// run came to: the core's diagnosis of each rejection, with the edits that
// fix it, and what each step of the scan did to a character.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/diagnosis.hpp"
#include "core/record.hpp"

namespace kelvash::lsp {

// The run's places (positions of the record, the diagnoses' places and
// edits) are of the text as the C runtime reads the file: the document's
// bytes on Linux; on Windows, read in text mode, each CR LF one LF and a
// Ctrl-Z the end. `start_of` maps them back to the document's bytes.
struct Reading {
    std::string text;           // the bytes the run read from
    std::vector<int> start_of;  // of each byte of `text` in the document, and its end
    RunOutcome outcome;
    std::vector<ScanStep> steps;
    std::vector<Diagnosis> diagnoses;

    // The document's offset of the run's position `at` (at most the text's size).
    int document_offset(int at) const;
    // The run's position of the document's byte at `offset`, or -1 past
    // what the run read.
    int run_position(int offset) const;
};

// Runs `document` as the content of a file called `name` (as the hints name it).
Reading read_buffer(std::string_view document, std::string_view name);

}  // namespace kelvash::lsp
