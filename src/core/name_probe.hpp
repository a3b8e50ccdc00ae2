// SPDX-License-Identifier: MIT
// A look beside a file that is missing for one whose name is a common slip
// for it: tf.txt.txt, as Windows' hidden extensions make it, or the name in
// other case.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kelvash {

enum class Slip : std::uint8_t { doubled_extension, other_case };

struct Misnamed {
    Slip slip = Slip::doubled_extension;
    std::string sibling;  // named as the user named the missing file
};

// The file misnamed beside `path`, the path that was opened, which the user
// named `name`; none for an empty path, or when there is none. The case of
// the names is compared only where a folder can be read (not on Windows,
// whose names differ in case only as the same file).
std::optional<Misnamed> misnamed_sibling(std::string_view path, std::string_view name);

}  // namespace kelvash
