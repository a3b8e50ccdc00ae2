// SPDX-License-Identifier: MIT
// The fields of a lesson file: the "key: value" lines right under a heading,
// read into the lesson or into its last exercise with each value checked,
// and, as an exercise ends, the fields its kind must have and those it must
// not. The file's structure around them (headings, text, blocks) is read by
// parse_lesson (lesson.hpp).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lesson/exercises.hpp"

namespace kelvash {

class LessonFields {
   public:
    LessonFields(Lesson& lesson, std::vector<LessonError>& errors)
        : lesson_(lesson), errors_(errors)
    {
    }

    // A heading opens fields of its own: a key given above it may come again.
    void heading();

    // A line `text`, line `line` of the file, right under the lesson's title
    // or, `of_exercise`, under the heading of its last exercise. False when
    // the line is not a field.
    bool read(std::string_view text, int line, bool of_exercise);

    // The last exercise has ended: the fields it lacks, or has and its kind
    // does not take, are told.
    void finish_exercise();

   private:
    void error(int line, int column, std::string message)
    {
        errors_.push_back({line, column, std::move(message)});
    }
    void lesson_field(std::string_view key, std::string_view value, int column);
    void exercise_field(std::string_view key, std::string_view value, int column);
    void id_field(std::string_view value, int column);
    void kind_field(std::string_view value, int column);
    void goal_field(std::string_view value, int column);
    void question_field(std::string_view value, int column);
    void check_kind_fields(const Exercise& exercise);
    bool once(std::string_view key, int column);
    std::optional<Limit> limit(std::string_view value, int column);

    Lesson& lesson_;
    std::vector<LessonError>& errors_;
    int number_ = 0;                 // of the line being read
    std::vector<std::string> keys_;  // fields given under the present heading
    bool has_kind_ = false;
    bool kind_told_ = false;  // given, but not one of the kinds
    bool has_goal_ = false;
    bool has_question_ = false;
    bool has_id_ = false;
    std::vector<std::string> constraint_keys_;
};

// The bytes `text`, from column `column` of line `line`, stands for: \n, \r,
// \t, \0, \\ and \xHH as in C, the rest as it is; none, with the error
// told, for an escape that is none of them.
std::optional<std::string> unescape(std::string_view text, int line, int column,
                                    std::vector<LessonError>& errors);

// The fault codes a rejected run is diagnosed with, as a goal names them.
bool known_fault(std::string_view code);

}  // namespace kelvash
