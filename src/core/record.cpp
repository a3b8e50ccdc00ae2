// SPDX-License-Identifier: MIT
#include "core/record.hpp"

#include "io/output.hpp"

namespace kelvash {

constinit RunRecord run_record{};
bool scan_steps_kept = false;

void start_record()
{
    static_cast<RunOutcome&>(run_record) = RunOutcome{};
}

void keep_scan_steps(bool on)
{
    scan_steps_kept = on;
}

namespace {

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

void record_step(int position, unsigned char byte, int slot, int value)
{
    RunRecord& r = run_record;
    const State& s = state;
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
    r.total_wrapped = r.exact_total > INT_MAX_32;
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
    r.stop = byte == '\n' ? Stop::line_feed : Stop::start;
    r.stop_position = position;
}

}  // namespace kelvash
