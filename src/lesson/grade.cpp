// SPDX-License-Identifier: MIT
#include "lesson/grade.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>

#include "core/diagnosis.hpp"
#include "core/programs.hpp"
#include "core/record.hpp"
#include "core/run.hpp"
#include "core/text_encoding.hpp"
#include "io/waiting_read.hpp"

namespace kelvash {

namespace {

// More than any prediction needs; a longer file is read this far.
constexpr std::size_t LONGEST_PREDICTION = 4096;

// The most of a predicted number a verdict repeats; a longer one is cut
// short, with "..." after it.
constexpr std::size_t LONGEST_SHOWN_NUMBER = 24;

bool starts_with(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

// The last run of "run": from the initial state, with every step kept.
RunResult last_run;

void run_input(const RunInput& input)
{
    // Colours as the writer starts with them, which the lessons' runs
    // never change.
    last_run = run_over(programs().front(), input, {.steps = true, .colours = true});
}

void run_bytes(std::string_view bytes)
{
    run_input(RunInput::held(bytes));
}

std::string_view text_of_run()
{
    return last_run.text;
}

// The answer being graded, as its diagnoses name it.
std::string_view answer_name = INPUT_FILE;
bool answer_is_file = false;  // named by a path, beside which a misnamed file may stand
bool answer_refused = false;  // a link out of the student's folder, not read

// The faults of the run that just ended, in the order it decided them.
std::vector<Diagnosis> run_diagnoses()
{
    Subject subject;
    subject.name = answer_name;
    subject.path = answer_is_file ? answer_name : std::string_view();
    subject.link_refused = answer_refused;
    return diagnose(*last_run.record, subject);
}

std::vector<std::string> run_faults()
{
    std::vector<std::string> codes;
    for (const Diagnosis& diagnosis : run_diagnoses()) {
        codes.emplace_back(diagnosis.code);
    }
    return codes;
}

int measure(Measure what, std::string_view text)
{
    switch (what) {
        case Measure::digits:
            return static_cast<int>(std::count_if(text.begin(), text.end(),
                                                  [](char c) { return c >= '0' && c <= '9'; }));
        case Measure::lines:
            return static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
        case Measure::length:
            break;
    }
    return static_cast<int>(text.size());
}

bool within(const Limit& limit, int value)
{
    switch (limit.compare) {
        case Compare::at_most:
            return value <= limit.count;
        case Compare::at_least:
            return value >= limit.count;
        case Compare::more_than:
            return value > limit.count;
        case Compare::fewer_than:
            return value < limit.count;
        case Compare::exactly:
            break;
    }
    return value == limit.count;
}

std::string limit_words(const Limit& limit)
{
    static constexpr const char* WORDS[] = {"at most ", "at least ", "more than ", "fewer than ",
                                            "exactly "};
    return WORDS[static_cast<int>(limit.compare)] + std::to_string(limit.count);
}

std::string measure_words(Measure what, int count)
{
    static constexpr const char* ONE[] = {"digit", "line", "byte"};
    return std::to_string(count) + " " + ONE[static_cast<int>(what)] + (count == 1 ? "" : "s");
}

Attempt failed(std::string fault, std::string detail)
{
    return {false, std::move(fault), std::move(detail)};
}

// The verdict of the run that just ended, when it was rejected: the first
// fault, and in words every one.
Attempt rejected_run()
{
    const std::vector<Diagnosis> found = run_diagnoses();
    if (found.empty()) {
        return failed("rejected", "rejected");
    }
    if (found.front().fault == Fault::not_found) {
        return failed("no-answer", "there is no answer: the file is not there");
    }
    const Diagnosis& first = found.front();
    if (!first.placed) {
        // A file that could not be used: its hint says what stands there instead.
        return failed(first.code,
                      first.hint.empty() ? first.message : first.message + "; " + first.hint);
    }
    // A fault behind both rejections (UTF-16, say) is told once.
    std::string detail = "rejected: " + first.message;
    for (std::size_t i = 1; i < found.size(); ++i) {
        if (found[i].fault != found[i - 1].fault) {
            detail += "; " + found[i].message;
        }
    }
    return failed(found.front().code, detail);
}

Attempt grade_written(const Exercise& exercise)
{
    const RunOutcome& run = run_record;
    if (run.cannot_open || run.cannot_read) {
        return rejected_run();
    }
    const bool wants_rejection =
        exercise.goal == Goal::rejected || exercise.goal == Goal::rejected_with;
    if (wants_rejection && run.accepted) {
        return failed("not-rejected", "accepted with total " + std::to_string(run.total) +
                                          "; the goal is a statement that is rejected");
    }
    if (!wants_rejection && !run.accepted) {
        return rejected_run();
    }
    if (exercise.goal == Goal::rejected_with) {
        const std::vector<std::string> faults = run_faults();
        if (std::find(faults.begin(), faults.end(), exercise.fault) == faults.end()) {
            Attempt attempt = rejected_run();
            attempt.fault = "other-fault";
            attempt.detail += " (the goal is " + exercise.fault + ")";
            return attempt;
        }
    }
    if (exercise.goal == Goal::total && run.total != exercise.total) {
        return failed("wrong-total", "accepted with total " + std::to_string(run.total) +
                                         "; the goal is " + std::to_string(exercise.total));
    }
    for (const Constraint& constraint : exercise.constraints) {
        const int count = measure(constraint.measure, text_of_run());
        if (!within(constraint.limit, count)) {
            return failed("constraint", measure_words(constraint.measure, count) + "; " +
                                            limit_words(constraint.limit) + " asked");
        }
    }
    return {true, "",
            run.accepted ? "accepted with total " + std::to_string(run.total)
                         : "rejected with " + run_faults().front()};
}

// Spaces and tabs aside, as a fix may leave them as the learner likes, and
// a line end CR LF read as the line feed alone: a file written on Windows
// is mended on Linux.
std::string without_spaces(std::string_view text)
{
    std::string kept;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool line_end_cr = c == '\r' && i + 1 < text.size() && text[i + 1] == '\n';
        if (c != ' ' && c != '\t' && !line_end_cr) {
            kept += c;
        }
    }
    return kept;
}

// A statement in a verdict's words, on one line: a control byte and the
// backslash as the lesson's escapes write them (\n, \r, \t, \0, \xHH, \\),
// every other byte, the UTF-8 of the text meant, as it is.
std::string shown_statement(std::string_view text)
{
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string shown;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\') {
            shown += "\\\\";
        } else if (c == '\n') {
            shown += "\\n";
        } else if (c == '\r') {
            shown += "\\r";
        } else if (c == '\t') {
            shown += "\\t";
        } else if (c == '\0') {
            shown += "\\0";
        } else if (byte < 0x20U || byte == 0x7FU) {
            shown += "\\x";
            shown += HEX[byte >> 4U];
            shown += HEX[byte & 0xFU];
        } else {
            shown += c;
        }
    }
    return shown;
}

Attempt grade_fixed(const Exercise& exercise)
{
    if (!run_record.accepted) {
        return rejected_run();
    }
    const std::string meant = meant_statement(exercise);
    if (without_spaces(text_of_run()) != without_spaces(meant)) {
        return failed("statement-changed", "accepted, but the statement is not the one meant, " +
                                               shown_statement(meant));
    }
    return {true, "", "accepted with total " + std::to_string(run_record.total)};
}

// What predicting the given statement asks for, from its run.
struct Truth {
    bool accepted = false;
    int total = 0;
    bool digit = false;  // of the step asked about
    int value = 0;
    int slot = 0;
};

Truth truth_of(const Exercise& exercise)
{
    run_bytes(exercise.file);
    Truth truth;
    truth.accepted = run_record.accepted;
    truth.total = run_record.total;
    if (exercise.question == Question::step && exercise.step <= run_record.step_count) {
        const ScanStep& step = run_record.steps[exercise.step - 1];
        truth.digit = checkdigit(step.byte) == 1;
        truth.value = step.value;
        truth.slot = step.slot;
    }
    return truth;
}

// The prediction as text: UTF-16 (Notepad's "Unicode", PowerShell 5's >) in
// UTF-8, without a byte-order mark; lower-case, without the blanks around it.
std::string lower_trimmed(std::string_view given)
{
    const std::string decoded = utf8_text(given);
    std::string_view answer = decoded;
    if (starts_with(answer, "\xEF\xBB\xBF")) {
        answer.remove_prefix(3);
    }
    std::string text;
    for (const char c : answer) {
        text += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// A number of a prediction: as the learner wrote it, and its value when 64
// bits hold it. One they do not is answered, but is no total, place value
// or slot: it never matches.
struct Number {
    std::string_view text;
    std::optional<long long> value;
};

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// The signed decimal numbers in `text`, in order.
std::vector<Number> numbers_in(std::string_view text)
{
    std::vector<Number> numbers;
    for (std::size_t i = 0; i < text.size();) {
        const bool minus = text[i] == '-' && i + 1 < text.size() && is_digit(text[i + 1]);
        if (!minus && !is_digit(text[i])) {
            ++i;
            continue;
        }
        std::size_t end = i + 1;
        while (end < text.size() && is_digit(text[end])) {
            ++end;
        }
        Number number{text.substr(i, end - i), std::nullopt};
        long long value = 0;
        if (std::from_chars(text.data() + i, text.data() + end, value).ec == std::errc{}) {
            number.value = value;
        }
        numbers.push_back(number);
        i = end;
    }
    return numbers;
}

bool is(const Number& number, int value)
{
    return number.value && *number.value == value;
}

// The number as written, cut short past LONGEST_SHOWN_NUMBER.
std::string shown_number(const Number& number)
{
    if (number.text.size() <= LONGEST_SHOWN_NUMBER) {
        return std::string(number.text);
    }
    return std::string(number.text.substr(0, LONGEST_SHOWN_NUMBER)) + "...";
}

std::string step_words(bool digit, int value, int slot)
{
    return digit
               ? "a digit, place value " + std::to_string(value) + ", slot " + std::to_string(slot)
               : std::string("not a digit");
}

Attempt grade_prediction(const Exercise& exercise, std::string_view given)
{
    const Truth truth = truth_of(exercise);
    std::string answer = lower_trimmed(given);
    // A file that is there but says nothing is not a missing one (no-answer).
    if (answer.empty()) {
        return failed("empty-answer", "the answer is empty");
    }
    switch (exercise.question) {
        case Question::total: {
            if (starts_with(answer, "results:")) {
                answer.erase(0, 8);
            }
            const std::vector<Number> numbers = numbers_in(answer);
            if (numbers.size() != 1) {
                return failed("answer-not-understood", "the answer is one number, the total");
            }
            if (!is(numbers.front(), truth.total)) {
                return failed("wrong-answer", "predicted " + shown_number(numbers.front()) +
                                                  "; the total is " + std::to_string(truth.total));
            }
            return {true, "", "the total is " + std::to_string(truth.total)};
        }
        case Question::accepted: {
            const bool yes = answer == "accepted" || answer == "yes";
            const bool no = answer == "rejected" || answer == "no";
            if (!yes && !no) {
                return failed("answer-not-understood", "the answer is accepted or rejected");
            }
            const char* verdict = truth.accepted ? "accepted" : "rejected";
            if (yes != truth.accepted) {
                return failed("wrong-answer", std::string("the statement is ") + verdict);
            }
            return {true, "", std::string("the statement is ") + verdict};
        }
        case Question::step:
            break;
    }
    const bool not_digit = answer.find("not") != std::string::npos || answer == "no";
    const std::vector<Number> numbers = numbers_in(answer);
    if (!not_digit && numbers.size() != 2) {
        return failed("answer-not-understood",
                      "the answer is 'not a digit', or the place value and the slot, as in 30 2");
    }
    const std::string right = step_words(truth.digit, truth.value, truth.slot);
    const bool same =
        not_digit ? !truth.digit
                  : truth.digit && is(numbers[0], truth.value) && is(numbers[1], truth.slot);
    if (!same) {
        const std::string said = not_digit ? "not a digit"
                                           : "a digit, place value " + shown_number(numbers[0]) +
                                                 ", slot " + shown_number(numbers[1]);
        return failed("wrong-answer", "predicted " + said + "; step " +
                                          std::to_string(exercise.step) + " is " + right);
    }
    return {true, "", "step " + std::to_string(exercise.step) + " is " + right};
}

Attempt grade_run(const Exercise& exercise)
{
    return exercise.kind == ExerciseKind::fix ? grade_fixed(exercise) : grade_written(exercise);
}

// Opens the answer that look_at found at `path`, its bytes as they are, a CR
// before a line feed too, on every platform as in the playground (Windows's
// text mode would drop it). Null when it is not opened: with `not_opened`
// set when it cannot be, with answer_refused set when it is a link out of
// the student's folder or a file put in the place of the one looked at.
std::FILE* open_answer(const char* path, const Found& found, int& not_opened)
{
    answer_refused = found.leaves_folder;
    if (answer_refused || found.kind == Found::Kind::missing) {
        return nullptr;
    }
    std::FILE* in = open_bounded(path);
    not_opened = in == nullptr ? errno : 0;
    if (in != nullptr && !is_found_file(in, found)) {
        std::fclose(in);
        answer_refused = true;
        return nullptr;
    }
    return in;
}

// The prediction in `in`, the answer file that look_at found at `path`;
// null when it could not be opened, for the reason `not_opened`.
Attempt grade_predicted(const Exercise& exercise, const char* path, const Found& found,
                        std::FILE* in, int not_opened)
{
    // Linux opens a folder and fails to read it; Windows fails to open it.
    if (found.kind == Found::Kind::folder) {
        if (in != nullptr) {
            std::fclose(in);
        }
        return failed(
            "is-a-folder",
            std::string(path) + " is a folder; the prediction goes in a file of that name");
    }
    if (in == nullptr) {
        return not_opened == ENOENT
                   ? failed("no-answer", "there is no answer: the file is not there")
                   : failed("cannot-open", std::string("the answer cannot be opened: ") +
                                               std::strerror(not_opened));
    }
    // A FIFO whose writer pauses is waited on, as a run waits on it.
    std::string answer;
    const bool read = read_waiting(in, LONGEST_PREDICTION, answer);
    const int not_read = errno;
    std::fclose(in);
    if (!read) {
        // A FIFO whose writer stops says so, as a run would.
        return failed("cannot-read",
                      std::string("the answer cannot be read: ") + std::strerror(not_read));
    }
    return grade_prediction(exercise, answer);
}

void lesson_error(std::vector<LessonError>& errors, int line, std::string message)
{
    errors.push_back({line, 1, std::move(message)});
}

}  // namespace

bool check_lesson_runs(const Lesson& lesson, std::vector<LessonError>& errors)
{
    const std::size_t before = errors.size();
    for (const Exercise& exercise : lesson.exercises) {
        if (exercise.kind == ExerciseKind::predict) {
            run_bytes(exercise.file);
            if (exercise.question == Question::total && !run_record.accepted) {
                lesson_error(errors, exercise.file_line,
                             "this statement is rejected, so it has no total to predict");
            }
            if (exercise.question == Question::step && exercise.step > run_record.step_count) {
                lesson_error(errors, exercise.file_line,
                             "the scan of this statement makes " +
                                 std::to_string(run_record.step_count) + " steps, not " +
                                 std::to_string(exercise.step));
            }
        } else if (exercise.kind == ExerciseKind::fix) {
            run_bytes(exercise.file);
            if (run_record.accepted) {
                lesson_error(errors, exercise.file_line,
                             "this file is accepted: there is nothing to fix");
            }
            run_bytes(meant_statement(exercise));
            if (!run_record.accepted) {
                lesson_error(errors, exercise.line,
                             "the statement meant, " + shown_statement(meant_statement(exercise)) +
                                 ", is rejected; give it as 'meant:'");
            }
        }
    }
    return errors.size() == before;
}

Attempt grade_bytes(const Exercise& exercise, std::string_view answer)
{
    answer_name = INPUT_FILE;
    answer_is_file = false;
    answer_refused = false;
    if (exercise.kind == ExerciseKind::predict) {
        return grade_prediction(exercise, answer);
    }
    run_bytes(answer);
    return grade_run(exercise);
}

Attempt grade_file(const Exercise& exercise, const char* path, const char* folder)
{
    answer_name = path;
    answer_is_file = true;
    answer_refused = false;
    const Found found = look_at(path, folder);
    if (!found.leaves_folder && found.kind == Found::Kind::other) {
        // A terminal or a device would be read for as long as it gives.
        return failed("not-a-file", std::string(path) +
                                        " is a device or a socket, not a file, and is not read; "
                                        "the answer goes in a file of that name");
    }
    int not_opened = found.error;
    std::FILE* in = open_answer(path, found, not_opened);
    if (answer_refused) {
        // Told as the checker tells a folder's tf.txt it does not read.
        run_input(RunInput::unopened(INPUT_FILE, ELOOP));
        return rejected_run();
    }
    if (exercise.kind == ExerciseKind::predict) {
        return grade_predicted(exercise, path, found, in, not_opened);
    }
    // Where it cannot be opened, the run tells why.
    RunInput input = RunInput::file(path);
    if (in != nullptr) {
        input = RunInput::opened(path, in);
    } else if (found.kind == Found::Kind::missing) {
        input = RunInput::unopened(path, found.error);
    }
    run_input(input);
    return grade_run(exercise);
}

void record_attempt(const Exercise& exercise, const Attempt& attempt, Progress& progress)
{
    if (progress.solved) {
        return;
    }
    progress.tries += 1;
    progress.solved = attempt.solved;
    if (!attempt.solved) {
        progress.failed += 1;
        const int open = progress.failed / exercise.hint_after;
        progress.hints_open = std::min(open, static_cast<int>(exercise.hints.size()));
    }
}

}  // namespace kelvash
