// SPDX-License-Identifier: MIT
// The values of a client's message, read whatever their shape: a member
// missing, or of a value that is no object, is null, and a number of
// another kind 0, so that a method meets no value it has to check first.
#pragma once

#include <nlohmann/json.hpp>

#include "lsp/position.hpp"

namespace kelvash::lsp {

using Json = nlohmann::json;

// A member of an object, or null when the object has none (or is none).
const Json& member(const Json& object, const char* name);

// A place as the client names it, {"line", "character"}.
Position position_from(const Json& value);

}  // namespace kelvash::lsp
