// SPDX-License-Identifier: MIT
// The encodings of the one JSON writer, which kelvash-check's JSON Lines use:
// which bytes are well-formed UTF-8 at the edges of each sequence's range, the
// U+FFFD that stands for a byte that is not, and base64's padding for each
// length left over.
#include "report/json_writer.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace kelvash {
namespace {

struct Utf8Case {
    std::string_view bytes;
    bool valid;
};

TEST(JsonLines, Utf8AtTheEdgesOfEachRange)
{
    using namespace std::string_view_literals;
    const Utf8Case cases[] = {
        {""sv, true},
        {"\x00\x7F"sv, true},
        {"\x80"sv, false},              // a continuation byte alone
        {"\xC1\xBF"sv, false},          // overlong two-byte form
        {"\xC2\x80"sv, true},           // the first two-byte code point
        {"\xDF\xBF"sv, true},           // the last
        {"\xC2"sv, false},              // cut short at the end
        {"\xC2\x41"sv, false},          // followed by no continuation
        {"\xE0\x9F\xBF"sv, false},      // overlong three-byte form
        {"\xE0\xA0\x80"sv, true},       // U+0800
        {"\xED\x9F\xBF"sv, true},       // U+D7FF
        {"\xED\xA0\x80"sv, false},      // a surrogate
        {"\xEF\xBF\xBF"sv, true},       // U+FFFF
        {"\xEF\xBF"sv, false},          // cut short
        {"\xF0\x8F\xBF\xBF"sv, false},  // overlong four-byte form
        {"\xF0\x90\x80\x80"sv, true},   // U+10000
        {"\xF4\x8F\xBF\xBF"sv, true},   // U+10FFFF
        {"\xF4\x90\x80\x80"sv, false},  // past U+10FFFF
        {"\xF5\x80\x80\x80"sv, false},
        {"\xFF"sv, false},
        {"a\xE2\x82\xAC"
         "b"sv,
         true},
    };
    for (const Utf8Case& c : cases) {
        EXPECT_EQ(valid_utf8(c.bytes), c.valid) << testing::PrintToString(std::string(c.bytes));
    }
    // Each text alone in its allocation too, so that a look past its end is a
    // fault the sanitizer sees.
    const Utf8Case own[] = {
        {"seven.."sv, true}, {"fifteen bytes.."sv, true}, {"\xC3\xA9seven.."sv, true}};
    for (const Utf8Case& c : own) {
        const std::unique_ptr<char[]> bytes = std::make_unique<char[]>(c.bytes.size());
        std::memcpy(bytes.get(), c.bytes.data(), c.bytes.size());
        EXPECT_EQ(valid_utf8({bytes.get(), c.bytes.size()}), c.valid) << c.bytes;
    }
}

// A sequence cut short by the end of the text is cut short even where the
// bytes just past the end (the rest of a larger buffer) would complete it.
TEST(JsonLines, ASequenceCutByTheEndOfAViewIsCutShort)
{
    constexpr std::string_view whole = "\xC3\xA9 \xE2\x82\xAC \xF0\x90\x80\x80";
    const std::size_t leads[] = {0, 3, 7};
    for (const std::size_t lead : leads) {
        const std::size_t length = utf8_sequence_length(whole, lead);
        ASSERT_GT(length, 1U);
        for (std::size_t cut = 1; cut < length; ++cut) {
            const std::string_view view = whole.substr(0, lead + cut);
            EXPECT_EQ(utf8_sequence_length(view, lead), 0U) << lead << " cut to " << cut;
            EXPECT_FALSE(valid_utf8(view)) << lead << " cut to " << cut;
        }
    }
}

TEST(JsonLines, EachStrayByteBecomesOneReplacementCharacter)
{
    std::string into = "left over";
    as_utf8(
        "a\xC3\xA9\xC3\xFF"
        "b\xE2\x82",
        into);
    EXPECT_EQ(into,
              "a\xC3\xA9\xEF\xBF\xBD\xEF\xBF\xBD"
              "b\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(JsonLines, Base64PadsWhatIsLeftOfEachThreeBytes)
{
    const std::string_view cases[][2] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"\xFF\xFE\xFD", "//79"},
        {"\xFB\xFF", "+/8="},
    };
    std::string into = "left over";
    for (const auto& c : cases) {
        as_base64(c[0], into);
        EXPECT_EQ(into, c[1]);
    }
}

}  // namespace
}  // namespace kelvash
