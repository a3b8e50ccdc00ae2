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

// A temporary file of the test's own, removed when closed. Windows' tmpfile
// names its files after a count that every process starts alike, and Wine
// opens them without asking for a new file, so tests running at once would
// share one.
inline std::FILE* private_tmpfile()
{
#ifdef _WIN32
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("kelvash-sink-" + std::to_string(std::random_device{}()));
    return _wfopen(path.c_str(), L"w+bD");
#else
    return std::tmpfile();
#endif
}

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
