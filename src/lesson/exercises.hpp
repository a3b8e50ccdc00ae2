// SPDX-License-Identifier: MIT
// A lesson as data: its exercises, what each asks and how it is graded, and
// an error of its file by line and column. Read from a lesson file by
// parse_lesson (lesson.hpp), its fields by fields.hpp.
#pragma once

#include <string>
#include <vector>

namespace kelvash {

enum class ExerciseKind { write, predict, fix };

// "at most 3", "more than 1", ...
enum class Compare { at_most, at_least, more_than, fewer_than, exactly };

struct Limit {
    Compare compare = Compare::exactly;
    int count = 0;
};

// What a written statement must also be, beside its goal.
enum class Measure { digits, lines, length };

struct Constraint {
    Measure measure = Measure::digits;
    Limit limit;
};

// The goal of a write exercise.
enum class Goal {
    accepted,       // any total
    total,          // accepted with `total`
    rejected,       // for any reason
    rejected_with,  // with the fault `fault` among its diagnoses
};

// What a predict exercise asks of its statement.
enum class Question {
    total,     // the total it prints
    accepted,  // accepted or rejected
    step,      // what step `step` of the scan does: a digit (its place value and slot) or not
};

struct Exercise {
    std::string id;
    std::string title;
    int line = 0;  // of its heading
    ExerciseKind kind = ExerciseKind::write;
    std::string prompt;  // the teacher's text, Markdown

    // The tf.txt block's bytes: the statement of a predict exercise, the
    // file to mend of a fix, a start for a write exercise.
    std::string file;
    bool has_file = false;
    int file_line = 0;

    Goal goal = Goal::accepted;
    int total = 0;
    std::string fault;
    std::vector<Constraint> constraints;

    Question question = Question::total;
    int step = 0;  // from 1: the scan's first character is step 1

    // The statement a fix must come to, spaces and tabs aside; by default the
    // file less what editors add (see meant_statement).
    std::string meant;
    bool has_meant = false;

    std::vector<std::string> hints;
    int hint_after = 1;  // failed tries that open each next hint
    std::string explanation;
};

struct Lesson {
    std::string title;
    std::string id;
    std::string version = "1";
    std::string introduction;
    std::string files = "{id}.txt";  // a submission's file, in the student's folder
    std::vector<Exercise> exercises;
};

struct LessonError {
    int line = 1;
    int column = 1;
    std::string message;
};

}  // namespace kelvash
