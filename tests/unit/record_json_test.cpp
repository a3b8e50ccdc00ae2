// SPDX-License-Identifier: MIT
// The record as JSON: the writer's one rule for commas, its escapes, its
// refusal to hand out a document that did not fit, and the fields of a run.
#include "report/record_json.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/programs.hpp"
#include "core/record.hpp"
#include "core/run.hpp"
#include "io/output.hpp"
#include "report/json_writer.hpp"
#include "scratch_folder.hpp"

namespace kelvash {
namespace {

// Lists and objects nested in each other, empty ones among them.
void write_sample(JsonWriter& json)
{
    json.begin_object();
    json.key("list");
    json.begin_array();
    json.value(1);
    json.begin_array();
    json.end_array();
    json.begin_object();
    json.field("b", true);
    json.end_object();
    json.value(-2147483647 - 1);
    constexpr int pair[] = {0, 7};
    json.numbers(pair);
    json.end_array();
    json.key("none");
    json.null();
    constexpr int limits[] = {-2147483647 - 1, 2147483647};
    json.key("numbers");
    json.numbers(limits);
    json.field("text", "x\"\\\n\x01\xe9");
    json.key("empty");
    json.begin_object();
    json.end_object();
    json.end_object();
}

constexpr std::string_view SAMPLE =
    R"({"list":[1,[],{"b":true},-2147483648,[0,7]],"none":null,"numbers":[-2147483648,2147483647],"text":"x\"\\\u000a\u0001)"
    "\xe9"
    R"(","empty":{}})";

TEST(JsonWriter, OneCommaRuleForListsAndObjects)
{
    char buffer[256];
    JsonWriter json{buffer};
    write_sample(json);
    ASSERT_FALSE(json.failed());
    EXPECT_EQ(json.text(), SAMPLE);
    EXPECT_STREQ(json.c_str(), std::string(SAMPLE).c_str());
}

// At every size of buffer, the whole document or an error: never a part,
// not even in the caller's own buffer read as a C string.
TEST(JsonWriter, ADocumentThatDoesNotFitIsAnErrorNeverCutShort)
{
    for (std::size_t size = 0; size <= SAMPLE.size() + 1; ++size) {
        SCOPED_TRACE(testing::Message() << "buffer of " << size);
        std::vector<char> buffer(size, 'x');
        JsonWriter json{buffer};
        write_sample(json);
        const bool fits = size > SAMPLE.size();
        EXPECT_EQ(json.failed(), !fits);
        EXPECT_EQ(json.text(), fits ? SAMPLE : std::string_view{});
        EXPECT_STREQ(json.c_str(), fits ? std::string(SAMPLE).c_str() : "");
        if (!fits && size > 0) {
            EXPECT_EQ(buffer[0], '\0');
        }
    }
}

// A number, or a list of them, that ends a document fitting to its last
// byte is written whole, though it no longer fits in one go.
TEST(JsonWriter, ANumberThatJustFitsIsWrittenWhole)
{
    constexpr std::string_view document = "[[0,7],12,-2147483648]";
    for (std::size_t size = 0; size <= document.size() + 1; ++size) {
        SCOPED_TRACE(testing::Message() << "buffer of " << size);
        std::vector<char> buffer(size, 'x');
        JsonWriter json{buffer};
        json.begin_array();
        constexpr int pair[] = {0, 7};
        json.numbers(pair);
        json.value(12);
        json.value(-2147483647 - 1);
        json.end_array();
        const bool fits = size > document.size();
        EXPECT_EQ(json.failed(), !fits);
        EXPECT_EQ(json.text(), fits ? document : std::string_view{});
    }
}

// Control characters (NUL too), quotes and backslashes escaped; any other
// byte as it is, or as U+FFFD in a text that must be UTF-8. Each string ends
// its own allocation, so that a look past its end is a fault the sanitizer
// sees.
TEST(JsonWriter, EachByteThatMustBeEscaped)
{
    using namespace std::string_view_literals;
    struct Case {
        std::string_view bytes;
        bool as_text;
        std::string_view json;
    };
    const Case cases[] = {
        {"\0"sv, false, R"("\u0000")"},
        {"a\0b"sv, true, R"("a\u0000b")"},
        {"\x1F \x7F"sv, false, "\"\\u001f \x7F\""},
        {"\"\\"sv, false, R"("\"\\")"},
        {"\x80\xC3\xA9"sv, false, "\"\x80\xC3\xA9\""},
        {"\x80\xC3\xA9"sv, true, "\"\xEF\xBF\xBD\xC3\xA9\""},
        {"seven.."sv, false, R"("seven..")"},
        {"seven.\""sv, false, R"("seven.\"")"},
        {"eight..."sv, true, R"("eight...")"},
        {"fifteen bytes.\n"sv, false, R"("fifteen bytes.\u000a")"},
    };
    for (const Case& c : cases) {
        const std::unique_ptr<char[]> own = std::make_unique<char[]>(c.bytes.size());
        std::memcpy(own.get(), c.bytes.data(), c.bytes.size());
        const std::string_view bytes{own.get(), c.bytes.size()};
        char buffer[128];
        JsonWriter json{buffer};
        if (c.as_text) {
            json.text_value(bytes);
        } else {
            json.value(bytes);
        }
        EXPECT_EQ(json.text(), c.json) << testing::PrintToString(std::string(c.bytes));
    }
}

// A writer given nothing to write hands out the empty text, whatever the
// buffer held before.
TEST(JsonWriter, NothingWrittenIsTheEmptyText)
{
    std::vector<char> buffer(4, 'x');
    const JsonWriter json{buffer};
    EXPECT_FALSE(json.failed());
    EXPECT_STREQ(json.c_str(), "");
    EXPECT_EQ(json.text(), "");
}

TEST(JsonWriter, UnbalancedOrTooDeepIsAnError)
{
    char buffer[256];
    JsonWriter closed_too_often{buffer};
    closed_too_often.begin_array();
    closed_too_often.end_array();
    closed_too_often.end_array();
    EXPECT_TRUE(closed_too_often.failed());

    JsonWriter deep{buffer};
    for (int i = 0; i < 40; ++i) {
        deep.begin_array();
    }
    EXPECT_TRUE(deep.failed());
    EXPECT_EQ(deep.text(), "");
}

class RecordJsonTest : public testing::Test {
   protected:
    void TearDown() override
    {
        output_to(nullptr);
    }

    // Whether the records made keep the scan's steps.
    void keep_steps(bool on)
    {
        steps = on;
    }

    // The record of the program over `text`, as one JSON object.
    std::string record_of(std::string_view text, const char* program = "run")
    {
        ScratchFolder::write_input(text);
        const RunResult run =
            run_over(*find_program(program), RunInput{}, {.steps = steps, .colours = true});
        JsonWriter json{buffer};
        json.begin_object();
        write_record(json, *run.record, program, run.status);
        json.end_object();
        EXPECT_FALSE(json.failed());
        return std::string(json.text());
    }

   private:
    bool steps = false;
    ScratchFolder folder{"kelvash-record-json"};
    char buffer[1 << 16] = {};
};

TEST_F(RecordJsonTest, TheFieldsOfARun)
{
    keep_steps(true);
    const std::string json = record_of("printcal([12+3]);");
    // After "OORAHHH\n": the ';' prints one line of 14 bytes, the '3' three
    // lines.
    const std::string_view expected[] = {
        R"("program":"run","status":0,"accepted":true,)",
        R"("total":15,)",
        R"("last_characters":[{"position":15,"byte":41,"kind":"other"},{"position":16,"byte":59,"kind":"terminator"}],)",
        R"("token":3,"token_label":"PRE_UNKNOWN",)",
        R"("rejected":[],)",
        R"("table":[0,0,0,3,0,2,10,0,)",
        R"("scan":{"output_start":8,"steps":[{"position":16,"byte":59,"kind":"terminator",)",
        R"("running_total":0,"wrapped":false,"output":[8,22]},)",
        R"({"position":13,"byte":51,"kind":"digit","slot":3,"value":3,)",
        R"("calculate_lenght":12,"token":1,"token_label":"NUMBER",)",
        R"("running_total":3,"wrapped":false,"output":[50,88]},)",
        R"("stop":{"position":0,"reason":"start"}}})",
    };
    for (const std::string_view fields : expected) {
        EXPECT_NE(json.find(fields), std::string::npos) << fields << "\nin " << json;
    }
}

// The record is the run's outcome, the same whether the steps are kept or
// not: only the list of steps differs. A wrapped total, a scan stopped on a
// line feed, a text the token dump empties.
TEST_F(RecordJsonTest, TheScanWithAndWithoutItsSteps)
{
    const auto without_steps = [](std::string json) {
        const std::size_t from = json.find(R"("steps":[)");
        if (from != std::string::npos) {
            json.erase(from + 9, json.find(R"(],"output_end")", from) - from - 9);
        }
        return json;
    };
    const std::pair<const char*, const char*> runs[] = {
        {"printcal([4294967296]);", "run"},
        {"printcal([1\n20-7]);\n", "run"},
        {"printcal([1\n99999999999]);", "reset"},
        {"printcal([12+3]);", "tokens"},
        {"print(5)", "run"},
    };
    for (const auto& [statement, program] : runs) {
        keep_steps(true);
        const std::string kept = record_of(statement, program);
        keep_steps(false);
        EXPECT_EQ(without_steps(kept), record_of(statement, program)) << statement;
    }
    std::string json = record_of("printcal([4294967296]);");
    EXPECT_NE(json.find(R"("total_wrapped":true,)"), std::string::npos) << json;
    json = record_of("printcal([12+3]);", "tokens");
    EXPECT_NE(json.find(R"({"position":16,"byte":59,"kind":"terminator"}],)"), std::string::npos)
        << json;
    json = record_of("printcal([1\n20-7]);");
    EXPECT_NE(json.find(R"("output_end":193,"stop":{"position":11,"reason":"line feed"})"),
              std::string::npos)
        << json;
    json = record_of("printcal([12+3]);");
    EXPECT_NE(json.find(R"("scan":{"output_start":8,"steps":[],"output_end":319,)"),
              std::string::npos)
        << json;
    EXPECT_TRUE(run_record.scanned);
    json = record_of("print(5);");
    EXPECT_NE(json.find(R"("rejected":["keyword missing"],)"), std::string::npos) << json;
    EXPECT_NE(json.find(R"("scan":null)"), std::string::npos) << json;
    json = record_of("");
    EXPECT_NE(json.find(R"("last_characters":[],)"), std::string::npos) << json;
}

// The longest record there is: 99 characters, each a step.
TEST_F(RecordJsonTest, TheLongestRecordFitsThePlaygroundsBuffer)
{
    keep_steps(true);
    const std::string json = record_of("printcal" + std::string(90, '9') + ";");
    EXPECT_LT(json.size(), std::size_t{1} << 16);
    EXPECT_NE(json.find(R"("total_wrapped":true,)"), std::string::npos);
}

// What a front end is told of the interpreter: the programs in the table's
// order, and the limits it states to its users (99 characters, of the 100
// bytes read at most) and draws (the table's slots).
TEST(AboutJson, ProgramsAndLimits)
{
    char buffer[1024];
    JsonWriter json{buffer};
    json.begin_object();
    write_about(json);
    json.end_object();
    ASSERT_FALSE(json.failed());
    const std::string_view text = json.text();
    const auto at = [&](std::string_view piece) { return text.find(piece); };
    EXPECT_LT(at(R"({"name":"run",)"), at(R"({"name":"tokens",)"));
    EXPECT_LT(at(R"({"name":"tokens",)"), at(R"({"name":"reset",)"));
    EXPECT_NE(at(R"({"name":"reset",)"), std::string_view::npos);
    EXPECT_NE(at(R"("input":"tf.txt","limit":99,"read_at_most":100,"slots":100})"),
              std::string_view::npos)
        << text;
}

}  // namespace
}  // namespace kelvash
