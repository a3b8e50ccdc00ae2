// SPDX-License-Identifier: MIT
// The diagnosis of a rejected statement: each fault file gets its code, its
// place and a first fix that gives the statement meant; applying first fixes
// over and over turns a statement with slips in it back into the statement.
#include "core/diagnosis.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/input.hpp"
#include "core/programs.hpp"
#include "core/state.hpp"
#include "io/output.hpp"
#include "scratch_folder.hpp"

namespace kelvash {
namespace {

using namespace std::string_literals;

class DiagnosisTest : public testing::Test {
   protected:
    // The diagnoses of kelvash's run over `text` as tf.txt.
    static std::vector<Diagnosis> diagnoses_of(std::string_view text, const Subject& subject = {})
    {
        ScratchFolder::write_input(text);
        reset_state();
        output_to_memory();
        find_program("run")->run();
        return diagnose(finish_record(), subject);
    }

    // The first fix of the first rejection that has one, applied; empty
    // when there is none.
    static bool mend(std::string& text)
    {
        for (const Diagnosis& d : diagnoses_of(text)) {
            if (!d.fixes.empty()) {
                text = apply_fix(loaded_bytes(run_record), d.fixes.front());
                return true;
            }
        }
        return false;
    }

   private:
    ScratchFolder folder{"kelvash-diagnosis"};
};

struct FaultFile {
    std::string text;
    const char* code;       // of the first diagnosis
    int position;           // its place
    std::string mended;     // the file after its first fix; empty for none
    const char* next_code;  // of the second diagnosis, or null for none
};

const FaultFile FAULT_FILES[] = {
    {"", "empty-file", 0, "", "empty-file"},
    {"printcal([1]);\n", "final-line-feed", 14, "printcal([1]);", nullptr},
    {"printcal([1]);\r\n", "final-crlf", 15, "printcal([1]);", nullptr},
    {"printcal([1]);\r", "final-cr", 14, "printcal([1]);", nullptr},
    {"printcal([1]);\n\n", "final-line-ends", 15, "printcal([1]);", nullptr},
    {"printcal([1]); //", "text-after-terminator", 16, "printcal([1]);", nullptr},
    {"printcal([1])", "no-terminator", 12, "printcal([1]);", nullptr},
    {"printcal([1])\r\n", "no-terminator", 14, "printcal([1]);", nullptr},
    {"printcal([1]);x+2", "no-terminator", 16, "printcal([1]);x+2;", nullptr},
    {"\xEF\xBB\xBFprintcal([1]);", "utf8-bom", 0, "printcal([1]);", nullptr},
    {"\xFF\xFEp\0r\0i\0n\0t\0c\0a\0l\0(\0[\0\x37\0]\0)\0;\0"s, "utf16-le", 0, "printcal([7]);",
     "utf16-le"},
    {"\xFE\xFF\0p\0r\0i\0n\0t\0c\0a\0l\0(\0[\0\x37\0]\0)\0;"s, "utf16-be", 0, "printcal([7]);",
     "utf16-be"},
    {"printcl([1]);", "keyword-misspelled", 6, "printcal([1]);", nullptr},
    {"printcak([1]);", "keyword-misspelled", 7, "printcal([1]);", nullptr},
    {"pirntcal([1]);", "keyword-misspelled", 1, "printcal([1]);", nullptr},
    {"Printcal([1]);", "keyword-misspelled", 0, "printcal([1]);", nullptr},
    {"prinntcal([1]);", "keyword-misspelled", 4, "printcal([1]);", nullptr},
    {"print cal([1]);", "keyword-misspelled", 5, "printcal([1]);", nullptr},
    {"print([1]);", "keyword-cut-short", 5, "printcal([1]);", nullptr},
    {"printca", "keyword-cut-short", 7, "printcal", "no-terminator"},
    {"([1]);", "keyword-missing", 0, "printcal([1]);", nullptr},
    {"hello world;", "keyword-missing", 0, "", nullptr},
    {" printcal([1]);", "text-before-keyword", 0, "printcal([1]);", nullptr},
    {"\0printcal([1]);"s, "nul-byte", 0, "printcal([1]);", "nul-byte"},
    {"printcal([1])\0;"s, "nul-byte", 12, "printcal([1]);", nullptr},
    {"printcal(" + std::string(91, '1') + ");", "too-long", 99, "", nullptr},
};

TEST_F(DiagnosisTest, EachFaultFileItsCodePlaceAndFix)
{
    for (const FaultFile& file : FAULT_FILES) {
        SCOPED_TRACE(testing::PrintToString(file.text));
        const std::vector<Diagnosis> found = diagnoses_of(file.text);
        ASSERT_FALSE(found.empty());
        const Diagnosis& first = found.front();
        EXPECT_STREQ(first.code, file.code);
        EXPECT_STREQ(first.code, fault_info(first.fault).code);
        EXPECT_EQ(first.place.position, file.position);
        EXPECT_FALSE(first.message.empty());
        if (file.mended.empty()) {
            EXPECT_TRUE(first.fixes.empty());
        } else {
            ASSERT_FALSE(first.fixes.empty());
            EXPECT_FALSE(first.fixes.front().title.empty());
            EXPECT_EQ(apply_fix(loaded_bytes(run_record), first.fixes.front()), file.mended);
        }
        if (file.next_code == nullptr) {
            EXPECT_EQ(found.size(), 1U);
        } else {
            ASSERT_EQ(found.size(), 2U);
            EXPECT_STREQ(found[1].code, file.next_code);
        }
    }
}

TEST_F(DiagnosisTest, HintsNameTheInputAsAShellTakesIt)
{
    const std::vector<Diagnosis> found =
        diagnoses_of("printcal([7+7]);\n", Subject{"my dir/it's.txt", "", false});
    ASSERT_EQ(found.size(), 1U);
#ifndef _WIN32
    EXPECT_NE(found[0].hint.find(R"(: printf 'printcal([7+7]);' > 'my dir/it'\''s.txt')"),
              std::string::npos)
        << found[0].hint;
#endif
    // A UTF-16 file is written again as the learner's own statement.
    const std::vector<Diagnosis> utf16 =
        diagnoses_of("\xFF\xFEp\0r\0i\0n\0t\0c\0a\0l\0(\0[\0\x37\0+\0\x37\0]\0)\0;\0\r\0\n\0"s);
    ASSERT_FALSE(utf16.empty());
    EXPECT_NE(utf16[0].hint.find("Set-Content tf.txt 'printcal([7+7]);' -NoNewline"),
              std::string::npos)
        << utf16[0].hint;
    EXPECT_EQ(diagnoses_of("\xFE\xFF\0p"s)[0].hint.find("PowerShell"), std::string::npos);
    EXPECT_EQ(shell_quoted("a\nb"), R"('a'$'\n''b')");
    EXPECT_EQ(shell_quoted("-x"), "./-x");
}

TEST_F(DiagnosisTest, AMissingFileAndItsLikelyNames)
{
    const auto first_code = [](const char* name) {
        reset_state();
        output_to_memory();
        input_from_file(name);
        find_program("run")->run();
        input_from_file(INPUT_FILE);
        return std::string(diagnose(finish_record(), Subject{name, name, false}).at(0).code);
    };
    EXPECT_EQ(first_code("tf.txt"), "not-found");
    ScratchFolder::write_input("printcal([1]);");
    std::filesystem::rename("tf.txt", "tf.txt.txt");
    EXPECT_EQ(first_code("tf.txt"), "name-doubled-extension");
#ifndef _WIN32
    std::filesystem::rename("tf.txt.txt", "TF.TXT");
    EXPECT_EQ(first_code("tf.txt"), "name-case");
    std::filesystem::create_directory("tf.txt");
    EXPECT_EQ(first_code("tf.txt"), "is-a-folder");
#endif
}

TEST_F(DiagnosisTest, UnmetExpectationsSayWhatWasExpected)
{
    diagnoses_of("printcal([12+4]);");
    EXPECT_EQ(unmet_expectation(run_record, Wanted::total, 15, true).message,
              "expected results: 15, got results: 16");
    EXPECT_STREQ(unmet_expectation(run_record, Wanted::rejected, 0, true).code,
                 "expected-rejected");
    diagnoses_of("printcal([1]);\n");
    EXPECT_EQ(unmet_expectation(run_record, Wanted::total, 1, true).message,
              "expected results: 1, got a rejection");
}

TEST_F(DiagnosisTest, ColumnsInBytesCharactersAndScreenColumns)
{
    // A tab, a two-byte é and a wide 中 before the ';' that is missing... at the end.
    const std::vector<Diagnosis> found = diagnoses_of("printcal([1]\t\xC3\xA9\xE4\xB8\xAD)");
    ASSERT_FALSE(found.empty());
    const Place& place = found[0].place;
    EXPECT_EQ(place.column, 19);
    EXPECT_EQ(column_in(run_record, place, ColumnUnit::byte), 19);
    EXPECT_EQ(column_in(run_record, place, ColumnUnit::character), 16);
    EXPECT_EQ(column_in(run_record, place, ColumnUnit::display), 20);
}

// Statements with the slips learners make, one to three of them: every one
// is mended back into the statement by first fixes alone.
TEST_F(DiagnosisTest, FirstFixesMendEveryNearValidStatement)
{
    const std::string statements[] = {"printcal([12+3]);", "printcal([4-1*2]);",
                                      "printcal([1\n2]);"};
    std::mt19937 random(20261224);
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    constexpr std::string_view KEYWORD = "printcal";
    for (int round = 0; round < 600; ++round) {
        const std::string& meant = statements[pick(3)];
        std::string text = meant;
        const int slips = 1 + pick(3);
        bool encoded = false;
        for (int k = 0; k < slips; ++k) {
            const auto at = static_cast<std::size_t>(pick(static_cast<int>(KEYWORD.size())));
            switch (pick(9)) {
                case 0:
                    text += pick(2) == 0 ? "\n" : "\r\n";
                    break;
                case 1:
                    if (text.back() == ';') {
                        text.pop_back();
                    }
                    break;
                case 2:
                    if (text.compare(0, KEYWORD.size(), KEYWORD) == 0) {
                        text.erase(at, 1);
                    }
                    break;
                case 3:
                    if (text.compare(0, KEYWORD.size(), KEYWORD) == 0) {
                        text[at] = static_cast<char>('a' + pick(26));
                    }
                    break;
                case 4:
                    if (text.compare(0, KEYWORD.size(), KEYWORD) == 0) {
                        text.insert(at, 1, static_cast<char>('a' + pick(26)));
                    }
                    break;
                case 5:
                    text.insert(static_cast<std::size_t>(pick(static_cast<int>(text.size()))), 1,
                                '\0');
                    break;
                case 6:
                    text.insert(0, pick(2) == 0 ? " " : "\xEF\xBB\xBF");
                    break;
                case 7:
                    if (text.back() == ';') {
                        text += pick(2) == 0 ? " " : "  //";
                    }
                    break;
                default:
                    encoded = true;
                    break;
            }
        }
        const bool ascii = std::all_of(text.begin(), text.end(),
                                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        if (encoded && ascii && text.size() < 45) {
            const bool big = pick(2) == 0;
            std::string wide = big ? "\xFE\xFF" : "\xFF\xFE";
            for (const char c : text) {
                wide += big ? std::string{'\0', c} : std::string{c, '\0'};
            }
            text = wide;
        }
        SCOPED_TRACE(testing::PrintToString(text));
        for (int fixes = 0; fixes < 12 && mend(text); ++fixes) {
        }
        EXPECT_TRUE(diagnoses_of(text).empty());
        // A NUL after the ';' ends the text and is no fault.
        EXPECT_EQ(text.substr(0, text.find('\0')), meant);
    }
}

}  // namespace
}  // namespace kelvash
