// SPDX-License-Identifier: MIT
// A list of paths read an entry at a time: the longest path the platform
// takes is a path, one byte more is too long, and the list goes on after it.
#include "check/path_list.hpp"

#include <gtest/gtest.h>

#include <string>

#include "scratch_folder.hpp"

namespace kelvash {
namespace {

TEST(PathList, TheLongestPathIsKeptAndOneByteMoreIsPassedOver)
{
    const ScratchFolder folder("path-list");
    const std::size_t longest = longest_listed_path();
    ScratchFolder::write_input(std::string(longest, 'x') + "\n" + std::string(longest + 1, 'y') +
                               "\n" + std::string(longest + 2, 'z') + "\r\n\na.txt\r\n");
    PathList list;
    ASSERT_TRUE(list.open({"tf.txt", '\n'}));
    std::string path;
    EXPECT_EQ(list.next(path), ListEntry::path);
    EXPECT_EQ(path, std::string(longest, 'x'));
    EXPECT_EQ(list.next(path), ListEntry::too_long);
    EXPECT_EQ(list.number(), 2U);
    EXPECT_EQ(list.next(path), ListEntry::too_long);
    EXPECT_EQ(list.next(path), ListEntry::path);
    EXPECT_EQ(path, "a.txt");
    EXPECT_EQ(list.number(), 5U);
    EXPECT_EQ(list.next(path), ListEntry::end);
    list.close();
}

}  // namespace
}  // namespace kelvash
