/*
 * Feeds hand-made transactions to a TTransactionsGroup one at a time and checks the open positions
 * the group derives from them. Entry makes a transaction and ExpectPositions compares the group's
 * position list with an expected one, so a case is a run of trades and what they leave open. Long
 * positions carry positive share counts and shorts negative ones. Within a test the calls share a
 * group, so later expectations build on the transactions added before them.
 */
#include <gtest/gtest.h>

#include "foundation/trading/TTradeSysParams.h"
#include "foundation/trading/TTransactionsGroup.h"

namespace {

TTransaction Entry(int action, float shares, float price, float commission = 10)
{
    TTransaction t;
    t.Action = action;
    t.Shares = shares;
    t.Price = price;
    t.Commission = commission;
    return t;
}

struct Position {
    float shares, price, commission;
};

void ExpectPositions(TTransactionsGroup& g, const std::vector<Position>& expected)
{
    // A wrong count ends this helper before positions are read by index; the calling test still
    // goes on to its next check.
    ASSERT_EQ(g.GetOpenPositionCount(), static_cast<int>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        const int k = static_cast<int>(i);
        EXPECT_FLOAT_EQ(g.GetPositionShares(k), expected[i].shares) << i;
        EXPECT_FLOAT_EQ(g.GetPositionPrice(k), expected[i].price) << i;
        EXPECT_FLOAT_EQ(g.GetPositionCommission(k), expected[i].commission) << i;
    }
    // The list is compact: the slot after the last position is empty.
    if (static_cast<int>(expected.size()) < g.GetPositionCapacity()) {
        // The guard keeps the index inside the list: with 30 positions in 30 slots there is no
        // slot 30 to read.
        EXPECT_EQ(g.GetPositionShares(static_cast<int>(expected.size())), 0.0f);
    }
}

} // namespace

TEST(OpenPositions, SalesCloseThePositionsFirstInFirstOut)
{
    const struct {
        const char* name;
        std::vector<TTransaction> transactions;
        std::vector<Position> open;
        float avgCostAll;
    } cases[] = {
        {"100 + 50 - 120 leaves 30 of the second, its commission gone",
         {Entry(kActionBuyLong, 100, 10), Entry(kActionBuyLong, 50, 12), Entry(kActionSellLong, 120, 15)},
         {{30, 12, 0}},
         12},
        {"an exact-size sale removes the position",
         {Entry(kActionBuyLong, 100, 10), Entry(kActionBuyLong, 50, 12), Entry(kActionSellLong, 100, 15)},
         {{50, 12, 10}},
         12},
        {"a sale with only shorts open changes nothing",
         {Entry(kActionShortSell, 40, 20), Entry(kActionSellLong, 10, 15)},
         {{-40, 20, 10}},
         20},
        {"a cover closes shorts first in first out",
         {Entry(kActionShortSell, 40, 20), Entry(kActionShortSell, 60, 30), Entry(kActionCoverShort, 50, 25)},
         {{-50, 30, 0}},
         30},
        {"a closing quantity beyond the positions closes them all",
         {Entry(kActionBuyLong, 10, 10), Entry(kActionSellLong, 25, 11)},
         {},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TTransactionsGroup g("T");
        for (const TTransaction& t : c.transactions)
            g.AddTransaction(t);
        ExpectPositions(g, c.open);
        // Mode 1 takes in both sides, and FALSE leaves commission out: the second case would
        // average (600 + 10) / 50 = 12.2 with it, not 12.
        EXPECT_FLOAT_EQ(g.GetAvgCost(1, FALSE), c.avgCostAll);
    }
}

TEST(OpenPositions, AverageCostBySide)
{
    TTransactionsGroup g("T");
    g.AddTransaction(Entry(kActionShortSell, 10, 20, 4));
    // The average weighs by shares: (10 × 20 + 30 × 24) / 40 = 23.
    g.AddTransaction(Entry(kActionShortSell, 30, 24, 4));
    // Both sums are negative; the average is the positive entry price.
    EXPECT_FLOAT_EQ(g.GetAvgCost(1, FALSE), 23.0f);
    EXPECT_FLOAT_EQ(g.GetAvgCost(0, FALSE), 0.0f);
    // The mode-0 rebuild left the shorts out; the count rebuilds them.
    EXPECT_EQ(g.GetOpenPositionCount(), 2);
    g.AddTransaction(Entry(kActionBuyLong, 10, 10, 5));
    // With TRUE the commission joins the cost, giving 10.5; the two shorts still open do not enter
    // mode 0.
    EXPECT_FLOAT_EQ(g.GetAvgCost(0, TRUE), (100.0f + 5) / 10);
}

TEST(OpenPositions, AThirtyFirstPositionGrowsTheList)
{
    TTransactionsGroup g("T");
    EXPECT_EQ(g.GetPositionCapacity(), 30);
    for (int i = 0; i < 30; ++i)
        g.AddTransaction(Entry(kActionBuyLong, 1, static_cast<float>(i + 1)));
    EXPECT_EQ(g.GetOpenPositionCount(), 30);
    EXPECT_EQ(g.GetPositionCapacity(), 30);
    g.AddTransaction(Entry(kActionBuyLong, 1, 31));
    EXPECT_EQ(g.GetOpenPositionCount(), 31);
    EXPECT_EQ(g.GetPositionCapacity(), 60);
    EXPECT_FLOAT_EQ(g.GetPositionPrice(30), 31);

    // Removing from a full list leaves its last slot empty.
    TTransactionsGroup full("F");
    for (int i = 0; i < 30; ++i)
        full.AddTransaction(Entry(kActionBuyLong, 1, static_cast<float>(i + 1)));
    // The sale closes the oldest entry, bought at 1. The others move down a slot, so slot 0 now
    // shows price 2 and slot 29, used until now, must be cleared.
    full.AddTransaction(Entry(kActionSellLong, 1, 50));
    EXPECT_EQ(full.GetOpenPositionCount(), 29);
    EXPECT_FLOAT_EQ(full.GetPositionPrice(0), 2);
    EXPECT_EQ(full.GetPositionShares(29), 0.0f);
}

TEST(OpenPositions, EntryPriceAndTheOpenPositionLimit)
{
    TTradeSysParams one;
    one.MaxOpenPos = 1;
    TTradeSysParams two;
    two.MaxOpenPos = 2;
    TTradeSysParams unlimited;
    unlimited.MaxOpenPos = -1;
    TTransactionsGroup g("T");
    EXPECT_TRUE(g.IsBelowMaxOpenPositions(&one));
    g.AddTransaction(Entry(kActionBuyLong, 10, 10));
    g.AddTransaction(Entry(kActionBuyLong, 30, 14));
    // One position allowed: the latest entry's price; otherwise the average cost.
    EXPECT_FLOAT_EQ(g.GetEntryPrice(&one), 14);
    // (10 × 10 + 30 × 14) / 40 = 13.
    EXPECT_FLOAT_EQ(g.GetEntryPrice(&two), 13);
    EXPECT_FALSE(g.IsBelowMaxOpenPositions(&one));
    // Two open positions already meet a limit of two, because the comparison is strict; -1 means
    // no limit.
    EXPECT_FALSE(g.IsBelowMaxOpenPositions(&two));
    EXPECT_TRUE(g.IsBelowMaxOpenPositions(&unlimited));
    EXPECT_EQ(g.GetOpenTradeCount(), 2);
    g.AddTransaction(Entry(kActionSellLong, 10, 12));
    EXPECT_TRUE(g.IsBelowMaxOpenPositions(&two));
    EXPECT_EQ(g.GetOpenTradeCount(), 1);
    TTransaction last;
    // The newest transaction is the sale at 12, so a price of 14 shows that exits are skipped.
    ASSERT_TRUE(g.GetLastEntryTransaction(&last));
    EXPECT_FLOAT_EQ(last.Price, 14);
}
