// SPDX-License-Identifier: MIT
// Lessons: what a teacher's file reads as, the errors of one that is wrong,
// each kind of exercise answered wrong and then right, and hints opening
// after the tries the lesson sets.
#include "lesson/lesson.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "check/lesson_check.hpp"
#include "io/output.hpp"
#include "lesson/grade.hpp"
#include "scratch_folder.hpp"

namespace kelvash {
namespace {

// A lesson around one exercise, whose fields and body are `exercise`.
std::string lesson_of(std::string_view exercise)
{
    return "# A lesson\n\nIntro.\n\n## The exercise\n" + std::string(exercise);
}

// For tests that need a lesson right in both passes: parse_lesson reads the text, then
// check_lesson_runs tries the lesson's own statements. The checks are EXPECT and not ASSERT
// because a fatal assertion returns without a value, which a function returning a Lesson can't do.
// After a failure the caller therefore still gets whatever was read.
Lesson parsed(std::string_view text)
{
    Lesson lesson;
    std::vector<LessonError> errors;
    EXPECT_TRUE(parse_lesson(text, lesson, errors)) << format_lesson_errors("lesson.md", errors);
    EXPECT_TRUE(check_lesson_runs(lesson, errors)) << format_lesson_errors("lesson.md", errors);
    return lesson;
}

class LessonTest : public testing::Test {
   protected:
    // GoogleTest calls this after each test of the fixture, also after one that a failed ASSERT
    // cut short, so no output destination set during a test is carried over to the next.
    void TearDown() override
    {
        output_to(nullptr);
    }
};

TEST_F(LessonTest, ReadsTitleIntroductionAndEveryPartOfAnExercise)
{
    // One lesson with each part present, so that a part taken for its neighbour shows: the
    // lesson's fields, two paragraphs of introduction, then an exercise with fields, a prompt
    // holding a fenced block, two hints and an explanation.
    const Lesson lesson = parsed(
        "# Title here\nid: demo\nversion: 3\nfiles: {id}/tf.txt\n\nFirst line.\n\nSecond.\n\n"
        "## Add them\nid: add\nkind: write\ngoal: accepted with total 15\ndigits: at most 3\n"
        "lines: more than 1\nhints after: 2\n\nWrite it.\n\n```sh\nprintf x\n```\n\n"
        "### Hint\nOne.\n\n### Hint\nTwo.\n\n### Explanation\nBecause.\n");
    EXPECT_EQ(lesson.title, "Title here");
    EXPECT_EQ(lesson.id, "demo");
    EXPECT_EQ(lesson.version, "3");
    // The blank line between the paragraphs is kept, while those around the introduction are
    // dropped.
    EXPECT_EQ(lesson.introduction, "First line.\n\nSecond.");
    ASSERT_EQ(lesson.exercises.size(), 1U);
    const Exercise& exercise = lesson.exercises[0];
    // The {id} in the lesson's `files:` pattern stands for the exercise's id and not for the
    // lesson's: the result is add/tf.txt, though the lesson is named demo.
    EXPECT_EQ(submission_file(lesson, exercise), "add/tf.txt");
    // Lines count from 1 over the whole text, and an exercise's line is that of its heading: four
    // lines of title and fields, a blank, three of introduction and a blank come before it.
    EXPECT_EQ(exercise.line, 10);
    EXPECT_EQ(exercise.goal, Goal::total);
    EXPECT_EQ(exercise.total, 15);
    // Constraints keep the order in which they are written, so index 0 is `digits` and index 1 is
    // `lines`. The `hints after` field is not one of them.
    ASSERT_EQ(exercise.constraints.size(), 2U);
    EXPECT_EQ(exercise.constraints[1].measure, Measure::lines);
    EXPECT_EQ(exercise.constraints[1].limit.compare, Compare::more_than);
    EXPECT_EQ(exercise.hint_after, 2);
    // A fence opened with a word other than tf.txt stays in the prompt with its markers, which is
    // why has_file is false just below.
    EXPECT_EQ(exercise.prompt, "Write it.\n\n```sh\nprintf x\n```");  // not its file
    EXPECT_FALSE(exercise.has_file);
    EXPECT_EQ(exercise.hints, (std::vector<std::string>{"One.", "Two."}));
    EXPECT_EQ(exercise.explanation, "Because.");
}

// Names, paths and numbers take every digit, and paths every capital.
TEST_F(LessonTest, EveryDigitAndCapitalWhereTheFormatAllowsThem)
{
    // The names hold both ends of each range, 0 and 9, A and Z, to catch a bound that is off by
    // one. No blank line separates the fields from the indented line: its indentation alone ends
    // the fields and starts the prompt, and its two leading spaces are kept.
    const Lesson lesson = parsed(
        "# T\nfiles: Answers-AZ09/{id}.txt\n\n## E\nid: 0-to-9\nkind: write\n"
        "goal: accepted with total 90\ndigits: exactly 3\nhints after: 10\n"
        "  note: indented, so text\n");
    const Exercise& exercise = lesson.exercises[0];
    EXPECT_EQ(submission_file(lesson, exercise), "Answers-AZ09/0-to-9.txt");
    EXPECT_EQ(exercise.hint_after, 10);
    EXPECT_EQ(exercise.prompt, "  note: indented, so text");
    EXPECT_TRUE(grade_bytes(exercise, "printcal([90+0]);").solved);  // a 9 and two 0s
    // The total is 90 as the goal asks, but the statement has two digits where three are required,
    // so the fault is the constraint's and not the total's.
    EXPECT_EQ(grade_bytes(exercise, "printcal(90);").fault, "constraint");
}

TEST_F(LessonTest, AFileBlockIsItsBytesWithEscapesAndTheEncodingsEditorsWrite)
{
    // `block` is the lesson's source and `bytes` the file it must become. The rows with NUL bytes
    // give std::string a length, since a plain literal would end at the first NUL.
    struct Row {
        const char* block;
        std::string bytes;
    };
    // The line feed before the closing fence belongs to the fence: a file that ends on a line feed
    // has to spell it as \n. The word after tf.txt then applies to the whole content, so crlf
    // turns both a real line break and an escaped \n into CR LF, and the utf-16 forms put their
    // byte-order mark first. In the surrogate row, U+1F600 less 0x10000 is 0xF600, which gives the
    // units D83D and DE00, written low byte first as 3D D8 00 DE.
    const Row rows[] = {
        {"```tf.txt\nprintcal([5]);\n```\n", "printcal([5]);"},
        {"```tf.txt\nprintcal([5]);\\n\n```\n", "printcal([5]);\n"},
        {"```tf.txt\nprintcal([1\n2]);\n```\n", "printcal([1\n2]);"},
        {"```tf.txt\np\\r\\t\\0\\\\\\x7e\\xFF\n```\n", std::string("p\r\t\0\\~\xFF", 7)},
        {"```tf.txt crlf\nprintcal([1\n2]);\\n\n```\n", "printcal([1\r\n2]);\r\n"},
        {"```tf.txt bom\nprintcal([5]);\n```\n", "\xEF\xBB\xBFprintcal([5]);"},
        {"```tf.txt utf-16le\npr;\n```\n", std::string("\xFF\xFEp\0r\0;\0", 8)},
        {"```tf.txt utf-16be\np\xC3\xA9\n```\n", std::string("\xFE\xFF\0p\0\xE9", 6)},
        // A character past U+FFFF is two units, high surrogate first.
        {"```tf.txt utf-16le\np\xF0\x9F\x98\x80\n```\n",
         std::string("\xFF\xFEp\0\x3D\xD8\0\xDE", 8)},
        {"```tf.txt\n```\n", ""},
    };
    for (const Row& row : rows) {
        Lesson lesson;
        std::vector<LessonError> errors;
        const std::string text =
            lesson_of("id: a\nkind: fix\nmeant: printcal(1);\n\n" + std::string(row.block));
        // Parsing alone is tested here. check_lesson_runs would turn down a row such as the plain
        // printcal([5]); because a statement that is already accepted leaves nothing to fix.
        ASSERT_TRUE(parse_lesson(text, lesson, errors))
            << row.block << format_lesson_errors("", errors);
        EXPECT_EQ(lesson.exercises[0].file, row.bytes) << row.block;
    }
}

TEST_F(LessonTest, AWrongLessonIsToldByLineAndColumn)
{
    // Line and column both count from 1, and `says` is a part of the message that tells this
    // mistake from the others.
    struct Row {
        std::string text;
        int line;
        int column;
        const char* says;
    };
    const Row rows[] = {
        {"Just text\n", 1, 1, "begins with its title"},
        {"## E\nid: e\nkind: write\ngoal: accepted\n", 1, 1, "begins with its title"},
        {"# T\n", 2, 1, "at least one exercise"},
        {"# T\nauthor: me\n\n## E\nid: e\nkind: write\ngoal: accepted\n", 2, 1,
         "not a field of the lesson"},
        {"# T\na: b\n\n## E\nid: e\nkind: write\ngoal: accepted\n", 2, 1,
         "not a field of the lesson"},
        {"# T\nfiles: ../{id}.txt\n\n## E\nid: e\nkind: write\ngoal: accepted\n", 2, 8,
         "relative path"},
        {"# T\nfiles: answers.txt\n\n## E\nid: e\nkind: write\ngoal: accepted\n", 2, 8,
         "holding {id}"},
        {"# T\nfiles: a b/{id}.txt\n\n## E\nid: e\nkind: write\ngoal: accepted\n", 2, 8,
         "relative path"},
        {lesson_of("kind: write\ngoal: accepted\n"), 5, 1, "needs an 'id: NAME'"},
        {lesson_of("id: Bad_Id\nkind: write\ngoal: accepted\n"), 6, 5, "lower-case letters"},
        {lesson_of("id: -e\nkind: write\ngoal: accepted\n"), 6, 5,
         "starting with a letter or digit"},
        {lesson_of("id: e\nkind: essay\n"), 7, 7, "write, predict or fix"},
        {lesson_of("id: e\nkind: write\n"), 5, 1, "needs a 'goal:' line"},
        {lesson_of("id: e\n"), 5, 1, "needs a 'kind: write|predict|fix' line"},
        {lesson_of("id: e\nkind: write\ngoal: accepted with total many\n"), 8, 27,
         "32-bit integer"},
        {lesson_of("id: e\nkind: write\ngoal: accepted with total 2147483648\n"), 8, 27,
         "32-bit integer"},
        {lesson_of("id: e\nkind: write\ngoal: rejected with final-newline\n"), 8, 21,
         "not a fault code"},
        {lesson_of("id: e\nkind: write\ngoal: accepted\ndigits: a few\n"), 9, 9, "at most N"},
        {lesson_of("id: e\nkind: write\ngoal: accepted\ndigits: at most -0\n"), 9, 9, "at most N"},
        {lesson_of("id: e\nkind: write\ngoal: accepted\ngoal: rejected\n"), 9, 1, "given twice"},
        {lesson_of("id: e\nkind: write\ngoal: accepted\nhints after: 0\n"), 9, 14,
         "number of failed tries"},
        {lesson_of("id: e\nkind: predict\n\n```tf.txt\nprintcal(1);\n```\n"), 5, 1,
         "needs a 'question:' line"},
        {lesson_of("id: e\nkind: predict\nquestion: total\n"), 5, 1, "```tf.txt block"},
        {lesson_of("id: e\nkind: predict\nquestion: the total\n\n```tf.txt\np;\n```\n"), 8, 11,
         "'step K'"},
        {lesson_of("id: e\nkind: fix\n\n```tf.txt\nprintcal(1);\\q\n```\n"), 10, 13,
         "a backslash starts"},
        {lesson_of("id: e\nkind: fix\n\n```tf.txt\n\\x4\n```\n"), 10, 1, "two hexadecimal"},
        {lesson_of("id: e\nkind: fix\n\n```tf.txt utf-8\np\n```\n"), 9, 11, "not 'utf-8'"},
        {lesson_of("id: e\nkind: fix\n\n```tf.txt utf-16le\nprintcal(1);\\x80\n```\n"), 9, 11,
         "not UTF-8"},
        {lesson_of("id: e\nkind: fix\n\n```tf.txt\np\n"), 9, 1, "no closing ```"},
        {lesson_of("id: e\nkind: write\ngoal: accepted\n\n### Hints\nx\n"), 10, 5,
         "'### Hint' and '### Explanation'"},
        {lesson_of("id: e\nkind: write\ngoal: accepted\n\n### Explanation\nA.\n\n### Hint\nB.\n\n"
                   "### Explanation\nC.\n"),
         16, 1, "one '### Explanation'"},
        {lesson_of(
             "id: e\nkind: write\ngoal: accepted\n\n## F\nid: e\nkind: fix\n\n```tf.txt\np\n```\n"),
         11, 5, "taken by"},
        {lesson_of("id: e\nkind: write\ngoal: accepted\n\n# Again\n"), 10, 1, "one title"},
    };
    for (const Row& row : rows) {
        Lesson lesson;
        std::vector<LessonError> errors;
        EXPECT_FALSE(parse_lesson(row.text, lesson, errors)) << row.text;
        // Fatal, because front() on an empty vector is undefined.
        ASSERT_FALSE(errors.empty()) << row.text;
        // The first error alone is compared, so a row may cause further ones; the table `once`
        // below checks that its mistakes cause none.
        const LessonError& first = errors.front();
        EXPECT_EQ(first.line, row.line) << row.text << first.message;
        EXPECT_EQ(first.column, row.column) << row.text << first.message;
        EXPECT_NE(first.message.find(row.says), std::string::npos) << first.message;
    }
    // The list is made by hand, which pins down the printed form, path:line:column: error: message
    // and a line feed, apart from what the parser finds.
    std::vector<LessonError> errors = {{3, 7, "bad"}};
    EXPECT_EQ(format_lesson_errors("a.md", errors), "a.md:3:7: error: bad\n");
    // A mistake is told once: a field given twice (its second value is not
    // read) or without a value (the fields after it are still fields), a
    // block told wrong (not made into a file), a second block or title (what
    // follows is not read as fields).
    const struct {
        const char* text;
        const char* told;
    } once[] = {
        {"id: e\nid: f\nkind: write\ngoal: accepted\n", "a.md:7:1: error: 'id:' is given twice\n"},
        {"id: e\nkind: write\ngoal: accepted\ngoal: bogus\n",
         "a.md:9:1: error: 'goal:' is given twice\n"},
        {"id: e\nhints after:\nkind: write\ngoal: accepted\n",
         "a.md:7:13: error: 'hints after:' needs a value\n"},
        {"id: e\nkind: fix\n\n```tf.txt utf-16le\n\\xff\n\\q\n```\n",
         "a.md:11:1: error: a backslash starts \\n, \\r, \\t, \\0, \\xHH or \\\\ (a backslash "
         "itself)\n"},
        {"id: e\nkind: fix\n\n```tf.txt\np\n```\n\n```tf.txt utf-8\np\n```\n",
         "a.md:13:1: error: an exercise has one tf.txt block\n"},
        {"id: e\nkind: write\ngoal: accepted\n\n# Again\nauthor: me\n",
         "a.md:10:1: error: a lesson has one title ('# TITLE'); an exercise is headed '## "
         "TITLE'\n"},
    };
    for (const auto& row : once) {
        Lesson lesson;
        // The vector is shared by the rows and still holds the error made by hand above; emptied,
        // it can hold nothing but this row's errors.
        errors.clear();
        EXPECT_FALSE(parse_lesson(lesson_of(row.text), lesson, errors));
        EXPECT_EQ(format_lesson_errors("a.md", errors), row.told) << row.text;
    }
}

// What only running the lesson's own statements can tell.
TEST_F(LessonTest, ARunTellsAStepThatIsNotThereAndAFileWithNothingToFix)
{
    // These lessons are well formed, so parse_lesson must accept them and the mistake must come
    // from check_lesson_runs.
    struct Row {
        std::string text;
        int line;
        const char* says;
    };
    const Row rows[] = {
        {lesson_of("id: e\nkind: predict\nquestion: step 20\n\n```tf.txt\nprintcal(1);\n```\n"), 10,
         "makes 12 steps, not 20"},
        {lesson_of("id: e\nkind: predict\nquestion: total\n\n```tf.txt\nprintcal(1)\n```\n"), 10,
         "no total to predict"},
        {lesson_of("id: e\nkind: fix\n\n```tf.txt\nprintcal(1);\n```\n"), 9, "nothing to fix"},
        {lesson_of("id: e\nkind: fix\n\n```tf.txt\nprintcla(1);\n```\n"), 5, "give it as 'meant:'"},
    };
    for (const Row& row : rows) {
        Lesson lesson;
        std::vector<LessonError> errors;
        ASSERT_TRUE(parse_lesson(row.text, lesson, errors)) << format_lesson_errors("", errors);
        EXPECT_FALSE(check_lesson_runs(lesson, errors));
        // Exactly one error, so that reading errors[0] is valid and a mistake found by running is
        // also told once.
        ASSERT_EQ(errors.size(), 1U) << row.text;
        EXPECT_EQ(errors[0].line, row.line) << errors[0].message;
        EXPECT_NE(errors[0].message.find(row.says), std::string::npos) << errors[0].message;
    }
}

TEST_F(LessonTest, EachKindOfExerciseAnsweredWrongThenRight)
{
    // `fault` is the code expected for the wrong answer; the right answer has to be solved by the
    // same exercise, which shows that the goal can be reached.
    struct Row {
        const char* exercise;
        const char* wrong;
        const char* fault;
        const char* right;
    };
    // Most limits are tried one to each side: with `length: fewer than 13`, printcal(10); has 13
    // characters and fails, printcal(1); has 12 and passes. Steps count from the end of the
    // statement: in printcal([12+3]); step 1 is the ';', step 4 the 3 (value 3, slot 3) and step 7
    // the 1 of 12 (value 10, slot 6). A number far too long for 32 bits is still understood as a
    // number, and so is wrong-answer, not answer-not-understood. In a fix, spaces do not change
    // the statement, but dropping the +3 does, even though the result is accepted.
    const Row rows[] = {
        {"kind: write\ngoal: accepted\n", "printcal([5]);\n", "final-line-feed", "printcal(1);"},
        {"kind: write \t\ngoal: accepted  \n", "printcal([5]);\n", "final-line-feed",
         "printcal(1);"},  // blanks after a value
        {"kind: write\ngoal: accepted with total 15\n", "printcal([12+4]);", "wrong-total",
         "printcal([12+3]);"},
        // The ends of a 32-bit total: the lowest is what 2147483648 wraps to.
        {"kind: write\ngoal: accepted with total 2147483647\n", "printcal(2147483646);",
         "wrong-total", "printcal(2147483647);"},
        {"kind: write\ngoal: accepted with total -2147483648\n", "printcal(2147483647);",
         "wrong-total", "printcal(2147483648);"},
        {"kind: write\ngoal: rejected\n", "printcal(1);", "not-rejected", "print(1);"},
        {"kind: write\ngoal: rejected with utf8-bom\n", "printcal(1);\r\n", "other-fault",
         "\xEF\xBB\xBFprintcal(1);"},
        {"kind: write\ngoal: accepted\ndigits: at most 2\n", "printcal(100);", "constraint",
         "printcal(10);"},
        {"kind: write\ngoal: accepted\ndigits: at most 0\n", "printcal(1);", "constraint",
         "printcal();"},
        {"kind: write\ngoal: accepted\ndigits: at least 3\n", "printcal(12);", "constraint",
         "printcal(123);"},
        {"kind: write\ngoal: accepted with total 2147483647\n", "printcal(2147483646);",
         "wrong-total", "printcal(2147483647);"},
        {"kind: write\ngoal: accepted with total 3\nlines: more than 1\n", "printcal(3);",
         "constraint", "printcal(\n3);"},
        {"kind: write\ngoal: accepted\nlength: fewer than 13\n", "printcal(10);", "constraint",
         "printcal(1);"},
        {"kind: write\ngoal: accepted\nlength: at least 12\n", "printcal();", "constraint",
         "printcal(1);"},
        {"kind: write\ngoal: accepted with total 0\ndigits: exactly 0\n", "printcal(0);",
         "constraint", "printcal();"},
        {"kind: predict\nquestion: total\n\n```tf.txt\nprintcal([12+3]);\n```\n", "16",
         "wrong-answer", "15\n"},
        {"kind: predict\nquestion: total\n\n```tf.txt\nprintcal([12+3]);\n```\n", "fifteen",
         "answer-not-understood", "results: 15"},
        {"kind: predict\nquestion: accepted\n\n```tf.txt\nprintcal(1);\\n\n```\n", "accepted",
         "wrong-answer", "Rejected\r\n"},
        {"kind: predict\nquestion: accepted\n\n```tf.txt\nprintcal(1);\\n\n```\n", "maybe",
         "answer-not-understood", "no"},
        // As Notepad saves it: a byte-order mark before the answer.
        {"kind: predict\nquestion: accepted\n\n```tf.txt\nprintcal(1);\n```\n", "rejected",
         "wrong-answer",
         "\xEF\xBB\xBF"
         "Accepted\r\n"},
        {"kind: predict\nquestion: step 4\n\n```tf.txt\nprintcal([12+3]);\n```\n", "not a digit",
         "wrong-answer", "3 3"},
        {"kind: predict\nquestion: step 7\n\n```tf.txt\nprintcal([12+3]);\n```\n", "1 6",
         "wrong-answer", "place value 10, slot 6"},
        {"kind: predict\nquestion: step 1\n\n```tf.txt\nprintcal([12+3]);\n```\n", "0 0",
         "wrong-answer", "not a digit"},
        // The last step: the keyword's first letter.
        {"kind: predict\nquestion: step 12\n\n```tf.txt\nprintcal(1);\n```\n", "1 0",
         "wrong-answer", "not a digit"},
        {"kind: predict\nquestion: total\n\n```tf.txt\nprintcal([12+3]);\n```\n",
         "-99999999999999999999", "wrong-answer", "15"},
        {"kind: fix\n\n```tf.txt utf-16le\nprintcal([5]);\n```\n", "printcal([5]);\n",
         "final-line-feed", "printcal([5]);"},
        {"kind: fix\n\n```tf.txt\nprintcal([12 + 3]);\\r\\n\n```\n", "printcal([12]);",
         "statement-changed", "printcal([12+3]);"},
        {"kind: fix\nmeant: printcal(7);\n\n```tf.txt\nprintcla(7);\n```\n", "printcla(7);",
         "keyword-misspelled", "printcal( 7 );"},
    };
    for (const Row& row : rows) {
        // The rows leave out the id, which a lesson must have, so it is put in front here.
        // parsed() also runs each row's statement, so a step or total that does not exist fails
        // before anything is graded.
        const Lesson lesson = parsed(lesson_of("id: e\n" + std::string(row.exercise)));
        ASSERT_EQ(lesson.exercises.size(), 1U);
        const Exercise& exercise = lesson.exercises[0];
        // Both answers are graded against one const exercise, the wrong one first, so a fault left
        // over from it would show in the right one.
        const Attempt wrong = grade_bytes(exercise, row.wrong);
        EXPECT_FALSE(wrong.solved) << row.exercise << row.wrong;
        EXPECT_EQ(wrong.fault, row.fault) << row.exercise << row.wrong << ": " << wrong.detail;
        const Attempt right = grade_bytes(exercise, row.right);
        EXPECT_TRUE(right.solved) << row.exercise << row.right << ": " << right.fault << " "
                                  << right.detail;
    }
}

// A file's bytes are the answer on every platform: Windows's text mode would
// read a CR LF as a line feed alone.
TEST_F(LessonTest, AnAnswerFileIsGradedOnItsBytes)
{
    // The goal is the CR LF itself: the answer counts as solved only if both bytes reach the
    // grader.
    const Lesson lesson = parsed(lesson_of("id: e\nkind: write\ngoal: rejected with final-crlf\n"));
    const ScratchFolder folder("lesson");
    ScratchFolder::write_input("printcal(1);\r\n");
    EXPECT_TRUE(grade_file(lesson.exercises[0], "tf.txt").solved);
    // No e.txt was written to the folder. A file that is not there gives an attempt with the fault
    // no-answer, not an error of another kind.
    const Attempt missing = grade_file(lesson.exercises[0], "e.txt");
    EXPECT_EQ(missing.fault, "no-answer") << missing.detail;
    // An empty answer is rejected too, but not for the reason asked, so the detail names the fault
    // found and then the goal.
    const Attempt empty = grade_bytes(lesson.exercises[0], "");
    EXPECT_EQ(empty.detail, "rejected: the file is empty (the goal is final-crlf)");
}

// A rejected answer tells every fault the run found, and a fault behind
// both rejections once.
TEST_F(LessonTest, ARejectedAnswerTellsEachFaultOnce)
{
    const Lesson lesson = parsed(lesson_of("id: e\nkind: write\ngoal: accepted\n"));
    // Two independent faults, the keyword and the missing ';', are joined by "; " in one detail.
    EXPECT_EQ(grade_bytes(lesson.exercises[0], "printcl(1)").detail,
              "rejected: the statement does not begin with \"printcal\"; the statement does not "
              "end with ';'");
    // The text is "pri" and a line feed in UTF-16. Read as single bytes it has neither the keyword
    // nor the ending, but both come from the encoding, so that alone is told. The length of 10
    // keeps the NUL bytes in the string.
    EXPECT_EQ(grade_bytes(lesson.exercises[0], std::string("\xFF\xFEp\0r\0i\0\n\0", 10)).detail,
              "rejected: the file is UTF-16 (little-endian), not ASCII or UTF-8");
}

// Run by unit.no_memory_stream alone, with no stream in memory to be had
// (the suite's run has it disabled): an answer then is not graded, nor is
// the tf.txt beside it in its place.
TEST_F(LessonTest, DISABLED_WithoutAStreamInMemoryNothingIsGraded)
{
    // getenv returns null for a variable that is not set, and a string_view must not be made from
    // null, so that test comes first. Any value but "memory" skips the test, also when disabled
    // tests are asked for.
    const char* failing = std::getenv("KELVASH_INPUT_FAILS");
    if (failing == nullptr || std::string_view(failing) != "memory") {
        GTEST_SKIP() << "run only with no stream in memory";
    }
    const ScratchFolder folder("lesson");
    // This file would solve the first exercise, so if the grader fell back on it the attempt would
    // not have the fault expected below.
    ScratchFolder::write_input("printcal(1);");
    Lesson lesson;
    std::vector<LessonError> errors;
    // parse_lesson is called directly because parsed() would also run the lesson's statements.
    ASSERT_TRUE(parse_lesson(lesson_of("id: w\nkind: write\ngoal: accepted\n\n"
                                       "## Predicted\nid: p\nkind: predict\nquestion: accepted\n\n"
                                       "```tf.txt\nprintcal(1);\n```\n"),
                             lesson, errors));
    const Attempt written = grade_bytes(lesson.exercises[0], "printcal(1);");
    EXPECT_EQ(written.fault, "cannot-open");
    EXPECT_EQ(written.detail, "cannot open: Cannot allocate memory");
    // "accepted" is the right prediction for printcal(1); so it can be unsolved only because the
    // statement could not be run.
    EXPECT_FALSE(grade_bytes(lesson.exercises[1], "accepted").solved);
}

// A lesson is at most 1 MiB: one byte more is refused, not read in part.
TEST_F(LessonTest, ALessonOverOneMebibyteIsRefused)
{
    const ScratchFolder folder("lesson-size");
    // A complete lesson up to the start of its prompt, so that the filler added below is plain
    // prompt text and size is the one thing that can be wrong.
    const std::string head = "# T\n\n## E\nid: e\nkind: write\ngoal: accepted\n\n";
    for (const std::size_t size : {std::size_t{1} << 20, (std::size_t{1} << 20) + 1}) {
        // The filler is the size less the head and less one for the closing line feed, so the text
        // has exactly `size` bytes: 1048576, then 1048577.
        std::string text = head + std::string(size - head.size() - 1, 'x') + "\n";
        // Binary mode, since text mode on Windows would write the line feeds as two bytes and push
        // the first file over the limit. It is closed before the check so that no byte is still in
        // the buffer.
        std::FILE* file = std::fopen("l.md", "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
        // The result is 0 for the lesson exactly at the limit and 2 for the one a byte over it.
        EXPECT_EQ(check_lesson("l.md", ReportFormat::text, {}), size > (1U << 20) ? 2 : 0) << size;
    }
}

TEST_F(LessonTest, HintsOpenOneAtATimeAfterTheTriesSetAndStopOnceSolved)
{
    const Lesson lesson = parsed(lesson_of(
        "id: e\nkind: write\ngoal: accepted with total 2\nhints after: 2\n\n### Hint\nA.\n\n"
        "### Hint\nB.\n"));
    const Exercise& exercise = lesson.exercises[0];
    // One Progress goes through all the calls: record_attempt adds each attempt to what the
    // earlier ones left there.
    Progress progress;
    // With `hints after: 2` the number open is the failed tries divided by 2, rounded down, and at
    // most the two hints there are: the fourth failure opens the second, and the sixth has none
    // left to open.
    const int hints_after_each[] = {0, 1, 1, 2, 2, 2};
    for (const int hints : hints_after_each) {
        record_attempt(exercise, grade_bytes(exercise, "printcal(1);"), progress);
        EXPECT_EQ(progress.hints_open, hints) << "after " << progress.failed << " failed";
        EXPECT_FALSE(progress.solved);
    }
    // The seventh try, after six failures, is the one that solves it.
    record_attempt(exercise, grade_bytes(exercise, "printcal(2);"), progress);
    EXPECT_TRUE(progress.solved);
    EXPECT_EQ(progress.tries, 7);
    // Once solved, a later wrong answer changes nothing: it does not take the solution back, and
    // the count of tries stays at 7.
    record_attempt(exercise, grade_bytes(exercise, "printcal(1);"), progress);
    EXPECT_TRUE(progress.solved);
    EXPECT_EQ(progress.tries, 7);
}

TEST_F(LessonTest, WithoutHintsAfterEachFailedTryOpensTheNextHint)
{
    // Without a `hints after` line the lesson behaves as if it said 1.
    const Lesson lesson =
        parsed(lesson_of("id: e\nkind: write\ngoal: accepted with total 2\n\n### Hint\nA.\n\n"
                         "### Hint\nB.\n"));
    Progress first_time;  // solved at once: no hint was ever open
    record_attempt(lesson.exercises[0], grade_bytes(lesson.exercises[0], "printcal(2);"),
                   first_time);
    EXPECT_TRUE(first_time.solved);
    EXPECT_EQ(first_time.hints_open, 0);
    // A fresh Progress, since the solved one above would take no more attempts.
    Progress progress;
    // The third failure finds both hints open already, so the count stays at 2.
    for (const int hints : {1, 2, 2}) {
        record_attempt(lesson.exercises[0], grade_bytes(lesson.exercises[0], "printcal(1);"),
                       progress);
        EXPECT_EQ(progress.hints_open, hints) << "after " << progress.failed << " failed";
    }
}

}  // namespace
}  // namespace kelvash
