// SPDX-License-Identifier: MIT
// kelvash-check's SARIF 2.1.0: one log for all the inputs of a check, as
// GitHub code scanning and other dashboards take it. A rule for each fault
// that occurs, a result for each fault told (a fault of the whole file
// once), placed by line and column in UTF-16 code units and by byte, with
// its fixes as byte replacements.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/diagnosis.hpp"
#include "report/checked.hpp"

namespace kelvash {

// `path` as a URI reference: relative as it was given, an absolute path as a
// file: URI; every byte but letters, digits, "-._~" and '/' percent-encoded
// (on Windows '\' is a '/').
std::string path_uri(std::string_view path);

// The column of `place` in `bytes` (the file as loaded) in UTF-16 code
// units, from 1: a character past U+FFFF counts two, and bytes that are not
// UTF-8 count as the U+FFFD that a decoder makes of them.
int utf16_column(std::string_view bytes, const Place& place);

// A fault's message or hint from the fault table said of every file: each
// {name} that a diagnosis fills in from its file in general words.
std::string in_general(std::string_view text);

class SarifLog {
   public:
    // Adds the results of the run that just ended.
    void add(const Checked& checked);
    // Appends the whole log, with its line feed, to `into`; `version` is the
    // tool's.
    void write(std::string_view version, std::string& into) const;

   private:
    struct Result {
        Fault fault;
        std::string rest;  // the members after ruleId and ruleIndex, and the '}'
    };
    void add_result(const Diagnosis& d, const std::string& uri, const Place* place,
                    const std::string& bytes);

    std::vector<Result> results_;
    std::array<bool, static_cast<std::size_t>(Fault::expected_rejected) + 1> used_{};
};

}  // namespace kelvash
