// SPDX-License-Identifier: MIT
// kelvash-check --lesson: grades each student's folder against a lesson, an
// answer file per exercise, and reports per student and exercise whether it
// is solved and, when not, why: as text, JSON Lines, CSV or Gradescope's
// results.json.
#pragma once

#include <string_view>
#include <vector>

#include "check/check_options.hpp"

namespace kelvash {

// Reads and checks the lesson, then grades every folder of `students` (none:
// the lesson is only checked); an answer that is a link out of its folder is
// refused unless `follow_links`; the HTML report links to `playground`, and
// shows the learners' own exports of the folder `progress` when not null.
// Returns the exit status: 0 when every exercise is solved, 1 when one is
// not, 2 for a lesson that cannot be used.
int check_lesson(const char* lesson_path, ReportFormat format,
                 const std::vector<const char*>& students, bool follow_links = false,
                 std::string_view playground = {}, const char* progress = nullptr);

}  // namespace kelvash
