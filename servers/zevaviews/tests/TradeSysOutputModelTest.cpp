/*
 * Checks the texts of the two output lists, the performance summary and the current position,
 * before they reach a control. SummaryRun feeds a fixed set of transactions through a group into a
 * profit and loss record, and BuildSummaryRows turns up to three such records into rows that are
 * compared with figures worked out by hand. The position tests fill a TPositionInput with a last
 * signal and a trade and compare the values BuildPositionValues returns. Time is passed in as a
 * value, so no result depends on the clock. A stub signal covers the reading of the survived
 * generations.
 */
#include "servers/zevaviews/TradeSysOutputModel.h"

#include <gtest/gtest.h>

#include <vector>

#include "foundation/system/tests/EngineStubs.h"
#include "foundation/time/TimeEx.h"
#include "foundation/trading/TProfitAndLoss.h"
#include "foundation/trading/TTradeSysParams.h"
#include "foundation/trading/TTransactionsGroup.h"
#include "interfaces/ITradeSignalGN.h"
#include "interfaces/ITradeSignalMA.h"
#include "platform/core/ComModule.h"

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
// One trade wins 20 and one breaks even. With no losing trade the ratios have no divisor, which is
// what the \"No Losses\" texts need.
const std::vector<SummaryStep> kLongOnlySteps = {{kActionBuyLong, 10, 10, 0},
                                                 {kActionSellLong, 10, 12, 2},
                                                 {kActionBuyLong, 10, 12, 3},
                                                 {kActionSellLong, 10, 12, 5}};

// One equity value for each of the 14 bars. The largest fall runs from 1030 at bar 4 to 1000 at
// bar 9, which is 30, or 3.00% of the starting 1000.
const std::vector<float> kSummaryEquity = {1000, 990,  1020, 1020, 1030, 1010, 1010,
                                           1010, 1010, 1000, 1030, 1030, 1020, 1040};

// A simulated run of `bars` bars whose statistics have been computed.
struct SummaryRun {
    // The record is given the address of params and the group the address of pnl, so a copied
    // SummaryRun would still refer to the members of its source.
    TTradeSysParams params;
    TTransactionsGroup group;
    TProfitAndLoss pnl;

    explicit SummaryRun(const std::vector<SummaryStep>& steps, int bars = 14)
    {
        params.StartingValue = 1000;
        params.CostPerTrade = 0;
        pnl.AttachParams(&params);
        pnl.TotalBars = bars;
        // The curve has to be allocated before the copy, which writes straight through the
        // EquityCurve pointer.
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
        // The last price values a trade that is still open, so it must be set before the
        // statistics: 10 shares bought at 11 count as +10 at 12.
        group.LastPrice = 12;
        // A run without steps skips the statistics, so its record keeps the values it had before
        // them.
        if (!steps.empty()) {
            EXPECT_TRUE(group.ComputeStatistics());
        }
    }
};

const TSummaryRow& RowNamed(const std::vector<TSummaryRow>& rows, int section, const char* name)
{
    // Names such as \"Total Net Profit\" occur in several sections, so the section has to match
    // too.
    for (const TSummaryRow& row : rows)
        if (row.section == section && row.name == name) return row;
    // A static row gives the failure path something valid to return by reference. The test is
    // marked as failed and goes on with empty values.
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
    // Null columns are passed over. A single record with short trades beside long ones is enough
    // to ask for the breakdown, whichever column it is in.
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
    // 91 rows are made up of 41 + 25 + 25. The first part is the 39 plain rows behind a hidden row
    // and a heading, and each further section has its own hidden row, heading and 23 rows.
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
    // The marks sit on the borders of the sections, where a row too many or too few shifts all
    // that follow. \"Total Net Profit\" is row 4 of the plain list and so row 6 here.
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
    // The five trades give +20, 0, +20, -10 and +10: profit 50, loss 10, net 40, factor 5. The
    // flat trade counts in the total but neither as winner nor loser, so 3 of 5 is 60%, and it
    // does not break the run of two winners.
    SummaryRun mixed(kMixedSteps);
    SummaryRun fewBars(kLongOnlySteps, 4); // 4 bars span no whole test day
    // The second field is the amount shown as \"Total Fees\". The transactions themselves carry no
    // commission, so 1,234.50 can only come from here.
    const TSummaryColumn columns[kSummaryColumns] = {{&mixed.pnl, 1234.5f}, {&fewBars.pnl, 0}, {nullptr, 0}};
    const auto rows = BuildSummaryRows(columns, false, true);

    // Drawdown per trade is measured against the equity at its entry. The second trade falls from
    // 1030 to 1010 after entering at 1020, which is 20 / 1020 = 1.96%. The losing short falls by
    // 10 from 1010, or 0.99%. The average is (1.00 + 1.96 + 0 + 0.99) / 5 = 0.79%.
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
    // Bars held count both ends, bars per trade only the distance. The trades cover 3 + 3 + 2 + 3
    // + 3 = 14 bars, all of the run, while the distances 2 + 2 + 1 + 2 + 2 = 9 give 1.80 per
    // trade. The open trade runs to bar 13.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TSummaryRow& row = RowNamed(rows, c.section, c.name);
        EXPECT_EQ(row.values[0], c.mixed);
        // A null text means that no figure is set for the second column in this row.
        if (c.fewBars) {
            EXPECT_EQ(row.values[1], c.fewBars);
        }
    }
    // Money of 0 reads "0". The annual return of a column without trades reads 0.
    SummaryRun none({});
    const TSummaryColumn empty[kSummaryColumns] = {{&none.pnl, 0}, {nullptr, 0}, {nullptr, 0}};
    // The return is set to 25% on purpose: the row must show 0 because there are no trades, not
    // because the field is 0.
    none.pnl.AnnualReturn = 0.25f;
    EXPECT_EQ(
        RowNamed(BuildSummaryRows(empty, false, false), kSectionAllTrades, "Annualized Return").values[0],
        "0.00%");
}

TEST(TradeSysSummary, StartAndEndTimesWithTheTimeOfDayWhenIntraday)
{
    SummaryRun run(kMixedSteps);
    const TSummaryColumn columns[kSummaryColumns] = {{&run.pnl, 0}, {nullptr, 0}, {nullptr, 0}};
    // An end without a start is not shown; both rows need the start to be set.
    run.pnl.TestEnd = CTime(kSummaryT0);
    EXPECT_EQ(BuildSummaryRows(columns, false, false)[1].values[0], "na"); // no start
    run.pnl.TestStart = CTime(kSummaryT0);
    // The expected text comes from the same formatting functions, so the test does not depend on
    // the local time zone.
    const CString date = FormatDate(CTime(kSummaryT0), 0);
    EXPECT_EQ(BuildSummaryRows(columns, false, false)[0].values[0], date);
    EXPECT_EQ(BuildSummaryRows(columns, true, false)[1].values[0],
              date + "  " + FormatTimeOfDay(CTime(kSummaryT0), 0, 0));
}

// The position list over each position code and each kind of last trade.
TEST(TradeSysPosition, ValuesByCodeAndLastTrade)
{
    TProfitAndLoss pnl;
    // The stop lies 10% and one cent away from the price: 10 gives 8.99 for a long and 11.01 for a
    // short, and 12 gives 10.79 for a long.
    pnl.RangedValue = 0.10f;
    TTransactionsGroup group;
    const auto stop = [&](float price, int side) { return group.GetBandPrice(&pnl, price, side); };

    // Day 20 is the present, with last signals on day 19 or 21. Trades enter on day 0, so each
    // expected date tells whether it came from the signal or from the trade.
    const CTime now(kSummaryT0 + 20 * kSummaryDay);
    const CTime entry(kSummaryT0), exit(kSummaryT0 + 2 * kSummaryDay);
    const CTime past(kSummaryT0 + 19 * kSummaryDay), future(kSummaryT0 + 21 * kSummaryDay);
    const CString dE = FormatDate(entry, 0), dX = FormatDate(exit, 0), dP = FormatDate(past, 0),
                  dF = FormatDate(future, 0);
    enum TradeKind { kNone, kClosedLong, kOpenLong, kOpenShort };
    struct Case {
        const char* what;
        int code, lastAction;
        float lastPrice;
        bool lastInFuture;
        TradeKind trade;
        // The code after BuildPositionValues has settled it. An input of -1 whose last action is a
        // long buy comes back as 0, and its entry is then taken from that signal.
        int usedCode;
        // Stop loss, entry date, time, price, exit date, time, price.
        CString stop, e1, e2, e3, x1, x2, x3;
    };
    // A price of 0 or -1 counts as not priced and reads \"Future Trade\" or \"NA\", depending on
    // whether its date lies after now. A sell takes its stop from its own price when it has one,
    // 12 giving 10.79, and otherwise from the entry, 10 giving 8.99.
    const Case cases[] = {
        {"closed long trade", -1, kActionSellLong, 12, false, kClosedLong, -1, "-", dE, "@ Close", "10.00",
         dX, "@ Close", "12.00"},
        {"open long trade", -1, kActionBuyLong, 10, false, kOpenLong, 0, "8.99", dP, "@ Close", "10.00", "-",
         "-", "-"},
        {"still open, no opening signal", -3, kActionHold, 0, false, kOpenLong, -3, "8.99", dE, "@ Close",
         "10.00", "Still Open", "Still Open", "-"},
        {"still open short", -3, kActionHold, 0, false, kOpenShort, -3, "11.01", dE, "@ Close", "10.00",
         "Still Open", "Still Open", "-"},
        {"no trades", -1, kActionSellLong, 12, false, kNone, -1, "-", "No Trades", "na", "-", "No Trades",
         "na", "-"},
        {"short sell", 2, kActionShortSell, 10, false, kNone, 2, "11.01", dP, "@ Close", "10.00", "-", "-",
         "-"},
        {"buy not priced, future", 0, kActionBuyLong, -1, true, kNone, 0, "-", dF, "@ Close", "Future Trade",
         "-", "-", "-"},
        {"buy not priced, past", 0, kActionBuyLong, 0, false, kNone, 0, "-", dP, "@ Close", "NA", "-", "-",
         "-"},
        {"sell priced", 1, kActionSellLong, 12, false, kOpenLong, 1, "10.79", dE, "@ Close", "10.00", dP,
         "@ Close", "12.00"},
        {"sell not priced: the entry is the basis", 1, kActionSellLong, -1, true, kOpenLong, 1, "8.99", dE,
         "@ Close", "10.00", dF, "@ Close", "Future Trade"},
        {"cover not priced, short trade", 3, kActionCoverShort, -1, false, kOpenShort, 3, "11.01", dE,
         "@ Close", "10.00", dP, "@ Close", "NA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TTransaction last;
        last.Action = c.lastAction;
        last.Price = c.lastPrice;
        last.TradePoint = 1;
        last.Date = c.lastInFuture ? future : past;
        TTrade trade(c.trade == kOpenShort ? 1 : 0);
        trade.EntryDate = entry;
        trade.EntryPrice = 10;
        trade.EntryPoint = 1;
        trade.Shares = 10;
        if (c.trade == kClosedLong) {
            trade.ExitDate = exit;
            trade.ExitPrice = 12;
            trade.ExitPoint = 1;
        }
        TPositionInput in;
        in.positionText = "Long";
        in.textColour = 0x7F00;
        // The input keeps plain pointers to last and trade, so both must outlive the call below.
        in.code = c.code;
        in.last = &last;
        in.trade = c.trade == kNone ? nullptr : &trade;
        in.stopPrice = stop;
        in.now = now;
        const TPositionValues v = BuildPositionValues(in);
        EXPECT_EQ(v.code, c.usedCode);
        EXPECT_EQ(v.values[kPositionCurrent], "Long");
        EXPECT_TRUE(v.ownColours);
        EXPECT_EQ(v.textColour, 0x7F00u);
        // Both arrays have the same order, stop first, then entry and exit, so that one index
        // pairs a text with its row.
        const CString expected[] = {c.stop, c.e1, c.e2, c.e3, c.x1, c.x2, c.x3};
        const int rows[] = {kPositionStopLoss, kPositionEntryDate, kPositionEntryTime, kPositionEntryPrice,
                            kPositionExitDate, kPositionExitTime,  kPositionExitPrice};
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(v.values[rows[i]], expected[i]) << PositionRowName(rows[i]);
    }
}

TEST(TradeSysPosition, IntradayTimesNoRecordAndTheCounters)
{
    TTrade trade(0);
    trade.EntryDate = CTime(kSummaryT0);
    trade.EntryPrice = 10;
    trade.EntryPoint = 1;
    trade.Shares = 10;
    trade.ExitDate = CTime(kSummaryT0 + 3600);
    trade.ExitPrice = 11;
    TPositionInput in;
    // Without a record the position reads \"No Trans\", the colours are not its own and the code
    // is kActionNone, but the trade's times and prices are still listed.
    in.hasProfitAndLoss = false;
    in.trade = &trade;
    in.intraday = true;
    // The three decimals and the sign set this format apart from the two decimals used when no
    // function is given, so the prices prove that it was called.
    in.formatPrice = [](float price) {
        CString text;
        text.Format("$%0.3f", price);
        return text;
    };
    // The fraction is cut, not rounded: 0.876 gives 87.
    in.confidence = 0.876;
    in.generationsSurvived = 7;
    in.generations = 12;
    // 0 days, 3 hours, 5 minutes and 0 seconds, shown as hours and minutes with leading zeros.
    in.trainingTime = CTimeSpan(0, 3, 5, 0);
    const TPositionValues v = BuildPositionValues(in);
    EXPECT_EQ(v.values[kPositionCurrent], "No Trans");
    EXPECT_FALSE(v.ownColours);
    EXPECT_EQ(v.code, kActionNone);
    EXPECT_EQ(v.values[kPositionEntryTime], FormatTimeOfDay(CTime(kSummaryT0), 0, 0));
    EXPECT_EQ(v.values[kPositionExitTime], FormatTimeOfDay(CTime(kSummaryT0 + 3600), 0, 0));
    EXPECT_EQ(v.values[kPositionEntryPrice], "$10.000");
    EXPECT_EQ(v.values[kPositionExitPrice], "$11.000");
    EXPECT_EQ(v.confidence, 87);
    EXPECT_EQ(v.values[kPositionConfidence], "87");
    EXPECT_EQ(v.values[kPositionGenerationsSurvived], "7");
    EXPECT_EQ(v.values[kPositionTotalGenerations], "12");
    EXPECT_EQ(v.values[kPositionTrainingTime], "03:05");

    // The remaining input stays intraday, and the words now stand in the time rows. The daily case
    // without a trade has them in the date rows and \"na\" as the time.
    in.trade = nullptr;
    const TPositionValues none = BuildPositionValues(in);
    EXPECT_EQ(none.values[kPositionEntryTime], "No Trades");
    EXPECT_EQ(none.values[kPositionExitTime], "No Trades");
    EXPECT_EQ(PositionRowName(kPositionTrainingTime), CString("Training Time hh:mm"));
}

// A signal that fills the details record of its own kind.
class DetailsSignal : public enginestubs::StubTradeSignalBase<CComObjectBase<ITradeSignalBase>> {
public:
    // Decides which record type GetDetails writes: 0 the MA record, any other value the GN record.
    int kind = 0;
    int generations = 0;
    HRESULT answer = S_OK;
    STDMETHODIMP GetDetails(void* details) override
    {
        // A failing answer leaves the caller's record as it was.
        if (FAILED(answer)) return answer;
        // The untyped pointer is cast without a check, so the caller must pass a record of the
        // type that belongs to kind.
        if (kind == 0)
            static_cast<TTradeSignalMADetails*>(details)->GenerationsSurvived = generations;
        else
            static_cast<TTradeSignalGNDetails*>(details)->GenerationsSurvived = generations;
        return S_OK;
    }
};

TEST(TradeSysPosition, GenerationsSurvivedFromEachSignalKindsRecord)
{
    DetailsSignal signal;
    // A view kind of 2 has no record to read, and a failing signal supplies none. In both cases
    // the result is FALSE and the caller's -1 must stay.
    struct Case {
        int signalKind, viewKind;
        HRESULT answer;
        BOOL read;
        int generations;
    } const cases[] = {
        {0, 0, S_OK, TRUE, 11},
        {1, 1, S_OK, TRUE, 22},
        {1, 2, S_OK, FALSE, -1},
        {0, 0, E_FAIL, FALSE, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.viewKind);
        signal.kind = c.signalKind;
        // The two kinds carry different numbers, so a value read through the wrong record does not
        // pass for the right one.
        signal.generations = c.signalKind == 0 ? 11 : 22;
        signal.answer = c.answer;
        int generations = -1;
        EXPECT_EQ(ReadGenerationsSurvived(&signal, c.viewKind, &generations), c.read);
        EXPECT_EQ(generations, c.generations);
    }
    int untouched = -1;
    // A missing signal is answered with FALSE and not called.
    EXPECT_FALSE(ReadGenerationsSurvived(nullptr, 0, &untouched));
}

} // namespace
