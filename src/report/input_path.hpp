// SPDX-License-Identifier: MIT
// The file that a path given to kelvash-check stands for.
#pragma once

#include <string>
#include <string_view>

namespace kelvash {

// Sets `file` to the file of `path`: the path itself, or for a folder the
// tf.txt in it, joined with the separator that the path uses. `from_folder`
// tells which.
void file_of(std::string_view path, std::string& file, bool& from_folder);

}  // namespace kelvash
