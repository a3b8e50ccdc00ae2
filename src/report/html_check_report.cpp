// SPDX-License-Identifier: MIT
#include "report/html_check_report.hpp"

#include <algorithm>
#include <map>
#include <utility>

#include "core/diagnosis.hpp"
#include "core/record.hpp"
#include "report/html_page.hpp"

namespace kelvash {

// Keeps one small entry per checked input and later writes all entries as one HTML page. add() has
// to run while the record of that input's run is still the current one, since the record, the
// loaded bytes and the step of the link all come from it. What it stores is copied out, so the
// next run can start at once. write() changes nothing: it first counts verdicts and faults over
// the entries, then has row() write them in the order they were added.
void HtmlCheckReport::add(const Checked& checked)
{
    const RunRecord& record = finish_record();
    Input input;
    input.shown = std::string(checked.shown);
    input.unreadable = checked.unreadable;
    input.accepted = !checked.rejected;
    input.expected = checked.expected;
    std::vector<Diagnosis> told = told_diagnoses(checked, record);
    Diagnosis expectation;
    // Pushed last, so its message becomes the detail only when the run itself told no diagnosis.
    if (unmet(checked, record, expectation)) {
        told.push_back(expectation);
    }
    for (const Diagnosis& d : told) {
        if (input.detail.empty()) {
            input.detail = d.message;
        }
        // Keeps the order told while dropping repeats: two diagnoses of one fault leave one entry,
        // so write() counts the input once for it, and row() links the first.
        if (std::find(input.faults.begin(), input.faults.end(), d.fault) == input.faults.end()) {
            input.faults.push_back(d.fault);
        }
    }
    // An input accepted as expected gets no link; its empty hash is what row() tests.
    if (!checked.unreadable && (checked.rejected || !checked.expected)) {
        PlaygroundRun run;
        run.bytes = loaded_bytes(record);
        if (checked.program != nullptr && std::string_view(checked.program->name) != "run") {
            run.program = checked.program->name;
        }
        // Takes no argument and so speaks of the run just ended; a later run would give another
        // step.
        run.step = step_gone_wrong();
        input.link = playground_link(run);
    }
    inputs_.push_back(std::move(input));
}

void HtmlCheckReport::row(const Input& input, std::string& into) const
{
    into += "<tr><th scope=\"row\">" + html_escaped(input.shown) + "</th>";
    // Tested before the accepted flag, so an unreadable input shows as such whatever that flag
    // says.
    if (input.unreadable) {
        into += "<td class=\"none\" data-verdict=\"unreadable\">! unreadable</td>";
    } else if (input.accepted) {
        into += "<td class=\"solved\" data-verdict=\"accepted\">\xE2\x9C\x93 accepted</td>";
    } else {
        into += "<td class=\"tried\" data-verdict=\"rejected\">\xE2\x9C\x97 rejected</td>";
    }
    into += "<td>";
    for (std::size_t i = 0; i < input.faults.size(); ++i) {
        into += i == 0 ? "" : ", ";
        const std::string code =
            "<code>" + std::string(fault_info(input.faults[i]).code) + "</code>";
        // There is one link per input, so only the first code carries it; the others are plain.
        if (i == 0 && !input.link.hash.empty()) {
            link_html(into, playground_, input.link, code);
        } else {
            into += code;
        }
    }
    if (!input.detail.empty()) {
        into += "<span class=\"detail\">" + html_escaped(input.detail) + "</span>";
    }
    into += "</td></tr>\n";
}

void HtmlCheckReport::write(std::string& into) const
{
    long long accepted = 0;
    long long rejected = 0;
    long long unreadable = 0;
    // Keyed by code, so faults with equal counts come out in the order of their codes.
    std::map<std::string, long long> faults;
    for (const Input& input : inputs_) {
        accepted += input.accepted ? 1 : 0;
        unreadable += input.unreadable ? 1 : 0;
        rejected += !input.accepted && !input.unreadable ? 1 : 0;
        for (const Fault fault : input.faults) {
            faults[fault_info(fault).code] += 1;
        }
    }
    page_start(into, "Check report");
    no_playground_note(into, playground_);
    into += "<p>" + plural(static_cast<long long>(inputs_.size()), "input", "inputs") +
            " checked.</p>\n<h2>At a glance</h2>\n";
    into +=
        "<table id=\"verdicts\">\n<caption>Inputs by verdict</caption>\n<thead><tr><th "
        "scope=\"col\">Accepted</th><th scope=\"col\">Rejected</th><th "
        "scope=\"col\">Unreadable</th><th scope=\"col\">Picture</th></tr></thead>\n<tbody><tr>";
    counts_and_bar(into, {{{"solved", "accepted", "accepted", accepted},
                           {"tried", "rejected", "rejected", rejected},
                           {"none", "unreadable", "unreadable", unreadable}}});
    into += "</tr></tbody>\n</table>\n";
    legend(into, {"accepted", "rejected", "unreadable"});
    if (faults.empty()) {
        into += "<p>No fault found.</p>\n";
    } else {
        // The null exercise means that no teacher's hint can stand in for a missing one.
        fault_table_html(into, "Faults by code (each counted once per input)", faults, nullptr,
                         "Inputs");
    }
    into += "<h2>Inputs</h2>\n";
    wide_start(into, "Inputs");
    into +=
        "<table id=\"inputs\">\n<thead><tr><th scope=\"col\">Input</th><th "
        "scope=\"col\">Verdict</th><th scope=\"col\">Faults</th></tr></thead>\n<tbody>\n";
    for (const Input& input : inputs_) {
        row(input, into);
    }
    // The closing div belongs to the region that wide_start() opened.
    into += "</tbody>\n</table>\n</div>\n";
    page_end(into);
}

}  // namespace kelvash
