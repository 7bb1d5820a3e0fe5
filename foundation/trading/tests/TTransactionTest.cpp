/*
 * Checks a single transaction record, the trade record, and the sorting of transaction arrays. The
 * cases run from arithmetic on shares, prices and charges, through stored bytes in current and
 * older forms, to sorting on two threads. Transactions come mostly from Make, which starts at the
 * constructor defaults and overwrites six fields, while trades are filled in field by field. Many
 * tests keep hand-computed results in a table and feed its rows to the code in a loop. Dates are
 * counts of seconds, mostly offsets from kT0, and where the current time matters a scope object
 * pins the clock first.
 */
#include "foundation/trading/TTransaction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

#include "foundation/files/tests/ArchiveBytes.h"
#include "foundation/files/tests/ArchiveCuts.h"
#include "foundation/files/tests/ByteWriter.h"
#include "foundation/time/MarketTimeFrame.h"
#include "platform/core/Clock.h"

namespace {

constexpr __time64_t kDay = 86400;
constexpr __time64_t kT0 = 1700000000;

// Members outside the parameter list keep their constructor values, so a test that needs Total,
// Reference or the split counts sets them afterwards. Fees has a default of 0 and therefore comes
// after the date.
TTransaction Make(int action, float shares, float price, float commission, __time64_t date, float fees = 0)
{
    TTransaction t;
    t.Action = action;
    t.Shares = shares;
    t.Price = price;
    t.Commission = commission;
    t.Fees = fees;
    t.Date = CTime(date);
    return t;
}

TEST(TTransaction, ConstructionGivesDefaultsAndTheCurrentTime)
{
    // The scope has to be declared before t. The constructor reads the clock, so pinning it later
    // would leave t.Date at the real time.
    QxFixedNowScope now(kT0);
    const TTransaction t;
    EXPECT_EQ(t.Action, kActionBuyLong);
    EXPECT_EQ(t.TradePoint, -1);
    EXPECT_EQ(t.BarIndex, -1);
    EXPECT_EQ(t.Date.GetTime(), kT0);
    EXPECT_EQ(t.Shares, 0.0f);
}

TEST(TTransaction, TotalsAndAveragesByAction)
{
    // Opening actions add the charges and closing ones subtract them: the buy gives 100 * 10 + 5 +
    // 1 = 1006, the sale 60 * 12 - 5 = 715, the short sale 50 * 20 + 4 = 1004 and the cover 50 *
    // 18 - 4 = 896. The average is that total divided by the shares. A dividend's price holds the
    // whole amount, so 35 over 100 shares gives 0.35.
    struct Case {
        int action;
        float shares, price, commission, fees;
        float total, average;
    } const cases[] = {
        {kActionBuyLong, 100, 10, 5, 1, 1006, 10.06f},
        {kActionSellLong, 60, 12, 5, 0, 715, 715.0f / 60},
        {kActionCoverShort, 50, 18, 4, 0, 896, 896.0f / 50},
        {kActionShortSell, 50, 20, 4, 0, 1004, 1004.0f / 50},
        // A dividend's average is its amount per share; its total stays as it was.
        {kActionDividend, 100, 35, 0, 0, -1, 0.35f},
    };
    for (const Case& c : cases) {
        TTransaction t = Make(c.action, c.shares, c.price, c.commission, kT0, c.fees);
        // The -1 marks Total as untouched. CalcAvgSharePrice is expected to overwrite it as a side
        // effect in the four trading rows, but not in the dividend row.
        t.Total = -1;
        EXPECT_FLOAT_EQ(t.CalcAvgSharePrice(), c.average) << c.action;
        EXPECT_FLOAT_EQ(t.Total, c.total) << c.action;
    }
    TTransaction dividend = Make(kActionDividend, 100, 35, 0, kT0);
    // For a dividend, CalcTotal hands back 35 without storing it, so the 7 set here has to survive
    // the call.
    dividend.Total = 7;
    EXPECT_EQ(dividend.CalcTotal(), 35.0f);
    EXPECT_EQ(dividend.Total, 7.0f);
    // No shares: the average is 0 and the total is kept.
    TTransaction empty = Make(kActionBuyLong, 0, 10, 5, kT0);
    empty.Total = 12;
    EXPECT_EQ(empty.CalcAvgSharePrice(), 0.0f);
    EXPECT_EQ(empty.AvgSharePrice, 0.0f);
    EXPECT_EQ(empty.Total, 12.0f);
}

TEST(TTransaction, ChargesAreAddedWithoutRoundingTheirSumFirst)
{
    // 0.1f + 0.2f rounded to float first would give a different last bit than adding the exact
    // sum of the two floats to the product.
    TTransaction t = Make(kActionBuyLong, 3, 16777216.0f / 3, 0.1f, kT0, 0.2f);
    // Keeping the product in a float rounds it once before the charges come in. The expected value
    // then adds in double and rounds again at the cast, so an implementation that rounds at other
    // points can miss the exact comparison by one bit.
    const float product = t.Shares * t.Price;
    const float expected =
        static_cast<float>(product + (static_cast<double>(0.1f) + static_cast<double>(0.2f)));
    EXPECT_EQ(t.CalcTotal(), expected);
}

TEST(TTransaction, CurrentFormIsFiftyTwoBytes)
{
    TTransaction t = Make(kActionSellLong, 100, 12.25f, 4.5f, kT0, 0.5f);
    t.Reference = 7;
    t.SplitNewShares = 2;
    t.SplitOldShares = 1;
    t.Equity = 1000;
    t.TradePoint = 3;
    // The bar index is not part of the stored form: 44 appears nowhere in the expected bytes.
    t.BarIndex = 44;
    const auto bytes = StoredBytes([&](CArchive& ar) { t.Serialize(ar); });
    // The order is version 5, reference, new and old split shares, commission, equity, date, fees,
    // shares, price, trade point and action. Eleven values of 4 bytes and a date of 8 make 52.
    // Changing this order without a new version number would make records stored earlier load
    // wrongly.
    EXPECT_BYTES_EQ(bytes, "050000000700000002000000010000000000904000007a4400f1536500000000"
                           "0000003f0000c842000044410300000001000000");
    // Loading leaves the unstored members as they were.
    LoadingArchive ar(bytes);
    TTransaction loaded;
    loaded.BarIndex = 9;
    loaded.Total = 3;
    loaded.Serialize(*ar);
    EXPECT_EQ(loaded.BarIndex, 9);
    EXPECT_EQ(loaded.Total, 3.0f);
    EXPECT_EQ(loaded.Reference, 7);
    EXPECT_EQ(loaded.Date.GetTime(), kT0);
    EXPECT_EQ(loaded.Price, 12.25f);
    EXPECT_EQ(loaded.Action, kActionSellLong);
    // The loader must stop exactly at the end of its record, because a group stores its
    // transactions back to back.
    EXPECT_EQ(ar.Remaining(), 0u);
}

TEST(TTransaction, OldFormsLoad)
{
    // The clock stands five days after the stored dates, so a date read from a record cannot be
    // confused with the constructor's current time.
    QxFixedNowScope now(kT0 + 5 * kDay);
    // Version 4 holds its amounts as doubles, after the action and the date. The 3 is the new
    // split shares, 999.5 the equity, and the last two numbers are the trade point 2 and the
    // reference 11. The 77 appears in no column of the table below.
    const auto v4 = ByteWriter()
                        .I(4)
                        .I(kActionShortSell)
                        .T(kT0)
                        .D(50.5)
                        .D(20.25)
                        .D(4)
                        .D(1)
                        .I(3)
                        .I(2)
                        .D(999.5)
                        .D(77)
                        .I(2)
                        .I(11);
    // A string sits between the four amounts and the split counts, so the length of a version 3
    // record depends on its text. The loader has to read past it to reach the 3 and the closing
    // reference 12.
    const auto v3 = ByteWriter()
                        .I(3)
                        .I(kActionSplit)
                        .T(kT0)
                        .D(0)
                        .D(0)
                        .D(0)
                        .D(0)
                        .S("note")
                        .I(3)
                        .I(2)
                        .Zeros(8 + 8 + 4)
                        .I(12);
    // Versions 2 and 1 begin with shares and price instead of an action, and both are expected to
    // load as Buy Long.
    const auto v2 =
        ByteWriter().I(2).D(100).D(9.5).Zeros(8).D(6).Zeros(8).D(0.5).T(kT0).Zeros(8 + 3 * 8 + 3 * 4);
    const auto v1 = ByteWriter().I(1).D(25).D(40).D(7).T(kT0).Zeros(8 + 4 + 4);
    // The 25, 40 and 7 are still in the bytes and have to be read past, yet the date of 0 makes
    // the loader discard them.
    const auto v1NoDate = ByteWriter().I(1).D(25).D(40).D(7).T(0).Zeros(8 + 4 + 4);
    struct Case {
        const std::vector<BYTE>* bytes;
        int action, tradePoint, reference, splitNew;
        float shares, price, commission, fees, equity;
        __time64_t date;
    } const cases[] = {
        {&v4.Bytes(), kActionShortSell, 2, 11, 3, 50.5f, 20.25f, 4, 1, 999.5f, kT0},
        {&v3.Bytes(), kActionSplit, -1, 12, 3, 0, 0, 0, 0, 0, kT0},
        {&v2.Bytes(), kActionBuyLong, -1, 0, 0, 100, 9.5f, 6, 0.5f, 0, kT0},
        {&v1.Bytes(), kActionBuyLong, -1, 0, 0, 25, 40, 7, 0, 0, kT0},
        // Without a date the old record is a fresh Buy Long of now.
        {&v1NoDate.Bytes(), kActionBuyLong, -1, 0, 0, 0, 0, 0, 0, 0, kT0 + 5 * kDay},
    };
    for (const Case& c : cases) {
        LoadingArchive ar(*c.bytes);
        // No row expects Dividend, a date of 1, reference 55 or trade point 9. A loader that
        // neither sets nor resets one of these members would leave the old value and fail.
        TTransaction t = Make(kActionDividend, 1, 1, 1, 1, 1);
        t.Reference = 55;
        t.TradePoint = 9;
        t.Serialize(*ar);
        // The version is stored low byte first, so for 1 to 4 the first byte is the whole number.
        const int version = (*c.bytes)[0];
        EXPECT_EQ(t.Action, c.action) << version;
        EXPECT_EQ(t.TradePoint, c.tradePoint) << version;
        EXPECT_EQ(t.Reference, c.reference) << version;
        EXPECT_EQ(t.SplitNewShares, c.splitNew) << version;
        EXPECT_EQ(t.Shares, c.shares) << version;
        EXPECT_EQ(t.Price, c.price) << version;
        EXPECT_EQ(t.Commission, c.commission) << version;
        EXPECT_EQ(t.Date.GetTime(), c.date) << version;
        EXPECT_EQ(ar.Remaining(), 0u) << version;
        // The loader creates a new TTransaction on each call, so nothing read in one attempt
        // carries over to the next.
        ExpectEveryCutFails(*c.bytes, [](CArchive& a) { TTransaction().Serialize(a); });
    }
}

TEST(TTransaction, WrongVersionAndStoringArchiveAreRefused)
{
    // 0 and 6 lie just outside the accepted range of 1 to 5. The 60 zero bytes are more than the
    // 48 that follow the version in the current form, so the refusal cannot come from running out
    // of data.
    for (int version : {0, 6}) {
        LoadingArchive ar(ByteWriter().I(version).Zeros(60));
        const auto e = CatchArchive([&] { TTransaction().Serialize(*ar); });
        EXPECT_EQ(e.m_cause, CArchiveException::badSchema);
        EXPECT_NE(e.m_strFileName.Find("Expecting TTransaction v1 thru v5 during file loading"), -1);
    }
    // Serialize picks its direction from the archive, so the old-form loaders are called directly
    // here to meet a storing archive. The exception's file name member carries the name of the
    // refusing class or form.
    StoredBytes([](CArchive& ar) {
        const auto e = CatchArchive([&] { TTransaction().LoadOld(4, ar); });
        EXPECT_EQ(e.m_cause, CArchiveException::badClass);
        EXPECT_EQ(e.m_strFileName, CString("TTransaction"));
        const auto t = CatchArchive([&] { TTrade().LoadV1nV2(ar); });
        EXPECT_EQ(t.m_cause, CArchiveException::badClass);
        EXPECT_EQ(t.m_strFileName, CString("TTradeV1nV2"));
    });
}

TEST(TTrade, ProfitsOfLongAndShortTrades)
{
    TTrade open;
    open.EntryDate = CTime(kT0);
    open.Shares = 40;
    open.EntryPrice = 10;
    // The constructor argument 1 makes a short trade. The entry brings in 50 * 20 - 4 = 996 and
    // the cover costs 50 * 18 + 4 = 904, which leaves 92, and the percentage is measured against
    // the 996.
    TTrade closedShort(1);
    closedShort.EntryDate = CTime(kT0);
    closedShort.ExitDate = CTime(kT0 + kDay);
    closedShort.Shares = 50;
    closedShort.EntryPrice = 20;
    closedShort.ExitPrice = 18;
    closedShort.EntryCommission = 4;
    closedShort.ExitCommission = 4;
    // At 11 the open trade gains 40 * (11 - 10) = 40 on 400 invested, or 0.1. A price of -1 means
    // that none is given, so it then shows no profit. The closed trade uses its own exit price, so
    // -1 and 30 give the same 92.
    struct Case {
        const TTrade* trade;
        float price, profit, percent;
    } const cases[] = {
        {&open, 11, 40, 0.1f},
        {&open, -1, 0, 0},
        {&closedShort, -1, 92, 92.0f / 996},
        {&closedShort, 30, 92, 92.0f / 996},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(c.trade->GetProfit(c.price), c.profit);
        EXPECT_FLOAT_EQ(c.trade->GetPercentProfit(c.price), c.percent);
    }
    // An entry price of 0 counts as no usable entry: the profit is 0, not 40 * 11 = 440.
    TTrade free = open;
    free.EntryPrice = 0;
    EXPECT_EQ(free.GetProfit(11), 0.0f);
    // Nothing invested: no percentage.
    TTrade negative(1);
    negative.Shares = 1;
    negative.EntryPrice = 1;
    negative.EntryCommission = 5;
    negative.ExitPrice = 0.5f;
    negative.ExitDate = CTime(kT0);
    EXPECT_NE(negative.GetProfit(-1), 0.0f);
    EXPECT_EQ(negative.GetPercentProfit(-1), 0.0f);
}

TEST(TTrade, CostPerShareWithAndWithoutCommission)
{
    TTrade buy;
    buy.Shares = 100;
    buy.EntryPrice = 10;
    buy.EntryCommission = 10;
    TTrade sell = buy;
    sell.Short = 1;
    // A price and a commission without shares: spreading 10 over 0 shares must give 0 and not a
    // division by zero.
    TTrade none;
    none.EntryPrice = 10;
    none.EntryCommission = 10;
    // The commission comes to 10 / 100 = 0.1 a share. It raises the cost of a buy to 10.1 and
    // lowers what a short sale brings in to 9.9.
    struct Case {
        const TTrade* trade;
        int withCommission;
        float cost;
    } const cases[] = {
        {&buy, 0, 10.0f}, {&buy, 1, 10.1f}, {&sell, 0, 10.0f}, {&sell, 1, 9.9f}, {&none, 1, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(c.trade->GetCostPerShare(c.withCommission), c.cost) << c.withCommission;
}

TEST(TTrade, BarsHeldAndValidity)
{
    TTrade t;
    t.EntryBar = 10;
    t.ExitBar = 256;
    // With no entry date set, bars 10 and 256, which are 246 apart, are expected to give 365 and
    // not 246.
    EXPECT_EQ(t.GetBarsHeld(CTime()), 365);
    t.EntryDate = CTime(kT0);
    // Two days and one second give 4, as when the started day is rounded up to 3 and the entry day
    // is counted as well. Exactly one day gives 2 by the same count.
    EXPECT_EQ(t.GetBarsHeld(CTime(kT0 + 2 * kDay + 1)), 4);
    // Once an exit date is set, it replaces the time passed in, so 30 days later no longer
    // matters.
    t.ExitDate = CTime(kT0 + kDay);
    EXPECT_EQ(t.GetBarsHeld(CTime(kT0 + 30 * kDay)), 2);

    // Shares and price both at -1 form a valid pending entry, but -1 in the price alone does not.
    // A price of 0 or an entry date of 0 also makes the trade invalid.
    struct Case {
        __time64_t entry;
        float shares, price;
        BOOL valid;
    } const cases[] = {
        {kT0, 10, 5, TRUE}, {kT0, -1, -1, TRUE}, {kT0, 10, -1, FALSE}, {0, 10, 5, FALSE}, {kT0, 10, 0, FALSE},
    };
    for (const Case& c : cases) {
        TTrade v;
        v.EntryDate = CTime(c.entry);
        v.Shares = c.shares;
        v.EntryPrice = c.price;
        EXPECT_EQ(v.IsValid(), c.valid) << c.entry << " " << c.shares << " " << c.price;
    }
}

TEST(TTrade, EntryTotalsAveragesAndIntervalBarsHeld)
{
    TTrade t(0);
    t.Shares = 100;
    t.EntryPrice = 10;
    t.EntryCommission = 5;
    EXPECT_FLOAT_EQ(t.GetEntryTotal(), 1005);
    EXPECT_FLOAT_EQ(t.GetAvgSharePrice(TRUE), 10.05f);
    EXPECT_FLOAT_EQ(t.GetAvgSharePrice(FALSE), 10);
    // Turning the trade into a short flips the sign of the commission: 1000 - 5 = 995 in place of
    // 1005.
    t.Short = 1;
    EXPECT_FLOAT_EQ(t.GetEntryTotal(), 995);
    EXPECT_FLOAT_EQ(t.GetAvgSharePrice(TRUE), 9.95f);
    t.Shares = 0;
    EXPECT_EQ(t.GetAvgSharePrice(TRUE), 0);

    // A day or longer counts days; shorter intervals count bars to the exit, or to the given
    // time while the trade is open.
    t.EntryDate = CTime(kT0);
    EXPECT_EQ(t.GetIntervalBarsHeld(CTimeSpan(kDay), "IBM", CTime(kT0 + 2 * kDay + 1)), 4);
    const CTimeSpan hour(3600);
    const CTime later(kT0 + 3 * kDay);
    // The number of hourly bars depends on the market's hours, so no fixed count is written here.
    // Comparing with CountBarsBetween over the same two ends checks which end date the trade uses.
    const int open = t.GetIntervalBarsHeld(hour, "IBM", later);
    EXPECT_EQ(open, CountBarsBetween(t.EntryDate, later, "IBM", hour, -1));
    t.ExitDate = CTime(kT0 + kDay);
    const int closed = t.GetIntervalBarsHeld(hour, "IBM", later);
    EXPECT_EQ(closed, CountBarsBetween(t.EntryDate, t.ExitDate, "IBM", hour, -1));
    EXPECT_GT(closed, 0);
    EXPECT_GT(open, closed);
}

TEST(TTrade, PlotRangeOverTheBarTimes)
{
    // Five bars a day apart over the span 100..500: 100 pixels a bar.
    const __int64 times[5] = {kT0, kT0 + kDay, kT0 + 2 * kDay, kT0 + 3 * kDay, kT0 + 4 * kDay};
    // A time maps to 100 + 100 * bars, with fractions kept, so half a bar gives 150 and 2.25 bars
    // give 325. An exit 4.2 bars in may run past the span to 520, but one far beyond is held at
    // 500 + 30 = 530. An entry before the first bar is pulled to 100.
    struct Case {
        const char* what;
        __int64 entry, exit; // exit 0: open
        BOOL placed;
        int entryX, exitX;
    } const cases[] = {
        {"on the bars", kT0 + kDay, kT0 + 3 * kDay, TRUE, 200, 400},
        {"between bars", kT0 + kDay / 2, kT0 + 2 * kDay + kDay / 4, TRUE, 150, 325},
        {"open to the last bar", kT0 + 2 * kDay, 0, TRUE, 300, 500},
        {"exit a fifth of a bar beyond", kT0 + 3 * kDay, kT0 + 4 * kDay + kDay / 5, TRUE, 400, 520},
        {"exit far beyond: the overhang", kT0 + 3 * kDay, kT0 + 40 * kDay, TRUE, 400, 530},
        {"entry before the first bar", kT0 - 9 * kDay, kT0 + kDay, TRUE, 100, 200},
        {"entirely before", kT0 - 9 * kDay, kT0 - kDay, FALSE, 0, 0},
        {"entry after the last bar", kT0 + 5 * kDay, 0, FALSE, 0, 0},
        {"no entry time", 0, kT0 + kDay, FALSE, 0, 0},
    };
    for (const Case& c : cases) {
        TTrade t(0);
        t.EntryDate = CTime(c.entry);
        t.ExitDate = CTime(c.exit);
        int entryX = 0, exitX = 0;
        EXPECT_EQ(t.GetPlotRange(times, 5, 100, 500, 0.5, 30, &entryX, &exitX), c.placed) << c.what;
        // When the trade cannot be placed, only the return value counts and the two outputs are
        // left unchecked.
        if (!c.placed) continue;
        EXPECT_EQ(entryX, c.entryX) << c.what;
        EXPECT_EQ(exitX, c.exitX) << c.what;
    }
    TTrade one(0);
    one.EntryDate = CTime(kT0);
    int a = 0, b = 0;
    EXPECT_FALSE(one.GetPlotRange(times, 1, 100, 500, 0.5, 30, &a, &b)) << "a single bar spans nothing";
}

TEST(TTrade, AnnualizedProfitOverAYear)
{
    TTrade t;
    t.EntryDate = CTime(kT0);
    t.ExitDate = CTime(kT0 + 365 * kDay);
    t.Shares = 100;
    t.EntryPrice = 10;
    t.ExitPrice = 11;
    // 366 days spanned: a little under 10 % a year.
    EXPECT_NEAR(t.GetAnnualizedProfit(-1), std::pow(1.1, 365.0 / 366) - 1, 1e-6);
    t.ExitPrice = 10;
    EXPECT_EQ(t.GetAnnualizedProfit(-1), 0.0f);
}

TEST(TTrade, CurrentFormAndOldForms)
{
    TTrade t(1);
    t.Reference = 9;
    t.Shares = 50;
    t.EntryBar = 10;
    t.ExitBar = 20;
    t.EntryDate = CTime(kT0);
    t.EntryCommission = 4;
    t.EntryPrice = 20;
    t.ExitDate = CTime(kT0 + 10 * kDay);
    t.ExitCommission = 4;
    t.ExitPrice = 18;
    t.EntryEquity = 1;
    const auto bytes = StoredBytes([&](CArchive& ar) { t.Serialize(ar); });
    // The tag takes five bytes with its terminating zero. Version 3, the short flag, reference,
    // shares and both bars follow, then date, commission and price for the entry and again for the
    // exit, 61 bytes in all. The EntryEquity set above leaves no trace.
    EXPECT_BYTES_EQ(bytes, "0a54720a00030000000100000009000000000048420a0000001400000000f153"
                           "6500000000000080400000a04100206165000000000000804000009041");
    {
        // Equity and points are not stored and stay.
        LoadingArchive ar(bytes);
        TTrade loaded;
        loaded.EntryEquity = 5;
        loaded.ExitEquity = 6;
        loaded.EntryPoint = 2;
        loaded.ExitPoint = 3;
        loaded.Serialize(*ar);
        EXPECT_EQ(loaded.EntryEquity, 5.0f);
        EXPECT_EQ(loaded.ExitEquity, 6.0f);
        EXPECT_EQ(loaded.EntryPoint, 2);
        EXPECT_EQ(loaded.ExitPoint, 3);
        EXPECT_EQ(loaded.ExitPrice, 18.0f);
        EXPECT_EQ(loaded.Short, 1);
    }
    ExpectEveryCutFails(bytes, [](CArchive& a) { TTrade().Serialize(a); });
    // Versions 0 to 2 share one layout. Even the reference is a double in it, and the conversion
    // cuts toward zero: -7.9 becomes -7, where rounding down would give -8.
    for (int version = 0; version <= 2; ++version) {
        for (double reference : {7.9, -7.9}) {
            const auto old = ByteWriter()
                                 .Tag("\nTr\n")
                                 .I(version)
                                 .T(kT0)
                                 .T(kT0 + kDay)
                                 .I(3)
                                 .I(4)
                                 .D(10)
                                 .D(20)
                                 .D(21)
                                 .D(1)
                                 .D(2)
                                 .D(reference)
                                 .I(1);
            LoadingArchive ar(old);
            TTrade loaded;
            loaded.Serialize(*ar);
            EXPECT_EQ(loaded.Reference, reference > 0 ? 7 : -7);
            EXPECT_EQ(loaded.ExitPrice, 21.0f);
            EXPECT_EQ(loaded.ExitCommission, 2.0f);
            EXPECT_EQ(loaded.ExitBar, 4);
            EXPECT_EQ(loaded.Short, 1);
            EXPECT_EQ(ar.Remaining(), 0u);
        }
    }
    // Tag, version and 52 zeros add up to the 61 bytes of a current trade, so the length is right
    // and the tag alone is wrong. The message shows the tag without its line breaks.
    LoadingArchive wrongTag(ByteWriter().Tag("\nTx\n").I(3).Zeros(52));
    const auto e = CatchArchive([&] { TTrade().Serialize(*wrongTag); });
    EXPECT_EQ(e.m_cause, CArchiveException::badClass);
    EXPECT_NE(
        e.m_strFileName.Find("Expecting TTrade's file tag during file loading\nFound \"Tx\" tag instead"),
        -1);
}

std::vector<int> ActionsOf(const std::vector<TTransaction>& list)
{
    std::vector<int> out;
    for (const TTransaction& t : list)
        out.push_back(t.Action);
    return out;
}

TEST(SortTransactions, OrdersByEveryColumn)
{
    // Actions double as labels: 0 Buy Long, 1 Sell Long, 4 Dividend, 9 Misc Income.
    // Noon, so that an hour either way stays on the same calendar day in any zone.
    constexpr __time64_t kNoon = 1700049600;
    // The input order 1, 0, 4, 9 matches no expected order, so a sort that did nothing would fail
    // in every row.
    const std::vector<TTransaction> base = {
        Make(kActionSellLong, 60, 12, 5, kNoon - 3600), // the day of the buy, earlier in it
        Make(kActionBuyLong, 100, 10, 7, kNoon),
        Make(kActionDividend, 80, 35, 0, kNoon + 2 * kDay),
        Make(kActionMiscIncome, 0, 50, 1, kNoon - kDay),
    };
    // The key picks the column: 0 date, 1 action name, 2 shares, 3 price, 4 commission. The
    // numeric columns hold four different values each, so no result depends on how ties are
    // handled.
    struct Case {
        int key, ascending, byDay;
        std::vector<int> order;
    } const cases[] = {
        {0, 1, 0, {9, 1, 0, 4}},
        {0, 0, 0, {4, 0, 1, 9}},
        // Within one calendar day the action code decides.
        {0, 1, 1, {9, 0, 1, 4}},
        {0, 0, 1, {4, 1, 0, 9}},
        {1, 1, 0, {0, 4, 9, 1}}, // "Buy Long", "Dividend", "Misc Income", "Sell Long"
        {2, 1, 0, {9, 1, 4, 0}},
        {3, 0, 0, {9, 4, 1, 0}},
        {4, 1, 0, {4, 9, 1, 0}},
    };
    for (const Case& c : cases) {
        std::vector<TTransaction> list = base;
        ASSERT_TRUE(
            SortTransactions(list.data(), static_cast<int>(list.size()), c.key, c.ascending, c.byDay));
        EXPECT_EQ(ActionsOf(list), c.order) << "key " << c.key << " ascending " << c.ascending;
    }
    std::vector<TTransaction> list = base;
    EXPECT_FALSE(SortTransactions(nullptr, 4, 0, 1, 0));
    EXPECT_FALSE(SortTransactions(list.data(), 0, 0, 1, 0));
    // Sorting computed every total on the way.
    SortTransactions(list.data(), 4, 5, 1, 0);
    EXPECT_FLOAT_EQ(list[3].Total, 1007);
}

TEST(SortTransactions, ComparisonIsAStrictWeakOrder)
{
    // NaN compares false with any number, which easily makes an ordering inconsistent. No element
    // may come before itself, and no two may each come before the other. Standard sorting has
    // undefined behaviour when that is broken.
    TTransaction a = Make(kActionBuyLong, 1, std::nanf(""), 0, kT0);
    TTransaction b = Make(kActionBuyLong, 1, 2, 0, kT0);
    for (int key = 0; key <= 8; ++key) {
        const CompareTransactions less{key, 1, 0};
        EXPECT_FALSE(less(a, a)) << key;
        EXPECT_FALSE(less(a, b) && less(b, a)) << key;
    }
    // An unknown column puts neither record first, so the comparison returns false.
    EXPECT_FALSE((CompareTransactions{99, 1, 0}(a, b)));
}

TEST(SortTransactions, TwoThreadsWithTheirOwnKeys)
{
    std::vector<TTransaction> base;
    // Shares rise with i while prices fall, so keys 2 and 3 demand opposite orders. A key kept in
    // state shared by the threads would let one spoil the other's result.
    for (int i = 0; i < 200; ++i)
        base.push_back(Make(kActionBuyLong, static_cast<float>(i), static_cast<float>(200 - i), 0, kT0 + i));
    auto run = [&](int key, bool* ok) {
        for (int round = 0; round < 50; ++round) {
            std::vector<TTransaction> list = base;
            // Moving the start of the reversed part between 0 and 6 varies the input from round to
            // round.
            std::reverse(list.begin() + round % 7, list.end());
            SortTransactions(list.data(), static_cast<int>(list.size()), key, 1, 0);
            for (size_t i = 1; i < list.size(); ++i) {
                const float before = key == 2 ? list[i - 1].Shares : list[i - 1].Price;
                const float after = key == 2 ? list[i].Shares : list[i].Price;
                if (before > after) *ok = false;
            }
        }
    };
    // Each thread writes its own flag, and both are read after the joins, so they need no lock.
    // The shared base list is only copied from.
    bool sharesOk = true;
    bool pricesOk = true;
    std::thread byShares(run, 2, &sharesOk);
    std::thread byPrice(run, 3, &pricesOk);
    byShares.join();
    byPrice.join();
    EXPECT_TRUE(sharesOk);
    EXPECT_TRUE(pricesOk);
}

} // namespace
