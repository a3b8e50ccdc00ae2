// SPDX-License-Identifier: MIT
// kelvash-check --format=html: a class report in one self-contained page,
// for a teacher to open. Styles and pictures are inside it (SVG drawn here),
// it loads nothing and needs no script, and the same inputs give the same
// bytes: the only date is SOURCE_DATE_EPOCH's. Every text that comes from a
// student or a teacher is escaped; every answer not solved links to the
// playground, in the page's own link format, at the step that matters.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "lesson/grade.hpp"
#include "lesson/lesson.hpp"
#include "lesson/progress.hpp"
#include "report/checked.hpp"

namespace kelvash {

// `text` for HTML, as UTF-8: a byte that is not part of a well-formed
// sequence becomes U+FFFD, a control character its picture (U+2400 on),
// and & < > " ' their references, so that it is safe in text and in a
// quoted attribute alike.
void html_escaped(std::string_view text, std::string& into);

// A run the playground opens: a statement, the program (empty: run), the
// step shown (-1: none named) and whether in predict mode.
struct PlaygroundRun {
    std::string bytes;
    std::string program;
    int step = -1;
    bool predict = false;
};

// The page's link to `run`: #s=<base64url>&p=&k=&m=predict&c=<check>, the
// check FNV-1a over all before it, as web/link.js writes and reads it.
std::string playground_hash(const PlaygroundRun& run);

// The step of the playground's stepper at which the run that just ended
// goes wrong: 0 the keyword test, 1 to n the scan's characters (the one a
// diagnosis places), n + 1 the terminator check; for a run accepted, its
// first step. The scan's steps must have been kept (keep_scan_steps).
int step_gone_wrong();

// The offline copy beside the package's files: kelvash-playground.html at
// the top of the unpacked package (beside the program on Windows, above
// its bin/ folder elsewhere), as a file: URI; empty when the program's own
// path is not known.
std::string default_playground();

// The date SOURCE_DATE_EPOCH gives, "YYYY-MM-DD HH:MM:SS UTC"; empty when it
// is not set or not a number of seconds.
std::string source_date();

// A plain check of many inputs: accepted against rejected, the faults by
// code and a row per input.
class HtmlCheckReport {
   public:
    void set_playground(std::string_view playground)
    {
        playground_ = playground;
    }
    // Adds the run that just ended.
    void add(const Checked& checked);
    void write(std::string& into) const;

   private:
    struct Input {
        std::string shown;
        bool accepted = false;
        bool unreadable = false;
        bool expected = true;
        std::vector<Fault> faults;  // each once, in the order told
        std::string detail;         // the first diagnosis's message
        std::string hash;           // the playground's link; empty for none
    };
    void row(const Input& input, std::string& into) const;

    std::string playground_;
    std::vector<Input> inputs_;
};

// A lesson's class: per exercise solved, tried and not answered, the faults
// made most and the wrong totals given, a row per student, and the
// learners' own progress when it is given.
class HtmlLessonReport {
   public:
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
        std::string hash;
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

// The learners' own progress, a section of the report.
void append_progress_section(std::string& into, const ProgressRead& progress, const Lesson& lesson,
                             std::string_view playground);

}  // namespace kelvash
