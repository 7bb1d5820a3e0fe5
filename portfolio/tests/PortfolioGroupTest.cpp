/*
 * Checks an investment group through its public calls: sums over its positions, ordering, bulk
 * adds, copying and equality, exports into arrays, news marks and the claim on a row. Each test
 * builds its own groups from the fixture builders, so no test relies on a group left by an earlier
 * one. An investment passed to a group that accepts it is reached through the group from then on,
 * while a refused one stays with the caller. Bulk adds run in two steps, first an open batch and
 * then a commit, and the group refuses other changes in between.
 */
#include "portfolio/PortfolioGroup.h"

#include <gtest/gtest.h>

#include "foundation/time/tests/NewYorkMarket.h"
#include "platform/core/Clock.h"
#include "portfolio/tests/PortfolioFixtures.h"

namespace {

TEST(PortfolioGroup, SumsOfTheHandWorkedPositions)
{
    // The market and the current time are fixed for the whole test, the time to the same instant
    // as the quotes, so the sums do not depend on the day the test runs.
    NewYorkMarketScope market;
    QxFixedNowScope now(kMondayMorning);
    CPortfolioGroup g;
    g.AddInvestment(MakeAAA());
    g.AddInvestment(MakeBBB());
    // AAA holds 40 shares (mode 1 for it), BBB is flat (mode 0): 40 + 92.
    EXPECT_FLOAT_EQ(g.GetGain(2), 132);
    // 2001 is AAA's purchase with its commission, 100 * 10 + 5 = 1005, plus BBB's short sale less
    // its commission, 50 * 20 - 4 = 996.
    EXPECT_FLOAT_EQ(g.GetCostBasis(2), 2001);
    // Two commissions of 5 for AAA and two of 4 for BBB, so the closed position counts here as
    // well.
    EXPECT_FLOAT_EQ(g.GetTotalCommissions(2), 18);
    // Only AAA's 40 remaining shares have a value, 40 * 11; BBB is covered and adds nothing.
    EXPECT_FLOAT_EQ(g.GetMarketValue(1), 440);
    // 40 shares held times the net change of 0.50.
    EXPECT_FLOAT_EQ(g.GetDayGain(1), 20);
    // The prior close is derived from the quote: last price 11 less the net change 0.5.
    EXPECT_FLOAT_EQ(g.GetInvestment(0)->PriorClose, 10.5f);
    // Mode 0 of the cost sums passes 1 for investments with transactions; an unknown mode skips all.
    EXPECT_FLOAT_EQ(g.GetCostBasis(0), g.GetCostBasis(1));
    EXPECT_FLOAT_EQ(g.GetTotalCommissions(7), 0);
    EXPECT_TRUE(g.HasSharesHeld());
    // One count is transactions and the other trades: the partial sale splits AAA into a closed
    // trade of 60 and an open one of 40, and BBB's short and cover make the third.
    EXPECT_EQ(g.CountTransactions(), 4);
    // Trades are derived on first count.
    EXPECT_EQ(g.CountTrades(), 3);
    EXPECT_TRUE(g.HasTrades(1));
    EXPECT_EQ(g.Totals.IsTotalsRow, 1);
    EXPECT_TRUE(g.Totals.GetSymbol().IsEmpty());
}

TEST(PortfolioGroup, InsertAndRemoveRenumber)
{
    CPortfolioGroup g;
    g.Index = 4;
    CZEVAPortfolioInvestment* b = MakeInvestment("B");
    EXPECT_EQ(g.InsertInvestment(b, 3), 0); // an empty group appends
    CZEVAPortfolioInvestment* a = MakeInvestment("A");
    // A negative position is clamped to the front, so A moves B to position 1.
    EXPECT_EQ(g.InsertInvestment(a, -5), 0);
    CZEVAPortfolioInvestment* c = MakeInvestment("C");
    // With two investments present, 2 is one past the last, which appends.
    EXPECT_EQ(g.InsertInvestment(c, 2), 2);
    ASSERT_EQ(g.GetInvestmentCount(), 3);
    // Every insertion has to renumber the whole list: B was given position 0 at first and must now
    // say 1.
    const CZEVAPortfolioInvestment* order[] = {a, b, c};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(g.GetInvestment(i), order[i]);
        EXPECT_EQ(g.GetInvestment(i)->Position, i);
        EXPECT_EQ(g.GetInvestment(i)->GroupIndex, 4);
    }
    // An index equal to the count is out of range and gives null, provided no batch is open.
    EXPECT_EQ(g.GetInvestment(3), nullptr);
    EXPECT_EQ(g.AddInvestment(nullptr), -1);
    EXPECT_FALSE(g.RemoveInvestment(3, TRUE));
    EXPECT_TRUE(g.RemoveInvestment(0, TRUE));
    EXPECT_EQ(g.GetInvestment(0), b);
    EXPECT_EQ(b->Position, 0);
    EXPECT_EQ(c->Position, 1);
    EXPECT_EQ(g.IndexOf(c), 1);
    // The removed investment is only compared by pointer here and must not be dereferenced.
    EXPECT_EQ(g.IndexOf(a), -1);
    EXPECT_TRUE(g.RemoveInvestment(0, TRUE));
    EXPECT_TRUE(g.RemoveInvestment(0, TRUE));
    EXPECT_EQ(g.GetInvestmentCount(), 0);
    // AddInvestment returns the new count, not the index: the first investment of an emptied group
    // gives 1, where InsertInvestment gave 0.
    EXPECT_EQ(g.AddInvestment(MakeInvestment("D")), 1);
}

TEST(PortfolioGroup, BulkAddsCommitTheirLimitAndDeleteTheRest)
{
    // The group holds one investment and the batch five: -1 means no limit, 2 cuts the batch, and
    // 7 is more than the batch has, so it keeps all five.
    for (int limit : {-1, 2, 7}) {
        CPortfolioGroup g;
        g.AddInvestment(MakeInvestment("OLD"));
        CStringArray symbols;
        for (const char* s : {"A", "B", "C", "D", "E"}) symbols.Add(s);
        int added = 0;
        ASSERT_TRUE(g.AddSymbols(symbols, 1, &added));
        EXPECT_EQ(added, 5);
        // A successful bulk add empties the caller's array; a refused one leaves it as it was, as
        // the array with Y shows below.
        EXPECT_EQ(symbols.GetSize(), 0);
        // The count leaves out the open batch, although GetInvestment already reaches its members
        // behind the committed ones, from index 1 here.
        EXPECT_EQ(g.GetInvestmentCount(), 1);
        // The batch is reachable while it is open, and nothing else may change the group.
        ASSERT_NE(g.GetInvestment(1), nullptr);
        EXPECT_EQ(g.GetInvestment(1)->GetSymbol(), CString("A"));
        InvestmentHandle handles[5];
        // Handles are taken before the commit, because a pointer to an investment the commit
        // deletes could not be used afterwards to ask whether it is alive.
        for (int i = 0; i < 5; ++i) handles[i] = g.GetInvestment(1 + i)->GetHandle();
        CZEVAPortfolioInvestment* refused = MakeInvestment("X");
        EXPECT_EQ(g.AddInvestment(refused), -1);
        EXPECT_EQ(g.InsertInvestment(refused, 0), -1);
        EXPECT_FALSE(g.RemoveInvestment(0, TRUE));
        EXPECT_EQ(g.AddPredictionFile("/x.zpf", 1), -1);
        CStringArray more;
        more.Add("Y");
        EXPECT_FALSE(g.AddSymbols(more, 0, &added));
        EXPECT_EQ(added, 0);
        EXPECT_EQ(more.GetSize(), 1);
        // The group took neither call, so the investment still belongs to the test.
        delete refused;

        g.CommitPendingAdds(limit);
        // The limit counts batch members only; the investment added before the batch is not part
        // of it. With limit 2 the group ends with 1 + 2 = 3.
        const int kept = limit == 2 ? 2 : 5;
        EXPECT_EQ(g.GetInvestmentCount(), 1 + kept) << limit;
        EXPECT_EQ(g.AddsPending, 0);
        EXPECT_EQ(g.GetInvestment(1 + kept), nullptr);
        for (int i = 0; i < 5; ++i) {
            // The empty callback makes this a pure liveness check: the result is TRUE only while
            // the handle still leads to an investment.
            const BOOL alive = CZEVAPortfolioInvestment::WithInvestment(handles[i], [](CZEVAPortfolioInvestment&) {});
            EXPECT_EQ(alive == TRUE, i < kept) << "limit " << limit << " investment " << i;
        }
        // The old investment sits at 0, so the last one kept has index and position equal to the
        // number kept.
        EXPECT_EQ(g.GetInvestment(kept)->Position, kept);
    }
}

TEST(PortfolioGroup, EmptyBulkAddAndImmediateCommit)
{
    CPortfolioGroup g;
    CStringArray none;
    // Starts at 9 so that the 0 expected below must have been written by the call, even though it
    // returns FALSE.
    int added = 9;
    EXPECT_FALSE(g.AddPredictionFiles(none, 1, 1, &added));
    EXPECT_EQ(added, 0);
    EXPECT_EQ(g.AddsPending, 0);
    CStringArray paths;
    paths.Add("/a.zpf");
    paths.Add("/b.zpf");
    // With both flags 0 the batch is committed inside the call: the count is 2 at once, nothing is
    // pending, and the investments are inactive.
    ASSERT_TRUE(g.AddPredictionFiles(paths, 0, 0, &added));
    EXPECT_EQ(g.GetInvestmentCount(), 2);
    EXPECT_EQ(g.PendingCount, 0);
    EXPECT_EQ(g.GetInvestment(1)->PredictionFile, CString("/b.zpf"));
    EXPECT_EQ(g.GetInvestment(1)->Active, 0);
    EXPECT_EQ(g.CountPredictionFiles(), 2);
}

TEST(PortfolioGroup, CollapsingForgetsListRows)
{
    CPortfolioGroup* g = MakeGroup("G", 1, {"A", "B"});
    g->GetInvestment(0)->ListRow = 3;
    // Expanding a group that is already expanded keeps the rows; only the change to collapsed
    // resets them to -1.
    g->SetExpanded(1);
    EXPECT_EQ(g->GetInvestment(0)->ListRow, 3);
    g->SetExpanded(0);
    EXPECT_EQ(g->GetInvestment(0)->ListRow, -1);
    delete g;
}

TEST(PortfolioGroup, CopiesAndEquality)
{
    CPortfolioGroup* g = MakeGroup("Tech", 1, {"*A", "B"});
    g->Index = 2;
    g->LogEnabled = 1;
    g->UpdatePeriod = CTimeSpan(90);
    g->GroupFlag = 0;
    g->Log.FileType = kLogCsv;
    CPortfolioGroup copy(*g);
    EXPECT_TRUE(copy == *g);
    EXPECT_EQ(copy.Index, 2);
    ASSERT_EQ(copy.GetInvestmentCount(), 2);
    // The copy has investments of its own, so the two groups never share a pointer.
    EXPECT_NE(copy.GetInvestment(0), g->GetInvestment(0));
    EXPECT_EQ(copy.GetInvestment(0)->PredictionFile, CString("/files/A.zpf"));
    EXPECT_EQ(copy.Totals.IsTotalsRow, 1);
    // Investments and Index take no part in equality; every setting does.
    CPortfolioGroup settings;
    settings.CopySettings(*g);
    EXPECT_EQ(settings.GetInvestmentCount(), 0);
    // CopySettings brought the settings over without the investments; giving Index a value other
    // than the source's 2 shows that equality ignores it.
    settings.Index = 7;
    EXPECT_TRUE(settings == *g);
    settings.Log.FileType = kLogText;
    EXPECT_FALSE(settings == *g);
    settings.CopySettings(*g);
    // One second more than the source's 90 is enough to make the groups unequal; the settings are
    // copied again first so that this is the only difference.
    settings.UpdatePeriod = CTimeSpan(91);
    EXPECT_FALSE(settings == *g);
    delete g;
}

TEST(PortfolioGroup, ExportsFillTheRoomThereIs)
{
    CPortfolioGroup g;
    g.Index = 3;
    g.Name = "Held";
    g.AddInvestment(MakeAAA());
    g.AddInvestment(MakeBBB());
    TGroupTransaction records[8];
    // The capacity goes in as the room in the array and comes back as the number of records
    // filled. The group has four transactions, so only three are copied and the call still
    // succeeds.
    int capacity = 3;
    EXPECT_TRUE(g.CopyTransactions(records, &capacity));
    EXPECT_EQ(capacity, 3);
    // Records follow the order of the investments: AAA's buy and sell fill 0 and 1, so index 2 is
    // BBB's short sale.
    EXPECT_EQ(records[2].Investment, g.GetInvestment(1));
    EXPECT_EQ(records[2].Item.Action, kActionShortSell);
    EXPECT_EQ(records[2].GroupIndex, 3);
    EXPECT_EQ(records[2].GroupName, CString("Held"));
    TGroupTrade trades[8];
    capacity = 8;
    EXPECT_TRUE(g.CopyTrades(trades, &capacity));
    EXPECT_EQ(capacity, 3);
    // AAA's closed and open trades come first, which leaves BBB's short trade at index 2.
    EXPECT_EQ(trades[2].Item.Short, 1);
    CPortfolioGroup empty;
    capacity = 8;
    // Nothing to copy gives FALSE and sets the capacity to 0.
    EXPECT_FALSE(empty.CopyTrades(trades, &capacity));
    EXPECT_EQ(capacity, 0);
}

TEST(PortfolioGroup, NewsFlagsAndSymbols)
{
    // A repeated symbol, a lower-case one and an empty one.
    CPortfolioGroup* g = MakeGroup("G", 1, {"AA", "bb", "AA", ""});
    g->GetInvestment(1)->LatestNews.m_Link = "https://news.example/1";
    EXPECT_TRUE(g->HasUnflaggedNews());
    // AA has no article to flag, so FALSE; BB finds bb because case is ignored.
    EXPECT_FALSE(g->FlagNewsFor("AA"));
    EXPECT_TRUE(g->FlagNewsFor("BB"));
    EXPECT_FALSE(g->HasUnflaggedNews());
    CString text;
    EXPECT_TRUE(g->GetNewsSymbols(text));
    // Each symbol is preceded by a comma, the first included; the second AA and the empty symbol
    // are dropped and the spelling is kept.
    EXPECT_EQ(text, CString(",AA,bb"));
    std::vector<CString> list;
    g->CollectSymbols(list);
    EXPECT_EQ(list.size(), 3u);
    // Marks every investment with that symbol, whatever its case, so both AA entries change and bb
    // does not.
    g->MarkNewsRead("aa");
    EXPECT_EQ(g->GetInvestment(0)->NewsRead, 1);
    EXPECT_EQ(g->GetInvestment(2)->NewsRead, 1);
    EXPECT_EQ(g->GetInvestment(1)->NewsRead, 0);
    delete g;
}

TEST(PortfolioGroup, RowClaimIsExclusive)
{
    CZEVAPortfolioInvestment inv;
    EXPECT_TRUE(TryClaimRow(&inv));
    // A second claim fails until the row is released, even from the same caller, so each
    // successful claim needs its own ReleaseRow.
    EXPECT_FALSE(TryClaimRow(&inv));
    ReleaseRow(&inv);
    EXPECT_TRUE(TryClaimRow(&inv));
    ReleaseRow(&inv);
    EXPECT_FALSE(TryClaimRow(nullptr));
}

} // namespace
