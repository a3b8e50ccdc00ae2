// SPDX-License-Identifier: MIT
#include "report/html_lesson_report.hpp"

#include <algorithm>
#include <utility>

#include "core/diagnosis.hpp"
#include "core/record.hpp"
#include "report/html_page.hpp"

namespace kelvash {

// Gathers the graded answers of a class, student by student, and writes them as one HTML page. The
// object has to exist before statements are run for grading, because its constructor turns on the
// keeping of scan steps that the links rely on. After begin_student(), answer() is called once per
// exercise in the lesson's order, since the tables match answers to exercises by position alone.
// write() hands one set of counts from glance(), which fills it, to faults_made(), which reads it.
// The lesson and the progress are held by reference and pointer, so both must outlive the last
// write().
HtmlLessonReport::HtmlLessonReport(const Lesson& lesson, std::string playground)
    : lesson_(lesson), playground_(std::move(playground))
{
    // The failing step of a statement is found among the scan's steps.
    keep_scan_steps(true);
}

void HtmlLessonReport::begin_student(std::string_view name)
{
    // The new student starts with no answers, and answer() appends to the last student, so one
    // must have been begun before the first answer.
    students_.push_back({std::string(name), {}});
}

namespace {

// The number a wrong prediction of the total gave: "predicted N; ...".
std::string predicted_number(std::string_view detail)
{
    constexpr std::string_view SAID = "predicted ";
    // A detail of another form gives an empty string, which the report reads as no total given.
    if (detail.substr(0, SAID.size()) != SAID) {
        return {};
    }
    detail.remove_prefix(SAID.size());
    // "predicted 42; ..." loses its first ten characters and is cut at the semicolon, leaving
    // "42". With no semicolon find() gives npos, and the whole rest is taken.
    return std::string(detail.substr(0, detail.find(';')));
}

}  // namespace

void HtmlLessonReport::answer(const Exercise& exercise, const Attempt& attempt)
{
    Answer answer;
    answer.solved = attempt.solved;
    // A missing and an empty answer are treated alike: neither is linked, and glance() leaves both
    // out of the fault counts.
    answer.answered = attempt.fault != "no-answer" && attempt.fault != "empty-answer";
    answer.fault = attempt.fault;
    answer.detail = attempt.detail;
    // Only an answer given and not solved gets a link and perhaps a wrong total; for the others
    // both stay empty.
    if (!attempt.solved && answer.answered) {
        PlaygroundRun run;
        if (exercise.kind == ExerciseKind::predict) {
            // The exercise's statement, asking from the step the question is on.
            run.bytes = exercise.file;
            run.predict = true;
            // A question on step 3 sets run.step to 2. Other kinds of question leave the step at
            // its default.
            if (exercise.question == Question::step) {
                run.step = exercise.step - 1;
            }
            // The detail is searched for a number only here, as an answer to another question, or
            // one with another fault, is not a wrong total.
            if (exercise.question == Question::total && attempt.fault == "wrong-answer") {
                answer.wrong_total = predicted_number(attempt.detail);
            }
        } else {
            const RunRecord& record = finish_record();
            run.bytes = loaded_bytes(record);
            run.step = step_gone_wrong();
            // For a statement the total is taken from the record of its run, not from the words of
            // the detail.
            if (attempt.fault == "wrong-total") {
                answer.wrong_total = std::to_string(record.total);
            }
        }
        answer.link = playground_link(run);
    }
    // Reached on every path, solved or not, so that the position in answers keeps matching the
    // position of the exercise in the lesson.
    students_.back().answers.push_back(std::move(answer));
}

// Writes the table and fills `counts` in the same pass over the answers. `counts` must be sized to
// the lesson's exercises and start empty, since this only adds to it.
void HtmlLessonReport::glance(Counts& counts, std::string& into) const
{
    const std::size_t exercises = lesson_.exercises.size();
    into += "<h2>Exercises at a glance</h2>\n";
    wide_start(into, "Exercises at a glance");
    into +=
        "<table id=\"exercises\">\n<thead><tr><th scope=\"col\">Exercise</th><th "
        "scope=\"col\">Kind</th><th scope=\"col\">Solved</th><th scope=\"col\">Tried, not "
        "solved</th><th scope=\"col\">Not answered</th><th "
        "scope=\"col\">Picture</th></tr></thead>\n<tbody>\n";
    for (std::size_t e = 0; e < exercises; ++e) {
        const Exercise& exercise = lesson_.exercises[e];
        long long solved = 0;
        long long tried = 0;
        for (const Student& student : students_) {
            // The index is not checked: every student needs an answer stored for each exercise,
            // also for those left unanswered.
            const Answer& answer = student.answers[e];
            solved += answer.solved ? 1 : 0;
            tried += !answer.solved && answer.answered ? 1 : 0;
            if (!answer.solved && answer.answered) {
                counts.faults[e][answer.fault] += 1;
            }
            // Needs no test of solved or answered, because answer() sets a wrong total only for an
            // answer given and not solved.
            if (!answer.wrong_total.empty()) {
                counts.totals[e][answer.wrong_total] += 1;
            }
        }
        // Taken as the remainder, so the three counts always add up to the class: of 30 students
        // with 18 solved and 7 tried, 5 did not answer.
        const long long none = static_cast<long long>(students_.size()) - solved - tried;
        into += "<tr data-exercise=\"" + html_escaped(exercise.id) + "\"><th scope=\"row\"><code>" +
                html_escaped(exercise.id) + "</code> " + html_escaped(exercise.title) +
                "</th><td>" + kind_name(exercise.kind) + "</td>";
        counts_and_bar(into, {{{"solved", "solved", "solved", solved},
                               {"tried", "tried", "tried, not solved", tried},
                               {"none", "none", "not answered", none}}});
        into += "</tr>\n";
    }
    into += "</tbody>\n</table>\n</div>\n";
    legend(into, {"solved", "tried, not solved", "not answered"});
}

// Reads the counts by exercise position, so glance() must have filled them first; otherwise every
// exercise would be shown as without faults.
void HtmlLessonReport::faults_made(const Counts& counts, std::string& into) const
{
    const std::size_t exercises = lesson_.exercises.size();
    into += "<h2>Faults made most</h2>\n";
    for (std::size_t e = 0; e < exercises; ++e) {
        const Exercise& exercise = lesson_.exercises[e];
        into += "<section data-exercise=\"" + html_escaped(exercise.id) + "\">\n<h3><code>" +
                html_escaped(exercise.id) + "</code> " + html_escaped(exercise.title) + "</h3>\n";
        // Also empty when nobody answered the exercise, as answers not given are not counted as
        // faults.
        if (counts.faults[e].empty()) {
            into += "<p>No fault: every answer given solves it.</p>\n";
        } else {
            // The exercise is passed so that a fault known only to lessons can show the teacher's
            // first hint.
            fault_table_html(into, "Faults, not counting answers not given", counts.faults[e],
                             &exercise, "Students");
        }
        if (!counts.totals[e].empty()) {
            into +=
                "<table class=\"totals\">\n<caption>Wrong totals given most</caption>\n"
                "<thead><tr><th scope=\"col\">Total given</th><th "
                "scope=\"col\">Students</th></tr></thead>\n<tbody>\n";
            // Totals are text here, so among equal counts "10" comes before "9".
            for (const auto& [total, count] : most_first(counts.totals[e])) {
                into += "<tr><th scope=\"row\">" + html_escaped(total) + "</th>";
                count_cell(into, "total", count);
                into += "</tr>\n";
            }
            into += "</tbody>\n</table>\n";
        }
        into += "</section>\n";
    }
}

// Writes one student's cell. The solved flag is tested first, then whether there was an answer;
// only the last case uses the link, which answer() builds for just those answers.
void HtmlLessonReport::cell(const Answer& answer, std::string& into) const
{
    if (answer.solved) {
        into += "<td class=\"solved\" data-verdict=\"solved\">\xE2\x9C\x93 solved</td>";
    } else if (!answer.answered) {
        into += "<td class=\"none\" data-verdict=\"none\">\xE2\x80\x93 not answered</td>";
    } else {
        into += "<td data-verdict=\"tried\"><span class=\"tried\">\xE2\x9C\x97 tried:</span> ";
        link_html(into, playground_, answer.link,
                  "<code>" + html_escaped(answer.fault) + "</code>");
        into += "<span class=\"detail\">" + html_escaped(answer.detail) + "</span></td>";
    }
}

void HtmlLessonReport::students_table(std::string& into) const
{
    const std::size_t exercises = lesson_.exercises.size();
    into += "<h2>Students</h2>\n";
    // Opens the scrolling region, the table and its body, which the end of this method closes. Its
    // heading row has a column per exercise and one for "Solved", which the rows below must match.
    table_per_exercise(into, lesson_, "students", "Students", "Student", "Solved");
    for (const Student& student : students_) {
        into += "<tr><th scope=\"row\">" + html_escaped(student.name) + "</th>";
        long long solved = 0;
        for (const Answer& answer : student.answers) {
            solved += answer.solved ? 1 : 0;
            cell(answer, into);
        }
        // The second number is the size of the lesson, so exercises not answered weigh against the
        // student: 3 solved of 5 shows "3 of 5" however many were tried.
        into += "<td class=\"n\">" + std::to_string(solved) + " of " + std::to_string(exercises) +
                "</td></tr>\n";
    }
    into += "</tbody>\n</table>\n</div>\n";
}

namespace {

// An answer a learner exported: a prediction as its text, beside the
// exercise's statement in predict mode; a statement as a link to its bytes.
// With no playground there is nothing to open: a prediction's text alone,
// and a statement's bytes as text.
void exported_answer(std::string& into, const Exercise& exercise, const std::string& answer,
                     std::string_view playground)
{
    PlaygroundRun run;
    run.bytes = answer;
    if (exercise.kind == ExerciseKind::predict) {
        into += "<span class=\"detail\">answered <q>" + html_escaped(answer) + "</q></span>";
        // Replaces the bytes set above: a prediction is an answer about the exercise's statement,
        // so the statement is what the playground has to open.
        run.bytes = exercise.file;
        run.predict = true;
        if (exercise.question == Question::step) {
            // The same shift as in HtmlLessonReport::answer(), so that both links to one question
            // open at the same step.
            run.step = exercise.step - 1;
        }
    } else if (playground.empty()) {
        into += "<span class=\"detail\">answered <code>" + html_escaped(answer) + "</code></span>";
    }
    if (!playground.empty()) {
        link_html(into, playground, playground_link(run),
                  exercise.kind == ExerciseKind::predict ? "the statement" : "the answer");
    }
}

// Per exercise, over every export: how many learners solved it, and the
// tries and hints they used in all.
void progress_totals(std::string& into, const ProgressRead& progress, const Lesson& lesson)
{
    into +=
        "<table id=\"progress-totals\">\n<caption>Per exercise, over the exports</caption>\n"
        "<thead><tr><th scope=\"col\">Exercise</th><th scope=\"col\">Solved by</th><th "
        "scope=\"col\">Tries</th><th scope=\"col\">Hints used</th></tr></thead>\n<tbody>\n";
    for (const Exercise& exercise : lesson.exercises) {
        long long solved = 0;
        unsigned long long tries = 0;
        unsigned long long hints = 0;
        for (const LearnerProgress& learner : progress.learners) {
            for (const ExerciseProgress& row : learner.exercises) {
                // Rows are matched by id and not by position, so an export may lack exercises or
                // hold them in another order. A row whose id the lesson does not have is added to
                // no total.
                if (row.exercise == exercise.id) {
                    solved += row.solved ? 1 : 0;
                    tries += row.tries;
                    hints += row.hints_used;
                }
            }
        }
        into += "<tr data-exercise=\"" + html_escaped(exercise.id) + "\"><th scope=\"row\"><code>" +
                html_escaped(exercise.id) + "</code></th>";
        count_cell(into, "solved", solved);
        into += "<td class=\"n\" data-count=\"tries\">" + std::to_string(tries) +
                "</td><td class=\"n\" data-count=\"hints\">" + std::to_string(hints) +
                "</td></tr>\n";
    }
    into += "</tbody>\n</table>\n";
}

// The learners' own progress, a section of the report.
void append_progress_section(std::string& into, const ProgressRead& progress, const Lesson& lesson,
                             std::string_view playground)
{
    into += "<h2>Learners&#39; own progress</h2>\n<p>" +
            plural(static_cast<long long>(progress.learners.size()), "export", "exports") +
            " of the page&#39;s progress: tries and hints used per exercise, and the answers "
            "exported.</p>\n";
    if (!progress.problems.empty()) {
        into += "<ul class=\"problems\">\n";
        for (const std::string& problem : progress.problems) {
            into += "<li>" + html_escaped(problem) + "</li>\n";
        }
        into += "</ul>\n";
    }
    progress_totals(into, progress, lesson);
    // The label is passed already escaped, because it goes into the page as it is. The empty last
    // heading leaves out the closing column, and the rows below accordingly end with the last
    // exercise.
    table_per_exercise(into, lesson, "progress", "Learners&#39; own progress", "Learner", "");
    for (const LearnerProgress& learner : progress.learners) {
        into += "<tr><th scope=\"row\">" + html_escaped(learner.learner) + "</th>";
        for (const Exercise& exercise : lesson.exercises) {
            // Looks up the row by the exercise's id, going through the lesson's exercises, so the
            // cells line up with the headings whatever the order in the export.
            const auto row = std::find_if(
                learner.exercises.begin(), learner.exercises.end(),
                [&exercise](const ExerciseProgress& p) { return p.exercise == exercise.id; });
            // An exercise without a row is told apart from one whose row has no tries, which is
            // shown as not tried. The cell is complete here, so the rest of the loop is skipped.
            if (row == learner.exercises.end()) {
                into +=
                    "<td class=\"none\" data-verdict=\"none\">\xE2\x80\x93 not in the "
                    "export</td>";
                continue;
            }
            // Solved is tested before the tries, so a solved row shows as solved even if its count
            // of tries is 0.
            if (row->solved) {
                into +=
                    "<td data-verdict=\"solved\"><span class=\"solved\">\xE2\x9C\x93 solved</span>";
            } else if (row->tries > 0) {
                into +=
                    "<td data-verdict=\"tried\"><span class=\"tried\">\xE2\x9C\x97 tried</span>";
            } else {
                into +=
                    "<td data-verdict=\"none\"><span class=\"none\">\xE2\x80\x93 not tried</span>";
            }
            into += "<span class=\"detail\">" +
                    plural(static_cast<long long>(row->tries), "try", "tries") + ", " +
                    plural(static_cast<long long>(row->hints_used), "hint", "hints") + "</span>";
            // An empty answer adds neither text nor link; the verdict, tries and hints are shown
            // all the same.
            if (!row->answer.empty()) {
                exported_answer(into, exercise, row->answer, playground);
            }
            into += "</td>";
        }
        into += "</tr>\n";
    }
    into += "</tbody>\n</table>\n</div>\n";
}

}  // namespace

void HtmlLessonReport::write(std::string& into) const
{
    // Escaped once here because page_start() puts its title into the page unchanged, both in the
    // head and as the heading.
    const std::string title = html_escaped(lesson_.title);
    page_start(into, "Class report: " + title);
    no_playground_note(into, playground_);
    const std::size_t exercises = lesson_.exercises.size();
    into += "<p>" + plural(static_cast<long long>(students_.size()), "student", "students") + ", " +
            plural(static_cast<long long>(exercises), "exercise", "exercises") + " (lesson <code>" +
            html_escaped(lesson_.id) + "</code>, version " + html_escaped(lesson_.version) +
            ").</p>\n";
    // Made anew for each write(), so that writing twice does not count the class twice.
    Counts counts(exercises);
    // Has to come before faults_made(), which only reads what this call counts.
    glance(counts, into);
    faults_made(counts, into);
    students_table(into);
    // Null until set_progress() is called; without it the page has no such section.
    if (progress_ != nullptr) {
        append_progress_section(into, *progress_, lesson_, playground_);
    }
    page_end(into);
}

}  // namespace kelvash
