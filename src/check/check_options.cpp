// SPDX-License-Identifier: MIT
#include "check/check_options.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>

#include "report/path_text.hpp"

namespace kelvash {

// Turns argv into a CheckOptions and a CommandLine saying what to do next. Reader::read walks the
// arguments once: paths are stored as they come, and an option goes through find_spec, which
// matches it to the SPECS table, then Reader::option, which finds its value, then Reader::take,
// which stores it. Rules that join several options are checked after the walk, so the order of
// options does not matter to them. The first failure sets the problem text and ends the reading.
// Paths and names are kept as pointers into argv, so argv must outlive the options.
const char* const CHECK_USAGE = "usage: kelvash-check [OPTIONS] [PATH...]\n";

// The options and words listed here are written again in SPECS, in the word tables and in some
// messages below. Nothing ties these copies together, so a new option or word has to be added to
// each of them by hand.
const char* const CHECK_HELP =
    "\n"
    "Runs each PATH as kelvash runs tf.txt, in one process, and tells whether it was\n"
    "accepted, or where and why it was rejected. A PATH is a file, a folder (its\n"
    "tf.txt) or - (standard input); with none, ./tf.txt.\n"
    "\n"
    "  --json                 one JSON object per input (JSON Lines); the same as\n"
    "                         --format=json\n"
    "  --format=FORMAT        text (default), json, github: GitHub Actions\n"
    "                         workflow commands (::error file=...) with the hints,\n"
    "                         or sarif: one SARIF 2.1.0 log of every input, for\n"
    "                         code scanning, or html: one self-contained page, a\n"
    "                         class report; with --lesson, text, json, csv,\n"
    "                         gradescope or html\n"
    "  --playground=URL       the playground the html report links to (default:\n"
    "                         kelvash-playground.html of the package)\n"
    "  --summary              at the end, on standard error, how many inputs were\n"
    "                         checked, accepted, rejected and unreadable\n"
    "  --steps                with --json, the steps of the number scan too\n"
    "  --program=NAME         run, tokens or reset (default: run)\n"
    "  --expect=accepted      status 0 only when every input is accepted (default)\n"
    "  --expect=rejected      status 0 only when every input is rejected\n"
    "  --expect-total=N       status 0 only when every input is accepted with total N\n"
    "  --files-from=FILE      also check the paths listed in FILE, one a line (- for\n"
    "                         standard input)\n"
    "  --files0-from=FILE     also check the paths in FILE, each ended by a NUL, as\n"
    "                         find -print0 writes them (- for standard input)\n"
    "  --lesson=FILE          grade each PATH, a student's folder, against the lesson\n"
    "                         FILE (docs/lessons.md); alone, check the lesson.\n"
    "                         --format=gradescope: results.json of one folder\n"
    "  --progress=FOLDER      with --lesson, the learners' own progress too: the\n"
    "                         playground's exports in FOLDER, a .json or .csv file\n"
    "                         per learner, for --format=html (never shortened:\n"
    "                         --prog is --program)\n"
    "  --follow-links         read a folder's tf.txt, or a student's answer, that is\n"
    "                         a link to a file outside the folder (by default it is\n"
    "                         refused: link-outside-folder)\n"
    "  --color=WHEN           auto (default: on a terminal), always or never\n"
    "                         (also spelt --colour)\n"
    "  --column-unit=UNIT     count columns in bytes (byte, the default), in\n"
    "                         characters (char) or in screen columns (display)\n"
    "  --lsp                  serve an editor as a language server on standard input\n"
    "                         and output (alone, with no other argument)\n"
    "  --help                 print this help and exit\n"
    "  --version              print the version and exit\n"
    "\n"
    "An option's value follows an '=' or comes as the next argument (--program=run\n"
    "or --program run; --color takes its value only after '='). A long option may\n"
    "be shortened to any start that no other option shares (--prog tokens). An\n"
    "option given twice counts once when both ask the same; every list is read, in\n"
    "order, after the paths. Past a few thousand paths, give them in a list.\n"
    "\n"
    "Exit status: 0 as expected, 1 otherwise or when an input or a list could not\n"
    "be read, 2 for a usage error. NO_COLOR set and not empty turns colours off.\n";

namespace {

// What an option asks, apart from how it is spelt: --color and --colour share one Id, which lets
// find_spec treat them as a single option when a shortened name matches both.
enum class Id {
    json,
    format,
    steps,
    summary,
    colour,
    program,
    expect,
    expect_total,
    files_from,
    files0_from,
    lesson,
    progress,
    follow_links,
    column_unit,
    playground,
    help,
    version,
    lsp
};

// An option with an optional value gets it only after '='. One that must have a value may also
// take the whole next argument, so "--color never" reads never as a path while "--program tokens"
// reads tokens as the value.
enum class Takes { nothing, value, optional_value };

// One accepted spelling. The value text is printed only when a needed value is absent because the
// arguments have run out; a wrong value is reported by the code that reads it.
struct Spec {
    const char* name = "";  // with its "--"
    Id id = Id::help;
    Takes takes = Takes::nothing;
    const char* value = "";  // what its value is, for a usage error
};

// The words an option takes, each with what it asks.
template <typename T>
struct Word {
    std::string_view word;
    T means;
};

// The meaning of `value` among `words`; false with `problem` set when it is
// none of them.
template <typename T, std::size_t N>
bool pick(std::string_view option, std::string_view value, const std::array<Word<T>, N>& words,
          T& means, std::string& problem)
{
    // The match is exact and respects case, and words cannot be shortened as option names can.
    // When nothing matches, the caller's variable is left as it was.
    for (const Word<T>& word : words) {
        if (word.word == value) {
            means = word.means;
            return true;
        }
    }
    problem = std::string(option) + " takes ";
    for (std::size_t i = 0; i < N; ++i) {
        // Joins the words as a sentence would: with three of them the separators are nothing, ", "
        // and " or ", giving "auto, always or never".
        problem += i == 0 ? "" : (i + 1 == N ? " or " : ", ");
        problem += words[i].word;
    }
    problem += ", not " + word_in_quotes(value);
    return false;
}

constexpr std::array<Word<ColourChoice>, 3> COLOUR_WORDS{{
    {"auto", ColourChoice::automatic},
    {"always", ColourChoice::always},
    {"never", ColourChoice::never},
}};

// csv and gradescope are accepted here whatever else was given. That they need a lesson is checked
// in lesson_agrees, as --lesson may come later on the command line.
constexpr std::array<Word<ReportFormat>, 7> FORMAT_WORDS{{
    {"text", ReportFormat::text},
    {"json", ReportFormat::json},
    {"github", ReportFormat::github},
    {"sarif", ReportFormat::sarif},
    {"csv", ReportFormat::csv},
    {"gradescope", ReportFormat::gradescope},
    {"html", ReportFormat::html},
}};

constexpr std::array<Word<ColumnUnit>, 3> COLUMN_WORDS{{
    {"byte", ColumnUnit::byte},
    {"char", ColumnUnit::character},
    {"display", ColumnUnit::display},
}};

// find_spec hands out pointers into this table, which lives as long as the program. The order of
// the rows is also the order in which an ambiguous name lists its candidates.
constexpr std::array<Spec, 19> SPECS{{
    {"--json", Id::json, Takes::nothing},
    {"--format", Id::format, Takes::value, "text, json, github, sarif, csv, gradescope or html"},
    {"--steps", Id::steps, Takes::nothing},
    {"--summary", Id::summary, Takes::nothing},
    {"--color", Id::colour, Takes::optional_value},
    {"--colour", Id::colour, Takes::optional_value},
    {"--program", Id::program, Takes::value, "run, tokens or reset"},
    {"--expect", Id::expect, Takes::value, "accepted or rejected"},
    {"--expect-total", Id::expect_total, Takes::value, "a 32-bit integer"},
    {"--files-from", Id::files_from, Takes::value, "a file of paths, or - for standard input"},
    {"--files0-from", Id::files0_from, Takes::value, "a file of paths, or - for standard input"},
    {"--lesson", Id::lesson, Takes::value, "a lesson file"},
    {"--progress", Id::progress, Takes::value, "a folder of progress exports"},
    {"--follow-links", Id::follow_links, Takes::nothing},
    {"--column-unit", Id::column_unit, Takes::value, "byte, char or display"},
    {"--playground", Id::playground, Takes::value, "the playground's address"},
    {"--help", Id::help, Takes::nothing},
    {"--version", Id::version, Takes::nothing},
    {"--lsp", Id::lsp, Takes::nothing},
}};

// Whether a lesson's report in `format` shows the learners' own progress
// (--progress): the HTML report alone has room for it.
bool shows_progress(ReportFormat format)
{
    return format == ReportFormat::html;
}

bool starts_with(std::string_view text, std::string_view prefix)
{
    // substr stops at the end of the text, so a text shorter than the prefix compares unequal and
    // nothing is read past its end.
    return text.substr(0, prefix.size()) == prefix;
}

// An option is any argument that starts with '-', up to a "--" of its own;
// "-" alone is standard input.
bool is_option(std::string_view arg)
{
    return starts_with(arg, "-") && arg != "-" && arg != "--";
}

// Accepts a whole decimal number that fits a 32-bit int, with an optional minus sign; a plus sign,
// spaces or an empty text are refused. The total is written only on success.
bool parse_total(std::string_view text, int& total)
{
    // A wider type than the result, so that 2147483648 is parsed in full and then refused by the
    // range test. A number too large even for this type comes back as an error from from_chars.
    long long value = 0;
    const char* const end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character it cannot use and still reports success, so "12x"
    // gives 12 with ptr before the end. The comparison with end is what refuses it.
    if (ec != std::errc{} || ptr != end || value < -2147483648LL || value > 2147483647LL) {
        return false;
    }
    total = static_cast<int>(value);
    return true;
}

// The option that `name` names: itself, or the one option it is the start
// of (--color and --colour being one). Null with `problem` set otherwise.
const Spec* find_spec(std::string_view name, std::string_view arg, std::string& problem)
{
    // Full names are tried before shortened ones. Otherwise --expect, which also starts
    // --expect-total, would be ambiguous, and --progress, left out of the shortened names, could
    // not be found at all.
    for (const Spec& spec : SPECS) {
        if (name == spec.name) {
            return &spec;
        }
    }
    const Spec* found = nullptr;
    std::string candidates;
    bool ambiguous = false;
    // Something must follow the two dashes: the argument "--=x" has the name "--", which would
    // otherwise be the start of every option. A name with one dash, such as -j, is not completed
    // and ends as unknown.
    if (starts_with(name, "--") && name.size() > 2) {
        for (const Spec& spec : SPECS) {
            // --progress came after --program, whose shortenings (--prog)
            // stay its own: it is taken only in full.
            if (spec.id == Id::progress || !starts_with(spec.name, name) ||
                (found != nullptr && found->id == spec.id)) {
                // The Id test passes over a second spelling of the option already found, so --colo
                // means --color and is not ambiguous.
                continue;
            }
            // Stays true once set, because found never goes back to null. For --col, --color is
            // found first, --colour is passed over, and --column-unit then makes the name
            // ambiguous, with candidates "--color, --column-unit".
            ambiguous = found != nullptr;
            candidates += candidates.empty() ? "" : ", ";
            candidates += spec.name;
            found = found == nullptr ? &spec : found;
        }
    }
    if (ambiguous) {
        problem = "option " + word_in_quotes(name) + " is ambiguous: it could be " + candidates;
        return nullptr;
    }
    if (found == nullptr) {
        // Quotes the whole argument, with any '=' and value, while the ambiguous message above
        // quotes the name alone.
        problem = "unknown option " + word_in_quotes(arg);
    }
    return found;
}

// What was asked so far of an option that may come once, as it was spelt.
struct Given {
    std::string spelling;  // empty: not given
};

// Holds the state of one reading. The values asked so far live in the caller's options, and the
// Given fields remember how they were spelt, which both tells a given option from a default and
// names it in a conflict. As these fields are never reset, a Reader serves for one call of read.
class Reader {
   public:
    Reader(int argc, char** argv, CheckOptions& options, std::string& problem)
        : argc_(argc), argv_(argv), options_(options), problem_(problem)
    {
    }

    CommandLine read();

   private:
    CommandLine option(int& i);
    bool take(const Spec& spec, std::string_view value, bool has_value);
    bool once(Given& given, std::string_view spelling, bool same);
    bool colour(std::string_view value, bool has_value);
    bool format(std::string_view value, const std::string& spelling);
    bool expect(const Spec& spec, std::string_view value);
    bool lists_agree();
    bool lesson_agrees();
    bool one_at_a_time(const char*& given, std::string_view value, const char* option);

    int argc_;
    char** argv_;
    CheckOptions& options_;
    std::string& problem_;
    Given colour_;
    Given program_;
    Given format_;
    Given expected_;
    // Tells --expect=accepted from the default, which asks for the same thing: lesson_agrees
    // refuses the first beside --lesson but must let the second through.
    bool expected_given_ = false;
};

CommandLine Reader::read()
{
    bool options_end = false;
    // Starts after the program's name. The index is passed to option by reference, which moves it
    // on when the value is the next argument, so that value is not read again as a path.
    for (int i = 1; i < argc_; ++i) {
        const std::string_view arg = argv_[i];
        if (!options_end && arg == "--") {
            // Only the first "--" is dropped. Everything after it is a path, even one that starts
            // with '-' or a second "--".
            options_end = true;
        } else if (options_end || !is_option(arg)) {
            options_.paths.push_back(argv_[i]);
        } else {
            const CommandLine asked = option(i);
            // check means go on; any other answer ends the reading at once. So "--help --bogus"
            // gives the help, while "--bogus --help" is a usage error, and the rules after the
            // loop do not apply to help or version.
            if (asked != CommandLine::check) {
                return asked;
            }
        }
    }
    // Tested after the loop so that "--steps --json" is as good as "--json --steps".
    if (options_.steps && options_.format != ReportFormat::json) {
        problem_ = "--steps goes with --json";
        return CommandLine::usage_error;
    }
    if (options_.playground != nullptr && options_.format != ReportFormat::html) {
        problem_ = "--playground goes with --format=html";
        return CommandLine::usage_error;
    }
    // The second test runs only if the first passes, so the problem text is that of the first rule
    // broken.
    return lists_agree() && lesson_agrees() ? CommandLine::check : CommandLine::usage_error;
}

// A lesson grades students' folders, as text, JSON Lines, CSV or
// Gradescope's results.json; csv and gradescope are only a lesson's.
bool Reader::lesson_agrees()
{
    // The progress rules come first because they hold with and without a lesson; past them, a
    // progress folder implies both a lesson and the html format.
    if (options_.progress != nullptr && options_.lesson == nullptr) {
        problem_ = "--progress goes with --lesson";
        return false;
    }
    if (options_.progress != nullptr && !shows_progress(options_.format)) {
        problem_ = "--progress goes with --format=html";
        return false;
    }
    const bool lesson_format =
        options_.format == ReportFormat::csv || options_.format == ReportFormat::gradescope;
    if (options_.lesson == nullptr) {
        if (lesson_format) {
            // The spelling cannot be empty here: the default format is text, so csv or gradescope
            // can only have come from an option that was noted.
            problem_ = format_.spelling + " goes with --lesson";
            return false;
        }
        return true;
    }
    if (options_.format == ReportFormat::github || options_.format == ReportFormat::sarif) {
        problem_ = std::string("--lesson reports as text, json, csv, gradescope or html, not ") +
                   (options_.format == ReportFormat::github ? "github" : "sarif");
        return false;
    }
    // Program and expectation have defaults, so their values cannot show whether they were asked
    // for. The noted spelling and the flag can.
    if (!program_.spelling.empty() || expected_given_ || options_.steps ||
        !options_.lists.empty()) {
        problem_ =
            "--lesson grades by the lesson's goals: without --program, --expect, "
            "--expect-total, --steps or a list";
        return false;
    }
    // No path at all is refused too, whereas the other lesson formats pass here with none, which
    // is how a lesson is checked alone.
    if (options_.format == ReportFormat::gradescope && options_.paths.size() != 1) {
        problem_ =
            "--format=gradescope grades one student's folder (Gradescope runs the "
            "autograder once for each)";
        return false;
    }
    return true;
}

// Reads the option at argv[i], and its value, which may be the next argument.
CommandLine Reader::option(int& i)
{
    const std::string_view arg = argv_[i];
    // Splits at the first '=', so the value may hold others: "--playground=a?b=c" gives the name
    // --playground and the value "a?b=c". Without an '=', substr takes the whole argument as the
    // name.
    const std::size_t equals = arg.find('=');
    const std::string_view name = arg.substr(0, equals);
    bool has_value = equals != std::string_view::npos;
    // The value runs to the end of its argv string, even when empty after '='. That keeps
    // value.data() a NUL-terminated string, which take relies on when it stores the pointer. A
    // value cut short of the end would break this.
    std::string_view value = has_value ? arg.substr(equals + 1) : std::string_view();
    const Spec* spec = find_spec(name, arg, problem_);
    if (spec == nullptr) {
        return CommandLine::usage_error;
    }
    if (spec->takes == Takes::nothing && has_value) {
        problem_ = std::string(spec->name) + " takes no value, not " + word_in_quotes(value);
        return CommandLine::usage_error;
    }
    // A value given as "--expect=" counts as present though empty, and is left to the later
    // checks; it does not make the next argument the value.
    if (spec->takes == Takes::value && !has_value) {
        if (i + 1 >= argc_) {
            problem_ = std::string(spec->name) + " needs a value: " + spec->value;
            return CommandLine::usage_error;
        }
        // The next argument is taken whatever it looks like, so "--files-from -" names standard
        // input and "--program --json" tries --json as a program.
        i += 1;
        value = argv_[i];
        has_value = true;
    }
    if (spec->id == Id::help) {
        return CommandLine::help;
    }
    if (spec->id == Id::version) {
        return CommandLine::version;
    }
    if (spec->id == Id::lsp) {
        // Counts the whole command line, the program's name included, so arguments that come after
        // --lsp are refused although they have not been read yet.
        if (argc_ != 2) {
            problem_ = "--lsp takes no other argument";
            return CommandLine::usage_error;
        }
        return CommandLine::lsp;
    }
    return take(*spec, value, has_value) ? CommandLine::check : CommandLine::usage_error;
}

// Notes an option that counts once: given again, it must ask the same.
bool Reader::once(Given& given, std::string_view spelling, bool same)
{
    // The caller works out whether the two requests agree, since only it knows their type. "--json
    // --format=json" passes; "--json --format=text" is refused with both spellings in the message.
    if (!given.spelling.empty() && !same) {
        problem_ = given.spelling + " and " + std::string(spelling) +
                   " ask different things; give only one";
        return false;
    }
    // The first spelling is kept through later repeats, so a conflict names the option as it was
    // first asked.
    if (given.spelling.empty()) {
        given.spelling = spelling;
    }
    return true;
}

bool Reader::colour(std::string_view value, bool has_value)
{
    // A bare --color means always, so "--color --color=always" agree, while "--color --color=auto"
    // do not.
    ColourChoice choice = ColourChoice::always;
    if (has_value && !pick("--color", value, COLOUR_WORDS, choice, problem_)) {
        return false;
    }
    const std::string spelling =
        has_value ? "--color=" + std::string(value) : std::string("--color");
    // The stored choice is compared only when one was given before. Without the test for an empty
    // spelling, the first --color=never would conflict with the default. The choice is stored
    // after this check, as storing it earlier would make every comparison succeed.
    if (!once(colour_, spelling, colour_.spelling.empty() || options_.colour == choice)) {
        return false;
    }
    options_.colour = choice;
    return true;
}

// Serves both --json and --format, which therefore share one noted spelling and can conflict with
// each other. The spelling is passed in so that the message shows which of them was used.
bool Reader::format(std::string_view value, const std::string& spelling)
{
    ReportFormat asked = ReportFormat::text;
    if (!pick("--format", value, FORMAT_WORDS, asked, problem_)) {
        return false;
    }
    if (!once(format_, spelling, format_.spelling.empty() || options_.format == asked)) {
        return false;
    }
    options_.format = asked;
    return true;
}

// --expect and --expect-total set the same field, so they go through one check: "--expect=accepted
// --expect-total=5" is refused, since the second also demands a total.
bool Reader::expect(const Spec& spec, std::string_view value)
{
    Expectation asked;
    if (spec.id == Id::expect_total) {
        asked.expect = Expect::total;
        if (!parse_total(value, asked.total)) {
            problem_ = "--expect-total takes a 32-bit integer, not " + word_in_quotes(value);
            return false;
        }
    } else if (value == "accepted") {
        asked.expect = Expect::accepted;
    } else if (value == "rejected") {
        asked.expect = Expect::rejected;
    } else {
        problem_ = "--expect takes accepted or rejected, not " + word_in_quotes(value);
        return false;
    }
    // Compares what is asked and not the text: --expect-total=5 and --expect-total=05 are the same
    // request.
    const bool same = !expected_given_ || (options_.expected.expect == asked.expect &&
                                           options_.expected.total == asked.total);
    if (!once(expected_, std::string(spec.name) + "=" + std::string(value), same)) {
        return false;
    }
    expected_given_ = true;
    options_.expected = asked;
    return true;
}

// An option naming one file or address: given again, it must name the same.
bool Reader::one_at_a_time(const char*& given, std::string_view value, const char* option)
{
    // Wraps the stored pointer to compare characters; comparing the pointers would refuse the same
    // name given twice, as each argument has its own place in memory.
    if (given != nullptr && std::string_view(given) != value) {
        problem_ = std::string("one ") + option + " at a time";
        return false;
    }
    // Keeps a pointer with no length, so the value must end where its argv string ends, as
    // Reader::option makes sure.
    given = value.data();
    return true;
}

// Stores one option whose value has already been found. False means that the problem text is set,
// and the caller turns it into a usage error.
bool Reader::take(const Spec& spec, std::string_view value, bool has_value)
{
    switch (spec.id) {
        case Id::json:
            return format("json", "--json");
        case Id::format:
            return format(value, "--format=" + std::string(value));
        case Id::summary:
            options_.summary = true;
            return true;
        case Id::follow_links:
            options_.follow_links = true;
            return true;
        case Id::steps:
            options_.steps = true;
            return true;
        case Id::colour:
            return colour(value, has_value);
        case Id::program: {
            const Program* program = find_program(value);
            if (program == nullptr) {
                problem_ = "--program takes run, tokens or reset, not " + word_in_quotes(value);
                return false;
            }
            // options_.program already points at the default program before any option is read, so
            // the noted spelling decides whether there is an earlier request to compare with.
            const bool same = program_.spelling.empty() || program == options_.program;
            if (!once(program_, "--program=" + std::string(value), same)) {
                return false;
            }
            options_.program = program;
            return true;
        }
        case Id::expect:
        case Id::expect_total:
            return expect(spec, value);
        case Id::files_from:
        case Id::files0_from:
            if (value.empty()) {
                problem_ = std::string(spec.name) + " needs a file name, not an empty one";
                return false;
            }
            // Lists add up and do not conflict: the same file given twice is stored twice. The
            // separator is the only difference between the two options from here on.
            options_.lists.push_back({value.data(), spec.id == Id::files0_from ? '\0' : '\n'});
            return true;
        case Id::lesson:
            return one_at_a_time(options_.lesson, value, "--lesson");
        case Id::progress:
            if (value.empty()) {
                problem_ = "--progress needs a folder name, not an empty one";
                return false;
            }
            return one_at_a_time(options_.progress, value, "--progress");
        case Id::column_unit:
            return pick("--column-unit", value, COLUMN_WORDS, options_.column_unit, problem_);
        case Id::playground:
            return one_at_a_time(options_.playground, value, "--playground");
        // Reader::option answers these three before it calls take; they stand here so that the
        // switch names every Id.
        case Id::help:
        case Id::version:
        case Id::lsp:
            break;
    }
    return true;
}

// Standard input can be read once: as one list, or as one input.
bool Reader::lists_agree()
{
    // Null until a list is found that reads standard input, then the option that asked for it, in
    // the form the message below shows.
    const char* stdin_list = nullptr;
    for (const PathListSource& list : options_.lists) {
        // Only the exact name "-" means standard input; a file of that name can be given as "./-".
        if (std::string_view(list.name) != "-") {
            continue;
        }
        if (stdin_list != nullptr) {
            problem_ = "two lists from standard input ('-'); it can be read only once";
            return false;
        }
        stdin_list = list.separator == '\0' ? "--files0-from=-" : "--files-from=-";
    }
    if (stdin_list == nullptr) {
        return true;
    }
    // std::any_of, not the ranges one: the web build's library lacks it.
    const bool stdin_input =
        std::any_of(options_.paths.begin(), options_.paths.end(),
                    [](const char* path) { return std::string_view(path) == "-"; });
    if (stdin_input) {
        problem_ =
            std::string("'-' as an input beside ") + stdin_list + ": standard input is the list";
        return false;
    }
    return true;
}

}  // namespace

// The way in for callers. The options should arrive with their default values, since the reading
// changes only what the arguments ask for, adds to the paths and lists already there, and compares
// names such as the lesson's with what is stored.
CommandLine read_command_line(int argc, char** argv, CheckOptions& options, std::string& problem)
{
    // Must come before the reading, which replaces it only if --program is given. It needs at
    // least one program in the list, as front() of an empty one is undefined.
    options.program = &programs().front();
    return Reader(argc, argv, options, problem).read();
}

}  // namespace kelvash
