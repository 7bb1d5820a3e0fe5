/*
 * Tests a pie chart control on three levels: the arithmetic of slices and shares, the geometry of
 * pie and legend, and the picture it paints. Arithmetic and ellipse tests work on the object's
 * fields without a window. The painting tests first create the child window, add slices, call
 * Layout and then redraw. They judge the result by the texts recorded during that redraw, by
 * pixels read from the control's memory DC, and by the legend layout the control reports for the
 * same state.
 */
#include "graphs/PieChartWnd.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "platform/gui/SystemMetrics.h"
#include "platform/gui/Windows.h"
#include "platform/gui/tests/OffscreenApplication.h"
#include "uilib/ColorScheme.h"

namespace {

constexpr double kPi = std::numbers::pi;
constexpr COLORREF kBack = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// RECT has no comparison of its own. The tests use this one inside EXPECT_TRUE with Str as the
// message, because googletest's templates would not find an operator from this unnamed namespace
// through argument lookup.
bool operator==(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string Str(const RECT& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

class PieChartWnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(
            m_parent.CreateEx(0, nullptr, "Parent", WS_POPUP | WS_VISIBLE, 0, 0, 700, 500, nullptr, nullptr));
    }
    void TearDown() override
    {
        // Tests that never call Create leave the control without a window, so only an existing one
        // is destroyed, and the child goes before its parent.
        if (m_pie.GetSafeHwnd()) m_pie.DestroyWindow();
        m_parent.DestroyWindow();
    }
    void Create(int width, int height)
    {
        ASSERT_TRUE(m_pie.CreateEx(0, "CPieChartWnd", "", WS_CHILD | WS_VISIBLE, 0, 0, width, height,
                                   m_parent.m_hWnd, nullptr));
        // Without the gradient and with a known background, single pixels can be compared with
        // exact colours.
        m_pie.m_bGradient = FALSE;
        m_pie.m_crBack = kBack;
    }
    void AddValues(const std::vector<double>& values)
    {
        static const COLORREF colors[] = {
            kRed, kBlue, RGB(0, 160, 0), RGB(200, 200, 0), RGB(0, 200, 200), RGB(200, 0, 200)};
        // Labels count from 1 while indices count from 0, so m_Slices[0] is "Slice 1". The six
        // colours repeat, giving slice 7 the colour of slice 1. The final 0 marks the number as a
        // value, not a share.
        for (size_t i = 0; i < values.size(); ++i) {
            CString label;
            label.Format("Slice %d", static_cast<int>(i + 1));
            m_pie.AddSlice(values[i], colors[i % 6], label, 0);
        }
    }
    // The drawn texts of one redraw.
    std::vector<QxTextOutRecord> RedrawTexts()
    {
        // The recorder lives for this one Redraw, which keeps texts of other redraws out of the
        // returned list.
        qxtest::TextRecorder recorder;
        m_pie.Redraw();
        return recorder.records;
    }
    // Returns the first record whose text matches exactly, or null. The pointer refers into the
    // caller's vector, so that vector must outlive it; do not pass a temporary and keep the
    // result.
    static const QxTextOutRecord* Find(const std::vector<QxTextOutRecord>& records, const char* text)
    {
        for (const QxTextOutRecord& r : records)
            if (r.text == text) return &r;
        return nullptr;
    }
    // Reads the memory DC that Redraw paints, so a Redraw must come first.
    COLORREF At(int x, int y) { return m_pie.m_MemDC.GetPixel(x, y); }

    CWnd m_parent;
    CPieChartWnd m_pie;
};

} // namespace

TEST_F(PieChartWnd, SharesAndTotals)
{
    EXPECT_EQ(m_pie.GetTotalShare(), 0.0) << "no slices";
    AddValues({1, 3});
    EXPECT_EQ(m_pie.m_Slices[1]->nIndex, 1);
    EXPECT_EQ(m_pie.m_Slices[1]->bShareGiven, 0);
    EXPECT_EQ(m_pie.GetTotalValue(), 4.0);
    // Two slices whose shares are still 0 give a total of 1, whereas an empty chart gives 0.
    EXPECT_EQ(m_pie.GetTotalShare(), 1.0) << "shares all 0";
    m_pie.SharesFromValues();
    EXPECT_EQ(m_pie.m_Slices[0]->dShare, 0.25);
    EXPECT_EQ(m_pie.m_Slices[1]->dShare, 0.75);

    m_pie.ClearSlices();
    // With 1 as the last argument the number is stored as a share and dValue stays 0. Normalizing
    // then divides by the sum: 2 / (2 + 6) = 0.25.
    m_pie.AddSlice(2, kRed, "a", 1);
    m_pie.AddSlice(6, kBlue, "b", 1);
    EXPECT_EQ(m_pie.m_Slices[0]->dValue, 0.0);
    m_pie.NormalizeShares();
    EXPECT_EQ(m_pie.m_Slices[0]->dShare, 0.25);
    // Sorting goes by nIndex in ascending order: "a" now has 5 and "b" still has 1, so "b" moves
    // to the front.
    m_pie.m_Slices[0]->nIndex = 5;
    m_pie.SortSlices();
    EXPECT_EQ(m_pie.m_Slices[0]->strLabel, "b");

    m_pie.ClearSlices();
    // A zero sum of values must leave the shares at 0, not turn them into NaN.
    AddValues({0, 0});
    m_pie.SharesFromValues();
    EXPECT_EQ(m_pie.m_Slices[0]->dShare, 0.0);
    EXPECT_EQ(m_pie.GetTotalShare(), 1.0);
}

TEST_F(PieChartWnd, ValuesSummingToOneAreSharesAndZeroValuesDrawNoWedge)
{
    Create(500, 300);
    AddValues({0.25, 0.75});
    m_pie.Layout(0, 1);
    m_pie.Redraw();
    EXPECT_EQ(m_pie.m_Slices[0]->dShare, 0.25);
    EXPECT_EQ(m_pie.m_Slices[1]->dShare, 0.75);
    // A quarter share spans a quarter of the full turn: 0.25 × 2π = π/2.
    EXPECT_DOUBLE_EQ(m_pie.m_Slices[0]->dEndAngle - m_pie.m_Slices[0]->dStartAngle, kPi / 2);

    m_pie.ClearSlices();
    AddValues({0, 0});
    m_pie.Redraw();
    const RECT pie = m_pie.GetPieRect(1);
    // Every third pixel in both directions is sampled; ASSERT stops at the first coloured one and
    // so avoids a flood of failures.
    for (int y = pie.top; y < pie.bottom; y += 3)
        for (int x = pie.left; x < pie.right; x += 3)
            ASSERT_EQ(At(x, y), kBack) << x << "," << y;
}

TEST_F(PieChartWnd, EllipsePointsAndPieRectangles)
{
    const RECT box{0, 0, 100, 100};
    // Angles start at the right and run counterclockwise, while y grows downwards. For π/4 the
    // offset is 50 × 0.7071 = 35.36, giving x = 85.36 and y = 14.64; the expected 85 and 15 show
    // rounding to the nearest pixel.
    const struct {
        double angle;
        POINT want;
    } points[] = {
        {0, {100, 50}}, {kPi / 2, {50, 0}}, {kPi, {0, 50}}, {3 * kPi / 2, {50, 100}}, {kPi / 4, {85, 15}}};
    for (const auto& p : points) {
        const POINT got = PointOnEllipse(p.angle, box);
        EXPECT_EQ(got.x, p.want.x) << p.angle;
        EXPECT_EQ(got.y, p.want.y) << p.angle;
    }

    m_pie.m_nPieX = 10;
    m_pie.m_nPieY = 20;
    m_pie.m_nPieWidth = m_pie.m_nPieHeight = 200;
    // All expected rectangles share the centre (110, 120). Flag 16 insets the flat pie by 30,
    // which is 15% of 200. Flag 1 insets it by 5, but only when the pie is exploded. In 3D the
    // height shrinks from 200 to 116 around the same centre.
    const struct {
        int exploded, threeD, flags;
        RECT want;
    } rects[] = {
        {0, 0, 0, {10, 20, 210, 220}},  {0, 0, 16, {40, 50, 180, 190}}, {1, 0, 1, {15, 25, 205, 215}},
        {0, 0, 1, {10, 20, 210, 220}},  {0, 1, 0, {10, 62, 210, 178}},  {0, 1, 16, {40, 80, 180, 160}},
        {1, 1, 17, {43, 81, 177, 159}},
    };
    for (const auto& r : rects) {
        m_pie.m_bExploded = r.exploded;
        m_pie.m_b3D = r.threeD;
        const RECT got = m_pie.GetPieRect(r.flags);
        EXPECT_TRUE(got == r.want) << r.exploded << r.threeD << " flags " << r.flags << ": " << Str(got);
    }
}

TEST_F(PieChartWnd, LegendBoxAndRows)
{
    Create(600, 400);
    // Both counts must fit the legend without grouping, hence the check that m_nOtherStart is -1.
    // Six is also the number of different colours, so each swatch can be told apart.
    for (int count : {2, 6}) {
        m_pie.ClearSlices();
        AddValues(std::vector<double>(count, 10.0));
        m_pie.Layout(0, 1);
        const std::vector<QxTextOutRecord> texts = RedrawTexts();
        ASSERT_EQ(m_pie.m_nOtherStart, -1);
        const stPieLegendLayout l = m_pie.LayoutLegend();
        ASSERT_GT(l.h, 0);
        int widest = 0;
        for (int i = 0; i < count; ++i) {
            CString label;
            label.Format("Slice %d", i + 1);
            const QxTextOutRecord* r = Find(texts, label);
            ASSERT_NE(r, nullptr) << label.GetString();
            RECT swatch, cell, value;
            l.GetRow(i, &swatch, &cell, &value);
            EXPECT_TRUE(r->rect == cell) << count << " row " << i << ": " << Str(r->rect);
            EXPECT_EQ(r->format, static_cast<UINT>(DT_EXPANDTABS));
            widest = std::max<int>(widest, r->bounds.right - r->bounds.left);
            EXPECT_EQ(At((swatch.left + swatch.right) / 2, (swatch.top + swatch.bottom) / 2),
                      m_pie.m_Slices[i]->crColor);
            EXPECT_EQ(At(swatch.left, swatch.top + 5), GetSysColor(COLOR_3DSHADOW)) << "sunken edge";
        }
        EXPECT_EQ(l.W, widest);
        // The name cell starts at h + 10 and is h + W + 7 wide; the value column starts 5 before
        // its end. With h = 16 and W = 50 the cell runs from 26 to 99 and the value starts at 94.
        EXPECT_EQ(l.nRows, count);
        // "Slice n" and "10.00" are measured too; "100.00%" is the widest value.
        EXPECT_EQ(l.box.right - l.box.left, 2 * l.h + l.W + 14 + l.V + 5);
        // The first row starts 5 below the top and each row takes h + 4, so row 1 starts at h + 9.
        EXPECT_EQ(l.box.bottom - l.box.top, (l.h + 4) * count + 5);
        EXPECT_EQ(l.box.left, m_pie.m_nPieX + static_cast<int>(1.1 * m_pie.m_nPieWidth));
        EXPECT_EQ(l.box.top, m_pie.m_nPieY + (m_pie.m_nPieWidth - l.h * count) / 2);
        RECT swatch, cell, value;
        l.GetRow(1, &swatch, &cell, &value);
        EXPECT_TRUE(swatch == (RECT{l.box.left + 5, l.box.top + l.h + 9, l.box.left + 5 + l.h,
                                    l.box.top + 2 * l.h + 9}));
        EXPECT_EQ(cell.left, l.box.left + l.h + 10);
        EXPECT_EQ(cell.right - cell.left, l.h + l.W + 7);
        EXPECT_EQ(value.left, cell.right - 5);
        EXPECT_EQ(value.right - value.left, l.V);
        // All rows show the same value, so this is the first row's record.
        const QxTextOutRecord* v = Find(texts, "10.00");
        ASSERT_NE(v, nullptr);
        EXPECT_NE(v->format & DT_RIGHT, 0u);
        EXPECT_EQ(At(l.box.left, l.box.top + 5), GetSysColor(COLOR_3DLIGHT)) << "raised edge";
    }
}

TEST_F(PieChartWnd, ALegendTallerThanThePieGroupsTheRestAsOther)
{
    Create(600, 150);
    AddValues(std::vector<double>(12, 5.0));
    m_pie.SharesFromValues();
    m_pie.Layout(0, 1);
    const std::vector<QxTextOutRecord> texts = RedrawTexts();
    // The index of the first grouped slice is also the number of slices with a row of their own.
    // If it were 4, "Other..." would stand in row 4 with a share of 8/12 and a value of 40.
    const int rows = m_pie.m_nOtherStart;
    ASSERT_GT(rows, 0);
    ASSERT_LT(rows, 12);
    EXPECT_DOUBLE_EQ(m_pie.m_Other.dShare, (12 - rows) / 12.0);
    EXPECT_DOUBLE_EQ(m_pie.m_Other.dValue, (12 - rows) * 5.0);
    EXPECT_DOUBLE_EQ(m_pie.m_Other.dStartAngle, m_pie.m_Slices[rows - 1]->dEndAngle);
    // The grouped slice has to close the circle: it begins where the last separate slice ends and
    // stops one full turn after the start angle.
    EXPECT_DOUBLE_EQ(m_pie.m_Other.dEndAngle, m_pie.m_dStartAngle + 2 * kPi);
    const QxTextOutRecord* other = Find(texts, "Other...");
    ASSERT_NE(other, nullptr);
    const stPieLegendLayout l = m_pie.LayoutLegend();
    RECT cell;
    l.GetRow(rows, nullptr, &cell, nullptr);
    EXPECT_TRUE(other->rect == cell) << Str(other->rect);
    CString hidden;
    // Labels count from 1, so this names the first slice that went into the group.
    hidden.Format("Slice %d", rows + 1);
    EXPECT_EQ(Find(texts, hidden), nullptr);
}

TEST_F(PieChartWnd, ALabelWiderThanItsChordIsLeftOut)
{
    Create(500, 300);
    // For a radius r, the chord of a 3% slice is 2r × sin(0.03π), about 0.19r, against 2r for the
    // half. Only the small one is too narrow for its text.
    m_pie.AddSlice(0.5, kRed, "half", 1);
    m_pie.AddSlice(0.47, kBlue, "most", 1);
    m_pie.AddSlice(0.03, kRed, "small", 1);
    m_pie.Layout(0, 1);
    const std::vector<QxTextOutRecord> texts = RedrawTexts();
    int big = 0, small = 0;
    for (const QxTextOutRecord& r : texts) {
        big += r.text == "50.00%";
        small += r.text == "3.00%";
    }
    EXPECT_EQ(big, 1 + 12 + 1) << "the legend's value, the halo's copies and the text";
    EXPECT_EQ(small, 1) << "only the legend's value";
}

TEST_F(PieChartWnd, TitleLinesAreCentredBelowTheTop)
{
    Create(500, 300);
    AddValues({1, 1});
    m_pie.m_strTitle = "Allocation\nby sector";
    // The title must be set before this call; the first argument is 1 here, and the pie then
    // starts at y = 45.
    m_pie.Layout(1, 1);
    EXPECT_EQ(m_pie.m_nPieY, 45);
    const std::vector<QxTextOutRecord> texts = RedrawTexts();
    const QxTextOutRecord* first = Find(texts, "Allocation");
    const QxTextOutRecord* second = Find(texts, "by sector");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->bounds.top, 15);
    EXPECT_GT(second->bounds.top, first->bounds.top);
    // 250 is half the window's width. The tolerance of 1 allows for whole-pixel text bounds.
    EXPECT_NEAR((first->bounds.left + first->bounds.right) / 2.0, 250, 1);
    EXPECT_NEAR((second->bounds.left + second->bounds.right) / 2.0, 250, 1);
    EXPECT_EQ(first->color, RGB(127, 0, 0));

    m_pie.m_strTitle.Empty();
    const std::vector<QxTextOutRecord> none = RedrawTexts();
    EXPECT_EQ(Find(none, "Allocation"), nullptr);
}

TEST_F(PieChartWnd, SideLayersAreTheSliceColourDarkened)
{
    Create(500, 300);
    // One slice with the whole share makes the face a single colour, so no slice border can fall
    // on the sampled points.
    m_pie.AddSlice(1.0, kRed, "all", 1);
    m_pie.m_b3D = 1;
    m_pie.Layout(0, 1);
    m_pie.Redraw();
    RECT face = m_pie.GetPieRect(1);
    face.top += 1; // the last pass is one pixel below the pie's place
    face.bottom += 1;
    // The ellipse reaches lowest at its horizontal middle. There, 8 pixels below the face is still
    // the side, and 30 below is already background.
    const int cx = (face.left + face.right) / 2;
    EXPECT_EQ(At(cx, (face.top + face.bottom) / 2), kRed);
    EXPECT_EQ(At(cx, face.bottom + 8), BlendColors(kRed, RGB(0, 0, 0), 0.35));
    EXPECT_EQ(At(cx, face.bottom + 30), kBack);
}

TEST_F(PieChartWnd, ANarrowWindowDrawsNoWedgeButItsLegend)
{
    Create(60, 200);
    AddValues({1, 1});
    m_pie.Layout(0, 1);
    EXPECT_LT(m_pie.m_nPieWidth, 1);
    const std::vector<QxTextOutRecord> texts = RedrawTexts();
    // No room for a row either: the legend holds only "Other...".
    EXPECT_NE(Find(texts, "Other..."), nullptr);
    // Each slice has a share of 1/2, so this text would appear if either had a legend row or a
    // labelled wedge.
    EXPECT_EQ(Find(texts, "50.00%"), nullptr);
    // Red is the first slice's colour, so a red pixel would betray a wedge or a swatch of its own.
    for (int y = 0; y < 200; y += 2)
        for (int x = 0; x < 60; x += 2)
            ASSERT_NE(At(x, y), kRed) << x << "," << y;
}
