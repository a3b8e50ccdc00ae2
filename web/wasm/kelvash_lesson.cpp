// SPDX-License-Identifier: MIT
// The playground's lessons, compiled to WebAssembly as a module of their own
// that the page loads only when a lesson is opened. The page writes a
// lesson's text (kelvash_lesson_input), reads it with kelvash_lesson_open,
// and for each answer writes its bytes the same way and asks
// kelvash_lesson_grade. Reading, grading and when a hint opens are the
// lesson code's (src/lesson/), the same that kelvash-check --lesson runs.
#include <emscripten/emscripten.h>

#include <string>
#include <string_view>
#include <vector>

#include "lesson/grade.hpp"
#include "lesson/lesson.hpp"
#include "report/record_json.hpp"

namespace {

using kelvash::JsonWriter;

std::string input;
kelvash::Lesson lesson;
bool opened = false;
std::vector<char> buffer(1 << 16);

const char* question_name(kelvash::Question question)
{
    switch (question) {
        case kelvash::Question::total:
            return "total";
        case kelvash::Question::accepted:
            return "accepted";
        case kelvash::Question::step:
            break;
    }
    return "step";
}

void write_exercise(JsonWriter& json, const kelvash::Exercise& exercise)
{
    json.begin_object();
    json.field("id", std::string_view(exercise.id));
    json.key("title");
    json.text_value(exercise.title);
    json.field("kind", kelvash::kind_name(exercise.kind));
    json.key("prompt");
    json.text_value(exercise.prompt);
    // The bytes of its tf.txt block, which need not be text.
    json.key("file");
    if (exercise.has_file) {
        json.base64_value(exercise.file);
    } else {
        json.null();
    }
    if (exercise.kind == kelvash::ExerciseKind::predict) {
        json.field("question", question_name(exercise.question));
        json.field("step", exercise.step);
    }
    json.key("hints");
    json.begin_array();
    for (const std::string& hint : exercise.hints) {
        json.text_value(hint);
    }
    json.end_array();
    json.field("hint_after", exercise.hint_after);
    json.key("explanation");
    json.text_value(exercise.explanation);
    json.end_object();
}

void write_lesson(JsonWriter& json)
{
    json.begin_object();
    json.key("title");
    json.text_value(lesson.title);
    json.key("id");
    json.text_value(lesson.id);
    json.key("version");
    json.text_value(lesson.version);
    json.key("introduction");
    json.text_value(lesson.introduction);
    json.key("exercises");
    json.begin_array();
    for (const kelvash::Exercise& exercise : lesson.exercises) {
        write_exercise(json, exercise);
    }
    json.end_array();
    json.end_object();
}

// Writes a document with `write`, in a buffer grown until it fits.
template <typename Write>
const char* document(Write write)
{
    for (;;) {
        JsonWriter json{buffer};
        write(json);
        if (!json.failed()) {
            return json.c_str();
        }
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace

extern "C" {

// Where the page writes the `size` bytes of a lesson or of an answer.
EMSCRIPTEN_KEEPALIVE char* kelvash_lesson_input(int size)
{
    input.assign(static_cast<std::size_t>(size), '\0');
    return input.data();
}

// Reads the input as the lesson in the file `name`: the lesson as JSON, or
// {"errors": TEXT}, its mistakes as FILE:LINE:COLUMN: error: lines.
EMSCRIPTEN_KEEPALIVE const char* kelvash_lesson_open(const char* name)
{
    lesson = kelvash::Lesson{};
    std::vector<kelvash::LessonError> errors;
    opened =
        kelvash::parse_lesson(input, lesson, errors) && kelvash::check_lesson_runs(lesson, errors);
    if (!opened) {
        const std::string text = kelvash::format_lesson_errors(name, errors);
        return document([&text](JsonWriter& json) {
            json.begin_object();
            json.key("errors");
            json.text_value(text);
            json.end_object();
        });
    }
    return document(write_lesson);
}

// Grades the input as the answer to exercise `index` of the lesson opened,
// for a learner whose way through it so far is the four numbers given; the
// attempt and that way after it.
EMSCRIPTEN_KEEPALIVE const char* kelvash_lesson_grade(int index, int tries, int failed, int solved,
                                                      int hints_open)
{
    if (!opened || index < 0 || static_cast<std::size_t>(index) >= lesson.exercises.size()) {
        return document([](JsonWriter& json) {
            json.begin_object();
            json.field("error", "no such exercise");
            json.end_object();
        });
    }
    const kelvash::Exercise& exercise = lesson.exercises[static_cast<std::size_t>(index)];
    const kelvash::Attempt attempt = kelvash::grade_bytes(exercise, input);
    kelvash::Progress progress{tries, failed, solved != 0, hints_open};
    kelvash::record_attempt(exercise, attempt, progress);
    return document([&](JsonWriter& json) {
        json.begin_object();
        json.field("solved", attempt.solved);
        json.key("fault");
        json.text_value(attempt.fault);
        json.key("detail");
        json.text_value(attempt.detail);
        json.field("tries", progress.tries);
        json.field("failed", progress.failed);
        json.field("hints_open", progress.hints_open);
        json.field("done", progress.solved);
        json.end_object();
    });
}
}
