#include "controls/common/DropShadow.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/gui/tests/OffscreenApplication.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);

struct Canvas {
    qxtest::MemoryCanvas canvas;
    CDC* dc;
    Canvas(int w, int h) : canvas(w, h), dc(CDC::FromHandle(canvas.dc())) {}
    ~Canvas() { CDC::DeleteTempMap(); }
};

// Black at alpha a over white leaves 255 - a in every channel.
COLORREF Grey(int alpha)
{
    return RGB(255 - alpha, 255 - alpha, 255 - alpha);
}

// A control of 120 x 80 with a rectangular shape and a black shadow to the lower right: the
// shadow rectangle is the shape moved by the spread, x 1 + spread .. 118, y 1 + spread .. 78 - spread.
struct ProbeCase {
    SHORT blur, spread;
    int x;     // probed on row 40
    int alpha; // expected
    const char* what;
};

TEST(DropShadow, AlphaAtTheCentreAtTheSpreadAndPastTheBlur)
{
    const ProbeCase cases[] = {
        // blur 12 > spread 4: the shadow rectangle (left edge 5) is eroded by 8 (left edge 13).
        {12, 4, 60, 204, "centre: full opacity"},
        {12, 4, 1, 16, "the spread outside the edge: 204 x (1 - 12 / 13)"},
        {12, 4, 0, 0, "past the blur"},
        {12, 4, 9, 141, "a third of the way: 204 x (1 - 4 / 13)"},
        // spread 10 > blur 4: no erosion (left edge 11), a full core of 6, then the fall over 5.
        {4, 10, 60, 204, "centre"},
        {4, 10, 5, 204, "the end of the core"},
        {4, 10, 1, 41, "the spread: 204 x (1 - 4 / 5)"},
        {4, 10, 0, 0, "past the blur"},
    };
    for (const ProbeCase& c : cases) {
        Canvas canvas(120, 80);
        CQXDropShadow shadow(TRUE);
        shadow.m_nBlurDistance = c.blur;
        shadow.m_nSpreadDistance = c.spread;
        const CRect bounds(0, 0, 120, 80);
        const CRect shape = shadow.ShapeRect(bounds);
        EXPECT_EQ(shape, CRect(1, 1, 119 - c.spread, 79 - 2 * c.spread));
        CRgn rgn;
        ASSERT_TRUE(rgn.CreateRectRgnIndirect(&shape));
        ASSERT_TRUE(shadow.Draw(canvas.dc, bounds, rgn));
        EXPECT_EQ(canvas.canvas.at(c.x, 40), Grey(c.alpha)) << c.what << " (blur " << c.blur << ")";
    }
}

TEST(DropShadow, AlphaFormula)
{
    struct Case {
        double d;
        int blur, spread;
        int alpha;
    };
    const Case cases[] = {
        {0, 12, 4, 204},   {12, 12, 4, 16}, {12.5, 12, 4, 0}, {std::sqrt(2.0), 12, 4, 182},
        {5.9, 4, 10, 204}, {6, 4, 10, 204}, {10, 4, 10, 41},  {10.01, 4, 10, 0},
        {0, -1, 0, 204},   {0, -3, -3, 0},  {0, 0, 0, 204},   {1, 0, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qxshadow::AlphaAt(c.d, c.blur, c.spread, 204), c.alpha)
            << "d " << c.d << " blur " << c.blur << " spread " << c.spread;
}

TEST(DropShadow, ErosionTakesTheCommonPartOfNeighboursOnePixelNarrower)
{
    std::vector<QXShadowSpan> spans(8);
    for (int y = 1; y <= 6; ++y)
        spans[y] = {2, 12};
    spans[3] = {4, 12};
    qxshadow::ErodeSpans(spans, 1);
    EXPECT_TRUE(spans[1].Empty());
    EXPECT_TRUE(spans[6].Empty());
    EXPECT_EQ(spans[2].left, 5); // its neighbour row 3 starts at 4
    EXPECT_EQ(spans[2].right, 11);
    EXPECT_EQ(spans[4].left, 5);
    EXPECT_EQ(spans[5].left, 3);
    qxshadow::ErodeSpans(spans, 1);
    EXPECT_EQ(spans[3].left, 6);
    EXPECT_EQ(spans[3].right, 10);
    EXPECT_TRUE(spans[2].Empty());
    // A huge count stops once nothing is left.
    qxshadow::ErodeSpans(spans, int64_t(1) << 40);
    for (const QXShadowSpan& s : spans)
        EXPECT_TRUE(s.Empty());
}

// Steps 3 to 5 as written: a (2r + 1)^2 brush stamped on every span pixel, the largest value kept.
std::vector<uint32_t> BrushStamp(std::vector<QXShadowSpan> spans, int w, int h, int blur, int spread,
                                 BYTE opacity, COLORREF color)
{
    if (blur > spread) qxshadow::ErodeSpans(spans, blur - spread);
    const int r = std::max(blur, spread);
    std::vector<uint32_t> out(size_t(w) * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = spans[y].left; x <= spans[y].right; ++x)
            for (int dy = -r; dy <= r; ++dy)
                for (int dx = -r; dx <= r; ++dx) {
                    const int px = x + dx, py = y + dy;
                    if (px < 0 || py < 0 || px >= w || py >= h) continue;
                    const BYTE a =
                        qxshadow::AlphaAt(std::sqrt(double(dx * dx + dy * dy)), blur, spread, opacity);
                    const uint32_t v = (uint32_t(a) << 24) | (uint32_t(GetRValue(color) * a / 255) << 16) |
                                       (uint32_t(GetGValue(color) * a / 255) << 8) |
                                       uint32_t(GetBValue(color) * a / 255);
                    uint32_t& cell = out[size_t(py) * w + px];
                    cell = std::max(cell, v);
                }
    return out;
}

TEST(DropShadow, NearestSpanPixelGivesTheBrushStampsPixels)
{
    // An irregular shape: an ellipse with a notch, from a real region.
    CRgn ellipse, notch, shape;
    ellipse.CreateEllipticRgn(6, 4, 40, 30);
    notch.CreateRectRgn(18, 0, 24, 16);
    shape.CreateRectRgn(0, 0, 0, 0);
    shape.CombineRgn(&ellipse, &notch, RGN_DIFF);
    const int w = 52, h = 40;
    struct Case {
        int blur, spread;
    };
    for (const Case c : {Case{6, 2}, Case{2, 7}, Case{5, 5}, Case{0, 3}, Case{9, 0}}) {
        const auto spans = qxshadow::RegionSpans(shape, -c.spread, -c.spread, w, h);
        const auto fast = qxshadow::RenderShadow(spans, w, h, c.blur, c.spread, 180, RGB(200, 40, 90));
        const auto slow = BrushStamp(spans, w, h, c.blur, c.spread, 180, RGB(200, 40, 90));
        ASSERT_EQ(fast.size(), slow.size());
        int differing = 0;
        for (size_t i = 0; i < fast.size(); ++i)
            differing += fast[i] != slow[i];
        EXPECT_EQ(differing, 0) << "blur " << c.blur << " spread " << c.spread;
    }
}

TEST(DropShadow, RegionSpansAreEachRowsFirstAndLastPixel)
{
    CRgn a, b, shape;
    a.CreateRectRgn(3, 2, 8, 6);
    b.CreateRectRgn(12, 4, 15, 9);
    shape.CreateRectRgn(0, 0, 0, 0);
    shape.CombineRgn(&a, &b, RGN_OR);
    const auto spans = qxshadow::RegionSpans(shape, 1, 0, 20, 10);
    ASSERT_EQ(spans.size(), 10u);
    EXPECT_TRUE(spans[1].Empty());
    EXPECT_EQ(spans[2].left, 2);
    EXPECT_EQ(spans[2].right, 6);
    EXPECT_EQ(spans[4].left, 2); // both parts: the gap between them counts
    EXPECT_EQ(spans[4].right, 13);
    EXPECT_EQ(spans[7].left, 11);
    EXPECT_TRUE(spans[9].Empty());
}

TEST(DropShadow, HugeDistancesFinish)
{
    // The persisted maximum: erosion stops once the shape is gone, and a brush of radius 32767
    // is never built; every pixel still gets its value.
    std::vector<QXShadowSpan> spans(200);
    spans[100] = {150, 150};
    const auto wide = qxshadow::RenderShadow(spans, 300, 200, 32767, 32767, 204, 0);
    EXPECT_EQ(wide[100 * 300 + 150] >> 24, 204u);
    EXPECT_EQ(wide[0] >> 24, 203u); // 204 x (1 - 180.3 / 32768)
    const auto eroded = qxshadow::RenderShadow(spans, 300, 200, 32767, 4, 204, 0);
    EXPECT_EQ(eroded[100 * 300 + 150], 0u);

    Canvas canvas(200, 100);
    CQXDropShadow shadow(TRUE);
    shadow.m_nBlurDistance = 32767;
    CRgn rgn;
    const CRect shape = shadow.ShapeRect(CRect(0, 0, 200, 100));
    rgn.CreateRectRgnIndirect(&shape);
    EXPECT_TRUE(shadow.Draw(canvas.dc, CRect(0, 0, 200, 100), rgn));
    EXPECT_EQ(canvas.canvas.at(100, 50), kWhite); // eroded away: nothing to see, but it finished
}

TEST(DropShadow, OffsetsAndShapeFollowTheDirection)
{
    struct Case {
        LONG direction;
        int ox, oy;
        CRect shape;
    };
    const Case cases[] = {
        {CQXDropShadow::UpperRight, 4, -4, CRect(1, 5, 95, 55)},
        {CQXDropShadow::UpperLeft, -4, -4, CRect(5, 5, 99, 55)},
        {CQXDropShadow::LowerRight, 4, 4, CRect(1, 1, 95, 51)},
        {CQXDropShadow::LowerLeft, -4, 4, CRect(5, 1, 99, 51)},
    };
    for (const Case& c : cases) {
        CQXDropShadow shadow;
        shadow.m_nDirection = c.direction;
        shadow.ComputeOffsets();
        EXPECT_EQ(shadow.m_nOffsetX, c.ox) << c.direction;
        EXPECT_EQ(shadow.m_nOffsetY, c.oy) << c.direction;
        EXPECT_EQ(shadow.ShapeRect(CRect(0, 0, 100, 60)), c.shape) << c.direction;
    }
    EXPECT_TRUE(CQXDropShadow::IsValidDirection(3));
    EXPECT_FALSE(CQXDropShadow::IsValidDirection(7));
    EXPECT_FALSE(CQXDropShadow::IsValidDirection(-1));
}

TEST(DropShadow, UpperLeftShadowLiesUpAndLeftAndExcludedAreaStaysClear)
{
    Canvas canvas(100, 60);
    CQXDropShadow shadow(TRUE);
    shadow.m_nDirection = CQXDropShadow::UpperLeft;
    shadow.m_nBlurDistance = 2;
    shadow.m_nSpreadDistance = 4;
    const CRect bounds(0, 0, 100, 60);
    const CRect shape = shadow.ShapeRect(bounds); // 5, 5, 99, 55
    CRgn rgn, inner;
    rgn.CreateRectRgnIndirect(&shape);
    inner.CreateRectRgn(30, 20, 60, 40);
    ASSERT_TRUE(shadow.Draw(canvas.dc, bounds, rgn, &inner));
    // The shadow is the shape moved by (-4, -4): its top-left corner area is dark.
    EXPECT_EQ(canvas.canvas.at(3, 3), Grey(204));
    EXPECT_EQ(canvas.canvas.at(45, 30), kWhite); // the excluded inner area
    EXPECT_EQ(canvas.canvas.at(20, 30), Grey(204));
    // The bitmap is the control's size, blended 8 pixels up and left: the shadow ends with it.
    EXPECT_EQ(canvas.canvas.at(91, 30), Grey(204));
    EXPECT_EQ(canvas.canvas.at(92, 30), kWhite);
    EXPECT_EQ(canvas.canvas.at(50, 52), kWhite); // past the bitmap's last row (59 - 8 = 51)
}

TEST(DropShadow, NothingForEmptyBounds)
{
    Canvas canvas(20, 20);
    CQXDropShadow shadow(TRUE);
    CRgn rgn;
    rgn.CreateRectRgn(0, 0, 20, 20);
    EXPECT_FALSE(shadow.Draw(canvas.dc, CRect(5, 5, 5, 15), rgn));
    EXPECT_FALSE(shadow.Draw(canvas.dc, CRect(5, 5, 15, 4), rgn));
    EXPECT_EQ(canvas.canvas.at(6, 6), kWhite);
}

TEST(DropShadow, ExchangeRoundTripsAndFailsToItsFailureState)
{
    CQXDropShadow source;
    source.m_bInset = TRUE;
    source.m_crColor = RGB(1, 2, 3);
    source.m_nDirection = CQXDropShadow::UpperLeft;
    source.m_nBlurDistance = 20;
    source.m_nSpreadDistance = 6;
    source.m_nOpacity = 99;
    const ComPtr<CQxPropertyBag> bag = CQxPropertyBag::Create();
    {
        CKeyedPropExchange save(bag.Get(), FALSE);
        ASSERT_TRUE(source.Exchange(&save));
    }
    std::vector<CString> names;
    for (const auto& e : bag->Entries())
        names.push_back(e.name);
    const std::vector<CString> expected = {"Shadow Inset",
                                           "Show Drop Shadow",
                                           "Color Drop Shadow",
                                           "Drop Shadow Direction",
                                           "Shadow Blur Distance",
                                           "Shadow Spread Distance",
                                           "Opacity"};
    EXPECT_EQ(names, expected);
    EXPECT_EQ(bag->Entries()[6].value.vt, VT_I2); // the opacity travels as a short

    CQXDropShadow keyed(TRUE);
    {
        CKeyedPropExchange load(bag.Get(), TRUE);
        ASSERT_TRUE(keyed.Exchange(&load));
    }
    EXPECT_TRUE(keyed.m_bInset);
    EXPECT_FALSE(keyed.m_bShown);
    EXPECT_EQ(keyed.m_crColor, RGB(1, 2, 3));
    EXPECT_EQ(keyed.m_nDirection, CQXDropShadow::UpperLeft);
    EXPECT_EQ(keyed.m_nBlurDistance, 20);
    EXPECT_EQ(keyed.m_nSpreadDistance, 6);
    EXPECT_EQ(keyed.m_nOpacity, 99);
    EXPECT_EQ(keyed.m_nOffsetX, -6);

    CStreamPropExchange save;
    ASSERT_TRUE(source.Exchange(&save));
    CQXDropShadow streamed;
    CStreamPropExchange load(save.GetBytes().data(), save.GetBytes().size());
    ASSERT_TRUE(streamed.Exchange(&load));
    EXPECT_EQ(streamed.m_nOpacity, 99);
    EXPECT_EQ(streamed.m_nSpreadDistance, 6);

    // A value of the wrong type fails the record: not inset, shown, 0, lower right, 12, 4, 204.
    const ComPtr<CQxPropertyBag> bad = CQxPropertyBag::Create();
    CComVariant text("wide");
    bad->Write("Shadow Blur Distance", &text);
    CQXDropShadow failed;
    failed.m_crColor = RGB(9, 9, 9);
    failed.m_nDirection = CQXDropShadow::UpperLeft;
    {
        CKeyedPropExchange loadBad(bad.Get(), TRUE);
        EXPECT_FALSE(failed.Exchange(&loadBad));
    }
    EXPECT_FALSE(failed.m_bInset);
    EXPECT_TRUE(failed.m_bShown);
    EXPECT_EQ(failed.m_crColor, 0u);
    EXPECT_EQ(failed.m_nDirection, CQXDropShadow::LowerRight);
    EXPECT_EQ(failed.m_nBlurDistance, 12);
    EXPECT_EQ(failed.m_nSpreadDistance, 4);
    EXPECT_EQ(failed.m_nOpacity, 204);

    // A reset keeps the record: every value's default is its current one.
    CQXDropShadow kept;
    kept.m_nBlurDistance = 3;
    CResetPropExchange reset;
    EXPECT_TRUE(kept.Exchange(&reset));
    EXPECT_FALSE(kept.m_bShown);
    EXPECT_EQ(kept.m_nBlurDistance, 3);
}

} // namespace
