/*
 * Checks when an investment's price alerts fire, how they are stored and how they are addressed.
 * Alerts are appended to an investment, which compares them with its own prices and reports the
 * indexes of those that fire. Further tests cover the archive versions, the ids that outlast a
 * change of index, and copying an investment while another thread feeds it quotes.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

#include "foundation/files/tests/ArchiveBytes.h"
#include "foundation/files/tests/ByteWriter.h"
#include "portfolio/Investment.h"

TEST(PriceAlert, TriggerTable)
{
    // Fields that a row's variable does not need stay 0. The last price is 12 for all rows, which
    // is what the last row compares with.
    struct Case {
        int variable, condition;
        float value;
        float netChange, open, priorClose;
        bool fires;
    } cases[] = {
        {kAlertNetChange, 2, 0.5f, -0.6f, 0, 0, true},  // a fall of more than 0.5
        {kAlertNetChange, 2, 0.5f, -0.4f, 0, 0, false},
        {kAlertNetChange, 2, 0.5f, 0.6f, 0, 0, false},
        {kAlertNetChange, 0, 0.5f, 0.6f, 0, 0, true},
        {kAlertGappedUp, 5, 0, 0, 10.00004f, 10.0f, false}, // both round to 10 at 4 decimals
        {kAlertGappedUp, 5, 0, 0, 10.0001f, 10.0f, true},
        {kAlertGappedDown, 5, 0, 0, 9.9999f, 10.0f, true},
        {kAlertLastPrice, 4, 12.0f, 0, 0, 0, true},
    };
    for (const Case& c : cases) {
        CInvestment inv;
        inv.LastPrice = 12;
        inv.NetChange = c.netChange;
        inv.Open = c.open;
        inv.PriorClose = c.priorClose;
        inv.AppendAlert(TPriceAlert(c.variable, c.condition, 0, c.value));
        // The count goes in as the capacity of hits and comes back as the number of indexes
        // written.
        int hits[4], count = 4;
        EXPECT_EQ(inv.CheckAlerts(hits, &count), c.fires ? TRUE : FALSE) << c.variable << " " << c.netChange;
        EXPECT_EQ(count, c.fires ? 1 : 0);
        // Without an array the call just answers whether something fires.
        EXPECT_EQ(inv.CheckAlerts(nullptr, nullptr), c.fires ? TRUE : FALSE);
    }
}

TEST(PriceAlert, DefaultAlertSkippedAndNaNNeverFires)
{
    CInvestment inv;
    inv.AppendAlert(TPriceAlert());
    int hits[2], count = 2;
    EXPECT_FALSE(inv.CheckAlerts(hits, &count));
    TPriceAlert a(kAlertLastPrice, 1, 0, 1);
    EXPECT_FALSE(a.Compare(std::numeric_limits<float>::quiet_NaN()));
    // The same alert accepts 1, so the refusal above is due to NaN and not to an alert that cannot
    // fire.
    EXPECT_TRUE(a.Compare(1));
}

TEST(PriceAlert, LevelAlertRecomputesTheLevels)
{
    CInvestment inv;
    inv.LastPrice = 10.2f;
    // The value starts at 0, which 10.2 exceeds, so the silence must come from the missing levels.
    TPriceAlert high1(kAlertHigh1, 1, 0, 0);
    // No quote yet: no levels, quiet.
    EXPECT_FALSE(high1.IsTriggered(inv));
    inv.LastQuote.Last = 10;
    inv.LastQuote.High = 11;
    inv.LastQuote.Low = 9;
    inv.LastQuote.QuoteTime.Set(CTimeEx(__time64_t(1700000000)));
    EXPECT_TRUE(high1.IsTriggered(inv));
    // The check replaced the value with the computed level: 10 + 0.0916 × (11 − 9) = 10.1832. The
    // last price of 10.2 lies above it, so the alert fires.
    EXPECT_NEAR(high1.Value, 10.1832f, 1e-4);
}

TEST(PriceAlert, CapacityLimitsTheHits)
{
    CInvestment inv;
    inv.LastPrice = 5;
    for (int i = 0; i < 5; ++i) inv.AppendAlert(TPriceAlert(kAlertLastPrice, 0, 0, 1));
    int hits[2] = {-1, -1}, count = 2;
    EXPECT_TRUE(inv.CheckAlerts(hits, &count));
    // All five alerts fire, but the count stops at the capacity of 2 and the first two indexes are
    // kept.
    EXPECT_EQ(count, 2);
    EXPECT_EQ(hits[0], 0);
    EXPECT_EQ(hits[1], 1);
}

TEST(PriceAlert, StoredForms)
{
    TPriceAlert a(kAlertVolume, 1, 2, 1.23456f);
    const std::vector<BYTE> bytes = StoredBytes([&](CArchive& ar) { a.Serialize(ar); });
    ByteWriter golden;
    // The order is version, value, action, condition, variable, nearly the reverse of the
    // constructor's. The value is written unrounded and becomes 1.2346, four decimals, on loading.
    golden.I(3).F(1.23456f).I(2).I(1).I(kAlertVolume);
    EXPECT_EQ(bytes, golden.Bytes());
    {
        LoadingArchive ar(bytes);
        TPriceAlert b;
        b.Serialize(*ar);
        EXPECT_FLOAT_EQ(b.Value, 1.2346f);
        EXPECT_EQ(b.Variable, kAlertVolume);
    }
    {
        ByteWriter v2;
        // Version 2 has another order and a double for the value. The four trailing fields are not
        // kept but must be consumed, or the next record would start in the wrong place; Remaining
        // checks this.
        v2.I(2).I(kAlertHigh).I(3).I(1).D(2.5).I(0).D(0).I(0).I(0);
        LoadingArchive ar(v2.Bytes());
        TPriceAlert b;
        b.Serialize(*ar);
        EXPECT_EQ(b.Variable, kAlertHigh);
        EXPECT_EQ(b.Condition, 3);
        EXPECT_EQ(b.Action, 1);
        EXPECT_FLOAT_EQ(b.Value, 2.5f);
        EXPECT_EQ(ar.Remaining(), 0u);
    }
    {
        ByteWriter v4;
        // One above the version written today, so it is refused as a bad schema.
        v4.I(4);
        LoadingArchive ar(v4.Bytes());
        TPriceAlert b;
        EXPECT_EQ(CatchArchive([&] { b.Serialize(*ar); }).m_cause, CArchiveException::badSchema);
    }
}

TEST(PriceAlert, IdSurvivesTheRemovalOfAnEarlierAlert)
{
    CInvestment inv;
    inv.AppendAlert(TPriceAlert(kAlertLastPrice, 0, 0, 1));
    inv.AppendAlert(TPriceAlert(kAlertLastPrice, 0, 0, 2));
    const int id = inv.GetAlert(1)->Id;
    EXPECT_NE(id, inv.GetAlert(0)->Id);
    EXPECT_TRUE(inv.RemoveAlert(0));
    EXPECT_FALSE(inv.RemoveAlert(5));
    // The index moved from 1 to 0 while the id stayed, so code that holds on to an alert should
    // keep its id.
    EXPECT_EQ(inv.FindAlert(id), 0);
    TPriceAlert copy;
    ASSERT_TRUE(inv.CopyAlert(id, &copy));
    EXPECT_FLOAT_EQ(copy.Value, 2);
    // Changing the copy has no effect on the investment until UpdateAlert writes it back.
    copy.Value = 3;
    EXPECT_TRUE(inv.UpdateAlert(id, copy));
    EXPECT_FLOAT_EQ(inv.GetAlert(0)->Value, 3);
    EXPECT_TRUE(inv.RemoveAlertById(id));
    EXPECT_EQ(inv.AlertCount, 0);
    EXPECT_EQ(inv.Alerts, nullptr);
    EXPECT_FALSE(inv.RemoveAlertById(id));
}

TEST(PriceAlert, QuotesCopiesAndAlertChangesTogether)
{
    CInvestment inv;
    inv.SetSymbol("ABC");
    std::atomic<bool> stop{false};
    std::thread quotes([&] {
        for (int i = 0; i < 2000 && !stop; ++i) {
            TFinancialQuote q;
            q.Symbol = CFinancialSymbol("ABC");
            q.Last = 10 + static_cast<float>(i % 7);
            q.Volume = i;
            q.QuoteTime.Set(CTimeEx(__time64_t(1700000000 + i)));
            inv.UpdateFromQuote(&q);
        }
    });
    for (int round = 0; round < 300; ++round) {
        inv.AppendAlert(TPriceAlert(kAlertLastPrice, 0, 0, static_cast<float>(round)));
        CInvestment copy;
        // The assignment runs while the other thread is updating the same investment from quotes.
        copy = inv;
        // Every alert of a copy is whole: its id and value were written together.
        for (int i = 0; i < copy.AlertCount; ++i) ASSERT_GT(copy.Alerts[i].Id, 0);
        if (round % 3 == 0) inv.RemoveAlert(0);
    }
    stop = true;
    quotes.join();
    // 300 alerts are added and one is removed in each of the rounds 0, 3, ... 297, which makes 100
    // removals and leaves 200.
    EXPECT_EQ(inv.AlertCount, 200);
}
