// SPDX-License-Identifier: MIT
// The diagnosis of a rejected statement: each fault file gets its code, its
// place and a first fix that gives the statement meant; applying first fixes
// over and over turns a statement with slips in it back into the statement.
#include "core/diagnosis.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/columns.hpp"
#include "core/programs.hpp"
#include "core/run.hpp"
#include "core/shell_quote.hpp"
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
        return diagnose(*run_over(*find_program("run"), RunInput{}, {.colours = true}).record,
                        subject);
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

const std::vector<FaultFile>& fault_files()
{
    static const std::vector<FaultFile> files = {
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
        {"printcak", "keyword-misspelled", 7, "printcal", "no-terminator"},
        {"PRINTCAL([1]);", "keyword-misspelled", 0, "printcal([1]);", nullptr},
        {"pirntcla([1]);", "keyword-misspelled", 1, "printcal([1]);", nullptr},
        {"p([1]);", "keyword-cut-short", 1, "printcal([1]);", nullptr},
        {"printcl([1]\0);"s, "nul-byte", 11, "printcl([1]);", "nul-byte"},
        {"printcal([1]);\n\0"s, "final-line-feed", 14, "printcal([1]);\0"s, nullptr},
        {"printcal([1])\0\0"s, "no-terminator", 12, "printcal([1]);\0\0"s, nullptr},
        {"printcal([1])\0\n"s, "no-terminator", 12, "printcal([1]);\0\n"s, nullptr},
        {"pirntcal([1]);", "keyword-misspelled", 1, "printcal([1]);", nullptr},
        {"Printcal([1]);", "keyword-misspelled", 0, "printcal([1]);", nullptr},
        {"prinntcal([1]);", "keyword-misspelled", 4, "printcal([1]);", nullptr},
        {"print cal([1]);", "keyword-misspelled", 5, "printcal([1]);", nullptr},
        {"print([1]);", "keyword-cut-short", 5, "printcal([1]);", nullptr},
        {"printca", "keyword-cut-short", 7, "printcal", "no-terminator"},
        {"([1]);", "keyword-missing", 0, "printcal([1]);", nullptr},
        {"hello world;", "keyword-missing", 0, "", nullptr},
        // Three letters dropped and one added: too dear to be a misspelling.
        {"xyzprintcl([1]);", "keyword-missing", 0, "", nullptr},
        {" printcal([1]);", "text-before-keyword", 0, "printcal([1]);", nullptr},
        // One blank, then text: the blank alone is what the fix takes away.
        {" xprintcal([1]);", "text-before-keyword", 0, "xprintcal([1]);", nullptr},
        {"\0printcal([1]);"s, "nul-byte", 0, "printcal([1]);", "nul-byte"},
        {"printcal([1])\0;"s, "nul-byte", 13, "printcal([1]);", nullptr},
        // Every NUL goes at once, not only the one that ends the text.
        {"printcal([1\0002\0003]);"s, "nul-byte", 11, "printcal([123]);", nullptr},
        {"\0printcal([1]\0);\0"s, "nul-byte", 0, "printcal([1]);", "nul-byte"},
        {"printcal(" + std::string(91, '1') + ");", "too-long", 99, "", nullptr},
    };
    return files;
}

TEST_F(DiagnosisTest, EachFaultFileItsCodePlaceAndFix)
{
    for (const FaultFile& file : fault_files()) {
        SCOPED_TRACE(testing::PrintToString(file.text));
#ifdef _WIN32
        // Read in text mode, a CR LF is a line feed there, as kelvash reads it.
        if (file.text.find("\r\n") != std::string::npos) {
            continue;
        }
#endif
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

// The words of a diagnosis, as every front end shows them.
TEST_F(DiagnosisTest, MessagesAndHintsInFull)
{
    struct Words {
        std::string text;
        const char* message;
        const char* hint;
    };
    const Words rows[] = {
        {"printcal([1 + 2]);\n", "a line feed follows the ';'",
#ifdef _WIN32
         "the ';' must be the last character (an editor adds a line feed at the end of a file); "
         "write the file without it, in PowerShell: Set-Content tf.txt 'printcal([1 + 2]);' "
         "-NoNewline -Encoding ascii"},
#else
         "the ';' must be the last character (an editor adds a line feed at the end of a file); "
         "write the file without it: printf 'printcal([1 + 2]);' > tf.txt"},
#endif
        {"printcal([1\t]);\n", "a line feed follows the ';'",
         "the ';' must be the last character (an editor adds a line feed at the end of a file); "
         "write the file without it, with printf rather than echo"},
        {"printcal([1\n2])\0;"s, "a NUL byte at line 2, column 4 ends the text",
         "nothing after it is read; remove it"},
        {"printcal([1\0002\0003\0]);"s, "a NUL byte at line 1, column 12 ends the text",
         "nothing after it is read; remove it and the 2 other NUL bytes after it"},
        {"printcal([1\0002\0]);"s, "a NUL byte at line 1, column 12 ends the text",
         "nothing after it is read; remove it and the 1 other NUL byte after it"},
        {"printcal([1]);\n //", "text follows the ';'",
         "the ';' must be the last character; a line feed at line 1, column 15 comes after it"},
        {"printcal([1])", "the statement does not end with ';'",
         "the last character is ')'; the statement must end with ';'"},
        {"\n", "the statement does not end with ';'",
         "the last character is a line feed; the statement must end with ';'"},
        {"printcl([1]);", "the statement does not begin with \"printcal\"",
         "the first character that differs from \"printcal\" is 'l', where 'a' belongs"},
        {"print([1]);", "the keyword \"printcal\" is cut short",
         "the statement begins with \"print\" where \"printcal\" belongs"},
        {"printcal(" + std::string(90, '1') + "\xE9);",
         "the statement is longer than 99 characters",
         "the 100th character, the byte 0xE9, is at line 1, column 100; at most 99 are read"},
    };
    for (const Words& row : rows) {
        SCOPED_TRACE(testing::PrintToString(row.text));
        const std::vector<Diagnosis> found = diagnoses_of(row.text);
        ASSERT_FALSE(found.empty());
        EXPECT_EQ(found.back().message, row.message);
        EXPECT_EQ(found.back().hint, row.hint);
    }
}

// The file faults from the record alone, whatever the platform lets a test
// make: a file that may not be read, a folder.
TEST_F(DiagnosisTest, FilesThatCannotBeUsed)
{
    struct Row {
        bool cannot_open;
        int error;
        const char* code;
        const char* message_start;
    };
    const Row rows[] = {
        {true, EACCES, "permission-denied", "cannot open: "},
        {true, EPERM, "permission-denied", "cannot open: "},
        {true, EISDIR, "is-a-folder", "cannot open: "},
        {false, EISDIR, "is-a-folder", "cannot read: "},
        {false, EIO, "cannot-read", "cannot read: "},
        {true, EIO, "cannot-open", "cannot open: "},
    };
    for (const Row& row : rows) {
        RunOutcome outcome;
        outcome.cannot_open = row.cannot_open;
        outcome.cannot_read = !row.cannot_open;
        outcome.error_number = row.error;
        const std::vector<Diagnosis> found = diagnose(outcome, Subject{"a b.txt", "", false});
        ASSERT_EQ(found.size(), 1U);
        EXPECT_STREQ(found[0].code, row.code);
        EXPECT_FALSE(found[0].placed);
        EXPECT_EQ(found[0].message, row.message_start + std::string(std::strerror(row.error)));
    }
#ifndef _WIN32
    RunOutcome denied;
    denied.cannot_open = true;
    denied.error_number = EACCES;
    EXPECT_EQ(diagnose(denied, Subject{"a b.txt", "", false})[0].hint,
              "you may not read 'a b.txt'; let yourself: chmod u+r 'a b.txt'");
#endif
    // A folder's tf.txt refused as a link out of it is told so, not as the
    // reason its open would give.
    RunOutcome refused;
    refused.cannot_open = true;
    refused.error_number = ELOOP;
    const std::vector<Diagnosis> link =
        diagnose(refused, Subject{"d/tf.txt", "d/tf.txt", true, true});
    ASSERT_EQ(link.size(), 1U);
    EXPECT_STREQ(link[0].code, "link-outside-folder");
    EXPECT_EQ(link[0].message, "not read: a link out of the folder");
    EXPECT_EQ(link[0].hint,
              "d/tf.txt is a symbolic link to a file outside the folder, which is read only "
              "when asked: kelvash-check --follow-links");
}

// A UTF-16 file becomes the same text in UTF-8, every code point in the
// fewest bytes; a lone surrogate or an odd byte becomes U+FFFD.
TEST_F(DiagnosisTest, UTF16ReEncodedAsItsOwnText)
{
    const auto mended = [](const std::string& units) {
        const std::vector<Diagnosis> found = diagnoses_of("\xFF\xFE"s + units);
        EXPECT_FALSE(found.empty());
        EXPECT_FALSE(found.front().fixes.empty());
        return apply_fix(loaded_bytes(run_record), found.front().fixes.front());
    };
    EXPECT_EQ(mended("\x7F\0\x80\0\xFF\x07\0\x08\xFF\xFF"s),
              "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF");
    // U+1F600 as a pair, then a high surrogate alone, a low one alone, an odd byte.
    EXPECT_EQ(mended("\x3D\xD8\x00\xDE\x3D\xD8\x41\0\x00\xDC\x41"s),
              "\xF0\x9F\x98\x80\xEF\xBF\xBD\x41\xEF\xBF\xBD\xEF\xBF\xBD");
    // The limits of the surrogates: U+D7FF, U+10000, U+10FFFF, U+E000, and
    // U+DC00 and U+DBFF alone.
    EXPECT_EQ(mended("\xFF\xD7\x00\xD8\x00\xDC\xFF\xDB\xFF\xDF\x00\xE0\x00\xDC\xFF\xDB"s),
              "\xED\x9F\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF\xEE\x80\x80\xEF\xBF\xBD\xEF\xBF\xBD");
    // Two low surrogates, a high one before U+E000, a high one last.
    EXPECT_EQ(mended("\x00\xDC\x00\xDC\x00\xD8\x00\xE0\x00\xD8"s),
              "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEE\x80\x80\xEF\xBF\xBD");
    const std::vector<Diagnosis> big = diagnoses_of("\xFE\xFF\xD8\x3D\xDE\x00\0;"s);
    ASSERT_FALSE(big.empty());
    EXPECT_EQ(apply_fix(loaded_bytes(run_record), big[0].fixes.at(0)), "\xF0\x9F\x98\x80;");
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
    EXPECT_EQ(shell_quoted("\a\r\x06\x0E"), R"(''$'\a\r\006\016')");
    EXPECT_EQ(shell_quoted("-x"), "./-x");
}

// Each shell's command takes a name back as its bytes, by that shell's own
// rules, on one line, or none is given; nothing in a name is expanded.
TEST(CommandWords, HostileNamesQuotedByEachShell)
{
    struct Row {
        std::string name;
        std::optional<std::string> posix;
        std::optional<std::string> powershell;
    };
    const std::optional<std::string> none;
    const Row rows[] = {
        {"tf.txt", "tf.txt", "tf.txt"},
        {"sub/a-b_c.txt", "sub/a-b_c.txt", "sub/a-b_c.txt"},
        {"$HOME", "'$HOME'", "'$HOME'"},
        {"$(id)", "'$(id)'", "'$(id)'"},
        {"`id`", "'`id`'", "'`id`'"},
        {"O'Neil", R"('O'\''Neil')", "'O''Neil'"},
        {"x;y", "'x;y'", "'x;y'"},
        {"a&b", "'a&b'", "'a&b'"},
        {"[1]*?.txt", "'[1]*?.txt'", "'[1]*?.txt'"},
        {"~root", "'~root'", "'~root'"},
        {"a b", "'a b'", "'a b'"},
        {"a,b=c@d+e", "a,b=c@d+e", "'a,b=c@d+e'"},
        {"-x", "./-x", "./-x"},
        {"-x y", "./'-x y'", "'-x y'"},
        {"\xC3\xA9.txt", "'\xC3\xA9.txt'", "'\xC3\xA9.txt'"},
        // PowerShell's typographic quotes end a verbatim string too.
        {"\xE2\x80\x98q\xE2\x80\x99\xE2\x80\x9A\xE2\x80\x9B",
         "'\xE2\x80\x98q\xE2\x80\x99\xE2\x80\x9A\xE2\x80\x9B'",
         "'\xE2\x80\x98\xE2\x80\x98q\xE2\x80\x99\xE2\x80\x99\xE2\x80\x9A\xE2\x80\x9A\xE2\x80\x9B"
         "\xE2\x80\x9B'"},
        {"\xE2\x80\x9Cq\xE2\x80\x9D", "'\xE2\x80\x9Cq\xE2\x80\x9D'", "'\xE2\x80\x9Cq\xE2\x80\x9D'"},
        // PowerShell reads a word that starts as a number as the number.
        {"1e3", "1e3", "'1e3'"},
        {".5", ".5", "'.5'"},
        {"0x10.txt", "0x10.txt", "'0x10.txt'"},
        {".txt", ".txt", ".txt"},
        // A control byte: printf's escape in sh; no verbatim string holds one.
        {"a\nb", R"w("$(printf 'a\012b')")w", none},
        {"a\tb", R"w("$(printf 'a\011b')")w", none},
        {"\x1B[8m", R"w("$(printf '\033[8m')")w", none},
        {"\x7F"
         "1",
         R"w("$(printf '\1771')")w", none},
        {"-\t%s\\'", R"w("$(printf './-\011%%s\\'\''')")w", none},
        {"\n-x", R"w("$(printf '\012-x')")w", none},
        // A shell drops the line feeds that end a command's output.
        {"a\n", none, none},
        {"\n", none, none},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(posix_word(row.name), row.posix) << row.name;
        EXPECT_EQ(powershell_word(row.name), row.powershell) << row.name;
    }
#ifdef _WIN32
    EXPECT_EQ(powershell_word("C:\\a\\tf.txt"), "C:\\a\\tf.txt");
#else
    EXPECT_EQ(powershell_word("a:b\\c"), "'a:b\\c'");  // a drive, a separator there
#endif
}

// A hint names a file that a shell would expand as a -LiteralPath, holds no
// control byte, and leaves its command out with the reason when none fits.
TEST_F(DiagnosisTest, HintCommandsOfHostileNames)
{
    const std::string utf16 = "\xFF\xFEp\0r\0i\0n\0t\0c\0a\0l\0(\0[\0\x37\0]\0)\0;\0"s;
    EXPECT_EQ(diagnoses_of(utf16, Subject{"$HOME/tf.txt", "", false}).at(0).hint,
              "PowerShell 5.1's > and Out-File write UTF-16; save the file as UTF-8 without a "
              "BOM, in PowerShell: Set-Content -LiteralPath '$HOME/tf.txt' -Value 'printcal([7]);' "
              "-NoNewline -Encoding ascii");
    EXPECT_EQ(diagnoses_of(utf16, Subject{"a\nb/tf.txt", "", false}).at(0).hint,
              "PowerShell 5.1's > and Out-File write UTF-16; save the file as UTF-8 without a "
              "BOM; no PowerShell command is given: a verbatim string would hold the name's "
              "control bytes as they are");
#ifndef _WIN32
    EXPECT_EQ(diagnoses_of("printcal([7]);\n", Subject{"a\n", "", false}).at(0).hint,
              "the ';' must be the last character (an editor adds a line feed at the end of a "
              "file); write the file without it; no command is given: in sh, a name that ends "
              "with a line feed cannot be written on one line");
    RunOutcome denied;
    denied.cannot_open = true;
    denied.error_number = EACCES;
    EXPECT_EQ(diagnose(denied, Subject{"a\n", "", false}).at(0).hint,
              "you may not read 'a'$'\\n'; let yourself read it; no command is given: in sh, a "
              "name that ends with a line feed cannot be written on one line");
    EXPECT_EQ(diagnose(denied, Subject{"$x\t", "", false}).at(0).hint,
              R"w(you may not read '$x'$'\t'; let yourself: chmod u+r "$(printf '$x\011')")w");
#endif
    // A file saved with .txt after the name: the command renames it.
    std::FILE* saved = std::fopen("[1] $x.txt.txt", "wb");
    ASSERT_NE(saved, nullptr);
    std::fclose(saved);
    RunOutcome missing;
    missing.cannot_open = true;
    missing.error_number = ENOENT;
    const std::string renamed =
        diagnose(missing, Subject{"[1] $x.txt", "[1] $x.txt", false}).at(0).hint;
#ifdef _WIN32
    EXPECT_NE(renamed.find("; rename it: ren -LiteralPath '[1] $x.txt.txt' -NewName '[1] $x.txt'"),
              std::string::npos)
        << renamed;
#else
    EXPECT_NE(renamed.find("; rename it: mv '[1] $x.txt.txt' '[1] $x.txt'"), std::string::npos)
        << renamed;
#endif
    for (const char* name : {"a\nb", "a\n", "\x1B[8m", "x\ty", "\r"}) {
        for (const Diagnosis& d : diagnoses_of("printcal([7]);\r\n", Subject{name, "", false})) {
            EXPECT_TRUE(std::none_of(d.hint.begin(), d.hint.end(), [](char c) {
                return static_cast<unsigned char>(c) < 0x20 || c == '\x7F';
            })) << d.hint;
        }
    }
}

TEST_F(DiagnosisTest, AMissingFileAndItsLikelyNames)
{
    const auto first_code = [](const char* name) {
        const RunResult run =
            run_over(*find_program("run"), RunInput::file(name), {.colours = true});
        return std::string(diagnose(*run.record, Subject{name, name, false}).at(0).code);
    };
    EXPECT_EQ(first_code("tf.txt"), "not-found");
    ScratchFolder::write_input("printcal([1]);");
    std::filesystem::rename("tf.txt", "tf.txt.txt");
    EXPECT_EQ(first_code("tf.txt"), "name-doubled-extension");
#ifndef _WIN32
    std::filesystem::rename("tf.txt.txt", "TF.TXT");
    EXPECT_EQ(first_code("tf.txt"), "name-case");
    std::filesystem::rename("TF.TXT", "AZ.TXT");  // the first and the last capital
    EXPECT_EQ(first_code("az.txt"), "name-case");
    std::filesystem::create_directory("tf.txt");
    EXPECT_EQ(first_code("tf.txt"), "is-a-folder");
#endif
}

// A folder named is read through its tf.txt: a file in it misnamed for that
// is told as beside a path, with the command that renames it.
TEST_F(DiagnosisTest, AFolderWithAMisnamedInput)
{
    const auto first = [](const char* name) {
        const RunResult run =
            run_over(*find_program("run"), RunInput::file(name), {.colours = true});
        return diagnose(*run.record, Subject{name, name, true}).at(0);
    };
    std::filesystem::create_directory("alice");
    EXPECT_STREQ(first("alice/tf.txt").code, "folder-without-input");
    ScratchFolder::write_input("printcal([1]);");
    std::filesystem::rename("tf.txt", "alice/tf.txt.txt");
    const Diagnosis doubled = first("alice/tf.txt");
    EXPECT_STREQ(doubled.code, "name-doubled-extension");
#ifdef _WIN32
    EXPECT_TRUE(doubled.hint.ends_with("; rename it: ren alice/tf.txt.txt tf.txt")) << doubled.hint;
#else
    EXPECT_TRUE(doubled.hint.ends_with("; rename it: mv alice/tf.txt.txt alice/tf.txt"))
        << doubled.hint;
    std::filesystem::rename("alice/tf.txt.txt", "alice/Tf.Txt");
    const Diagnosis cased = first("alice/tf.txt");
    EXPECT_STREQ(cased.code, "name-case");
    EXPECT_TRUE(cased.hint.ends_with("; rename it: mv alice/Tf.Txt alice/tf.txt")) << cased.hint;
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
    // A tab, a two-byte é and a wide 中 before the ';' that is missing.
    const std::vector<Diagnosis> found = diagnoses_of("printcal([1]\t\xC3\xA9\xE4\xB8\xAD)");
    ASSERT_FALSE(found.empty());
    const Place& place = found[0].place;
    EXPECT_EQ(place.column, 19);
    EXPECT_EQ(column_in(run_record, place, ColumnUnit::byte), 19);
    EXPECT_EQ(column_in(run_record, place, ColumnUnit::character), 16);
    EXPECT_EQ(column_in(run_record, place, ColumnUnit::display), 20);

    // The columns of the last 'x' of "x" + each of these + "x".
    struct Row {
        std::string before;
        int character;
        int display;
    };
    const Row rows[] = {
        {"234567\t", 9, 9},                          // a tab on the 8th column goes to the 9th
        {"\t", 3, 9},                                // and on the 2nd too
        {"\xC2\x80\xDF\xBF", 4, 4},                  // the first and last two-byte leads
        {"\xE0\xA0\x80\xEF\xBF\xBD", 4, 4},          // three bytes, narrow
        {"\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", 4, 4},  // four bytes, narrow
        {"\xE4\xB8\xAD\xF0\x9F\x98\x80", 4, 6},      // wide: U+4E2D and U+1F600
        {"\xE1\x84\x80\xEA\xB0\x80", 4, 6},
        {"\xED\x9E\xA3\xEE\x80\x80", 4,
         5},  // U+D7A3, the last of a wide range, and U+E000          // wide: U+1100 and U+AC00
        {"\xC1\xF5\xFF\x80", 6, 18},  // bytes that are no character: \ooo each
        {"\xE4\xB8", 4, 10},          // a sequence cut short
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::PrintToString(row.before));
        diagnoses_of("x" + row.before + "x");
        const int position = static_cast<int>(row.before.size()) + 1;
        const Place x{position, 1, position + 1, 'x'};
        EXPECT_EQ(column_in(run_record, x, ColumnUnit::character), row.character);
        EXPECT_EQ(column_in(run_record, x, ColumnUnit::display), row.display);
        EXPECT_EQ(column_in(run_record, x, ColumnUnit::byte), position + 1);
    }
}

// ASCII text as UTF-16 with its byte-order mark.
std::string as_utf16(std::string_view text, bool big_endian)
{
    std::string wide = big_endian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char c : text) {
        wide += big_endian ? std::string{'\0', c} : std::string{c, '\0'};
    }
    return wide;
}

// `meant` with one to three of the slips learners make: a final line end, no
// ';', a keyword letter dropped, changed or added, a NUL, a blank or a
// byte-order mark first, a tail after the ';', the whole saved as UTF-16.
int pick(std::mt19937& random, int n)
{
    return static_cast<int>(random() % static_cast<unsigned>(n));
}

// One slip of the kinds below; true for "save it as UTF-16", done last.
bool slip(std::string& text, std::mt19937& random)
{
    constexpr std::string_view KEYWORD = "printcal";
    const auto at = static_cast<std::size_t>(pick(random, static_cast<int>(KEYWORD.size())));
    const auto letter = static_cast<char>('a' + pick(random, 26));
    const bool keyword_first = text.compare(0, KEYWORD.size(), KEYWORD) == 0;
    const bool terminated = text.back() == ';';
    const bool either = pick(random, 2) == 0;
    switch (pick(random, 9)) {
        case 0:
            text += either ? "\n" : "\r\n";
            break;
        case 1:
            text.resize(text.size() - (terminated ? 1 : 0));
            break;
        case 2:
        case 3:
        case 4:
            // A letter of the keyword dropped, changed or added.
            if (keyword_first) {
                const int kind = pick(random, 3);
                text.replace(at, kind == 2 ? 0 : 1, kind == 0 ? "" : std::string(1, letter));
            }
            break;
        case 5:
            text.insert(static_cast<std::size_t>(pick(random, static_cast<int>(text.size()))), 1,
                        '\0');
            break;
        case 6:
            text.insert(0, either ? " " : "\xEF\xBB\xBF");
            break;
        case 7:
            text += terminated ? (either ? " " : "  //") : "";
            break;
        default:
            return true;
    }
    return false;
}

std::string with_slips(std::string text, std::mt19937& random)
{
    const int slips = 1 + pick(random, 3);
    bool encoded = false;
    for (int k = 0; k < slips; ++k) {
        encoded = slip(text, random) || encoded;
    }
    const bool ascii = std::all_of(text.begin(), text.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    return encoded && ascii && text.size() < 45 ? as_utf16(text, pick(random, 2) == 0) : text;
}

// Every statement with slips is mended back into the statement by first
// fixes alone: accepted, with the total it was written for.
TEST_F(DiagnosisTest, FirstFixesMendEveryNearValidStatement)
{
    const std::string statements[] = {"printcal([12+3]);", "printcal([4-1*2]);",
                                      "printcal([1\n2]);"};
    // The same statements on every run, so that a failure can be replayed.
    std::mt19937 random(20261224);  // NOLINT(cert-msc32-c,cert-msc51-cpp)
    const auto total_of = [](const std::string& statement) {
        diagnoses_of(statement);
        return run_record.total;
    };
    int mended = 0;
    for (int round = 0; round < 600; ++round) {
        const std::string& meant = statements[random() % 3];
        std::string text = with_slips(meant, random);
        SCOPED_TRACE(testing::PrintToString(text));
        int fixes = 0;
        while (fixes < 12 && mend(text)) {
            ++fixes;
        }
        mended += fixes > 0 ? 1 : 0;
        EXPECT_TRUE(diagnoses_of(text).empty());
        const int got = run_record.total;
        // The statement meant, or one that means the same to the interpreter
        // (a NUL after the ';', a letter after the whole keyword).
        EXPECT_EQ(got, total_of(meant));
    }
    EXPECT_GT(mended, 450);
}

}  // namespace
}  // namespace kelvash
