// SPDX-License-Identifier: MIT
// kelvash-check's text report of one input, as a compiler writes its
// diagnostics: the file, line and column of each rejection, the line with a
// caret under the column, and a hint at what wrote the file that way and how
// to write it right. An accepted input gets one line with its total.
#pragma once

#include <string>

#include "report/checked.hpp"

namespace kelvash {

// Appends the report of the run that just ended to `into`, from its record
// and the text it loaded; with `colours`, in the colours compilers use.
void write_diagnostics(const Checked& checked, bool colours, std::string& into);

// The same diagnostics as GitHub Actions workflow commands, one line each:
// "::error file=PATH,line=L,col=C,title=MESSAGE::HINT", escaped as the runner
// reads them. An accepted input gets none.
void write_workflow_commands(const Checked& checked, std::string& into);

}  // namespace kelvash
