// SPDX-License-Identifier: MIT
// Learners' own progress: the files the page's lesson export writes (JSON or
// CSV, one per learner), read back for the teacher's report. Every file is
// data from outside: read bounded, checked field by field against the
// lesson, and a file that is not an export of it is a problem told, never a
// crash; the other files still count.
#pragma once

#include <string>
#include <vector>

#include "lesson/lesson.hpp"

namespace kelvash {

// One row of an export: an exercise of the lesson as the learner left it.
struct ExerciseProgress {
    std::string exercise;  // the exercise's id
    std::string kind;      // "write", "predict" or "fix"
    unsigned long tries = 0;
    unsigned long hints_used = 0;
    bool solved = false;
    std::string answer;  // the answer's bytes, decoded from the export's base64
};

// One learner's export, named by its file less the extension.
struct LearnerProgress {
    std::string learner;
    // One per exercise of the lesson, in the lesson's order: a file that
    // lacks one, or has one twice, is a problem and no learner.
    std::vector<ExerciseProgress> exercises;
};

struct ProgressRead {
    std::vector<LearnerProgress> learners;  // in the files' name order
    // "PATH: why", PATH the folder joined with the file's name, one for each
    // file that could not be used, in name order; or "FOLDER: why", one, for
    // a folder that cannot be listed or holds no export. The why is ASCII (a
    // value quoted from a file has its other bytes as \xHH); the names are
    // the file system's bytes, UTF-8 or not.
    std::vector<std::string> problems;
};

// Reads every regular `*.json` and `*.csv` file of `folder`, sorted by name
// bytewise, as exports of `lesson`. A link that leads out of the folder is
// not followed; a file of another lesson or version, or naming an exercise
// the lesson does not have, is a problem.
ProgressRead read_progress(const std::string& folder, const Lesson& lesson);

}  // namespace kelvash
