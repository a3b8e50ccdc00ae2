// SPDX-License-Identifier: MIT
// The record of a run as JSON, for front ends that read it as text (the
// playground, the checker): the record's fields appended to a caller's
// object, written by the one JSON writer.
#pragma once

#include <string_view>

#include "core/diagnosis.hpp"
#include "core/record.hpp"
#include "report/json_writer.hpp"

namespace kelvash {

// Appends the fields of a finished run's record (finish_record) to the
// object `json` is in: its outcome and steps (each step's output as a byte
// range of what the run printed), each rejection with its place and the
// core's diagnosis, and the table and token the run left. `program` and
// `status` are the program that ran and the exit status it earned; the
// hints name the input as `subject` says.
void write_record(JsonWriter& json, const RunRecord& record, std::string_view program, int status,
                  const Subject& subject = {});

// Appends a diagnosis's fault, message, hint and fixes (each edit's bytes in
// base64) to the object `json` is in.
void write_diagnosis(JsonWriter& json, const Diagnosis& diagnosis);

// Appends what a front end needs to know of the interpreter: its programs
// (name and summary), the input file's name and the text's limits.
void write_about(JsonWriter& json);

}  // namespace kelvash
