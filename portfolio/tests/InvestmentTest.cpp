#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "foundation/files/tests/ArchiveBytes.h"
#include "platform/module/Profile.h"
#include "portfolio/Investment.h"

namespace {

constexpr __time64_t kDay = 1700000000; // any moment; the sessions below are set around it

TFinancialQuote MakeQuote(const char* symbol, int source, float last, float net, int volume, __time64_t time)
{
    TFinancialQuote q;
    q.Symbol = CFinancialSymbol(symbol);
    q.QuoteSource = source;
    q.Last = last;
    q.NetChange = net;
    q.Volume = volume;
    q.High = last + 1;
    q.Low = last - 1;
    q.Open = last - net;
    q.QuoteTime.Set(CTimeEx(time));
    return q;
}

// A session that opened minutes before t and lasts length minutes.
void SetSession(CInvestment& inv, __time64_t t, int minutesIn, int length)
{
    inv.TradingDay.m_Open = CTime(t - minutesIn * 60);
    inv.TradingDay.m_Close = CTime(t - minutesIn * 60 + length * 60);
    inv.TradingDay.m_Expiry = CTime(t + 86400);
    inv.TradingDay.m_MinutesOpen = length;
}

int ChangedCount(const CInvestment& inv)
{
    int n = 0;
    for (int f : inv.Changed)
        n += f;
    return n;
}

} // namespace

TEST(SupportResistance, LevelsFromTheDefaultFactorsAndOnlyThreeFlagged)
{
    CInvestment inv;
    inv.LastQuote = MakeQuote("ABC", 2, 10, 0, 0, kDay);
    inv.LastQuote.High = 11;
    inv.LastQuote.Low = 9;
    ASSERT_TRUE(inv.UpdateSupportResistance());
    const float above[3] = {10.1832f, 10.3666f, 10.55f};
    const float below[3] = {9.8168f, 9.6334f, 9.45f};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(inv.Levels.Above[i], above[i], 1e-4) << i;
        EXPECT_NEAR(inv.Levels.Below[i], below[i], 1e-4) << i;
        EXPECT_EQ(inv.Changed[kChAbove1 + i], 1);
        EXPECT_EQ(inv.Changed[kChBelow3 + i], 1);
    }
    // Level 4 is computed but never copied into the investment.
    EXPECT_EQ(inv.Levels.Above[3], 0);
    EXPECT_EQ(inv.Levels.Below[3], 0);
    TSupportResistance probe(inv.Levels);
    probe.Compute(inv.LastQuote);
    EXPECT_NEAR(probe.Above[3], 11.1f, 1e-4);
    EXPECT_NEAR(probe.Below[3], 8.9f, 1e-4);
    EXPECT_EQ(ChangedCount(inv), 6);
    // The same quote again flags nothing.
    std::fill(std::begin(inv.Changed), std::end(inv.Changed), 0);
    inv.UpdateSupportResistance();
    EXPECT_EQ(ChangedCount(inv), 0);
}

TEST(SupportResistance, AssignmentKeepsTheTableWhenTheSourceHasNone)
{
    TSupportResistance a, b;
    a.Factors = GetSharedRetracementFactors();
    b.Above[0] = 5;
    a = b;
    EXPECT_EQ(a.Factors, GetSharedRetracementFactors());
    EXPECT_EQ(a.Above[0], 5);
    TSupportResistance none;
    EXPECT_FALSE(none.Compute(MakeQuote("X", 2, 10, 0, 0, kDay)));
}

TEST(Investment, TextAccessorsReplaceTheFields)
{
    CInvestment inv;
    EXPECT_TRUE(inv.GetPredictionFile().IsEmpty());
    inv.SetName("Acme Corp");
    inv.SetNotes("Makes anvils");
    inv.SetDataLocation("/data/ACME.csv");
    inv.PredictionFile = "/files/ACME.zvn";
    EXPECT_EQ(inv.GetName(), "Acme Corp");
    EXPECT_EQ(inv.Summary, "Makes anvils");
    EXPECT_EQ(inv.GetDataLocation(), "/data/ACME.csv");
    EXPECT_EQ(inv.GetPredictionFile(), "/files/ACME.zvn");
    inv.SetName("");
    inv.SetNotes("");
    EXPECT_TRUE(inv.GetName().IsEmpty());
    EXPECT_TRUE(inv.Summary.IsEmpty());
}

TEST(Investment, DerivedValues)
{
    CInvestment inv;
    inv.LastPrice = 10;
    inv.NetChange = 10;
    EXPECT_EQ(inv.GetPercentChange(), 0.0f);

    struct Case {
        int minutesIn, length, volume, avg, expected;
    } cases[] = {
        {10, 390, 5000, 777, 777},        // too early: the average
        {60, 390, 1000, 0, 6500},         // projected over the session
        {15, 390, 100000000, 0, INT_MAX}, // beyond the int range: capped
        {400, 390, 1234, 0, 1234},        // after the close: the volume itself
    };
    for (const Case& c : cases) {
        CInvestment v;
        v.QuoteTime = CTimeEx(kDay);
        SetSession(v, kDay, c.minutesIn, c.length);
        v.Volume = c.volume;
        v.AvgVolume = c.avg;
        EXPECT_EQ(v.UpdateEstimatedVolume(), c.expected) << c.minutesIn;
    }
}

TEST(Investment, PriceDecimalsOnlyGrow)
{
    CInvestment inv;
    inv.LastPrice = 0.5f;
    inv.SetSymbol("ABC");
    EXPECT_EQ(inv.PriceDecimals, 4);
    inv.LastPrice = 50;
    inv.UpdatePriceFormat();
    EXPECT_EQ(inv.PriceDecimals, 4);
    EXPECT_EQ(inv.GetPriceFormatText(), CString("%0.4f"));
    inv.Kind = 1;
    inv.UpdatePriceFormat();
    EXPECT_EQ(inv.GetPriceFormatText(), CString("%0.2f"));
    EXPECT_EQ(inv.IndexClass, -1);
}

TEST(Investment, UpdateFromQuoteValuesAndFlags)
{
    CInvestment inv;
    inv.SetSymbol("ABC");
    SetSession(inv, kDay, 60, 390);

    // Another symbol's quote changes nothing.
    TFinancialQuote other = MakeQuote("XYZ", 2, 10, 0.5f, 1000, kDay);
    inv.UpdateFromQuote(&other);
    EXPECT_EQ(inv.LastPrice, 0);

    TFinancialQuote web = MakeQuote("ABC", 2, 10, 0.5f, 1000, kDay);
    inv.UpdateFromQuote(&web);
    EXPECT_EQ(inv.LastPrice, 10);
    EXPECT_EQ(inv.Volume, 1000);
    EXPECT_EQ(inv.TradeVolume, 0); // no earlier volume
    EXPECT_FLOAT_EQ(inv.PriorClose, 9.5f);
    EXPECT_EQ(inv.Changed[kChLastPrice], 1);
    EXPECT_EQ(inv.Changed[kChVolume], 1);
    EXPECT_EQ(inv.Changed[kChPriorClose], 1);
    EXPECT_EQ(inv.Changed[kChBidPrice], 0); // stays 0

    std::fill(std::begin(inv.Changed), std::end(inv.Changed), 0);
    TFinancialQuote more = MakeQuote("ABC", 2, 10.1234f, 0.6234f, 1500, kDay + 60);
    inv.UpdateFromQuote(&more);
    EXPECT_EQ(inv.TradeVolume, 500);
    EXPECT_FLOAT_EQ(inv.LastChange, 0.123f);
    EXPECT_FLOAT_EQ(inv.PriorClose, 9.5f); // taken once
    EXPECT_EQ(inv.Changed[kChTradeVolume], 1);
    EXPECT_EQ(inv.Changed[kChLastChange], 1);
    EXPECT_EQ(inv.Changed[kChPriorClose], 0);

    TFinancialQuote smaller = MakeQuote("ABC", 2, 10.2f, 0.7f, 1200, kDay + 120);
    inv.UpdateFromQuote(&smaller);
    EXPECT_EQ(inv.TradeVolume, 0);

    // A repeated quote before the close is ignored.
    TFinancialQuote same = MakeQuote("ABC", 2, 10.2f, 0, 99, kDay + 120);
    inv.UpdateFromQuote(&same);
    EXPECT_EQ(inv.Volume, 1200);

    // Streaming quote: bid and ask taken, price format from the quote.
    TFinancialQuote feed = MakeQuote("ABC", 1, 10.3f, 0.8f, 2000, kDay + 180);
    feed.Bid = 10.29f;
    feed.Ask = 10.31f;
    feed.BidSize = 3;
    feed.AskSize = 4;
    feed.PriceFormat.Set(5, 3);
    inv.UpdateFromQuote(&feed);
    EXPECT_FLOAT_EQ(inv.BidPrice, 10.29f);
    EXPECT_FLOAT_EQ(inv.AskPrice, 10.31f);
    EXPECT_EQ(inv.AskSize, 4);
    EXPECT_EQ(inv.PriceDecimals, 3);
    EXPECT_EQ(inv.QuoteSource, 1);
    EXPECT_EQ(inv.EstVolume, 2000 * 390 / 63); // 63 minutes in

    // Fundamentals only: nothing but the fundamentals.
    TFinancialQuote fund = MakeQuote("ABC", 1, 99, 9, 9, kDay + 240);
    fund.FundamentalsFlag = 1;
    fund.AvgVolume = 0;
    fund.AvgVolume2 = 4321;
    fund.PERatio = 12.5f;
    inv.UpdateFromQuote(&fund);
    EXPECT_FLOAT_EQ(inv.LastPrice, 10.3f);
    EXPECT_EQ(inv.AvgVolume, 4321);
    EXPECT_FLOAT_EQ(inv.PERatio, 12.5f);
    EXPECT_EQ(inv.QuoteStatusB, 1);
}

TEST(Investment, TradeExportSwitchesPerSymbol)
{
    SetRegistryKey("Quarvex Tech");
    ASSERT_TRUE(WriteProfileInt("TSExportSettings", "ExportTrades", 1));
    ASSERT_TRUE(WriteProfileInt("TSExportSettings", "OFFExportTrades", 0));
    CInvestment on, off;
    on.SetSymbol("ON");
    off.SetSymbol("OFF");
    EXPECT_EQ(on.ExportTrades, 1);
    EXPECT_EQ(off.ExportTrades, 0);
}
