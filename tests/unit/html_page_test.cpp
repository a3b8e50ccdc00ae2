// SPDX-License-Identifier: MIT
// The class report's date: SOURCE_DATE_EPOCH as a civil date in UTC, across
// the edges of months, leap days, centuries and the four-digit year.
#include "report/html_page.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace kelvash {
namespace {

void set_epoch(const char* value)
{
#ifdef _WIN32
    _putenv_s("SOURCE_DATE_EPOCH", value);
#else
    setenv("SOURCE_DATE_EPOCH", value, 1);
#endif
}

TEST(HtmlPage, SourceDateIsTheCivilDateInUtc)
{
    struct Row {
        const char* epoch;
        const char* date;
    };
    const Row rows[] = {
        {"0", "1970-01-01 00:00:00 UTC"},
        {"5097599", "1970-02-28 23:59:59 UTC"},
        {"5097600", "1970-03-01 00:00:00 UTC"},
        {"951782400", "2000-02-29 00:00:00 UTC"},
        {"1767225599", "2025-12-31 23:59:59 UTC"},
        {"1767225600", "2026-01-01 00:00:00 UTC"},
        {"4107542399", "2100-02-28 23:59:59 UTC"},
        {"4107542400", "2100-03-01 00:00:00 UTC"},
        {"253402300799", "9999-12-31 23:59:59 UTC"},
        // Past the year 9999, or not a count of seconds: no date.
        {"253402300800", ""},
        {"-1", ""},
        {"12x", ""},
    };
    for (const Row& row : rows) {
        set_epoch(row.epoch);
        EXPECT_EQ(source_date(), row.date) << row.epoch;
    }
#ifdef _WIN32
    _putenv_s("SOURCE_DATE_EPOCH", "");
#else
    unsetenv("SOURCE_DATE_EPOCH");
#endif
    EXPECT_EQ(source_date(), "");
}

}  // namespace
}  // namespace kelvash
