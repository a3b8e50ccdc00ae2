// SPDX-License-Identifier: MIT
// An editor's buffer run as kelvash runs tf.txt, byte for byte, and what the
// run came to: the core's diagnosis of each rejection, with the edits that
// fix it, and what each step of the scan did to a character.
#pragma once

#include <string_view>
#include <vector>

#include "core/diagnosis.hpp"
#include "core/record.hpp"

namespace kelvash::lsp {

struct Reading {
    RunOutcome outcome;
    std::vector<ScanStep> steps;
    std::vector<Diagnosis> diagnoses;
};

// Runs `text` as the content of a file called `name` (as the hints name it).
Reading read_buffer(std::string_view text, std::string_view name);

}  // namespace kelvash::lsp
