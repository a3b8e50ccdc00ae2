// SPDX-License-Identifier: MIT
// The record of a run: what the interpreter did, kept as data for a front end
// (the playground draws from it, the fuzzer checks it) beside what it printed.
// The core fills in the outcome on every run, a store where it is decided;
// the scan's steps cost more, so they are kept only for a front end that
// asks for them (keep_scan_steps), never for the console programs.
#pragma once

#include <cstdint>

#include "core/text.hpp"

namespace kelvash {

// Where the number scan ended its stretch.
enum class Stop {
    start,      // on position 0, the first character
    line_feed,  // on the rightmost line feed: only the last line was scanned
};

// One step of the number scan, and the state it left behind.
struct ScanStep {
    int position;          // of the character in the text
    unsigned char byte;    // the character
    int slot;              // of calculate that the step owned
    int value;             // written to calculate[slot]: the place value, or 0
    int exponent;          // place value of the next digit
    int store_num;         // as the step left it
    int put_numresults;    // next slot to be written
    int clear_check;       // characters stepped over so far
    int calculate_lenght;  // cursor: the next position to the left
    int token;             // the token code the step set
    int running_total;     // 32-bit sum of the values written so far
    bool wrapped;          // the digit's place value did not fit in 32 bits
    int output_end;        // output position after the lines the step printed
};

// Where a rejection was decided: a position in the text, its line and column
// (from 1; a line feed ends the line it is on) and the byte found there, or -1
// when the file ended before that position.
struct Place {
    int position = 0;
    int line = 1;
    int column = 1;
    int byte = -1;
};

// What a run came to. Apart from the steps below, so that starting a record
// afresh is a few stores, not the whole table of steps.
struct RunOutcome {
    int loaded = 0;  // bytes read into the text buffer
    int length = 0;  // length of the text: the bytes before the first NUL
    bool cannot_open = false;
    bool cannot_read = false;
    bool too_long = false;
    bool keyword_missing = false;
    bool terminator_missing = false;
    bool scanned = false;       // the number scan ran
    int scan_output_start = 0;  // output position where the scan's lines begin
    int step_count = 0;         // steps[0] to steps[step_count - 1] are this run's
    int scan_output_end = 0;    // output position after the scan's lines
    Stop stop = Stop::start;
    int stop_position = 0;
    bool accepted = false;       // a "results:" line was printed
    bool table_cleared = false;  // the reset dump cleared the place-value table
    int total = 0;               // the run's total: new_total as gt_results left it
    bool total_wrapped = false;  // the numbers' exact sum does not fit in 32 bits

    // Exact values beside the wrapping ones, to tell when wrapping happened.
    // They stop growing past 2^40, which is enough to know.
    std::uint64_t exact_exponent = 1;
    std::uint64_t exact_total = 0;

    // Where each rejection above was decided, for a front end that points at it.
    Place too_long_at;     // the 100th character
    Place keyword_at;      // the first character that differs from the keyword
    Place terminator_at;   // the last character of the text
    int error_number = 0;  // errno of a file that could not be opened or read

    // The bytes loaded, as they were read: the token dump empties the text
    // buffer before its run ends. text[0] to text[loaded - 1] are this run's.
    char text[TEXT_CAPACITY] = {};

    // The state the run left, as finish_record copies it.
    int keyword_matched = 0;  // leading characters that matched the keyword
    int token = 0;            // the last token code
};

struct RunRecord : RunOutcome {
    int table[TABLE_SLOTS] = {};  // the place-value table the run left, by finish_record
    ScanStep steps[TEXT_CAPACITY] = {};
};

// The one record: of the program that ran last, which started it afresh.
extern RunRecord run_record;

// Empties the record; every program of the table starts with it.
void start_record();

// Completes the record of the run that just ended, for a front end that
// reads it: the state the run left, where the scan stopped and whether its
// total wrapped, the same whether the steps were kept or not. The console
// programs never call it.
const RunRecord& finish_record();

// Whether the scan's steps are recorded; off until a front end asks, and
// kept for every run after.
void keep_scan_steps(bool on);
extern bool scan_steps_kept;

// The place of `position` in the loaded text, with `byte` found there.
Place place_of(int position, int byte);

// Notes that the scan starts and that it ended, at the present output
// position; on every run, kept steps or not.
void record_scan_start();
void record_scan_end();

// Notes the step the scan just made on the character at `position`, which
// owned `slot` and wrote `value` there (0 for a character that is not a digit).
void record_step(int position, unsigned char byte, int slot, int value);

}  // namespace kelvash
