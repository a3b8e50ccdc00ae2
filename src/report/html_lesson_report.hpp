// SPDX-License-Identifier: MIT
// kelvash-check --lesson --format=html: a lesson's class in one
// self-contained page: per exercise solved, tried and not answered, the
// faults made most and the wrong totals given, a row per student with each
// answer not solved linked to the playground at the step that matters, and
// the learners' own progress when it is given.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "lesson/grade.hpp"
#include "lesson/lesson.hpp"
#include "lesson/progress.hpp"
#include "report/playground_link.hpp"

namespace kelvash {

class HtmlLessonReport {
   public:
    // `playground` empty: none known, so no links.
    HtmlLessonReport(const Lesson& lesson, std::string playground);
    void begin_student(std::string_view name);
    // The answer to `exercise` of the student begun last, just graded: for a
    // statement, the record of its run is the one that just ended.
    void answer(const Exercise& exercise, const Attempt& attempt);
    void write(std::string& into) const;
    // The learners' exports, shown in a section of their own.
    void set_progress(const ProgressRead& progress)
    {
        progress_ = &progress;
    }

   private:
    struct Answer {
        bool solved = false;
        bool answered = false;
        std::string fault;
        std::string detail;
        std::string wrong_total;  // empty: none given
        PlaygroundLink link;
    };
    struct Student {
        std::string name;
        std::vector<Answer> answers;
    };
    // Per exercise, the faults of the answers given and the wrong totals.
    struct Counts {
        explicit Counts(std::size_t exercises) : faults(exercises), totals(exercises) {}
        std::vector<std::map<std::string, long long>> faults;
        std::vector<std::map<std::string, long long>> totals;
    };
    void glance(Counts& counts, std::string& into) const;
    void faults_made(const Counts& counts, std::string& into) const;
    void students_table(std::string& into) const;
    void cell(const Answer& answer, std::string& into) const;
    const Lesson& lesson_;
    std::string playground_;
    std::vector<Student> students_;
    const ProgressRead* progress_ = nullptr;
};

}  // namespace kelvash
