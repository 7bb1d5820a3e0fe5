/*
 * Pins down the figures TProfitAndLoss derives, its resets, copies and comparison, and the stored
 * forms of it and of TPnLDetails. FillCurrent sets up the record for the current form, while the
 * body builders write the older forms item by item, so the order of their writer calls is the
 * layout the loaders must follow. Damaged input is made by cutting or patching a valid stream, and
 * it must end in an archive exception with the expected cause. The two flags passed to Serialize
 * ask for the equity and signal blocks when storing; on loading, what the stream itself says
 * decides.
 */
#include "foundation/trading/TProfitAndLoss.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>

#include "foundation/files/tests/ArchiveBytes.h"
#include "foundation/files/tests/ArchiveCuts.h"
#include "foundation/files/tests/ByteWriter.h"
#include "foundation/trading/TTradeSysParams.h"

namespace {

constexpr __time64_t kDay = 86400;
constexpr __time64_t kT0 = 1700000000;

TEST(TProfitAndLoss, TestDaysFromBarsOrDates)
{
    TProfitAndLoss p;
    p.TotalBars = 260;
    // Without dates the bars count as five to a week: 260 × 7 / 5 = 364 calendar days.
    EXPECT_EQ(p.GetTestDays(), 364);
    p.TestStart = CTime(kT0);
    p.TestEnd = CTime(kT0 + 10 * kDay);
    // Both end dates count, so dates ten days apart span eleven days.
    EXPECT_EQ(p.GetTestDays(), 11);
    // The span is capped at two calendar days a bar.
    p.TestEnd = CTime(kT0 + 900 * kDay);
    // 900 days exceed 2 × 260 = 520, so the cap applies.
    EXPECT_EQ(p.GetTestDays(), 520);
}

TEST(TProfitAndLoss, AnnualReturn)
{
    TProfitAndLoss p;
    p.TotalBars = 260; // 364 days
    p.StartingCapital = 10000;
    p.EndingEquity = 10000;
    p.AllTrades.GrossProfit = 5000;
    // An ending equity equal to the starting capital means no return, even though the gross profit
    // is 5000.
    EXPECT_EQ(p.CalcAnnualReturn(), 0.0f);
    EXPECT_EQ(p.AnnualReturn, 0.0f);
    // No net profit: the ending equity is annualised.
    p.AllTrades.GrossProfit = 0;
    p.EndingEquity = 11000;
    // The growth of 11000 / 10000 = 1.1 over 364 days is raised to 365 / 364 to make it a yearly
    // rate.
    EXPECT_NEAR(p.CalcAnnualReturn(), std::pow(1.1, 365.0 / 364) - 1, 1e-6);
    // Otherwise the capital plus the net profit.
    p.AllTrades.GrossProfit = 3000;
    p.AllTrades.GrossLoss = 1000;
    // The net profit of 2000 gives 12000 / 10000 = 1.2. The ending equity is still 11000, so this
    // also shows which of the two figures wins.
    EXPECT_NEAR(p.CalcAnnualReturn(), std::pow(1.2, 365.0 / 364) - 1, 1e-6);
    // The call stores its result in the field as well as returning it.
    EXPECT_EQ(p.AnnualReturn, p.CalcAnnualReturn());
}

TEST(TProfitAndLoss, BuyAndHoldKeepsTheCashLeft)
{
    const float prices[] = {20, 21, 25};
    TProfitAndLoss p;
    p.StartingCapital = 10000;
    p.TradeCommission = 10;
    // At two days a bar the cap is 2000 days, so the 365 days from the dates stand and the yearly
    // exponent is 1.
    p.TotalBars = 1000;
    p.TestStart = CTime(kT0);
    p.TestEnd = CTime(kT0 + 364 * kDay); // 365 days: one year
    p.BuyHoldReturn = 0.5f;
    EXPECT_EQ(p.CalcBuyHoldAnnualReturn(), 0.5f); // no prices: the stored value
    p.Prices = prices;
    p.PriceCount = 3;
    // 499 shares for 9980 and 10 commission, 10 left: 499 × 25 − 10 + 10 = 12475.
    EXPECT_NEAR(p.CalcBuyHoldAnnualReturn(), 0.2475, 1e-6);
    EXPECT_NEAR(p.BuyHoldReturn, 0.2475, 1e-6);
}

TEST(TProfitAndLoss, ResetClearsFiguresAndTheLastSignal)
{
    // Declared before p so that it outlives the record that will point to it.
    TTradeSysParams params;
    params.StartingValue = 25000;
    TProfitAndLoss p;
    ASSERT_TRUE(p.AllocEquityCurve(3, 0, 0, 0));
    p.EquityCurve[1] = 5;
    p.StartingCapital = 10000;
    p.BuyHoldReturn = 0.3f;
    p.AnnualReturn = 0.2f;
    p.AllTrades.NumTrades = 4;
    p.ExtraStats[4] = 2;
    p.LastSignal.Action = kActionSellLong;
    // Reset(0) prepares the record for another run: the run's figures go, while the last signal,
    // the buy-and-hold return and the curve stay. With no parameters attached, the ending equity
    // restarts from the starting capital.
    p.Reset(0);
    EXPECT_EQ(p.LastSignal.Action, kActionSellLong);
    EXPECT_EQ(p.BuyHoldReturn, 0.3f);
    EXPECT_EQ(p.EquityCurve[1], 5.0f);
    EXPECT_EQ(p.AnnualReturn, 0.0f);
    EXPECT_EQ(p.AllTrades.NumTrades, 0);
    EXPECT_EQ(p.ExtraStats[4], 0.0f);
    EXPECT_EQ(p.EndingEquity, 10000.0f);
    p.Params = &params;
    // Reset(1) clears what the first reset kept. The ending equity now comes from the attached
    // parameters, 25000 instead of 10000.
    p.Reset(1);
    // -3 is the action of a record without a signal; the tests for loading expect the same value
    // when none was stored.
    EXPECT_EQ(p.LastSignal.Action, -3);
    EXPECT_EQ(p.LastSignal.TradePoint, -1);
    EXPECT_EQ(p.LastSignal.BarIndex, -1);
    EXPECT_EQ(p.LastSignal.Date.GetTime(), 0);
    EXPECT_EQ(p.BuyHoldReturn, 0.0f);
    EXPECT_EQ(p.EquityCurve[1], 0.0f);
    EXPECT_EQ(p.EndingEquity, 25000.0f);
}

TEST(TProfitAndLoss, AFreshRecordHoldsNoSignal)
{
    const TProfitAndLoss fresh;
    // The copy constructor is checked too, since a copy of a fresh record must not appear to hold
    // a signal.
    const TProfitAndLoss copied(fresh);
    for (const TProfitAndLoss* p : {&fresh, &copied}) {
        EXPECT_EQ(p->LastSignal.Action, -3);
        EXPECT_EQ(p->LastSignal.TradePoint, -1);
        EXPECT_EQ(p->LastSignal.Date.GetTime(), 0);
    }
}

TEST(TProfitAndLoss, CopiedAndStoredReturnsOfRecordsThatRanOrNot)
{
    struct Case {
        const char* what;
        float ending, profit, loss;
        float annual; // expected, to 1e-5
    } cases[] = {
        // A capital but no run: no return, not a loss of everything.
        {"never ran", 0, 0, 0, 0.0f},
        // Everything lost in trades is a loss of 100 %.
        {"all lost", 0, 0, 10000, -1.0f},
        {"ended higher", 11000, 0, 0, static_cast<float>(std::pow(1.1, 365.0 / 364) - 1)},
    };
    for (const Case& c : cases) {
        TProfitAndLoss p;
        p.TotalBars = 260; // 364 days
        p.StartingCapital = 10000;
        p.EndingEquity = c.ending;
        p.AllTrades.GrossProfit = c.profit;
        p.AllTrades.GrossLoss = c.loss;
        // AnnualReturn is not set on p, so the figure in the copy shows that copying works it out.
        // For the lost capital that is (10000 - 10000) / 10000 = 0, less 1, or -100 %.
        const TProfitAndLoss copy(p);
        EXPECT_NEAR(copy.AnnualReturn, c.annual, 1e-5) << c.what;
        TProfitAndLoss loaded;
        // The same record goes through the archive without its optional blocks, and the loaded
        // return must agree with the copied one.
        const std::vector<BYTE> bytes = StoredBytes([&](CArchive& ar) { p.Serialize(ar, 0, 0); });
        LoadingArchive ar(bytes);
        loaded.Serialize(*ar, 0, 0);
        EXPECT_NEAR(loaded.AnnualReturn, c.annual, 1e-5) << c.what << " stored";
    }
}

TEST(TProfitAndLoss, ArraysRefuseBadCounts)
{
    TProfitAndLoss p;
    EXPECT_FALSE(p.AllocSignalArrays(-1, 1));
    // Allocation adds spare room to the count, as the 135 entries for a request of 10 show below.
    // Near INT_MAX that addition would overflow, so the request must be refused and the capacity
    // left at 0.
    EXPECT_FALSE(p.AllocSignalArrays(INT_MAX - 100, 1));
    EXPECT_EQ(p.SignalCapacity, 0);
    EXPECT_FALSE(p.AllocEquityCurve(-5, 1, 2, 1));
    EXPECT_FALSE(p.AllocEquityCurve(INT_MAX, 1, 2, 1));
    EXPECT_EQ(p.EquityCurve, nullptr);
    ASSERT_TRUE(p.AllocSignalArrays(10, 1));
    EXPECT_EQ(p.SignalCapacity, 135);
    int* const kept = p.Signals;
    // A request that just fits the 135 entries reuses the array, which the unchanged pointer
    // proves.
    EXPECT_TRUE(p.AllocSignalArrays(135, 0));
    EXPECT_EQ(p.Signals, kept);
    ASSERT_TRUE(p.AllocEquityCurve(10, 3, 4, 1));
    EXPECT_EQ(p.EquityCapacity, 135);
    // The start is kept as two 32-bit halves: 3 is the low one and 4 the high one.
    EXPECT_EQ(p.GetEquityStart(), (int64_t{4} << 32) | 3);
}

TEST(TProfitAndLoss, CopyOwnsCopiesOfBothArrays)
{
    TProfitAndLoss source;
    ASSERT_TRUE(source.AllocEquityCurve(3, 7, 0, 1));
    // Allocation provides room, while EquityCount and, for the signals, TotalBars say how many
    // entries are in use. They are set by hand so that the entries checked below count as filled.
    source.EquityCount = 3;
    source.EquityCurve[2] = 10200;
    ASSERT_TRUE(source.AllocSignalArrays(2, 1));
    source.TotalBars = 2;
    source.Signals[1] = -1;
    source.SignalValues[1] = 0.75f;
    source.PriceFormat.Set(8, 4);
    source.AnnualReturn = 0.1f;
    source.StartingCapital = 1;
    source.EndingEquity = 2;
    const TProfitAndLoss copy(source);
    ASSERT_NE(copy.EquityCurve, nullptr);
    EXPECT_NE(copy.EquityCurve, source.EquityCurve);
    EXPECT_NE(copy.Signals, source.Signals);
    EXPECT_NE(copy.SignalValues, source.SignalValues);
    EXPECT_EQ(copy.EquityCurve[2], 10200.0f);
    EXPECT_EQ(copy.Signals[1], -1);
    EXPECT_EQ(copy.SignalValues[1], 0.75f);
    EXPECT_EQ(copy.EquitySpanA, 7);
    // The decimals are the receiver's own.
    EXPECT_EQ(copy.PriceFormat.FractionMode, 8);
    EXPECT_EQ(copy.PriceFormat.Decimals, 2);
    // Writing to the source afterwards must not reach the copy, which has to own its array.
    source.EquityCurve[2] = 1;
    EXPECT_EQ(copy.EquityCurve[2], 10200.0f);
}

std::vector<BYTE> DetailsBytes(int numTrades)
{
    // A summary in its second form: a version, three doubles, five integers starting with the
    // trade count, and eight floats, which makes 4 + 24 + 20 + 32 = 80 bytes. The old bodies from
    // the fifth on embed three of these, and differing trade counts show whether each lands in its
    // own member.
    return ByteWriter().I(2).D(0).D(0).D(0).I(numTrades).I(0).I(0).I(0).I(0).Zeros(8 * 4);
}

TEST(TPnLDetails, CurrentAndOldForm)
{
    // Nearly all fields get a value of their own, so two items swapped in the layout would show up
    // in the bytes or in the loaded record.
    TPnLDetails d;
    d.AvgBarsPerTrade = 5.5;
    d.AvgDrawDown = 0.05;
    d.MaxDrawDown = 0.125;
    d.NumTrades = 10;
    d.BarsInLosers = 12;
    d.BarsInWinners = 30;
    d.NumLosers = 4;
    d.NumWinners = 6;
    d.DetailValue2 = 1.5f;
    d.AvgLoss = -50;
    d.AvgWin = 100;
    d.DetailValue1 = 2.5f;
    d.LargestLoss = -120;
    d.LargestWin = 300;
    d.GrossLoss = 200;
    d.GrossProfit = 600;
    const auto bytes = StoredBytes([&](CArchive& ar) { d.Serialize(ar); });
    EXPECT_BYTES_EQ(bytes, "0200000000000000000016409a9999999999a93f000000000000c03f0a000000"
                           "0c0000001e00000004000000060000000000c03f000048c20000c84200002040"
                           "0000f0c2000096430000484300001644");
    // The first form stores the prices and ratios as doubles and puts the counts at the end. It
    // has the bars in winners before the bars in losers, 30 then 12, whereas the current form has
    // them the other way round.
    const auto v1 = ByteWriter()
                        .I(1)
                        .D(5.5)
                        .D(1.5)
                        .D(0.05)
                        .D(-50)
                        .D(100)
                        .D(2.5)
                        .D(0.125)
                        .D(-120)
                        .D(300)
                        .D(200)
                        .D(600)
                        .I(10)
                        .I(4)
                        .I(6)
                        .I(30)
                        .I(12);
    // Both streams describe the same trades, so a single set of expectations covers the two
    // loaders.
    for (const std::vector<BYTE>* form : {&bytes, &v1.Bytes()}) {
        LoadingArchive ar(*form);
        TPnLDetails loaded;
        loaded.Serialize(*ar);
        EXPECT_EQ(loaded.GrossProfit, 600.0f);
        EXPECT_EQ(loaded.AvgDrawDown, 0.05);
        EXPECT_EQ(loaded.BarsInLosers, 12);
        EXPECT_EQ(loaded.DetailValue2, 1.5f);
        EXPECT_EQ(loaded.NumWinners, 6);
        EXPECT_EQ(loaded.BarsInWinners, 30);
        EXPECT_EQ(loaded.LargestLoss, -120.0f);
        EXPECT_EQ(ar.Remaining(), 0u);
    }
    // The old loader can only read, so handing it a storing archive must raise an exception that
    // names it.
    StoredBytes([](CArchive& ar) {
        EXPECT_EQ(CatchArchive([&] { TPnLDetails().LoadV1(ar); }).m_strFileName, CString("TPnLDetailsV1"));
    });
}

// In the current form the equity count follows the marker and version (10 bytes), the 24 scalar
// items (108 bytes) and the three summaries (80 bytes each).
constexpr size_t kEquityCountOffset = 10 + 108 + 3 * 80;

// The record of the current form's golden bytes.
void FillCurrent(TProfitAndLoss& p, bool zeroCurve)
{
    p.ExtraInt1 = 4;
    p.ExtraInt2 = 1;
    p.AnnualReturn = 0.25f;
    p.BuyHoldReturn = 0.125f;
    p.ExtraStats[4] = 4.5f;
    p.MaxSystemDrawDown = 0.2;
    p.NumLongTrades = 3;
    p.MaxConsecLosers = 2;
    p.MaxConsecWinners = 5;
    p.NumShortTrades = 1;
    p.ExtraStats[0] = 0.5f;
    p.ExtraStats[1] = 1.5f;
    p.TradeCommission = 9.99f;
    p.TestEnd = CTime(kT0 + 10 * kDay);
    p.EndingEquity = 12000;
    p.ExtraValue = 7;
    p.RangedValue = 0.1f;
    p.ExtraStats[2] = 2.5f;
    p.ExtraStats[3] = 3.5f;
    p.TestStart = CTime(kT0);
    p.StartingCapital = 10000;
    // The last argument asks for a cleared array. With zeroCurve set the test relies on that,
    // because the curve is then left as allocated while its count stays 3.
    ASSERT_TRUE(p.AllocEquityCurve(3, 10, 0, 1));
    p.EquityCount = 3;
    if (!zeroCurve) {
        p.EquityCurve[0] = 10000;
        p.EquityCurve[1] = 10100;
        p.EquityCurve[2] = 10200;
    }
    ASSERT_TRUE(p.AllocSignalArrays(2, 1));
    p.TotalBars = 2;
    p.Signals[0] = 1;
    p.Signals[1] = -1;
    p.SignalValues[0] = 0.5f;
    p.SignalValues[1] = 0.75f;
    // Four different values reveal the order in which the thresholds are stored.
    for (int i = 0; i < 4; ++i)
        p.ExtraStats2[i] = static_cast<float>(i + 1);
    p.LastSignal.ClearAsNoSignal();
}

TEST(TProfitAndLoss, CurrentFormGoldenBytes)
{
    TProfitAndLoss p;
    FillCurrent(p, false);
    // Both optional blocks are requested, so these bytes cover the curve, the thresholds and the
    // signal arrays too.
    const auto bytes = StoredBytes([&](CArchive& ar) { p.Serialize(ar, 1, 1); });
    EXPECT_BYTES_EQ(bytes, "0a50264c0a000a000000010000000100000004000000010000000000803e0000"
                           "003e000090409a9999999999c93f030000000200000005000000010000000000"
                           "003f0000c03f0ad71f41002061650000000000803b460000e040cdcccc3d0000"
                           "20400000604000f153650000000000401c460500000002000000000000000000"
                           "0000000000000000000000000000000000000000000000000000000000000000"
                           "0000000000000000000000000000000000000000000000000000000000000000"
                           "0000000000000200000000000000000000000000000000000000000000000000"
                           "0000000000000000000000000000000000000000000000000000000000000000"
                           "0000000000000000000000000000000000000000000002000000000000000000"
                           "0000000000000000000000000000000000000000000000000000000000000000"
                           "0000000000000000000000000000000000000000000000000000000000000000"
                           "000000000000030000000a000000000000000100000000401c4600d01d460060"
                           "1f46020000000000803f00008040000000400000404001000000010000000100"
                           "0000ffffffff0000003f0000403f050000000000000000000000000000000000"
                           "0000000000000000000000000000000000000000000000000000fffffffffdff"
                           "ffff");
    // An all-zero curve stores its flag 0 and no values.
    TProfitAndLoss zero;
    FillCurrent(zero, true);
    // The count of 3 and the start are still written, so this stream is shorter by just the three
    // floats, 12 bytes.
    const auto zeroBytes = StoredBytes([&](CArchive& ar) { zero.Serialize(ar, 1, 1); });
    EXPECT_BYTES_EQ(zeroBytes, "0a50264c0a000a000000010000000100000004000000010000000000803e0000"
                               "003e000090409a9999999999c93f030000000200000005000000010000000000"
                               "003f0000c03f0ad71f41002061650000000000803b460000e040cdcccc3d0000"
                               "20400000604000f153650000000000401c460500000002000000000000000000"
                               "0000000000000000000000000000000000000000000000000000000000000000"
                               "0000000000000000000000000000000000000000000000000000000000000000"
                               "0000000000000200000000000000000000000000000000000000000000000000"
                               "0000000000000000000000000000000000000000000000000000000000000000"
                               "0000000000000000000000000000000000000000000002000000000000000000"
                               "0000000000000000000000000000000000000000000000000000000000000000"
                               "0000000000000000000000000000000000000000000000000000000000000000"
                               "000000000000030000000a0000000000000000000000020000000000803f0000"
                               "80400000004000004040010000000100000001000000ffffffff0000003f0000"
                               "403f050000000000000000000000000000000000000000000000000000000000"
                               "0000000000000000000000000000fffffffffdffffff");

    LoadingArchive ar(bytes);
    TProfitAndLoss loaded;
    const float volumes[] = {1};
    // Volumes belongs to the caller and is not part of the stream, so the load must leave the
    // pointer alone. The same goes for the decimals set next, while the fraction mode is replaced
    // by the stored 5.
    loaded.Volumes = volumes;
    loaded.PriceFormat.Decimals = 6;
    // Loading with both flags at 0 still brings in the blocks, because the stream says that it
    // contains them.
    loaded.Serialize(*ar, 0, 0);
    EXPECT_EQ(ar.Remaining(), 0u);
    EXPECT_EQ(loaded.EquityCount, 3);
    EXPECT_EQ(loaded.EquityCurve[2], 10200.0f);
    EXPECT_EQ(loaded.EquitySpanA, 10);
    EXPECT_EQ(loaded.TotalBars, 2);
    EXPECT_EQ(loaded.Signals[1], -1);
    EXPECT_EQ(loaded.SignalValues[1], 0.75f);
    EXPECT_EQ(loaded.ExtraStats2[3], 4.0f);
    EXPECT_EQ(loaded.TestEnd.GetTime(), kT0 + 10 * kDay);
    EXPECT_EQ(loaded.LastSignal.Action, -3);
    EXPECT_EQ(loaded.PriceFormat.FractionMode, 5);
    EXPECT_EQ(loaded.PriceFormat.Decimals, 6);
    EXPECT_EQ(loaded.Volumes, volumes);
    EXPECT_FLOAT_EQ(loaded.RangedValue, 0.1f);
}

TEST(TProfitAndLoss, CurrentFormWithoutBlocksAndClamped)
{
    TProfitAndLoss p;
    FillCurrent(p, false);
    p.RangedValue = 0.9f;
    // This is the reverse of the golden test: the blocks are left out when storing and asked for
    // when loading. Nothing may be made up for them, so the counts, thresholds and curve start
    // stay at zero.
    const auto bytes = StoredBytes([&](CArchive& ar) { p.Serialize(ar, 0, 0); });
    LoadingArchive ar(bytes);
    TProfitAndLoss loaded;
    loaded.Serialize(*ar, 1, 1);
    EXPECT_EQ(ar.Remaining(), 0u);
    EXPECT_EQ(loaded.EquityCount, 0);
    EXPECT_EQ(loaded.TotalBars, 0);
    EXPECT_EQ(loaded.ExtraStats2[0], 0.0f);
    EXPECT_EQ(loaded.EquitySpanA, 0);
    // 0.9 lies above the upper limit, so it loads as 0.33.
    EXPECT_EQ(loaded.RangedValue, 0.33f);
}

TEST(TProfitAndLoss, BarCountWithoutArraysSurvivesARoundTrip)
{
    TProfitAndLoss p;
    p.TotalBars = 260;
    // Neither array exists here, only the counts. They must survive storing, and loading then
    // supplies zero-filled arrays of that size, up to the last bar at index 259.
    p.EquityCount = 4;
    p.LastSignal.ClearAsNoSignal();
    const auto bytes = StoredBytes([&](CArchive& ar) { p.Serialize(ar, 1, 1); });
    LoadingArchive ar(bytes);
    TProfitAndLoss loaded;
    loaded.Serialize(*ar, 1, 1);
    EXPECT_EQ(ar.Remaining(), 0u);
    EXPECT_EQ(loaded.TotalBars, 260);
    EXPECT_EQ(loaded.GetTestDays(), 364);
    EXPECT_EQ(loaded.EquityCount, 4);
    ASSERT_NE(loaded.Signals, nullptr);
    EXPECT_EQ(loaded.Signals[259], 0);
}

TEST(TProfitAndLoss, DamagedCurrentFormsFailCleanly)
{
    TProfitAndLoss p;
    FillCurrent(p, false);
    const auto bytes = StoredBytes([&](CArchive& ar) { p.Serialize(ar, 1, 1); });
    ExpectEveryCutFails(bytes, [](CArchive& ar) { TProfitAndLoss().Serialize(ar, 1, 1); },
                        {CArchiveException::endOfFile, CArchiveException::badSchema});
    // The offset works out at 10 + 108 + 240 = 358. The third case skips the curve's count, start
    // and flag (4 + 8 + 4 bytes) and its three floats (12 bytes) to reach the signal count.
    const size_t equityAt = kEquityCountOffset;
    struct Case {
        size_t offset;
        int count;
        int cause;
        const char* text;
    } const cases[] = {
        {equityAt, 1000000000, CArchiveException::badSchema, "TProfitAndLoss"},
        {equityAt, -1, CArchiveException::badSchema, "TProfitAndLoss"},
        {equityAt + 16 + 12, 500000000, CArchiveException::badSchema, "TProfitAndLoss"},
    };
    // Guards the offsets: if an item were added before the equity count, the patches below would
    // hit something else and the cases would no longer test what they claim.
    ASSERT_EQ(bytes[equityAt], 3);
    for (const Case& c : cases) {
        std::vector<BYTE> damaged = bytes;
        // The offset need not be a multiple of four, so the count is copied in as bytes rather
        // than written through an int pointer.
        std::memcpy(&damaged[c.offset], &c.count, 4);
        LoadingArchive ar(damaged);
        const auto e = CatchArchive([&] { TProfitAndLoss().Serialize(*ar, 1, 1); });
        EXPECT_EQ(e.m_cause, c.cause) << c.offset;
        EXPECT_EQ(e.m_strFileName, CString(c.text)) << c.offset;
    }
}

TEST(TProfitAndLoss, ArraysThatCannotBeMadeStopWithTheirCount)
{
    TProfitAndLoss p;
    FillCurrent(p, true);
    const auto bytes = StoredBytes([&](CArchive& ar) { p.Serialize(ar, 1, 1); });
    const size_t equityAt = kEquityCountOffset;
    // The curve is all zero and stores no values, so the signal count comes directly after its
    // count, start and flag, at 358 + 16 = 374.
    const size_t signalsAt = equityAt + 4 + 8 + 4;
    // This positive count leaves no room for the spare entries that allocation adds, so making the
    // array has to fail.
    const int huge = INT_MAX - 10;
    struct Case {
        size_t offset;
        int presentOffset;
        const char* cause;
    } const cases[] = {
        {equityAt, 12, "Cause: Failed to create equity curve\nfor 2147483637 entries."},
        {signalsAt, 20, "Cause: Failed to create trade signals\nfor 2147483637 entries."},
    };
    for (const Case& c : cases) {
        std::vector<BYTE> damaged = bytes;
        std::memcpy(&damaged[c.offset], &huge, 4);
        // A zero-filled array needs no stored values, so only the allocation can refuse it.
        std::memset(&damaged[c.offset + static_cast<size_t>(c.presentOffset)], 0, 4);
        // The signal block has two such flags, one for the signals and one for their values, after
        // the count and the four thresholds: 4 + 16 = 20 and 24. Both must be cleared, or the
        // loader would look for stored entries.
        if (c.offset == signalsAt) std::memset(&damaged[c.offset + 24], 0, 4);
        LoadingArchive ar(damaged);
        const auto e = CatchArchive([&] { TProfitAndLoss().Serialize(*ar, 1, 1); });
        // A failed allocation is reported with a different cause than a count the data cannot
        // hold, which gives badSchema, and the message names the array and the number of entries.
        EXPECT_EQ(e.m_cause, CArchiveException::genericException);
        EXPECT_NE(e.m_strFileName.Find("Memory Error serializing profit and loss\ninformation."), -1);
        EXPECT_NE(e.m_strFileName.Find(c.cause), -1) << e.m_strFileName.GetString();
    }
}

// ---- old forms -------------------------------------------------------------------------------

ByteWriter Header(int version)
{
    // The marker takes six bytes with its closing zero, so the version begins at byte 6, where the
    // tests look it up.
    ByteWriter w;
    w.Tag("\nP&L\n").I(version);
    return w;
}

std::vector<BYTE> OldTrade()
{
    // The first, third and seventh to ninth bodies end with one such trade record. A loader that
    // did not read past it would leave bytes behind and fail the Remaining check.
    return ByteWriter().Tag("\nTr\n").I(3).I(0).I(0).F(1).I(0).I(1).T(kT0).F(0).F(1).T(kT0).F(0).F(1);
}

std::vector<BYTE> V1Body(int version, int bars = 5)
{
    ByteWriter w = Header(version);
    w.D(10000).D(9.5).D(12000).D(1).D(0.2).I(6).I(4).D(0).D(0).D(100).D(-50).D(300).D(-120).D(600).D(200);
    w.D(1.5).D(0.5).D(3.5).D(2.5);
    // The second version adds the system drawdown here, which is why a version 1 load ends with a
    // drawdown of 0 and a version 2 load with 0.3.
    if (version == 2) w.D(0.3);
    // The bar count is stored although no signals are, so the loader has to size empty arrays from
    // it. The last item is the number of trade records; in version 1 the record follows directly.
    w.I(2).I(3).I(10).I(bars).I(0).I(0).I(0).I(7).I(0).I(8).I(0).I(9).I(1);
    if (version == 2) w.D(0.25).D(0.125).D(0).I(0).I(0).I(0);
    return w.Raw(OldTrade());
}

// Items 4 to 21 of the third body.
void V3Figures(ByteWriter& w)
{
    // The third and fourth bodies share this run of figures, so a change here alters both streams.
    w.D(0.25)
        .D(0.5)
        .D(-50)
        .D(100)
        .D(1.5)
        .D(0.125)
        .D(9.5)
        .D(12000)
        .D(1)
        .D(0.2)
        .D(2.5)
        .D(-120)
        .D(0.3)
        .D(300)
        .D(3.5)
        .D(10000)
        .D(200)
        .D(600);
}

std::vector<BYTE> V3Body(int bars = 5)
{
    ByteWriter w = Header(3);
    w.I(7).I(8).I(0);
    V3Figures(w);
    // This form carries a bar count but neither a curve nor signals.
    w.D(0).D(0).I(0).I(0).I(4).I(2).I(0).I(3).I(10).I(bars).I(6).I(0).I(9).I(1).D(0).D(0).I(0).I(0).I(0).I(0);
    return w.Raw(OldTrade());
}

std::vector<BYTE> V4Body(int withSignals)
{
    ByteWriter w = Header(4);
    w.I(7).I(8);
    V3Figures(w);
    // The last two integers are the stored options for the curve and the signals.
    w.D(0).I(2).I(3).I(10).I(4).I(5).I(6).I(0).I(9).I(0).D(0).D(0).I(0).I(0).I(1).I(withSignals);
    // Two curve entries follow a start packed from 1 in the low half and 2 in the high half.
    w.I(2).T((int64_t{2} << 32) | 1).D(10000).D(10100);
    // There is a single threshold in this form. It loads into the four current slots, so 1.5 is
    // expected in each of them.
    if (withSignals) w.I(2).D(1.5).I(1).I(-1).D(0.5).D(0.75);
    return w;
}

std::vector<BYTE> V5Body(int version, int bars = 5)
{
    ByteWriter w = Header(version);
    w.I(7).I(8).D(0.25).D(0.5).D(1.5).D(0.125).D(9.5).D(12000).D(1).D(0.2).D(2.5).F(4.5f).D(0.3).D(3.5).D(
        10000);
    // This bar count sizes the signal arrays first. The signal block then brings its own count of
    // 2, which is what TotalBars holds in the end.
    w.I(3).I(2).I(3).I(1).I(bars).I(0).I(9).I(1).I(1);
    // Only version 6 has the test dates; a version 5 load must end with an empty end date.
    if (version == 6) w.T(kT0).T(kT0 + 10 * kDay);
    w.Raw(DetailsBytes(10)).Raw(DetailsBytes(7)).Raw(DetailsBytes(3));
    w.I(2).T(1).D(10000).D(10100);
    // Two thresholds are stored here, and 1 and 2 spread over the four slots as 1, 2, 2, 1.
    return w.I(2).D(1).D(2).I(1).I(-1).D(0.5).D(0.75);
}

std::vector<BYTE> V7Body(int version)
{
    ByteWriter w = Header(version);
    // Unlike in the earlier bodies, the starting capital comes directly before the ending equity.
    // The stored 0.9 is above the upper limit and must load as 0.33.
    w.I(7).I(8).D(0.25).D(0.5).D(1.5).D(0.125).D(9.5).D(10000).D(12000).D(1).D(0.9).D(2.5).D(4.5).D(0.3).D(
        3.5);
    w.I(3).I(2).I(3).I(1).I(0).T(kT0).T(kT0 + 10 * kDay);
    if (version == 7) w.I(0);
    w.I(1).I(1).I(1);
    w.Raw(DetailsBytes(10)).Raw(DetailsBytes(7)).Raw(DetailsBytes(3));
    w.I(2).T(1).D(10000).D(10100);
    w.I(2).D(1).D(2);
    // Version 9 is the first of these to store four thresholds; versions 7 and 8 spread two over
    // the slots.
    if (version == 9) w.D(3).D(4);
    w.I(1).I(-1).D(0.5).D(0.75);
    if (version >= 8) {
        TTransaction last;
        // Clearing first gives the remaining fields defined values. The sell action then differs
        // from the default -3, so finding it after a load proves that the stored signal was read.
        last.ClearAsNoSignal();
        last.Action = kActionSellLong;
        w.Raw(StoredBytes([&](CArchive& ar) { last.Serialize(ar); }));
    }
    return w.Raw(OldTrade());
}

TEST(TProfitAndLoss, OldFormsLoad)
{
    struct Case {
        std::vector<BYTE> bytes;
        int bars, equityCount, format, longTrades;
        float stats2[4];
        double drawDown;
        int lastAction;
    } const cases[] = {
        {V1Body(1), 5, 0, 9, 0, {0, 0, 0, 0}, 0, -3},
        {V1Body(2), 5, 0, 9, 0, {0, 0, 0, 0}, 0.3, -3},
        {V3Body(), 5, 0, 9, 0, {0, 0, 0, 0}, 0.3, -3},
        {V4Body(1), 2, 2, 9, 0, {1.5f, 1.5f, 1.5f, 1.5f}, 0.3, -3},
        {V5Body(5), 2, 2, 9, 7, {1, 2, 2, 1}, 0.3, -3},
        {V5Body(6), 2, 2, 9, 7, {1, 2, 2, 1}, 0.3, -3},
        {V7Body(7), 2, 2, 5, 7, {1, 2, 2, 1}, 0.3, -3},
        {V7Body(8), 2, 2, 5, 7, {1, 2, 2, 1}, 0.3, kActionSellLong},
        {V7Body(9), 2, 2, 5, 7, {1, 2, 3, 4}, 0.3, kActionSellLong},
    };
    for (const Case& c : cases) {
        // The low byte of the version, right after the six-byte marker.
        const int version = c.bytes[6];
        LoadingArchive ar(c.bytes);
        TProfitAndLoss p;
        // A date set beforehand shows that the bodies without dates reset it rather than leave the
        // old one in place.
        p.TestEnd = CTime(kT0 + 99 * kDay);
        p.Serialize(*ar, 1, 1);
        EXPECT_EQ(ar.Remaining(), 0u) << version;
        EXPECT_EQ(p.StartingCapital, 10000.0f) << version;
        EXPECT_EQ(p.EndingEquity, 12000.0f) << version;
        EXPECT_EQ(p.TotalBars, c.bars) << version;
        EXPECT_EQ(p.EquityCount, c.equityCount) << version;
        EXPECT_EQ(p.PriceFormat.FractionMode, c.format) << version;
        EXPECT_EQ(p.LongTrades.NumTrades, c.longTrades) << version;
        EXPECT_EQ(p.MaxSystemDrawDown, c.drawDown) << version;
        EXPECT_EQ(p.LastSignal.Action, c.lastAction) << version;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(p.ExtraStats2[i], c.stats2[i]) << version << " " << i;
        // The first three bodies store no signals, yet the arrays must exist and have room for the
        // bar count, so that code indexing by bar finds them.
        ASSERT_NE(p.Signals, nullptr) << version;
        ASSERT_GE(p.SignalCapacity, c.bars) << version;
        // The bodies before the fourth have no curve, so there may be no entry to read.
        if (c.equityCount > 0) {
            EXPECT_EQ(p.EquityCurve[1], 10100.0f) << version;
        }
        if (version >= 4) {
            EXPECT_EQ(p.Signals[1], -1) << version;
        }
        if (version >= 4) {
            EXPECT_EQ(p.SignalValues[1], 0.75f) << version;
        }
        if (version < 6) {
            EXPECT_EQ(p.TestEnd.GetTime(), 0) << version;
        }
        if (version >= 7) {
            EXPECT_EQ(p.RangedValue, 0.33f) << version;
        }
        if (version <= 3) {
            EXPECT_EQ(p.AllTrades.GrossProfit, 600.0f) << version;
        }
        ExpectEveryCutFails(c.bytes, [](CArchive& a) { TProfitAndLoss().Serialize(a, 1, 1); },
                            {CArchiveException::endOfFile, CArchiveException::badSchema});
    }
}

// Every old body clamps the stop percent into its range as the newer ones do, so what loads is
// what the next save writes.
TEST(TProfitAndLoss, OldBodiesClampTheStopPercent)
{
    // Finds the 0.2 that the builders write for this field by its eight bytes and replaces it in a
    // copy of the stream, so no offset has to be kept for each version. This depends on no earlier
    // bytes in a body matching that pattern.
    const auto withRanged = [](std::vector<BYTE> bytes, double ranged) {
        const double stored = 0.2;
        const auto at = std::search(bytes.begin(), bytes.end(), reinterpret_cast<const BYTE*>(&stored),
                                    reinterpret_cast<const BYTE*>(&stored) + sizeof stored);
        EXPECT_NE(at, bytes.end());
        std::memcpy(&*at, &ranged, sizeof ranged);
        return bytes;
    };
    // The seventh to ninth bodies hold 0.9 in this place, so the search would not find them a
    // match; their clamping is checked where the old forms are loaded.
    const std::vector<BYTE> bodies[] = {V1Body(1), V1Body(2), V3Body(), V4Body(1), V5Body(5), V5Body(6)};
    // The cases lie below the range, above it and inside it: 0 rises to 0.005, 0.9 drops to 0.33
    // and 0.2 stays.
    const struct {
        double stored;
        float loaded;
    } values[] = {{0.0, 0.005f}, {0.9, 0.33f}, {0.2, 0.2f}};
    for (const std::vector<BYTE>& body : bodies) {
        for (const auto& v : values) {
            LoadingArchive ar(withRanged(body, v.stored));
            TProfitAndLoss p;
            p.Serialize(*ar, 1, 1);
            EXPECT_EQ(p.RangedValue, v.loaded) << "v" << +body[6] << " " << v.stored;
            // Storing and loading once more must not shift the value again.
            const auto again = StoredBytes([&](CArchive& a) { p.Serialize(a, 1, 1); });
            LoadingArchive back(again);
            TProfitAndLoss reloaded;
            reloaded.Serialize(*back, 1, 1);
            EXPECT_EQ(reloaded.RangedValue, p.RangedValue) << "v" << +body[6] << " " << v.stored;
        }
    }
}

// Counts whose entries are not stored (an all-zero curve, absent signals, the bar count of an old
// body) are bounded by a fixed maximum, so a few hundred bytes cannot make gigabytes of arrays; a
// count at the maximum still loads.
TEST(TProfitAndLoss, UnstoredCountsStayWithinTheMaximum)
{
    // 1 << 22 is 4194304, so one entry more gives the 4194305 seen in the messages.
    constexpr int kMax = 1 << 22;
    // Only the counts are set, not the arrays, so the stream stays small whatever number it
    // announces.
    const auto current = [](int equity, int bars) {
        TProfitAndLoss p;
        p.EquityCount = equity;
        p.TotalBars = bars;
        p.LastSignal.ClearAsNoSignal();
        return StoredBytes([&](CArchive& ar) { p.Serialize(ar, 1, 1); });
    };
    struct Case {
        std::vector<BYTE> bytes;
        const char* refused; // nullptr: loads
    } const cases[] = {
        {current(kMax, kMax), nullptr},
        {V1Body(1, kMax), nullptr},
        {current(kMax + 1, 0), "Failed to create equity curve\nfor 4194305 entries."},
        {current(0, kMax + 1), "Failed to create trade signals\nfor 4194305 entries."},
        {current(INT_MAX - 200, 0), "Failed to create equity curve\nfor 2147483447 entries."},
        {V1Body(1, kMax + 1), "Failed to create trade signals\nfor 4194305 entries."},
        {V1Body(2, INT_MAX - 200), "Failed to create trade signals\nfor 2147483447 entries."},
        {V3Body(kMax + 1), "Failed to create trade signals\nfor 4194305 entries."},
        {V5Body(5, kMax + 1), "Failed to create trade signals\nfor 4194305 entries."},
        {V5Body(6, INT_MAX - 200), "Failed to create trade signals\nfor 2147483447 entries."},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        LoadingArchive ar(c.bytes);
        // Declared outside the lambda so that its capacities can be examined after the exception.
        TProfitAndLoss p;
        if (!c.refused) {
            p.Serialize(*ar, 1, 1);
            EXPECT_EQ(ar.Remaining(), 0u) << i;
            EXPECT_GE(p.SignalCapacity, kMax) << i;
            continue;
        }
        const auto e = CatchArchive([&] { p.Serialize(*ar, 1, 1); });
        EXPECT_EQ(e.m_cause, CArchiveException::genericException) << i;
        EXPECT_NE(e.m_strFileName.Find(c.refused), -1) << i << ": " << e.m_strFileName.GetString();
        // After a refusal neither array may have grown to the announced size; the 1000 allows for
        // spare entries.
        EXPECT_LT(std::max(p.SignalCapacity, p.EquityCapacity), kMax + 1000) << i;
    }
}

TEST(TProfitAndLoss, StoredOptionsOfTheFourthFormDecide)
{
    // The file says that it has no signal block, and this outweighs the flag passed for loading:
    // the curve arrives and the thresholds stay at zero.
    LoadingArchive ar(V4Body(0));
    TProfitAndLoss p;
    p.Serialize(*ar, 1, 1);
    EXPECT_EQ(ar.Remaining(), 0u);
    EXPECT_EQ(p.EquityCount, 2);
    EXPECT_EQ(p.ExtraStats2[0], 0.0f);
}

TEST(TProfitAndLoss, WrongVersionsAndStoringArchives)
{
    LoadingArchive ar(Header(11).Zeros(100));
    const auto e = CatchArchive([&] { TProfitAndLoss().Serialize(*ar, 1, 1); });
    EXPECT_EQ(e.m_cause, CArchiveException::badSchema);
    EXPECT_NE(
        e.m_strFileName.Find("Expecting TProfitAndLoss v1 thru v10 during file loading\nFound v11 instead"),
        -1);
    StoredBytes([](CArchive& a) {
        TProfitAndLoss p;
        int n = 0;
        // The loaders for the old bodies cannot store. The shared n merely fills the output
        // parameters, as an exception is expected from each of these calls.
        EXPECT_EQ(CatchArchive([&] { p.LoadV4(5, a, 1, 1); }).m_strFileName, CString("TProfitAndLoss"));
        EXPECT_EQ(CatchArchive([&] { p.LoadBodyV4(a, &n, &n, &n, &n, &n); }).m_strFileName,
                  CString("TProfitAndLossV4"));
        EXPECT_EQ(CatchArchive([&] { p.LoadBodyV1(a, &n, &n, &n); }).m_cause, CArchiveException::badClass);
    });
    // A huge count of old trade records is refused before any is read.
    std::vector<BYTE> many = V1Body(1);
    // The first body ends with its trade count and one record. Dropping the record leaves the
    // count as the last four bytes, where the huge number is then written.
    many.resize(many.size() - OldTrade().size());
    const int count = 100000000;
    std::memcpy(&many[many.size() - 4], &count, 4);
    LoadingArchive manyAr(many);
    EXPECT_EQ(CatchArchive([&] { TProfitAndLoss().Serialize(*manyAr, 1, 1); }).m_cause,
              CArchiveException::badSchema);
}

TEST(TProfitAndLoss, EqualityIgnoresArraysPricesAndParameters)
{
    TTradeSysParams params;
    const float prices[] = {1, 2, 3};
    TProfitAndLoss a;
    a.AllTrades.GrossProfit = 5;
    a.SetCurrentAction(kActionShortSell);
    // From here on b is changed in the ways equality has to ignore: both arrays, the bar count,
    // prices, parameters, thresholds, modes and the start date.
    TProfitAndLoss b(a);
    b.AttachParams(&params);
    // Capital and commission are compared, so they are set back to a's values in case attaching
    // the parameters altered them.
    b.StartingCapital = a.StartingCapital;
    b.TradeCommission = a.TradeCommission;
    ASSERT_TRUE(b.AllocSignalArrays(10, 1));
    b.TotalBars = 10;
    b.Signals[3] = 1;
    ASSERT_TRUE(b.AllocEquityCurve(10, 4, 5, 1));
    b.EquityCurve[2] = 7;
    b.Prices = prices;
    b.PriceCount = 3;
    b.RangedValue = 0.1f;
    b.SetRuleThreshold(kThresholdCoverShort, 0.5f);
    b.SetRuleMode(2);
    b.SetRecordSignals(1);
    b.SetNetworkValue(4);
    b.TestStart = CTime(kT0);
    EXPECT_TRUE(a == b);

    // Each compared field on its own makes the records differ.
    const std::function<void(TProfitAndLoss&)> changes[] = {
        [](TProfitAndLoss& p) { p.AnnualReturn = 0.1f; },
        [](TProfitAndLoss& p) { p.BuyHoldReturn = 0.1f; },
        [](TProfitAndLoss& p) { p.StartingCapital = 1; },
        [](TProfitAndLoss& p) { p.EndingEquity = 1; },
        [](TProfitAndLoss& p) { p.TradeCommission = 1; },
        [](TProfitAndLoss& p) { p.SetLastTradePrice(1); },
        [](TProfitAndLoss& p) { p.NumLongTrades = 1; },
        [](TProfitAndLoss& p) { p.NumShortTrades = 1; },
        [](TProfitAndLoss& p) { p.TotalBarsHeld = 1; },
        [](TProfitAndLoss& p) { p.SetRunStat(kStatSystemDrawdown, 1); },
        [](TProfitAndLoss& p) { p.SetRunStat(kStatAvgLosingRun, -1); },
        [](TProfitAndLoss& p) { p.MaxSystemDrawDown = 0.5; },
        [](TProfitAndLoss& p) { p.MaxConsecLosers = 1; },
        [](TProfitAndLoss& p) { p.MaxConsecWinners = 1; },
        [](TProfitAndLoss& p) { p.SetCurrentAction(kActionHold); },
        [](TProfitAndLoss& p) { p.LongTrades.NumWinners = 1; },
        [](TProfitAndLoss& p) { p.ShortTrades.AvgLoss = 1; },
        [](TProfitAndLoss& p) { p.LastSignal.Price = 1; },
        [](TProfitAndLoss& p) { p.LastSignal.Date = CTime(kT0); },
        [](TProfitAndLoss& p) { p.LastSignal.AvgSharePrice = 1; },
    };
    for (size_t i = 0; i < std::size(changes); ++i) {
        // A new copy for each change keeps the changes from adding up, so a failure points to one
        // field.
        TProfitAndLoss c(a);
        changes[i](c);
        EXPECT_FALSE(a == c) << i;
    }
}

TEST(TPnLDetails, EqualityLeavesOutTheBarFigures)
{
    TPnLDetails a;
    a.GrossLoss = 2;
    TPnLDetails b = a;
    // The three bar figures play no part in the comparison, whereas each field changed below must
    // break it.
    b.AvgBarsPerTrade = 3;
    b.BarsInWinners = 4;
    b.BarsInLosers = 5;
    EXPECT_TRUE(a == b);
    // The gross loss moves from a's 2 to 1, and the other fields move away from their initial
    // values.
    const std::function<void(TPnLDetails&)> changes[] = {
        [](TPnLDetails& d) { d.DetailValue1 = 1; }, [](TPnLDetails& d) { d.MaxDrawDown = 1; },
        [](TPnLDetails& d) { d.DetailValue2 = 1; }, [](TPnLDetails& d) { d.AvgDrawDown = 1; },
        [](TPnLDetails& d) { d.LargestLoss = -1; }, [](TPnLDetails& d) { d.LargestWin = 1; },
        [](TPnLDetails& d) { d.GrossLoss = 1; },    [](TPnLDetails& d) { d.GrossProfit = 1; },
        [](TPnLDetails& d) { d.NumTrades = 1; },    [](TPnLDetails& d) { d.NumLosers = 1; },
        [](TPnLDetails& d) { d.NumWinners = 1; },   [](TPnLDetails& d) { d.AvgLoss = 1; },
        [](TPnLDetails& d) { d.AvgWin = 1; },
    };
    for (size_t i = 0; i < std::size(changes); ++i) {
        TPnLDetails c = a;
        changes[i](c);
        EXPECT_FALSE(a == c) << i;
    }
}

TEST(TProfitAndLoss, RoleAccessorsAndTheEquityStartDate)
{
    TProfitAndLoss p;
    const int64_t start = (int64_t{3} << 32) + 7;
    // This overload takes the start as one packed number, here 7 in the low half and 3 in the high
    // half, and it must come back unchanged.
    ASSERT_TRUE(p.AllocEquityCurve(10, start, 1));
    EXPECT_EQ(p.GetEquityStart(), start);
    EXPECT_GE(p.EquityCapacity, 10);
    EXPECT_EQ(p.GetRuleMode(), 1);
    p.SetRuleThreshold(kThresholdBuyLong, 0.25f);
    p.SetRuleThreshold(kThresholdShortSell, 0.75f);
    // The valid indexes run from 0 to 3. Writes at 4 and -1 must be dropped, and a read past the
    // end gives 0 instead of touching neighbouring memory.
    p.SetRuleThreshold(4, 9);
    p.SetRuleThreshold(-1, 9);
    EXPECT_EQ(p.ExtraStats2[0], 0.25f);
    EXPECT_EQ(p.ExtraStats2[2], 0.75f);
    EXPECT_EQ(p.GetRuleThreshold(kRuleThresholdCount), 0.0f);
    // The run statistics follow the same rule: the write one past the end must leave the whole
    // array at zero.
    p.SetRunStat(kRunStatCount, 9);
    EXPECT_EQ(p.GetRunStat(-1), 0.0f);
    for (float v : p.ExtraStats)
        EXPECT_EQ(v, 0.0f);
}

} // namespace
