/*
 * Exercises a group of transactions as a whole: pairing buys with sales into trades, the position
 * figures, copying, use from several threads, and the stored forms of a group and of a transaction
 * file. Compact Tx rows pass through MakeTx and Fill into a group, and BuildTrades turns them into
 * a trade list that the group caches. Adding or removing a transaction, or calling
 * InvalidateTotals, makes the next build start afresh. The archive tests compare stored bytes with
 * fixed ones, then feed in older, cut or altered input and check what is accepted and what the
 * group holds afterwards.
 */
#include "foundation/trading/TTransactionsGroup.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "foundation/files/tests/ArchiveBytes.h"
#include "foundation/files/tests/ArchiveCuts.h"
#include "foundation/files/tests/ByteWriter.h"
#include "foundation/time/tests/NewYorkMarket.h"
#include "foundation/trading/TTradeSysParams.h"
#include "platform/core/Clock.h"
#include "platform/core/MessageBoxHook.h"

namespace {

constexpr __time64_t kDay = 86400;
constexpr __time64_t kT0 = 1700000000;

// One row of a scenario, with day counted from kT0. The split counts come last and have defaults,
// so ordinary rows can stop after the day.
struct Tx {
    int action;
    float shares, price, commission;
    int day;
    int splitNew = 0, splitOld = 0;
};

// Fields without a counterpart in the row keep their constructor values. TradePoint therefore
// stays at -1, which the test of old sections relies on.
TTransaction MakeTx(const Tx& x)
{
    TTransaction t;
    t.Action = x.action;
    t.Shares = x.shares;
    t.Price = x.price;
    t.Commission = x.commission;
    t.Date = CTime(kT0 + x.day * kDay);
    t.SplitNewShares = x.splitNew;
    t.SplitOldShares = x.splitOld;
    return t;
}

// It returns void because ASSERT_GE leaves the function it stands in. A failed add therefore ends
// Fill but not the calling test, which goes on with fewer rows.
void Fill(TTransactionsGroup& g, const std::vector<Tx>& list)
{
    for (const Tx& x : list)
        ASSERT_GE(g.AddTransaction(MakeTx(x)), 0);
}

// A trade that is still open is written with an exit price and an exit commission of 0.
struct ExpectedTrade {
    float shares, entry, exit, entryCommission, exitCommission;
    bool open;
    int isShort = 0;
};

TEST(TTransactionsGroup, TradesAndPositionsByScenario)
{
    // Sales close the oldest buy first: 150 sold against 100 at 10 and 100 at 11 close the first
    // buy and half of the second. A partly closed buy becomes two trades. Commissions are not
    // divided: the buy's goes to the first piece and the sale's to the first trade it closes, and
    // later pieces get 0. On equal dates the buy is taken before the sale, even if it was added
    // second.
    struct Scenario {
        const char* name;
        std::vector<Tx> transactions;
        // The pending row, with -1 for shares and price, appears as an open trade but adds nothing
        // to the figures. Income, expense and dividend rows make no trade.
        std::vector<ExpectedTrade> trades;
        // For the sale of 150, the gain at 11 is 200 - 5 - 6 = 189 plus 50 - 5 = 45 plus 0 for the
        // open rest, 234 in all. The cost basis is 1005 + 1105 = 2110, and the market value counts
        // closed shares too: 200 * 11 = 2200. Selling 150 out of 100 leaves -50 held, though the
        // excess forms no trade. With income of 50 and an expense of 20, the market value is 30
        // without any shares.
        float sharesHeld, gainAt11, costBasis, marketValueAt11;
    } const scenarios[] = {
        {"buy 100, sell 60",
         {{kActionBuyLong, 100, 10, 5, 0}, {kActionSellLong, 60, 12, 5, 1}},
         {{60, 10, 12, 5, 5, false}, {40, 10, 0, 0, 0, true}},
         40,
         150,
         1005,
         1100},
        {"a sale of 150 against two buys",
         {{kActionBuyLong, 100, 10, 5, 0}, {kActionBuyLong, 100, 11, 5, 1}, {kActionSellLong, 150, 12, 6, 2}},
         {{100, 10, 12, 5, 6, false}, {50, 11, 12, 5, 0, false}, {50, 11, 0, 0, 0, true}},
         50,
         234,
         2110,
         2200},
        {"selling more than held drops the excess",
         {{kActionBuyLong, 100, 10, 5, 0}, {kActionSellLong, 150, 12, 5, 1}},
         {{100, 10, 12, 5, 5, false}},
         -50,
         190,
         1005,
         1100},
        {"shares out close at their entry price",
         {{kActionBuyLong, 100, 10, 5, 0}, {kActionSharesOut, 100, 15, 2, 1}},
         {{100, 10, 10, 5, 2, false}},
         0,
         -7,
         1005,
         1100},
        {"a 2-for-1 split doubles only open trades",
         {{kActionBuyLong, 100, 10, 5, 0}, {kActionSellLong, 50, 12, 5, 1}, {kActionSplit, 0, 0, 0, 2, 2, 1}},
         {{50, 10, 12, 5, 5, false}, {100, 10, 0, 0, 0, true}},
         100,
         190,
         1505,
         1650},
        {"a split with old shares 0 changes nothing",
         {{kActionBuyLong, 100, 10, 0, 0}, {kActionSplit, 0, 0, 0, 1, 2, 0}},
         {{100, 10, 0, 0, 0, true}},
         100,
         100,
         1000,
         1100},
        {"equal dates open before they close",
         {{kActionSellLong, 100, 12, 0, 0}, {kActionBuyLong, 100, 10, 0, 0}},
         {{100, 10, 12, 0, 0, false}},
         0,
         200,
         1000,
         1100},
        {"buy 100, short 50, cover 50, sell 100",
         {{kActionBuyLong, 100, 10, 0, 0},
          {kActionShortSell, 50, 20, 0, 1},
          {kActionCoverShort, 50, 18, 0, 2},
          {kActionSellLong, 100, 12, 0, 3}},
         {{100, 10, 12, 0, 0, false, 0}, {50, 20, 18, 0, 0, false, 1}},
         0,
         300,
         2000,
         1650},
        {"misc income and expense",
         {{kActionMiscIncome, 0, 50, 0, 0}, {kActionMiscExpense, 0, 20, 0, 1}},
         {},
         0,
         0,
         0,
         30},
        {"a pending row after a closed trade",
         {{kActionBuyLong, 100, 10, 5, 0}, {kActionSellLong, 100, 12, 5, 1}, {kActionBuyLong, -1, -1, 0, 2}},
         {{100, 10, 12, 5, 5, false}, {-1, -1, 0, 0, 0, true}},
         0,
         190,
         1005,
         1100},
        {"a dividend makes no trade",
         {{kActionBuyLong, 100, 10, 0, 0}, {kActionDividend, 100, 50, 0, 1}},
         {{100, 10, 0, 0, 0, true}},
         100,
         100,
         1000,
         1100},
    };
    for (const Scenario& s : scenarios) {
        TTransactionsGroup g("X");
        Fill(g, s.transactions);
        // Two default times set no limit on the dates. The assertion stops the test on a wrong
        // count, before the loop below asks for trades by index.
        ASSERT_EQ(g.BuildTrades(CTime(), CTime()), static_cast<int>(s.trades.size())) << s.name;
        for (size_t i = 0; i < s.trades.size(); ++i) {
            const ExpectedTrade& e = s.trades[i];
            const TTrade* t = g.GetTrade(static_cast<int>(i));
            ASSERT_NE(t, nullptr) << s.name;
            EXPECT_FLOAT_EQ(t->Shares, e.shares) << s.name << " trade " << i;
            // Prices and commissions are carried over unchanged and can be compared exactly, while
            // shares may result from subtraction or a split and get a tolerance.
            EXPECT_EQ(t->EntryPrice, e.entry) << s.name << " trade " << i;
            EXPECT_EQ(t->ExitPrice, e.exit) << s.name << " trade " << i;
            EXPECT_EQ(t->EntryCommission, e.entryCommission) << s.name << " trade " << i;
            EXPECT_EQ(t->ExitCommission, e.exitCommission) << s.name << " trade " << i;
            EXPECT_EQ(t->IsOpen() == TRUE, e.open) << s.name << " trade " << i;
            EXPECT_EQ(t->Short, e.isShort) << s.name << " trade " << i;
        }
        // An index one past the last trade has to give null.
        EXPECT_EQ(g.GetTrade(static_cast<int>(s.trades.size())), nullptr) << s.name;
        EXPECT_FLOAT_EQ(g.GetSharesHeld(), s.sharesHeld) << s.name;
        EXPECT_FLOAT_EQ(g.GetGain(11, 0), s.gainAt11) << s.name;
        EXPECT_FLOAT_EQ(g.GetCostBasis(0), s.costBasis) << s.name;
        EXPECT_FLOAT_EQ(g.GetMarketValue(11, 0), s.marketValueAt11) << s.name;
        TTrade last;
        EXPECT_EQ(g.GetLastTrade(&last), s.trades.empty() ? FALSE : TRUE) << s.name;
        if (!s.trades.empty()) {
            EXPECT_EQ(last.Shares, s.trades.back().shares) << s.name;
        }
    }
}

TEST(TTransactionsGroup, PositionFiguresByHand)
{
    // A Monday, 10:00 New York time.
    constexpr __time64_t kMondayMorning = 1700492400;
    // The day gain depends on what counts as today, so both the market's time zone and the clock
    // are fixed for the whole test.
    NewYorkMarketScope market;
    QxFixedNowScope now(kMondayMorning);
    TTransactionsGroup g("ABC");
    Fill(g, {{kActionBuyLong, 100, 10, 5, 0}, {kActionSellLong, 60, 12, 5, 1}});
    // Mode 0 covers all trades and mode 1 the open ones. The 40 shares left cost 400 and gain 40
    // at 11. The buy's commission of 5 went to the 60 sold, so mode 1 sees none. Over all trades,
    // the average cost is 1005 / 100 = 10.05.
    struct Case {
        int mode;
        float costBasis, gain, commissions, averageCost;
        double percent;
    } const cases[] = {
        {0, 1005, 150, 10, 10.05f, 150.0 / 1005},
        {1, 400, 40, 0, 10, 0.1},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(g.GetCostBasis(c.mode), c.costBasis) << c.mode;
        EXPECT_FLOAT_EQ(g.GetGain(11, c.mode), c.gain) << c.mode;
        EXPECT_NEAR(g.GetPercentGain(11, c.mode), c.percent, 1e-7) << c.mode;
        EXPECT_FLOAT_EQ(g.GetTotalCommissions(c.mode), c.commissions) << c.mode;
        EXPECT_FLOAT_EQ(g.GetAvgCostPerShare(c.mode), c.averageCost) << c.mode;
    }
    EXPECT_FLOAT_EQ(g.GetSharesHeld(), 40);
    EXPECT_FLOAT_EQ(g.GetMarketValue(11, 1), 440);
    // The 40 shares were bought on an earlier day, so they count from the previous price: 40 * (11
    // - 10.5) = 20.
    EXPECT_FLOAT_EQ(g.GetDayGain(10.5f, 11, CTime(QxNow()), 1), 20);
    // A trade entered today counts from its own price, less its commission.
    TTransaction today = MakeTx({kActionBuyLong, 10, 10.8f, 1, 0});
    today.Date = CTime(kMondayMorning - 600);
    g.AddTransaction(today);
    // The new shares add 110 - 108 - 1 = 1, which makes 21. Measured from 10.5 they would have
    // added 5. Adding the row must also drop the trades cached by the calls above.
    EXPECT_FLOAT_EQ(g.GetDayGain(10.5f, 11, CTime(QxNow()), 1), 20 + 10 * 11 - 108 - 1);

    TTransactionsGroup s;
    Fill(s, {{kActionShortSell, 50, 20, 4, 0}, {kActionCoverShort, 50, 18, 4, 1}});
    // A closed trade needs no price, so -1 will do: 1000 - 4 came in and 900 + 4 went out, which
    // leaves 92.
    EXPECT_FLOAT_EQ(s.GetGain(-1, 0), 92);
    EXPECT_FLOAT_EQ(s.GetSharesHeld(), 0);
    EXPECT_FLOAT_EQ(s.GetCostBasis(0), 996);
}

TEST(TTransactionsGroup, TradesAreCachedUntilInvalidated)
{
    TTransactionsGroup g;
    // The rows form a pair closed on days 0 and 1 and an open buy on day 10, so a date range can
    // pick out either one.
    Fill(g,
         {{kActionBuyLong, 100, 10, 0, 0}, {kActionSellLong, 100, 12, 0, 1}, {kActionBuyLong, 5, 10, 0, 10}});
    EXPECT_EQ(g.BuildTrades(CTime(), CTime()), 2);
    // A range asked for later returns the cached list.
    EXPECT_EQ(g.BuildTrades(CTime(kT0 + 5 * kDay), CTime(kT0 + 20 * kDay)), 2);
    g.InvalidateTotals();
    // The later bound is passed first here, and the range still has to find the buy of day 10.
    EXPECT_EQ(g.BuildTrades(CTime(kT0 + 20 * kDay), CTime(kT0 + 5 * kDay)), 1);
    EXPECT_EQ(g.GetTrade(0)->Shares, 5.0f);
    EXPECT_EQ(g.HasOpenTrades, 1);
    g.InvalidateTotals();
    EXPECT_EQ(g.BuildTrades(CTime(kT0), CTime(kT0 + 2 * kDay)), 1);
    EXPECT_EQ(g.HasOpenTrades, 0);
    // Every change rebuilds.
    EXPECT_TRUE(g.RemoveTransaction(0));
    EXPECT_FALSE(g.RemoveTransaction(5));
    // Without its buy, the sale of 100 has nothing to close, so the buy of 5 makes the one trade.
    EXPECT_EQ(g.GetTradeCount(), 1);
}

TEST(TTransactionsGroup, BandPriceAndLinkedRecords)
{
    TTransactionsGroup g;
    EXPECT_EQ(g.GetBandPrice(nullptr, 33.333f, 0), 0.0f);
    TProfitAndLoss pnl;
    pnl.RangedValue = 0.1f;
    // FALSE makes the group refer to the record without owning it. That is required here because
    // pnl is a local variable.
    g.SetProfitAndLoss(&pnl, FALSE);
    // 33.333 * 0.9 = 29.9997 is cut down to 29.99, and 33.333 * 1.1 = 36.6663 goes up to 36.67, so
    // both bands round away from the price. Selector 0 is the lower band and 2 the upper, while 1
    // gives 0, as does a price of 0.
    EXPECT_FLOAT_EQ(g.GetBandPrice(nullptr, 33.333f, 0), 29.99f);
    EXPECT_FLOAT_EQ(g.GetBandPrice(nullptr, 33.333f, 2), 36.67f);
    EXPECT_EQ(g.GetBandPrice(nullptr, 33.333f, 1), 0.0f);
    EXPECT_EQ(g.GetBandPrice(nullptr, 0, 0), 0.0f);
    TProfitAndLoss wide;
    wide.RangedValue = 0.5f;
    // A record passed in takes precedence over the linked one, which would have given 29.99. Its
    // range of 0.5 yields no band.
    EXPECT_EQ(g.GetBandPrice(&wide, 33.333f, 0), 0.0f);

    // A copy of a group that only refers to its record refers to it too; an owned one is copied.
    TTransactionsGroup linked(g);
    EXPECT_EQ(linked.ProfitAndLoss, &pnl);
    EXPECT_EQ(linked.OwnsProfitAndLoss, 0);
    TTransactionsGroup owner;
    // From here the group owns a record. Two groups owning the same one would both be responsible
    // for releasing it, so the copy needs its own with the same contents.
    ASSERT_TRUE(owner.EnsureProfitAndLoss());
    owner.ProfitAndLoss->StartingCapital = 5;
    TTransactionsGroup copy(owner);
    ASSERT_NE(copy.ProfitAndLoss, nullptr);
    EXPECT_NE(copy.ProfitAndLoss, owner.ProfitAndLoss);
    EXPECT_EQ(copy.OwnsProfitAndLoss, 1);
    EXPECT_EQ(copy.ProfitAndLoss->StartingCapital, 5.0f);

    Fill(g, {{kActionBuyLong, 100, 10, 0, 0}});
    g.Reserved3 = 4;
    // Asking for the shares held before the reset matters: a figure kept from this call would show
    // up below as 100 instead of 0.
    g.GetSharesHeld();
    g.ResetAll();
    EXPECT_EQ(g.GetTransactionCount(), 0);
    EXPECT_EQ(g.GetSharesHeld(), 0.0f);
    EXPECT_EQ(g.Reserved3, 0);
    // The reset also reaches the linked record, although the group does not own it, and sets its
    // last signal to -3.
    EXPECT_EQ(pnl.LastSignal.Action, -3);
}

TEST(TTransactionsGroup, LastTransactionAndCopies)
{
    TTransactionsGroup g("ABC");
    TTransaction out;
    EXPECT_FALSE(g.GetLastTransaction(&out));
    // The rows are added against their date order. Without the sorting done by the build, the last
    // one would be the sale of day 1.
    Fill(g, {{kActionBuyLong, 100, 10, 0, 3}, {kActionSellLong, 100, 12, 0, 1}});
    g.BuildTrades(CTime(), CTime());
    TProfitAndLoss also;
    ASSERT_TRUE(g.GetLastTransaction(&out, &also));
    // After a build the array is in date order.
    EXPECT_EQ(out.Action, kActionBuyLong);
    EXPECT_EQ(also.LastSignal.Action, kActionBuyLong);
    const TTransactionsGroup copy(g);
    EXPECT_EQ(copy.Name, CString("ABC"));
    EXPECT_EQ(copy.TransactionCount, 2);
    EXPECT_NE(copy.Transactions, g.Transactions);
    EXPECT_EQ(copy.TradeCount, g.TradeCount);
    // Reading the last element needs at least one trade, and the buy of day 3 provides it.
    EXPECT_TRUE(copy.LastTrade.SameAs(g.Trades[g.TradeCount - 1]));
}

TEST(TTransactionsGroup, AnAssignedGroupHoldsExactlyTheSourcesTransactions)
{
    // The target already has room for what it receives, so nothing is reallocated.
    const std::vector<std::vector<Tx>> sources = {
        {},
        {{kActionBuyLong, 5, 20, 1, 2}},
        {{kActionBuyLong, 100, 10, 0, 3}, {kActionSellLong, 50, 12, 0, 4}, {kActionSellLong, 50, 13, 0, 5}},
    };
    for (const auto& source : sources) {
        SCOPED_TRACE(source.size());
        TTransactionsGroup from("FROM");
        Fill(from, source);
        TTransactionsGroup target("TO");
        Fill(target, {{kActionBuyLong, 1, 1, 0, 1}, {kActionBuyLong, 2, 2, 0, 2}});
        target = from;
        ASSERT_EQ(target.GetTransactionCount(), static_cast<int>(source.size()));
        for (int i = 0; i < target.GetTransactionCount(); ++i)
            EXPECT_EQ(target.GetTransaction(i)->Shares, source[static_cast<size_t>(i)].shares);
        // A row left over from the target's earlier contents would be found at this index.
        EXPECT_EQ(target.GetTransaction(static_cast<int>(source.size())), nullptr);
    }
}

TEST(TTransactionsGroup, FourThreadsShareOneGroup)
{
    TTransactionsGroup g("SHARED");
    constexpr int kThreads = 4;
    constexpr int kRounds = 150;
    std::vector<std::thread> threads;
    for (int k = 0; k < kThreads; ++k) {
        // k is captured by value because the loop goes on changing it, and g by reference because
        // all threads must work on the same group.
        threads.emplace_back([&g, k] {
            for (int r = 0; r < kRounds; ++r) {
                // The days k * 150 + r never repeat, so the 600 buys have 600 different dates.
                // Results inside the loop are ignored, since they depend on what the other threads
                // have added by then.
                g.AddTransaction(MakeTx({kActionBuyLong, 10, 10, 0, k * kRounds + r}));
                g.BuildTrades(CTime(), CTime());
                g.GetSharesHeld();
                g.GetGain(11, 0);
                g.GetTrade(r);
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    // After the joins the outcome is fixed: 600 trades of 10 shares make 6000 held, and a rise of
    // 1 gives a gain of 6000. A lost or doubled row would change all three.
    EXPECT_EQ(g.BuildTrades(CTime(), CTime()), kThreads * kRounds);
    EXPECT_FLOAT_EQ(g.GetSharesHeld(), 10.0f * kThreads * kRounds);
    EXPECT_FLOAT_EQ(g.GetGain(11, 0), 10.0f * kThreads * kRounds);
}

// ---- archive ---------------------------------------------------------------------------------

std::vector<BYTE> StoredTransaction(const TTransaction& t)
{
    // Serialize also loads and so may change its object. It therefore runs on a copy of the const
    // argument.
    return StoredBytes([&](CArchive& ar) { TTransaction(t).Serialize(ar); });
}

TTransaction GoldenTransaction()
{
    // 12.25, 4.5 and 0.5 have exact binary forms, so the expected bytes do not depend on rounding.
    TTransaction t = MakeTx({kActionSellLong, 100, 12.25f, 4.5f, 0});
    t.Reference = 7;
    t.SplitNewShares = 2;
    t.SplitOldShares = 1;
    t.Equity = 1000;
    t.Fees = 0.5f;
    t.TradePoint = 3;
    return t;
}

TEST(TTransactionsGroup, CurrentSectionGoldenBytes)
{
    TTransactionsGroup g;
    g.AddTransaction(GoldenTransaction());
    g.Reserved4 = 2.5f;
    g.Reserved5 = 3;
    // The halves are 6 and 5, so storing them in the wrong order would show in the bytes.
    g.SetReservedTime((int64_t{6} << 32) | 5);
    const auto bytes = StoredBytes([&](CArchive& ar) { g.Serialize(ar); });
    // The tag takes 11 bytes with its terminating zero. Version 4, the count, 2.5, 3 and the low
    // and high halves of the time follow, then the 52-byte transaction and a 61-byte last trade.
    // No trades were built, so that last trade holds defaults, with both bars at -1.
    EXPECT_BYTES_EQ(bytes, "0a5472616e734772700a00040000000100000000002040030000000500000006"
                           "000000050000000700000002000000010000000000904000007a4400f1536500"
                           "0000000000003f0000c8420000444103000000010000000a54720a0003000000"
                           "000000000000000000000000ffffffffffffffff000000000000000000000000"
                           "0000000000000000000000000000000000000000");
    LoadingArchive ar(bytes);
    TTransactionsGroup loaded;
    loaded.Serialize(*ar);
    EXPECT_EQ(ar.Remaining(), 0u);
    EXPECT_EQ(loaded.TransactionCount, 1);
    EXPECT_EQ(loaded.Transactions[0].Reference, 7);
    EXPECT_EQ(loaded.Reserved4, 2.5f);
    EXPECT_EQ(loaded.ReservedTimeHigh, 6);
    // Two causes are allowed: the data can run out in the middle of a value, or the count can
    // promise more transactions than the remaining bytes hold, which is refused as a bad schema.
    ExpectEveryCutFails(bytes, [](CArchive& a) { TTransactionsGroup().Serialize(a); },
                        {CArchiveException::endOfFile, CArchiveException::badSchema});
}

TEST(TTransactionsGroup, OldSectionsAndDefaultTradePoints)
{
    TTransaction buy = MakeTx({kActionBuyLong, 100, 10, 0, 0});
    TTransaction dividend = MakeTx({kActionDividend, 100, 10, 0, 1});
    const auto tx = ByteWriter().Raw(StoredTransaction(buy)).Raw(StoredTransaction(dividend));
    const auto trade = StoredBytes([](CArchive& ar) {
        TTrade t;
        t.EntryDate = CTime(kT0);
        t.EntryPrice = 3;
        t.Serialize(ar);
    });
    // Version 1 ends after the transactions, version 2 adds the last trade, and version 3 puts a
    // double, an int and a time before the transactions.
    struct Case {
        std::vector<BYTE> bytes;
        float reserved4;
        bool lastTrade;
    } const cases[] = {
        {ByteWriter().Tag("\nTransGrp\n").I(1).I(2).Raw(tx), 0, false},
        {ByteWriter().Tag("\nTransGrp\n").I(2).I(2).Raw(tx).Raw(trade), 0, true},
        {ByteWriter().Tag("\nTransGrp\n").I(3).I(2).D(2.5).I(3).T(77).Raw(tx).Raw(trade), 2.5f, true},
    };
    TTradeSysParams params;
    // Old sections take the missing trade point of a buy from the linked parameters, hence the 2
    // below. The dividend keeps its -1.
    params.BuyPoint = 2;
    for (const Case& c : cases) {
        TProfitAndLoss pnl;
        pnl.Params = &params;
        TTransactionsGroup g;
        g.SetProfitAndLoss(&pnl, FALSE);
        // The 9 must not survive: versions 1 and 2 hold no such value and have to set it to 0.
        g.Reserved4 = 9;
        LoadingArchive ar(c.bytes);
        g.Serialize(*ar);
        // The version follows the 11 bytes of the tag, and its low byte comes first.
        const int version = c.bytes[11];
        EXPECT_EQ(ar.Remaining(), 0u) << version;
        ASSERT_EQ(g.TransactionCount, 2) << version;
        EXPECT_EQ(g.Transactions[0].TradePoint, 2) << version;
        EXPECT_EQ(g.Transactions[1].TradePoint, -1) << version;
        EXPECT_EQ(g.Reserved4, c.reserved4) << version;
        EXPECT_EQ(g.LastTrade.EntryPrice, c.lastTrade ? 3.0f : 0.0f) << version;
    }
    // Without parameters the trade point stays unset.
    LoadingArchive ar(cases[0].bytes);
    TTransactionsGroup alone;
    alone.Serialize(*ar);
    EXPECT_EQ(alone.Transactions[0].TradePoint, -1);
}

TEST(TTransactionsGroup, CountsBeyondTheDataAreRefused)
{
    // One transaction of 52 bytes follows the header, so even a count of 2 asks for too much. A
    // count of 100000000 would need over 5 GB, and -1 would be dangerous as a size.
    for (int count : {-1, 2, 100000000}) {
        const auto bytes = ByteWriter()
                               .Tag("\nTransGrp\n")
                               .I(4)
                               .I(count)
                               .F(0)
                               .I(0)
                               .T(0)
                               .Raw(StoredTransaction(GoldenTransaction()));
        LoadingArchive ar(bytes);
        TTransactionsGroup g;
        const auto e = CatchArchive([&] { g.Serialize(*ar); });
        EXPECT_EQ(e.m_cause, CArchiveException::badSchema) << count;
        EXPECT_EQ(e.m_strFileName, CString("TTransactionsGroup")) << count;
        // A capacity of 0 shows that the count is checked before any memory is reserved for it.
        EXPECT_EQ(g.TransactionCapacity, 0) << count;
    }
    const auto wrong = ByteWriter().Tag("\nTransGrp\n").I(5).I(0);
    LoadingArchive ar(wrong);
    const auto e = CatchArchive([&] { TTransactionsGroup().Serialize(*ar); });
    EXPECT_NE(e.m_strFileName.Find("Expecting TTransactionsGroup v1 thru v4 during file loading"), -1);
}

// ---- transaction files -----------------------------------------------------------------------

std::vector<BYTE> TwoTransactionFile()
{
    TTransactionsGroup g("ABC");
    Fill(g, {{kActionBuyLong, 100, 10, 5, 0}, {kActionSellLong, 60, 12, 5, 1}});
    return StoredBytes([&](CArchive& ar) { g.SerializeTransFile(ar, TRUE); });
}

TEST(TransactionFile, GoldenBytesOfTwoTransactions)
{
    // The tag fills 12 bytes with its zero. The version, the symbol behind a length byte and the
    // count follow, then two transactions of 52 bytes, 128 in all.
    EXPECT_BYTES_EQ(TwoTransactionFile(), "56535472616e7346696c65000500000003414243020000000500000000000000"
                                          "00000000000000000000a0400000000000f1536500000000000000000000c842"
                                          "00002041ffffffff00000000050000000000000000000000000000000000a040"
                                          "000000008042556500000000000000000000704200004041ffffffff01000000");
    TTransactionsGroup g("ABC");
    Fill(g, {{kActionBuyLong, 100, 10, 5, 0}, {kActionSellLong, 60, 12, 5, 1}});
    const auto selected =
        StoredBytes([&](CArchive& ar) { EXPECT_TRUE(g.SerializeTransFileSelected(ar, {1}, TRUE)); });
    // A selection has the same header as a full file, with the count reduced to the one row picked
    // by index 1.
    const auto expected =
        ByteWriter().Tag("VSTransFile").I(5).S("ABC").I(1).Raw(StoredTransaction(g.Transactions[1]));
    EXPECT_EQ(selected, expected.Bytes());
    // Index 2 does not exist, and the valid 0 beside it does not help: the whole selection is
    // refused.
    StoredBytes([&](CArchive& ar) { EXPECT_FALSE(g.SerializeTransFileSelected(ar, {0, 2}, TRUE)); });
}

TEST(TransactionFile, ImportAppendsOnlyWholeFiles)
{
    const auto file = TwoTransactionFile();
    // The group starts with one row, so a count of 3 means that both transactions were appended
    // and 1 that neither was. The symbols are compared without regard to case, and a group with no
    // symbol accepts the file without a question.
    struct Case {
        const char* name;
        const char* groupName;
        int version;
        std::vector<int> answers;
        size_t cut;
        BOOL result;
        int count;
        size_t questions;
    } const cases[] = {
        {"same symbol", "abc", 5, {}, 0, TRUE, 3, 0},
        {"version 3", "ABC", 3, {}, 0, TRUE, 3, 0},
        {"version 4", "ABC", 4, {}, 0, TRUE, 3, 0},
        {"no symbol yet", "", 5, {}, 0, TRUE, 3, 0},
        {"other symbol, yes", "XYZ", 5, {IDYES}, 0, TRUE, 3, 1},
        {"other symbol, no", "XYZ", 5, {IDNO}, 0, FALSE, 1, 1},
        {"version 6", "ABC", 6, {}, 0, FALSE, 1, 0},
        {"truncated", "ABC", 5, {}, 20, FALSE, 1, 0},
    };
    for (const Case& c : cases) {
        std::vector<BYTE> bytes = file;
        // The version stands right behind the 12 bytes of the tag. Patching it alone works because
        // versions 3 and 4 are read with the same layout here, and the transactions carry their
        // own version.
        std::memcpy(&bytes[12], &c.version, 4);
        // Cutting 20 bytes leaves the first transaction whole and 32 bytes of the second. The
        // first must still not be added.
        if (c.cut) bytes.resize(bytes.size() - c.cut);
        ScopedMessageBoxRecorder boxes(c.answers);
        TTransactionsGroup g(c.groupName);
        Fill(g, {{kActionBuyLong, 1, 1, 0, 9}});
        LoadingArchive ar(bytes);
        BOOL result = FALSE;
        // An import can fail by returning FALSE or by throwing. The table treats both alike, since
        // what counts is the unchanged group.
        try {
            result = g.SerializeTransFile(*ar, FALSE);
        } catch (const CArchiveException&) {
            result = FALSE;
        }
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(g.GetTransactionCount(), c.count) << c.name;
        // This has to stop the test on a wrong count, because Calls()[0] below needs a recorded
        // question.
        ASSERT_EQ(boxes.Count(), c.questions) << c.name;
        if (c.questions) {
            EXPECT_EQ(
                boxes.Calls()[0].text,
                CString("These Investments are from \"ABC\"\nYou are trying to import them into \"XYZ\"\n"
                        "Do you want to proceed anyway?"));
            EXPECT_EQ(boxes.Calls()[0].type, MB_YESNO | MB_ICONQUESTION);
        }
    }
    // A wrong tag reads nothing and, when asked, throws.
    std::vector<BYTE> wrong = file;
    wrong[0] = 'X';
    TTransactionsGroup g("ABC");
    {
        LoadingArchive ar(wrong);
        EXPECT_FALSE(g.SerializeTransFile(*ar, FALSE));
    }
    // The attempt above has already read from its archive, so the throwing variant gets a new one
    // that starts at the first byte.
    LoadingArchive ar(wrong);
    EXPECT_EQ(CatchArchive([&] { g.SerializeTransFile(*ar, TRUE); }).m_cause, CArchiveException::badClass);
    EXPECT_EQ(g.GetTransactionCount(), 0);
}

} // namespace
