// SPDX-License-Identifier: MIT
#include "core/state.hpp"

namespace kelvash {

constinit State state{};

void reset_state()
{
    state = State{};
}

}  // namespace kelvash
