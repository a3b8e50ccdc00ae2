// SPDX-License-Identifier: MIT
// kelvash-check's checks: runs a program of the table over many inputs in
// one process and tells for each whether it was accepted, where it was
// rejected and why, as compiler-style diagnostics, JSON Lines, GitHub
// workflow commands or one SARIF log, with an exit status that a script can
// test; or, with --lesson, grades a class. The runs' own output is kept in
// memory, never shown.
#pragma once

#include "check/check_options.hpp"

namespace kelvash {

// Checks every input that `options` name, in order, writing the reports to
// standard output and the problems and the summary to standard error.
// `version` is the tool's, for the SARIF log. Returns the exit status: 0
// when every input is as expected, 1 otherwise or when an input or a list
// could not be read, 2 for a list that is a usage error or a lesson that
// cannot be used.
int check_inputs(const CheckOptions& options, const char* version);

}  // namespace kelvash
