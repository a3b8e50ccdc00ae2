// SPDX-License-Identifier: MIT
// What kelvash-check makes of one input, as its reports read it: the program
// that ran, the path as it is shown, and what the run came to. The record of
// the run itself is the one the run left (record.hpp, finish_record).
#pragma once

#include <string_view>
#include <vector>

#include "core/columns.hpp"
#include "core/diagnosis.hpp"
#include "core/programs.hpp"
#include "report/verdict.hpp"

namespace kelvash {

struct Checked {
    const Program* program = nullptr;
    std::string_view shown;  // the path as the diagnostics name it
    bool from_folder = false;
    // A folder's tf.txt that is a link out of it, not read.
    bool link_refused = false;
    int status = 0;  // of the program, as kelvash would exit
    bool unreadable = false;
    bool rejected = false;
    std::string_view printed;                   // the run's output, as kelvash would write it
    bool expected = true;                       // the verdict is as the caller expected
    Expectation expectation;                    // what the caller expected
    ColumnUnit column_unit = ColumnUnit::byte;  // of the text report's columns
};

// The input as the hints name it: standard input is written as tf.txt.
Subject subject_of(const Checked& checked);

// The diagnoses a report tells, in order: a fault of the whole file (UTF-16,
// an empty file) once, though each check it fails is a rejection of its own.
std::vector<Diagnosis> told_diagnoses(const Checked& checked, const RunOutcome& outcome);

// The diagnosis of an expectation that was not met and that the rejections
// do not tell already (every input accepted, the default); false for none.
bool unmet(const Checked& checked, const RunOutcome& outcome, Diagnosis& diagnosis);

}  // namespace kelvash
