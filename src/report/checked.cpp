// SPDX-License-Identifier: MIT
#include "report/checked.hpp"

#include <utility>

#include "core/diagnosis.hpp"
#include "core/programs.hpp"

namespace kelvash {

Subject subject_of(const Checked& checked)
{
    Subject subject;
    // For standard input the name and the path stay as Subject sets them by default.
    if (checked.shown != "<stdin>") {
        subject.name = checked.shown;
        subject.path = checked.shown;
    }
    subject.from_folder = checked.from_folder;
    subject.link_refused = checked.link_refused;
    return subject;
}

std::vector<Diagnosis> told_diagnoses(const Checked& checked, const RunOutcome& outcome)
{
    std::vector<Diagnosis> told;
    for (Diagnosis& d : diagnose(outcome, subject_of(checked))) {
        // Compares with the last diagnosis kept only, so a run of repeats leaves its first, but
        // the same fault told again after a different one is kept.
        if (told.empty() || !repeats(told.back(), d)) {
            told.push_back(std::move(d));
        }
    }
    return told;
}

// `diagnosis` is written only when this returns true; otherwise it stays as the caller left it.
bool unmet(const Checked& checked, const RunOutcome& outcome, Diagnosis& diagnosis)
{
    if (checked.expected || checked.expectation.expect == Expect::accepted) {
        return false;
    }
    const bool has_total = checked.program != find_program("tokens");
    // Accepted has returned above, so whatever is not `rejected` is taken as a wanted total.
    const Wanted wanted =
        checked.expectation.expect == Expect::rejected ? Wanted::rejected : Wanted::total;
    diagnosis = unmet_expectation(outcome, wanted, checked.expectation.total, has_total);
    return true;
}

}  // namespace kelvash
