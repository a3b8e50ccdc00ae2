// SPDX-License-Identifier: MIT
#include "lsp/params.hpp"

#include <climits>
#include <cstdint>

namespace kelvash::lsp {

const Json& member(const Json& object, const char* name)
{
    static const Json none;
    if (!object.is_object()) {
        return none;
    }
    const auto found = object.find(name);
    return found == object.end() ? none : *found;
}

namespace {

// An integer as an int: one past an int's range is its nearest end (a line
// past the last is still past it), one of another kind 0.
int integer(const Json& value)
{
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        return number > INT_MAX ? INT_MAX : static_cast<int>(number);
    }
    if (!value.is_number_integer()) {
        return 0;
    }
    const auto number = value.get<std::int64_t>();
    return number > INT_MAX ? INT_MAX : (number < INT_MIN ? INT_MIN : static_cast<int>(number));
}

}  // namespace

Position position_from(const Json& value)
{
    return {integer(member(value, "line")), integer(member(value, "character"))};
}

}  // namespace kelvash::lsp
