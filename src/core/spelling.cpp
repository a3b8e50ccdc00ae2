// SPDX-License-Identifier: MIT
#include "core/spelling.hpp"

#include <algorithm>
#include <array>
#include <cstddef>

#include "core/text.hpp"

namespace kelvash {

namespace {

// Prices the cheapest way to turn a start of the typed text into the rest of the keyword, by
// filling a table of prefix costs row by row and choosing the length from its last row.
constexpr std::string_view KEYWORD = STATEMENT_KEYWORD;

// What mending the keyword costs: letters are cheap to change, anything
// else (brackets, digits, spaces) is the statement's and dear to lose.
constexpr int LETTER_COST = 2;
constexpr int OTHER_COST = 6;
static_assert(MOST_EDIT_COST == 3 * LETTER_COST);

}  // namespace

EditCost cheapest_edit(std::string_view typed, std::string_view rest)
{
    const int n = static_cast<int>(rest.size());
    // Each byte past n must be dropped at 2 or more, so a fourth extra one already costs 8, above
    // MOST_EDIT_COST. The cap also keeps k inside the table's columns.
    const int m = std::min(static_cast<int>(typed.size()), n + 3);
    const auto at = [&](int k) {
        return static_cast<unsigned char>(typed[static_cast<std::size_t>(k)]);
    };
    const auto wanted = [&](int i) {
        return static_cast<unsigned char>(rest[static_cast<std::size_t>(i)]);
    };
    const auto lose = [&](int k) { return ascii_letter(at(k)) ? LETTER_COST : OTHER_COST; };
    // cost[i][k]: typed[0, k) made into rest[0, i).
    std::array<std::array<int, KEYWORD.size() + 4>, KEYWORD.size() + 1> cost{};
    for (int k = 1; k <= m; ++k) {
        cost[0][k] = cost[0][k - 1] + lose(k - 1);
    }
    for (int i = 1; i <= n; ++i) {
        cost[i][0] = i * LETTER_COST;
        for (int k = 1; k <= m; ++k) {
            const int change = ascii_lower(at(k - 1)) == wanted(i - 1) ? 0 : lose(k - 1);
            int best = std::min({cost[i - 1][k - 1] + change, cost[i - 1][k] + LETTER_COST,
                                 cost[i][k - 1] + lose(k - 1)});
            // Two swapped neighbours cost one letter: "ir" for "ri" is 2 here, where two changes
            // would be 4.
            if (i > 1 && k > 1 && at(k - 1) == wanted(i - 2) && at(k - 2) == wanted(i - 1)) {
                best = std::min(best, cost[i - 2][k - 2] + LETTER_COST);
            }
            cost[i][k] = best;
        }
    }
    EditCost found;
    // Taking nothing, at n * LETTER_COST, is the price to beat; <= lets a longer match win a tie.
    for (int k = 1; k <= m; ++k) {
        if (cost[n][k] <= cost[n][found.taken]) {
            found.taken = k;
        }
    }
    found.cost = cost[n][found.taken];
    return found;
}

}  // namespace kelvash
