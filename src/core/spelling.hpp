// SPDX-License-Identifier: MIT
// How far what was typed is from the keyword: an edit distance that tells
// a misspelled keyword, to be mended, from a statement without one.
#pragma once

#include <string_view>

namespace kelvash {

struct EditCost {
    int taken = 0;  // bytes of the text the keyword's rest stands for
    int cost = 0;
};

// The cheapest way to make a start of `typed` into `rest` (the keyword from
// where it first differs, at most the keyword): a letter dropped, added,
// changed or swapped costs a letter's price, its case nothing, a byte of
// anything else three letters'; of equal costs, the one that takes more of
// the text.
EditCost cheapest_edit(std::string_view typed, std::string_view rest);

// The dearest edit still read as a slip in the keyword: three letters
// changed.
constexpr int MOST_EDIT_COST = 6;

}  // namespace kelvash
