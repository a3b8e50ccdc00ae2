// SPDX-License-Identifier: MIT
// Grading a lesson's exercises by the interpreter itself: each answer is run
// from the initial state, as kelvash runs tf.txt, and judged from the record
// of that run and its diagnoses. The checker grades a class with it and the
// playground a learner, so the two cannot disagree.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lesson/lesson.hpp"

namespace kelvash {

// What one answer came to.
struct Attempt {
    bool solved = false;
    // Why not, as a code: a fault the diagnosis found in the statement
    // (final-line-feed, utf8-bom, ...), or one of the lesson's own:
    // wrong-total, not-rejected, other-fault, constraint, wrong-answer,
    // answer-not-understood, statement-changed, no-answer (no file),
    // empty-answer (a prediction with nothing in it but spaces).
    std::string fault;
    std::string detail;  // in words, for the teacher and the learner
};

// Runs the lesson's own files and tells what only a run can: a step asked
// about that the scan never makes, a total asked of a rejected statement, a
// file to fix that is accepted already or whose meant statement is not.
bool check_lesson_runs(const Lesson& lesson, std::vector<LessonError>& errors);

// Grades an answer given as its bytes (the playground's editor).
Attempt grade_bytes(const Exercise& exercise, std::string_view answer);

// Grades the answer in the file at `path`, read as kelvash reads tf.txt
// (a prediction as its bytes). With `folder` (the student's folder the
// answer was picked in, not null), an answer that is a link out of it is
// refused unread. A FIFO is read for a bounded time; an answer that is
// neither a regular file nor a FIFO (a device, a socket) is refused.
Attempt grade_file(const Exercise& exercise, const char* path, const char* folder = nullptr);

// A learner's way through one exercise: hints open one at a time, each
// after `hint_after` more failed tries; a solved exercise counts no more.
struct Progress {
    int tries = 0;
    int failed = 0;
    bool solved = false;
    int hints_open = 0;
};

void record_attempt(const Exercise& exercise, const Attempt& attempt, Progress& progress);

}  // namespace kelvash
