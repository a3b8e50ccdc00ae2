// SPDX-License-Identifier: MIT
#include "core/record.hpp"

#include <cstring>

#include "core/state.hpp"
#include "io/output.hpp"

namespace kelvash {

// Collects what a run did into one global record, beside the shared state the interpreter works
// in. Starting a run empties the outcome, the scan marks its first and last output positions, and
// each step is handed over once the state has moved past it. finish_record then copies the final
// state and works out the exact sum again from the loaded bytes.
constinit RunRecord run_record{};
bool scan_steps_kept = false;

// Assigns only the base part, so older steps and the older table stay in memory: step_count at 0
// puts the steps out of range, and the table is stale until finish_record copies the new one.
void start_record()
{
    static_cast<RunOutcome&>(run_record) = RunOutcome{};
}

void keep_scan_steps(bool on)
{
    scan_steps_kept = on;
}

namespace {

// With both factors capped, the largest product is 10 times 2^40, far inside 64 bits.
constexpr std::uint64_t EXACT_CAP = std::uint64_t{1} << 40;
constexpr std::uint64_t INT_MAX_32 = 0x7fffffff;

constexpr std::uint64_t capped(std::uint64_t value)
{
    return value < EXACT_CAP ? value : EXACT_CAP;
}

}  // namespace

Place place_of(int position, int byte)
{
    Place place{position, 1, 1, byte};
    for (int i = 0; i < position && i < TEXT_CAPACITY; ++i) {
        if (state.get_value[i] == '\n') {
            place.line += 1;
            place.column = 1;
        } else {
            place.column += 1;
        }
    }
    return place;
}

void record_scan_start()
{
    run_record.scanned = true;
    run_record.scan_output_start = static_cast<int>(output_count());
}

void record_scan_end()
{
    run_record.scan_output_end = static_cast<int>(output_count());
}

namespace {

// Takes the exact sum one character further; true when the character is a
// digit whose place value does not fit in 32 bits.
bool exact_step(RunOutcome& r, unsigned char byte)
{
    bool wrapped = false;
    if (checkdigit(byte) != 0) {
        const std::uint64_t exact =
            capped(static_cast<std::uint64_t>(byte - '0') * r.exact_exponent);
        wrapped = exact > INT_MAX_32;
        r.exact_total = capped(r.exact_total + exact);
        r.exact_exponent = capped(r.exact_exponent * 10);
    } else {
        r.exact_exponent = 1;
    }
    return wrapped;
}

unsigned char loaded_byte(const RunOutcome& r, int position)
{
    return position >= 0 && position < r.loaded ? static_cast<unsigned char>(r.text[position]) : 0;
}

}  // namespace

const RunRecord& finish_record()
{
    RunRecord& r = run_record;
    const State& s = state;
    r.keyword_matched = s.code;
    r.token = s.token;
    std::memcpy(r.table, s.calculate, sizeof r.table);
    if (r.scanned) {
        // The scan starts on the last character and leaves its cursor one
        // to the left of the character it stopped on.
        r.stop_position = s.calculate_lenght + 1;
        r.stop = loaded_byte(r, r.stop_position) == '\n' ? Stop::line_feed : Stop::start;
        // Recorded steps have already moved these sums, so they start over before the stretch is
        // added, rightmost digit first.
        r.exact_exponent = 1;
        r.exact_total = 0;
        for (int position = r.length - 1; position >= r.stop_position; --position) {
            exact_step(r, loaded_byte(r, position));
        }
        // The sum can overflow though no digit does: 2900000000 is 2000000000 plus 900000000, and
        // each fits.
        r.total_wrapped = r.exact_total > INT_MAX_32;
    }
    return r;
}

// The cursor and slot in the state have already advanced here, so the caller passes the values it
// took before the step.
void record_step(int position, unsigned char byte, int slot, int value)
{
    RunRecord& r = run_record;
    const State& s = state;
    const bool wrapped = exact_step(r, byte);
    const int running_total =
        r.step_count == 0 ? value : wrap_add(r.steps[r.step_count - 1].running_total, value);
    if (r.step_count < TEXT_CAPACITY) {
        r.steps[r.step_count] = {position,
                                 byte,
                                 slot,
                                 value,
                                 s.exponent,
                                 s.store_num,
                                 s.put_numresults,
                                 s.clear_check,
                                 s.calculate_lenght,
                                 s.token,
                                 running_total,
                                 wrapped,
                                 static_cast<int>(output_count())};
        r.step_count += 1;
    }
}

}  // namespace kelvash
