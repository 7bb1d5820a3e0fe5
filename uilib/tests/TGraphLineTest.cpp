#include "uilib/TGraphLine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "uilib/MoneyFlowData.h"

#include "platform/gui/tests/OffscreenApplication.h"

namespace {

// The drawn vertices as (x, y) pairs.
std::vector<std::pair<int, int>> Drawn(const TGraphLine<float>& line, int n)
{
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i < n; ++i)
        out.emplace_back(line.m_pPoints[i].x, line.m_pPoints[i].y);
    return out;
}

} // namespace

TEST(TGraphLineTest, ThreeValuesInARectangle)
{
    qxtest::MemoryCanvas canvas(310, 110);
    CDC* dc = CDC::FromHandle(canvas.dc());
    for (int mode : {0, 1}) {
        TGraphLine<float> line;
        const float values[3] = {1, 3, 2};
        line.SetSize(values, 3, RGB(255, 0, 0));
        ASSERT_TRUE(line.Draw(dc, RECT{0, 0, 300, 100}, 0, 0, 0, 0, mode));
        const std::vector<std::pair<int, int>> expected = {{50, 100}, {150, 0}, {250, 50}};
        EXPECT_TRUE(Drawn(line, 3) == expected) << mode;
    }
    EXPECT_EQ(canvas.at(100, 50), RGB(255, 0, 0)); // on the first segment
    TGraphLine<float> single;
    const float one = 5;
    single.SetSize(&one, 1, 0);
    EXPECT_FALSE(single.Draw(dc, RECT{0, 0, 300, 100}, 0, 0, 0, 0, 0));
    CDC::DeleteTempMap();
}

TEST(TGraphLineTest, ShiftAndModeCases)
{
    qxtest::MemoryCanvas canvas(400, 110);
    CDC* dc = CDC::FromHandle(canvas.dc());
    struct Case {
        int count, shift, reserved, mode;
        int drawn;
        std::vector<int> xs;
        float firstValue;
    };
    // Values are 0, 10, 20, ...; the rectangle is 600 wide so positions are easy to read.
    const Case cases[] = {
        {5, -2, 0, 0, 3, {100, 300, 500}, 20},   // scrolled: values 2..4 over the width
        {6, 2, 1, 0, 3, {250, 350, 450}, 0},     // shifted: values 0..2 at positions 2..4 of 6
        {4, 0, 0, 0, 4, {75, 225, 375, 525}, 0}, // plain
    };
    for (const Case& k : cases) {
        TGraphLine<float> line;
        std::vector<float> values;
        for (int i = 0; i < k.count; ++i)
            values.push_back(10.0f * i);
        line.SetSize(values.data(), k.count, 0);
        ASSERT_TRUE(line.Draw(dc, RECT{0, 0, 600, 100}, 0, 100, k.shift, k.reserved, k.mode)) << k.shift;
        for (int i = 0; i < k.drawn; ++i)
            EXPECT_EQ(line.m_pPoints[i].x, k.xs[static_cast<size_t>(i)]) << k.shift << " " << i;
        EXPECT_EQ(line.m_pPoints[0].y, static_cast<int>(100 - k.firstValue)) << k.shift;
    }
    TGraphLine<float> tooShort;
    const float two[2] = {1, 2};
    tooShort.SetSize(two, 2, 0);
    EXPECT_FALSE(tooShort.Draw(dc, RECT{0, 0, 100, 100}, 0, 0, 1, 0, 0));
    EXPECT_EQ(dc->GetCurrentPen()->m_hObject, GetStockObject(BLACK_PEN)); // the pen is given back
    CDC::DeleteTempMap();
}

TEST(TGraphLineTest, LogScaleAndResizing)
{
    qxtest::MemoryCanvas canvas(110, 110);
    CDC* dc = CDC::FromHandle(canvas.dc());
    TGraphLine<float> line;
    line.m_bLogScale = TRUE;
    const float values[3] = {0, 10, 100};
    line.SetSize(values, 3, 0);
    ASSERT_TRUE(line.Draw(dc, RECT{0, 0, 90, 100}, 1, 100, 0, 0, 0));
    EXPECT_EQ(line.m_pPoints[0].y, 100); // log10 = 0 sits at the bottom, not skipped
    EXPECT_EQ(line.m_pPoints[1].y, 50);
    EXPECT_EQ(line.m_pPoints[2].y, 0);
    // Shrinking keeps the arrays (and the values beyond the new count).
    float* kept = line.m_pValues;
    line.SetSize(nullptr, 2, 0);
    EXPECT_EQ(line.m_pValues, kept);
    EXPECT_EQ(line.m_pValues[2], 100);
    // Growing starts again from zero.
    line.SetSize(nullptr, 5, 0);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(line.m_pValues[i], 0);
    // Values that would not fit are not copied.
    const float many[4] = {1, 2, 3, 4};
    line.SetSize(many, 5, 0, 4, 2);
    EXPECT_EQ(line.m_pValues[2], 0);
    line.SetSize(many, 5, 0, 3, 2);
    EXPECT_EQ(line.m_pValues[2], 1);
    CDC::DeleteTempMap();
}

namespace {

constexpr COLORREF kBarLine = RGB(0, 0, 200);
constexpr COLORREF kBarUp = RGB(0, 160, 0);
constexpr COLORREF kBarDown = RGB(200, 0, 0);
constexpr COLORREF kBarSame = RGB(120, 120, 0);
constexpr COLORREF kBarBorder = RGB(0, 0, 0);
constexpr COLORREF kPaper = RGB(255, 255, 255);

enum class BarRoutine { Plain, UpDown };

// A line of values drawn as bars over a white canvas of the plot's size.
template <class T> struct BarPlot {
    qxtest::MemoryCanvas canvas;
    TGraphLine<T> line;
    TMoneyFlowData<T> style;
    std::vector<T> close, open;

    BarPlot(int width, int height, const std::vector<T>& values) : canvas(width, height)
    {
        line.SetSize(values.data(), static_cast<int>(values.size()), kBarLine);
        style.pDC = CDC::FromHandle(canvas.dc());
        style.SetRect(RECT{0, 0, width, height});
    }
    ~BarPlot() { CDC::DeleteTempMap(); }
    // Up and down colours by the given series; rule 0 leaves every bar unchanged.
    void Colour(int rule, std::vector<T> current, std::vector<T> reference)
    {
        close = std::move(current);
        open = std::move(reference);
        style.nStyle = rule;
        style.pClose = close.data();
        style.pOpen = open.data();
        line.m_crUp = kBarUp;
        line.m_crDown = kBarDown;
        line.m_crUnchanged = kBarSame;
        line.m_crBarOutline = kBarBorder;
    }
    BOOL Draw(BarRoutine routine, int skip = 0)
    {
        return routine == BarRoutine::Plain ? line.DrawBars(&style, skip, kBarBorder)
                                            : line.DrawUpDownBars(&style, skip);
    }
    COLORREF at(int x, int y) const { return canvas.at(x, y); }
};

template <class T> class TGraphLineBars : public ::testing::Test {};
using BarTypes = ::testing::Types<float, double>;
TYPED_TEST_SUITE(TGraphLineBars, BarTypes);

} // namespace

TYPED_TEST(TGraphLineBars, RangeCapAndGeometryInBothRoutines)
{
    using T = TypeParam;
    struct Case {
        const char* name;
        std::vector<T> values;
        double wantMax; // 0: nothing drawn
    };
    const std::vector<T> nineAndOutlier{1, 1, 1, 1, 1, 1, 1, 1, 1, 100};
    const double cap = 10.9 + 2.5 * std::sqrt((9 * 9.9 * 9.9 + 89.1 * 89.1) / 9);
    const Case cases[] = {
        {"one value", {5}, 0},
        {"cap above the largest", {1, 1, 1, 100}, 100},
        {"cap below the largest", nineAndOutlier, cap},
    };
    for (BarRoutine routine : {BarRoutine::Plain, BarRoutine::UpDown}) {
        for (const Case& c : cases) {
            const int width = 10 * static_cast<int>(c.values.size());
            BarPlot<T> plot(width, 100, c.values);
            plot.Colour(2, c.values, std::vector<T>(c.values.size(), 0)); // every bar up
            const BOOL drawn = plot.Draw(routine);
            EXPECT_EQ(drawn, c.wantMax != 0) << c.name;
            if (!drawn) continue;
            EXPECT_NEAR(plot.style.maxValue, c.wantMax, 1e-4 * c.wantMax) << c.name;
            EXPECT_EQ(plot.style.minValue, T(1)) << c.name;
            // The last bar is the largest value: cut at the top when the cap is below it.
            const int last = width - 9 + 3;
            const COLORREF fill = routine == BarRoutine::Plain ? kBarLine : kBarUp;
            EXPECT_EQ(plot.at(last, 1), fill) << c.name;
        }
    }
    // The written-back range keeps the bars of 89.2 at the top when drawn again.
    BarPlot<T> again(100, 100, nineAndOutlier);
    ASSERT_TRUE(again.Draw(BarRoutine::Plain));
    const T kept = again.style.maxValue;
    again.line.m_pValues[9] = 1000;
    ASSERT_TRUE(again.Draw(BarRoutine::Plain));
    EXPECT_EQ(again.style.maxValue, kept); // a given range is not rescanned
}

TYPED_TEST(TGraphLineBars, GivenRangeThinBarsAndOutputRectangles)
{
    using T = TypeParam;
    // 4 bars on 100 pixels: 24 wide at x = 1, 26, 51, 76.
    BarPlot<T> plot(100, 100, {0, 25, 50, 100});
    plot.style.minValue = 0;
    plot.style.maxValue = 50;
    RECT rects[4] = {};
    plot.style.pBarRects = rects;
    ASSERT_TRUE(plot.Draw(BarRoutine::Plain));
    EXPECT_EQ(plot.style.maxValue, T(50));
    const RECT want[] = {{1, 100, 25, 100}, {26, 50, 50, 101}, {51, 0, 75, 101}, {76, 0, 100, 101}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(rects[i].left, want[i].left) << i;
        EXPECT_EQ(rects[i].top, want[i].top) << i;
        EXPECT_EQ(rects[i].right, want[i].right) << i;
        EXPECT_EQ(rects[i].bottom, want[i].bottom) << i;
    }
    EXPECT_EQ(plot.at(10, 99), kPaper); // the minimum draws no bar
    EXPECT_EQ(plot.at(30, 60), kBarLine);
    EXPECT_EQ(plot.at(26, 60), kBarBorder);
    EXPECT_EQ(plot.at(30, 49), kPaper);

    // 100 bars on 200 pixels are 1 wide: vertical lines, the output rectangles untouched.
    std::vector<T> many(100);
    for (int i = 0; i < 100; ++i)
        many[i] = static_cast<T>(1 + i % 7);
    for (BarRoutine routine : {BarRoutine::Plain, BarRoutine::UpDown}) {
        BarPlot<T> thin(200, 80, many);
        thin.Colour(0, many, many);
        std::vector<RECT> out(100, RECT{-1, -1, -1, -1});
        thin.style.pBarRects = out.data();
        ASSERT_TRUE(thin.Draw(routine));
        EXPECT_EQ(out[50].left, -1);
        const COLORREF ink = routine == BarRoutine::Plain ? kBarLine : kBarSame;
        int inked = 0;
        for (int x = 0; x < 200; ++x)
            inked += thin.at(x, 79) == ink;
        EXPECT_GT(inked, 80);
        EXPECT_LT(inked, 101);
    }
}

TYPED_TEST(TGraphLineBars, RuleColoursAndTheMinimumBar)
{
    using T = TypeParam;
    // 4 bars of 24 pixels at x = 1, 26, 51, 76; the last is the minimum.
    const std::vector<T> values{2, 3, 4, 1};
    {
        BarPlot<T> plot(100, 100, values);
        plot.Colour(1, {5, 6, 4, 4}, {0, 0, 0, 0});
        ASSERT_TRUE(plot.Draw(BarRoutine::UpDown));
        EXPECT_EQ(plot.at(12, 90), kBarSame); // the first bar has no previous close
        EXPECT_EQ(plot.at(38, 90), kBarUp);
        EXPECT_EQ(plot.at(63, 90), kBarDown);
        EXPECT_EQ(plot.at(51, 90), kBarBorder); // wide bars: the bar outline colour
        // The minimum stands 2 pixels high (framed, the frame one pixel below the plot).
        EXPECT_EQ(plot.at(88, 98), kBarBorder);
        EXPECT_EQ(plot.at(88, 97), kPaper);
    }
    {
        BarPlot<T> plot(100, 100, values);
        plot.Colour(2, {5, 6, 4, 4}, {4, 7, 4, 1});
        ASSERT_TRUE(plot.Draw(BarRoutine::UpDown));
        EXPECT_EQ(plot.at(12, 90), kBarUp);
        EXPECT_EQ(plot.at(38, 90), kBarDown);
        EXPECT_EQ(plot.at(63, 90), kBarSame);
    }
    {
        BarPlot<T> plot(100, 100, values);
        ASSERT_TRUE(plot.Draw(BarRoutine::Plain));
        EXPECT_EQ(plot.at(88, 98), kPaper); // plain bars: the minimum draws nothing
        EXPECT_EQ(plot.at(88, 99), kPaper);
    }
    {
        // 3.5 pixels a bar: lines in the state's colour.
        std::vector<T> eight{1, 3, 2, 4, 5, 6, 7, 8};
        BarPlot<T> plot(36, 100, eight);
        plot.Colour(2, eight, std::vector<T>(8, 9));
        ASSERT_TRUE(plot.Draw(BarRoutine::UpDown));
        EXPECT_EQ(plot.at(1, 99), kPaper); // the first bar is the minimum: no line
        const int x = static_cast<int>(MapValueToRange(7, 0, 7, 1, static_cast<int>(36 - 3.5)));
        EXPECT_EQ(plot.at(x, 50), kBarDown);
        EXPECT_EQ(plot.at(x + 1, 50), kPaper);
    }
}

TYPED_TEST(TGraphLineBars, LineColourDefaultsPerBarColoursAndSkip)
{
    using T = TypeParam;
    {
        BarPlot<T> plot(100, 100, {1, 3, 2, 4});
        plot.style.nStyle = 1;
        std::vector<T> close{1, 3, 2, 4}, open{0, 0, 0, 0};
        plot.style.pClose = close.data();
        plot.style.pOpen = open.data();
        ASSERT_EQ(plot.line.m_crDown, kLineColor);
        ASSERT_TRUE(plot.Draw(BarRoutine::UpDown));
        EXPECT_EQ(plot.line.m_crDown, kBarLine); // taken from the line and kept
        EXPECT_EQ(plot.line.m_crBarOutline, kBarLine);
        EXPECT_EQ(plot.at(63, 90), kBarLine);           // bar 3 fell: the down colour
        EXPECT_EQ(plot.at(38, 90), RGB(255, 255, 255)); // bar 2 rose: the default up colour
    }
    {
        BarPlot<T> plot(100, 100, {2, 2, 2, 2});
        plot.style.minValue = 0;
        plot.style.maxValue = 2;
        COLORREF colours[4] = {RGB(10, 20, 30), RGB(40, 50, 60), RGB(70, 80, 90), RGB(1, 2, 3)};
        plot.style.pBarColors = colours;
        ASSERT_TRUE(plot.Draw(BarRoutine::Plain));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(plot.at(12 + 25 * i, 50), colours[i]) << i;
    }
    {
        // Without both series the coloured bars are the plain ones, framed in black.
        BarPlot<T> plot(100, 100, {2, 3, 4, 1});
        std::vector<T> close{1, 2, 3, 4};
        plot.style.pClose = close.data();
        plot.line.m_crUp = kBarUp;
        ASSERT_TRUE(plot.Draw(BarRoutine::UpDown));
        EXPECT_EQ(plot.at(38, 90), kBarLine);
        EXPECT_EQ(plot.at(26, 90), RGB(0, 0, 0));
        EXPECT_EQ(plot.at(88, 98), kPaper);
    }
    for (BarRoutine routine : {BarRoutine::Plain, BarRoutine::UpDown}) {
        // Six values with skip 2: four bars, placed as four bars over the width.
        BarPlot<T> plot(100, 100, {1, 3, 2, 4, 9, 9});
        plot.Colour(0, {1, 3, 2, 4, 9, 9}, {0, 0, 0, 0, 0, 0});
        RECT rects[6] = {};
        plot.style.pBarRects = rects;
        ASSERT_TRUE(plot.Draw(routine, 2));
        EXPECT_EQ(plot.style.maxValue, T(4));
        EXPECT_EQ(rects[3].left, 76);
        EXPECT_EQ(rects[4].left, 0);            // left out
        EXPECT_EQ(plot.at(99, 50), kBarBorder); // the last drawn bar's right edge
    }
}

TYPED_TEST(TGraphLineBars, CompareBarsByRule)
{
    using T = TypeParam;
    TMoneyFlowData<T> style;
    const T previous = 5;
    struct Case {
        int rule;
        T open, close;
        const T* prev;
        int want;
    };
    const Case cases[] = {
        {1, 9, 6, &previous, 1}, {1, 0, 4, &previous, -1}, {1, 0, 5, &previous, 0},
        {1, 0, 6, nullptr, 0},   {2, 3, 4, &previous, 1},  {2, 4, 3, nullptr, -1},
        {2, 4, 4, nullptr, 0},   {0, 1, 9, &previous, 0},  {3, 1, 9, &previous, 0},
    };
    for (const Case& c : cases) {
        style.nStyle = c.rule;
        EXPECT_EQ(TGraphLine<T>::CompareBars(style, c.open, c.close, c.prev), c.want)
            << "rule " << c.rule << " open " << c.open << " close " << c.close;
    }
}

namespace {

// Two price bars on a 200 × 100 plot: slots of 100 pixels, ticks of 10; the range 5 .. 25 puts a
// value v at y = 100 - 5 (v - 5).
template <class T> struct PriceBarPlot {
    qxtest::MemoryCanvas canvas{200, 100};
    TGraphLine<T> line;
    TMoneyFlowData<T> style;
    T close[2] = {20, 10};
    T open[2] = {10, 20};
    T high[2] = {25, 25};
    T low[2] = {5, 5};

    PriceBarPlot()
    {
        line.SetSize(close, 2, RGB(0, 0, 150));
        line.m_crUp = RGB(255, 255, 0);
        line.m_crDown = RGB(150, 0, 0);
        style.pDC = CDC::FromHandle(canvas.dc());
        style.SetRect(RECT{0, 0, 200, 100});
        style.pClose = close;
        style.pOpen = open;
        style.pHigh = high;
        style.pLow = low;
    }
    ~PriceBarPlot() { CDC::DeleteTempMap(); }
};

} // namespace

TYPED_TEST(TGraphLineBars, PriceBarsTicksAndCandleBodies)
{
    using T = TypeParam;
    {
        PriceBarPlot<T> bars;
        ASSERT_TRUE(bars.line.DrawPriceBars(&bars.style));
        const COLORREF ink = RGB(0, 0, 150);
        EXPECT_EQ(bars.canvas.at(50, 50), ink);                               // high to low
        EXPECT_EQ(bars.canvas.Row(75, ink).substr(38, 14), "..###########."); // open, left
        EXPECT_EQ(bars.canvas.Row(25, ink).substr(48, 14), "..##########.."); // close, right
        EXPECT_EQ(bars.canvas.at(140, 25), ink);                              // falling bar's open
    }
    PriceBarPlot<T> candles;
    candles.style.bCandles = 1;
    ASSERT_TRUE(candles.line.DrawPriceBars(&candles.style));
    EXPECT_EQ(candles.canvas.at(45, 50), RGB(255, 255, 0)); // rising body
    EXPECT_EQ(candles.canvas.at(145, 50), RGB(150, 0, 0));  // falling body
    EXPECT_EQ(candles.canvas.at(40, 30), RGB(0, 0, 0));     // framed in the frame colour
}

TYPED_TEST(TGraphLineBars, PriceBarsWithoutOpenHighOrLowAreAPlainLine)
{
    using T = TypeParam;
    for (int missing = 0; missing < 3; ++missing) {
        PriceBarPlot<T> plot;
        (missing == 0 ? plot.style.pOpen : missing == 1 ? plot.style.pHigh : plot.style.pLow) = nullptr;
        ASSERT_TRUE(plot.line.DrawPriceBars(&plot.style));
        // The close line's own range 10 .. 20: from (50, 0) to (150, 100).
        EXPECT_EQ(plot.line.m_pPoints[0].x, 50);
        EXPECT_EQ(plot.line.m_pPoints[0].y, 0);
        EXPECT_EQ(plot.line.m_pPoints[1].y, 100);
        EXPECT_EQ(plot.canvas.at(100, 50), RGB(0, 0, 150));
    }
}

TEST(TGraphLineTest, LogarithmicDoubleLineDrawsLog10)
{
    qxtest::MemoryCanvas canvas(300, 100);
    TGraphLine<double> line;
    const double values[3] = {10, 100, 1000};
    line.SetSize(values, 3, RGB(0, 0, 150));
    line.m_bLogScale = TRUE;
    TMoneyFlowData<double> style;
    style.pDC = CDC::FromHandle(canvas.dc());
    style.SetRect(RECT{0, 0, 300, 100});
    style.pClose = line.m_pValues;
    ASSERT_TRUE(line.DrawPriceBars(&style));
    EXPECT_EQ(line.m_pPoints[1].y, 50); // halfway on the log scale, not at 91
    EXPECT_DOUBLE_EQ(line.m_pWork[2], 3.0);
    EXPECT_EQ(line.m_pValues[2], 1000.0); // the values themselves stay
    CDC::DeleteTempMap();
}

TYPED_TEST(TGraphLineBars, ManyPriceBarsOnANarrowPlotGetShortTicksAndUnframedCandles)
{
    using T = TypeParam;
    // 200 candles on 200 pixels: one-pixel slots, ticks of 2 and bodies without their black frame.
    qxtest::MemoryCanvas canvas(200, 100);
    std::vector<T> close(200), open(200), high(200), low(200);
    for (int i = 0; i < 200; ++i) {
        open[i] = 10;
        close[i] = 20;
        high[i] = 25;
        low[i] = 5;
    }
    TGraphLine<T> line;
    line.SetSize(close.data(), 200, RGB(0, 0, 150));
    line.m_crUp = RGB(255, 255, 0);
    line.m_crOutline = RGB(0, 0, 150);
    TMoneyFlowData<T> style;
    style.pDC = CDC::FromHandle(canvas.dc());
    style.SetRect(RECT{0, 0, 200, 100});
    style.pClose = close.data();
    style.pOpen = open.data();
    style.pHigh = high.data();
    style.pLow = low.data();
    style.bCandles = 1;
    ASSERT_TRUE(line.DrawPriceBars(&style));
    // Between the open (y 75) and the close (y 25): the body's colour, never the frame's black.
    EXPECT_EQ(canvas.Row(50, RGB(0, 0, 0)), std::string(200, '.'));
    EXPECT_EQ(canvas.at(100, 50), RGB(255, 255, 0));
    CDC::DeleteTempMap();
}

template <class T> class TGraphLineShifted : public ::testing::Test {};
TYPED_TEST_SUITE(TGraphLineShifted, BarTypes);

// A flat line of four values over 8 slots of 80 pixels: slot centres at 5, 15, ... 75.
TYPED_TEST(TGraphLineShifted, AShiftMovesTheLineSlotsRightAndNothingFollowsItsEnd)
{
    constexpr COLORREF kInk = RGB(200, 0, 0);
    for (int shift : {0, 1, 3}) {
        qxtest::MemoryCanvas canvas(80, 20);
        CDC* dc = CDC::FromHandle(canvas.dc());
        TGraphLine<TypeParam> line;
        const TypeParam values[4] = {1, 1, 1, 1};
        line.SetSize(values, 4, kInk);
        ASSERT_TRUE(line.DrawShifted(dc, RECT{0, 0, 80, 20}, 0, 2, shift, 4 - shift));
        const int first = 5 + 10 * shift, last = first + 30;
        EXPECT_EQ(line.m_pPoints[0].x, first) << shift;
        EXPECT_EQ(line.m_pPoints[3].x, last) << shift;
        EXPECT_EQ(line.m_pPoints[0].y, 10) << shift;
        std::string expected(80, '.');
        for (int x = first; x < last; ++x)
            expected[static_cast<size_t>(x)] = '#';
        EXPECT_EQ(canvas.Row(10, kInk), expected) << shift;
        CDC::DeleteTempMap();
    }
    qxtest::MemoryCanvas canvas(10, 10);
    TGraphLine<TypeParam> one;
    const TypeParam v = 1;
    one.SetSize(&v, 1, kInk);
    EXPECT_FALSE(one.DrawShifted(CDC::FromHandle(canvas.dc()), RECT{0, 0, 10, 10}, 0, 0, 1, 1));
    CDC::DeleteTempMap();
}
