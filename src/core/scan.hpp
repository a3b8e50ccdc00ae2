// SPDX-License-Identifier: MIT
// Evaluation: the right-to-left number scan and the total of its place values.
#pragma once

namespace kelvash {

// Walks the text from calculate_lenght leftwards to position 0 or to the
// rightmost line feed (both included), tracing every character and storing
// each digit's place value in calculate. Expects run_flag == 1 and a text of
// at least one character; leaves run_flag == 0.
void getnv();

// Sums the place-value table into new_total and returns it.
int gt_results();

}  // namespace kelvash
