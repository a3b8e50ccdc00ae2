// SPDX-License-Identifier: MIT
// A lesson: a teacher's exercises in one Markdown file, read into data that
// the checker grades and the playground plays. The format is in
// docs/lessons.md; this reads it and tells every mistake by line and column
// (its fields, the lines "key: value", are read by fields.hpp).
// Reading needs no interpreter: what only a run can tell (that a step asked
// about exists, that a file to fix is rejected) is checked by grade.hpp.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lesson/exercises.hpp"

namespace kelvash {

// Reads `text` into `lesson`; every error found goes to `errors`, in order.
// True when there was none.
bool parse_lesson(std::string_view text, Lesson& lesson, std::vector<LessonError>& errors);

// "FILE:LINE:COLUMN: error: MESSAGE\n" for each error.
std::string format_lesson_errors(std::string_view file, const std::vector<LessonError>& errors);

// The name of an exercise's file in a student's folder, from the layout.
std::string submission_file(const Lesson& lesson, const Exercise& exercise);

// The fix's statement as meant: the one given, or the file read as its
// writer meant it, without a byte-order mark, decoded from UTF-16, and
// without the line ends after its last character.
std::string meant_statement(const Exercise& exercise);

// "write", "predict" or "fix", as a lesson's `kind:` names it.
const char* kind_name(ExerciseKind kind);

}  // namespace kelvash
