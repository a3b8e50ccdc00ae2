// SPDX-License-Identifier: MIT
// The pieces of kelvash-check's HTML class report that its two reports share:
// text escaped for HTML, the page's head with its styles (light and dark) and
// its end, the date SOURCE_DATE_EPOCH gives, a bar of three counts drawn in
// SVG beside its numbers, its legend, the table of the faults made with
// their words, and a table of a row per person and a column per exercise.
#pragma once

#include <array>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lesson/exercises.hpp"

namespace kelvash {

// `text` for HTML, as UTF-8: a byte that is not part of a well-formed
// sequence becomes U+FFFD, a control character its picture (U+2400 on),
// and & < > " ' their references, so that it is safe in text and in a
// quoted attribute alike.
void html_escaped(std::string_view text, std::string& into);
std::string html_escaped(std::string_view text);

// The date SOURCE_DATE_EPOCH gives, "YYYY-MM-DD HH:MM:SS UTC"; empty when it
// is not set or not a number of seconds.
std::string source_date();

// The page up to its first heading, `title` (HTML) included, and the date
// when there is one; and the page's end after the last section.
void page_start(std::string& into, std::string_view title);
void page_end(std::string& into);

// A table that may be wider than the window scrolls, and can be reached by
// keyboard to scroll it: the start of its region, named `label`.
void wide_start(std::string& into, std::string_view label);

struct Part {
    const char* kind;  // the class: solved, tried, none
    const char* name;  // of its count, data-count
    const char* word;
    long long count;
};

// What the bars' colours stand for, each by a swatch and its word.
void legend(std::string& into, const std::array<const char*, 3>& words);

// A count in its cell, named by data-count.
void count_cell(std::string& into, std::string_view name, long long count);

// The three counts, each in its cell, and their bar in the next.
void counts_and_bar(std::string& into, const std::array<Part, 3>& parts);

// Counts sorted most first, then by name.
std::vector<std::pair<std::string, long long>> most_first(
    const std::map<std::string, long long>& counts);

// The table of the faults made, by code, most first: each with its message,
// its hint (of `exercise`'s, for a lesson's own code, when not null) and
// how many `who` made it.
void fault_table_html(std::string& into, std::string_view caption,
                      const std::map<std::string, long long>& faults, const Exercise* exercise,
                      std::string_view who);

// A table of a row per person and a column per exercise, up to its body;
// `last`, when not empty, heads one column more.
void table_per_exercise(std::string& into, const Lesson& lesson, std::string_view id,
                        std::string_view label, std::string_view who, std::string_view last);

// "1 student", "2 students".
std::string plural(long long count, std::string_view one, std::string_view many);

}  // namespace kelvash
