/*
 * Draws edges and price bars into small in-memory canvases and reads single pixels back, and runs
 * the sale search over a plain array of quotes. The drawing tests wrap the canvas handle with
 * CDC::FromHandle, which yields a temporary CDC. They call CDC::DeleteTempMap as their last step,
 * while the canvas that owns the handle still exists.
 */
#include "graphs/GraphHelpers.h"

#include <gtest/gtest.h>

#include "platform/gui/SystemMetrics.h"
#include "platform/gui/tests/OffscreenApplication.h"

namespace {

// Differs from the blue and black fills passed below, so a pixel that still has this colour was
// not filled.
constexpr COLORREF kPrefill = RGB(10, 200, 30);

} // namespace

TEST(GraphHelpers, EdgeRectWithoutFillKeepsTheInteriorAndDrawsTheRing)
{
    qxtest::MemoryCanvas canvas(60, 40, kPrefill);
    CDC* dc = CDC::FromHandle(canvas.dc());
    // The last argument, all bits set, asks for no fill. Right and bottom are exclusive: the outer
    // ring's right column is x 49 and its bottom row is y 29.
    ASSERT_TRUE(DrawEdgeRect(dc, RECT{10, 10, 50, 30}, EDGE_SUNKEN, 0xFFFFFFFFu));
    EXPECT_EQ(canvas.at(30, 20), kPrefill);
    EXPECT_EQ(canvas.at(12, 12), kPrefill) << "inside both rings";
    EXPECT_EQ(canvas.at(30, 10), GetSysColor(COLOR_3DSHADOW)) << "outer top";
    EXPECT_EQ(canvas.at(30, 11), GetSysColor(COLOR_3DDKSHADOW)) << "inner top";
    EXPECT_EQ(canvas.at(49, 20), GetSysColor(COLOR_3DHIGHLIGHT)) << "outer right";
    EXPECT_EQ(canvas.at(48, 20), GetSysColor(COLOR_3DLIGHT)) << "inner right";
    EXPECT_EQ(canvas.at(9, 20), kPrefill) << "nothing outside";
    EXPECT_EQ(canvas.at(50, 20), kPrefill);

    // Drawn over the sunken edge on the same rectangle, so both the interior and the ring must be
    // replaced.
    ASSERT_TRUE(DrawEdgeRect(dc, RECT{10, 10, 50, 30}, EDGE_RAISED, RGB(0, 0, 255)));
    EXPECT_EQ(canvas.at(30, 20), RGB(0, 0, 255));
    EXPECT_EQ(canvas.at(10, 20), GetSysColor(COLOR_3DLIGHT));
    EXPECT_EQ(canvas.at(30, 29), GetSysColor(COLOR_3DDKSHADOW));
    CDC::DeleteTempMap();
}

TEST(GraphHelpers, EdgeRectRefusesAnEmptyRectangleOrNoDC)
{
    qxtest::MemoryCanvas canvas(20, 20, kPrefill);
    CDC* dc = CDC::FromHandle(canvas.dc());
    // Zero width, zero height, and left greater than right (15 against 5).
    for (const RECT& r : {RECT{5, 5, 5, 15}, RECT{5, 5, 15, 5}, RECT{15, 5, 5, 15}})
        EXPECT_FALSE(DrawEdgeRect(dc, r, EDGE_RAISED, RGB(0, 0, 0)));
    EXPECT_EQ(canvas.at(5, 5), kPrefill);
    EXPECT_FALSE(DrawEdgeRect(nullptr, RECT{0, 0, 10, 10}, EDGE_RAISED, RGB(0, 0, 0)));
    CDC::DeleteTempMap();
}

TEST(GraphHelpers, PriceBarWritesItsTickEnds)
{
    qxtest::MemoryCanvas canvas(40, 40);
    CDC* dc = CDC::FromHandle(canvas.dc());
    CPen pen(PS_SOLID, 1, RGB(255, 0, 0));
    CPen* old = dc->SelectObject(&pen);
    for (int tick : {0, 1, 3, 7}) {
        // Points 0 and 1 are the ends of the range line, 2 carries the open's height and 3 the
        // close's. Points 4 and 5 are outputs, preset to -1 so that an unwritten one shows. With
        // tick 3 they become (17, 25) and (23, 10).
        POINT p[6] = {{20, 35}, {20, 5}, {20, 25}, {20, 10}, {-1, -1}, {-1, -1}};
        DrawPriceBar(dc, tick, p);
        EXPECT_EQ(p[4].x, 20 - tick) << tick;
        EXPECT_EQ(p[4].y, 25) << tick;
        EXPECT_EQ(p[5].x, 20 + tick) << tick;
        EXPECT_EQ(p[5].y, 10) << tick;
    }
    EXPECT_EQ(canvas.at(20, 20), RGB(255, 0, 0)) << "the range line";
    // Only the pass with tick 7 gets this far left, since tick 3 ends at x 17.
    EXPECT_EQ(canvas.at(14, 25), RGB(255, 0, 0)) << "the open tick, to the left";
    EXPECT_EQ(canvas.at(26, 10), RGB(255, 0, 0)) << "the close tick, to the right";
    EXPECT_EQ(canvas.at(26, 25), RGB(255, 255, 255));
    // The pen must leave the DC before its destructor deletes the GDI object.
    dc->SelectObject(old);
    CDC::DeleteTempMap();
}

TEST(GraphHelpers, NextSaleSkipsQuotesWithoutAPricedTradeAndStopsAtTheEnd)
{
    TFinancialQuote quotes[5];
    // 0 no trade, 1 a trade without a price, 2 a trade without a size, 3 a sale, 4 a sale.
    for (TFinancialQuote& q : quotes) {
        q.QuoteStatusC = 1;
        q.Last = 10.0f;
        q.TradeVolume = 100;
    }
    quotes[0].QuoteStatusC = 0;
    quotes[1].Last = 0.0f;
    quotes[2].TradeVolume = 0;
    const TFinancialQuote* at = quotes;
    ASSERT_TRUE(FindNextSale(&at, quotes + 5));
    EXPECT_EQ(at, quotes + 3);
    // The search tests the quote it starts on, so without this step it would find quote 3 again.
    ++at;
    ASSERT_TRUE(FindNextSale(&at, quotes + 5));
    EXPECT_EQ(at, quotes + 4);
    // Nothing before the end: the pointer stays.
    at = quotes;
    // The end is exclusive: quote 3 is a sale, but only quotes 0 to 2 are searched.
    EXPECT_FALSE(FindNextSale(&at, quotes + 3));
    EXPECT_EQ(at, quotes);
    at = quotes + 5;
    EXPECT_FALSE(FindNextSale(&at, quotes + 5));
    EXPECT_EQ(at, quotes + 5);
}
