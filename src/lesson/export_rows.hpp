// SPDX-License-Identifier: MIT
// The rows of a learner's progress export, as the file wrote them: the
// page's JSON or CSV read by its shape alone, strictly, each fault told by
// its line. Whether the rows fit a lesson is progress.hpp's to check.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kelvash {

// One row of an export as the file wrote it, before it is checked against
// the lesson; `solved` is "yes" or "no" in both formats.
struct ExportRow {
    int line = 0;
    std::string exercise;
    std::string kind;
    std::string tries;
    std::string hints_used;
    std::string solved;
    std::string answer_base64;
};

// A value from a file as a problem quotes it: printable ASCII as itself,
// every other byte as \xHH, so that the problem is one line of ASCII
// whatever the file holds; cut short, with "...", past 64 bytes.
std::string quoted_value(std::string_view value);

// The JSON export: an object of "lesson", "version", "title" and
// "exercises", an array of objects of the CSV's six fields, in any order,
// with JSON's white space, and nothing else; strict JSON (RFC 8259) where
// it is read. False with `why` ("line L, column C: ...") at the first fault.
bool read_json_rows(std::string_view text, std::string& lesson, std::string& version,
                    std::vector<ExportRow>& rows, std::string& why);

// The CSV export: its header, then a row per exercise, each line ended by a
// line feed (or CR LF), a field quoted when it holds a comma, a quote or a
// line end, and a cell the page guarded with a ' read without it. False with
// `why` ("line L: ...") at the first fault.
bool read_csv_rows(std::string_view text, std::vector<ExportRow>& rows, std::string& why);

}  // namespace kelvash
