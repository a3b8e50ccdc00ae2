// SPDX-License-Identifier: MIT
// kelvash-check --format=html of a plain check of many inputs: one
// self-contained page of accepted against rejected, the faults by code and a
// row per input, each input rejected or not as expected linked to the
// playground at the step where its run goes wrong.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/faults.hpp"
#include "report/checked.hpp"
#include "report/playground_link.hpp"

namespace kelvash {

class HtmlCheckReport {
   public:
    // The playground's address; empty: none known, so no links.
    void set_playground(std::string_view playground)
    {
        playground_ = playground;
    }
    // Adds the run that just ended.
    void add(const Checked& checked);
    void write(std::string& into) const;

   private:
    struct Input {
        std::string shown;
        bool accepted = false;
        bool unreadable = false;
        bool expected = true;
        std::vector<Fault> faults;  // each once, in the order told
        std::string detail;         // the first diagnosis's message
        PlaygroundLink link;        // its hash empty for none
    };
    void row(const Input& input, std::string& into) const;

    std::string playground_;
    std::vector<Input> inputs_;
};

}  // namespace kelvash
