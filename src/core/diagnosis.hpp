// SPDX-License-Identifier: MIT
// Why a run was rejected and how to mend it, worked out once for every front
// end (the checker's text and JSON, the playground, the language server):
// each rejection of the record gets a fault of one table (faults.hpp), with
// its stable code, its message and hint as text, and its fixes as byte edits
// of the file as it was loaded. Nothing here runs during a run: a front end
// asks for it from the finished record (finish_record), never from the state.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/faults.hpp"
#include "core/record.hpp"

namespace kelvash {

// The rejection a diagnosis explains, as the record names it ("cannot open",
// "too long", "keyword missing", ...), or an expectation that was not met.
enum class Reason : std::uint8_t {
    cannot_open,
    cannot_read,
    too_long,
    keyword_missing,
    terminator_missing,
    expectation,
};
const char* reason_name(Reason reason);

// Replace bytes [start, end) of the file as loaded by `insert`.
struct Edit {
    int start = 0;
    int end = 0;
    std::string insert;
};

struct Fix {
    std::string title;
    std::vector<Edit> edits;  // in increasing order, not overlapping
    // For a fix whose edits each mend a slip of their own (every NUL of the
    // file removed at once): what one of them does alone, for an editor to
    // offer at the place it is asked about. Empty for a fix that is one whole.
    std::string one_title;
};

struct Diagnosis {
    Reason reason = Reason::cannot_open;
    Fault fault = Fault::cannot_open;
    const char* code = "";
    bool placed = false;  // place is meaningful (not for a file that could not be used)
    Place place;
    int error_number = 0;  // errno of a file that could not be opened or read
    std::string message;
    std::string hint;
    std::vector<Fix> fixes;  // the first is the one to apply; may be none
};

// The input as the user named it, for the words of hints.
struct Subject {
    std::string_view name = "tf.txt";  // quoted in commands as a shell would
    // The path that was opened, to look beside it for a file misnamed; empty
    // for none (the playground has no folder to look in).
    std::string_view path;
    bool from_folder = false;  // the user named a folder, whose tf.txt this is
    // The file, picked inside a folder, is a link out of it: it was not read.
    bool link_refused = false;
};

// The diagnoses of the finished run, one for each rejection, in the order
// the run decided them; none for an accepted run.
std::vector<Diagnosis> diagnose(const RunOutcome& outcome, const Subject& subject);

// A fault of the whole file (UTF-16, an empty file, a NUL first) fails each
// check alike, so its diagnosis comes once for each: one that repeats the
// diagnosis before it tells nothing new, and a report tells it once.
bool repeats(const Diagnosis& before, const Diagnosis& diagnosis);

// The file as loaded: every byte read, the 100th of a text too long too.
std::string loaded_bytes(const RunOutcome& outcome);

// Applies a fix's edits to `bytes`.
std::string apply_fix(std::string_view bytes, const Fix& fix);

// A byte as the diagnoses name it: "a line feed", "a NUL byte", "'x'",
// "the byte 0xE9", "the end of the file" for -1.
std::string describe_byte(int byte);

// What a front end asked of the run's verdict.
enum class Wanted : std::uint8_t { accepted, rejected, total };

// The diagnosis of an expectation not met: "expected results: 15, got
// results: 16". `has_total` is false for a program that prints no total.
Diagnosis unmet_expectation(const RunOutcome& outcome, Wanted wanted, int total, bool has_total);

}  // namespace kelvash
