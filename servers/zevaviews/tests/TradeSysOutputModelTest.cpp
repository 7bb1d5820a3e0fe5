#include "servers/zevaviews/TradeSysOutputModel.h"

#include <gtest/gtest.h>

#include <vector>

#include "foundation/time/TimeEx.h"
#include "foundation/trading/TProfitAndLoss.h"
#include "foundation/trading/TTradeSysParams.h"
#include "foundation/trading/TTransactionsGroup.h"

namespace {

constexpr __time64_t kSummaryDay = 86400;
constexpr __time64_t kSummaryT0 = 1700000000;

struct SummaryStep {
    int action;
    float shares, price;
    int bar;
};

// Long +20, long 0, short +20, short -10, then a long still open at 11 valued at 12: +10.
const std::vector<SummaryStep> kMixedSteps = {
    {kActionBuyLong, 10, 10, 0},   {kActionSellLong, 10, 12, 2},    {kActionBuyLong, 10, 12, 3},
    {kActionSellLong, 10, 12, 5},  {kActionShortSell, 10, 13, 6},   {kActionCoverShort, 10, 11, 7},
    {kActionShortSell, 10, 11, 8}, {kActionCoverShort, 10, 12, 10}, {kActionBuyLong, 10, 11, 11},
};
const std::vector<SummaryStep> kLongOnlySteps = {
    {kActionBuyLong, 10, 10, 0}, {kActionSellLong, 10, 12, 2}, {kActionBuyLong, 10, 12, 3},
    {kActionSellLong, 10, 12, 5}};

const std::vector<float> kSummaryEquity = {1000, 990,  1020, 1020, 1030, 1010, 1010,
                                           1010, 1010, 1000, 1030, 1030, 1020, 1040};

// A simulated run of `bars` bars whose statistics have been computed.
struct SummaryRun {
    TTradeSysParams params;
    TTransactionsGroup group;
    TProfitAndLoss pnl;

    explicit SummaryRun(const std::vector<SummaryStep>& steps, int bars = 14)
    {
        params.StartingValue = 1000;
        params.CostPerTrade = 0;
        pnl.AttachParams(&params);
        pnl.TotalBars = bars;
        EXPECT_TRUE(pnl.AllocEquityCurve(static_cast<int>(kSummaryEquity.size()), 0, 0, 1));
        std::copy(kSummaryEquity.begin(), kSummaryEquity.end(), pnl.EquityCurve);
        pnl.EquityCount = static_cast<int>(kSummaryEquity.size());
        group.SetProfitAndLoss(&pnl, FALSE);
        for (const SummaryStep& s : steps) {
            TTransaction t;
            t.Action = s.action;
            t.Shares = s.shares;
            t.Price = s.price;
            t.Commission = 0;
            t.BarIndex = s.bar;
            t.Date = CTime(kSummaryT0 + s.bar * kSummaryDay);
            EXPECT_GE(group.AddTransaction(t), 0);
        }
        group.LastPrice = 12;
        if (!steps.empty()) {
            EXPECT_TRUE(group.ComputeStatistics());
        }
    }
};

const TSummaryRow& RowNamed(const std::vector<TSummaryRow>& rows, int section, const char* name)
{
    for (const TSummaryRow& row : rows)
        if (row.section == section && row.name == name) return row;
    static const TSummaryRow missing;
    ADD_FAILURE() << "no row " << name << " in section " << section;
    return missing;
}

TEST(TradeSysSummary, RowCountsAndHeadingsFollowTheBreakdown)
{
    SummaryRun mixed(kMixedSteps);
    SummaryRun longOnly(kLongOnlySteps);
    const TProfitAndLoss* onlyLong[kSummaryColumns] = {&longOnly.pnl, &longOnly.pnl, nullptr};
    const TProfitAndLoss* oneMixed[kSummaryColumns] = {&longOnly.pnl, nullptr, &mixed.pnl};
    EXPECT_FALSE(SummaryNeedsBreakdown(onlyLong));
    EXPECT_TRUE(SummaryNeedsBreakdown(oneMixed));

    const TSummaryColumn columns[kSummaryColumns] = {{&mixed.pnl, 0}, {&longOnly.pnl, 0}, {nullptr, 0}};
    const auto plain = BuildSummaryRows(columns, false, false);
    ASSERT_EQ(plain.size(), 39u);
    EXPECT_EQ(plain[0].name, "Start Date/Time");
    EXPECT_EQ(plain[38].name, "");
    for (const TSummaryRow& row : plain) {
        EXPECT_EQ(row.kind, kSummaryRowData);
        EXPECT_EQ(row.values[2], ""); // a column without a record stays empty
    }

    const auto full = BuildSummaryRows(columns, false, true);
    ASSERT_EQ(full.size(), 91u);
    struct {
        int row, kind;
        const char* name;
    } const marks[] = {
        {0, kSummaryRowHidden, ""},
        {1, kSummaryRowHeading, "Performance Summary: All Trades"},
        {2, kSummaryRowData, "Start Date/Time"},
        {6, kSummaryRowData, "Total Net Profit"},
        {39, kSummaryRowData, "Avg # Bars in Losers"},
        {41, kSummaryRowHidden, ""},
        {42, kSummaryRowHeading, "Performance Summary: Long Trades"},
        {43, kSummaryRowData, "Total Net Profit"},
        {65, kSummaryRowData, ""},
        {66, kSummaryRowHidden, ""},
        {67, kSummaryRowHeading, "Performance Summary: Short Trades"},
        {89, kSummaryRowData, "Avg # Bars in Losers"},
    };
    for (const auto& m : marks) {
        SCOPED_TRACE(m.row);
        EXPECT_EQ(full[m.row].kind, m.kind);
        EXPECT_EQ(full[m.row].name, m.name);
    }
    EXPECT_EQ(full[42].section, kSectionLong);
    EXPECT_EQ(full[67].section, kSectionShort);
}

TEST(TradeSysSummary, ValuesAgainstHandFigures)
{
    SummaryRun mixed(kMixedSteps);
    SummaryRun fewBars(kLongOnlySteps, 4); // 4 bars span no whole test day
    const TSummaryColumn columns[kSummaryColumns] = {{&mixed.pnl, 1234.5f}, {&fewBars.pnl, 0}, {nullptr, 0}};
    const auto rows = BuildSummaryRows(columns, false, true);

    struct {
        int section;
        const char* name;
        const char* mixed;
        const char* fewBars;
    } const cases[] = {
        {kSectionAllTrades, "Start Date/Time", "na", "na"},
        {kSectionAllTrades, "End Date/Time", "na", "na"},
        {kSectionAllTrades, "Total Bars", "14", "4"},
        {kSectionAllTrades, "Total Net Profit", "40.00", "20.00"},
        {kSectionAllTrades, "Gross Profit", "50.00", "20.00"},
        {kSectionAllTrades, "Gross Loss", "10.00", "0"},
        {kSectionAllTrades, "Total Fees", "1,234.50", "0"},
        {kSectionAllTrades, "Profit Factor", "5.00", "No Losses"},
        {kSectionAllTrades, "Largest Winning Trade", "20.00", "20.00"},
        {kSectionAllTrades, "Largest Losing Trade", "-10.00", "0"},
        {kSectionAllTrades, "Max System DrawDown %", "3.00%", nullptr},
        {kSectionAllTrades, "Max DrawDown %", "1.96%", nullptr},
        {kSectionAllTrades, "Avg DrawDown %", "0.79%", nullptr},
        {kSectionAllTrades, "Avg Net Trade", "8.00", "10.00"},
        {kSectionAllTrades, "Avg Winning Trade", "16.67", "20.00"},
        {kSectionAllTrades, "Avg Losing Trade", "10.00", "0"},
        {kSectionAllTrades, "Payoff Ratio", "1.67", "No Losses"},
        {kSectionAllTrades, "Total # of Trades", "5", "2"},
        // 14 bars count as 14 days: 5 / (14 / 365); 4 bars as none.
        {kSectionAllTrades, "Avg Annual # Trades", "130.36", "0.00"},
        {kSectionAllTrades, "# Winning Trades", "3", "1"},
        {kSectionAllTrades, "# Losing Trades", "1", "0"},
        {kSectionAllTrades, "% Profitable", "60%", "50%"},
        {kSectionAllTrades, "# Long Trades", "3", "2"},
        {kSectionAllTrades, "# Short Trades", "2", "0"},
        {kSectionAllTrades, "Max Consec. Winners", "2", nullptr},
        {kSectionAllTrades, "Max Consec. Losers", "1", "0"},
        {kSectionAllTrades, "Total # of Bars Held", "14", nullptr},
        {kSectionAllTrades, "Exposure %", "100.00%", nullptr},
        {kSectionAllTrades, "Avg # Bars Per Trade", "1.80", nullptr},
        {kSectionAllTrades, "Avg # Bars in Winners", "1.67", "2.00"},
        {kSectionAllTrades, "Avg # Bars in Losers", "2.00", "0"},
        {kSectionLong, "Total Net Profit", "30.00", "20.00"},
        {kSectionLong, "Profit Factor", "No Losses", "No Losses"},
        {kSectionLong, "Payoff Ratio", "No Losses", "No Losses"},
        {kSectionLong, "Total # of Trades", "3", "2"},
        {kSectionLong, "% Profitable", "67%", "50%"},
        {kSectionLong, "Avg # Bars in Winners", "2.00", "2.00"},
        {kSectionLong, "Avg # Bars in Losers", "0", "0"},
        {kSectionShort, "Total Net Profit", "10.00", "0"},
        {kSectionShort, "Profit Factor", "2.00", "No Losses"},
        {kSectionShort, "Avg Net Trade", "5.00", "0.00"},
        {kSectionShort, "Payoff Ratio", "2.00", "No Losses"},
        {kSectionShort, "% Profitable", "50%", "0%"},
        {kSectionShort, "Max DrawDown %", "0.99%", "0.00%"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TSummaryRow& row = RowNamed(rows, c.section, c.name);
        EXPECT_EQ(row.values[0], c.mixed);
        if (c.fewBars) {
            EXPECT_EQ(row.values[1], c.fewBars);
        }
    }
    // Money of 0 reads "0". The annual return of a column without trades reads 0.
    SummaryRun none({});
    const TSummaryColumn empty[kSummaryColumns] = {{&none.pnl, 0}, {nullptr, 0}, {nullptr, 0}};
    none.pnl.AnnualReturn = 0.25f;
    EXPECT_EQ(RowNamed(BuildSummaryRows(empty, false, false), kSectionAllTrades, "Annualized Return").values[0],
              "0.00%");
}

TEST(TradeSysSummary, StartAndEndTimesWithTheTimeOfDayWhenIntraday)
{
    SummaryRun run(kMixedSteps);
    const TSummaryColumn columns[kSummaryColumns] = {{&run.pnl, 0}, {nullptr, 0}, {nullptr, 0}};
    run.pnl.TestEnd = CTime(kSummaryT0);
    EXPECT_EQ(BuildSummaryRows(columns, false, false)[1].values[0], "na"); // no start
    run.pnl.TestStart = CTime(kSummaryT0);
    const CString date = FormatDate(CTime(kSummaryT0), 0);
    EXPECT_EQ(BuildSummaryRows(columns, false, false)[0].values[0], date);
    EXPECT_EQ(BuildSummaryRows(columns, true, false)[1].values[0],
              date + "  " + FormatTimeOfDay(CTime(kSummaryT0), 0, 0));
}

} // namespace
