// SPDX-License-Identifier: MIT
// libFuzzer target with an oracle. Every input is a tf.txt: each program of
// the table runs over it in process, from the initial state, its output
// captured; what it printed and what the run record says are compared with a
// small model of the language written here, apart from the core. Any
// difference prints the input and both answers and aborts, as does any
// sanitizer report.
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/programs.hpp"
#include "core/record.hpp"
#include "core/run.hpp"
#include "report/verdict.hpp"

namespace {

// ---------------------------------------------------------------- the model

constexpr std::size_t MOST = 99;  // characters a statement may hold
constexpr std::string_view KEYWORD = "printcal";

struct Model {
    bool too_long = false;    // more than 99 bytes: rejected, nothing scanned
    std::size_t length = 0;   // the text: the bytes before the first NUL
    bool keyword = false;     // the text begins with the keyword
    bool terminator = false;  // and ends with ';'
    bool accepted = false;
    bool scanned = false;  // the scan runs whenever the keyword is there
    std::size_t stop = 0;  // where the scan ends: the rightmost line feed, else 0
    bool stop_on_line_feed = false;
    std::size_t steps = 0;       // characters the scan stepped over
    std::uint32_t total = 0;     // of the numbers on the last line, modulo 2^32
    bool total_wrapped = false;  // their exact sum exceeds 2^31 - 1
    bool captured = false;       // the reset dump clears the table
    int digits = 0;              // in the whole text, for the token dump
    int operators = 0;
    int line_feeds = 0;
    bool null_line = false;  // the token dump meets a NUL after the text's own
    // Where each rejection lies: the first character that differs from the
    // keyword (the text's end when it stops short), the text's last character.
    std::size_t keyword_differs = 0;
    std::size_t last = 0;
};

bool is_digit(std::uint8_t c)
{
    return c >= '0' && c <= '9';
}

Model model(const std::uint8_t* data, std::size_t size)
{
    Model m;
    m.too_long = size > MOST;
    if (m.too_long) {
        return m;
    }
    // Beyond what the file holds, the text buffer is zero.
    const auto at = [&](std::size_t i) -> std::uint8_t { return i < size ? data[i] : 0; };
    while (at(m.length) != 0) {
        m.length += 1;
    }
    const std::string_view text(reinterpret_cast<const char*>(data), m.length);
    m.keyword = text.substr(0, KEYWORD.size()) == KEYWORD;
    while (m.keyword_differs < std::min(text.size(), KEYWORD.size()) &&
           text[m.keyword_differs] == KEYWORD[m.keyword_differs]) {
        m.keyword_differs += 1;
    }
    m.last = m.length > 0 ? m.length - 1 : 0;
    m.terminator = !text.empty() && text.back() == ';';
    m.accepted = m.keyword && m.terminator;

    for (const char c : text) {
        m.digits += is_digit(static_cast<std::uint8_t>(c)) ? 1 : 0;
        m.operators += std::string_view("+-*/").find(c) != std::string_view::npos ? 1 : 0;
        m.line_feeds += c == '\n' ? 1 : 0;
    }
    m.null_line = at(m.length + 1) == 0;

    m.scanned = m.keyword;
    if (!m.scanned) {
        return m;
    }
    const std::size_t line_feed = text.rfind('\n');
    m.stop_on_line_feed = line_feed != std::string_view::npos;
    m.stop = m.stop_on_line_feed ? line_feed : 0;
    m.steps = m.length - m.stop;

    // The last line's numbers, read left to right as decimals.
    constexpr std::uint64_t BIG = std::uint64_t{1} << 40;  // far past 2^31: enough to know
    std::uint32_t number = 0;
    std::uint64_t exact_number = 0;
    std::uint64_t exact_total = 0;
    const std::size_t line = m.stop_on_line_feed ? m.stop + 1 : 0;
    for (std::size_t i = line; i <= m.length; ++i) {
        const std::uint8_t c = at(i);
        if (i < m.length && is_digit(c)) {
            number = number * 10U + static_cast<std::uint32_t>(c - '0');
            exact_number = exact_number * 10 + static_cast<std::uint64_t>(c - '0');
            exact_number = exact_number < BIG ? exact_number : BIG;
        } else {
            m.total += number;
            exact_total = exact_total + exact_number < BIG ? exact_total + exact_number : BIG;
            number = 0;
            exact_number = 0;
        }
    }
    m.total_wrapped = exact_total > 0x7fffffff;

    const std::uint8_t after = at(m.steps);
    m.captured = m.accepted && (after == 0 || after == '\t' || after == '\n' || after == 0xff);
    return m;
}

// ------------------------------------------------------- running the core

// tf.txt is written for every input and opened by every program: in memory
// (/dev/shm) where there is such a place, as disk traffic would slow it down
// many times over.
char scratch[] = "/dev/shm/kelvash-fuzz-XXXXXX";
char scratch_on_disk[] = "/tmp/kelvash-fuzz-XXXXXX";
const char* scratch_dir = nullptr;
// Where the fuzzer was started: its own files (corpus, findings, inputs to
// replay) may be named relative to it, so each input's runs alone happen in
// the scratch folder.
char home[4096];

void enter(const char* dir)
{
    if (chdir(dir) != 0) {
        std::perror("fuzz: changing folder");
        std::abort();
    }
}

void remove_scratch()
{
    const std::string input = std::string(scratch_dir) + "/tf.txt";
    unlink(input.c_str());
    rmdir(scratch_dir);
}

void write_input(const std::uint8_t* data, std::size_t size)
{
    std::FILE* out = std::fopen("tf.txt", "wb");
    if (out == nullptr || std::fwrite(data, 1, size, out) != size || std::fclose(out) != 0) {
        std::perror("fuzz: writing tf.txt");
        std::abort();
    }
}

struct Run {
    int status = 0;
    std::string output;
};

// One program from the initial state over the tf.txt written, its output
// caught in memory, its record finished as a front end reads it. The scan's
// steps are kept as the playground keeps them, for the reset dump's run
// only: the console programs run without.
Run run(const kelvash::Program& program)
{
    const bool steps = std::string_view(program.name) == "reset";
    const kelvash::RunResult got =
        kelvash::run_over(program, kelvash::RunInput{}, {.steps = steps, .colours = true});
    return {got.status, std::string(got.printed)};
}

// ------------------------------------------------ reading what was printed

// The output less its colour sequences (ESC [ digits and semicolons m).
std::string without_colours(std::string_view text)
{
    std::string plain;
    plain.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\33' && i + 1 < text.size() && text[i + 1] == '[') {
            std::size_t j = i + 2;
            while (j < text.size() &&
                   (is_digit(static_cast<std::uint8_t>(text[j])) || text[j] == ';')) {
                ++j;
            }
            if (j < text.size() && text[j] == 'm') {
                i = j;
                continue;
            }
        }
        plain.push_back(text[i]);
    }
    return plain;
}

// The lines of a text; the last one is what follows its last line feed.
std::vector<std::string_view> lines_of(std::string_view text)
{
    std::vector<std::string_view> lines;
    lines.reserve(kelvash::TABLE_SLOTS + 8);
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) {
            return lines;
        }
        start = end + 1;
    }
}

int count(std::string_view text, std::string_view what)
{
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string_view::npos;
         at = text.find(what, at + 1)) {
        ++n;
    }
    return n;
}

std::string results_line(std::uint32_t total)
{
    return "results: " + std::to_string(static_cast<std::int32_t>(total));
}

// ------------------------------------------------------------- the checks

struct Checker {
    const std::uint8_t* data;
    std::size_t size;
    const char* program;
    const Run* got;

    void text_of_input() const
    {
        for (std::size_t i = 0; i < size; ++i) {
            const std::uint8_t c = data[i];
            if (c >= 0x20 && c < 0x7f && c != '\\') {
                std::fputc(c, stderr);
            } else {
                std::fprintf(stderr, "\\x%02x", c);
            }
        }
    }

    void same(const char* what, std::string_view expected, std::string_view actual) const
    {
        if (expected == actual) {
            return;
        }
        enter(home);  // for libFuzzer to save the input where it was asked to
        remove_scratch();
        std::fprintf(stderr,
                     "\nfuzz: kelvash's \"%s\" and the model differ on %s\n  input (%zu bytes): ",
                     program, what, size);
        text_of_input();
        const std::string& output = got->output;
        std::fprintf(stderr, "\n  model: %.*s\n  core:  %.*s\n--- output of the core\n%.*s\n---\n",
                     static_cast<int>(expected.size()), expected.data(),
                     static_cast<int>(actual.size()), actual.data(),
                     static_cast<int>(output.size()), output.data());
        std::abort();
    }

    void same_number(const char* what, long long expected, long long actual) const
    {
        if (expected != actual) {
            same(what, std::to_string(expected), std::to_string(actual));
        }
    }

    void same_flag(const char* what, bool expected, bool actual) const
    {
        same(what, expected ? "yes" : "no", actual ? "yes" : "no");
    }
};

// The verdicts every program that runs the statement reaches alike.
void check_verdicts(const Checker& check, const Model& m, const kelvash::RunRecord& r)
{
    check.same_number("the exit status", 0LL, check.got->status);
    check.same_flag("too long", m.too_long, r.too_long);
    check.same_flag("keyword missing", !m.too_long && !m.keyword, r.keyword_missing);
    check.same_flag("terminator missing", !m.too_long && !m.terminator, r.terminator_missing);
    check.same_flag("accepted", m.accepted, r.accepted);
    check.same_number("the total", static_cast<long long>(static_cast<std::int32_t>(m.total)),
                      r.total);
    check.same_number("bytes loaded", static_cast<long long>(check.size < MOST ? check.size : MOST),
                      r.loaded);
}

// A rejection's place as the model finds it in the file: its line and
// column, and the byte there (-1 past the end of the file).
void check_place(const Checker& check, const char* what, std::size_t position,
                 const kelvash::Place& got)
{
    long long line = 1;
    long long column = 1;
    for (std::size_t i = 0; i < position; ++i) {
        const bool line_feed = check.data[i] == '\n';
        line += line_feed ? 1 : 0;
        column = line_feed ? 1 : column + 1;
    }
    const std::string name(what);
    check.same_number((name + ": position").c_str(), static_cast<long long>(position),
                      got.position);
    check.same_number((name + ": line").c_str(), line, got.line);
    check.same_number((name + ": column").c_str(), column, got.column);
    check.same_number((name + ": byte").c_str(),
                      position < check.size ? check.data[position] : -1LL, got.byte);
}

// kelvash-check's verdict and total: accepted exactly when the program
// rejected nothing (the token dump rejects only a text too long), and as
// expected with --expect-total of the model's total exactly then.
void check_checker(const Checker& check, const Model& m, bool tokens)
{
    const kelvash::RunRecord& r = kelvash::run_record;
    const bool accepted = tokens ? !m.too_long : m.accepted;
    const kelvash::Verdict verdict = kelvash::verdict();
    check.same("kelvash-check's verdict", accepted ? "accepted" : "rejected",
               verdict == kelvash::Verdict::accepted   ? "accepted"
               : verdict == kelvash::Verdict::rejected ? "rejected"
                                                       : "unreadable");
    const auto total = static_cast<std::int32_t>(m.total);
    if (!tokens) {
        check.same_flag("kelvash-check --expect-total", accepted,
                        kelvash::as_expected(verdict, r.total, {kelvash::Expect::total, total}));
    }
    check.same_flag("kelvash-check --expect=rejected", !accepted,
                    kelvash::as_expected(verdict, r.total, {kelvash::Expect::rejected, 0}));
    if (m.too_long) {
        check_place(check, "the 100th character", MOST, r.too_long_at);
        return;
    }
    if (!tokens && !m.keyword) {
        check_place(check, "the keyword's first difference", m.keyword_differs, r.keyword_at);
    }
    if (!tokens && !m.terminator) {
        check_place(check, "the last character", m.last, r.terminator_at);
    }
}

// kelvash: the last line of the output is the total, and only when accepted.
void check_run(const Checker& check, const Model& m)
{
    check_verdicts(check, m, kelvash::run_record);
    const std::string plain = without_colours(check.got->output);
    const std::string_view last = lines_of(plain).back();
    check.same("the last line", m.accepted ? results_line(m.total) : "(no total)",
               last.starts_with("results: ") ? last : "(no total)");
}

// kelvash-debug reset: the total when accepted, the table's 100 slots, which
// add up to the total unless the dump cleared them.
void check_reset(const Checker& check, const Model& m)
{
    const kelvash::RunRecord& r = kelvash::run_record;
    check_verdicts(check, m, r);
    check.same_flag("the scan ran", m.scanned, r.scanned);
    if (m.scanned) {
        check.same_number("scan steps", static_cast<long long>(m.steps), r.step_count);
        check.same_number("where the scan stopped", static_cast<long long>(m.stop),
                          r.stop_position);
        check.same_flag("stopped on a line feed", m.stop_on_line_feed,
                        r.stop == kelvash::Stop::line_feed);
        check.same_flag("the total wrapped", m.total_wrapped, r.total_wrapped);
    }

    // From the end: the table, the line saying it was cleared, the total.
    const std::string plain = without_colours(check.got->output);
    const std::vector<std::string_view> lines = lines_of(plain);
    constexpr std::size_t SLOTS = kelvash::TABLE_SLOTS;
    check.same("the output's end", "", lines.back());
    // At least a line before the table, two when it was cleared.
    const std::size_t least = SLOTS + (m.captured ? 2 : 1) + 1;
    if (lines.size() < least) {
        check.same_number("the number of lines", static_cast<long long>(least),
                          static_cast<long long>(lines.size()));
    }
    std::uint32_t table = 0;
    const std::size_t first = lines.size() - 1 - SLOTS;
    for (std::size_t i = first; i < first + SLOTS; ++i) {
        const std::string_view line = lines[i];
        constexpr std::string_view label = "after reset: ";
        int slot = 0;
        const char* const end = line.data() + line.size();
        const auto [ptr, error] =
            std::from_chars(line.data() + std::min(label.size(), line.size()), end, slot);
        check.same("a table line", "after reset: <number>",
                   line.starts_with(label) && error == std::errc{} && ptr == end
                       ? "after reset: <number>"
                       : line);
        table += static_cast<std::uint32_t>(slot);
    }
    const bool captured = lines[first - 1] == "captured flag~";
    check.same_flag("the table was cleared", m.captured, captured);
    check.same_number("the table's sum", m.captured ? 0LL : static_cast<std::int32_t>(m.total),
                      static_cast<std::int32_t>(table));
    const std::string_view before = lines[first - 1 - (captured ? 1 : 0)];
    check.same("the total line", m.accepted ? results_line(m.total) : "(no total)",
               before.starts_with("results: ") ? before : "(no total)");
}

// kelvash-debug tokens: a line per digit, operator and line feed, then the
// end of the text and OUT; a too long file gets only its error.
void check_tokens(const Checker& check, const Model& m)
{
    const std::string& out = check.got->output;
    check.same_number("the exit status", 0LL, check.got->status);
    check.same_flag("too long", m.too_long, kelvash::run_record.too_long);
    check.same_flag("accepted", false, kelvash::run_record.accepted);
    check.same_number("number tokens", m.too_long ? 0 : m.digits, count(out, "NUMBER TOKEN: "));
    check.same_number("operation tokens", m.too_long ? 0 : m.operators,
                      count(out, "OPERATION TOKEN: "));
    check.same_number("newline tokens", m.too_long ? 0 : m.line_feeds,
                      count(out, "WHITESPACE TOKEN: NEWLINE"));
    check.same_flag("the end-of-text line", !m.too_long && m.null_line,
                    count(out, "AFTER TOKEN TO FIND NULL: NULL") == 1);
    const std::string plain = without_colours(out);
    const std::vector<std::string_view> lines = lines_of(plain);
    check.same(
        "the last line",
        m.too_long ? "Error: statement too long: 'tf.txt' holds more than 99 characters!" : "OUT",
        lines.size() >= 2 ? lines.rbegin()[1] : "(none)");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/)
{
    // A scratch folder of its own for tf.txt; nothing may reach the real
    // standard output, which libFuzzer shares.
    scratch_dir = mkdtemp(scratch);
    if (scratch_dir == nullptr) {
        scratch_dir = mkdtemp(scratch_on_disk);
    }
    if (scratch_dir == nullptr || getcwd(home, sizeof home) == nullptr ||
        std::freopen("/dev/null", "w", stdout) == nullptr) {
        std::perror("fuzz: setting up");
        std::abort();
    }
    std::atexit(remove_scratch);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    enter(scratch_dir);
    write_input(data, size);
    const Model m = model(data, size);
    for (const kelvash::Program& program : kelvash::programs()) {
        const std::string_view name = program.name;
        const Run got = run(program);
        const Checker check{data, size, program.name, &got};
        check_checker(check, m, name == "tokens");
        if (name == "run") {
            check_run(check, m);
        } else if (name == "reset") {
            check_reset(check, m);
        } else if (name == "tokens") {
            check_tokens(check, m);
        } else {
            check.same_number("the exit status", 0LL, got.status);
        }
    }
    enter(home);
    return 0;
}
