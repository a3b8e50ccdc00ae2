// SPDX-License-Identifier: MIT
#include "lesson/fields.hpp"

#include <algorithm>
#include <charconv>
#include <initializer_list>
#include <span>

#include "core/faults.hpp"
#include "core/text.hpp"

namespace kelvash {

namespace {

// Turns one "key: value" line at a time into checked values in the lesson or its last exercise,
// and appends an error for a value it refuses, so one pass can gather several. read() splits the
// line and passes the trimmed value with its column to lesson_field or exercise_field, which
// choose the check by key. Flags set along the way let finish_exercise judge the fields against
// the kind, which may be given after them. The caller runs heading() at a new heading, appends an
// exercise before reading its fields, and runs finish_exercise() before appending the next.
constexpr int LONGEST_ID = 64;
// The upper bound, itself allowed, for the number in a limit and for 'hints after:'; a step has
// its own bound of 99.
constexpr int LARGEST_COUNT = 10000;

// Compares against the ASCII range directly, so the answer does not hang on the locale and a byte
// above 127 is simply not a letter.
bool is_lower(char c)
{
    return c >= 'a' && c <= 'z';
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// The pieces, one after the other.
std::string join(std::initializer_list<std::string_view> pieces)
{
    std::string text;
    for (const std::string_view piece : pieces) {
        text.append(piece);
    }
    return text;
}

// The whole of `text` as a decimal number from `least` to `most`, both included. Leading zeros
// pass, so "007" is 7; "12x" fails because parsing stops before the end, and a number too large
// for int fails through `ec`.
std::optional<int> parse_count(std::string_view text, int least, int most)
{
    int value = 0;
    const char* const end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // from_chars takes a leading minus, so the first character must be a digit: without that, "-0"
    // would read as 0 and pass a `least` of 0.
    if (text.empty() || !is_digit(text.front()) || ec != std::errc{} || ptr != end ||
        value < least || value > most) {
        return std::nullopt;
    }
    return value;
}

// Unlike parse_count this takes a minus sign, though not a plus, which from_chars refuses. Parsing
// into long long lets 2147483648 be read and then refused by the range check, while -2147483648 is
// still taken.
std::optional<int> parse_integer(std::string_view text)
{
    long long value = 0;
    const char* const end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc{} || ptr != end || value < -2147483648LL ||
        value > 2147483647LL) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

}  // namespace

void LessonFields::heading()
{
    // Only the keys are forgotten here. The has_ flags and constraint_keys_ describe the exercise
    // as a whole and last until finish_exercise clears them.
    keys_.clear();
}

// True means that the line was used up as a field, even if an error was told about it; false tells
// the caller that it has the form of something else, and then nothing is recorded or told.
bool LessonFields::read(std::string_view text, int line, bool of_exercise)
{
    number_ = line;
    const std::size_t colon = text.find(':');
    // An empty line has no colon, so the first test also keeps front() from being called on empty
    // text.
    if (colon == std::string_view::npos || colon == 0 || !is_lower(text.front())) {
        return false;
    }
    const std::string_view key = text.substr(0, colon);
    // Spaces are allowed for the sake of "hints after". A capital, digit or other sign before the
    // first colon makes the line no field: "see step 2: go" is left to the caller.
    if (!std::all_of(key.begin(), key.end(), [](char c) { return is_lower(c) || c == ' '; })) {
        return false;
    }
    const std::string_view rest = text.substr(colon + 1);
    const std::string_view value = trim(rest);
    // A repeated key is dropped before its value is looked at, so the first one given stands. The
    // key starts the line, hence column 1.
    if (!once(key, 1)) {
        return true;
    }
    if (value.empty()) {
        // Columns count from 1 and `colon` from 0, so colon + 2 is the place just after the colon.
        error(number_, static_cast<int>(colon) + 2, "'" + std::string(key) + ":' needs a value");
        return true;
    }
    // The column of the value's first character, which later errors build on. In "id: abc" the
    // colon is at 2 and one blank follows, so 2 + 2 + 1 gives column 5, where the 'a' stands.
    const int column = static_cast<int>(colon + 2 + rest.find_first_not_of(" \t"));
    if (of_exercise) {
        exercise_field(key, value, column);
    } else {
        lesson_field(key, value, column);
    }
    return true;
}

bool LessonFields::once(std::string_view key, int column)
{
    if (std::find(keys_.begin(), keys_.end(), key) != keys_.end()) {
        error(number_, column, join({"'", key, ":' is given twice"}));
        return false;
    }
    // Kept as a copy, since `key` only views the caller's line. Unknown keys and keys without a
    // value are remembered too.
    keys_.emplace_back(key);
    return true;
}

void LessonFields::lesson_field(std::string_view key, std::string_view value, int column)
{
    if (key == "id") {
        lesson_.id = value;
    } else if (key == "version") {
        lesson_.version = value;
    } else if (key == "files") {
        const bool safe = std::all_of(value.begin(), value.end(), [](char c) {
            return is_lower(c) || is_digit(c) || (c >= 'A' && c <= 'Z') ||
                   std::string_view("._-/{}").find(c) != std::string_view::npos;
        });
        // With a slash put at both ends, one search finds a "." or ".." part wherever it stands:
        // "../{id}" becomes "/../{id}/" and "{id}/.." becomes "/{id}/../". Dots inside a name, as
        // in "a..b/{id}", still pass.
        std::string slashed(1, '/');
        slashed.append(value).push_back('/');
        if (!safe || value.find("{id}") == std::string_view::npos || value.front() == '/' ||
            slashed.find("/../") != std::string::npos || slashed.find("/./") != std::string::npos ||
            slashed.find("//") != std::string::npos || value.back() == '/') {
            error(number_, column,
                  "'files:' is a relative path holding {id}, of letters, digits and . _ - /, "
                  "such as {id}.txt or {id}/tf.txt");
        } else {
            lesson_.files = value;
        }
    } else {
        error(number_, 1,
              join({"'", key,
                    ":' is not a field of the lesson (id, version, files); a line of text "
                    "right under a heading that looks like one is read as one"}));
    }
}

std::optional<Limit> LessonFields::limit(std::string_view value, int column)
{
    // Each phrase ends in a space, so the number must be set apart from it. No phrase begins with
    // another, so at most one matches a value.
    static constexpr std::pair<std::string_view, Compare> WORDS[] = {
        {"at most ", Compare::at_most},     {"at least ", Compare::at_least},
        {"more than ", Compare::more_than}, {"fewer than ", Compare::fewer_than},
        {"exactly ", Compare::exactly},
    };
    Limit found;
    std::string_view number = value;
    for (const auto& [words, compare] : WORDS) {
        if (value.starts_with(words)) {
            found.compare = compare;
            // For "at most 12", the eight characters of the phrase are cut off and "12" is left;
            // trimming allows for extra blanks before the number.
            number = trim(value.substr(words.size()));
        }
    }
    const std::optional<int> count = parse_count(number, 0, LARGEST_COUNT);
    if (!count) {
        error(number_, column,
              "a limit is 'at most N', 'at least N', 'more than N', 'fewer than N' or "
              "'exactly N', not '" +
                  std::string(value) + "'");
        return std::nullopt;
    }
    found.count = *count;
    return found;
}

// A refused id is not stored. front() is sound here because read() turns away an empty value
// before any field method runs.
void LessonFields::id_field(std::string_view value, int column)
{
    Exercise& exercise = lesson_.exercises.back();
    has_id_ = true;  // given, if wrong: told once
    const bool valid = value.size() <= LONGEST_ID &&
                       (is_lower(value.front()) || is_digit(value.front())) &&
                       std::all_of(value.begin(), value.end(),
                                   [](char c) { return is_lower(c) || is_digit(c) || c == '-'; });
    if (!valid) {
        error(number_, column,
              "an exercise's id is lower-case letters, digits and '-', starting with a "
              "letter or digit, at most 64: it names the exercise's file");
        return;
    }
    // The exercise being read is already in the list, so it is skipped by address rather than by
    // id. Exercises whose id was refused or is missing do not clash, as a valid id is not empty.
    for (const Exercise& other : lesson_.exercises) {
        if (&other != &exercise && other.id == value) {
            error(number_, column,
                  "the id '" + std::string(value) + "' is taken by the exercise on line " +
                      std::to_string(other.line));
            return;
        }
    }
    exercise.id = value;
}

void LessonFields::kind_field(std::string_view value, int column)
{
    Exercise& exercise = lesson_.exercises.back();
    if (value == "write") {
        exercise.kind = ExerciseKind::write;
    } else if (value == "predict") {
        exercise.kind = ExerciseKind::predict;
    } else if (value == "fix") {
        exercise.kind = ExerciseKind::fix;
    } else {
        // Remembers that the kind was given but wrong, so that finish_exercise does not also
        // report it as missing. has_kind_ stays false, which skips the checks that depend on
        // knowing the kind.
        kind_told_ = true;
        error(number_, column,
              "'kind:' is write, predict or fix, not '" + std::string(value) + "'");
        return;
    }
    has_kind_ = true;
}

void LessonFields::goal_field(std::string_view value, int column)
{
    Exercise& exercise = lesson_.exercises.back();
    // Set before the value is checked: a goal with a mistake in it gets its own error and is not
    // reported as missing as well.
    has_goal_ = true;
    if (value == "accepted") {
        exercise.goal = Goal::accepted;
    } else if (value == "rejected") {
        exercise.goal = Goal::rejected;
    } else if (value.starts_with("accepted with total ")) {
        // "accepted with total " is 20 characters long, so in "accepted with total -7" the number
        // starts at offset 20, and an error about it is told at column + 20. The goal changes only
        // once the number is good.
        const std::string_view number = trim(value.substr(20));
        const std::optional<int> total = parse_integer(number);
        if (!total) {
            error(number_, column + 20,
                  "a total is a 32-bit integer, not '" + std::string(number) + "'");
            return;
        }
        exercise.goal = Goal::total;
        exercise.total = *total;
    } else if (value.starts_with("rejected with ")) {
        // "rejected with " is 14 characters. The phrase with nothing after it has lost its last
        // space to trimming, so it does not match and ends in the general error below.
        const std::string_view code = trim(value.substr(14));
        if (!known_fault(code)) {
            error(number_, column + 14,
                  "'" + std::string(code) +
                      "' is not a fault code (final-line-feed, utf8-bom, utf16-le, ...: "
                      "the list is in docs/lessons.md)");
            return;
        }
        exercise.goal = Goal::rejected_with;
        exercise.fault = code;
    } else {
        error(number_, column,
              "'goal:' is 'accepted', 'accepted with total N', 'rejected' or 'rejected "
              "with FAULT', not '" +
                  std::string(value) + "'");
    }
}

void LessonFields::question_field(std::string_view value, int column)
{
    Exercise& exercise = lesson_.exercises.back();
    // As with a goal, a question counts as given even when its value is refused.
    has_question_ = true;
    if (value == "total") {
        exercise.question = Question::total;
    } else if (value == "accepted") {
        exercise.question = Question::accepted;
    } else if (value.starts_with("step ")) {
        // The five characters of "step " are cut off, and the number must be from 1 to 99.
        const std::optional<int> step = parse_count(trim(value.substr(5)), 1, 99);
        if (!step) {
            error(number_, column + 5, "a step is a number from 1, the scan's first character");
            return;
        }
        exercise.question = Question::step;
        exercise.step = *step;
    } else {
        error(number_, column,
              "'question:' is 'total', 'accepted' or 'step K', not '" + std::string(value) + "'");
    }
}

void LessonFields::exercise_field(std::string_view key, std::string_view value, int column)
{
    Exercise& exercise = lesson_.exercises.back();
    if (key == "id") {
        id_field(value, column);
    } else if (key == "kind") {
        kind_field(value, column);
    } else if (key == "goal") {
        goal_field(value, column);
    } else if (key == "digits" || key == "lines" || key == "length") {
        // Noted before the limit is parsed, so that a 'digits:' line on a predict or fix exercise
        // is reported as out of place even if its limit is also malformed.
        constraint_keys_.emplace_back(key);
        if (const std::optional<Limit> found = limit(value, column)) {
            const Measure measure = key == "digits"  ? Measure::digits
                                    : key == "lines" ? Measure::lines
                                                     : Measure::length;
            exercise.constraints.push_back({measure, *found});
        }
    } else if (key == "question") {
        question_field(value, column);
    } else if (key == "meant") {
        // unescape tells its own error at the right column, so nothing is added here; has_meant is
        // set only when the bytes could be read.
        if (std::optional<std::string> bytes = unescape(value, number_, column, errors_)) {
            exercise.meant = *bytes;
            exercise.has_meant = true;
        }
    } else if (key == "hints after") {
        const std::optional<int> count = parse_count(value, 1, LARGEST_COUNT);
        if (!count) {
            error(number_, column, "'hints after:' is a number of failed tries, from 1");
            return;
        }
        exercise.hint_after = *count;
    } else {
        error(number_, 1,
              join({"'", key,
                    ":' is not a field of an exercise (id, kind, goal, digits, lines, length, "
                    "question, meant, hints after); a line of text right under a heading that "
                    "looks like one is read as one"}));
    }
}

// The fields an exercise of its kind must have, and those it must not.
void LessonFields::check_kind_fields(const Exercise& exercise)
{
    // These errors concern the exercise as a whole, so they point at its own line rather than at a
    // field's.
    const int at = exercise.line;
    const bool write = exercise.kind == ExerciseKind::write;
    const bool predict = exercise.kind == ExerciseKind::predict;
    if (write && !has_goal_) {
        error(at, 1, "a write exercise needs a 'goal:' line");
    }
    // One error covers the goal and the constraints together, however many of them were given.
    if (!write && (has_goal_ || !constraint_keys_.empty())) {
        error(at, 1, "goal, digits, lines and length belong to a write exercise");
    }
    if (predict && !has_question_) {
        error(at, 1, "a predict exercise needs a 'question:' line");
    }
    if (!predict && has_question_) {
        error(at, 1, "'question:' belongs to a predict exercise");
    }
    if (exercise.kind != ExerciseKind::fix && exercise.has_meant) {
        error(at, 1, "'meant:' belongs to a fix exercise");
    }
    if (!write && !exercise.has_file) {
        error(at, 1,
              std::string("a ") + (predict ? "predict" : "fix") +
                  " exercise needs its file, in a ```tf.txt block");
    }
}

// Works on the last exercise and clears the flags, so it must run once for each exercise, before
// another is appended; with no exercise yet it does nothing.
void LessonFields::finish_exercise()
{
    if (lesson_.exercises.empty()) {
        return;
    }
    Exercise& exercise = lesson_.exercises.back();
    const int at = exercise.line;
    if (!has_id_) {
        error(at, 1, "an exercise needs an 'id: NAME' line under its heading");
    }
    // Three cases: no kind given is told here, a wrong one was told by kind_field, and a good one
    // leads to the checks of its fields.
    if (!has_kind_ && !kind_told_) {
        error(at, 1, "an exercise needs a 'kind: write|predict|fix' line under its heading");
    } else if (has_kind_) {
        check_kind_fields(exercise);
    }
    // Without this reset, a goal or id seen in one exercise would count as given in the next.
    has_id_ = has_kind_ = kind_told_ = has_goal_ = has_question_ = false;
    constraint_keys_.clear();
}

std::optional<std::string> unescape(std::string_view text, int line, int column,
                                    std::vector<LessonError>& errors)
{
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            bytes += text[i];
            continue;
        }
        // The error column is that of the backslash, taken before `i` moves on to the character
        // after it.
        const int at = column + static_cast<int>(i);
        // A backslash at the very end gives a NUL here, which matches no case (case '0' is the
        // digit) and so falls to the default error.
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        i += 1;
        switch (next) {
            case 'n':
                bytes += '\n';
                break;
            case 'r':
                bytes += '\r';
                break;
            case 't':
                bytes += '\t';
                break;
            case '0':
                // Only the one digit is taken, so "\012" gives a NUL byte followed by the
                // characters "12", not an octal value.
                bytes += '\0';
                break;
            case '\\':
                bytes += '\\';
                break;
            case 'x': {
                // `i` is now at the 'x', so the two digits are at i + 1 and i + 2; a missing one
                // counts as -1 and is refused like a wrong one. "\x41" gives 4 * 16 + 1 = 65, the
                // letter 'A'.
                const int high = i + 1 < text.size() ? hex_value(text[i + 1]) : -1;
                const int low = i + 2 < text.size() ? hex_value(text[i + 2]) : -1;
                if (high < 0 || low < 0) {
                    errors.push_back({line, at, "\\x takes two hexadecimal digits, as in \\x0A"});
                    return std::nullopt;
                }
                bytes += static_cast<char>(high * 16 + low);
                // Steps over the two digits; the loop's own ++i then goes past the last of them.
                i += 2;
                break;
            }
            default:
                errors.push_back({line, at,
                                  "a backslash starts \\n, \\r, \\t, \\0, \\xHH or \\\\ (a "
                                  "backslash itself)"});
                return std::nullopt;
        }
    }
    return bytes;
}

// Looks through the fault table for an exact match, case included. Three of its entries are passed
// over, so a goal that names one of them is refused as if the code did not exist.
bool known_fault(std::string_view code)
{
    const std::span<const FaultInfo> table = fault_table();
    return std::any_of(table.begin(), table.end(), [code](const FaultInfo& info) {
        // Not a fault of a statement: what a caller expected of it, or a
        // file refused unread.
        return info.fault != Fault::expected_total && info.fault != Fault::expected_rejected &&
               info.fault != Fault::link_outside_folder && code == info.code;
    });
}

}  // namespace kelvash
