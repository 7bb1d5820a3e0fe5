/*
 * Paints the trade system graph into an in-memory canvas and reads single pixels back to check the
 * background, the trade markers, the trade regions and the volume bars. GraphBars builds the price
 * series, puts pointers to them into the data record and hands everything to PaintGraph, which
 * reports the areas it drew through the layout. Tests that probe those areas take their positions
 * from the layout, so they first require Paint to return TRUE. The functions for label units,
 * price bars and decimals are checked directly with plain values.
 */
#include "servers/zevaviews/TradeSysGraph.h"

#include <gtest/gtest.h>

#include <vector>

#include "foundation/trading/TTransactionsGroup.h"
#include "platform/gui/tests/OffscreenApplication.h"
#include "uilib/ColorScheme.h"

namespace {

// COLORREF keeps red in the low byte: the top is red 0x10, green 0x30, blue 0x60 and the bottom
// red 0x80, green 0xC0, blue 0xF0. All three channels grow downwards, so a wrong row shows in each
// of them.
constexpr COLORREF kGraphTop = 0x603010;
constexpr COLORREF kGraphBottom = 0xF0C080;
constexpr __int64 kGraphT0 = 1700000000;
constexpr __int64 kGraphDay = 86400;
constexpr COLORREF kVolumeSame = 0xFFFFFF;

// Bars of a daily price file and the lines and frames the view keeps for them.
struct GraphBars {
    explicit GraphBars(int n) : times(n), close(n), open(n), high(n), low(n), volume(n)
    {
        // Closes cycle through 10 to 14 with each open 0.5 lower, so every bar closes above its
        // open. Bar 4 gets close 14, open 13.5, high 15 and low 12.5. Volumes repeat 1000, 1100,
        // 1200 and so both rise and fall from bar to bar.
        for (int i = 0; i < n; ++i) {
            times[i] = kGraphT0 + i * kGraphDay;
            close[i] = 10 + static_cast<float>(i % 5);
            open[i] = close[i] - 0.5f;
            high[i] = close[i] + 1;
            low[i] = open[i] - 1;
            volume[i] = 1000.0f + 100.0f * static_cast<float>(i % 3);
        }
        price.SetSize(close.data(), n, kOhlcPriceColour);
        vol.SetSize(volume.data(), n, RGB(245, 0, 0));
        vol.m_crUp = RGB(0, 200, 0);
        vol.m_crDown = RGB(245, 0, 0);
        vol.m_crUnchanged = kVolumeSame;
        vol.m_crBarOutline = 0;
        data.count = n;
        // The record holds plain pointers into the vectors. These must not be resized afterwards,
        // and a copied GraphBars would still point at the series of its source.
        data.times = times.data();
        data.close = close.data();
        data.open = open.data();
        data.high = high.data();
        data.low = low.data();
        data.volume = volume.data();
        data.ohlc = true;
        data.top = kGraphTop;
        data.bottom = kGraphBottom;
        data.tradeSystemReady = true;
    }
    BOOL Paint(qxtest::MemoryCanvas& canvas, const CRect& client)
    {
        return PaintGraph(CDC::FromHandle(canvas.dc()), client, data, price, vol, priceFrame, timeFrame, pens,
                          &layout);
    }
    std::vector<__int64> times;
    std::vector<float> close, open, high, low, volume;
    TGraphLine<float> price, vol;
    stGraphFrame priceFrame, timeFrame;
    TTradeGraphPens pens;
    TTradeGraphData data;
    TTradeGraphLayout layout;
};

} // namespace

TEST(TradeSysGraph, FewerThanThreeBarsDrawOnlyTheBackground)
{
    qxtest::MemoryCanvas canvas(300, 200);
    GraphBars bars(2);
    // Two bars give FALSE, but the gradient has to be there all the same.
    EXPECT_FALSE(bars.Paint(canvas, CRect(0, 0, 300, 200)));
    EXPECT_EQ(canvas.at(0, 0), kGraphTop);
    // Rounding may keep the last row just short of the end colour, hence a tolerance of 2 per
    // channel; the first row must match exactly.
    const COLORREF last = canvas.at(150, 199);
    EXPECT_LE(std::abs(GetRValue(last) - GetRValue(kGraphBottom)), 2);
    EXPECT_LE(std::abs(GetGValue(last) - GetGValue(kGraphBottom)), 2);
    EXPECT_LE(std::abs(GetBValue(last) - GetBValue(kGraphBottom)), 2);
    for (int x = 10; x < 300; x += 37)
        EXPECT_EQ(canvas.at(x, 100), canvas.at(0, 100)) << "row 100 is one colour at x " << x;
    // FromHandle leaves temporary wrapper objects in a map that the application's idle handler
    // normally clears. No such handler runs inside a test, so the map is emptied by hand.
    CDC::DeleteTempMap();
}

TEST(TradeSysGraph, RingsOfEachMarkerKindFromOutsideIn)
{
    TTradeGraphPens pens;
    for (int kind = 0; kind < 4; ++kind) {
        qxtest::MemoryCanvas canvas(40, 40, 0xFFFFFF);
        DrawTradeMarker(CDC::FromHandle(canvas.dc()), kind, 20, 20, pens);
        const COLORREF* rings = MarkerRingColours(kind);
        // The table runs from the outside in: radius 6 reads rings[0] at y 14, radius 1 reads
        // rings[5] at y 19.
        for (int radius = 6; radius >= 1; --radius)
            EXPECT_EQ(canvas.at(20, 20 - radius), rings[6 - radius])
                << "kind " << kind << " radius " << radius;
        EXPECT_EQ(canvas.at(20, 20 - 7), 0xFFFFFFu) << "nothing outside the largest ring";
    }
    // The loop compares the drawing with the table itself, so a changed table would still pass
    // there. These literal rows pin the table for kinds 0 and 2.
    const COLORREF longEntry[6] = {kGraphDarkGreen, kGraphGreen, kGraphDarkGreen,
                                   kGraphDarkGreen, kGraphGreen, kGraphDarkGreen};
    const COLORREF shortEntry[6] = {kGraphDarkRed,   kGraphRed,   kGraphDarkRed,
                                    kGraphDarkGreen, kGraphGreen, kGraphDarkGreen};
    EXPECT_TRUE(std::equal(longEntry, longEntry + 6, MarkerRingColours(0)));
    EXPECT_TRUE(std::equal(shortEntry, shortEntry + 6, MarkerRingColours(2)));
    CDC::DeleteTempMap();
}

TEST(TradeSysGraph, TradeRegionsBlendTheTradeColourIntoTheGradient)
{
    qxtest::MemoryCanvas canvas(400, 300);
    GraphBars bars(40);
    TTransactionsGroup trades;
    // A long trade from bar 5 to 15, a short one from 25 to 32.
    TTransaction t;
    const auto add = [&](int action, int bar, float price) {
        t.Action = action;
        t.Shares = 100;
        t.Price = price;
        t.Date = CTime(kGraphT0 + bar * kGraphDay);
        trades.AddTransaction(t);
    };
    add(kActionBuyLong, 5, 10);
    add(kActionSellLong, 15, 12);
    add(kActionShortSell, 25, 13);
    add(kActionCoverShort, 32, 11);
    ASSERT_EQ(trades.GetTradeCount(), 2);
    // The graph gets only a pointer, so the group has to live until Paint returns.
    bars.data.trades = &trades;
    ASSERT_TRUE(bars.Paint(canvas, CRect(0, 0, 400, 300)));
    canvas.Save("TradeSysGraph");
    const CRect area = bars.layout.price;
    ASSERT_FALSE(area.IsRectEmpty());
    const int middle = (area.top + area.bottom) / 2;
    int entryX = 0, exitX = 0;
    // 40 bars have 39 steps between them, and the first and last bar stand half a step inside the
    // edges. An area 388 wide gives 390 / 39 / 2 = 5, so an inset of 6.5.
    const double inset = 1.5 + static_cast<double>(area.Width() + 2) / 39 / 2;
    ASSERT_TRUE(trades.GetTrade(0)->GetPlotRange(bars.times.data(), 40, area.left - 1 + inset,
                                                 area.right + 1 - inset, 0.5, 20, &entryX, &exitX));
    // The region reaches 3 pixels beyond the price area at both ends, and the blend share is
    // measured over that height. An area from 10 to 210 has its middle at 110, so the share is
    // (110 - 7) / (213 - 7) = 0.5.
    const int regionTop = area.top - 1 - 2, regionBottom = area.bottom + 1 + 2;
    const double fraction = static_cast<double>(middle - regionTop) / (regionBottom - regionTop);
    // Some pixel near x in the middle row has the colour: price bars cover parts of a region.
    const auto seenNear = [&](int x, COLORREF expected) {
        // Nine pixels are tried, each channel within 3. The EXPECT_FALSE calls are the stricter
        // use, since none of the nine may match.
        for (int px = x - 4; px <= x + 4; ++px) {
            const COLORREF seen = canvas.at(px, middle);
            if (std::abs(GetRValue(seen) - GetRValue(expected)) <= 3 &&
                std::abs(GetGValue(seen) - GetGValue(expected)) <= 3 &&
                std::abs(GetBValue(seen) - GetBValue(expected)) <= 3)
                return true;
        }
        return false;
    };
    const auto regionColour = [&](COLORREF trade) {
        // The trade colour is mixed half and half into both ends of the gradient first, then the
        // two results are mixed by the height of the row. A region therefore keeps a gradient of
        // its own.
        return BlendColors(BlendColors(trade, kGraphTop, 0.5), BlendColors(trade, kGraphBottom, 0.5),
                           fraction);
    };
    // This midpoint must be taken before the second GetPlotRange call, which overwrites entryX and
    // exitX.
    const int longX = (entryX + exitX) / 2;
    EXPECT_TRUE(seenNear(longX, regionColour(kLongTradeColour)))
        << "the long region's middle row near " << longX;
    EXPECT_FALSE(seenNear(area.left + 3, regionColour(kLongTradeColour))) << "before the first trade";
    ASSERT_TRUE(trades.GetTrade(1)->GetPlotRange(bars.times.data(), 40, area.left - 1 + inset,
                                                 area.right + 1 - inset, 0.5, 20, &entryX, &exitX));
    const int shortX = (entryX + exitX) / 2;
    EXPECT_TRUE(seenNear(shortX, regionColour(kShortTradeColour))) << "the short region near " << shortX;
    EXPECT_FALSE(seenNear(shortX, regionColour(kLongTradeColour)));
    CDC::DeleteTempMap();
}

TEST(TradeSysGraph, VolumeBarsInTheUnchangedColourWithTheirLabelsInUnits)
{
    qxtest::MemoryCanvas canvas(400, 300);
    GraphBars bars(20);
    ASSERT_TRUE(bars.Paint(canvas, CRect(0, 0, 400, 300)));
    const CRect volume = bars.layout.volume;
    ASSERT_FALSE(volume.IsRectEmpty());
    // Every bar stands on the bottom in the unchanged colour, rising or falling.
    int white = 0;
    for (int x = volume.left; x < volume.right; ++x)
        if (canvas.at(x, volume.bottom - 2) == kVolumeSame) ++white;
    EXPECT_GT(white, volume.Width() / 3);
    // The up and down colours differ from the unchanged one and the volumes do rise and fall, so a
    // bar coloured by its direction would show up here.
    for (int x = volume.left; x < volume.right; ++x) {
        const COLORREF c = canvas.at(x, volume.bottom - 2);
        EXPECT_NE(c, RGB(0, 200, 0)) << x;
        EXPECT_NE(c, RGB(245, 0, 0)) << x;
    }

    // The divisor keeps labels below 100000: 99999 stays as it is, 100000 becomes 10000, and
    // 2500000 needs two steps of ten to reach 25000.
    EXPECT_EQ(VolumeLabelDivisor(2500000), 100);
    EXPECT_EQ(2500000.0 / VolumeLabelDivisor(2500000), 25000);
    EXPECT_EQ(VolumeLabelDivisor(99999), 1);
    EXPECT_EQ(VolumeLabelDivisor(100000), 10);
    bars.volume[3] = 2500000;
    // The value was changed in place, so the line is given the series again before the next
    // painting. The pointer in the data record still holds because the vector kept its size.
    bars.vol.SetSize(bars.volume.data(), 20, RGB(245, 0, 0));
    ASSERT_TRUE(bars.Paint(canvas, CRect(0, 0, 400, 300)));
    EXPECT_EQ(bars.layout.volumeDivisor, 100);
    EXPECT_DOUBLE_EQ(bars.layout.volumeMax, 25000);
    CDC::DeleteTempMap();
}

TEST(TradeSysGraph, OhlcPricesAndDecimals)
{
    const float close[12] = {5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5};
    float open[12];
    std::copy(close, close + 12, open);
    const float high[12] = {6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6};
    const float low[12] = {4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4};
    EXPECT_TRUE(HasOhlcPrices(false, open, high, low, close, 12)) << "daily data count as bars";
    EXPECT_FALSE(HasOhlcPrices(true, open, high, low, close, 12)) << "intraday opens equal to the closes";
    // k = 12 / 10 = 1: every bar is compared.
    open[7] = 5.5f;
    EXPECT_TRUE(HasOhlcPrices(true, open, high, low, close, 12));
    // k = 3 with 30 bars: bars 0, 3, 6 ... only.
    std::vector<float> c30(30, 5), o30(30, 5), h30(30, 6), l30(30, 4);
    // Bar 4 lies between the compared bars 3 and 6, so its different open goes unseen until bar 6
    // differs too.
    o30[4] = 6;
    EXPECT_FALSE(HasOhlcPrices(true, o30.data(), h30.data(), l30.data(), c30.data(), 30));
    o30[6] = 6;
    EXPECT_TRUE(HasOhlcPrices(true, o30.data(), h30.data(), l30.data(), c30.data(), 30));
    // Even daily data need opens: a null series, or an open of 0 in a single bar, gives FALSE.
    EXPECT_FALSE(HasOhlcPrices(false, nullptr, high, low, close, 12));
    const float zero[1] = {0};
    EXPECT_FALSE(HasOhlcPrices(false, zero, high, low, close, 1));

    // With 0 as the last argument the size of the price decides, 2 places for 50 and 4 for 0.5. A
    // count other than 0 wins over the price.
    EXPECT_EQ(GraphPriceDecimals(50, "IBM", 0), 2);
    EXPECT_EQ(GraphPriceDecimals(0.5f, "IBM", 0), 4);
    EXPECT_EQ(GraphPriceDecimals(50, "IBM", 3), 3);
}
