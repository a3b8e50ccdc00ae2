// SPDX-License-Identifier: MIT
#include "report/verdict.hpp"

#include "core/record.hpp"

namespace kelvash {

// Maps the shared run record's flags to one verdict, which the caller then passes to as_expected
// with the total.
Verdict verdict()
{
    const RunRecord& r = run_record;
    // Comes first so that a read failure outranks any rejection flag.
    if (r.cannot_open || r.cannot_read) {
        return Verdict::unreadable;
    }
    if (r.too_long || r.keyword_missing || r.terminator_missing) {
        return Verdict::rejected;
    }
    return Verdict::accepted;
}

bool as_expected(Verdict verdict, int total, const Expectation& expectation)
{
    switch (expectation.expect) {
        case Expect::accepted:
            return verdict == Verdict::accepted;
        case Expect::rejected:
            return verdict == Verdict::rejected;
        case Expect::total:
            // A rejected run totalling 0 must not satisfy an expected 0.
            return verdict == Verdict::accepted && total == expectation.total;
    }
    return false;
}

}  // namespace kelvash
