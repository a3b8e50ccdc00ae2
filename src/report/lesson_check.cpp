// SPDX-License-Identifier: MIT
#include "report/lesson_check.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "io/output.hpp"
#include "lesson/grade.hpp"
#include "lesson/lesson.hpp"
#include "report/json_lines.hpp"
#include "report/record_json.hpp"

namespace kelvash {

namespace {

// Grades students' folders against one lesson and writes the outcome in the chosen format; without
// students it just lists the lesson's exercises. check_lesson reads and checks the lesson, then
// hands each folder to a Report, which grades one submission per exercise and writes its row at
// once. The Report remembers between rows whether the opening lines are out and whether everything
// so far was solved, so one Report serves all the students, and finish() comes after the last.
// Results go through output_write, complaints about the lesson to standard error.
constexpr const char* PROGRAM = "kelvash-check";
// In bytes, 1048576: the 1 MiB that read_lesson's message names, so the two change together.
constexpr std::size_t LONGEST_LESSON = 1 << 20;

// On failure the reason has gone to standard error and `text` may hold part of the file, so the
// caller must not parse it.
bool read_lesson(const char* path, std::string& text)
{
    std::FILE* in = std::fopen(path, "rb");
    if (in == nullptr) {
        std::fprintf(stderr, "%s: cannot open '%s': %s\n", PROGRAM, path, std::strerror(errno));
        return false;
    }
    // Room for one byte over the limit tells a file that just fits from one too long: 1048576
    // bytes pass, while a longer file fills all 1048577 and fails the size test below.
    text.assign(LONGEST_LESSON + 1, '\0');
    text.resize(std::fread(text.data(), 1, text.size(), in));
    // A short fread may mean the end of the file or an error, and only the stream can say which,
    // so it is asked before fclose ends it.
    const bool failed = std::ferror(in) != 0;
    std::fclose(in);
    if (failed) {
        std::fprintf(stderr, "%s: cannot read '%s'\n", PROGRAM, path);
        return false;
    }
    if (text.size() > LONGEST_LESSON) {
        std::fprintf(stderr, "%s: '%s' is longer than a lesson can be (1 MiB)\n", PROGRAM, path);
        return false;
    }
    return true;
}

// The folder as given, less the slashes that end it.
std::string_view folder_of(std::string_view arg)
{
    // "class/alice//" becomes "class/alice". The size test keeps "/" from shrinking to nothing,
    // and keeps back() from being called on an empty argument.
    while (arg.size() > 1 && arg.back() == '/') {
        arg.remove_suffix(1);
    }
    return arg;
}

// The student a folder is: its last name ("class/alice/" is alice).
std::string_view student_of(std::string_view folder)
{
    const std::size_t slash = folder.find_last_of('/');
    const std::string_view last =
        slash == std::string_view::npos ? folder : folder.substr(slash + 1);
    // "/" leaves an empty last name and "class/.." leaves "..": neither tells one student from
    // another, so the folder is shown whole.
    return last.empty() || last == "." || last == ".." ? folder : last;
}

// One field of a CSV row: quoted when it must be, and never a formula: a
// spreadsheet runs a cell that starts with = + - @ (a student's folder may be
// named so), so such a cell starts with ' instead.
void csv_field(std::string_view text, std::string& row)
{
    std::string field;
    as_utf8(text, field);  // it starts the field afresh: the guard comes after
    // An empty field has no first character to test. "=1+2" becomes "'=1+2".
    if (!text.empty() &&
        std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos) {
        field.insert(0, 1, '\'');
    }
    // Tested after the guard is in, so that the guard lands inside the quotes: =a,b is written
    // "'=a,b".
    if (field.find_first_of(",\"\r\n") == std::string::npos) {
        row += field;
        return;
    }
    row += '"';
    for (const char c : field) {
        // A quote inside a quoted field is doubled: a"b is written "a""b".
        row += c == '"' ? std::string("\"\"") : std::string(1, c);
    }
    row += '"';
}

class Report {
   public:
    Report(const Lesson& lesson, ReportFormat format) : lesson_(lesson), format_(format) {}

    void student(std::string_view folder);
    void finish();
    bool all_solved() const
    {
        return all_solved_;
    }

   private:
    void row(std::string_view student, const Exercise& exercise, std::string_view path,
             const Attempt& attempt);

    // Held by reference: the lesson must outlive the report, as it does in check_lesson, where it
    // is declared first.
    const Lesson& lesson_;
    ReportFormat format_;
    // Starts true and, once an attempt fails, stays false for all later students.
    bool all_solved_ = true;
    // Whether the csv header or the gradescope opening is out. It is kept across students, so
    // either is written once per report.
    bool header_written_ = false;
    std::string text_;
    // Working space for one JSON object at a time. row() copies the finished text into text_
    // before the next row writes over it.
    char json_buffer_[1 << 14] = {};
    int score_ = 0;
};

// Grades every exercise, even after one has failed, since each needs its row. The path tried is
// the folder, a slash and the name submission_file gives.
void Report::student(std::string_view folder)
{
    const std::string_view name = student_of(folder);
    int solved = 0;
    for (const Exercise& exercise : lesson_.exercises) {
        const std::string path = std::string(folder) + "/" + submission_file(lesson_, exercise);
        const Attempt attempt = grade_file(exercise, path.c_str());
        solved += attempt.solved ? 1 : 0;
        all_solved_ = all_solved_ && attempt.solved;
        row(name, exercise, path, attempt);
    }
    score_ = solved;
    if (format_ == ReportFormat::text) {
        text_.clear();
        // as_utf8 replaces what its target holds, so the name goes in first and the count is
        // appended to it. This line follows the student's rows, which row() has already written.
        as_utf8(name, text_);
        text_ += ": " + std::to_string(solved) + " of " + std::to_string(lesson_.exercises.size()) +
                 " solved\n";
        output_write(text_);
    }
}

// Builds one attempt's output in text_ and writes it in a single call at the end, together with
// any header or separator due before it.
void Report::row(std::string_view student, const Exercise& exercise, std::string_view path,
                 const Attempt& attempt)
{
    text_.clear();
    switch (format_) {
        case ReportFormat::text:
        case ReportFormat::github:  // not a lesson's: told apart by the options
            as_utf8(path, text_);
            text_ += attempt.solved
                         ? ": solved\n"
                         : ": not solved: " + attempt.fault + ": " + attempt.detail + "\n";
            break;
        case ReportFormat::json: {
            std::string shown_student;
            std::string shown_path;
            as_utf8(student, shown_student);
            as_utf8(path, shown_path);
            JsonWriter json{json_buffer_};
            json.begin_object();
            json.field("student", std::string_view(shown_student));
            json.field("exercise", std::string_view(exercise.id));
            json.field("kind", kind_name(exercise.kind));
            json.field("path", std::string_view(shown_path));
            json.field("solved", attempt.solved);
            json.key("fault");
            // The key is present either way, so a reader finds null for a solved exercise instead
            // of a missing field.
            if (attempt.solved) {
                json.null();
            } else {
                json.value(std::string_view(attempt.fault));
            }
            json.field("detail", std::string_view(attempt.detail));
            json.end_object();
            text_ = json.text();
            text_ += '\n';
            break;
        }
        case ReportFormat::csv:
            if (!header_written_) {
                text_ += "student,exercise,solved,fault,detail\n";
                header_written_ = true;
            }
            csv_field(student, text_);
            text_ += ',';
            csv_field(exercise.id, text_);
            // The surrounding commas are part of the literal, so fault and detail follow as the
            // fourth and fifth columns of the header.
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
                // The comma goes before each row but the first, because row() cannot know which is
                // the last; finish() can then close the array with no comma left over.
                text_ += ",\n";
            }
            header_written_ = true;
            JsonWriter json{json_buffer_};
            json.begin_object();
            // The joined string is a temporary that lives until this call ends, long enough for
            // the view of it.
            json.field("name", std::string_view(exercise.id + ": " + exercise.title));
            json.field("score", attempt.solved ? 1 : 0);
            json.field("max_score", 1);
            json.field("status", attempt.solved ? "passed" : "failed");
            json.field("output",
                       std::string_view(attempt.solved ? "solved: " + attempt.detail
                                                       : attempt.fault + ": " + attempt.detail));
            json.end_object();
            text_ += "  ";
            text_ += json.text();
            break;
        }
    }
    output_write(text_);
}

// Closes the array and the object that the first gradescope row opened. The other formats need no
// ending.
void Report::finish()
{
    if (format_ == ReportFormat::gradescope) {
        output_write("\n], \"score\": " + std::to_string(score_) +
                     ", \"max_score\": " + std::to_string(lesson_.exercises.size()) + "}\n");
    }
}

}  // namespace

// Returns 2 when the lesson cannot be read or has errors, 1 when some attempt is not solved, and 0
// when all are solved or no students are given.
int check_lesson(const char* lesson_path, ReportFormat format,
                 const std::vector<const char*>& students)
{
    std::string text;
    if (!read_lesson(lesson_path, text)) {
        return 2;
    }
    Lesson lesson;
    std::vector<LessonError> errors;
    // The second check needs a parsed lesson, so it is skipped when parsing fails. Both add to the
    // same list, and any entry in it stops the run before a student is graded.
    if (parse_lesson(text, lesson, errors)) {
        check_lesson_runs(lesson, errors);
    }
    if (!errors.empty()) {
        const std::string told = format_lesson_errors(lesson_path, errors);
        std::fputs(told.c_str(), stderr);
        return 2;
    }
    if (students.empty()) {
        std::string said = std::string(lesson_path) + ": a lesson of " +
                           std::to_string(lesson.exercises.size()) + " exercises:";
        for (const Exercise& exercise : lesson.exercises) {
            said += " " + exercise.id;
        }
        output_write(said + "\n");
        return 0;
    }
    Report report(lesson, format);
    for (const char* student : students) {
        report.student(folder_of(student));
    }
    report.finish();
    return report.all_solved() ? 0 : 1;
}

}  // namespace kelvash
