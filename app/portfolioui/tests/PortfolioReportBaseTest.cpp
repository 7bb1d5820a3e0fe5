/*
 * Checks how report records are filtered by date, sorted, broken into groups, labelled and
 * gathered from a portfolio, and how a return is annualized. Most tests hand made-up trades or
 * transactions to free functions together with a fixed "now", so the results do not depend on the
 * clock. The last test builds a portfolio and works through the report base object. Sorting and
 * group breaks have to agree on which keys are equal, such as symbols that differ only in case, or
 * one group would come out in several pieces.
 */
#include "app/portfolioui/PortfolioReportBase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "app/portfolioui/PortfolioReportsView.h"
#include "app/portfolioui/tests/PortfolioViewTestKit.h"
#include "portfolio/Portfolio.h"

namespace {

// Noon keeps a plain date clear of the day's edges, and the -1 leaves it to the runtime to work
// out whether daylight saving applies.
CTime At(int y, int m, int d, int h = 12)
{
    return CTime(y, m, d, h, 0, 0, -1);
}

// Passing CTime(0) as the exit makes an open trade. The share count and price are only fillers,
// since the tests here look at dates, owners and groups.
TReportTrade TradeOf(CTime entry, CTime exit, CInvestment* investment = nullptr, int group = 0)
{
    TReportTrade r;
    r.Item.EntryDate = entry;
    r.Item.ExitDate = exit;
    r.Item.Shares = 1;
    r.Item.EntryPrice = 1;
    r.Investment = investment;
    r.GroupIndex = group;
    return r;
}

} // namespace

TEST(PortfolioReportBase, TheDateFilterKeepsTradesTouchingTheRangeAndDropsThoseSpanningIt)
{
    // The zone has to be set before the first call to At, which reads its fields as local time.
    pvtest::ScopedNewYorkTime zone;
    const CTime now = At(2019, 6, 15);
    const CTime start = At(2019, 3, 1, 0), end = At(2019, 3, 31, 23);
    // With filter 5 a trade stays when its entry or its exit lies in the range; merely being held
    // through March is not enough. Filter 0 ignores the range.
    const struct {
        CTime entry, exit;
        int filter;
        bool kept;
    } cases[] = {
        {CTime(0), CTime(0), 0, true},               // all dates keep even time 0
        {At(2019, 2, 1), At(2019, 4, 10), 5, false}, // spans the range
        {At(2019, 3, 5), At(2019, 5, 1), 5, true},   // entered inside
        {At(2019, 1, 5), At(2019, 3, 30), 5, true},  // exited inside
        {At(2019, 3, 5), CTime(0), 5, true},         // open: entered inside
        {At(2019, 1, 5), CTime(0), 5, false},        // open: exits at now, outside
    };
    for (const auto& c : cases) {
        std::vector<TReportTrade> trades{TradeOf(c.entry, c.exit)};
        FilterTradesByDate(c.filter, trades, end, start, now); // the ends come in either order
        EXPECT_EQ(trades.size() == 1, c.kept) << c.entry.GetTime() << " " << c.exit.GetTime();
    }
    // An open trade counts as exiting a minute before now.
    std::vector<TReportTrade> open{TradeOf(At(2018, 1, 1), CTime(0))};
    // The range runs from 30 seconds before now to an hour after it. The trade counts as exiting
    // 60 seconds before now, so it misses the start by 30 seconds, although now itself is inside.
    FilterTradesByDate(5, open, now - CTimeSpan(30), now + CTimeSpan(3600), now);
    EXPECT_TRUE(open.empty());
}

TEST(PortfolioReportBase, ADateZeroTransactionStaysWhenNowIsInTheRange)
{
    pvtest::ScopedNewYorkTime zone;
    const CTime now = At(2019, 6, 15);
    std::vector<TReportTransaction> records(3);
    // A zero date is judged as if it were now, 15 June 2019, so this record passes the June range
    // and fails the one for 2018. The stored date stays 0.
    records[0].Item.Date = CTime(0);
    records[1].Item.Date = At(2019, 6, 2);
    records[2].Item.Date = At(2018, 6, 2);
    // The filter removes records from the vector it is given, so each range gets its own copy.
    std::vector<TReportTransaction> inJune = records;
    FilterTransactionsByDate(1, inJune, At(2019, 6, 1, 0), At(2019, 6, 30, 23), now);
    ASSERT_EQ(inJune.size(), 2u);
    EXPECT_EQ(inJune[0].Item.Date.GetTime(), 0);
    EXPECT_EQ(inJune[1].Item.Date, At(2019, 6, 2));
    std::vector<TReportTransaction> lastYear = records;
    FilterTransactionsByDate(4, lastYear, At(2018, 1, 1, 0), At(2018, 12, 31, 23), now);
    ASSERT_EQ(lastYear.size(), 1u);
    EXPECT_EQ(lastYear[0].Item.Date, At(2018, 6, 2));
}

TEST(PortfolioReportBase, GroupBreaksAndLabels)
{
    pvtest::ScopedNewYorkTime zone;
    // The labels expected below hold English month names, so the locale is fixed first.
    setlocale(LC_ALL, "C");
    // Weeks start on Sunday, so Saturday 27 April and Sunday 28 April fall in different groups,
    // and the end of a month also splits a week. For symbols, case is ignored and an empty second
    // symbol starts no new group.
    const struct {
        int grouping;
        CTime a, b;
        const char* symbolA;
        const char* symbolB;
        int groupA, groupB;
        BOOL newGroup;
    } cases[] = {
        {kGroupYear, At(2019, 1, 1), At(2019, 12, 31), "", "", 0, 0, FALSE},
        {kGroupYear, At(2019, 12, 31), At(2020, 1, 1), "", "", 0, 0, TRUE},
        {kGroupQuarter, At(2019, 1, 5), At(2019, 3, 30), "", "", 0, 0, FALSE},
        {kGroupQuarter, At(2019, 3, 30), At(2019, 4, 1), "", "", 0, 0, TRUE},
        {kGroupMonth, At(2019, 4, 1), At(2019, 4, 30), "", "", 0, 0, FALSE},
        // Wednesday 30 April 2019 and Thursday 2 May: one calendar week, two groups.
        {kGroupWeek, At(2019, 4, 30), At(2019, 5, 2), "", "", 0, 0, TRUE},
        {kGroupWeek, At(2019, 4, 28, 1), At(2019, 4, 30, 23), "", "", 0, 0, FALSE},
        {kGroupWeek, At(2019, 4, 27), At(2019, 4, 28), "", "", 0, 0, TRUE},
        {kGroupSymbol, At(2019, 1, 1), At(2019, 1, 1), "abc", "ABC", 0, 0, FALSE},
        {kGroupSymbol, At(2019, 1, 1), At(2019, 1, 1), "abc", "", 0, 0, FALSE},
        {kGroupSymbol, At(2019, 1, 1), At(2019, 1, 1), "abc", "abd", 0, 0, TRUE},
        {kGroupPortfolioGroup, At(2019, 1, 1), At(2019, 1, 1), "a", "a", 0, 1, TRUE},
        {kGroupNone, At(2019, 1, 1), At(2025, 1, 1), "a", "b", 0, 1, FALSE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsNewGroup(c.grouping, c.a, c.b, c.symbolA, c.symbolB, c.groupA, c.groupB), c.newGroup)
            << c.grouping << " " << c.symbolA << "/" << c.symbolB;

    EXPECT_EQ(GetPeriodLabel(kGroupYear, At(2019, 5, 1)), "2019's ");
    EXPECT_EQ(GetPeriodLabel(kGroupQuarter, At(2019, 2, 1)), "1st Quarter 2019's ");
    EXPECT_EQ(GetPeriodLabel(kGroupQuarter, At(2019, 11, 1)), "4th Quarter 2019's ");
    EXPECT_EQ(GetPeriodLabel(kGroupMonth, At(2019, 4, 9)), "April 2019's ");
    EXPECT_EQ(GetPeriodLabel(kGroupWeek, At(2019, 4, 2)), "Apr 2019's 1st Week ");
    EXPECT_EQ(GetPeriodLabel(kGroupWeek, At(2019, 4, 25)), "Apr 2019's 4th Week ");
    // A symbol grouping has no period, so the label is empty here; GetTradeGroupLabel below builds
    // it from the trade instead.
    EXPECT_EQ(GetPeriodLabel(kGroupSymbol, At(2019, 4, 25)), "");

    CInvestment investment;
    investment.SetSymbol("AAA");
    TReportTrade trade = TradeOf(At(2019, 1, 1), At(2019, 2, 1), &investment);
    trade.GroupName = "Growth";
    EXPECT_EQ(GetTradeGroupLabel(kGroupSymbol, trade, At(2019, 2, 1)), "AAA's ");
    EXPECT_EQ(GetTradeGroupLabel(kGroupPortfolioGroup, trade, At(2019, 2, 1)), "Growth's ");
    // Without an investment there is no symbol to name, and the label must come back empty instead
    // of the pointer being followed.
    trade.Investment = nullptr;
    EXPECT_EQ(GetTradeGroupLabel(kGroupSymbol, trade, At(2019, 2, 1)), "");
}

TEST(PortfolioReportBase, SymbolOrderIgnoresCaseAndPutsRecordsWithoutAnInvestmentLast)
{
    pvtest::ScopedNewYorkTime zone;
    CInvestment lower, upper, other;
    lower.SetSymbol("abc");
    upper.SetSymbol("ABC");
    other.SetSymbol("Abd");
    std::vector<TReportTrade> trades;
    // The owners repeat every four trades, giving ten trades each for Abd, no investment, ABC and
    // abc. That fixes the blocks checked below: 0 to 19, 20 to 29 and 30 to 39. Taking i % 28
    // keeps each day valid in both January and March.
    for (int i = 0; i < 40; ++i) {
        CInvestment* const owners[4] = {&other, nullptr, &upper, &lower};
        trades.push_back(TradeOf(At(2019, 1, 1 + i % 28), At(2019, 3, 1 + i % 28), owners[i % 4], i % 3));
    }
    std::sort(trades.begin(), trades.end(), CompareReportTrades{kGroupSymbol, At(2020, 1, 1)});
    // abc/ABC together by date, then Abd, then the records without an investment.
    for (size_t i = 0; i < 20; ++i)
        EXPECT_EQ(GetRecordSymbol(trades[i].Investment).CompareNoCase("abc"), 0) << i;
    // Dates must rise across the whole mixed block. An order that put all ABC before all abc would
    // start the dates again halfway.
    for (size_t i = 1; i < 20; ++i)
        EXPECT_LE(trades[i - 1].Item.ExitDate, trades[i].Item.ExitDate);
    for (size_t i = 20; i < 30; ++i)
        EXPECT_EQ(trades[i].Investment, &other);
    for (size_t i = 30; i < 40; ++i)
        EXPECT_EQ(trades[i].Investment, nullptr);

    std::sort(trades.begin(), trades.end(), CompareReportTrades{kGroupPortfolioGroup, At(2020, 1, 1)});
    EXPECT_TRUE(
        std::is_sorted(trades.begin(), trades.end(), [](const TReportTrade& a, const TReportTrade& b) {
            return a.GroupIndex < b.GroupIndex;
        }));
}

TEST(PortfolioReportBase, AnnualizedReturnBetweenTwoTimes)
{
    // The ratio of end to start is raised to 365 over the counted days, then 1 is taken off. From
    // 100 to 121 over 366 counted days gives about 0.2094, a little under 0.21. From -100 to 50
    // the ratio is -0.5, and less 1 that is -1.5.
    const CTime start(2019, 1, 1, 0, 0, 0);
    EXPECT_EQ(CalcAnnualizedReturnBetween(100.0, 100.0, start, start + CTimeSpan(400 * 86400LL)), 0.0);
    // Under a day counts as one year.
    EXPECT_NEAR(CalcAnnualizedReturnBetween(100.0, 110.0, start, start + CTimeSpan(3600)), 0.10, 1e-12);
    // 365 whole days span 366 counted days.
    EXPECT_NEAR(CalcAnnualizedReturnBetween(100.0, 121.0, start, start + CTimeSpan(365 * 86400LL)),
                std::pow(1.21, 365.0 / 366.0) - 1.0, 1e-12);
    // A negative ratio keeps its sign.
    EXPECT_NEAR(CalcAnnualizedReturnBetween(-100.0, 50.0, start, start + CTimeSpan(60)), -1.5, 1e-12);
    // Single precision holds about seven digits, hence the wider tolerance.
    EXPECT_NEAR(CalcAnnualizedReturnBetween(100.0f, 110.0f, start, start + CTimeSpan(3600)), 0.10, 1e-6);
}

TEST(PortfolioReportBase, RowColoursAlternateAndExcludedGroupsAreLeftOut)
{
    pvtest::ResetStore();
    CPortfolio portfolio;
    for (int g = 0; g < 3; ++g) {
        CZEVAPortfolioInvestment* inv = pvtest::AddInvestment(portfolio, g, g == 1 ? "SKIP" : "KEEP");
        TTransaction buy;
        buy.Action = kActionBuyLong;
        buy.Shares = 10;
        buy.Price = 5;
        buy.Date = CTime(2019, 1, 2, 0, 0, 0);
        inv->Transactions.AddTransaction(buy);
    }
    stPortfolioReportSettings settings;
    // The base is given pointers to the portfolio and the settings, so both are declared before it
    // and outlive it.
    CPortfolioReportBase base(&portfolio, nullptr, &settings, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(base.GetRowColor(0), RGB(255, 255, 255));
    EXPECT_EQ(base.GetRowColor(1), base.GetScheme().PaleTint);
    // In C++ -1 % 2 is -1, not 1, so a colour choice that tests for a remainder of 1 would give
    // the wrong shade here.
    EXPECT_EQ(base.GetRowColor(-1), base.GetScheme().PaleTint);
    EXPECT_NE(base.GetRowColor(1), RGB(255, 255, 255));

    // Exclusion goes by the group's Index field. Three groups with one buy each, less this one,
    // leave two transactions.
    const int skip[] = {portfolio.GetGroup(1)->Index};
    std::vector<TReportTransaction> transactions;
    ASSERT_TRUE(base.CollectTransactions(transactions, skip, 1));
    ASSERT_EQ(transactions.size(), 2u);
    for (const auto& t : transactions)
        EXPECT_EQ(GetRecordSymbol(t.Investment), "KEEP");
    std::vector<TReportTrade> trades;
    // A null list with a count of 0 leaves no group out. The buys have no matching sells, yet each
    // one yields a trade, so open positions are collected too.
    ASSERT_TRUE(base.CollectTrades(trades, nullptr, 0));
    EXPECT_EQ(trades.size(), 3u);
}
