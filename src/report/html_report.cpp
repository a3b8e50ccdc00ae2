// SPDX-License-Identifier: MIT
#include "report/html_report.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <utility>

#include "core/diagnosis.hpp"
#include "core/record.hpp"
#include "report/json_writer.hpp"
#include "report/sarif.hpp"

#ifdef _WIN32
#include <windows.h>
#elif defined(__linux__)
#include <unistd.h>

#include <climits>
#endif

namespace kelvash {

// Collects the outcome of runs and turns it into two HTML pages, one with a row per checked input
// and one with a row per student and a column per exercise. HtmlCheckReport::add, and
// HtmlLessonReport::answer for statements, read the program's current run record, so they have to
// be called after a run and before the next replaces it. HtmlLessonReport::begin_student comes
// before that student's answers. The write methods then append the page to the caller's string.
// Helpers append in page order, and several open elements that their caller has to close.
void html_escaped(std::string_view text, std::string& into)
{
    std::string utf8;
    as_utf8(text, utf8);
    for (const char c : utf8) {
        // Where char is signed, the bytes of a multi-byte sequence are negative and would pass the
        // test below 0x20. As unsigned they are 0x80 or more and reach the last branch unchanged.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20) {
            // U+2400 + byte: E2 90 80+byte.
            into += "\xE2\x90";
            // A newline, 0x0A, gives 0x8A as its last byte, so E2 90 8A, which is U+240A. Line
            // breaks and tabs therefore show as pictures and do not act as white space.
            into.push_back(static_cast<char>(0x80U + byte));
        } else if (byte == 0x7F) {
            // DEL's picture is U+2421, outside the run that the sum above reaches, so it needs a
            // branch of its own.
            into += "\xE2\x90\xA1";
        } else if (c == '&') {
            // The loop reads the source text and writes elsewhere, so the & of a reference it adds
            // is not escaped a second time. Calling this on text that is already HTML would do so.
            into += "&amp;";
        } else if (c == '<') {
            into += "&lt;";
        } else if (c == '>') {
            into += "&gt;";
        } else if (c == '"') {
            into += "&quot;";
        } else if (c == '\'') {
            into += "&#39;";
        } else {
            into.push_back(c);
        }
    }
}

namespace {

std::string escaped(std::string_view text)
{
    std::string into;
    html_escaped(text, into);
    return into;
}

// FNV-1a over the link's characters, all ASCII, as 8 hex digits.
std::string link_check(std::string_view text)
{
    std::uint32_t hash = 0x811c9dc5U;
    for (const char c : text) {
        // Through unsigned char, so that a character is mixed in as 0 to 255 whatever the sign of
        // char.
        hash ^= static_cast<unsigned char>(c);
        // Unsigned arithmetic drops what goes over 32 bits, which the hash relies on.
        hash *= 0x01000193U;
    }
    static constexpr char hex[] = "0123456789abcdef";
    std::string digits(8, '0');
    // The lowest four bits go in the last place and the loop works towards the front, so leading
    // zeros stay and the result has eight digits for any hash.
    for (int i = 7; i >= 0; --i) {
        digits[static_cast<std::size_t>(i)] = hex[hash & 0xFU];
        hash >>= 4U;
    }
    return digits;
}

// Base64 in the form that fits a link: the padding goes, and + and / become - and _. The single
// byte 0xFF is "/w==" in plain base64 and "_w" here. Without = in the value, the = signs of the
// hash only part names from values.
std::string base64url(std::string_view bytes)
{
    std::string text;
    as_base64(bytes, text);
    while (!text.empty() && text.back() == '=') {
        text.pop_back();
    }
    for (char& c : text) {
        c = c == '+' ? '-' : (c == '/' ? '_' : c);
    }
    return text;
}

}  // namespace

// Builds the fragment that opens the playground on a run: the bytes, then the parts that apply,
// then a check. The byte "A" at step 0, with no program and no prediction, gives "#s=QQ&k=0&c="
// and eight digits.
std::string playground_hash(const PlaygroundRun& run)
{
    std::string hash = "#s=" + base64url(run.bytes);
    // A program's name is a word of letters: nothing in it to encode.
    if (!run.program.empty()) {
        hash += "&p=" + run.program;
    }
    // A negative step leaves the part out. Step 0 is a real value and is written.
    if (run.step >= 0) {
        hash += "&k=" + std::to_string(run.step);
    }
    if (run.predict) {
        hash += "&m=predict";
    }
    // The check covers what stands before "&c=", the leading # included. A part added after this
    // line would not be covered, and a reader of the link has to hash the same characters.
    return hash + "&c=" + link_check(hash);
}

// Reads the global run_record, so it speaks of the latest run and has to be called before another
// starts.
int step_gone_wrong()
{
    const RunOutcome& run = run_record;
    // These runs have no scan to point into. The 0 still puts "&k=0" in the link, since
    // playground_hash leaves out negative steps only.
    if (run.keyword_missing || run.too_long || !run.scanned) {
        return 0;
    }
    // The fault lies after the last step that ran: with three steps counted, the answer is 4.
    if (run.terminator_missing) {
        return run.step_count + 1;
    }
    return 1;
}

// Finds the playground page from where the running program is, not from the working directory. The
// result is empty when the place cannot be found out.
std::string default_playground()
{
    std::string program;
#ifdef _WIN32
    std::array<wchar_t, 32768> wide{};
    const DWORD length = GetModuleFileNameW(nullptr, wide.data(), static_cast<DWORD>(wide.size()));
    // The call returns 0 when it fails and the buffer's size when the path was cut short. Neither
    // leaves a usable path.
    if (length == 0 || length >= wide.size()) {
        return {};
    }
    // The first call, given no buffer, returns the bytes needed, and the second fills them. As the
    // length is passed explicitly, no terminating null is counted or written.
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(length), nullptr,
                                         0, nullptr, nullptr);
    program.resize(static_cast<std::size_t>(size));
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(length), program.data(), size,
                        nullptr, nullptr);
    // On Windows one name is cut off, so the page is looked for in the program's own directory.
    const std::size_t slash = program.find_last_of("\\/");
    const char* beside = "\\kelvash-playground.html";
#elif defined(__linux__)
    std::array<char, PATH_MAX> path{};
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
    // readlink cuts a long path without an error and adds no terminating null. A result that fills
    // the buffer may be such a cut, so it is refused, and the length is passed to assign below.
    if (length <= 0 || static_cast<std::size_t>(length) >= path.size()) {
        return {};
    }
    program.assign(path.data(), static_cast<std::size_t>(length));
    // The programs are in bin/, the page at the package's top.
    const std::size_t bin = program.find_last_of('/');
    // Two names are cut off: /opt/k/bin/check leads to /opt/k/kelvash-playground.html. A program
    // directly in the root has no directory above to use, and bin - 1 would wrap round there, so
    // that case is taken out first.
    const std::size_t slash = bin == 0 || bin == std::string::npos
                                  ? std::string::npos
                                  : program.find_last_of('/', bin - 1);
    const char* beside = "/kelvash-playground.html";
#else
    const std::size_t slash = std::string::npos;
    const char* beside = "";
#endif
    // This has to come before the resize: npos as a size would throw.
    if (slash == std::string::npos) {
        return {};
    }
    program.resize(slash);
    return path_uri(program + beside);
}

namespace {

// Days since 1970-01-01 as a civil date (Howard Hinnant's days_from_civil,
// the other way).
std::string civil_date(long long days)
{
    // Moves day 0 to 1 March of the year 0. With years that start in March, a leap day is the last
    // day of its year and does not shift the months before it.
    days += 719468;
    // An era is 400 years, 146097 days. Division rounds towards zero, so a negative count is first
    // lowered to make it round down, which keeps day_of_era from 0 to 146096.
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long day_of_era = days - era * 146097;
    // Takes out the leap days before dividing by 365. Day 0 of 1970 has day_of_era 135080, so
    // (135080 - 92 + 3 - 0) / 365 = 369.
    const long long year_of_era =
        (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    // The day within the March-based year, from 0. For day_of_era 135080 it is 135080 - (134685 +
    // 92 - 3) = 306.
    const long long day_of_year =
        day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    // From March on, each five months have 153 days (31, 30, 31, 30, 31), so this line finds the
    // month without a table. Day 306 gives 1532 / 153 = 10, counting March as 0.
    const long long shifted_month = (5 * day_of_year + 2) / 153;
    const long long day = day_of_year - (153 * shifted_month + 2) / 5 + 1;
    // Turns the count from March back into a calendar month: 0 to 9 are March to December, 10 and
    // 11 are January and February.
    const long long month = shifted_month < 10 ? shifted_month + 3 : shifted_month - 9;
    // January and February end a March-based year but belong to the next calendar year. For day 0
    // this is 369 + 4 * 400 + 1 = 1970.
    const long long year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), "%04lld-%02lld-%02lld", year, month, day);
    return text.data();
}

}  // namespace

std::string source_date()
{
    const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
    // A variable set to nothing counts as not set. The loop below would otherwise read it as 0 and
    // date the page 1970-01-01.
    if (epoch == nullptr || *epoch == '\0') {
        return {};
    }
    long long seconds = 0;
    for (const char* c = epoch; *c != '\0'; ++c) {
        // At most a year 9999's seconds: a date of four digits.
        if (*c < '0' || *c > '9' || seconds > 253402300799LL / 10) {
            return {};
        }
        // The test above looks at the value before this digit is added, so the multiplication
        // cannot overflow however many digits the variable has. A sign or a space is refused there
        // too.
        seconds = seconds * 10 + (*c - '0');
    }
    if (seconds > 253402300799LL) {
        return {};
    }
    // The digits cannot give a negative number, so the remainder is a time within the day: 86399
    // seconds gives 1970-01-01 23:59:59 UTC.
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

// The title goes unescaped into both the title element and the heading, so the caller escapes any
// outside text first. Leaves main, body and html open for page_end.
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
        // The clock is not read, so a page without SOURCE_DATE_EPOCH carries no date. The
        // attribute takes the first ten characters, the date alone.
        into += "<p>Made <time datetime=\"" + date.substr(0, 10) + "\">" + date + "</time>.</p>\n";
    }
}

void page_end(std::string& into)
{
    into += "</main>\n</body>\n</html>\n";
}

// A table that may be wider than the window scrolls, and can be reached by
// keyboard to scroll it.
void wide_start(std::string& into, std::string_view label)
{
    // Opens a div that stays open: the caller closes it after its table. The label goes into a
    // quoted attribute as it stands, so it has to be HTML already.
    into += "<div class=\"wide\" role=\"region\" tabindex=\"0\" aria-label=\"";
    into += label;
    into += "\">\n";
}

// The strings are not owned and go into the page unescaped; the callers here pass literals.
struct Part {
    const char* kind;  // the class: solved, tried, none
    const char* name;  // of its count, data-count
    const char* word;
    long long count;
};

// One bar of three parts in proportion, its numbers told by its name (and
// beside it in the table).
void bar(std::string& into, const std::array<Part, 3>& parts)
{
    // The drawing is 202 wide, which leaves one unit at each side for the frame. That is also why
    // the parts start at x + 1.
    constexpr long long WIDTH = 200;
    long long total = 0;
    std::string label;
    // A first pass, because the widths need the total before any part is drawn. It also builds the
    // bar's name, such as "3 accepted, 1 rejected, 0 unreadable".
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
        // Each end comes from the running sum, not from a width rounded by itself, so the parts
        // meet without gaps and the last ends at 200. Counts 1, 1, 1 end at 66, 133 and 200. A
        // total of 0 would divide by zero, and gives an empty frame instead.
        const long long end = total == 0 ? 0 : done * WIDTH / total;
        // A part too small for one unit gets no rectangle: a first count of 1 in 300 ends at 0.
        // Its number still stands in its cell and in the bar's name.
        if (end > x) {
            into += "<rect class=\"" + std::string(part.kind) + "\" x=\"" + std::to_string(x + 1) +
                    "\" y=\"1\" width=\"" + std::to_string(end - x) + "\" height=\"16\"/>";
        }
        x = end;
    }
    // Drawn last so that its line lies over the colours. The half units put a line one unit wide
    // on whole pixels, and the style gives it no fill, so the parts stay visible.
    into += "<rect class=\"frame\" x=\"0.5\" y=\"0.5\" width=\"201\" height=\"17\"/></svg>";
}

// What the bars' colours stand for, each by a swatch and its word.
void legend(std::string& into, const std::array<const char*, 3>& words)
{
    // The order has to be that of the parts given to counts_and_bar and of the words passed in,
    // since the three are matched by position alone.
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
    // Writes four cells in all, so a table that uses this needs three headings for the counts and
    // one for the picture.
    for (const Part& part : parts) {
        count_cell(into, part.name, part.count);
    }
    into += "<td>";
    bar(into, parts);
    into += "</td>";
}

// The address and hash are escaped here, which turns the & between the hash's parts into &amp;.
// The text is taken as HTML, so that callers can pass a code element, and they escape what is
// inside.
void link(std::string& into, std::string_view playground, std::string_view hash,
          std::string_view text)
{
    into += "<a href=\"";
    html_escaped(playground, into);
    html_escaped(hash, into);
    into += "\">";
    into += text;
    into += "</a>";
}

// The words of a fault: the fault table's, said of every file, or a lesson's own.
struct FaultWords {
    std::string message;
    std::string hint;
};

struct LessonFault {
    const char* code;
    const char* message;
};
// HtmlLessonReport::answer compares some of these codes by their spelling, so a change here has to
// be made there too. The size has to match the rows: a spare one would hold a null code, which
// fault_words would then compare with.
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

// Looks in fault_table() first, so a code found there does not get the lesson's words or the
// teacher's hint. A code in neither table has an empty message but still takes the exercise's
// first hint, when there is one.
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

// Counts sorted most first, then by name.
std::vector<std::pair<std::string, long long>> most_first(
    const std::map<std::string, long long>& counts)
{
    // The map hands its entries over in order of name, and the stable sort keeps that order among
    // equal counts: a 1, b 3, c 1 becomes b, a, c. A plain sort could swap a and c.
    std::vector<std::pair<std::string, long long>> sorted(counts.begin(), counts.end());
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    return sorted;
}

// The caption and the last heading are taken as HTML. Codes, messages and hints are escaped here,
// as a hint can be the teacher's own text.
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
        into += "<tr data-fault=\"" + escaped(code) + "\"><th scope=\"row\"><code>" +
                escaped(code) + "</code></th><td>" + escaped(words.message) + "</td><td>" +
                escaped(words.hint) + "</td>";
        count_cell(into, "fault", count);
        into += "</tr>\n";
    }
    into += "</tbody>\n</table>\n";
}

// A table of a row per person and a column per exercise, up to its body;
// `last`, when not empty, heads one column more.
void table_per_exercise(std::string& into, const Lesson& lesson, std::string_view id,
                        std::string_view label, std::string_view who, std::string_view last)
{
    // Leaves the body, the table and the scrolling region open, for the caller to close in that
    // order. A row has to hold a heading, a cell per exercise and, when `last` is given, one cell
    // more.
    wide_start(into, label);
    into += "<table id=\"";
    into += id;
    into += "\">\n<thead><tr><th scope=\"col\">";
    into += who;
    into += "</th>";
    for (const Exercise& exercise : lesson.exercises) {
        into += "<th scope=\"col\"><code>" + escaped(exercise.id) + "</code></th>";
    }
    if (!last.empty()) {
        into += "<th scope=\"col\">";
        into += last;
        into += "</th>";
    }
    into += "</tr></thead>\n<tbody>\n";
}

// Anything but 1 takes the second word, so zero reads "0 students".
std::string plural(long long count, std::string_view one, std::string_view many)
{
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

}  // namespace

// Keeps what the page needs of one input, because the run record it reads belongs to the latest
// run. Nothing is written until write is called.
void HtmlCheckReport::add(const Checked& checked)
{
    const RunRecord& record = finish_record();
    Input input;
    input.shown = std::string(checked.shown);
    input.unreadable = checked.unreadable;
    input.accepted = !checked.rejected;
    input.expected = checked.expected;
    std::vector<Diagnosis> told = told_diagnoses(checked, record);
    Diagnosis expectation;
    // An expectation not met goes after the diagnoses, so its message becomes the detail only when
    // they gave none.
    if (unmet(checked, record, expectation)) {
        told.push_back(expectation);
    }
    for (const Diagnosis& d : told) {
        if (input.detail.empty()) {
            input.detail = d.message;
        }
        // Keeps the order in which faults first appear and drops repeats. write counts from this
        // list, which is what makes a fault count once per input, and row puts the link on its
        // first entry.
        if (std::find(input.faults.begin(), input.faults.end(), d.fault) == input.faults.end()) {
            input.faults.push_back(d.fault);
        }
    }
    // Only inputs worth a closer look get a link. An unreadable one has no bytes to open.
    if (!checked.unreadable && (checked.rejected || !checked.expected)) {
        PlaygroundRun run;
        run.bytes = loaded_bytes(record);
        // The program named "run" is left out of the link, just as when there is no program, so
        // neither link has a "&p=" part.
        if (checked.program != nullptr && std::string_view(checked.program->name) != "run") {
            run.program = checked.program->name;
        }
        run.step = step_gone_wrong();
        input.hash = playground_hash(run);
    }
    inputs_.push_back(std::move(input));
}

void HtmlCheckReport::row(const Input& input, std::string& into) const
{
    into += "<tr><th scope=\"row\">" + escaped(input.shown) + "</th>";
    // Tested before the verdict, so an unreadable input is shown as such whatever `accepted`
    // holds.
    if (input.unreadable) {
        into += "<td class=\"none\" data-verdict=\"unreadable\">! unreadable</td>";
    } else if (input.accepted) {
        into += "<td class=\"solved\" data-verdict=\"accepted\">\xE2\x9C\x93 accepted</td>";
    } else {
        into += "<td class=\"tried\" data-verdict=\"rejected\">\xE2\x9C\x97 rejected</td>";
    }
    into += "<td>";
    for (std::size_t i = 0; i < input.faults.size(); ++i) {
        into += i == 0 ? "" : ", ";
        const std::string code =
            "<code>" + std::string(fault_info(input.faults[i]).code) + "</code>";
        // The link goes on the first fault only. An input with a hash but no fault to show gets no
        // link.
        if (i == 0 && !input.hash.empty()) {
            link(into, playground_, input.hash, code);
        } else {
            into += code;
        }
    }
    if (!input.detail.empty()) {
        into += "<span class=\"detail\">" + escaped(input.detail) + "</span>";
    }
    into += "</td></tr>\n";
}

void HtmlCheckReport::write(std::string& into) const
{
    long long accepted = 0;
    long long rejected = 0;
    long long unreadable = 0;
    // Keyed by the code's text, so that most_first can settle equal counts by name.
    std::map<std::string, long long> faults;
    for (const Input& input : inputs_) {
        accepted += input.accepted ? 1 : 0;
        unreadable += input.unreadable ? 1 : 0;
        rejected += !input.accepted && !input.unreadable ? 1 : 0;
        for (const Fault fault : input.faults) {
            faults[fault_info(fault).code] += 1;
        }
    }
    page_start(into, "Check report");
    into += "<p>" + plural(static_cast<long long>(inputs_.size()), "input", "inputs") +
            " checked.</p>\n<h2>At a glance</h2>\n";
    into +=
        "<table id=\"verdicts\">\n<caption>Inputs by verdict</caption>\n<thead><tr><th "
        "scope=\"col\">Accepted</th><th scope=\"col\">Rejected</th><th "
        "scope=\"col\">Unreadable</th><th scope=\"col\">Picture</th></tr></thead>\n<tbody><tr>";
    // The parts stand in the order of the headings above and of the legend below. Changing one
    // means changing all three.
    counts_and_bar(into, {{{"solved", "accepted", "accepted", accepted},
                           {"tried", "rejected", "rejected", rejected},
                           {"none", "unreadable", "unreadable", unreadable}}});
    into += "</tr></tbody>\n</table>\n";
    legend(into, {"accepted", "rejected", "unreadable"});
    if (faults.empty()) {
        into += "<p>No fault found.</p>\n";
    } else {
        fault_table_html(into, "Faults by code (each counted once per input)", faults, nullptr,
                         "Inputs");
    }
    into += "<h2>Inputs</h2>\n";
    wide_start(into, "Inputs");
    into +=
        "<table id=\"inputs\">\n<thead><tr><th scope=\"col\">Input</th><th "
        "scope=\"col\">Verdict</th><th scope=\"col\">Faults</th></tr></thead>\n<tbody>\n";
    for (const Input& input : inputs_) {
        row(input, into);
    }
    // The last tag closes the region that wide_start opened. The table of verdicts has no such
    // region and so no such tag.
    into += "</tbody>\n</table>\n</div>\n";
    page_end(into);
}

HtmlLessonReport::HtmlLessonReport(const Lesson& lesson, std::string playground)
    : lesson_(lesson), playground_(std::move(playground))
{
    // The failing step of a statement is found among the scan's steps.
    keep_scan_steps(true);
}

// Starts an entry without answers. Those that follow go to the latest student, so a student's
// answers have to come together.
void HtmlLessonReport::begin_student(std::string_view name)
{
    students_.push_back({std::string(name), {}});
}

namespace {

// The number a wrong prediction of the total gave: "predicted N; ...".
std::string predicted_number(std::string_view detail)
{
    // Relies on the wording of the attempt's detail: "predicted 12; ..." gives "12". Text that
    // starts otherwise gives an empty string, which glance does not count, and text without a
    // semicolon gives all that follows the opening words.
    constexpr std::string_view SAID = "predicted ";
    if (detail.substr(0, SAID.size()) != SAID) {
        return {};
    }
    detail.remove_prefix(SAID.size());
    return std::string(detail.substr(0, detail.find(';')));
}

}  // namespace

// To be called for each exercise in the lesson's order, unanswered ones included, because glance
// finds an answer by its position.
void HtmlLessonReport::answer(const Exercise& exercise, const Attempt& attempt)
{
    Answer answer;
    answer.solved = attempt.solved;
    // These two faults mean that nothing was handed in. Such an answer counts as not answered,
    // gets no link and stays out of the fault counts.
    answer.answered = attempt.fault != "no-answer" && attempt.fault != "empty-answer";
    answer.fault = attempt.fault;
    answer.detail = attempt.detail;
    if (!attempt.solved && answer.answered) {
        PlaygroundRun run;
        if (exercise.kind == ExerciseKind::predict) {
            // The exercise's statement, asking from the step the question is on.
            run.bytes = exercise.file;
            run.predict = true;
            // The link opens one step before the one asked about: a question on step 3 gives
            // "&k=2".
            if (exercise.question == Question::step) {
                run.step = exercise.step - 1;
            }
            // A number is kept only for a prediction that was understood but wrong. An answer that
            // could not be read has none to count.
            if (exercise.question == Question::total && attempt.fault == "wrong-answer") {
                answer.wrong_total = predicted_number(attempt.detail);
            }
        } else {
            // A statement was run, so its bytes, step and total come from the run record, which
            // has to be still that of this answer.
            const RunRecord& record = finish_record();
            run.bytes = loaded_bytes(record);
            run.step = step_gone_wrong();
            if (attempt.fault == "wrong-total") {
                answer.wrong_total = std::to_string(record.total);
            }
        }
        answer.hash = playground_hash(run);
    }
    // The list has to hold a student already: back() on an empty one is undefined.
    students_.back().answers.push_back(std::move(answer));
}

// Writes the overview table and fills `counts` on the way, so that faults_made can use the sums
// without going through the students again.
void HtmlLessonReport::glance(Counts& counts, std::string& into) const
{
    const std::size_t exercises = lesson_.exercises.size();
    into += "<h2>Exercises at a glance</h2>\n";
    wide_start(into, "Exercises at a glance");
    into +=
        "<table id=\"exercises\">\n<thead><tr><th scope=\"col\">Exercise</th><th "
        "scope=\"col\">Kind</th><th scope=\"col\">Solved</th><th scope=\"col\">Tried, not "
        "solved</th><th scope=\"col\">Not answered</th><th "
        "scope=\"col\">Picture</th></tr></thead>\n<tbody>\n";
    for (std::size_t e = 0; e < exercises; ++e) {
        const Exercise& exercise = lesson_.exercises[e];
        long long solved = 0;
        long long tried = 0;
        for (const Student& student : students_) {
            // Needs an answer at this position for every student; a shorter list would be read
            // past its end.
            const Answer& answer = student.answers[e];
            solved += answer.solved ? 1 : 0;
            tried += !answer.solved && answer.answered ? 1 : 0;
            // The same condition as for `tried`, so an exercise's fault counts add up to its
            // number of tried answers.
            if (!answer.solved && answer.answered) {
                counts.faults[e][answer.fault] += 1;
            }
            if (!answer.wrong_total.empty()) {
                counts.totals[e][answer.wrong_total] += 1;
            }
        }
        // What is left over, so the three counts add up to the class: of 10 students, 6 solved and
        // 3 tried leave 1.
        const long long none = static_cast<long long>(students_.size()) - solved - tried;
        into += "<tr data-exercise=\"" + escaped(exercise.id) + "\"><th scope=\"row\"><code>" +
                escaped(exercise.id) + "</code> " + escaped(exercise.title) + "</th><td>" +
                kind_name(exercise.kind) + "</td>";
        counts_and_bar(into, {{{"solved", "solved", "solved", solved},
                               {"tried", "tried", "tried, not solved", tried},
                               {"none", "none", "not answered", none}}});
        into += "</tr>\n";
    }
    into += "</tbody>\n</table>\n</div>\n";
    legend(into, {"solved", "tried, not solved", "not answered"});
}

void HtmlLessonReport::faults_made(const Counts& counts, std::string& into) const
{
    const std::size_t exercises = lesson_.exercises.size();
    into += "<h2>Faults made most</h2>\n";
    for (std::size_t e = 0; e < exercises; ++e) {
        const Exercise& exercise = lesson_.exercises[e];
        into += "<section data-exercise=\"" + escaped(exercise.id) + "\">\n<h3><code>" +
                escaped(exercise.id) + "</code> " + escaped(exercise.title) + "</h3>\n";
        // Also the case when nobody answered, which is why the sentence speaks of answers given.
        if (counts.faults[e].empty()) {
            into += "<p>No fault: every answer given solves it.</p>\n";
        } else {
            fault_table_html(into, "Faults, not counting answers not given", counts.faults[e],
                             &exercise, "Students");
        }
        if (!counts.totals[e].empty()) {
            into +=
                "<table class=\"totals\">\n<caption>Wrong totals given most</caption>\n"
                "<thead><tr><th scope=\"col\">Total given</th><th "
                "scope=\"col\">Students</th></tr></thead>\n<tbody>\n";
            // The totals are kept as text, so among equal counts they stand in text order: "10"
            // comes before "9".
            for (const auto& [total, count] : most_first(counts.totals[e])) {
                into += "<tr><th scope=\"row\">" + escaped(total) + "</th>";
                count_cell(into, "total", count);
                into += "</tr>\n";
            }
            into += "</tbody>\n</table>\n";
        }
        into += "</section>\n";
    }
}

// One of three states, each with a sign and a word beside its colour. Only a tried answer has a
// link, as answer() makes a hash for that case alone.
void HtmlLessonReport::cell(const Answer& answer, std::string& into) const
{
    if (answer.solved) {
        into += "<td class=\"solved\" data-verdict=\"solved\">\xE2\x9C\x93 solved</td>";
    } else if (!answer.answered) {
        into += "<td class=\"none\" data-verdict=\"none\">\xE2\x80\x93 not answered</td>";
    } else {
        into += "<td data-verdict=\"tried\"><span class=\"tried\">\xE2\x9C\x97 tried:</span> ";
        link(into, playground_, answer.hash, "<code>" + escaped(answer.fault) + "</code>");
        into += "<span class=\"detail\">" + escaped(answer.detail) + "</span></td>";
    }
}

void HtmlLessonReport::students_table(std::string& into) const
{
    const std::size_t exercises = lesson_.exercises.size();
    into += "<h2>Students</h2>\n";
    // The last argument adds a heading, which the count at the end of each row below fills.
    table_per_exercise(into, lesson_, "students", "Students", "Student", "Solved");
    for (const Student& student : students_) {
        into += "<tr><th scope=\"row\">" + escaped(student.name) + "</th>";
        long long solved = 0;
        for (const Answer& answer : student.answers) {
            solved += answer.solved ? 1 : 0;
            cell(answer, into);
        }
        into += "<td class=\"n\">" + std::to_string(solved) + " of " + std::to_string(exercises) +
                "</td></tr>\n";
    }
    into += "</tbody>\n</table>\n</div>\n";
}

void HtmlLessonReport::write(std::string& into) const
{
    // Escaped once, here, because page_start puts the title in as it is.
    const std::string title = escaped(lesson_.title);
    page_start(into, "Class report: " + title);
    const std::size_t exercises = lesson_.exercises.size();
    into += "<p>" + plural(static_cast<long long>(students_.size()), "student", "students") + ", " +
            plural(static_cast<long long>(exercises), "exercise", "exercises") + " (lesson <code>" +
            escaped(lesson_.id) + "</code>, version " + escaped(lesson_.version) + ").</p>\n";
    Counts counts(exercises);
    // Has to run before faults_made, which would otherwise find empty counts and say that no
    // exercise had a fault.
    glance(counts, into);
    faults_made(counts, into);
    students_table(into);
    // A null pointer means no progress was given, and the page then has no such section.
    if (progress_ != nullptr) {
        append_progress_section(into, *progress_, lesson_, playground_);
    }
    page_end(into);
}

namespace {

// An answer a learner exported: a prediction as its text, beside the
// exercise's statement in predict mode; a statement as a link to its bytes.
void exported_answer(std::string& into, const Exercise& exercise, const std::string& answer,
                     std::string_view playground)
{
    PlaygroundRun run;
    // Right for a statement. For a prediction the answer is only text, so the exercise's own
    // statement takes its place below.
    run.bytes = answer;
    if (exercise.kind == ExerciseKind::predict) {
        into += "<span class=\"detail\">answered <q>" + escaped(answer) + "</q></span>";
        run.bytes = exercise.file;
        run.predict = true;
        if (exercise.question == Question::step) {
            run.step = exercise.step - 1;
        }
    }
    link(into, playground, playground_hash(run),
         exercise.kind == ExerciseKind::predict ? "the statement" : "the answer");
}

// Per exercise, over every export: how many learners solved it, and the
// tries and hints they used in all.
void progress_totals(std::string& into, const ProgressRead& progress, const Lesson& lesson)
{
    into +=
        "<table id=\"progress-totals\">\n<caption>Per exercise, over the exports</caption>\n"
        "<thead><tr><th scope=\"col\">Exercise</th><th scope=\"col\">Solved by</th><th "
        "scope=\"col\">Tries</th><th scope=\"col\">Hints used</th></tr></thead>\n<tbody>\n";
    for (const Exercise& exercise : lesson.exercises) {
        long long solved = 0;
        unsigned long long tries = 0;
        unsigned long long hints = 0;
        for (const LearnerProgress& learner : progress.learners) {
            for (const ExerciseProgress& row : learner.exercises) {
                // Matched by id, so a row for an exercise the lesson does not have is in none of
                // the sums.
                if (row.exercise == exercise.id) {
                    solved += row.solved ? 1 : 0;
                    tries += row.tries;
                    hints += row.hints_used;
                }
            }
        }
        into += "<tr data-exercise=\"" + escaped(exercise.id) + "\"><th scope=\"row\"><code>" +
                escaped(exercise.id) + "</code></th>";
        count_cell(into, "solved", solved);
        // These sums are unsigned, while count_cell takes a signed count, so the cells are written
        // out here with the same markup.
        into += "<td class=\"n\" data-count=\"tries\">" + std::to_string(tries) +
                "</td><td class=\"n\" data-count=\"hints\">" + std::to_string(hints) +
                "</td></tr>\n";
    }
    into += "</tbody>\n</table>\n";
}

}  // namespace

// Appends to a page already begun and does not end it; HtmlLessonReport::write calls it just
// before page_end.
void append_progress_section(std::string& into, const ProgressRead& progress, const Lesson& lesson,
                             std::string_view playground)
{
    into += "<h2>Learners&#39; own progress</h2>\n<p>" +
            plural(static_cast<long long>(progress.learners.size()), "export", "exports") +
            " of the page&#39;s progress: tries and hints used per exercise, and the answers "
            "exported.</p>\n";
    if (!progress.problems.empty()) {
        into += "<ul class=\"problems\">\n";
        for (const std::string& problem : progress.problems) {
            into += "<li>" + escaped(problem) + "</li>\n";
        }
        into += "</ul>\n";
    }
    progress_totals(into, progress, lesson);
    // The empty last argument means no extra heading, so the rows below end with their last
    // exercise.
    table_per_exercise(into, lesson, "progress", "Learners&#39; own progress", "Learner", "");
    for (const LearnerProgress& learner : progress.learners) {
        into += "<tr><th scope=\"row\">" + escaped(learner.learner) + "</th>";
        // Goes by the lesson's exercises, not the export's rows, so the cells stay under their
        // headings whatever the order or gaps in an export.
        for (const Exercise& exercise : lesson.exercises) {
            const auto row = std::find_if(
                learner.exercises.begin(), learner.exercises.end(),
                [&exercise](const ExerciseProgress& p) { return p.exercise == exercise.id; });
            if (row == learner.exercises.end()) {
                into +=
                    "<td class=\"none\" data-verdict=\"none\">\xE2\x80\x93 not in the "
                    "export</td>";
                // The cell above is already closed, and there is no row to read further.
                continue;
            }
            // Solved is tested first, so it holds even with no tries counted. The three branches
            // leave the cell open for the details and the answer that follow.
            if (row->solved) {
                into +=
                    "<td data-verdict=\"solved\"><span class=\"solved\">\xE2\x9C\x93 solved</span>";
            } else if (row->tries > 0) {
                into +=
                    "<td data-verdict=\"tried\"><span class=\"tried\">\xE2\x9C\x97 tried</span>";
            } else {
                into +=
                    "<td data-verdict=\"none\"><span class=\"none\">\xE2\x80\x93 not tried</span>";
            }
            into += "<span class=\"detail\">" +
                    plural(static_cast<long long>(row->tries), "try", "tries") + ", " +
                    plural(static_cast<long long>(row->hints_used), "hint", "hints") + "</span>";
            // Without an exported answer there is nothing to open, so the cell ends with its tries
            // and hints.
            if (!row->answer.empty()) {
                exported_answer(into, exercise, row->answer, playground);
            }
            into += "</td>";
        }
        into += "</tr>\n";
    }
    // Closes the body, table and region that table_per_exercise left open.
    into += "</tbody>\n</table>\n</div>\n";
}

}  // namespace kelvash
