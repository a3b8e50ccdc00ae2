// SPDX-License-Identifier: MIT
// kelvash-check: runs a program of the table over many inputs in one process
// and tells for each whether it was accepted, where it was rejected and why,
// as compiler-style diagnostics or as JSON Lines, with an exit status that a
// script can test. The runs' own output is kept in memory, never shown.
#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "console.hpp"
#include "input.hpp"
#include "output.hpp"
#include "programs.hpp"
#include "record.hpp"
#include "record_json.hpp"
#include "state.hpp"
#include "verdict.hpp"

#ifndef KELVASH_VERSION
#define KELVASH_VERSION "unknown"
#endif

namespace {

using namespace kelvash;

constexpr const char* PROGRAM = "kelvash-check";
constexpr const char* USAGE = "usage: kelvash-check [OPTIONS] [PATH...]\n";
constexpr std::string_view KEYWORD = "printcal";

// ------------------------------------------------------------- the writer

// The checker's own standard output, through stdio; the first failed write
// is kept to be told at exit.
int write_failure = 0;

void out(std::string_view text)
{
    if (!text.empty() && std::fwrite(text.data(), 1, text.size(), stdout) != text.size() &&
        write_failure == 0) {
        write_failure = errno != 0 ? errno : EIO;
    }
}

void out_number(long long value)
{
    char digits[24];
    const auto* const end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out(std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

// Colours of the diagnostics, as compilers use them.
bool colours = false;
constexpr std::string_view BOLD = "\33[1m";
constexpr std::string_view ERROR_COLOUR = "\33[1;31m";
constexpr std::string_view CARET_COLOUR = "\33[1;32m";
constexpr std::string_view HINT_COLOUR = "\33[1;36m";
constexpr std::string_view PLAIN = "\33[0m";

void colour(std::string_view sequence)
{
    if (colours) {
        out(sequence);
    }
}

// ------------------------------------------------------------ the options

enum class ColourChoice { automatic, always, never };

struct Options {
    const Program* program = nullptr;
    bool json = false;
    bool steps = false;
    ColourChoice colour = ColourChoice::automatic;
    Expectation expected;
    const char* files_from = nullptr;
};

bool starts_with(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

bool parse_total(std::string_view text, int& total)
{
    long long value = 0;
    const char* const end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc{} || ptr != end || value < -2147483648LL || value > 2147483647LL) {
        return false;
    }
    total = static_cast<int>(value);
    return true;
}

int usage_error(std::string_view problem)
{
    std::fputs(PROGRAM, stderr);
    std::fputs(": ", stderr);
    std::fwrite(problem.data(), 1, problem.size(), stderr);
    std::fputs("\n", stderr);
    std::fputs(USAGE, stderr);
    std::fputs("Try 'kelvash-check --help' for more.\n", stderr);
    return 2;
}

// An option is any argument that starts with '-', up to a "--" of its own;
// "-" alone is standard input.
bool is_option(std::string_view arg)
{
    return starts_with(arg, "-") && arg != "-" && arg != "--";
}

std::string parse_colour(std::string_view value, bool has_value, Options& options)
{
    if (!has_value || value == "always") {
        options.colour = ColourChoice::always;
    } else if (value == "never") {
        options.colour = ColourChoice::never;
    } else if (value == "auto") {
        options.colour = ColourChoice::automatic;
    } else {
        return "--color takes auto, always or never, not '" + std::string(value) + "'";
    }
    return {};
}

std::string parse_expect(std::string_view name, std::string_view value, Options& options,
                         bool& expect_given)
{
    if (expect_given) {
        return "only one of --expect and --expect-total";
    }
    expect_given = true;
    if (name == "--expect-total") {
        options.expected.expect = Expect::total;
        if (!parse_total(value, options.expected.total)) {
            return "--expect-total takes a 32-bit integer, not '" + std::string(value) + "'";
        }
    } else if (value == "accepted") {
        options.expected.expect = Expect::accepted;
    } else if (value == "rejected") {
        options.expected.expect = Expect::rejected;
    } else {
        return "--expect takes accepted or rejected, not '" + std::string(value) + "'";
    }
    return {};
}

// Reads one option into `options`. Returns the problem, or empty when it is
// a good one.
std::string parse_option(std::string_view arg, Options& options, bool& expect_given)
{
    const std::size_t equals = arg.find('=');
    const std::string_view name = arg.substr(0, equals);
    const bool has_value = equals != std::string_view::npos;
    const std::string_view value = has_value ? arg.substr(equals + 1) : std::string_view();
    if (name == "--json" && !has_value) {
        options.json = true;
    } else if (name == "--steps" && !has_value) {
        options.steps = true;
    } else if (name == "--color" || name == "--colour") {
        return parse_colour(value, has_value, options);
    } else if (name == "--program" && has_value) {
        options.program = find_program(value);
        if (options.program == nullptr) {
            return "no program named '" + std::string(value) + "' (run, tokens or reset)";
        }
    } else if ((name == "--expect" || name == "--expect-total") && has_value) {
        return parse_expect(name, value, options, expect_given);
    } else if (name == "--files-from" && has_value && !value.empty()) {
        options.files_from = value.data();
    } else {
        return "unknown option '" + std::string(arg) + "'";
    }
    return {};
}

// ------------------------------------------------------------ the input

// What one input came to.
struct Checked {
    const Program* program = nullptr;
    std::string_view shown;  // the path as the diagnostics name it
    bool from_folder = false;
    int status = 0;  // of the program, as kelvash would exit
    bool unreadable = false;
    bool rejected = false;
    std::string_view printed;  // the run's output, as kelvash would write it
};

bool is_folder(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The file of an input: a folder's tf.txt, joined with the separator that
// the path itself uses.
void file_of(std::string_view arg, std::string& file, bool& from_folder)
{
    file.assign(arg);
    from_folder = is_folder(file);
    if (!from_folder) {
        return;
    }
    char separator = '/';
#ifdef _WIN32
    if (arg.find('\\') != std::string_view::npos) {
        separator = '\\';
    }
#endif
    if (!file.empty() && file.back() != '/' && file.back() != separator) {
        file.push_back(separator);
    }
    file.append("tf.txt");
}

// ---------------------------------------------------- text diagnostics

// A byte as a diagnostic names it.
std::string describe(int byte)
{
    switch (byte) {
        case -1:
            return "the end of the file";
        case 0:
            return "a NUL byte";
        case '\n':
            return "a line feed";
        case '\r':
            return "a carriage return";
        case '\t':
            return "a tab";
        case ' ':
            return "a space";
        default:
            break;
    }
    if (byte > 0x20 && byte < 0x7f) {
        return std::string("'") + static_cast<char>(byte) + "'";
    }
    static constexpr char hex[] = "0123456789ABCDEF";
    const auto value = static_cast<unsigned>(byte);
    return std::string("the byte 0x") + hex[(value >> 4U) & 0xFU] + hex[value & 0xFU];
}

// The loaded bytes, and for a text too long the 100th that was read.
struct Loaded {
    const char* bytes;
    int size;
    int extra = -1;  // the byte after them, or -1

    int at(int i) const
    {
        if (i >= 0 && i < size) {
            return static_cast<unsigned char>(bytes[i]);
        }
        return i == size ? extra : -1;
    }
    int count() const
    {
        return extra >= 0 ? size + 1 : size;
    }
};

Loaded loaded_text()
{
    Loaded text{state.get_value, run_record.loaded};
    if (run_record.too_long) {
        text.extra = run_record.too_long_at.byte;
    }
    return text;
}

bool printable(int byte)
{
    return byte >= 0x20 && byte < 0x7f;
}

// The statement's line that holds the place, and a caret under its column.
// A byte that a terminal would not show as one character is written \xHH.
void show_line(const Loaded& text, const Place& place)
{
    const int start = place.position - (place.column - 1);
    int end = start;
    while (end < text.count() && text.at(end) != '\n') {
        end += 1;
    }
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string line;
    std::string under;
    for (int i = start; i < end; ++i) {
        const int byte = text.at(i);
        std::string_view pad = " ";
        if (byte == '\t') {
            line.push_back('\t');
            pad = "\t";
        } else if (printable(byte)) {
            line.push_back(static_cast<char>(byte));
        } else {
            const auto value = static_cast<unsigned>(byte);
            line += "\\x";
            line.push_back(hex[(value >> 4U) & 0xFU]);
            line.push_back(hex[value & 0xFU]);
            pad = "    ";
        }
        if (i < place.position) {
            under += pad;
        }
    }
    char gutter[16];
    std::snprintf(gutter, sizeof gutter, "%5d | ", place.line);
    out(gutter);
    out(line);
    out("\n      | ");
    out(under);
    colour(CARET_COLOUR);
    out("^");
    colour(PLAIN);
    out("\n");
}

void locus(std::string_view shown, const Place* place)
{
    colour(BOLD);
    out(shown);
    if (place != nullptr) {
        out(":");
        out_number(place->line);
        out(":");
        out_number(place->column);
    }
    out(":");
    colour(PLAIN);
    out(" ");
}

void error_line(std::string_view shown, const Place* place, std::string_view message)
{
    locus(shown, place);
    colour(ERROR_COLOUR);
    out("error:");
    colour(PLAIN);
    out(" ");
    out(message);
    out("\n");
}

void hint(std::string_view text)
{
    colour(HINT_COLOUR);
    out("hint:");
    colour(PLAIN);
    out(" ");
    out(text);
    out("\n");
}

bool starts_with_bytes(const Loaded& text, std::string_view prefix)
{
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (text.at(static_cast<int>(i)) != static_cast<unsigned char>(prefix[i])) {
            return false;
        }
    }
    return true;
}

// What wrote a file that does not start with plain text, if it tells.
const char* encoding_hint(const Loaded& text)
{
    if (starts_with_bytes(text, "\xEF\xBB\xBF")) {
        return "the file starts with a UTF-8 byte-order mark (EF BB BF), as Notepad's \"UTF-8 "
               "with BOM\" and PowerShell's Out-File -Encoding utf8 write it; save it as UTF-8 "
               "without a BOM";
    }
    if (starts_with_bytes(text, "\xFF\xFE") || starts_with_bytes(text, "\xFE\xFF")) {
        return "the file is UTF-16, as PowerShell 5.1's > and Out-File write it; save it as "
               "UTF-8 without a BOM, or in PowerShell: Set-Content tf.txt 'printcal([12+3]);' "
               "-NoNewline -Encoding ascii";
    }
    return nullptr;
}

std::string where(const Place& place)
{
    return "line " + std::to_string(place.line) + ", column " + std::to_string(place.column);
}

void keyword_hint(const Loaded& text)
{
    const Place& place = run_record.keyword_at;
    if (text.size == 0) {
        hint("the file is empty; a statement looks like printcal([12+3]);");
    } else if (const char* encoding = encoding_hint(text)) {
        hint(encoding);
    } else if (place.byte == -1) {
        hint("the file ends there; the statement must begin with \"printcal\"");
    } else if (place.byte == 0) {
        hint(
            "a NUL byte ends the text there (a file saved as UTF-16 has one after every "
            "letter: save it as UTF-8 or ASCII)");
    } else {
        const auto index = static_cast<std::size_t>(place.position);
        hint("the first character that differs from \"printcal\" is " + describe(place.byte) +
             ", where " + describe(static_cast<unsigned char>(KEYWORD[index])) + " belongs");
    }
}

// The statement as a shell can give it to printf: only when no byte of it
// needs quoting or escaping.
bool plain_statement(const Loaded& text, int length)
{
    for (int i = 0; i < length; ++i) {
        const int byte = text.at(i);
        if (!printable(byte) || byte == '\'' || byte == '\\' || byte == '%') {
            return false;
        }
    }
    return length > 0;
}

// The file named in a command of a hint: the one checked when no shell
// would need it quoted, else tf.txt.
std::string_view command_file(std::string_view shown)
{
    if (shown.empty() || shown.front() == '-') {
        return "tf.txt";
    }
#ifdef _WIN32
    constexpr std::string_view separators = "/\\";
#else
    constexpr std::string_view separators = "/";
#endif
    for (const char c : shown) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-' ||
                           separators.find(c) != std::string_view::npos;
        if (!plain) {
            return "tf.txt";
        }
    }
    return shown;
}

void line_end_hint(const Loaded& text, std::string_view file, int statement_length,
                   const char* what)
{
    std::string message = "the ';' is there, but ";
    message += what;
    message += " follows it (an editor adds one at the end of a file); ";
    message += "write the file without it";
    if (plain_statement(text, statement_length)) {
        const std::string statement(text.bytes, static_cast<std::size_t>(statement_length));
#ifdef _WIN32
        message += ", in PowerShell: Set-Content " + std::string(file) + " '" + statement +
                   "' -NoNewline -Encoding ascii";
#else
        message += ": printf '" + statement + "' > " + std::string(file);
#endif
    } else {
        message += ", with printf rather than echo";
    }
    hint(message);
}

void terminator_hint(const Loaded& text, std::string_view file)
{
    const Place& place = run_record.terminator_at;
    const int length = run_record.length;
    const auto before = [&](int back) { return text.at(length - 1 - back); };
    if (text.size == 0) {
        hint("the file is empty; a statement ends with ';'");
    } else if (length == 0) {
        hint("the file starts with a NUL byte, which ends the text at once");
    } else if (place.byte == '\n' && before(1) == ';') {
        line_end_hint(text, file, length - 1, "a line feed");
    } else if (place.byte == '\n' && before(1) == '\r' && before(2) == ';') {
        line_end_hint(text, file, length - 2,
                      "a Windows line end (a carriage return and a line feed)");
    } else if (run_record.loaded > length) {
        hint("a NUL byte at " + where(place_of(length, 0)) +
             " ends the text; nothing after it is read");
    } else {
        hint("the last character is " + describe(place.byte) + "; the statement must end with ';'");
    }
}

void report_text(const Checked& checked)
{
    const Loaded text = loaded_text();
    if (checked.unreadable) {
        const char* what = run_record.cannot_open ? "cannot open: " : "cannot read: ";
        error_line(checked.shown, nullptr,
                   std::string(what) + std::strerror(run_record.error_number));
        if (checked.from_folder && run_record.cannot_open) {
            hint("a folder is read through the tf.txt in it");
        }
        return;
    }
    if (run_record.too_long) {
        const Place& place = run_record.too_long_at;
        error_line(checked.shown, &place, "the statement is longer than 99 characters");
        show_line(text, place);
        hint("the 100th character, " + describe(place.byte) + ", is at " + where(place) +
             "; at most 99 are read");
    }
    if (run_record.keyword_missing) {
        error_line(checked.shown, &run_record.keyword_at,
                   "the statement does not begin with \"printcal\"");
        show_line(text, run_record.keyword_at);
        keyword_hint(text);
    }
    if (run_record.terminator_missing) {
        error_line(checked.shown, &run_record.terminator_at, "the statement does not end with ';'");
        show_line(text, run_record.terminator_at);
        terminator_hint(text, command_file(checked.shown));
    }
    if (!checked.rejected) {
        locus(checked.shown, nullptr);
        // The token dump has no total; the others print one when they accept.
        if (checked.program == find_program("tokens")) {
            out("ok\n");
        } else {
            out("results: ");
            out_number(run_record.total);
            out("\n");
        }
    }
}

// ------------------------------------------------------------ JSON Lines

// The length of the well-formed UTF-8 sequence at `i`, or 0 when there is
// none: a stray continuation byte, an overlong form, a surrogate, or a code
// point past U+10FFFF.
std::size_t utf8_length(std::string_view text, std::size_t i)
{
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t more = 0;
    unsigned low = 0x80;
    unsigned high = 0xBF;
    if (lead < 0x80) {
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        more = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        more = 2;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        more = 3;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (text.size() - i <= more) {
        return 0;
    }
    for (std::size_t k = 1; k <= more; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if (next < (k == 1 ? low : 0x80U) || next > (k == 1 ? high : 0xBFU)) {
            return 0;
        }
    }
    return more + 1;
}

bool valid_utf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = utf8_length(text, i);
        if (length == 0) {
            return false;
        }
        i += length;
    }
    return true;
}

// `text` as well-formed UTF-8, for a JSON string: a byte that is not part of
// a well-formed sequence becomes U+FFFD, as a path need not be text.
void as_utf8(std::string_view text, std::string& into)
{
    into.clear();
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = utf8_length(text, i);
        if (length == 0) {
            into += "\xEF\xBF\xBD";
            i += 1;
        } else {
            into += text.substr(i, length);
            i += length;
        }
    }
}

void as_base64(std::string_view bytes, std::string& into)
{
    static constexpr char digits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    into.clear();
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t left = bytes.size() - i;
        unsigned value = static_cast<unsigned char>(bytes[i]) << 16U;
        if (left > 1) {
            value |= static_cast<unsigned char>(bytes[i + 1]) << 8U;
        }
        if (left > 2) {
            value |= static_cast<unsigned char>(bytes[i + 2]);
        }
        into.push_back(digits[(value >> 18U) & 63U]);
        into.push_back(digits[(value >> 12U) & 63U]);
        into.push_back(left > 1 ? digits[(value >> 6U) & 63U] : '=');
        into.push_back(left > 2 ? digits[value & 63U] : '=');
    }
}

// One line of JSON: the path, the record of the run as the playground gets
// it, and what the run printed. Its buffers are kept from input to input.
void report_json(const Checked& checked, std::string_view arg)
{
    static char buffer[1 << 17];  // the longest record with its output is about 60 KB
    static std::string path;
    static std::string base64;
    as_utf8(arg == "-" ? arg : checked.shown, path);
    as_base64(checked.printed, base64);
    JsonWriter json{buffer};
    json.begin_object();
    json.field("path", std::string_view(path));
    write_record(json, checked.program->name, checked.status);
    json.field("stdout_base64", std::string_view(base64));
    if (valid_utf8(checked.printed)) {
        json.field("stdout", checked.printed);
    }
    json.end_object();
    if (json.failed()) {
        JsonWriter error{buffer};
        error.begin_object();
        error.field("path", std::string_view(path));
        error.field("error", "the record does not fit in its buffer");
        error.end_object();
        out(error.text());
    } else {
        out(json.text());
    }
    out("\n");
}

// ------------------------------------------------------------ the run

struct Run {
    const Options& options;
    bool run_colours;    // of the runs' output: as kelvash writes to a file
    std::string file;    // reused from input to input
    bool wanted = true;  // every input so far is as --expect asks
};

void check(Run& run, std::string_view arg)
{
    Checked checked;
    checked.program = run.options.program;
    reset_state();
    keep_scan_steps(run.options.steps);
    if (arg == "-") {
        checked.shown = "<stdin>";
        input_from_standard_input();
    } else {
        file_of(arg, run.file, checked.from_folder);
        checked.shown = run.file;
        input_from_file(run.file.c_str());
    }
    output_to_memory();
    output_colours(run.run_colours);
    checked.status = checked.program->run();
    checked.printed = output_held();
    input_from_file(INPUT_FILE);

    const Verdict found = verdict();
    checked.unreadable = found == Verdict::unreadable;
    checked.rejected = found != Verdict::accepted;
    run.wanted = run.wanted && as_expected(found, run_record.total, run.options.expected);
    if (run.options.json) {
        report_json(checked, arg);
    } else {
        report_text(checked);
    }
}

// Paths one a line, from a file or "-" for standard input; a CR before the
// line feed is not part of the path.
bool check_listed(Run& run, const char* list)
{
    const bool from_stdin = std::strcmp(list, "-") == 0;
    std::FILE* in = from_stdin ? stdin : std::fopen(list, "r");
    if (in == nullptr) {
        std::fprintf(stderr, "%s: cannot open '%s': %s\n", PROGRAM, list, std::strerror(errno));
        return false;
    }
    std::string line;
    for (int c = std::getc(in);; c = std::getc(in)) {
        if (c == EOF || c == '\n') {
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            if (!line.empty()) {
                check(run, line);
            }
            line.clear();
            if (c == EOF) {
                break;
            }
        } else {
            line.push_back(static_cast<char>(c));
        }
    }
    const bool read = std::ferror(in) == 0;
    if (!read) {
        std::fprintf(stderr, "%s: cannot read '%s'\n", PROGRAM, list);
    }
    if (!from_stdin) {
        std::fclose(in);
    }
    return read;
}

bool colours_wanted(ColourChoice choice)
{
    if (choice != ColourChoice::automatic) {
        return choice == ColourChoice::always;
    }
    const ConsoleRules rules =
        console_rules(stdout_is_terminal(), std::getenv("TERM"), std::getenv("NO_COLOR"));
    // Emacs runs M-x compile on a terminal of its own whose TERM is the
    // user's, and compilation-mode reads a coloured file name as part of it.
    return stdout_is_terminal() && rules.colours && std::getenv("INSIDE_EMACS") == nullptr;
}

int help()
{
    out(USAGE);
    out("\n"
        "Runs each PATH as kelvash runs tf.txt, in one process, and tells whether it was\n"
        "accepted, or where and why it was rejected. A PATH is a file, a folder (its\n"
        "tf.txt) or - (standard input); with none, ./tf.txt.\n"
        "\n"
        "  --json                 one JSON object per input (JSON Lines)\n"
        "  --steps                with --json, the steps of the number scan too\n"
        "  --program=NAME         run, tokens or reset (default: run)\n"
        "  --expect=accepted      status 0 only when every input is accepted (default)\n"
        "  --expect=rejected      status 0 only when every input is rejected\n"
        "  --expect-total=N       status 0 only when every input is accepted with total N\n"
        "  --files-from=FILE      also check the paths listed in FILE, one a line (- for\n"
        "                         standard input)\n"
        "  --color=WHEN           auto (default: on a terminal), always or never\n"
        "  --help                 print this help and exit\n"
        "  --version              print the version and exit\n"
        "\n"
        "Exit status: 0 as expected, 1 otherwise or when an input could not be read,\n"
        "2 for a usage error. NO_COLOR set and not empty turns colours off.\n");
    return 0;
}

// At exit: what could not be written is told on standard error.
int finish(int status)
{
    errno = 0;
    if (std::fflush(stdout) != 0 && write_failure == 0) {
        write_failure = errno != 0 ? errno : EIO;
    }
    if (std::ferror(stdout) != 0 && write_failure == 0) {
        write_failure = EIO;
    }
    errno = 0;
    if (std::fclose(stdout) != 0 && write_failure == 0) {
        write_failure = errno != 0 ? errno : EIO;
    }
    if (write_failure == 0) {
        return status;
    }
    std::fprintf(stderr, "%s: write error: %s\n", PROGRAM, std::strerror(write_failure));
    return 1;
}

// Reads the options, wherever they stand among the paths. Returns the exit
// status when the program ends here (help, version, a usage error), else -1.
int parse_arguments(int argc, char** argv, Options& options, bool& paths_given)
{
    bool expect_given = false;
    bool options_end = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (!options_end && arg == "--") {
            options_end = true;
            continue;
        }
        if (options_end || !is_option(arg)) {
            paths_given = true;
            continue;
        }
        if (arg == "--version") {
            out(PROGRAM);
            out(" " KELVASH_VERSION "\n");
            return finish(0);
        }
        if (arg == "--help") {
            return finish(help());
        }
        const std::string problem = parse_option(arg, options, expect_given);
        if (!problem.empty()) {
            return usage_error(problem);
        }
    }
    if (options.steps && !options.json) {
        return usage_error("--steps goes with --json");
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv)
{
    output_prepare();
    Options options;
    options.program = &programs().front();
    bool paths_given = false;
    const int ended = parse_arguments(argc, argv, options, paths_given);
    if (ended >= 0) {
        return ended;
    }
    // Thousands of inputs make many short lines: fewer, larger writes, but
    // a terminal sees each line as it comes.
    static char stdout_buffer[1 << 16];
    std::setvbuf(stdout, stdout_buffer, stdout_is_terminal() ? _IOLBF : _IOFBF,
                 sizeof stdout_buffer);
    colours = !options.json && colours_wanted(options.colour);
    // A console that would show the sequences as text gets none, unless asked.
    if (colours && !enable_terminal_colours() && options.colour == ColourChoice::automatic) {
        colours = false;
    }
    const ConsoleRules file_rules = console_rules(false, nullptr, std::getenv("NO_COLOR"));
    Run run{options, file_rules.colours, {}};

    bool options_end = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (!options_end && arg == "--") {
            options_end = true;
        } else if (options_end || !is_option(arg)) {
            check(run, arg);
        }
    }
    bool lists_read = true;
    if (options.files_from != nullptr) {
        lists_read = check_listed(run, options.files_from);
    } else if (!paths_given) {
        check(run, "tf.txt");
    }
    return finish(lists_read && run.wanted ? 0 : 1);
}
