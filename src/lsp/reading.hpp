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
// Ctrl-Z the end. `document_offset` maps them back to the document's bytes.
//
// A run reads no more than its text buffer holds and one byte beyond, so
// only those first bytes are kept, whatever the document's size: a place
// past them is found in the document itself.
struct Reading {
    std::string text;           // the first bytes the run read from: all it can read
    std::vector<int> start_of;  // of each byte of `text` in the document, and of the next
    int size = 0;               // the bytes of the whole document as the run reads it
    int end = 0;                // the document's offset where the run's reading ends
    RunOutcome outcome;
    std::vector<ScanStep> steps;
    std::vector<Diagnosis> diagnoses;

    // The document's offset of the run's position `at` (at most `size`).
    int document_offset(std::string_view document, int at) const;
    // The run's position of the document's byte at `offset`, or -1 past
    // what the run read.
    int run_position(std::string_view document, int offset) const;
    // The byte the run reads at its position `at` (below `size`).
    unsigned char byte_at(std::string_view document, int at) const;
};

// Runs `document` as the content of a file called `name` (as the hints name it).
Reading read_buffer(std::string_view document, std::string_view name);

}  // namespace kelvash::lsp
