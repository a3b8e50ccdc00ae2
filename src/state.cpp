// SPDX-License-Identifier: MIT
#include "state.hpp"

namespace kelvash {

constinit State state{};

void reset_state()
{
    state = State{};
}

}  // namespace kelvash
