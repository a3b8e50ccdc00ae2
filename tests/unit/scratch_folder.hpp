// SPDX-License-Identifier: MIT
// A folder of a test's own to run programs in: made and entered when the
// test starts, left and removed when it ends.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>

namespace kelvash {

class ScratchFolder {
   public:
    explicit ScratchFolder(std::string_view prefix) : home_(std::filesystem::current_path())
    {
        // A name of its own: the suite may run in several copies at once.
        path_ = std::filesystem::temp_directory_path() /
                (std::string(prefix) + "-" +
                 testing::UnitTest::GetInstance()->current_test_info()->name() + "-" +
                 std::to_string(std::random_device{}()));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
        std::filesystem::current_path(path_);
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::current_path(home_, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ScratchFolder(ScratchFolder&&) = delete;
    ScratchFolder& operator=(ScratchFolder&&) = delete;

    // Writes `text` as tf.txt, byte for byte.
    static void write_input(std::string_view text)
    {
        std::FILE* file = std::fopen("tf.txt", "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    }

   private:
    std::filesystem::path home_;
    std::filesystem::path path_;
};

}  // namespace kelvash
