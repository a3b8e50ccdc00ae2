// SPDX-License-Identifier: MIT
// Developer dumps over the interpreter state. The run never calls them; the
// programs table offers them to kelvash-debug and the playground.
#pragma once

namespace kelvash {

// Reads tf.txt through a stream of its own and walks the text left to right,
// printing a coloured line for every digit, line feed and operator and one
// at the end of the text. Returns 0, or 1 when tf.txt could not be opened or
// read.
int __Debug__TOKEN();

// Prints the total, clears the evaluation results when the character at
// clear_check is whitespace (only after an accepted statement), then prints
// every slot of the place-value table.
void debugnreset();

}  // namespace kelvash
