// SPDX-License-Identifier: MIT
// What kelvash-check makes of a run, from its record: accepted, rejected or
// unreadable, and whether that is what the caller expected.
#pragma once

namespace kelvash {

enum class Verdict {
    accepted,    // no rejection: the run and the reset dump printed their total
    rejected,    // too long, no keyword or no terminator
    unreadable,  // the file could not be opened or read
};

// The verdict on the run that just ended.
Verdict verdict();

enum class Expect {
    accepted,  // every input accepted
    rejected,  // every input rejected
    total,     // every input accepted with the total asked for
};

struct Expectation {
    Expect expect = Expect::accepted;
    int total = 0;
};

// Whether an input with that verdict and total is as expected. An input that
// could not be read never is.
bool as_expected(Verdict verdict, int total, const Expectation& expectation);

}  // namespace kelvash
