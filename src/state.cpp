// SPDX-License-Identifier: MIT
#include "state.hpp"

#include "record.hpp"

namespace kelvash {

constinit State state{};

void reset_state()
{
    state = State{};
    run_record = RunRecord{};
}

}  // namespace kelvash
