// SPDX-License-Identifier: MIT
// The faults a diagnosis tells, one table of them: each with its stable
// code, its message and its hint, whose words in braces the diagnosis fills
// in from the file (diagnosis.hpp).
#pragma once

#include <cstdint>
#include <span>

namespace kelvash {

// Every fault the diagnosis knows, one row each of fault_table().
enum class Fault : std::uint8_t {
    cannot_open,
    folder_without_input,
    not_found,
    permission_denied,
    is_a_folder,
    link_outside_folder,
    name_doubled_extension,
    name_case,
    cannot_read,
    too_long,
    empty_file,
    utf8_bom,
    utf16_le,
    utf16_be,
    nul_byte,
    keyword_cut_short,
    keyword_misspelled,
    text_before_keyword,
    keyword_missing,
    final_line_feed,
    final_crlf,
    final_cr,
    final_line_ends,
    text_after_terminator,
    no_terminator,
    expected_total,
    expected_rejected,
};

struct FaultInfo {
    Fault fault;
    const char* code;     // stable: front ends and graders match on it
    const char* message;  // what is wrong; {name} stands for a detail of the file
    const char* hint;     // how to mend it; may be empty
};

// The table, in the order of the enum.
std::span<const FaultInfo> fault_table();
const FaultInfo& fault_info(Fault fault);

}  // namespace kelvash
