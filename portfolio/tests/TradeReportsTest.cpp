/*
 * Tests the trade reports of an investment and the handling of its trading results. Transactions
 * built by Trans go into a TTradeSysResults; SetTradeSysResults hands them to the investment,
 * which writes the trades and recommendation files according to its export switches, and the tests
 * read those files back as text. Other tests call the recommendation, column comparison, stop loss
 * and pending signal methods directly. The clock is fixed at kNow and the zone is UTC, so the
 * expected dates and times are exact.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/core/Clock.h"
#include "portfolio/PortfolioInvestment.h"
#include "portfolio/tests/TestFiles.h"

namespace {

// 2026-03-10 15:00 UTC, a Tuesday.
constexpr __time64_t kNow = 1773154800;
constexpr __time64_t kDay = 86400;

// Trade point 1 is written as "@ Close" in the reports. Shares and price of -1 make the
// transaction a pending signal, one that has not been filled.
TTransaction Trans(int action, __time64_t date, float shares, float price, int point = 1)
{
    TTransaction t;
    t.Action = action;
    t.Date = CTime(date);
    t.Shares = shares;
    t.Price = price;
    t.TradePoint = point;
    return t;
}

// The results' stored signal starts as a Buy Long dated now; the tests' results have no later
// signal than their last transaction.
void NoLaterSignal(TTradeSysResults& r)
{
    // Call this after the last transaction has been added, since it copies that one into
    // LastSignal.
    r.Transactions.GetLastTransaction(&r.ProfitAndLoss.LastSignal);
}

class TradeReports : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With an empty folder path the data file and the reports would land in the root
        // directory.
        ASSERT_FALSE(scratch.Path().empty());
        dir = scratch.Path();
        dataFile = dir + "/XYZ.csv";
        std::ofstream(dataFile) << "Date,Close\n";
        inv.SetSymbol("XYZ");
        // The symbol loads the program's export switches; each test sets its own.
        inv.ExportTrades = inv.ExportLastTradeRec = inv.AppendExportFile = 0;
        inv.SetDataLocation(dataFile.c_str());
        inv.LastPrice = 12.5f;
    }
    void TearDown() override
    {
        inv.ExportTrades = inv.ExportLastTradeRec = 0;
    }

    // Three closed long trades and one open, a day apart each.
    TTradeSysResults ClosedAndOpen()
    {
        TTradeSysResults r;
        const __time64_t start = kNow - 20 * kDay;
        // Trade i is bought at 10 + i and sold a day later at 11 + i, starting 20 days before now:
        // the first runs from 02/18 to 02/19, the second from 02/20 to 02/21.
        for (int i = 0; i < 3; ++i) {
            r.Transactions.AddTransaction(Trans(kActionBuyLong, start + (2 * i) * kDay, 100, 10 + i));
            r.Transactions.AddTransaction(Trans(kActionSellLong, start + (2 * i + 1) * kDay, 100, 11 + i));
        }
        // The open trade, bought on 02/28 at 12. It brings the transactions to seven.
        r.Transactions.AddTransaction(Trans(kActionBuyLong, start + 10 * kDay, 100, 12));
        r.BarInterval = CTimeSpan(kDay);
        NoLaterSignal(r);
        return r;
    }

    std::string TradesPath() const { return dir + "/XYZ (EOD) Trades.csv"; }
    std::string RecommendationPath() const { return dir + "/XYZ (EOD) Last Trade Recomendation.csv"; }

    // The order of the members matters: inv is last and so is destroyed first, while its folder
    // and the fixed clock are still there.
    QxFixedNowScope clock{kNow};
    ScratchFolder scratch{"tradereports"};
    std::string dir, dataFile;
    CZEVAPortfolioInvestment inv;
};

// An interval of 0 or less is named EOD, a positive one by its minutes. A slash in the symbol
// would start a new folder, so it becomes a dash. Without a data location there is no folder to
// write to, and the path is empty.
TEST_F(TradeReports, ReportNamesFollowTheIntervalAndTheSymbolsFileName)
{
    struct Case {
        const char* symbol;
        int minutes;
        const char* trades;
    };
    const Case cases[] = {
        {"XYZ", 0, "/XYZ (EOD) Trades.csv"},
        {"XYZ", -5, "/XYZ (EOD) Trades.csv"},
        {"XYZ", 15, "/XYZ (15 Min) Trades.csv"},
        {"EUR/USD", 0, "/EUR-USD (EOD) Trades.csv"},
    };
    for (const Case& c : cases) {
        inv.SetSymbol(c.symbol);
        inv.BarMinutes = c.minutes;
        EXPECT_EQ(std::string(inv.GetReportPath(FALSE).GetString()), dir + c.trades) << c.symbol;
    }
    inv.BarMinutes = 0;
    inv.SetSymbol("XYZ");
    EXPECT_EQ(std::string(inv.GetReportPath(TRUE).GetString()), RecommendationPath());
    inv.SetDataLocation("");
    EXPECT_TRUE(inv.GetReportPath(FALSE).IsEmpty());
}

// Two writes in append mode give one file with a single header line and two sections, each listing
// the open trade again.
TEST_F(TradeReports, TradesReportHoldsTheLastTradesOldestFirst)
{
    inv.ExportTrades = 1;
    inv.AppendExportFile = 1;
    inv.SetTradeSysResults(nullptr, ClosedAndOpen());
    inv.SetTradeSysResults(nullptr, ClosedAndOpen());
    const std::string text = ReadAll(TradesPath());
    EXPECT_EQ(text.rfind("Entry Date,Entry Point,Exit Date,Exit Point,Bars Held,Trans Type,Shares,Entry Price,"
                         "Exit Price,Tot Commission,Avg Share Price,Profit,% Profit,Annualize Profit,Trans Total,"
                         "Running Equity\r\n",
                         0),
              0u);
    EXPECT_EQ(Count(text, "Entry Date,"), 1);
    const std::string section = "___________________________________ 03/10/26  03:00:00 PM ___________________________________\r\n";
    EXPECT_EQ(Count(text, section), 2) << text;
    // The open trade's row is in both sections. Its profit is 100 * (12.50 - 12.00) = 50.00, which
    // is 4.17% of the 1200 paid, and 02/28 to 03/10 counts as 11 bars with both end days included.
    EXPECT_EQ(Count(text, "Still Open"), 2);
    // The first trade's row: bought at 10, sold at 11 a day later.
    EXPECT_NE(text.find("02/18/26,@ Close,02/19/26,@ Close,"), std::string::npos) << text;
    EXPECT_NE(text.find(",Long,100.0000,10.00,11.00,0.0000,10.0000,100.00,10.00%,"), std::string::npos) << text;
    // The open trade: valued at the last price 12.50.
    EXPECT_NE(text.find("02/28/26,@ Close,Still Open,-,11,Long,100.0000,12.00,-,0.0000,12.0000,50.00,4.17%,"), std::string::npos) << text;
    EXPECT_LT(text.find("02/18/26"), text.find("02/28/26"));
}

// A buy dated tomorrow with shares and price of -1 must appear as a row of its own next to the
// closed trade, although it has no figures yet.
TEST_F(TradeReports, PendingEntryIsAFutureTrade)
{
    TTradeSysResults r;
    r.Transactions.AddTransaction(Trans(kActionBuyLong, kNow - 4 * kDay, 100, 10));
    r.Transactions.AddTransaction(Trans(kActionSellLong, kNow - 3 * kDay, 100, 11));
    r.Transactions.AddTransaction(Trans(kActionBuyLong, kNow + kDay, -1, -1));
    NoLaterSignal(r); // no bar interval: daily
    inv.ExportTrades = 1;
    inv.SetTradeSysResults(nullptr, r);
    const std::string text = ReadAll(TradesPath());
    const size_t row = text.find("03/11/26,@ Close,Future Trade,@ ");
    ASSERT_NE(row, std::string::npos) << text;
    // Nothing held yet: shares, commission, figures and totals are "-".
    const std::string line = text.substr(row, text.find("\r\n", row) - row);
    // Only the pending row is searched, so the dashes cannot come from another row.
    EXPECT_NE(line.find(",Long,-,"), std::string::npos) << line;
    EXPECT_NE(line.find(",-,-,-,-,-,-"), std::string::npos) << line;

    // An intraday interval writes the times too.
    r.BarInterval = CTimeSpan(900);
    inv.AppendExportFile = 0;
    inv.SetTradeSysResults(nullptr, r);
    EXPECT_NE(ReadAll(TradesPath()).find("03/11/26 03:00 PM,@ Close,Future Trade,"), std::string::npos);
}

// The second write replaces the first, so header and section are there once.
TEST_F(TradeReports, RewriteModeKeepsOnlyTheLatestWrite)
{
    inv.ExportTrades = 1;
    inv.AppendExportFile = 0;
    inv.SetTradeSysResults(nullptr, ClosedAndOpen());
    inv.SetTradeSysResults(nullptr, ClosedAndOpen());
    const std::string text = ReadAll(TradesPath());
    EXPECT_EQ(Count(text, "Entry Date,"), 1);
    EXPECT_EQ(Count(text, "___ 03/10/26"), 1);
}

// Trade i is bought 30 - 2i days before now. With seven trades the last five are i = 2 to 6, so
// the purchase 26 days back is the oldest written and the one 30 days back is missing.
TEST_F(TradeReports, OnlyTheLastFiveTradesAreWritten)
{
    TTradeSysResults r;
    for (int i = 0; i < 7; ++i) {
        r.Transactions.AddTransaction(Trans(kActionBuyLong, kNow - (30 - 2 * i) * kDay, 10, 10));
        r.Transactions.AddTransaction(Trans(kActionSellLong, kNow - (29 - 2 * i) * kDay, 10, 11));
    }
    inv.ExportTrades = 1;
    inv.SetTradeSysResults(nullptr, r);
    const std::string text = ReadAll(TradesPath());
    EXPECT_EQ(Count(text, ",Long,"), 5) << text;
    EXPECT_EQ(text.find(CTime(kNow - 30 * kDay).Format("%x").GetString()), std::string::npos);
    EXPECT_NE(text.find(CTime(kNow - 26 * kDay).Format("%x").GetString()), std::string::npos);
}

// The data file grows between the two writes, so only the second section names the change. The
// flag is cleared once that section is written.
TEST_F(TradeReports, ChangedDataFileIsNamedInTheSection)
{
    inv.ExportTrades = 1;
    inv.AppendExportFile = 1;
    inv.SetTradeSysResults(nullptr, ClosedAndOpen());
    std::ofstream(dataFile, std::ios::app) << "3/10/2026,12.5\n";
    inv.SetTradeSysResults(nullptr, ClosedAndOpen());
    const std::string text = ReadAll(TradesPath());
    EXPECT_EQ(Count(text, " on Data File Change___"), 1) << text;
    EXPECT_EQ(inv.DataFileChanged, 0);
}

TEST_F(TradeReports, BothSwitchesOffWriteNothing)
{
    inv.SetTradeSysResults(nullptr, ClosedAndOpen());
    EXPECT_EQ(access(TradesPath().c_str(), F_OK), -1);
    EXPECT_EQ(access(RecommendationPath().c_str(), F_OK), -1);
    EXPECT_EQ(inv.TradesFile, nullptr);
}

// A folder that does not exist and an empty data location both leave no file to open. The first
// failure has cleared the switch, so it is set again before the second try.
TEST_F(TradeReports, UnopenableReportSwitchesItselfOff)
{
    inv.ExportTrades = 1;
    inv.SetDataLocation((dir + "/missing/XYZ.csv").c_str());
    inv.SetTradeSysResults(nullptr, ClosedAndOpen());
    EXPECT_EQ(inv.ExportTrades, 0);
    inv.ExportTrades = 1;
    inv.SetDataLocation("");
    inv.SetTradeSysResults(nullptr, ClosedAndOpen());
    EXPECT_EQ(inv.ExportTrades, 0);
}

// Here the trade point follows the date as a bare "Close", without the "@ " of the trades report.
TEST_F(TradeReports, RecommendationLineForAnOpenTrade)
{
    inv.ExportLastTradeRec = 1;
    TTradeSysResults r = ClosedAndOpen();
    inv.SetTradeSysResults(nullptr, r);
    const std::string text = ReadAll(RecommendationPath());
    const std::string header = "Current Date/Time,Current Position,Data File Changed,Confidence Level,Last Trans "
                               "Type,Entry Date,Entry Price,Exit Date,Exit Price,Stop Loss\r\n";
    ASSERT_EQ(text.rfind(header, 0), 0u) << text;
    const std::string line = text.substr(header.size());
    EXPECT_EQ(line.rfind("03/10/26 03:00:00 PM,", 0), 0u) << line;
    EXPECT_NE(line.find(",FALSE,"), std::string::npos) << line;
    // The last transaction opened the trade: entry from it, no exit.
    EXPECT_NE(line.find(",Buy Long,02/28/26 Close,12.00,-,-,"), std::string::npos) << line;
    EXPECT_EQ(line.find("@ "), std::string::npos);
    EXPECT_EQ(line.substr(line.size() - 2), "\r\n");
}

struct RecommendationCase {
    const char* name;
    int lastAction;
    __time64_t lastDate;
    float lastPrice;
    const char* entryPrice;
    const char* exitPrice;
    const char* stopLoss; // null: not checked
};

// A pending buy has no price to show: dated after now its entry reads "Future Trade", dated before
// now "NA". A sell closes the trade opened at 12, so it shows that entry and its own 13 as the
// exit.
TEST_F(TradeReports, RecommendationByLastTransaction)
{
    const RecommendationCase cases[] = {
        {"pending buy after now", kActionBuyLong, kNow + kDay, -1, "Future Trade", "-", nullptr},
        {"pending buy before now", kActionBuyLong, kNow - kDay, -1, "NA", "-", nullptr},
        {"sell", kActionSellLong, kNow - kDay, 13, "12.00", "13.00", nullptr},
    };
    for (const RecommendationCase& c : cases) {
        TTradeSysResults r;
        r.Transactions.AddTransaction(Trans(kActionBuyLong, kNow - 5 * kDay, 100, 12));
        if (c.lastAction == kActionSellLong) r.Transactions.AddTransaction(Trans(c.lastAction, c.lastDate, 100, c.lastPrice));
        else {
            // The first trade is closed before the pending buy, so that buy opens a new trade.
            r.Transactions.AddTransaction(Trans(kActionSellLong, kNow - 3 * kDay, 100, 12));
            // A pending signal: shares and price -1.
            r.Transactions.AddTransaction(Trans(c.lastAction, c.lastDate, c.lastPrice > 0 ? 100 : -1, c.lastPrice));
        }
        // Trades are derived from the transactions, so they are built after the last one has been
        // added.
        r.Transactions.BuildTrades(CTime(), CTime());
        NoLaterSignal(r);
        TTradeRecommendation rec(&r);
        ASSERT_TRUE(inv.BuildRecommendation(&rec)) << c.name;
        EXPECT_EQ(rec.LastTransType, c.lastAction) << c.name;
        EXPECT_EQ(std::string(rec.EntryPriceText.GetString()), c.entryPrice) << c.name;
        EXPECT_EQ(std::string(rec.ExitPriceText.GetString()), c.exitPrice) << c.name;
    }
}

// A hold is not a transaction: it is stored only as LastSignal, dated after the last transaction,
// and becomes the reported type. The exit texts then depend on whether the last trade is open or
// closed.
TEST_F(TradeReports, HoldRecommendationReadsTheLastTrade)
{
    // An open trade and then a hold signal: still open.
    TTradeSysResults open;
    open.Transactions.AddTransaction(Trans(kActionBuyLong, kNow - 5 * kDay, 100, 12));
    open.ProfitAndLoss.LastSignal = Trans(kActionHold, kNow - kDay, 0, 0);
    open.Transactions.BuildTrades(CTime(), CTime());
    TTradeRecommendation a(&open);
    ASSERT_TRUE(inv.BuildRecommendation(&a));
    EXPECT_EQ(a.LastTransType, kActionHold);
    EXPECT_EQ(std::string(a.ExitDateText.GetString()), "Still Open");
    EXPECT_EQ(std::string(a.ExitPriceText.GetString()), "Still Open");

    TTradeSysResults closed;
    closed.Transactions.AddTransaction(Trans(kActionBuyLong, kNow - 5 * kDay, 100, 12));
    closed.Transactions.AddTransaction(Trans(kActionSellLong, kNow - 4 * kDay, 100, 13));
    closed.ProfitAndLoss.LastSignal = Trans(kActionHold, kNow - kDay, 0, 0);
    closed.Transactions.BuildTrades(CTime(), CTime());
    TTradeRecommendation b(&closed);
    ASSERT_TRUE(inv.BuildRecommendation(&b));
    EXPECT_EQ(b.LastTransType, kActionHold);
    EXPECT_EQ(std::string(b.StopLossText.GetString()), "Not in Trade");
    EXPECT_EQ(std::string(b.ExitPriceText.GetString()), "13.00");

    // Without transactions there is nothing to recommend, even though LastSignal starts out as a
    // buy.
    TTradeSysResults none;
    TTradeRecommendation c(&none);
    EXPECT_FALSE(inv.BuildRecommendation(&c));
}

// The percentage is the price change over the entry, with the sign turned for a short trade: from
// 10 to 8 is a 20% loss long and a 20% profit short. An open trade ignores the exit and uses the
// last price, 11 against 10 for 10%. An entry of 0 or less cannot be divided by and gives no text.
TEST_F(TradeReports, FormatTradeProfitTable)
{
    inv.LastPrice = 11;
    struct Case {
        float entry, exit;
        BOOL isShort, open;
        const char* text;
    };
    const Case cases[] = {
        {10, 12, FALSE, FALSE, " [20.00% Profit]"},
        {10, 8, FALSE, FALSE, " [20.00% Loss]"},
        {10, 8, TRUE, FALSE, " [20.00% Profit]"},
        {10, 10, FALSE, FALSE, " [0.00%]"},
        {10, 0, FALSE, TRUE, " [10.00% Profit]"}, // open: valued at the last price
        {10, 0, TRUE, TRUE, " [10.00% Loss]"},
        {0, 12, FALSE, FALSE, ""},
        {0, 0, FALSE, TRUE, ""}, // no entry price: no text, open or not
        {-1, 12, FALSE, TRUE, ""},
    };
    for (const Case& c : cases) {
        // The old text shows that a case without a result empties the string and does not leave it
        // as it was.
        CString text = "stale";
        inv.FormatTradeProfit(c.entry, c.exit, c.isShort, c.open, &text);
        EXPECT_EQ(std::string(text.GetString()), c.text) << c.entry << " " << c.exit;
    }
}

// a is lower than b in each figure set here, so columns 63 to 66 must put a first with direction 0
// and b first with direction 1. Equal items are never "less", as a sort needs from its comparison.
TEST_F(TradeReports, CompareTradeSysColumnOrdersBothWays)
{
    CZEVAPortfolioInvestment a, b;
    a.TradeSysResults.ProfitAndLoss.AllTrades.GrossProfit = 100;
    b.TradeSysResults.ProfitAndLoss.AllTrades.GrossProfit = 200;
    a.TradeSysResults.ProfitAndLoss.AnnualReturn = 0.1f;
    b.TradeSysResults.ProfitAndLoss.AnnualReturn = 0.2f;
    a.TradeSysResults.SetResultsTime(100);
    b.TradeSysResults.SetResultsTime(200);
    a.TradeSysResults.ResultsStamp = CTimeSpan(60);
    b.TradeSysResults.ResultsStamp = CTimeSpan(120);
    a.TradeSysResults.Transactions.AddTransaction(Trans(kActionBuyLong, kNow - kDay, 10, 10));
    for (int column : {63, 64, 65, 66}) {
        EXPECT_TRUE(CompareTradeSysColumn(column, 0, &a, &b)) << column;
        EXPECT_FALSE(CompareTradeSysColumn(column, 0, &b, &a)) << column;
        EXPECT_TRUE(CompareTradeSysColumn(column, 1, &b, &a)) << column;
        EXPECT_FALSE(CompareTradeSysColumn(column, 1, &a, &b)) << column;
        EXPECT_FALSE(CompareTradeSysColumn(column, 0, &a, &a)) << column;
    }
    // Position texts: "Unknown" for b, which has no transaction.
    EXPECT_NE(CompareTradeSysColumn(61, 0, &a, &b), CompareTradeSysColumn(61, 0, &b, &a));
    EXPECT_FALSE(CompareTradeSysColumn(62, 0, &a, &a));
    // Columns outside the handled range, 60 and 67 among them, order nothing, whichever item comes
    // first.
    for (int column : {60, 67, 0, -1}) {
        EXPECT_FALSE(CompareTradeSysColumn(column, 0, &a, &b)) << column;
        EXPECT_FALSE(CompareTradeSysColumn(column, 0, &b, &a)) << column;
    }
}

// While PredictionFile is empty the target stays as it was. Afterwards the copy holds 3 * 2 + 1 =
// 7 transactions and carries the symbol as its name, which ClosedAndOpen never sets.
TEST_F(TradeReports, CopyNeedsAPredictionFile)
{
    inv.SetTradeSysResults(nullptr, ClosedAndOpen());
    TTradeSysResults out;
    inv.CopyTradeSysResults(&out);
    EXPECT_EQ(out.Transactions.GetTransactionCount(), 0);
    inv.PredictionFile = "x.zpf";
    inv.CopyTradeSysResults(&out);
    EXPECT_EQ(out.Transactions.GetTransactionCount(), 7);
    EXPECT_EQ(out.Name, "XYZ");
}

TEST_F(TradeReports, StopLossExitsALongTradeThroughTheLow)
{
    // A reference, not a copy: the stop loss works on the investment's own results.
    TTradeSysResults& r = inv.TradeSysResults;
    r.Transactions.AddTransaction(Trans(kActionBuyLong, kNow - 3 * kDay, 100, 10));
    r.Transactions.BuildTrades(CTime(), CTime());
    NoLaterSignal(r);
    r.ProfitAndLoss.RangedValue = 0.1f;
    const float stop = inv.GetStopPriceAt(10, 0);
    EXPECT_FLOAT_EQ(stop, 8.99f); // (1 - 0.1) * 10 - 0.005, to 2 decimals
    inv.QuoteTime = CTimeEx(CTime(kNow));

    inv.Low = 9.0f; // above the stop: nothing
    inv.ApplyStopLoss(&r);
    EXPECT_EQ(r.Transactions.GetTransactionCount(), 1);

    // A low under the stop adds a sell of all 100 shares at the stop price of 8.99, not at the low
    // of 8.98, dated with the quote. Trade point 13 marks such an exit.
    inv.Low = 8.98f;
    inv.ApplyStopLoss(&r);
    ASSERT_EQ(r.Transactions.GetTransactionCount(), 2);
    TTransaction* t = r.Transactions.GetTransaction(1);
    EXPECT_EQ(t->Action, kActionSellLong);
    EXPECT_EQ(t->TradePoint, 13);
    EXPECT_EQ(t->Reference, 1);
    EXPECT_FLOAT_EQ(t->Price, 8.99f);
    EXPECT_FLOAT_EQ(t->Shares, 100.0f);
    EXPECT_EQ(t->Date.GetTime(), kNow);
}

// A low of 0 is below the stop of 8.99 but means that there is no price, so it must not sell.
TEST_F(TradeReports, StopLossWithoutAnyTestPriceAddsNothing)
{
    TTradeSysResults& r = inv.TradeSysResults;
    r.Transactions.AddTransaction(Trans(kActionBuyLong, kNow - 3 * kDay, 100, 10));
    r.Transactions.BuildTrades(CTime(), CTime());
    NoLaterSignal(r);
    r.ProfitAndLoss.RangedValue = 0.1f;
    inv.Low = inv.High = inv.LastPrice = 0;
    inv.ApplyStopLoss(&r);
    EXPECT_EQ(r.Transactions.GetTransactionCount(), 1);
}

// The mirror of the long case: the stop lies about 10% above the entry, near 11, and the high is
// what reaches it. The tolerance leaves room for the half cent and the rounding to 2 decimals.
TEST_F(TradeReports, StopLossCoversAShortTradeThroughTheHigh)
{
    TTradeSysResults& r = inv.TradeSysResults;
    r.Transactions.AddTransaction(Trans(kActionShortSell, kNow - 3 * kDay, 100, 10));
    r.Transactions.BuildTrades(CTime(), CTime());
    NoLaterSignal(r);
    r.ProfitAndLoss.RangedValue = 0.1f;
    const float stop = inv.GetStopPriceAt(10, 2);
    EXPECT_NEAR(stop, 11.0f, 0.011f);
    inv.QuoteTime = CTimeEx(CTime(kNow));
    inv.High = stop - 0.05f; // below the stop: nothing
    inv.ApplyStopLoss(&r);
    EXPECT_EQ(r.Transactions.GetTransactionCount(), 1);
    inv.High = stop + 0.05f;
    inv.ApplyStopLoss(&r);
    ASSERT_EQ(r.Transactions.GetTransactionCount(), 2);
    const TTransaction* t = r.Transactions.GetTransaction(1);
    EXPECT_EQ(t->Action, kActionCoverShort);
    EXPECT_EQ(t->TradePoint, 13);
    EXPECT_EQ(t->Reference, 1);
    EXPECT_FLOAT_EQ(t->Price, stop);
    EXPECT_FLOAT_EQ(t->Shares, 100.0f);
}

// Results of this investment whose last transaction is a pending signal at a trade point.
void MakePending(CZEVAPortfolioInvestment& inv, TTradeSysResults& r, bool withEntry, int point)
{
    // Name and description must match the investment's symbol and data location, because
    // RefreshOpenTrade leaves the results of another data file alone.
    r.Name = inv.Symbol;
    r.Description = inv.DataLocation;
    r.HoldingLimit = 5;
    r.LastSignalTime = CTime(kNow - kDay);
    // With an entry the pending signal is a sell that closes the trade bought at 10; without one
    // it is a buy that opens the first trade.
    if (withEntry) r.Transactions.AddTransaction(Trans(kActionBuyLong, kNow - 4 * kDay, 100, 10));
    r.Transactions.AddTransaction(Trans(withEntry ? kActionSellLong : kActionBuyLong, kNow - kDay, -1, -1, point));
    r.Transactions.BuildTrades(CTime(), CTime());
    NoLaterSignal(r);
}

// Open, high, low and last price all differ, so the filled price shows which one was taken: trade
// point 0 takes the open, 11, and point 2 the high, 13. The trade built from the transactions must
// change along with the signal.
TEST_F(TradeReports, PendingEntryAndExitAreFilledAtTheirTradePoint)
{
    inv.Open = 11;
    inv.High = 13;
    inv.Low = 9;
    inv.LastPrice = 12;
    inv.QuoteTime = CTimeEx(CTime(kNow));

    MakePending(inv, inv.TradeSysResults, false, 0);
    TTradeSysResults& r = inv.TradeSysResults;
    ASSERT_TRUE(r.HasPendingSignal());
    inv.RefreshOpenTrade(&r);
    TTransaction last;
    ASSERT_TRUE(r.GetLastTransaction(&last));
    EXPECT_FLOAT_EQ(last.Price, 11.0f); // the open
    // The pending signal had -1 shares; filled as a first entry it gets one share.
    EXPECT_FLOAT_EQ(last.Shares, 1.0f);
    TTrade trade;
    ASSERT_TRUE(r.Transactions.GetLastTrade(&trade));
    EXPECT_FLOAT_EQ(trade.EntryPrice, 11.0f);
    EXPECT_EQ(trade.EntryPoint, 0);

    CZEVAPortfolioInvestment other;
    other.SetSymbol("XYZ");
    other.SetDataLocation(dataFile.c_str());
    other.Open = 11;
    other.High = 13;
    other.Low = 9;
    other.LastPrice = 12;
    other.QuoteTime = CTimeEx(CTime(kNow));
    MakePending(other, other.TradeSysResults, true, 2);
    other.RefreshOpenTrade(&other.TradeSysResults);
    ASSERT_TRUE(other.TradeSysResults.GetLastTransaction(&last));
    EXPECT_FLOAT_EQ(last.Price, 13.0f); // the high
    ASSERT_TRUE(other.TradeSysResults.Transactions.GetLastTrade(&trade));
    EXPECT_FLOAT_EQ(trade.ExitPrice, 13.0f);
    EXPECT_EQ(trade.ExitPoint, 2);
}

// The signal is one day old and the quote two, so the quote's prices say nothing about the signal
// and its price stays at -1.
TEST_F(TradeReports, PendingSignalWaitsForAQuoteAtItsTime)
{
    inv.Open = 11;
    inv.QuoteTime = CTimeEx(CTime(kNow - 2 * kDay)); // older than the signal
    MakePending(inv, inv.TradeSysResults, false, 0);
    inv.RefreshOpenTrade(&inv.TradeSysResults);
    TTransaction last;
    ASSERT_TRUE(inv.TradeSysResults.GetLastTransaction(&last));
    EXPECT_FALSE(last.Price > 0);

    // Results of another data file are left alone.
    inv.QuoteTime = CTimeEx(CTime(kNow));
    // The quote is now recent enough, so only the differing data file can hold the fill back.
    inv.TradeSysResults.Description = "elsewhere.csv";
    inv.RefreshOpenTrade(&inv.TradeSysResults);
    ASSERT_TRUE(inv.TradeSysResults.GetLastTransaction(&last));
    EXPECT_FALSE(last.Price > 0);
}

// The upper end of RangeA is the time of the next refresh. While it lies a day ahead the copy
// passes the pending signal on as it is; once it has passed, the copy fills the signal at the open
// first.
TEST_F(TradeReports, CopyRefreshesTheOpenTradePastTheNextRefreshTime)
{
    inv.Open = 11;
    inv.QuoteTime = CTimeEx(CTime(kNow));
    inv.PredictionFile = "x.zpf";
    MakePending(inv, inv.TradeSysResults, false, 0);
    inv.TradeSysResults.RangeA = TRange<CTime>(CTime(kNow - 2 * kDay), CTime(kNow + kDay));
    TTradeSysResults out;
    inv.CopyTradeSysResults(&out);
    TTransaction last;
    ASSERT_TRUE(out.GetLastTransaction(&last));
    EXPECT_FALSE(last.Price > 0); // not yet due

    inv.TradeSysResults.RangeA = TRange<CTime>(CTime(kNow - 2 * kDay), CTime(kNow - kDay));
    inv.CopyTradeSysResults(&out);
    ASSERT_TRUE(out.GetLastTransaction(&last));
    EXPECT_FLOAT_EQ(last.Price, 11.0f);
    // The refresh also moves the range in the investment's own results: it now starts at the
    // current time and ends later, so the next copy is not due at once.
    EXPECT_GT(inv.TradeSysResults.RangeA.m_Max.GetTime(), kNow);
    EXPECT_EQ(inv.TradeSysResults.RangeA.m_Min.GetTime(), kNow);
}

} // namespace
