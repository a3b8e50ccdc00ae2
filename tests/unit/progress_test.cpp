// SPDX-License-Identifier: MIT
// Learners' own progress read back: the page's exports as it writes them,
// and every way a file can fail to be one, each told as one problem while
// the other files still count.
#include "lesson/progress.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <progress_fixtures.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "scratch_folder.hpp"

namespace kelvash {
namespace {

// The lesson the fixtures are exports of.
Lesson adding()
{
    Lesson lesson;
    // The id and the version must both equal those in the fixtures: an export with either one
    // different is refused whole, as lesson.json and version.json show further down.
    lesson.id = "adding";
    lesson.version = "2";
    // The title holds quotes, a comma and a two-byte character, so an export has something to
    // escape. The literal is split before the last "e" because a hex escape takes every hex digit
    // after it: "\xA9e" would be read as one value too large for a char.
    lesson.title =
        "Adding \"up\", n\xC3\xA9"
        "e";
    // The number of hints matters and their text does not: it is the upper limit for hints_used.
    // With 0 hints for 'two', a row that claims 1 is refused with "from 0 to 0".
    const auto exercise = [](const char* id, ExerciseKind kind, int hints) {
        Exercise e;
        e.id = id;
        e.kind = kind;
        e.hints.assign(static_cast<std::size_t>(hints), "a hint");
        return e;
    };
    // The tests index the exercises read back by this order, and the kinds are checked against
    // each row, so a change here needs the same change in the fixtures.
    lesson.exercises = {exercise("one", ExerciseKind::write, 2),
                        exercise("two", ExerciseKind::predict, 0),
                        exercise("three", ExerciseKind::fix, 1)};
    return lesson;
}

void write_file(const std::string& path, std::string_view bytes)
{
    // Binary mode keeps the bytes as given on every platform. In text mode Windows would turn each
    // "\n" into "\r\n" and the cases about line ends and cut files would test something else.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    // ASSERT_NE returns from this helper only, which is why it must return void; the calling test
    // carries on with the failure recorded.
    ASSERT_NE(file, nullptr) << path;
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

// `text` with its one `from` put as `to`.
std::string changed(std::string text, std::string_view from, std::string_view to)
{
    const std::size_t at = text.find(from);
    // A function that returns a value cannot use ASSERT. A missing `from` is therefore recorded
    // here, and the next line hands the text back unchanged, since replace() at npos would throw.
    // Only the first match is replaced, so `from` has to be long enough to hit the right place.
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// The names keep the order in which the files were read, so comparing the result checks the order
// as well as the set.
std::vector<std::string> learners_of(const ProgressRead& read)
{
    std::vector<std::string> names;
    for (const LearnerProgress& learner : read.learners) {
        names.push_back(learner.learner);
    }
    return names;
}

TEST(ProgressTest, ThePagesOwnExportsReadAsItWroteThem)
{
    const ScratchFolder scratch("kelvash-progress");
    std::filesystem::create_directory("class");
    write_file("class/alice.json", fixtures::PROGRESS_JSON);
    write_file("class/bob.csv", fixtures::PROGRESS_CSV);
    write_file("class/notes.txt", "not an export, passed over");
    const ProgressRead read = read_progress("class", adding());
    // Compared with an empty list rather than tested with empty(), so that a failure prints the
    // problems themselves.
    EXPECT_EQ(read.problems, std::vector<std::string>{});
    ASSERT_EQ(learners_of(read), (std::vector<std::string>{"alice", "bob"}));
    for (const LearnerProgress& learner : read.learners) {
        // Has to stop the test when it fails, as the three references below index the list
        // unchecked.
        ASSERT_EQ(learner.exercises.size(), 3U);
        const ExerciseProgress& one = learner.exercises[0];
        const ExerciseProgress& two = learner.exercises[1];
        const ExerciseProgress& three = learner.exercises[2];
        EXPECT_EQ(one.exercise, "one");
        EXPECT_EQ(one.kind, "write");
        EXPECT_EQ(one.tries, 3U);
        EXPECT_EQ(one.hints_used, 2U);
        EXPECT_TRUE(one.solved);
        EXPECT_EQ(one.answer, "printcal(7+8);");
        // Its base64 starts with '+', which the CSV guards with a quote.
        EXPECT_EQ(two.exercise, "two");
        EXPECT_EQ(two.kind, "predict");
        EXPECT_EQ(two.tries, 1U);
        EXPECT_FALSE(two.solved);
        // These two bytes are "++8=" in base64. They are not valid UTF-8 either, so the answer has
        // to come back as raw bytes.
        EXPECT_EQ(two.answer, "\xFB\xEF");
        EXPECT_EQ(three.kind, "fix");
        EXPECT_EQ(three.tries, 0U);
        EXPECT_EQ(three.answer, "");
    }
}

TEST(ProgressTest, EachFileThatIsNoExportOfTheLessonIsOneProblem)
{
    // Copied into std::string so that the cases can cut them with substr() and append to them with
    // +.
    const std::string json = fixtures::PROGRESS_JSON;
    const std::string csv = fixtures::PROGRESS_CSV;
    struct Case {
        // Serves twice: as the file's name in the folder and, up to the dot, as the learner's name
        // when the file is good. Each must be unique, or one case would overwrite another.
        const char* name;
        std::string bytes;
        const char* problem;  // after "class/NAME: "; empty: read as good
    };
    // The cases built with changed() alter one spot of a good export, so the message has one
    // cause. Some sit on a border: tries ends at 2147483646, one below the largest 32-bit int, so
    // 2147483647 is refused; (1 << 20) + 1 is 1048577 bytes, one more than 1 MiB. The cases with
    // an empty problem show what is allowed: base64 without its '=', an id with an escaped letter,
    // which is compared once decoded, and a title that differs from the lesson's.
    const std::vector<Case> cases = {
        {"lesson.json", changed(json, "\"adding\"", "\"other\""),
         "the export of the lesson 'other' version '2', not of 'adding' version '2'"},
        {"version.json", changed(json, "\"2\"", "\"1\""),
         "the export of the lesson 'adding' version '1', not of 'adding' version '2'"},
        {"unknown.csv", changed(csv, "three,fix", "four,fix"),
         "line 4: the lesson has no exercise 'four'"},
        {"missing.csv", changed(csv, "three,fix,0,0,no,\n", ""), "no row for the exercise 'three'"},
        {"twice.csv", csv + "one,write,0,0,no,\n", "line 5: the exercise 'one' a second time"},
        {"kind.json", changed(json, "\"predict\"", "\"write\""),
         "line 14: the exercise 'two' is a predict exercise, not 'write'"},
        {"base64.csv", changed(csv, "cHJpbnRjYWwoNys4KTs=", "cHJ*"),
         "line 2: answer_base64 is not base64: 'cHJ*'"},
        {"padding.csv", changed(csv, "cHJpbnRjYWwoNys4KTs=", "cHJpbnRjYWwoNys4KTs"), ""},
        {"negative.json", changed(json, "\"tries\": 3", "\"tries\": -3"),
         "line 6: tries is a whole number from 0 to 2147483646, not '-3'"},
        {"huge.json", changed(json, "\"tries\": 3", "\"tries\": 99999999999999999999"),
         "line 6: tries is a whole number from 0 to 2147483646, not '99999999999999999999'"},
        {"most.csv", changed(csv, "one,write,3", "one,write,2147483647"),
         "line 2: tries is a whole number from 0 to 2147483646, not '2147483647'"},
        {"fraction.json", changed(json, "\"tries\": 3", "\"tries\": 3.0"),
         "line 6: tries is a whole number from 0 to 2147483646, not '3.0'"},
        {"hints.csv", changed(csv, "two,predict,1,0", "two,predict,1,1"),
         "line 3: hints_used is a whole number from 0 to 0 (the exercise's hints), not '1'"},
        {"solved.csv", changed(csv, ",yes,", ",maybe,"),
         "line 2: solved is yes or no, not 'maybe'"},
        {"cut.json", json.substr(0, 100), "line 7, column 2: the file ends before a string"},
        {"cut.csv", csv.substr(0, csv.size() - 1),
         "line 4: the file ends inside a row (cut short, or no line end)"},
        {"header.csv", changed(csv, "hints_used", "hints"),
         "line 1: the header is not exercise,kind,tries,hints_used,solved,answer_base64"},
        {"fields.csv", changed(csv, "three,fix,0,0,no,", "three,fix,0,0,no"),
         "line 4: 5 fields, not 6"},
        {"empty.csv", "", "empty: not even the header"},
        {"key.json", changed(json, "\"title\"", "\"lesson\""),
         "line 4, column 3: the key 'lesson' a second time"},
        {"extra.json", changed(json, "\"title\"", "\"note\""),
         "line 4, column 3: an export has no key 'note'"},
        {"comma.json", changed(json, "\"\"\n    }\n  ]", "\"\",\n    }\n  ]"),
         "line 29, column 5: expected a string"},
        {"after.json", json + "{}", "line 32, column 1: more after the export's end"},
        {"array.json", "[]", "line 1, column 1: expected the export's object"},
        {"escaped.json", changed(json, "\"adding\"", "\"addin\\u0067\""), ""},
        {"pair.json",
         changed(json,
                 "n\xC3\xA9"
                 "e",
                 "\\ud83d\\ude00"),
         ""},
        {"lone.json",
         changed(json,
                 "n\xC3\xA9"
                 "e",
                 "\\ud83d!"),
         "line 4, column 34: a high surrogate without its low one"},
        {"control.json",
         changed(json,
                 "n\xC3\xA9"
                 "e",
                 "\x01"),
         "line 4, column 28: a control character in a string (it is written as an escape)"},
        {"bytes.csv", csv + "x\xFF\x1B,write,0,0,no,\n",
         "line 5: the lesson has no exercise 'x\\xFF\\x1B'"},
        {"long.csv", std::string((1 << 20) + 1, ' '),
         "longer than an export (1 MiB at most), not read"},
        {".json", json, "names no learner (the file's name less its extension is the learner's)"},
        {"alice.json", json, "a second export of the learner 'alice', not read"},
    };
    const ScratchFolder scratch("kelvash-progress");
    std::filesystem::create_directory("class");
    // Comes before alice.json in the order of names, since 'c' sorts before 'j'. The CSV is
    // therefore the one that counts and the JSON the one reported as the second.
    write_file("class/alice.csv", csv);
    for (const Case& one : cases) {
        write_file(std::string("class/") + one.name, one.bytes);
    }
    // One read over the whole folder, so that the test also shows that a bad file neither hides
    // another's problem nor stops the good ones from counting.
    const ProgressRead read = read_progress("class", adding());
    std::vector<std::string> problems;
    // Starts with alice because her good CSV is written apart from the table.
    std::vector<std::string> good = {"alice"};
    for (const Case& one : cases) {
        const std::string name = one.name;
        if (*one.problem == '\0') {
            good.push_back(name.substr(0, name.find('.')));
        } else {
            problems.push_back("class/" + name + ": " + one.problem);
        }
    }
    // Problems come in the order of the files' names. Sorting here lets the table be grouped by
    // subject, and a new case can go anywhere in it.
    std::sort(problems.begin(), problems.end());
    EXPECT_EQ(read.problems, problems);
    std::sort(good.begin(), good.end());
    EXPECT_EQ(learners_of(read), good);
}

TEST(ProgressTest, TheFilesAreReadInTheOrderOfTheirNamesBytes)
{
    const ScratchFolder scratch("kelvash-progress");
    std::filesystem::create_directory("class");
    // Written in neither the expected order nor its reverse. Upper case sorts first by bytes ('B'
    // 0x42, 'Z' 0x5A, 'a' 0x61, 'b' 0x62), where an order that ignores case would give amy, b, Bo,
    // Zed. Mixing the extensions shows that the files are not grouped by format.
    for (const char* name : {"amy.json", "Zed.csv", "b.csv", "Bo.json"}) {
        write_file(std::string("class/") + name, std::string_view(name).ends_with(".csv")
                                                     ? fixtures::PROGRESS_CSV
                                                     : fixtures::PROGRESS_JSON);
    }
    // A trailing slash is the same folder.
    const ProgressRead read = read_progress("class/", adding());
    EXPECT_EQ(read.problems, std::vector<std::string>{});
    EXPECT_EQ(learners_of(read), (std::vector<std::string>{"Bo", "Zed", "amy", "b"}));
}

TEST(ProgressTest, AFolderWithNoExportOrNoFolderIsOneProblem)
{
    const ScratchFolder scratch("kelvash-progress");
    std::filesystem::create_directory("empty");
    // A folder named like an export. It counts as a candidate, so the one problem is that it is
    // not a regular file, and there is no second one about a folder without exports.
    std::filesystem::create_directories("class/folder.json");
    write_file("class/readme.txt", "");
    write_file("not-a-folder", "");
    const Lesson lesson = adding();
    EXPECT_EQ(read_progress("empty", lesson).problems,
              std::vector<std::string>{"empty: holds no export (a .json or .csv file)"});
    EXPECT_EQ(read_progress("class", lesson).problems,
              std::vector<std::string>{"class/folder.json: not a regular file, not read"});
    const ProgressRead missing = read_progress("missing", lesson);
    EXPECT_TRUE(missing.learners.empty());
    ASSERT_EQ(missing.problems.size(), 1U);
    // rfind() from position 0 can match only at the start, so this is a test for a prefix. What
    // follows the prefix is left out of the comparison and shown if the test fails.
    EXPECT_EQ(missing.problems[0].rfind("missing: cannot be read as a folder: ", 0), 0U)
        << missing.problems[0];
    ASSERT_EQ(read_progress("not-a-folder", lesson).problems.size(), 1U);
}

#ifndef _WIN32
TEST(ProgressTest, ALinkIsFollowedOnlyWithinTheFolder)
{
    const ScratchFolder scratch("kelvash-progress");
    // The subfolder itself gives neither a learner nor a problem: carol counts once, through the
    // link beside it.
    std::filesystem::create_directories("class/kept");
    write_file("class/kept/carol.json", fixtures::PROGRESS_JSON);
    write_file("outside.json", fixtures::PROGRESS_JSON);
    // A relative target is resolved from the link's own folder, so this one leads to
    // class/kept/carol.json.
    std::filesystem::create_symlink("kept/carol.json", "class/carol.json");
    std::filesystem::create_symlink("../outside.json", "class/dave.json");
    // Begins inside the folder and climbs out of it again: class/kept/../../outside.json is
    // outside.json. Looking only at how the target starts would let it through.
    std::filesystem::create_symlink("kept/../../outside.json", "class/erin.json");
    // The target would lie inside the folder but does not exist, so the problem is the failed open
    // and not a link that leads outside.
    std::filesystem::create_symlink("nowhere.json", "class/fay.json");
    const ProgressRead read = read_progress("class", adding());
    EXPECT_EQ(learners_of(read), std::vector<std::string>{"carol"});
    EXPECT_EQ(read.problems,
              (std::vector<std::string>{
                  "class/dave.json: a link to a file outside the folder, not followed",
                  "class/erin.json: a link to a file outside the folder, not followed",
                  "class/fay.json: cannot be opened: No such file or directory",
              }));
}
#endif

}  // namespace
}  // namespace kelvash
