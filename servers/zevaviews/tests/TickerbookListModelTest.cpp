/*
 * Checks the price list of a security: which columns appear, what the computed ones hold, how
 * their order is stored, and the text of each cell. A small fixture supplies bars with easily
 * worked numbers, and a settings object says which indicators are selected. CTickerbookSeries must
 * compute its columns from the bars before a cell of a computed column can be asked for. Column
 * order exists in two forms, a permutation of all columns that is stored, and a list of positions
 * among the shown ones.
 */
#include "servers/zevaviews/TickerbookListModel.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A small series of bars: closes rising by 1 from 10, a range of 2 round each.
struct TTickerbookFixture {
    // Each close lies exactly midway between high and low, so the accumulation column adds nothing
    // for such a bar.
    explicit TTickerbookFixture(int n)
    {
        for (int i = 0; i < n; ++i) {
            close.push_back(10.0f + i);
            open.push_back(10.0f + i - 0.5f);
            high.push_back(11.0f + i);
            low.push_back(9.0f + i);
            volume.push_back(1000.0f);
            dates.push_back(1700000000LL + 86400LL * i);
        }
    }
    // The result only points into the fixture's vectors. It stays valid while the fixture lives
    // and no vector is resized, and it sees later changes to single elements. The fixture has no
    // array of times, so the Time column stays hidden.
    TPriceBars Bars()
    {
        TPriceBars b;
        b.dates = dates.data();
        b.open = open.data();
        b.close = close.data();
        b.high = high.data();
        b.low = low.data();
        b.volume = volume.data();
        b.entries = static_cast<int>(close.size());
        return b;
    }
    std::vector<float> close, open, high, low, volume;
    std::vector<LONGLONG> dates;
};

TIndicatorSettings DefaultListSettings()
{
    TIndicatorSettings s;
    s.ResetToDefaults();
    TIndicatorMask mask;
    // Bits 14 to 18 of this word, one for each of the five columns.
    mask.m_Words[3] = 0x7C000; // open, high, low, close, volume
    s.SetSelection(mask);
    return s;
}

} // namespace

TEST(TickerbookColumns, TheDefaultChoiceShowsThePricesAndBothChanges)
{
    TTickerbookFixture f(30);
    const TIndicatorSettings s = DefaultListSettings();
    // The date and the two changes appear without a bit in the mask, and Base MA has to be asked
    // for separately.
    EXPECT_EQ(ShownTickerbookColumns(s, f.Bars(), TAdditionalColumns{}),
              (std::vector<int>{kColDate, kColClose, kColOpen, kColHigh, kColLow, kColVolume, kColPriceChange,
                                kColPercentChange}));
    TAdditionalColumns all{TRUE, TRUE, TRUE};
    EXPECT_EQ(ShownTickerbookColumns(s, f.Bars(), all)[6], kColBaseMA) << "Base MA goes before the changes";
}

TEST(TickerbookColumns, AnIndicatorNeedsItsBitAndEveryArrayItIsMadeFrom)
{
    TTickerbookFixture f(30);
    TIndicatorSettings s = DefaultListSettings();
    for (int bit : {1, 19, 76, 89})
        s.Select(bit, TRUE);
    TPriceBars bars = f.Bars();
    const struct {
        int column;
        bool shown;
    } full[] = {
        {kColAccumDist, true}, {kColChaikin, true}, {kColPVT, true}, {kColStochOsc, true}, {kColRSI, false}};
    for (const auto& c : full)
        EXPECT_EQ(IsTickerbookColumnShown(c.column, s, bars, {}), c.shown) << c.column;
    // Arrays are taken away one after another and stay away, so the later checks also run without
    // volume. Only this copy of the pointers changes, not the fixture.
    bars.volume = nullptr;
    EXPECT_FALSE(IsTickerbookColumnShown(kColAccumDist, s, bars, {}));
    EXPECT_FALSE(IsTickerbookColumnShown(kColPVT, s, bars, {}));
    EXPECT_FALSE(IsTickerbookColumnShown(kColVolume, s, bars, {}));
    EXPECT_TRUE(IsTickerbookColumnShown(kColStochOsc, s, bars, {}));
    bars.low = nullptr;
    EXPECT_FALSE(IsTickerbookColumnShown(kColChaikin, s, bars, {}));
    EXPECT_FALSE(IsTickerbookColumnShown(kColLow, s, bars, {}));
    bars.close = nullptr;
    EXPECT_FALSE(IsTickerbookColumnShown(kColPriceChange, s, bars, TAdditionalColumns{}));
    EXPECT_FALSE(IsTickerbookColumnShown(kColTime, s, bars, {})) << "no times";
    // Headings lead back to column numbers; an unknown heading gives kUnknownColumn, not an error.
    EXPECT_EQ(LogicalColumnOf("Close*"), kColClose);
    EXPECT_EQ(LogicalColumnOf("Stoch Osc"), kColStochOsc);
    EXPECT_EQ(LogicalColumnOf("Nothing"), kUnknownColumn);
}

TEST(TickerbookSeries, TheComputedColumnsStartWhereTheirHistoryAllows)
{
    TTickerbookFixture f(10);
    f.high[4] = f.low[4] = f.close[4]; // no range: adds nothing
    f.close[6] = 0;                    // the next bar has no percent change
    TIndicatorSettings s = DefaultListSettings();
    for (int bit : {1, 27, 44, 45})
        s.Select(bit, TRUE);
    // The MA1 settings feed the column kColMA2 and the MA2 settings kColMA3. With period 3 the
    // triangular average has 3 + 2 leading zeros, so its first value is at bar 5. The variable one
    // would need 3 + 12 = 15 bars, and there are 10.
    s.MA1Period = 3;
    s.MA1Type = 3; // triangular: two more leading bars
    s.MA2Period = 3;
    s.MA2Type = 4; // variable: twelve more, more than there are
    CTickerbookSeries series;
    series.Compute(f.Bars(), s, TAdditionalColumns{});
    const float* change = series.Get(kColPriceChange);
    const float* percent = series.Get(kColPercentChange);
    const float* ad = series.Get(kColAccumDist);
    const float* dm = series.Get(kColDMOsc);
    const float* ma2 = series.Get(kColMA2);
    const float* ma3 = series.Get(kColMA3);
    // Get returns null for a column that was not computed, as with Base MA below, so the pointers
    // are tested before they are indexed.
    ASSERT_TRUE(change && percent && ad && dm && ma2 && ma3);
    EXPECT_EQ(series.Get(kColBaseMA), nullptr);
    EXPECT_EQ(change[0], 0.0f);
    EXPECT_EQ(change[1], 1.0f);
    // From 10 to 11 is a rise of 10%.
    EXPECT_FLOAT_EQ(percent[1], 10.0f);
    EXPECT_EQ(percent[7], 0.0f) << "after a close of 0";
    EXPECT_TRUE(std::isfinite(percent[7]));
    // Bars 0 and 1 hold 0; a bar closing mid-range adds nothing either, nor does bar 4.
    EXPECT_EQ(ad[0], 0.0f);
    EXPECT_EQ(ad[1], 0.0f);
    EXPECT_EQ(ad[4], ad[3]);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(dm[i], 0.0f) << "DM Osc needs 31 bars";
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(ma2[i], 0.0f) << i;
    EXPECT_NE(ma2[5], 0.0f);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(ma3[i], 0.0f) << "no room for the variable average";
}

TEST(TickerbookOrder, OnlyAWholePermutationIsTakenFromTheStore)
{
    TColumnOrder order{};
    const CString stored = FormatColumnOrder(DefaultColumnOrder());
    EXPECT_EQ(stored, "0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24");
    // A valid order names each of the 25 columns, 0 to 24, exactly once.
    ASSERT_TRUE(ParseColumnOrder("6,0,1,2,3,4,5,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24", &order));
    EXPECT_EQ(order[0], 6);
    const char* invalid[] = {
        "0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25", // 26 pieces
        "0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,0",  // 26 pieces
        "0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,25",    // outside
        "0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,23",    // repeat
        "0,1,2,3",                                                             // too few
        "-1,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24",   // negative
        "",
    };
    for (const char* text : invalid) {
        // A refused text must leave the caller's order as it was, so that the default survives a
        // damaged entry.
        TColumnOrder untouched = DefaultColumnOrder();
        EXPECT_FALSE(ParseColumnOrder(text, &untouched)) << text;
        EXPECT_EQ(untouched, DefaultColumnOrder()) << text;
    }
}

TEST(TickerbookOrder, ADraggedColumnIsReadBackAndRestoredWithHiddenOnesInPlace)
{
    TColumnOrder order = DefaultColumnOrder();
    // Shown: Date, Close, Open, High, Low, Volume; the user drags Volume before Close.
    const std::vector<int> shown = {kColDate, kColClose, kColOpen, kColHigh, kColLow, kColVolume};
    // The shown columns are given in their new display order and go to the front; the hidden ones
    // follow in the order they had.
    ReadBackColumnOrder({kColDate, kColVolume, kColClose, kColOpen, kColHigh, kColLow}, &order);
    const TColumnOrder expected = {0,  6,  2,  3,  4,  5,  1,  7,  8,  9,  10, 11, 12,
                                   13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};
    EXPECT_EQ(order, expected) << "Time, hidden, follows the shown columns; the others keep their order";
    // Reopened: the display order puts the list's column 5 (Volume) second.
    EXPECT_EQ(RestoreColumnOrder(shown, order), (std::vector<int>{0, 5, 1, 2, 3, 4}));
    // A column the order lacks goes last.
    EXPECT_EQ(RestoreColumnOrder({kColClose, kUnknownColumn, kColDate}, DefaultColumnOrder()),
              (std::vector<int>{2, 0, 1}));
}

TEST(TickerbookCells, PricesFollowTheFormatAndOtherBarsHaveNoText)
{
    TTickerbookFixture f(3);
    f.close[2] = 12345.67f;
    CTickerbookSeries series;
    series.Compute(f.Bars(), DefaultListSettings(), TAdditionalColumns{});
    // Large numbers get thousands separators; with the plain format only the volume has them.
    TTickerbookFormat large;
    large.largeNumbers = TRUE;
    TTickerbookFormat plain;
    plain.decimals = 2;
    const struct {
        int column, bar;
        const TTickerbookFormat* format;
        const char* text;
    } cases[] = {
        {kColClose, 2, &large, "12,345.6700"}, {kColClose, 1, &plain, "11.00"},
        {kColPriceChange, 1, &plain, "+1.00"}, {kColPercentChange, 1, &plain, "+10.00%"},
        {kColVolume, 0, &plain, "1,000"},      {kColClose, 3, &plain, ""},
        {kColClose, -1, &plain, ""},           {kColRSI, 1, &plain, ""},
        {kUnknownColumn, 1, &plain, ""},
    };
    // Bars -1 and 3 lie just outside the three there are, RSI was not computed, and the unknown
    // column has no data. All of these give an empty text.
    for (const auto& c : cases)
        EXPECT_EQ(TickerbookCellText(c.column, c.bar, f.Bars(), series, *c.format), c.text)
            << c.column << " bar " << c.bar;
}
