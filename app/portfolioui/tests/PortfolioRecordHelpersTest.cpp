/*
 * Checks small helpers behind the portfolio records: choosing by sign, ordering strings, finding a
 * column in a layout, and reading news, alarm and notes state from an investment. Each test builds
 * its own objects and needs no view.
 */
#include "app/portfolioui/PortfolioRecordHelpers.h"

#include <gtest/gtest.h>

#include "app/core/ColumnSetup.h"
#include "portfolio/PortfolioInvestment.h"

TEST(PortfolioRecordHelpers, PickBySignTakesMinusZeroAsZero)
{
    // The results passed to PickBySign are for zero, positive and negative, in that order. 1e-30
    // still picks 2, so no tolerance is applied around zero.
    const struct {
        float value;
        int expected;
    } cases[] = {{1.5f, 2}, {0.0f, 1}, {-0.0f, 1}, {-1e-30f, 3}, {1e-30f, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(PickBySign(c.value, 1, 2, 3), c.expected) << c.value;
}

TEST(PortfolioRecordHelpers, CompareLessIsCaseSensitive)
{
    const CompareLess<CString> less;
    // Capitals have lower character codes, so "ABC" sorts first.
    EXPECT_TRUE(less("ABC", "abc"));
    EXPECT_FALSE(less("abc", "ABC"));
    EXPECT_FALSE(less("abc", "abc"));
}

TEST(PortfolioRecordHelpers, IndexOfFindsTheFirstEqualOrderEntry)
{
    CColumnSetup layout(1);
    EXPECT_EQ(layout.IndexOf(0), -1) << "an empty layout";
    // The 2 stands at positions 1 and 3, and the search must stop at 1.
    layout.GetOrder() = {4, 2, 7, 2};
    EXPECT_EQ(layout.IndexOf(2), 1);
    EXPECT_EQ(layout.IndexOf(4), 0);
    EXPECT_EQ(layout.IndexOf(9), -1);
}

TEST(PortfolioRecordHelpers, NewsStateFollowsTheLatestLinkAndItsReadMark)
{
    CZEVAPortfolioInvestment inv;
    EXPECT_FALSE(inv.HasNews());
    EXPECT_FALSE(inv.HasUnreadNews());

    inv.LatestNews.m_Link = "https://news.example/a";
    inv.NewsRead = 0;
    EXPECT_TRUE(inv.HasNews());
    EXPECT_TRUE(inv.HasUnreadNews());
    EXPECT_EQ(inv.GetNewsLink(), "https://news.example/a");

    inv.NewsRead = 1;
    EXPECT_TRUE(inv.HasNews());
    EXPECT_FALSE(inv.HasUnreadNews());
}

TEST(PortfolioRecordHelpers, AlarmPendingOnlyForARaisedState)
{
    CZEVAPortfolioInvestment inv;
    // State 2 is not zero but still not pending, so a plain non-zero test would fail here.
    for (int state : {0, 2, 1}) {
        inv.AlertState = state;
        EXPECT_EQ(inv.IsAlarmPending(), state == 1 ? TRUE : FALSE) << state;
    }
}

TEST(PortfolioRecordHelpers, NotesAreCopiedOut)
{
    CZEVAPortfolioInvestment inv;
    inv.SetNotes("held for the dividend");
    EXPECT_EQ(inv.GetNotes(), "held for the dividend");
}
