// SPDX-License-Identifier: MIT
#include "report/sarif.hpp"

#include <gtest/gtest.h>

#include <string>

namespace kelvash {
namespace {

TEST(PathUri, KeepsWhatAUriHoldsAndEncodesTheRest)
{
    struct Row {
        std::string path;
        std::string uri;
    };
    const Row rows[] = {
        {"tf.txt", "tf.txt"},
        {"./a/tf.txt", "./a/tf.txt"},
        {"a b%#?.txt", "a%20b%25%23%3F.txt"},
        // A colon in the first segment would read as a scheme.
        {"c:d", "c%3Ad"},
        {"caf\xC3\xA9", "caf%C3%A9"},
        {"\xFF{}", "%FF%7B%7D"},
        {"<stdin>", "%3Cstdin%3E"},
#ifdef _WIN32
        {"C:\\x y\\tf.txt", "file:///C:/x%20y/tf.txt"},
        {"a\\tf.txt", "a/tf.txt"},
#else
        {"/tmp/x y/tf.txt", "file:///tmp/x%20y/tf.txt"},
        {"a\\tf.txt", "a%5Ctf.txt"},
#endif
    };
    for (const Row& row : rows) {
        EXPECT_EQ(path_uri(row.path), row.uri) << row.path;
    }
}

TEST(Utf16Column, CountsCodeUnitsAndWhatADecoderMakesOfOtherBytes)
{
    struct Row {
        std::string line;  // the place is at its end
        int column;
    };
    const Row rows[] = {
        {"", 1},
        {"abc", 4},
        {"\xC3\xA9", 2},              // two bytes, one unit
        {"\xE2\x82\xAC", 2},          // three bytes, one unit
        {"\xF0\x9F\x98\x80", 3},      // past U+FFFF: two units
        {"\xE2\x82", 2},              // cut short: one U+FFFD
        {"\xE2\x82x", 3},             // broken off: one U+FFFD, then x
        {"\xED\xA0\x80", 4},          // a surrogate: three U+FFFD
        {"\xC0\xAF", 3},              // an overlong form: two
        {"\xFF\xFE", 3},              // no lead byte: one each
        {std::string("a\0b", 3), 4},  // a NUL is a character
    };
    for (const Row& row : rows) {
        const std::string bytes = "x\n" + row.line + "\xF0\x9F\x98\x80";
        Place place;
        place.line = 2;
        place.position = static_cast<int>(2 + row.line.size());
        place.column = static_cast<int>(row.line.size()) + 1;
        EXPECT_EQ(utf16_column(bytes, place), row.column) << row.line;
        // A place inside the character after the line is that character's.
        place.position += 2;
        place.column += 2;
        EXPECT_EQ(utf16_column(bytes, place), row.column) << row.line;
    }
}

}  // namespace
}  // namespace kelvash
