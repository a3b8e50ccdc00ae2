// SPDX-License-Identifier: MIT
#include "lesson/lesson.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <span>

#include "core/diagnosis.hpp"
#include "core/text.hpp"

namespace kelvash {

namespace {

constexpr int LONGEST_ID = 64;
constexpr int LARGEST_COUNT = 10000;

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

bool starts_with(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

std::optional<int> parse_count(std::string_view text, int least, int most)
{
    int value = 0;
    const char* const end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || !is_digit(text.front()) || ec != std::errc{} || ptr != end ||
        value < least || value > most) {
        return std::nullopt;
    }
    return value;
}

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

void put_utf16(std::string& out, unsigned unit, bool little_endian)
{
    const char low = static_cast<char>(unit & 0xFFU);
    const char high = static_cast<char>(unit >> 8U);
    out += little_endian ? low : high;
    out += little_endian ? high : low;
}

// The UTF-8 text `text` as UTF-16 with its byte-order mark, as Windows
// writes it; false when `text` is not UTF-8.
bool to_utf16(std::string_view text, bool little_endian, std::string& out)
{
    out.clear();
    put_utf16(out, 0xFEFFU, little_endian);
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int more = 0;
        unsigned code = lead;
        if (lead >= 0xF0U && lead < 0xF5U) {
            more = 3;
            code = lead & 0x07U;
        } else if (lead >= 0xE0U) {
            more = lead < 0xF0U ? 2 : -1;
            code = lead & 0x0FU;
        } else if (lead >= 0xC2U) {
            more = 1;
            code = lead & 0x1FU;
        } else if (lead >= 0x80U) {
            more = -1;
        }
        if (more < 0 || i + static_cast<std::size_t>(more) >= text.size() + (more == 0 ? 1 : 0)) {
            return false;
        }
        for (int k = 1; k <= more; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0U) != 0x80U) {
                return false;
            }
            code = (code << 6U) | (next & 0x3FU);
        }
        i += static_cast<std::size_t>(more) + 1;
        if (code >= 0x10000U) {
            code -= 0x10000U;
            put_utf16(out, 0xD800U + (code >> 10U), little_endian);
            put_utf16(out, 0xDC00U + (code & 0x3FFU), little_endian);
        } else {
            put_utf16(out, code, little_endian);
        }
    }
    return true;
}

void trim_line_ends(std::string& text)
{
    while (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
}

enum class Section { before_title, lesson, exercise, hint, explanation };

class Parser {
   public:
    Parser(Lesson& lesson, std::vector<LessonError>& errors) : lesson_(lesson), errors_(errors) {}

    void read(std::string_view text);

   private:
    void error(int line, int column, std::string message)
    {
        errors_.push_back({line, column, std::move(message)});
    }
    void line(std::string_view text);
    void heading(std::string_view text);
    bool field(std::string_view text);
    void lesson_field(std::string_view key, std::string_view value, int column);
    void exercise_field(std::string_view key, std::string_view value, int column);
    void id_field(std::string_view value, int column);
    void kind_field(std::string_view value, int column);
    void goal_field(std::string_view value, int column);
    void question_field(std::string_view value, int column);
    void fence_open(std::string_view text);
    void fence_line(std::string_view text);
    void close_file_block();
    void add_text(std::string_view text);
    void finish_exercise();
    void check_kind_fields(const Exercise& exercise);
    bool once(std::string_view key, int column);
    std::optional<std::string> unescape(std::string_view text, int column);
    std::optional<Limit> limit(std::string_view value, int column);

    Lesson& lesson_;
    std::vector<LessonError>& errors_;
    Section section_ = Section::before_title;
    int number_ = 0;  // of the line being read
    bool fields_open_ = false;
    std::vector<std::string> keys_;  // fields given under the present heading

    // A fenced block being read.
    bool in_fence_ = false;
    std::size_t fence_ticks_ = 0;
    int fence_line_ = 0;
    bool fence_is_file_ = false;
    std::string fence_options_;
    int fence_options_column_ = 0;
    std::string fence_bytes_;
    bool fence_bad_ = false;
    bool fence_first_ = true;

    bool has_kind_ = false;
    bool kind_told_ = false;  // given, but not one of the kinds
    bool has_goal_ = false;
    bool has_question_ = false;
    bool has_id_ = false;
    std::vector<std::string> constraint_keys_;
};

void Parser::read(std::string_view text)
{
    if (starts_with(text, "\xEF\xBB\xBF")) {
        text.remove_prefix(3);
    }
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view one = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!one.empty() && one.back() == '\r') {
            one.remove_suffix(1);
        }
        number_ += 1;
        line(one);
    }
    if (in_fence_) {
        error(fence_line_, 1, "this block has no closing ``` line");
        if (fence_is_file_) {
            lesson_.exercises.back().has_file = true;
        }
    }
    if (section_ == Section::before_title) {
        error(1, 1, "a lesson begins with its title, a line '# TITLE'");
        return;
    }
    finish_exercise();
    if (lesson_.exercises.empty()) {
        error(number_ + 1, 1, "a lesson holds at least one exercise, headed '## TITLE'");
    }
    trim_line_ends(lesson_.introduction);
    for (Exercise& exercise : lesson_.exercises) {
        trim_line_ends(exercise.prompt);
        trim_line_ends(exercise.explanation);
        std::for_each(exercise.hints.begin(), exercise.hints.end(), trim_line_ends);
    }
}

void Parser::line(std::string_view text)
{
    if (in_fence_) {
        fence_line(text);
        return;
    }
    if (starts_with(text, "```")) {
        fields_open_ = false;
        fence_open(text);
        return;
    }
    if (starts_with(text, "# ") || starts_with(text, "## ") || starts_with(text, "### ") ||
        text == "#" || text == "##" || text == "###") {
        heading(text);
        return;
    }
    if (section_ == Section::before_title) {
        if (!trim(text).empty()) {
            error(number_, 1, "a lesson begins with its title, a line '# TITLE'");
            section_ = Section::lesson;
        }
        return;
    }
    if (fields_open_ && field(text)) {
        return;
    }
    fields_open_ = false;
    add_text(text);
}

void Parser::add_text(std::string_view text)
{
    std::string* into = &lesson_.introduction;
    if (section_ == Section::exercise) {
        into = &lesson_.exercises.back().prompt;
    } else if (section_ == Section::hint) {
        into = &lesson_.exercises.back().hints.back();
    } else if (section_ == Section::explanation) {
        into = &lesson_.exercises.back().explanation;
    }
    if (into->empty() && trim(text).empty()) {
        return;
    }
    *into += text;
    *into += '\n';
}

void Parser::heading(std::string_view text)
{
    const std::size_t hashes = text.find_first_not_of('#') == std::string_view::npos
                                   ? text.size()
                                   : text.find_first_not_of('#');
    const std::string_view words = trim(text.substr(hashes));
    fields_open_ = true;
    keys_.clear();
    if (hashes == 1) {
        if (section_ != Section::before_title) {
            error(number_, 1,
                  "a lesson has one title ('# TITLE'); an exercise is headed '## TITLE'");
            fields_open_ = false;
            return;
        }
        if (words.empty()) {
            error(number_, 1, "the title is empty");
        }
        lesson_.title = words;
        section_ = Section::lesson;
        return;
    }
    if (section_ == Section::before_title) {
        error(number_, 1, "a lesson begins with its title, a line '# TITLE'");
    }
    if (hashes == 2) {
        finish_exercise();
        Exercise exercise;
        exercise.title = words;
        exercise.line = number_;
        if (words.empty()) {
            error(number_, 1, "the exercise's title is empty");
        }
        lesson_.exercises.push_back(std::move(exercise));
        section_ = Section::exercise;
        return;
    }
    fields_open_ = false;
    if (lesson_.exercises.empty()) {
        error(number_, 1,
              "'" + std::string(text) + "' stands before the first exercise ('## TITLE')");
        return;
    }
    if (words == "Hint") {
        lesson_.exercises.back().hints.emplace_back();
        section_ = Section::hint;
    } else if (words == "Explanation") {
        if (section_ == Section::explanation || !lesson_.exercises.back().explanation.empty()) {
            error(number_, 1, "an exercise has one '### Explanation'");
        }
        section_ = Section::explanation;
    } else {
        error(number_, 5,
              "an exercise's parts are '### Hint' and '### Explanation', not '" +
                  std::string(words) + "'");
    }
}

// A line "key: value" right under a heading. False when the line is not one.
bool Parser::field(std::string_view text)
{
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0 || !is_lower(text.front())) {
        return false;
    }
    const std::string_view key = text.substr(0, colon);
    if (!std::all_of(key.begin(), key.end(), [](char c) { return is_lower(c) || c == ' '; })) {
        return false;
    }
    const std::string_view rest = text.substr(colon + 1);
    const std::string_view value = trim(rest);
    if (!once(key, 1)) {
        return true;
    }
    if (value.empty()) {
        error(number_, static_cast<int>(colon) + 2, "'" + std::string(key) + ":' needs a value");
        return true;
    }
    const int column = static_cast<int>(colon + 2 + rest.find_first_not_of(" \t"));
    if (section_ == Section::lesson) {
        lesson_field(key, value, column);
    } else if (section_ == Section::exercise) {
        exercise_field(key, value, column);
    }
    return true;
}

bool Parser::once(std::string_view key, int column)
{
    if (std::find(keys_.begin(), keys_.end(), key) != keys_.end()) {
        error(number_, column, "'" + std::string(key) + ":' is given twice");
        return false;
    }
    keys_.emplace_back(key);
    return true;
}

void Parser::lesson_field(std::string_view key, std::string_view value, int column)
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

std::optional<Limit> Parser::limit(std::string_view value, int column)
{
    static constexpr std::pair<std::string_view, Compare> WORDS[] = {
        {"at most ", Compare::at_most},     {"at least ", Compare::at_least},
        {"more than ", Compare::more_than}, {"fewer than ", Compare::fewer_than},
        {"exactly ", Compare::exactly},
    };
    Limit found;
    std::string_view number = value;
    for (const auto& [words, compare] : WORDS) {
        if (starts_with(value, words)) {
            found.compare = compare;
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

void Parser::id_field(std::string_view value, int column)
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

void Parser::kind_field(std::string_view value, int column)
{
    Exercise& exercise = lesson_.exercises.back();
    if (value == "write") {
        exercise.kind = ExerciseKind::write;
    } else if (value == "predict") {
        exercise.kind = ExerciseKind::predict;
    } else if (value == "fix") {
        exercise.kind = ExerciseKind::fix;
    } else {
        kind_told_ = true;
        error(number_, column,
              "'kind:' is write, predict or fix, not '" + std::string(value) + "'");
        return;
    }
    has_kind_ = true;
}

void Parser::goal_field(std::string_view value, int column)
{
    Exercise& exercise = lesson_.exercises.back();
    has_goal_ = true;
    if (value == "accepted") {
        exercise.goal = Goal::accepted;
    } else if (value == "rejected") {
        exercise.goal = Goal::rejected;
    } else if (starts_with(value, "accepted with total ")) {
        const std::string_view number = trim(value.substr(20));
        const std::optional<int> total = parse_integer(number);
        if (!total) {
            error(number_, column + 20,
                  "a total is a 32-bit integer, not '" + std::string(number) + "'");
            return;
        }
        exercise.goal = Goal::total;
        exercise.total = *total;
    } else if (starts_with(value, "rejected with ")) {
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

void Parser::question_field(std::string_view value, int column)
{
    Exercise& exercise = lesson_.exercises.back();
    has_question_ = true;
    if (value == "total") {
        exercise.question = Question::total;
    } else if (value == "accepted") {
        exercise.question = Question::accepted;
    } else if (starts_with(value, "step ")) {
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

void Parser::exercise_field(std::string_view key, std::string_view value, int column)
{
    Exercise& exercise = lesson_.exercises.back();
    if (key == "id") {
        id_field(value, column);
    } else if (key == "kind") {
        kind_field(value, column);
    } else if (key == "goal") {
        goal_field(value, column);
    } else if (key == "digits" || key == "lines" || key == "length") {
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
        if (std::optional<std::string> bytes = unescape(value, column)) {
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
              "'" + std::string(key) +
                  ":' is not a field of an exercise (id, kind, goal, digits, lines, length, "
                  "question, meant, hints after); a line of text right under a heading that "
                  "looks like one is read as one");
    }
}

void Parser::fence_open(std::string_view text)
{
    in_fence_ = true;
    fence_ticks_ = text.find_first_not_of('`');
    if (fence_ticks_ == std::string_view::npos) {
        fence_ticks_ = text.size();
    }
    fence_line_ = number_;
    fence_bytes_.clear();
    fence_bad_ = false;
    fence_first_ = true;
    const std::string_view info = trim(text.substr(fence_ticks_));
    const std::string_view first = info.substr(0, info.find(' '));
    fence_is_file_ = first == "tf.txt";
    if (!fence_is_file_) {
        add_text(text);
        return;
    }
    fence_options_ = trim(info.substr(first.size()));
    fence_options_column_ = static_cast<int>(text.size() - fence_options_.size()) + 1;
    if (section_ != Section::exercise) {
        error(number_, 1, "a tf.txt block belongs to an exercise, above its hints");
        fence_is_file_ = false;
        fence_bad_ = true;
        return;
    }
    if (lesson_.exercises.back().has_file) {
        error(number_, 1, "an exercise has one tf.txt block");
        fence_bad_ = true;
    }
}

// The tf.txt block just closed: its bytes, as its options make them.
void Parser::close_file_block()
{
    Exercise& exercise = lesson_.exercises.back();
    // A block told wrong is still there: no second error for its lack.
    exercise.has_file = true;
    exercise.file_line = fence_line_;
    if (fence_bad_) {
        return;
    }
    std::string bytes = fence_bytes_;
    bool bom = false;
    bool crlf = false;
    int utf16 = 0;  // 1 little-endian, 2 big-endian
    std::string_view options = fence_options_;
    int column = fence_options_column_;
    while (!options.empty()) {
        const std::string_view word = options.substr(0, options.find(' '));
        if (word == "bom") {
            bom = true;
        } else if (word == "crlf") {
            crlf = true;
        } else if (word == "utf-16le" || word == "utf-16be") {
            utf16 = word == "utf-16le" ? 1 : 2;
        } else if (!word.empty()) {
            error(fence_line_, column,
                  "a tf.txt block takes crlf, bom, utf-16le or utf-16be, not '" +
                      std::string(word) + "'");
            return;
        }
        column += static_cast<int>(word.size()) + 1;
        options.remove_prefix(std::min(options.size(), word.size() + 1));
    }
    if (bom && utf16 != 0) {
        error(fence_line_, fence_options_column_,
              "a UTF-16 file has its own byte-order mark: give bom or utf-16, not both");
        return;
    }
    if (crlf) {
        std::string with_cr;
        for (const char c : bytes) {
            with_cr += c == '\n' ? "\r\n" : std::string(1, c);
        }
        bytes = with_cr;
    }
    if (bom) {
        bytes.insert(0, "\xEF\xBB\xBF");
    }
    if (utf16 != 0) {
        std::string wide;
        if (!to_utf16(bytes, utf16 == 1, wide)) {
            error(fence_line_, fence_options_column_,
                  "a UTF-16 file is made from text: this block is not UTF-8");
            return;
        }
        bytes = wide;
    }
    exercise.file = bytes;
}

void Parser::fence_line(std::string_view text)
{
    const std::string_view closing = trim(text);
    if (closing.size() >= fence_ticks_ &&
        closing.find_first_not_of('`') == std::string_view::npos) {
        in_fence_ = false;
        if (!fence_is_file_) {
            if (!fence_bad_) {
                add_text(text);
            }
            return;
        }
        close_file_block();
        return;
    }
    if (!fence_is_file_) {
        if (!fence_bad_) {
            add_text(text);
        }
        return;
    }
    if (!fence_first_) {
        fence_bytes_ += '\n';
    }
    fence_first_ = false;
    if (std::optional<std::string> bytes = unescape(text, 1)) {
        fence_bytes_ += *bytes;
    } else {
        fence_bad_ = true;
    }
}

// The bytes `text` stands for: \n, \r, \t, \0, \\ and \xHH as in C, the rest
// as it is.
std::optional<std::string> Parser::unescape(std::string_view text, int column)
{
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            bytes += text[i];
            continue;
        }
        const int at = column + static_cast<int>(i);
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
                bytes += '\0';
                break;
            case '\\':
                bytes += '\\';
                break;
            case 'x': {
                const int high = i + 1 < text.size() ? hex_value(text[i + 1]) : -1;
                const int low = i + 2 < text.size() ? hex_value(text[i + 2]) : -1;
                if (high < 0 || low < 0) {
                    error(number_, at, "\\x takes two hexadecimal digits, as in \\x0A");
                    return std::nullopt;
                }
                bytes += static_cast<char>(high * 16 + low);
                i += 2;
                break;
            }
            default:
                error(number_, at,
                      "a backslash starts \\n, \\r, \\t, \\0, \\xHH or \\\\ (a backslash "
                      "itself)");
                return std::nullopt;
        }
    }
    return bytes;
}

// The fields an exercise of its kind must have, and those it must not.
void Parser::check_kind_fields(const Exercise& exercise)
{
    const int at = exercise.line;
    const bool write = exercise.kind == ExerciseKind::write;
    const bool predict = exercise.kind == ExerciseKind::predict;
    if (write && !has_goal_) {
        error(at, 1, "a write exercise needs a 'goal:' line");
    }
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

void Parser::finish_exercise()
{
    if (lesson_.exercises.empty()) {
        return;
    }
    Exercise& exercise = lesson_.exercises.back();
    const int at = exercise.line;
    if (!has_id_) {
        error(at, 1, "an exercise needs an 'id: NAME' line under its heading");
    }
    if (!has_kind_ && !kind_told_) {
        error(at, 1, "an exercise needs a 'kind: write|predict|fix' line under its heading");
    } else if (has_kind_) {
        check_kind_fields(exercise);
    }
    has_id_ = has_kind_ = kind_told_ = has_goal_ = has_question_ = false;
    constraint_keys_.clear();
}

}  // namespace

bool parse_lesson(std::string_view text, Lesson& lesson, std::vector<LessonError>& errors)
{
    const std::size_t before = errors.size();
    lesson = Lesson{};
    // Notepad's "Unicode" and PowerShell 5 write UTF-16.
    Parser(lesson, errors).read(utf8_text(text));
    // Some are found only at an exercise's end: told in the order of the file.
    std::stable_sort(errors.begin() + static_cast<std::ptrdiff_t>(before), errors.end(),
                     [](const LessonError& a, const LessonError& b) {
                         return a.line != b.line ? a.line < b.line : a.column < b.column;
                     });
    return errors.size() == before;
}

std::string format_lesson_errors(std::string_view file, const std::vector<LessonError>& errors)
{
    std::string text;
    for (const LessonError& error : errors) {
        text += file;
        text += ':' + std::to_string(error.line) + ':' + std::to_string(error.column) +
                ": error: " + error.message + '\n';
    }
    return text;
}

std::string submission_file(const Lesson& lesson, const Exercise& exercise)
{
    std::string name = lesson.files;
    for (std::size_t at = name.find("{id}"); at != std::string::npos; at = name.find("{id}", at)) {
        name.replace(at, 4, exercise.id);
        at += exercise.id.size();
    }
    return name;
}

std::string utf8_text(std::string_view bytes)
{
    const bool little = starts_with(bytes, "\xFF\xFE");
    if (little || starts_with(bytes, "\xFE\xFF")) {
        return from_utf16(bytes, !little);
    }
    return std::string(bytes);
}

std::string meant_statement(const Exercise& exercise)
{
    if (exercise.has_meant) {
        return exercise.meant;
    }
    std::string text = utf8_text(exercise.file);
    if (starts_with(text, "\xEF\xBB\xBF")) {
        text.erase(0, 3);
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    return text;
}

const char* kind_name(ExerciseKind kind)
{
    switch (kind) {
        case ExerciseKind::write:
            return "write";
        case ExerciseKind::predict:
            return "predict";
        case ExerciseKind::fix:
            break;
    }
    return "fix";
}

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
