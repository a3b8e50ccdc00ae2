// SPDX-License-Identifier: MIT
#include "lesson/progress.hpp"

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>

#include "io/waiting_read.hpp"
#include "lesson/export_rows.hpp"

namespace kelvash {

namespace {

// An export holds a few numbers and an answer per exercise: a file larger
// than the largest lesson is no export, and is not read past this.
constexpr std::size_t LONGEST_EXPORT = 1 << 20;
// The page keeps a count below this, as its grader adds one to it in a
// 32-bit int.
constexpr unsigned long MOST_TRIES = 2147483646;

// A count as the page writes one: "0", or digits without a leading zero,
// no sign, fraction or exponent; at most `most`.
std::optional<unsigned long> whole(std::string_view text, unsigned long most)
{
    if (text.empty() || (text.size() > 1 && text.front() == '0')) {
        return std::nullopt;
    }
    unsigned long value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + static_cast<unsigned long>(c - '0');
        if (value > most) {
            return std::nullopt;
        }
    }
    return value;
}

int base64_digit(unsigned char c)
{
    if (c >= 'A' && c <= 'Z') {
        return c - 'A';
    }
    if (c >= 'a' && c <= 'z') {
        return c - 'a' + 26;
    }
    if (c >= '0' && c <= '9') {
        return c - '0' + 52;
    }
    return c == '+' ? 62 : c == '/' ? 63 : -1;
}

// Base64 decoded as the page's atob decodes it (the "forgiving" decode of
// the HTML standard): ASCII white space left out, up to two '=' at the end of
// a length that is a multiple of four, the bits past the last whole byte
// dropped. What the page took for an answer is one here too.
bool from_base64(std::string_view text, std::string& bytes)
{
    std::string digits;
    for (const char c : text) {
        if (std::string_view(" \t\n\f\r").find(c) == std::string_view::npos) {
            digits += c;
        }
    }
    if (digits.size() % 4 == 0) {
        for (int i = 0; i < 2 && !digits.empty() && digits.back() == '='; ++i) {
            digits.pop_back();
        }
    }
    if (digits.size() % 4 == 1) {
        return false;
    }
    bytes.clear();
    unsigned int bits = 0;
    int held = 0;
    for (const char c : digits) {
        const int digit = base64_digit(static_cast<unsigned char>(c));
        if (digit < 0) {
            return false;
        }
        bits = (bits << 6U) | static_cast<unsigned int>(digit);
        held += 6;
        if (held >= 8) {
            held -= 8;
            bytes += static_cast<char>((bits >> static_cast<unsigned int>(held)) & 0xFFU);
        }
    }
    return true;
}

// The rows checked against the lesson: every exercise once, of its kind, its
// counts within what the page keeps, its answer base64. Sets `exercises`, in
// the lesson's order, or `why` to the first fault.
bool check_rows(const std::vector<ExportRow>& rows, const Lesson& lesson,
                std::vector<ExerciseProgress>& exercises, std::string& why)
{
    exercises.assign(lesson.exercises.size(), ExerciseProgress{});
    std::vector<bool> seen(lesson.exercises.size(), false);
    for (const ExportRow& row : rows) {
        const std::string at = "line " + std::to_string(row.line) + ": ";
        const auto found = std::find_if(lesson.exercises.begin(), lesson.exercises.end(),
                                        [&](const Exercise& e) { return e.id == row.exercise; });
        if (found == lesson.exercises.end()) {
            why = at + "the lesson has no exercise " + quoted_value(row.exercise);
            return false;
        }
        const auto index = static_cast<std::size_t>(found - lesson.exercises.begin());
        const Exercise& exercise = *found;
        if (seen[index]) {
            why = at + "the exercise " + quoted_value(row.exercise) + " a second time";
            return false;
        }
        seen[index] = true;
        ExerciseProgress& kept = exercises[index];
        kept.exercise = exercise.id;
        kept.kind = kind_name(exercise.kind);
        if (row.kind != kept.kind) {
            why = at + "the exercise " + quoted_value(row.exercise) + " is a " + kept.kind +
                  " exercise, not " + quoted_value(row.kind);
            return false;
        }
        const std::optional<unsigned long> tries = whole(row.tries, MOST_TRIES);
        if (!tries) {
            why = at + "tries is a whole number from 0 to " + std::to_string(MOST_TRIES) +
                  ", not " + quoted_value(row.tries);
            return false;
        }
        const std::optional<unsigned long> hints = whole(row.hints_used, exercise.hints.size());
        if (!hints) {
            why = at + "hints_used is a whole number from 0 to " +
                  std::to_string(exercise.hints.size()) + " (the exercise's hints), not " +
                  quoted_value(row.hints_used);
            return false;
        }
        if (!from_base64(row.answer_base64, kept.answer)) {
            why = at + "answer_base64 is not base64: " + quoted_value(row.answer_base64);
            return false;
        }
        kept.tries = *tries;
        kept.hints_used = *hints;
        kept.solved = row.solved == "yes";
    }
    const auto missing = std::find(seen.begin(), seen.end(), false);
    if (missing != seen.end()) {
        why = "no row for the exercise " +
              quoted_value(lesson.exercises[static_cast<std::size_t>(missing - seen.begin())].id);
        return false;
    }
    return true;
}

// A learner's file read and checked: its rows, or why not.
bool read_export(std::string_view text, bool json, const Lesson& lesson,
                 std::vector<ExerciseProgress>& exercises, std::string& why)
{
    std::vector<ExportRow> rows;
    if (json) {
        std::string id;
        std::string version;
        if (!read_json_rows(text, id, version, rows, why)) {
            return false;
        }
        if (id != lesson.id || version != lesson.version) {
            why = "the export of the lesson " + quoted_value(id) + " version " +
                  quoted_value(version) + ", not of " + quoted_value(lesson.id) + " version " +
                  quoted_value(lesson.version);
            return false;
        }
    } else if (!read_csv_rows(text, rows, why)) {
        return false;
    }
    return check_rows(rows, lesson, exercises, why);
}

// The bytes of the file at `path`, in `folder`; false with `why` set when it
// is not a regular file of the folder, or cannot be read, or is longer than
// an export.
bool read_file(const std::string& path, const std::string& folder, std::string& text,
               std::string& why)
{
    const Found found = look_at(path.c_str(), folder.c_str());
    if (found.leaves_folder) {
        why = "a link to a file outside the folder, not followed";
        return false;
    }
    if (found.kind == Found::Kind::missing) {
        why = std::string("cannot be opened: ") + std::strerror(found.error);
        return false;
    }
    if (found.kind != Found::Kind::regular) {
        why = "not a regular file, not read";
        return false;
    }
    int error = 0;
    switch (read_found(path.c_str(), found, LONGEST_EXPORT, text, error)) {
        case ReadFound::read:
            return true;
        case ReadFound::not_opened:
            why = std::string("cannot be opened: ") + std::strerror(error);
            break;
        case ReadFound::replaced:
            why = "changed while it was read, not read";
            break;
        case ReadFound::not_read:
            why = std::string("cannot be read: ") + std::strerror(error);
            break;
        case ReadFound::too_long:
            why = "longer than an export (1 MiB at most), not read";
            break;
    }
    return false;
}

bool ends_with(std::string_view text, std::string_view end)
{
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

}  // namespace

ProgressRead read_progress(const std::string& folder, const Lesson& lesson)
{
    ProgressRead result;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) {
        result.problems.push_back(folder + ": cannot be read as a folder: " + std::strerror(errno));
        return result;
    }
    std::vector<std::string> names;
    while (const dirent* entry = readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (ends_with(name, ".json") || ends_with(name, ".csv")) {
            names.emplace_back(name);
        }
    }
    closedir(dir);
    // std::string compares its bytes as unsigned char: the same order on
    // every system and in every locale.
    std::sort(names.begin(), names.end());
    if (names.empty()) {
        result.problems.push_back(folder + ": holds no export (a .json or .csv file)");
    }
    // The folder's own separator, or one more.
    std::string inside = folder;
#ifdef _WIN32
    const bool separated = !folder.empty() && (folder.back() == '/' || folder.back() == '\\');
#else
    const bool separated = !folder.empty() && folder.back() == '/';
#endif
    inside += separated ? "" : "/";
    for (const std::string& name : names) {
        const std::string path = inside + name;
        const bool json = ends_with(name, ".json");
        LearnerProgress learner;
        learner.learner = name.substr(0, name.size() - (json ? 5 : 4));
        std::string text;
        std::string why;
        const auto same = std::find_if(
            result.learners.begin(), result.learners.end(),
            [&](const LearnerProgress& other) { return other.learner == learner.learner; });
        if (learner.learner.empty()) {
            why = "names no learner (the file's name less its extension is the learner's)";
        } else if (same != result.learners.end()) {
            why = "a second export of the learner " + quoted_value(learner.learner) + ", not read";
        } else if (read_file(path, folder, text, why) &&
                   read_export(text, json, lesson, learner.exercises, why)) {
            result.learners.push_back(std::move(learner));
            continue;
        }
        result.problems.push_back(path);
        result.problems.back() += ": " + why;
    }
    return result;
}

}  // namespace kelvash
