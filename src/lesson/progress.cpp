// SPDX-License-Identifier: MIT
#include "lesson/progress.hpp"

#include <dirent.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>

#include "core/diagnosis.hpp"
#include "core/text.hpp"
#include "io/waiting_read.hpp"

namespace kelvash {

namespace {

// An export holds a few numbers and an answer per exercise: a file larger
// than the largest lesson is no export, and is not read past this.
constexpr std::size_t LONGEST_EXPORT = 1 << 20;
// The page keeps a count below this, as its grader adds one to it in a
// 32-bit int.
constexpr unsigned long MOST_TRIES = 2147483646;
// A value from a file is quoted in a problem up to this many bytes.
constexpr std::size_t LONGEST_QUOTED = 64;

constexpr std::array<std::string_view, 6> CSV_COLUMNS{"exercise",   "kind",   "tries",
                                                      "hints_used", "solved", "answer_base64"};

// A value from a file as a problem quotes it: printable ASCII as itself,
// every other byte as \xHH, so that the problem is one line of ASCII
// whatever the file holds; cut short past LONGEST_QUOTED bytes.
std::string quoted(std::string_view value)
{
    std::string out = "'";
    for (std::size_t i = 0; i < value.size() && i < LONGEST_QUOTED; ++i) {
        const auto byte = static_cast<unsigned char>(value[i]);
        if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
            out += static_cast<char>(byte);
        } else {
            std::array<char, 8> escaped{};
            std::snprintf(escaped.data(), escaped.size(), "\\x%02X", static_cast<unsigned>(byte));
            out += escaped.data();
        }
    }
    out += value.size() > LONGEST_QUOTED ? "'..." : "'";
    return out;
}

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

// One row of an export as the file wrote it, before it is checked against
// the lesson; `solved` is "yes" or "no" in both formats.
struct Row {
    int line = 0;
    std::string exercise;
    std::string kind;
    std::string tries;
    std::string hints_used;
    std::string solved;
    std::string answer_base64;
};

// The rows checked against the lesson: every exercise once, of its kind, its
// counts within what the page keeps, its answer base64. Sets `exercises`, in
// the lesson's order, or `why` to the first fault.
bool check_rows(const std::vector<Row>& rows, const Lesson& lesson,
                std::vector<ExerciseProgress>& exercises, std::string& why)
{
    exercises.assign(lesson.exercises.size(), ExerciseProgress{});
    std::vector<bool> seen(lesson.exercises.size(), false);
    for (const Row& row : rows) {
        const std::string at = "line " + std::to_string(row.line) + ": ";
        const auto found = std::find_if(lesson.exercises.begin(), lesson.exercises.end(),
                                        [&](const Exercise& e) { return e.id == row.exercise; });
        if (found == lesson.exercises.end()) {
            why = at + "the lesson has no exercise " + quoted(row.exercise);
            return false;
        }
        const auto index = static_cast<std::size_t>(found - lesson.exercises.begin());
        const Exercise& exercise = *found;
        if (seen[index]) {
            why = at + "the exercise " + quoted(row.exercise) + " a second time";
            return false;
        }
        seen[index] = true;
        ExerciseProgress& kept = exercises[index];
        kept.exercise = exercise.id;
        kept.kind = kind_name(exercise.kind);
        if (row.kind != kept.kind) {
            why = at + "the exercise " + quoted(row.exercise) + " is a " + kept.kind +
                  " exercise, not " + quoted(row.kind);
            return false;
        }
        const std::optional<unsigned long> tries = whole(row.tries, MOST_TRIES);
        if (!tries) {
            why = at + "tries is a whole number from 0 to " + std::to_string(MOST_TRIES) +
                  ", not " + quoted(row.tries);
            return false;
        }
        const std::optional<unsigned long> hints = whole(row.hints_used, exercise.hints.size());
        if (!hints) {
            why = at + "hints_used is a whole number from 0 to " +
                  std::to_string(exercise.hints.size()) + " (the exercise's hints), not " +
                  quoted(row.hints_used);
            return false;
        }
        if (!from_base64(row.answer_base64, kept.answer)) {
            why = at + "answer_base64 is not base64: " + quoted(row.answer_base64);
            return false;
        }
        kept.tries = *tries;
        kept.hints_used = *hints;
        kept.solved = row.solved == "yes";
    }
    const auto missing = std::find(seen.begin(), seen.end(), false);
    if (missing != seen.end()) {
        why = "no row for the exercise " +
              quoted(lesson.exercises[static_cast<std::size_t>(missing - seen.begin())].id);
        return false;
    }
    return true;
}

// The JSON export, read by its shape: an object of "lesson", "version",
// "title" and "exercises", an array of objects of the CSV's six fields, in
// any order, with JSON's white space, and nothing else. Strict JSON
// (RFC 8259) where it is read: no comment, no trailing comma, a key once.
class JsonExport {
   public:
    explicit JsonExport(std::string_view text) : text_(text) {}

    // Reads the export: its lesson, version and rows; false with `why` set.
    bool read(std::string& lesson, std::string& version, std::vector<Row>& rows, std::string& why);

   private:
    // The line of the character at `at`, from 1.
    int line() const
    {
        return static_cast<int>(
                   std::count(text_.begin(), text_.begin() + static_cast<long>(at_), '\n')) +
               1;
    }
    bool fail(const std::string& message)
    {
        const std::size_t line_end = at_ == 0 ? std::string_view::npos : text_.rfind('\n', at_ - 1);
        const std::size_t column = line_end == std::string_view::npos ? at_ + 1 : at_ - line_end;
        why_ = "line " + std::to_string(line()) + ", column " + std::to_string(column) + ": " +
               message;
        return false;
    }
    void space()
    {
        while (at_ < text_.size() &&
               std::string_view(" \t\n\r").find(text_[at_]) != std::string_view::npos) {
            at_ += 1;
        }
    }
    // The next character after white space, or 0 at the end.
    char peek()
    {
        space();
        return at_ < text_.size() ? text_[at_] : '\0';
    }
    bool expect(char c, const char* what)
    {
        if (peek() != c) {
            return fail(at_ < text_.size() ? std::string("expected ") + what
                                           : std::string("the file ends before ") + what);
        }
        at_ += 1;
        return true;
    }
    bool string(std::string& into);
    bool escape(std::string& into);
    bool hex4(unsigned int& unit);
    bool number(std::string& into);
    bool boolean(std::string& into);
    // An object's members, each handed to `member` with its key and where
    // the key starts.
    template <typename Member>
    bool members(const char* what, Member member);
    bool exercises(std::vector<Row>& rows);
    bool row(Row& into);

    std::string_view text_;
    std::size_t at_ = 0;
    std::string why_;
};

bool JsonExport::hex4(unsigned int& unit)
{
    unit = 0;
    for (int i = 0; i < 4; ++i) {
        const int digit =
            at_ < text_.size() ? hex_value(static_cast<unsigned char>(text_[at_])) : -1;
        if (digit < 0) {
            return fail("\\u takes four hexadecimal digits");
        }
        unit = unit * 16 + static_cast<unsigned int>(digit);
        at_ += 1;
    }
    return true;
}

// The escape after a backslash, appended to `into` as UTF-8; a surrogate
// pair is one character, a surrogate alone is no text.
bool JsonExport::escape(std::string& into)
{
    const char escaped = at_ < text_.size() ? text_[at_] : '\0';
    const std::string_view from = "\"\\/bfnrt";
    const std::string_view to = "\"\\/\b\f\n\r\t";
    if (escaped != '\0' && from.find(escaped) != std::string_view::npos) {
        into += to[from.find(escaped)];
        at_ += 1;
        return true;
    }
    if (escaped != 'u') {
        return fail("a backslash starts \\\" \\\\ \\/ \\b \\f \\n \\r \\t or \\uXXXX");
    }
    at_ += 1;
    unsigned int code = 0;
    if (!hex4(code)) {
        return false;
    }
    if (code >= 0xDC00 && code <= 0xDFFF) {
        return fail("a \\u escape of a lone low surrogate");
    }
    if (code >= 0xD800 && code <= 0xDBFF) {
        unsigned int low = 0;
        const bool paired = text_.substr(at_, 2) == "\\u";
        at_ += paired ? 2 : 0;
        if (!paired || !hex4(low) || low < 0xDC00 || low > 0xDFFF) {
            return fail("a high surrogate without its low one");
        }
        code = 0x10000 + ((code - 0xD800) << 10U) + (low - 0xDC00);
    }
    append_utf8(into, code);
    return true;
}

bool JsonExport::string(std::string& into)
{
    if (!expect('"', "a string")) {
        return false;
    }
    into.clear();
    while (at_ < text_.size()) {
        const auto c = static_cast<unsigned char>(text_[at_]);
        if (c == '"') {
            at_ += 1;
            return true;
        }
        if (c < 0x20) {
            return fail("a control character in a string (it is written as an escape)");
        }
        at_ += 1;
        if (c != '\\') {
            into += static_cast<char>(c);
        } else if (!escape(into)) {
            return false;
        }
    }
    return fail("the file ends inside a string");
}

// A number's text, as JSON spells one; whether it is a count is the rows'
// check.
bool JsonExport::number(std::string& into)
{
    const char first = peek();
    if (first != '-' && (first < '0' || first > '9')) {
        return fail("expected a number");
    }
    const std::size_t start = at_;
    while (at_ < text_.size() &&
           std::string_view("0123456789+-.eE").find(text_[at_]) != std::string_view::npos) {
        at_ += 1;
    }
    into.assign(text_.substr(start, at_ - start));
    return true;
}

bool JsonExport::boolean(std::string& into)
{
    space();
    if (text_.substr(at_, 4) == "true") {
        at_ += 4;
        into = "yes";
        return true;
    }
    if (text_.substr(at_, 5) == "false") {
        at_ += 5;
        into = "no";
        return true;
    }
    return fail("expected true or false");
}

template <typename Member>
bool JsonExport::members(const char* what, Member member)
{
    if (!expect('{', what)) {
        return false;
    }
    std::vector<std::string> keys;
    if (peek() == '}') {
        at_ += 1;
        return true;
    }
    while (true) {
        std::string key;
        space();
        const std::size_t key_at = at_;
        if (!string(key) || !expect(':', "':' after a key")) {
            return false;
        }
        if (std::find(keys.begin(), keys.end(), key) != keys.end()) {
            at_ = key_at;
            return fail("the key " + quoted(key) + " a second time");
        }
        keys.push_back(key);
        if (!member(key, key_at)) {
            return false;
        }
        if (peek() == '}') {
            at_ += 1;
            return true;
        }
        if (!expect(',', "',' or '}'")) {
            return false;
        }
    }
}

bool JsonExport::row(Row& into)
{
    space();
    into.line = line();
    std::size_t given = 0;
    const bool read =
        members("an exercise's object", [&](const std::string& key, std::size_t key_at) {
            given += 1;
            if (key == "tries" || key == "hints_used") {
                return number(key == "tries" ? into.tries : into.hints_used);
            }
            if (key == "solved") {
                return boolean(into.solved);
            }
            std::string* field = key == "exercise"        ? &into.exercise
                                 : key == "kind"          ? &into.kind
                                 : key == "answer_base64" ? &into.answer_base64
                                                          : nullptr;
            if (field == nullptr) {
                at_ = key_at;
                return fail("an exercise has no key " + quoted(key));
            }
            return string(*field);
        });
    if (read && given != CSV_COLUMNS.size()) {
        return fail(
            "an exercise's object holds exercise, kind, tries, hints_used, solved and "
            "answer_base64");
    }
    return read;
}

bool JsonExport::exercises(std::vector<Row>& rows)
{
    if (!expect('[', "the exercises' array")) {
        return false;
    }
    if (peek() == ']') {
        at_ += 1;
        return true;
    }
    while (true) {
        rows.emplace_back();
        if (!row(rows.back())) {
            return false;
        }
        if (peek() == ']') {
            at_ += 1;
            return true;
        }
        if (!expect(',', "',' or ']'")) {
            return false;
        }
    }
}

bool JsonExport::read(std::string& lesson, std::string& version, std::vector<Row>& rows,
                      std::string& why)
{
    int given = 0;
    std::string title;
    const bool read =
        members("the export's object", [&](const std::string& key, std::size_t key_at) {
            given += 1;
            if (key == "lesson" || key == "version" || key == "title") {
                return string(key == "lesson" ? lesson : key == "version" ? version : title);
            }
            if (key == "exercises") {
                return exercises(rows);
            }
            at_ = key_at;
            return fail("an export has no key " + quoted(key));
        });
    if (read && given != 4) {
        fail("an export holds lesson, version, title and exercises");
    } else if (read && peek() != '\0') {
        fail("more after the export's end");
    }
    why = why_;
    return why.empty();
}

// The CSV export: its header, then a row per exercise, each line ended by
// a line feed (or CR LF), a field quoted when it holds a comma, a quote or a
// line end, and a cell the page guarded with a ' (a spreadsheet would run
// it) read without it.
class CsvExport {
   public:
    explicit CsvExport(std::string_view text) : text_(text) {}

    bool read(std::vector<Row>& rows, std::string& why);

   private:
    bool fail(int line, const std::string& message)
    {
        why_ = "line " + std::to_string(line) + ": " + message;
        return false;
    }
    bool record(std::vector<std::string>& fields);
    bool quoted_field(std::string& field);

    std::string_view text_;
    std::size_t at_ = 0;
    int line_ = 1;
    std::string why_;
};

// The field that starts at the quote at `at_`, to its closing quote.
bool CsvExport::quoted_field(std::string& field)
{
    const int start = line_;
    at_ += 1;
    while (at_ < text_.size() && (text_[at_] != '"' || text_.substr(at_, 2) == "\"\"")) {
        line_ += text_[at_] == '\n' ? 1 : 0;
        field += text_[at_];
        at_ += text_[at_] == '"' ? 2 : 1;
    }
    if (at_ >= text_.size()) {
        return fail(start, "the file ends inside a quoted field");
    }
    at_ += 1;
    if (at_ < text_.size() &&
        std::string_view(",\r\n").find(text_[at_]) == std::string_view::npos) {
        return fail(line_, "a quoted field ends at its quote");
    }
    return true;
}

// One record, to its line end, into `fields`.
bool CsvExport::record(std::vector<std::string>& fields)
{
    const int start = line_;
    fields.assign(1, std::string());
    while (at_ < text_.size()) {
        const char c = text_[at_];
        if (c == '"' && fields.back().empty()) {
            if (!quoted_field(fields.back())) {
                return false;
            }
        } else if (c == ',') {
            fields.emplace_back();
            at_ += 1;
        } else if (c == '\n' || text_.substr(at_, 2) == "\r\n") {
            at_ += c == '\n' ? 1 : 2;
            line_ += 1;
            return true;
        } else if (c == '"' || c == '\r') {
            return fail(line_, "a quote or a CR inside a field that is not quoted");
        } else {
            fields.back() += c;
            at_ += 1;
        }
    }
    return fail(start, "the file ends inside a row (cut short, or no line end)");
}

bool CsvExport::read(std::vector<Row>& rows, std::string& why)
{
    std::vector<std::string> fields;
    bool header = true;
    while (at_ < text_.size() && why_.empty()) {
        const int line = line_;
        if (!record(fields)) {
            break;
        }
        for (std::string& field : fields) {
            if (field.size() > 1 && field.front() == '\'' &&
                std::string_view("=+-@\t\r").find(field[1]) != std::string_view::npos) {
                field.erase(0, 1);
            }
        }
        if (header) {
            header = false;
            if (!std::equal(fields.begin(), fields.end(), CSV_COLUMNS.begin(), CSV_COLUMNS.end())) {
                fail(1, "the header is not exercise,kind,tries,hints_used,solved,answer_base64");
            }
        } else if (fields.size() != CSV_COLUMNS.size()) {
            fail(line, std::to_string(fields.size()) + " fields, not 6");
        } else if (fields[4] != "yes" && fields[4] != "no") {
            fail(line, "solved is yes or no, not " + quoted(fields[4]));
        } else {
            rows.push_back(
                {line, fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]});
        }
    }
    why = header && why_.empty() ? "empty: not even the header" : why_;
    return why.empty();
}

// A learner's file read and checked: its rows, or why not.
bool read_export(std::string_view text, bool json, const Lesson& lesson,
                 std::vector<ExerciseProgress>& exercises, std::string& why)
{
    std::vector<Row> rows;
    if (json) {
        std::string id;
        std::string version;
        if (!JsonExport(text).read(id, version, rows, why)) {
            return false;
        }
        if (id != lesson.id || version != lesson.version) {
            why = "the export of the lesson " + quoted(id) + " version " + quoted(version) +
                  ", not of " + quoted(lesson.id) + " version " + quoted(lesson.version);
            return false;
        }
    } else if (!CsvExport(text).read(rows, why)) {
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
    std::FILE* in = open_bounded(path.c_str());
    if (in == nullptr) {
        why = std::string("cannot be opened: ") + std::strerror(errno);
        return false;
    }
    if (!is_found_file(in, found)) {
        std::fclose(in);
        why = "changed while it was read, not read";
        return false;
    }
    const bool read = read_waiting(in, LONGEST_EXPORT + 1, text);
    const int error = errno;
    std::fclose(in);
    if (!read) {
        why = std::string("cannot be read: ") + std::strerror(error);
        return false;
    }
    if (text.size() > LONGEST_EXPORT) {
        why = "longer than an export (1 MiB at most), not read";
        return false;
    }
    return true;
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
            why = "a second export of the learner " + quoted(learner.learner) + ", not read";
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
