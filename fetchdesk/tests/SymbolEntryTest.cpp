// The texts of an entry's last-updated date; a run of its own checks them under New York time.
#include "fetchdesk/SymbolEntry.h"

#include <gtest/gtest.h>

namespace {

TEST(SymbolEntry, BothNoDateTextsReadAsZeroAndZeroShowsAsUnknown)
{
    EXPECT_EQ(ParseLastUpdated("?").GetTime(), 0);
    EXPECT_EQ(ParseLastUpdated("Unknown").GetTime(), 0);
    EXPECT_EQ(FormatLastUpdated(CTime(0)), "Unknown");
    EXPECT_EQ(FormatLastUpdated(ParseLastUpdated(FormatLastUpdated(CTime(0)))), "Unknown");
}

TEST(SymbolEntry, ADateShowsInTheDisplayFormAndReadsBackToItsLocalMidnight)
{
    const CTime midnight(2009, 3, 5, 0, 0, 0);
    EXPECT_EQ(FormatLastUpdated(midnight), "Mar 05, 2009");
    EXPECT_EQ(ParseLastUpdated("Mar 05, 2009").GetTime(), midnight.GetTime());
    EXPECT_EQ(ParseLastUpdated("3/5/2009").GetTime(), midnight.GetTime());
    // Later in the day shows the same date.
    EXPECT_EQ(FormatLastUpdated(CTime(2009, 3, 5, 23, 59, 0)), "Mar 05, 2009");
}

} // namespace
