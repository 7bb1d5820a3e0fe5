/*
 * Checks the 3D drawing context by its numbers and by its pixels. Surface3D attaches a CDC3D to a
 * memory canvas; a test sets the angles and axes range, draws, and then reads projected points,
 * build counters, recorded text or canvas colours. The options that shape a drawing, such as tick
 * counts and the margin divisor, are set before the range or the drawing call that uses them.
 */
#include "servers/zevaadvviews/DC3D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/gui/tests/OffscreenApplication.h"

namespace {

// An unusual colour, so a pixel that still has it was not drawn on.
constexpr COLORREF kBackground = RGB(10, 20, 30);
const RECT kOutput{0, 0, 451, 370};

// A 3D context drawing into a memory canvas of the output's size.
struct Surface3D {
    // Declared before dc, so the canvas is built first and destroyed last, and its DC outlives the
    // context attached to it.
    qxtest::MemoryCanvas canvas;
    CDC3D dc;
    explicit Surface3D(int width = 451, int height = 370) : canvas(width, height, kBackground)
    {
        dc.Attach(canvas.dc());
    }
    // The canvas owns the handle, so it is taken back before the destructor of dc could delete it.
    ~Surface3D() { dc.Detach(); }
    // The weights view's frame: X 1 … 10, Y 0 … 256, Z 1 … 5.
    void SetBox(const RECT& output = kOutput)
    {
        // The pixel values expected in the projection and plot rectangle tests hold for these
        // angles and this range.
        dc.SetViewAngles(-30, 30);
        dc.SetAxesRange(1, 10, 0, 256, 1, 5, &output);
    }
};

// Compares channel by channel, so a large error in one colour cannot be hidden by the other two.
bool Near(COLORREF a, COLORREF b, int tolerance)
{
    return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance &&
           std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
           std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

// A row of constant height and depth with x counting from 1: FlatRow(128, 3) runs from (1, 128, 3)
// to (10, 128, 3).
std::vector<C3DPoint> FlatRow(double y, double z, int columns = 10)
{
    std::vector<C3DPoint> row;
    for (int j = 1; j <= columns; ++j)
        row.emplace_back(j, y, z);
    return row;
}

} // namespace

// All eight corners are covered. Raising Y from 0 to 256 moves a point up by about 166 pixels, and
// one corner lands at y = -12, so Project must not clip to the output.
TEST(DC3DTest, ProjectsTheBoxCornersAtTheDefaultAngles)
{
    struct Corner {
        double x, y, z;
        LONG px, py;
    };
    const Corner corners[] = {
        {1, 0, 1, 144, 257},  {1, 0, 5, 305, 154},  {1, 256, 1, 144, 90},   {1, 256, 5, 305, -12},
        {10, 0, 1, 305, 359}, {10, 0, 5, 488, 257}, {10, 256, 1, 305, 194}, {10, 256, 5, 488, 90},
    };
    Surface3D s;
    s.SetBox();
    for (const Corner& c : corners) {
        const POINT p = s.dc.Project({c.x, c.y, c.z});
        EXPECT_EQ(p.x, c.px) << c.x << "," << c.y << "," << c.z;
        EXPECT_EQ(p.y, c.py) << c.x << "," << c.y << "," << c.z;
    }
}

TEST(DC3DTest, PlotRectangleFollowsTheMarginDivisor)
{
    struct Case {
        double divisor;
        RECT plot;
    };
    // Divisor 10 gives a plot of 564 by 499 pixels and -40 one of 423 by 339; both reach beyond
    // the 451 by 370 output.
    const Case cases[] = {{10.0, {144, -76, 708, 423}}, {-40.0, {89, 49, 512, 388}}};
    for (const Case& c : cases) {
        Surface3D s;
        s.dc.m_dMarginDivisor = c.divisor;
        s.SetBox();
        const RECT& r = s.dc.GetPlotRect();
        EXPECT_EQ(r.left, c.plot.left) << c.divisor;
        EXPECT_EQ(r.top, c.plot.top) << c.divisor;
        EXPECT_EQ(r.right, c.plot.right) << c.divisor;
        EXPECT_EQ(r.bottom, c.plot.bottom) << c.divisor;
    }
}

TEST(DC3DTest, NewViewAnglesAloneRebuildTheFonts)
{
    CDC3D dc;
    const int built = dc.GetFontBuildCount();
    dc.SetViewAngles(-30, 30);
    // These are the angles the context starts with, so setting them again must not rebuild the
    // fonts.
    EXPECT_EQ(dc.GetFontBuildCount(), built);
    dc.SetViewAngles(-20, 35.5);
    EXPECT_EQ(dc.GetFontBuildCount(), built + 1);
    LOGFONT xTitle{}, zTitle{}, vertical{};
    dc.GetLabelFont(1)->GetLogFont(&xTitle);
    dc.GetLabelFont(2)->GetLogFont(&zTitle);
    dc.GetLabelFont(0)->GetLogFont(&vertical);
    // Windows counts escapement in tenths of a degree: -20 becomes -200, 35.5 becomes 355, and the
    // upright title has 900.
    EXPECT_EQ(xTitle.lfEscapement, -200);
    EXPECT_EQ(zTitle.lfEscapement, 355);
    EXPECT_EQ(vertical.lfEscapement, 900);
    EXPECT_EQ(xTitle.lfHeight, -9); // 7 pt at 96 DPI
    EXPECT_EQ(xTitle.lfWidth, 5);
}

TEST(DC3DTest, PolylineOfFewerThanTwoPointsDrawsNothing)
{
    Surface3D s;
    s.SetBox();
    s.dc.m_bGradientMode = TRUE;
    const std::vector<C3DPoint> row = FlatRow(128, 3);
    EXPECT_FALSE(s.dc.Polyline3D(row.data(), 0));
    EXPECT_FALSE(s.dc.Polyline3D(row.data(), 1));
    // The refusal has to come before any gradient plane is built, since a plane is costly and
    // would serve no line here.
    EXPECT_EQ(s.dc.GetGradientBuildCount(), 0);
    const POINT p = s.dc.Project(row[0]);
    EXPECT_EQ(s.canvas.at(p.x, p.y), kBackground);
}

TEST(DC3DTest, GradientPlaneIsCachedByDepth)
{
    Surface3D s;
    s.SetBox();
    s.dc.m_bGradientMode = TRUE;
    // The depth -1 lies outside the box, whose Z runs from 1 to 5, and is replaced by the minimum.
    s.dc.BuildGradientPlane(-1, s.dc.m_crGradientTop, s.dc.m_crGradientBottom);
    EXPECT_EQ(s.dc.m_dPlaneDepth, 1.0); // Z minimum
    EXPECT_EQ(s.dc.GetGradientBuildCount(), 1);

    const std::vector<C3DPoint> back = FlatRow(100, 4), front = FlatRow(150, 2);
    ASSERT_TRUE(s.dc.Polyline3D(back.data(), 10));
    ASSERT_TRUE(s.dc.Polyline3D(back.data(), 10));
    // The first row at depth 4 raises the count from 1 to 2, and the second one reuses that plane.
    // The row at depth 2 then needs a third build.
    EXPECT_EQ(s.dc.GetGradientBuildCount(), 2);
    ASSERT_TRUE(s.dc.Polyline3D(front.data(), 10));
    EXPECT_EQ(s.dc.GetGradientBuildCount(), 3);
}

TEST(DC3DTest, ReversedIntegerZLabelsCountDown)
{
    Surface3D s;
    s.dc.m_nZTicks = 5;
    s.dc.m_bReverseZLabels = TRUE;
    s.dc.m_bIntegerLabels = TRUE;
    s.SetBox();
    qxtest::TextRecorder recorder;
    s.dc.DrawAxisLabels();
    ASSERT_GE(recorder.records.size(), 5u);
    // The Z ticks come last, from Z minimum up.
    const size_t first = recorder.records.size() - 5;
    // Five ticks over Z 1 to 5 fall on whole numbers, so the reversed labels are exactly 5 down to
    // 1.
    const char* expected[] = {"5", "4", "3", "2", "1"};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(recorder.records[first + i].text, expected[i]);
}

TEST(DC3DTest, LabelFormatsAndOrder)
{
    Surface3D s;
    s.dc.m_nXTicks = 2;
    s.dc.m_nYTicks = 3;
    s.dc.m_nZTicks = 1; // one tick: at the minimum
    s.SetBox();
    qxtest::TextRecorder recorder;
    s.dc.DrawAxisLabels();
    std::vector<CString> texts;
    for (const QxTextOutRecord& r : recorder.records)
        texts.push_back(r.text);
    // For each axis the title comes before its ticks. X and Y values are padded to five
    // characters, while the Z value is not.
    const std::vector<CString> expected = {"X", "  1.0", " 10.0", "Y", "  0.0", "128.0", "256.0", "Z", "1.0"};
    EXPECT_EQ(texts, expected);
    for (const QxTextOutRecord& r : recorder.records)
        EXPECT_EQ(r.color, s.dc.m_crText);
    // Drawing the labels may change the alignment, but it must be back at 0 afterwards or later
    // text would be misplaced.
    EXPECT_EQ(s.dc.GetTextAlign(), 0u); // restored
}

TEST(DC3DTest, GradientRowTakesThePlaneColourAtItsHeight)
{
    struct Case {
        double y;
        COLORREF expected;
    };
    // Top green, bottom red 245; the plane overhangs the box by 2 pixels at each end.
    const Case cases[] = {{256, RGB(0, 255, 0)}, {0, RGB(245, 0, 0)}, {128, RGB(122, 128, 0)}};
    // At height 128, half of 256, the colour is halfway between the ends: red 122 of 245 and green
    // 128 of 255. The tolerance of 5 absorbs the shift caused by the overhang.
    for (const Case& c : cases) {
        Surface3D s;
        s.dc.SetAxesRange(1, 200, 0, 256, 1, 50, &kOutput); // a weights grid's frame
        s.dc.m_bGradientMode = TRUE;
        std::vector<C3DPoint> row;
        for (int j = 1; j <= 200; ++j)
            row.emplace_back(j, c.y, 25);
        ASSERT_TRUE(s.dc.Polyline3D(row.data(), 200));
        const POINT on = s.dc.Project({100, c.y, 25});
        EXPECT_TRUE(Near(s.canvas.at(on.x, on.y), c.expected, 5))
            << c.y << ": " << std::hex << s.canvas.at(on.x, on.y);
        // Twelve pixels above and below the row must be untouched: the plane shows through the
        // line and does not fill the area around it.
        EXPECT_EQ(s.canvas.at(on.x, on.y - 12), kBackground) << c.y;
        EXPECT_EQ(s.canvas.at(on.x, on.y + 12), kBackground) << c.y;
    }
}

TEST(DC3DTest, ClippedPlaneDrawsTheSameImageAsTheWholeSurface)
{
    Surface3D clipped, whole;
    // This surface works without the clip and serves as the reference for the other.
    whole.dc.SetClipToPlane(FALSE);
    const int columns = 30, rows = 12;
    for (Surface3D* s : {&clipped, &whole}) {
        s->dc.m_bGradientMode = TRUE;
        s->dc.m_bFillFloor = s->dc.m_bFillWalls = TRUE;
        s->dc.SetViewAngles(-20, 30);
        s->dc.SetAxesRange(1, columns, 0, 256, 1, rows, &kOutput);
        s->dc.DrawBox();
        std::vector<C3DPoint> row(columns);
        for (int r = 0; r < rows; ++r) {
            // Heights stay between 8 and 248, inside the box, and depth runs from 12 down to 1, so
            // later rows overlap earlier ones.
            for (int j = 1; j <= columns; ++j)
                row[j - 1].Set(j, 128 + 120 * std::sin(j * 0.4 + r * 0.7), rows - r);
            s->dc.Polyline3D(row.data(), columns);
        }
    }
    int differing = 0, drawn = 0;
    for (int y = 0; y < kOutput.bottom; ++y)
        for (int x = 0; x < kOutput.right; ++x) {
            if (clipped.canvas.at(x, y) != whole.canvas.at(x, y)) ++differing;
            if (whole.canvas.at(x, y) != kBackground) ++drawn;
        }
    EXPECT_EQ(differing, 0);
    // Two blank canvases would also match, so a minimum of drawn pixels is required.
    EXPECT_GT(drawn, 10000);
}

TEST(DC3DTest, DegenerateRangesStillProject)
{
    Surface3D s;
    s.dc.SetAxesRange(1, 1, 0, 256, 1, 1, &kOutput); // one column, one row
    EXPECT_GT(s.dc.GetDepthScale(), 0);
    // The point at 2 lies outside the range of 1 to 1. Its different pixel shows that an empty
    // range still gets a scale other than zero.
    const POINT a = s.dc.Project({1, 0, 1}), b = s.dc.Project({2, 256, 2});
    EXPECT_NE(a.x, b.x);
    EXPECT_NE(a.y, b.y);

    Surface3D empty;
    // With an output of no size, the polyline reports FALSE, and the box and labels must return
    // without dividing by zero or writing text.
    const RECT none{0, 0, 0, 0};
    empty.dc.SetAxesRange(1, 10, 0, 256, 1, 5, &none);
    const std::vector<C3DPoint> row = FlatRow(128, 3);
    EXPECT_FALSE(empty.dc.Polyline3D(row.data(), 10));
    empty.dc.DrawBox();
    qxtest::TextRecorder recorder;
    empty.dc.DrawAxisLabels();
    EXPECT_TRUE(recorder.records.empty());
}
