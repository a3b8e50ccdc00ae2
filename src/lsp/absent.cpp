// SPDX-License-Identifier: MIT
// The language server of a build made without nlohmann/json: --lsp is
// refused as an option this build does not have, with what builds it.
#include <cstdio>

#include "lsp/serve.hpp"

namespace kelvash::lsp {

int serve()
{
    std::fputs(
        "kelvash-check: --lsp: this kelvash-check was built without its language server;"
        " build it again with nlohmann/json (Debian: nlohmann-json3-dev)\n",
        stderr);
    return 2;
}

}  // namespace kelvash::lsp
