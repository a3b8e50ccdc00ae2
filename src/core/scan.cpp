// SPDX-License-Identifier: MIT
#include "core/scan.hpp"

#include "core/record.hpp"
#include "core/state.hpp"
#include "io/output.hpp"

namespace kelvash {

namespace {

void scan_digit(unsigned char ch)
{
    State& s = state;
    s.token = TOKEN_NUMBER;
    s.store_num = ch - '0';
    put("NUMBER: ", Byte{ch}, "\nSTORED NUM: ", s.store_num, "\n");
    s.store_num = wrap_mul(s.store_num, s.exponent);
    put("STORED NUM: ", s.store_num, "\n");
    s.calculate[s.put_numresults] = s.store_num;
    s.exponent = wrap_mul(s.exponent, 10);
}

void scan_other()
{
    state.token = TOKEN_PRE_UNKNOWN;
    put("not a number!\n");
    // Whatever separates two numbers, the next one starts at place value 1.
    state.exponent = 1;
}

}  // namespace

void getnv()
{
    State& s = state;
    s.exponent = 1;
    record_scan_start();
    while (s.run_flag != 0) {
        const int position = s.calculate_lenght;
        const int slot = s.put_numresults;
        const unsigned char ch = byte_at(position);
        if (position <= 0 || ch == '\n') {
            s.run_flag = 0;  // this step is the last one
        }
        const bool digit = checkdigit(ch) != 0;
        if (digit) {
            scan_digit(ch);
        } else {
            scan_other();
        }
        // Slot and step count move together: the (k+1)-th character owns slot k.
        s.put_numresults += 1;
        s.clear_check += 1;
        s.calculate_lenght -= 1;
        if (scan_steps_kept) {
            record_step(position, ch, slot, digit ? s.calculate[slot] : 0);
        }
    }
    record_scan_end();
}

int gt_results()
{
    state.new_total = 0;
    for (const int slot : state.calculate) {
        state.new_total = wrap_add(state.new_total, slot);
    }
    run_record.total = state.new_total;
    return state.new_total;
}

}  // namespace kelvash
