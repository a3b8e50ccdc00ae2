// SPDX-License-Identifier: MIT
#include "check/lesson_check.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "io/output.hpp"
#include "io/waiting_read.hpp"
#include "lesson/grade.hpp"
#include "lesson/lesson.hpp"
#include "lesson/progress.hpp"
#include "report/html_lesson_report.hpp"
#include "report/json_writer.hpp"
#include "report/path_text.hpp"

namespace kelvash {

namespace {

constexpr std::size_t LONGEST_LESSON = 1 << 20;

// A FIFO with no writer, or a terminal, is waited on for a bounded time, as
// an answer is.
bool read_lesson(const char* path, std::string& text)
{
    std::FILE* in = open_bounded(path);
    if (in == nullptr) {
        const int error = errno;
        std::fprintf(stderr, "%s: cannot open %s: %s\n", CHECK_PROGRAM,
                     word_in_quotes(path).c_str(), std::strerror(error));
        return false;
    }
    const bool failed = !read_waiting(in, LONGEST_LESSON + 1, text);
    const int reason = errno;
    std::fclose(in);
    if (failed) {
        // A wait that ran out says so; a folder, say, is only not read.
        const char* why = reason == ETIMEDOUT ? std::strerror(reason) : nullptr;
        std::fprintf(stderr, "%s: cannot read %s%s%s\n", CHECK_PROGRAM,
                     word_in_quotes(path).c_str(), why != nullptr ? ": " : "",
                     why != nullptr ? why : "");
        return false;
    }
    if (text.size() > LONGEST_LESSON) {
        std::string shown;
        path_for_text(path, shown);
        std::fprintf(stderr,
                     "%s: error: a lesson is at most 1 MiB (%zu bytes); this file is longer\n",
                     shown.c_str(), LONGEST_LESSON);
        return false;
    }
    return true;
}

// The folder as given, less the slashes that end it.
std::string_view folder_of(std::string_view arg)
{
    while (arg.size() > 1 && arg.back() == '/') {
        arg.remove_suffix(1);
    }
    return arg;
}

// A student is a folder of answers. A name that is none, mistyped or a file
// given for the folder, is told rather than graded as answering nothing.
bool is_student_folder(const char* path)
{
    struct stat info {};
    const bool found = stat(path, &info) == 0;
    if (found && S_ISDIR(info.st_mode)) {
        return true;
    }
    const bool there = found || errno != ENOENT;
    std::fprintf(stderr, "%s: %s %s: each student is a folder holding an answer per exercise\n",
                 CHECK_PROGRAM, word_in_quotes(path).c_str(),
                 there ? "is not a folder" : "is not there");
    return false;
}

// The student a folder is: its last name ("class/alice/" is alice).
std::string_view student_of(std::string_view folder)
{
    const std::size_t slash = folder.find_last_of('/');
    const std::string_view last =
        slash == std::string_view::npos ? folder : folder.substr(slash + 1);
    return last.empty() || last == "." || last == ".." ? folder : last;
}

// One field of a CSV row: quoted when it must be, and never a formula: a
// spreadsheet runs a cell that starts with = + - @ (a student's folder may be
// named so), so such a cell starts with ' instead.
void csv_field(std::string_view text, std::string& row)
{
    std::string field;
    as_utf8(text, field);  // it starts the field afresh: the guard comes after
    if (!text.empty() &&
        std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos) {
        field.insert(0, 1, '\'');
    }
    if (field.find_first_of(",\"\r\n") == std::string::npos) {
        row += field;
        return;
    }
    row += '"';
    for (const char c : field) {
        row += c == '"' ? std::string("\"\"") : std::string(1, c);
    }
    row += '"';
}

class Report {
   public:
    Report(const Lesson& lesson, ReportFormat format, bool follow_links,
           std::string_view playground)
        : lesson_(lesson),
          format_(format),
          follow_links_(follow_links),
          html_(lesson, std::string(playground))
    {
    }

    void student(std::string_view folder);
    void finish();
    bool all_solved() const
    {
        return all_solved_;
    }
    void set_progress(const ProgressRead& progress)
    {
        html_.set_progress(progress);
    }

   private:
    // Sets text_ to a name as a line of the text report starts with it: as
    // UTF-8, and on that one line, however the folder is named.
    void shown_line(std::string_view name)
    {
        as_utf8(name, utf8_);
        path_for_text(utf8_, text_);
    }
    void row(std::string_view student, const Exercise& exercise, std::string_view path,
             const Attempt& attempt);
    // A buffer for one line of JSON whose strings are `text` bytes long in
    // all: each byte may take six (\u00XX), a lesson's title too.
    std::span<char> json_room(std::size_t text)
    {
        json_buffer_.resize(text * 6 + 256);
        return json_buffer_;
    }

    const Lesson& lesson_;
    ReportFormat format_;
    bool follow_links_;
    bool all_solved_ = true;
    bool header_written_ = false;
    std::string text_;
    std::string utf8_;
    std::vector<char> json_buffer_;
    int score_ = 0;
    HtmlLessonReport html_;  // written once every student is graded
};

void Report::student(std::string_view folder)
{
    const std::string_view name = student_of(folder);
    int solved = 0;
    const std::string inside(folder);
    if (format_ == ReportFormat::html) {
        html_.begin_student(name);
    }
    for (const Exercise& exercise : lesson_.exercises) {
        const std::string path = inside + "/" + submission_file(lesson_, exercise);
        const Attempt attempt =
            grade_file(exercise, path.c_str(), follow_links_ ? nullptr : inside.c_str());
        solved += attempt.solved ? 1 : 0;
        all_solved_ = all_solved_ && attempt.solved;
        row(name, exercise, path, attempt);
    }
    score_ = solved;
    if (format_ == ReportFormat::text) {
        shown_line(name);
        text_ += ": " + std::to_string(solved) + " of " + std::to_string(lesson_.exercises.size()) +
                 " solved\n";
        output_write(text_);
    }
}

void Report::row(std::string_view student, const Exercise& exercise, std::string_view path,
                 const Attempt& attempt)
{
    text_.clear();
    switch (format_) {
        case ReportFormat::text:
        case ReportFormat::github:  // not a lesson's: told apart by the options
        case ReportFormat::sarif:
            shown_line(path);
            text_ += attempt.solved
                         ? ": solved\n"
                         : ": not solved: " + attempt.fault + ": " + attempt.detail + "\n";
            break;
        case ReportFormat::json: {
            JsonWriter json{json_room(student.size() + path.size() + attempt.detail.size())};
            json.begin_object();
            json.key("student");
            json.text_value(student);
            json.field("exercise", std::string_view(exercise.id));
            json.field("kind", kind_name(exercise.kind));
            json.key("path");
            json.text_value(path);
            json.field("solved", attempt.solved);
            json.key("fault");
            if (attempt.solved) {
                json.null();
            } else {
                json.value(std::string_view(attempt.fault));
            }
            json.key("detail");
            json.text_value(attempt.detail);
            json.end_object();
            text_ = json.text();
            text_ += '\n';
            break;
        }
        case ReportFormat::html:
            html_.answer(exercise, attempt);
            return;
        case ReportFormat::csv:
            if (!header_written_) {
                text_ += "student,exercise,solved,fault,detail\n";
                header_written_ = true;
            }
            csv_field(student, text_);
            text_ += ',';
            csv_field(exercise.id, text_);
            text_ += attempt.solved ? ",yes," : ",no,";
            csv_field(attempt.fault, text_);
            text_ += ',';
            csv_field(attempt.detail, text_);
            text_ += '\n';
            break;
        case ReportFormat::gradescope: {
            if (!header_written_) {
                text_ += "{\"tests\": [\n";
            } else {
                text_ += ",\n";
            }
            header_written_ = true;
            const std::string name = exercise.id + ": " + exercise.title;
            const std::string output = attempt.solved ? "solved: " + attempt.detail
                                                      : attempt.fault + ": " + attempt.detail;
            JsonWriter json{json_room(name.size() + output.size())};
            json.begin_object();
            json.key("name");
            json.text_value(name);
            json.field("score", attempt.solved ? 1 : 0);
            json.field("max_score", 1);
            json.field("status", attempt.solved ? "passed" : "failed");
            json.key("output");
            json.text_value(output);
            json.end_object();
            text_ += "  ";
            text_ += json.text();
            break;
        }
    }
    output_write(text_);
}

void Report::finish()
{
    if (format_ == ReportFormat::html) {
        std::string page;
        html_.write(page);
        output_write(page);
    }
    if (format_ == ReportFormat::gradescope) {
        output_write("\n], \"score\": " + std::to_string(score_) +
                     ", \"max_score\": " + std::to_string(lesson_.exercises.size()) + "}\n");
    }
}

}  // namespace

int check_lesson(const char* lesson_path, ReportFormat format,
                 const std::vector<const char*>& students, bool follow_links,
                 std::string_view playground, const char* progress)
{
    std::string text;
    if (!read_lesson(lesson_path, text)) {
        return 2;
    }
    Lesson lesson;
    std::vector<LessonError> errors;
    if (parse_lesson(text, lesson, errors)) {
        check_lesson_runs(lesson, errors);
    }
    std::string shown;
    path_for_text(lesson_path, shown);
    if (!errors.empty()) {
        const std::string told = format_lesson_errors(shown, errors);
        std::fputs(told.c_str(), stderr);
        return 2;
    }
    if (students.empty()) {
        std::string said =
            shown + ": a lesson of " + std::to_string(lesson.exercises.size()) + " exercises:";
        for (const Exercise& exercise : lesson.exercises) {
            said += " " + exercise.id;
        }
        output_write(said + "\n");
        return 0;
    }
    Report report(lesson, format, follow_links, playground);
    ProgressRead exports;
    if (progress != nullptr && format == ReportFormat::html) {
        // A file that is not an export is told in the report, beside the others.
        exports = read_progress(progress, lesson);
        report.set_progress(exports);
    }
    bool all_folders = true;
    for (const char* student : students) {
        if (is_student_folder(student)) {
            report.student(folder_of(student));
        } else {
            all_folders = false;
        }
    }
    if (!all_folders) {
        return 2;  // a results.json would grade a student by a typing slip
    }
    report.finish();
    return report.all_solved() ? 0 : 1;
}

}  // namespace kelvash
