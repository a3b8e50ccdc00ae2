// SPDX-License-Identifier: MIT
#include "report/html_page.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "core/faults.hpp"
#include "report/json_writer.hpp"
#include "report/sarif.hpp"

namespace kelvash {

// Holds the pieces that the HTML reports are built from: escaping, the page's head and foot, count
// cells with their bars, fault tables and the date line. The writers append to the caller's
// string, so the page comes out in the order of the calls. Some leave elements open: page_start()
// is paired with page_end(), while the region of wide_start() and the table of
// table_per_exercise() are closed by the caller. Titles, labels, captions and column headings go
// in as given and must already be valid HTML, whereas ids, fault codes and their words are escaped
// here.
void html_escaped(std::string_view text, std::string& into)
{
    std::string utf8;
    as_utf8(text, utf8);
    // Works byte by byte: in UTF-8 each byte of a character beyond ASCII is 0x80 or above, so such
    // characters match no case below and pass unchanged.
    for (const char c : utf8) {
        // Where char is signed, a byte from 0x80 up would be negative and be taken for a control
        // character without this cast.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20) {
            // U+2400 + byte: E2 90 80+byte.
            into += "\xE2\x90";
            // A newline, 0x0A, becomes E2 90 8A, the visible sign U+240A. Tabs and newlines are
            // thus shown too, not kept as white space.
            into.push_back(static_cast<char>(0x80U + byte));
        } else if (byte == 0x7F) {
            // Delete has its sign at U+2421, outside the run that the sum above reaches.
            into += "\xE2\x90\xA1";
        } else if (c == '&') {
            into += "&amp;";
        } else if (c == '<') {
            into += "&lt;";
        } else if (c == '>') {
            into += "&gt;";
        } else if (c == '"') {
            // Both quotes are escaped, so the result also fits inside an attribute's value.
            into += "&quot;";
        } else if (c == '\'') {
            into += "&#39;";
        } else {
            into.push_back(c);
        }
    }
}

std::string html_escaped(std::string_view text)
{
    std::string into;
    html_escaped(text, into);
    return into;
}

namespace {

// Days since 1970-01-01 as a civil date (Howard Hinnant's days_from_civil,
// the other way).
std::string civil_date(long long days)
{
    // Moves day 0 to 1 March of year 0. With years that start in March the leap day comes last,
    // and the month lengths follow one formula.
    days += 719468;
    // An era is 400 years, 146097 days. The subtraction makes the division round down for negative
    // days as well.
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long day_of_era = days - era * 146097;
    // Takes the leap days out before dividing by 365, which gives 0 to 399. For 1970-01-01 the day
    // of the era is 135080, and (135080 - 92 + 3 - 0) / 365 is 369.
    const long long year_of_era =
        (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    const long long day_of_year =
        day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    // Five months from March on have 153 days, and month 0 is March. Day 306 of the year gives
    // 1532 / 153 = 10, which is January.
    const long long shifted_month = (5 * day_of_year + 2) / 153;
    const long long day = day_of_year - (153 * shifted_month + 2) / 5 + 1;
    const long long month = shifted_month < 10 ? shifted_month + 3 : shifted_month - 9;
    // January and February still belong to the year begun the March before, hence the 1: 369 + 4 *
    // 400 + 1 = 1970.
    const long long year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), "%04lld-%02lld-%02lld", year, month, day);
    return text.data();
}

}  // namespace

// The date comes from the environment alone and never from the clock, so equal input makes an
// equal page. Unset, empty, out of range or not purely digits, it gives an empty string, and
// page_start() then leaves the date out.
std::string source_date()
{
    const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
    if (epoch == nullptr || *epoch == '\0') {
        return {};
    }
    long long seconds = 0;
    // The bound is tested before each digit is added: from at most 25340230079, ten times that
    // plus 9 is at most 253402300799, so the value cannot overflow. A sign or a space ends in the
    // empty result too.
    for (const char* c = epoch; *c != '\0'; ++c) {
        // At most a year 9999's seconds: a date of four digits.
        if (*c < '0' || *c > '9' || seconds > 253402300799LL / 10) {
            return {};
        }
        seconds = seconds * 10 + (*c - '0');
    }
    if (seconds > 253402300799LL) {
        return {};
    }
    // For 90061 seconds this is 3661, written as 01:01:01, and the whole day before it gives
    // 1970-01-02.
    const long long in_day = seconds % 86400;
    std::array<char, 16> time{};
    std::snprintf(time.data(), time.size(), " %02lld:%02lld:%02lld UTC", in_day / 3600,
                  in_day / 60 % 60, in_day % 60);
    return civil_date(seconds / 86400) + time.data();
}

namespace {

// Light and dark, every colour of text at least 4.5:1 on its background and
// every mark 3:1; a verdict is told by its sign and word too.
constexpr const char* STYLE =
    ":root{color-scheme:light dark;--bg:#fff;--fg:#1f2328;--muted:#545d68;--line:#8c959f;"
    "--head:#eef1f4;--solved:#1a7f37;--tried:#a0410d;--none:#545d68;--link:#0550ae}"
    "@media (prefers-color-scheme:dark){:root{--bg:#0d1117;--fg:#e6edf3;--muted:#a3acb6;"
    "--line:#6e7681;--head:#1c2128;--solved:#4ac26b;--tried:#f0883e;--none:#a3acb6;"
    "--link:#6cb6ff}}"
    "body{margin:0;background:var(--bg);color:var(--fg);font:1rem/1.45 system-ui,sans-serif}"
    "main{max-width:75rem;margin:0 auto;padding:1rem}"
    "a{color:var(--link)}"
    "code{font-family:ui-monospace,monospace}"
    ".wide{overflow-x:auto}"
    "table{border-collapse:collapse;margin:.5rem 0 1.5rem}"
    "caption{text-align:left;font-weight:600;padding:.25rem 0}"
    "th,td{border:1px solid var(--line);padding:.25rem .5rem;text-align:left;vertical-align:top}"
    "thead th{background:var(--head)}"
    "td.n{text-align:right;font-variant-numeric:tabular-nums}"
    ".solved{color:var(--solved)}.tried{color:var(--tried)}.none{color:var(--none)}"
    "svg .solved{fill:var(--solved)}svg .tried{fill:var(--tried)}svg .none{fill:var(--none)}"
    "svg .frame{fill:none;stroke:var(--fg)}"
    ".detail{display:block;color:var(--muted);font-size:.875rem}"
    "@media print{.wide{overflow:visible}}";

}  // namespace

void page_start(std::string& into, std::string_view title)
{
    into +=
        "<!doctype html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
        "<meta name=\"color-scheme\" content=\"light dark\">\n<title>";
    into += title;
    into += "</title>\n<style>";
    into += STYLE;
    into += "</style>\n</head>\n<body>\n<main>\n<h1>";
    into += title;
    into += "</h1>\n";
    const std::string date = source_date();
    if (!date.empty()) {
        // The first ten characters are the date without the time, as the year has exactly four
        // digits here.
        into += "<p>Made <time datetime=\"" + date.substr(0, 10) + "\">" + date + "</time>.</p>\n";
    }
}

void page_end(std::string& into)
{
    into += "</main>\n</body>\n</html>\n";
}

// The tabindex lets the keyboard reach and scroll a table wider than the page. The caller writes
// the closing div after its table.
void wide_start(std::string& into, std::string_view label)
{
    into += "<div class=\"wide\" role=\"region\" tabindex=\"0\" aria-label=\"";
    into += label;
    into += "\">\n";
}

namespace {

// One bar of three parts in proportion, its numbers told by its name (and
// beside it in the table).
void bar(std::string& into, const std::array<Part, 3>& parts)
{
    constexpr long long WIDTH = 200;
    long long total = 0;
    std::string label;
    for (const Part& part : parts) {
        total += part.count;
        label += label.empty() ? "" : ", ";
        label += std::to_string(part.count) + " " + part.word;
    }
    into += "<svg width=\"202\" height=\"18\" viewBox=\"0 0 202 18\" role=\"img\" aria-label=\"" +
            label + "\">";
    long long x = 0;
    long long done = 0;
    for (const Part& part : parts) {
        done += part.count;
        // Each end is computed from the running sum, not each width by itself, so rounding leaves
        // no gap: counts of 1, 1 and 1 end at 66, 133 and 200, with widths 66, 67 and 67. With a
        // total of 0 nothing is divided and only the frame is drawn.
        const long long end = total == 0 ? 0 : done * WIDTH / total;
        // A part whose share rounds to no width is left out; its number still stands in the label.
        if (end > x) {
            into += "<rect class=\"" + std::string(part.kind) + "\" x=\"" + std::to_string(x + 1) +
                    "\" y=\"1\" width=\"" + std::to_string(end - x) + "\" height=\"16\"/>";
        }
        x = end;
    }
    // Set at half a unit so that its line, one unit wide, fills the edge around the 200 units of
    // the bar, which start at 1.
    into += "<rect class=\"frame\" x=\"0.5\" y=\"0.5\" width=\"201\" height=\"17\"/></svg>";
}

}  // namespace

void legend(std::string& into, const std::array<const char*, 3>& words)
{
    // The order is that of the parts given to counts_and_bar(); words in another order would name
    // the wrong colours.
    static constexpr std::array<const char*, 3> KINDS{"solved", "tried", "none"};
    into += "<p class=\"legend\">Each bar, from the left:";
    for (std::size_t i = 0; i < KINDS.size(); ++i) {
        into += i == 0 ? " " : ", ";
        into += "<svg width=\"12\" height=\"12\" aria-hidden=\"true\"><rect class=\"";
        into += KINDS[i];
        into += "\" width=\"12\" height=\"12\"/></svg> ";
        into += words[i];
    }
    into += ".</p>\n";
}

void count_cell(std::string& into, std::string_view name, long long count)
{
    into += "<td class=\"n\" data-count=\"";
    into += name;
    into += "\">" + std::to_string(count) + "</td>";
}

// The three counts, each in its cell, and their bar in the next.
void counts_and_bar(std::string& into, const std::array<Part, 3>& parts)
{
    for (const Part& part : parts) {
        count_cell(into, part.name, part.count);
    }
    into += "<td>";
    bar(into, parts);
    into += "</td>";
}

namespace {

// The words of a fault: the fault table's, said of every file, or a lesson's own.
struct FaultWords {
    std::string message;
    std::string hint;
};

// A fault of grading, for codes that fault_words() does not find in the fault table.
struct LessonFault {
    const char* code;
    const char* message;
};
// The size is written out and must equal the number of entries: one entry more does not compile,
// and a size too large leaves null codes that fault_words() would compare with.
constexpr std::array<LessonFault, 9> LESSON_FAULTS{{
    {"wrong-total", "accepted, with another total than the goal"},
    {"not-rejected", "accepted, where the goal is a statement that is rejected"},
    {"other-fault", "rejected, but not for the fault the goal names"},
    {"constraint", "the statement does not keep to a limit of the exercise"},
    {"wrong-answer", "the prediction is not what the interpreter does"},
    {"answer-not-understood", "the answer is not in the form the question asks"},
    {"statement-changed", "accepted, but the statement is not the one meant"},
    {"rejected", "rejected"},
    {"empty-answer", "the answer is empty"},
}};

// The fault table is searched first, so a code found there gets its general message and hint,
// never the teacher's. A code in neither table has an empty message but may still get a hint.
// `exercise` may be null.
FaultWords fault_words(std::string_view code, const Exercise* exercise)
{
    for (const FaultInfo& info : fault_table()) {
        if (code == info.code) {
            return {in_general(info.message), in_general(info.hint)};
        }
    }
    FaultWords words;
    for (const LessonFault& fault : LESSON_FAULTS) {
        if (code == fault.code) {
            words.message = fault.message;
        }
    }
    // The teacher's first hint is the lesson's own word on a wrong answer.
    if (exercise != nullptr && !exercise->hints.empty()) {
        words.hint = exercise->hints.front();
    }
    return words;
}

}  // namespace

std::vector<std::pair<std::string, long long>> most_first(
    const std::map<std::string, long long>& counts)
{
    std::vector<std::pair<std::string, long long>> sorted(counts.begin(), counts.end());
    // The map hands over its entries in key order and the stable sort keeps that order among
    // equals: a 2, b 5, c 2 becomes b, a, c.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    return sorted;
}

void fault_table_html(std::string& into, std::string_view caption,
                      const std::map<std::string, long long>& faults, const Exercise* exercise,
                      std::string_view who)
{
    into += "<table class=\"faults\">\n<caption>";
    into += caption;
    into +=
        "</caption>\n<thead><tr><th scope=\"col\">Fault</th><th scope=\"col\">What is "
        "wrong</th><th scope=\"col\">Hint</th><th scope=\"col\">";
    into += who;
    into += "</th></tr></thead>\n<tbody>\n";
    for (const auto& [code, count] : most_first(faults)) {
        const FaultWords words = fault_words(code, exercise);
        into += "<tr data-fault=\"" + html_escaped(code) + "\"><th scope=\"row\"><code>" +
                html_escaped(code) + "</code></th><td>" + html_escaped(words.message) +
                "</td><td>" + html_escaped(words.hint) + "</td>";
        count_cell(into, "fault", count);
        into += "</tr>\n";
    }
    into += "</tbody>\n</table>\n";
}

// Leaves the region, the table and its body open. The caller adds rows with one cell per exercise
// in the lesson's order, plus one if `last` is not empty, and then closes all three.
void table_per_exercise(std::string& into, const Lesson& lesson, std::string_view id,
                        std::string_view label, std::string_view who, std::string_view last)
{
    wide_start(into, label);
    into += "<table id=\"";
    into += id;
    into += "\">\n<thead><tr><th scope=\"col\">";
    into += who;
    into += "</th>";
    for (const Exercise& exercise : lesson.exercises) {
        into += "<th scope=\"col\"><code>" + html_escaped(exercise.id) + "</code></th>";
    }
    if (!last.empty()) {
        into += "<th scope=\"col\">";
        into += last;
        into += "</th>";
    }
    into += "</tr></thead>\n<tbody>\n";
}

std::string plural(long long count, std::string_view one, std::string_view many)
{
    // Only 1 takes the singular, so 0 gives "0 inputs".
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

}  // namespace kelvash
