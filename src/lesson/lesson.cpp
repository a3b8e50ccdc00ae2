// SPDX-License-Identifier: MIT
#include "lesson/lesson.hpp"

#include <algorithm>
#include <cstddef>
#include <optional>

#include "core/text.hpp"
#include "core/text_encoding.hpp"
#include "lesson/fields.hpp"

namespace kelvash {

namespace {

// Each line of a text is stored with a '\n' after it, so this takes off the last line's and those
// of empty lines below it. It stops at any other character, so a last line of spaces stays.
void trim_line_ends(std::string& text)
{
    while (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
}

// Where the next plain line goes; add_text picks its string from this.
enum class Section { before_title, lesson, exercise, hint, explanation };

// Reads a lesson line by line as a state machine: read cuts the lines and counts them, line sends
// each to the open block, a new block, a heading, the fields or the running text, in that order.
// Errors are collected and reading goes on, so one pass tells many. It holds references to the
// lesson and the error list, which must outlive it, and serves for one read.
class Parser {
   public:
    Parser(Lesson& lesson, std::vector<LessonError>& errors)
        : lesson_(lesson), errors_(errors), fields_(lesson, errors)
    {
    }

    void read(std::string_view text);

   private:
    void error(int line, int column, std::string message)
    {
        errors_.push_back({line, column, std::move(message)});
    }
    void line(std::string_view text);
    void heading(std::string_view text);
    void fence_open(std::string_view text);
    void fence_line(std::string_view text);
    void close_file_block();
    void add_text(std::string_view text);

    Lesson& lesson_;
    std::vector<LessonError>& errors_;
    Section section_ = Section::before_title;
    int number_ = 0;  // of the line being read
    // True from a '# ' or '## ' heading until a line that fields_ does not take, or a block; after
    // that a line that looks like a field is plain text.
    bool fields_open_ = false;
    LessonFields fields_;

    // A fenced block being read.
    bool in_fence_ = false;
    std::size_t fence_ticks_ = 0;
    int fence_line_ = 0;
    bool fence_is_file_ = false;
    std::string fence_options_;
    int fence_options_column_ = 0;
    std::string fence_bytes_;
    // For a tf.txt block, a fault is already told and its bytes are not used. With fence_is_file_
    // false it marks a misplaced tf.txt block, whose lines are dropped instead of joining the
    // text.
    bool fence_bad_ = false;
    // Line feeds go between the block's lines, not after the last: lines "a" and "b" give "a\nb",
    // and a file that ends in a line feed needs an empty last line.
    bool fence_first_ = true;
};

void Parser::read(std::string_view text)
{
    // Left in place, the mark would keep the first '#' from standing at the start of its line.
    if (text.starts_with("\xEF\xBB\xBF")) {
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
    // The text ended inside a block, so close_file_block never ran. has_file is set here, before
    // finish_exercise, so that the exercise counts as having its block. A block still marked as a
    // file was opened in an exercise, so back() exists.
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
    // The last exercise has no '## ' heading after it to finish it.
    fields_.finish_exercise();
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
    // An open block comes first: a line in it that begins with '#' is content, not a heading.
    if (in_fence_) {
        fence_line(text);
        return;
    }
    if (text.starts_with("```")) {
        fields_open_ = false;
        fence_open(text);
        return;
    }
    // The blank after the hashes is required, so "#word" is text, and so is a heading of four
    // hashes or more. heading therefore sees one to three.
    if (text.starts_with("# ") || text.starts_with("## ") || text.starts_with("### ") ||
        text == "#" || text == "##" || text == "###") {
        heading(text);
        return;
    }
    if (section_ == Section::before_title) {
        if (!trim(text).empty()) {
            error(number_, 1, "a lesson begins with its title, a line '# TITLE'");
            // Moving on from before_title tells this error once, not again for every line of text
            // that follows.
            section_ = Section::lesson;
        }
        return;
    }
    if (fields_open_ && fields_.read(text, number_, section_ == Section::exercise)) {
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
    // Blank lines are dropped while the text is still empty; later ones are kept, as they part
    // paragraphs.
    if (into->empty() && trim(text).empty()) {
        return;
    }
    *into += text;
    *into += '\n';
}

void Parser::heading(std::string_view text)
{
    // A bare "##" holds nothing but hashes, so the search finds no end and the whole length is the
    // count.
    const std::size_t hashes = text.find_first_not_of('#') == std::string_view::npos
                                   ? text.size()
                                   : text.find_first_not_of('#');
    const std::string_view words = trim(text.substr(hashes));
    fields_open_ = true;
    fields_.heading();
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
        // Called before the new exercise is pushed, while the one it closes is still the last in
        // the list.
        fields_.finish_exercise();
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
        // The section test catches a second heading right after a still empty explanation, the
        // text test one that comes after a hint. The text below it is still added to the same
        // explanation.
        if (section_ == Section::explanation || !lesson_.exercises.back().explanation.empty()) {
            error(number_, 1, "an exercise has one '### Explanation'");
        }
        section_ = Section::explanation;
    } else {
        // The section stays as it was, so the lines below join the part above. Column 5 is the
        // first after "### ".
        error(number_, 5,
              "an exercise's parts are '### Hint' and '### Explanation', not '" +
                  std::string(words) + "'");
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
    // Any other block is part of the prose: its fence lines and its content go into the text as
    // written.
    if (!fence_is_file_) {
        add_text(text);
        return;
    }
    fence_options_ = trim(info.substr(first.size()));
    // The column, from 1, where the options start: "```tf.txt crlf" has 14 characters, 4 of them
    // options, so 14 - 4 + 1 = 11.
    fence_options_column_ = static_cast<int>(text.size() - fence_options_.size()) + 1;
    if (section_ != Section::exercise) {
        error(number_, 1, "a tf.txt block belongs to an exercise, above its hints");
        fence_is_file_ = false;
        fence_bad_ = true;
        return;
    }
    if (lesson_.exercises.back().has_file) {
        error(number_, 1, "an exercise has one tf.txt block");
        // fence_is_file_ stays true, so the second block is read to its end and its escapes
        // checked, but the first block's bytes are kept.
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
    // Words are parted by single spaces; a double space gives an empty word, which only moves the
    // column. For "crlf bom" at column 11, "bom" is at 11 + 4 + 1 = 16. The min is for the last
    // word, which has no space after it.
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
    // Done before the UTF-16 step, while a line feed is still one byte; in UTF-16 a lone inserted
    // byte would break the two-byte units. The bytes are unescaped by now, so a line feed written
    // as an escape gets its CR too.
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
        std::optional<std::string> wide = to_utf16(bytes, utf16 == 1);
        if (!wide) {
            error(fence_line_, fence_options_column_,
                  "a UTF-16 file is made from text: this block is not UTF-8");
            return;
        }
        bytes = *wide;
    }
    exercise.file = bytes;
}

void Parser::fence_line(std::string_view text)
{
    const std::string_view closing = trim(text);
    // The closing line is backticks alone, at least as many as opened the block: one opened with
    // four can hold a line of three. The count is three or more, so an empty line never closes.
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
    if (std::optional<std::string> bytes = unescape(text, number_, 1, errors_)) {
        fence_bytes_ += *bytes;
    } else {
        // Reading goes on to the closing line, so faults in later lines are told as well.
        fence_bad_ = true;
    }
}

}  // namespace

// Returns true when this call added no error. The lesson is emptied first and, on false, holds
// what could be read; errors already in the list stay in front, unsorted.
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
        // Steps past the id just put in, so an id that itself holds "{id}" is not replaced without
        // end.
        at += exercise.id.size();
    }
    return name;
}

// What a fix is compared with: the text given as meant or, without one, the exercise's file in
// UTF-8, less its byte-order mark and final line ends, so "x\r\n" gives "x". Faults elsewhere in
// the file remain, and check_lesson_runs reports a result that is still rejected.
std::string meant_statement(const Exercise& exercise)
{
    if (exercise.has_meant) {
        return exercise.meant;
    }
    std::string text = utf8_text(exercise.file);
    if (text.starts_with("\xEF\xBB\xBF")) {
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

}  // namespace kelvash
