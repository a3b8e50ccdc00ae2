// SPDX-License-Identifier: MIT
// The run driver: loads tf.txt, checks that the text is a printcal statement
// ending in ';', runs the number scan, and prints the token report.
#pragma once

namespace kelvash {

// Clears the console, loads tf.txt, checks the statement, runs the number
// scan and prints the token report. Leaves tf open at its start. Returns the
// exit status the run has earned so far: 0, or 1 when tf.txt could not be
// opened or read.
int __MAIN();

// The name the token report gives the token code, or null for a code it
// does not name.
const char* token_label(int token);

// Prints the token report line for `token`, or the unexpected-event line
// after an error.
void checktokennumber();

}  // namespace kelvash
