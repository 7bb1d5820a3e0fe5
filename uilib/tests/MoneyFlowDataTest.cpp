/*
 * Checks how a line of values is painted as horizontal bars on either side of a baseline. Values
 * run across the width and positions down the height, so expected pixels can be worked out from
 * the value range and from GetBarLayout. The Bars helper ties a canvas, a line and a style
 * together, and its Draw calls DrawGraphLineStyled. The style is also an output: drawing fills in
 * a value range left empty and the lowest and highest x.
 */
#include "uilib/MoneyFlowData.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/gui/tests/OffscreenApplication.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kBelow = RGB(220, 0, 0);
constexpr COLORREF kAbove = RGB(0, 180, 0);
constexpr COLORREF kPenBelow = RGB(120, 0, 0);
constexpr COLORREF kPenAbove = RGB(0, 90, 0);
constexpr COLORREF kWall = RGB(0, 0, 200);

// A line of the given values with its colours, and a bar style over a canvas.
struct Bars {
    // Constructed first and destroyed last, because the style's pDC refers to this canvas's DC.
    qxtest::MemoryCanvas canvas;
    TGraphLine<float> line;
    stMoneyFlowData style;

    // The range -10 to 10 over a width of 200 gives 10 pixels per unit: -5 falls on x 50, the
    // baseline on 100 and 5 on 150.
    Bars(int width, int height, const std::vector<float>& values) : canvas(width, height)
    {
        line.SetSize(values.data(), static_cast<int>(values.size()), kAbove);
        line.m_crOutline = kPenAbove;
        line.m_crBaseline = kWall;
        style.pDC = CDC::FromHandle(canvas.dc());
        style.SetRect(RECT{0, 0, width, height});
        // Family 2 with style 1 is the pair drawn here; changing either number makes the call
        // fail, as tested further down.
        style.nFamily = 2;
        style.nStyle = 1;
        // Only the colours below the baseline are set. The ones above keep their default and come
        // from the line.
        style.crBrushBelow = kBelow;
        style.crPenBelow = kPenBelow;
        style.minValue = -10;
        style.maxValue = 10;
    }
    // Drops the temporary CDC made by FromHandle while the canvas and its DC still exist, since
    // members are destroyed after this body.
    ~Bars() { CDC::DeleteTempMap(); }
    BOOL Draw() { return DrawGraphLineStyled(&line, &style); }
    COLORREF at(int x, int y) const { return canvas.at(x, y); }
};

} // namespace

TEST(MoneyFlowData, NewStyleTakesColoursFromTheLine)
{
    const stMoneyFlowData s;
    EXPECT_EQ(s.pDC, nullptr);
    EXPECT_EQ(s.dDepthFraction, 0.25);
    // This value means that no colour was chosen, so the line's colour is used.
    EXPECT_EQ(s.crBrushBelow, 0xFFFFFFFFu);
    EXPECT_EQ(s.crPenAbove, 0xFFFFFFFFu);
    EXPECT_EQ(s.minValue, 0.0f);
    EXPECT_EQ(s.xSecond, 0.0);
}

TEST(MoneyFlowData, BarPositionsAndThickness)
{
    // The first centre lies half a slot from the top and the last half a slot from the bottom,
    // with fractions cut off. For 60 bars in 400 that is 400 / 60 / 2 = 3.33, so 3, and 396.67, so
    // 396. Crowded bars can reach thickness 0.
    const struct {
        int bars, height;
        stBarLayout want;
    } cases[] = {
        {5, 100, {5, 10, 90, 15}},
        {5, 400, {5, 40, 360, 63}},
        {60, 400, {60, 3, 396, 5}},
        {60, 100, {60, 0, 99, 0}},
    };
    for (const auto& c : cases) {
        TGraphLine<float> line;
        // The layout depends on the number of values and not on the values, so none are passed.
        line.SetSize(nullptr, c.bars, 0);
        stMoneyFlowData style;
        style.SetRect(RECT{0, 0, 200, c.height});
        const stBarLayout l = GetBarLayout(line, style);
        EXPECT_EQ(l.nPositions, c.want.nPositions) << c.bars << " in " << c.height;
        EXPECT_EQ(l.p0, c.want.p0) << c.bars << " in " << c.height;
        EXPECT_EQ(l.p1, c.want.p1) << c.bars << " in " << c.height;
        EXPECT_EQ(l.nThickness, c.want.nThickness) << c.bars << " in " << c.height;
    }
    // Drawn: the first bar is centred on p0 and the last on p1, 15 pixels thick (h = 7).
    Bars b(200, 100, {5, 5, 5, 5, 5});
    ASSERT_TRUE(b.Draw());
    EXPECT_EQ(b.at(140, 10), kAbove);
    EXPECT_EQ(b.at(140, 90), kAbove);
    // The outline runs from 10 - 7 = 3 to 10 + 7 = 17. GDI leaves out the bottom edge, so the last
    // outline row is 16.
    EXPECT_EQ(b.canvas.Column(140, kPenAbove).substr(0, 20), "...#............#...");
}

TEST(MoneyFlowData, BarDepthByThickness)
{
    // The depth is the thickness, limited to 50, times the fraction, with the remainder cut off:
    // 50 x 0.25 = 12.5 gives 12. It does not fall below 1, even without 3-D.
    const struct {
        int bars, height, depth;
        double fraction;
        int xCount, barCount;
        int want;
    } cases[] = {
        {5, 400, 1, 0.25, 0, 0, 12},  // thickness 63 counts as 50
        {10, 400, 1, 0.35, 0, 0, 12}, // 35 x 0.35
        {10, 400, 0, 0.35, 0, 0, 1},  // no 3-D
        {60, 400, 1, 0.25, 0, 0, 1},  // 5 x 0.25
        {5, 30, 1, 0.9, 0, 0, 1},     // thickness 3: thin
        {5, 40, 1, 1.0, 0, 0, 5},     // thickness 5
        {3, 400, 1, 0.35, 3, 10, 12}, // x values: ten positions
        {3, 400, 1, 0.35, 0, 10, 17}, // the bar count needs x values: three positions, 50 x 0.35
    };
    for (const auto& c : cases) {
        TGraphLine<float> line;
        line.SetSize(nullptr, c.bars, 0);
        // xCount is only a switch here. Once the line has x values, nBarCount sets the number of
        // positions.
        if (c.xCount) line.ResetXValues();
        stMoneyFlowData style;
        style.SetRect(RECT{0, 0, 100, c.height});
        style.b3DDepth = c.depth;
        style.dDepthFraction = c.fraction;
        style.nBarCount = c.barCount;
        EXPECT_EQ(line.GetBarDepth(style), c.want) << c.bars << " bars in " << c.height;
    }
}

TEST(MoneyFlowData, SidesOfTheBaselineAndTheZeroWall)
{
    // One value for each side and one on the baseline: the bars end at x 50 and 150, and the third
    // has no length.
    Bars b(200, 100, {-5, 5, 0});
    ASSERT_TRUE(b.Draw());
    // Three positions: 16, 49, 83; thickness 21, so bars reach 10 pixels each way.
    EXPECT_EQ(b.at(75, 16), kBelow);
    EXPECT_EQ(b.at(50, 16), kPenBelow) << "the bar's outline at the value pixel";
    EXPECT_EQ(b.at(125, 49), kAbove);
    // The right edge is exclusive, so the bar for 5 ends on 149, while on the left the value pixel
    // 50 itself is painted.
    EXPECT_EQ(b.at(149, 49), kPenAbove);
    EXPECT_EQ(b.at(120, 83), kWhite) << "a value on the baseline is not drawn";
    EXPECT_EQ(b.at(80, 83), kWhite);
    EXPECT_EQ(b.at(100, 95), kWall);
    // If the wall came before the bars, their outline would cover it at x 100.
    EXPECT_EQ(b.at(100, 16), kWall) << "the wall is drawn again on top";
    EXPECT_EQ(b.at(150, 10), kWhite);
}

TEST(MoneyFlowData, ColoursDefaultToTheLine)
{
    Bars b(200, 100, {-5, 5});
    // Undoes the colours set by the helper, so that the bar for -5 has to fall back to the line as
    // well.
    b.style.crBrushBelow = b.style.crPenBelow = kLineColor;
    ASSERT_TRUE(b.Draw());
    EXPECT_EQ(b.at(75, 25), kAbove) << "the line colour fills both sides";
    EXPECT_EQ(b.at(50, 25), kPenAbove) << "the outline colour frames both sides";
}

TEST(MoneyFlowData, ThinBarsAreLinesWithoutDepth)
{
    // Ten positions in 60 pixels: thickness 4, so lines of width 2, 3-D or not.
    Bars b(200, 60, std::vector<float>(10, 5));
    b.style.b3DDepth = 1;
    b.style.dDepthFraction = 0.35;
    ASSERT_EQ(GetBarLayout(b.line, b.style).nThickness, 4);
    ASSERT_TRUE(b.Draw());
    const std::string column = b.canvas.Column(140, kPenAbove);
    // The centres are 60 / 10 = 6 apart, at 3, 9 and 15, and each line covers two rows.
    EXPECT_EQ(column.substr(0, 18), "...##....##....##.") << column;
    // Black is the frame colour of the 3-D front layer, so a single black pixel would mean that
    // depth was applied.
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 200; ++x)
            ASSERT_NE(b.at(x, y), kBlack) << x << "," << y;
}

TEST(MoneyFlowData, DepthLayersEndInTheBlackFrame)
{
    // The zeros draw no bars, which leaves the middle one alone with its layers. Its depth is 21 x
    // 0.35 = 7.35, cut to 7.
    Bars b(200, 100, {0, 5, 0});
    b.style.b3DDepth = 1;
    b.style.dDepthFraction = 0.35;
    ASSERT_TRUE(b.Draw());
    // Thickness 21, depth 7: the front layer spans x 101..146 and y 45..58.
    EXPECT_EQ(b.at(120, 45), kBlack);
    EXPECT_EQ(b.at(120, 58), kBlack);
    EXPECT_EQ(b.at(101, 50), kWall) << "the wall is drawn last";
    EXPECT_EQ(b.at(102, 50), kAbove);
    EXPECT_EQ(b.at(146, 50), kBlack);
    EXPECT_EQ(b.at(120, 52), kAbove);
    EXPECT_EQ(b.at(150, 40), kPenAbove) << "a layer behind, up and to the right";
    EXPECT_EQ(b.at(152, 39), kBlack) << "the first layer's top right corner";
    EXPECT_EQ(b.at(155, 38), kWhite);
    // The wall has depth too: each layer moves one pixel right and one up, from (100, 96) to (106,
    // 90).
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ(b.at(100 + k, 99 - k - 3), kWall) << "wall " << k;
}

TEST(MoneyFlowData, LargestXIsTheTopBar)
{
    Bars b(200, 100, {2, 8, 5});
    b.line.ResetXValues();
    const double xs[3] = {1, 3, 2};
    // ResetXValues has to run first, as it provides the array written to here.
    std::copy(xs, xs + 3, b.line.m_pSecondValues);
    ASSERT_TRUE(b.Draw());
    // Drawing stores the lowest and highest x in the style, although the x values are not sorted.
    EXPECT_EQ(b.style.xFirst, 1.0);
    EXPECT_EQ(b.style.xSecond, 3.0);
    // Value 8 ends at x 180, 5 at 150 and 2 at 120. Each sample lies just inside its bar, and 140
    // in the bottom row lies outside.
    EXPECT_EQ(b.at(170, 16), kAbove) << "x 3, value 8 at the top";
    EXPECT_EQ(b.at(140, 49), kAbove) << "x 2, value 5 in the middle";
    EXPECT_EQ(b.at(140, 83), kWhite);
    EXPECT_EQ(b.at(110, 83), kAbove) << "x 1, value 2 at the bottom";
}

TEST(MoneyFlowData, AnEmptyValueRangePutsEveryBarAtTheSpanStart)
{
    Bars b(200, 100, {5, 5, 5});
    b.style.minValue = b.style.maxValue = 0; // taken from the values: 5 to 5
    b.style.b3DDepth = 1;
    b.style.dDepthFraction = 0.35;
    ASSERT_TRUE(b.Draw());
    EXPECT_EQ(b.style.minValue, 5.0f);
    EXPECT_EQ(b.style.maxValue, 5.0f);
    for (int y : {22, 52, 82}) { // the front layers
        EXPECT_EQ(b.at(4, y), kAbove) << y;
        // With minimum and maximum both 5 there is no scale, so no bar may reach across the
        // canvas; past x 15 no fill is left.
        EXPECT_EQ(b.canvas.Row(y, kAbove).find('#', 15), std::string::npos) << y;
    }
}

TEST(MoneyFlowData, RefusedLinesAndStyles)
{
    Bars one(50, 50, {5});
    EXPECT_FALSE(one.Draw());
    EXPECT_FALSE(DrawGraphBars(&one.line, &one.style));
    Bars b(50, 50, {1, 2});
    EXPECT_FALSE(DrawGraphBars(&b.line, nullptr));
    // Each step breaks one setting and repairs it before the next, so that a refusal has a single
    // cause.
    b.style.nStyle = 2;
    EXPECT_FALSE(b.Draw());
    b.style.nStyle = 1;
    b.style.nFamily = 1;
    EXPECT_FALSE(b.Draw());
    b.style.nFamily = 2;
    b.style.pDC = nullptr;
    EXPECT_FALSE(b.Draw());
    TGraphLine<float> empty;
    EXPECT_FALSE(DrawGraphLineStyled(&empty, &b.style));
}

TEST(MoneyFlowData, Interpolations)
{
    EXPECT_EQ(InterpolateToInt(5, 0, 10, 100, 200), 150.0);
    // Values outside the source range are extended and not limited: 100 + 1.5 x 100 = 250.
    EXPECT_EQ(InterpolateToInt(15, 0, 10, 100, 200), 250.0);
    // An empty source range would divide by zero; the first target value is returned instead.
    EXPECT_EQ(InterpolateToInt(7, 3, 3, 42, 99), 42.0);
    EXPECT_EQ(InterpolateByTime(1500, 1000, 2000, 1.0, 3.0), 2.0);
    // Unlike InterpolateToInt, a time before the span gives 0 and is not extended.
    EXPECT_EQ(InterpolateByTime(500, 1000, 2000, 1.0, 3.0), 0.0);
    EXPECT_EQ(InterpolateByTime(5, 9, 9, 4.5, 8.0), 4.5);
}
