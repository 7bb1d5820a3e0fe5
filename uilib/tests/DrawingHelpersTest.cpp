/*
 * Checks the helpers for borders, outlined and shadowed text, chart axes, gradients and memory DCs
 * by drawing on a memory canvas and reading the result back. Pixels are compared one by one or as
 * row and column strings in which # marks the colour asked for. Labels are caught by a recorder,
 * which must exist before the drawing call and keeps its records in drawing order. Expected
 * positions are worked out from the plot rectangle, whose sides are chosen so that the label steps
 * come out as whole pixels.
 */
#include "uilib/DrawingHelpers.h"

#include <gtest/gtest.h>

#include <vector>

#include "foundation/base/SafeArray.h"
#include "platform/core/Time.h"
#include "platform/gui/TextOutHook.h"
#include "platform/gui/tests/OffscreenApplication.h"

using Recorder = qxtest::TextRecorder;

namespace {

const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kRed = RGB(255, 0, 0);

// Keeps a canvas together with the MFC wrapper of its DC. The canvas must be declared first,
// because dc is initialised from it. The destructor body runs before the members go, so the
// wrapper is dropped while the handle still exists. Dropping covers all temporary wrappers, so no
// other Canvas may be used after one has been destroyed.
struct Canvas {
    qxtest::MemoryCanvas canvas;
    CDC* dc;
    Canvas(int w, int h) : canvas(w, h), dc(CDC::FromHandle(canvas.dc())) {}
    ~Canvas() { CDC::DeleteTempMap(); }
};

// The vertical centre of each recorded label box, relative to y0.
std::vector<int> Centres(const std::vector<QxTextOutRecord>& records, int y0)
{
    // Halving an integer sum can drop half a pixel, so the callers allow a difference of one.
    std::vector<int> out;
    for (const auto& r : records)
        out.push_back((r.bounds.top + r.bounds.bottom) / 2 - y0);
    return out;
}

} // namespace

TEST(DrawingHelpersTest, SolidBorderRingIncludesRightAndBottom)
{
    Canvas c(14, 14);
    // Unlike a GDI fill, the border includes the right and bottom coordinates: it runs from 2 to
    // 12, which is 11 pixels, and its width of 2 grows inward.
    DrawBorder(c.dc, CRect(2, 2, 12, 12), PS_SOLID, kRed, 2);
    EXPECT_EQ(c.canvas.Row(2, kRed), "..###########.");
    EXPECT_EQ(c.canvas.Row(3, kRed), "..###########.");
    EXPECT_EQ(c.canvas.Row(4, kRed), "..##.......##.");
    EXPECT_EQ(c.canvas.Row(10, kRed), "..##.......##.");
    EXPECT_EQ(c.canvas.Row(11, kRed), "..###########.");
    EXPECT_EQ(c.canvas.Row(12, kRed), "..###########.");
    EXPECT_EQ(c.canvas.Row(13, kRed), "..............");
    // The clip is back: a fill afterwards reaches the centre.
    CBrush brush(RGB(0, 0, 255));
    CRect all(0, 0, 14, 14);
    c.dc->FillRect(&all, &brush);
    EXPECT_EQ(c.canvas.at(7, 7), RGB(0, 0, 255));
    Canvas empty(6, 6);
    // Width zero means no border, not the one-pixel line that a GDI pen of width zero draws.
    DrawBorder(empty.dc, CRect(1, 1, 5, 5), PS_SOLID, kRed, 0);
    for (int y = 0; y < 6; ++y)
        EXPECT_EQ(empty.canvas.Row(y, kRed), "......");
}

TEST(DrawingHelpersTest, StyledBorderMeetsOnTheDiagonals)
{
    Canvas c(24, 14);
    DrawBorder(c.dc, CRect(1, 1, 21, 11), PS_DOT, kRed, 3);
    // Every inked pixel lies inside the frame width of its edge.
    int inked = 0;
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 24; ++x) {
            if (c.canvas.at(x, y) != kRed) continue;
            ++inked;
            // A width of 3 on a border from 1 to 21 across and 1 to 11 down covers columns 1 to 3
            // and 19 to 21, and rows 1 to 3 and 9 to 11.
            const bool nearEdge = x <= 3 || x >= 19 || y <= 3 || y >= 9;
            EXPECT_TRUE(nearEdge) << x << "," << y;
            EXPECT_TRUE(x >= 1 && x <= 21 && y >= 1 && y <= 11) << x << "," << y;
        }
    // The exact dot pattern is left open. This lower bound keeps the test from passing when little
    // or nothing is drawn.
    EXPECT_GT(inked, 40);
}

TEST(DrawingHelpersTest, OutlineRingsTheTextEightTimes)
{
    Canvas c(100, 30);
    Recorder recorder;
    DrawTextOutline(c.dc, "Hi", CRect(20, 5, 90, 25), 1, kRed, DT_SINGLELINE);
    ASSERT_EQ(recorder.records.size(), 8u);
    std::vector<std::pair<int, int>> offsets;
    for (const auto& r : recorder.records)
        offsets.emplace_back(r.rect.left - 20, r.rect.top - 5);
    // The copies go clockwise from the upper left. Offset (0, 0) is not among them, so the text
    // itself is left to the caller.
    const std::vector<std::pair<int, int>> expected = {{-1, -1}, {0, -1}, {1, -1}, {1, 0},
                                                       {1, 1},   {0, 1},  {-1, 1}, {-1, 0}};
    EXPECT_EQ(offsets, expected);
    EXPECT_EQ(recorder.records[0].color, kRed);
    EXPECT_EQ(c.dc->GetBkMode(), OPAQUE); // restored
    recorder.records.clear();
    // At distance zero the eight copies would all fall on the text itself, and none is drawn.
    DrawTextOutline(c.dc, "Hi", CRect(20, 5, 90, 25), 0, kRed, DT_SINGLELINE);
    EXPECT_TRUE(recorder.records.empty());
}

TEST(DrawingHelpersTest, ShadowDirections)
{
    struct Case {
        UINT flags;
        int dx, dy;
    };
    // A diagonal can be given as two flags together, as in the first and third case, or as one
    // value, as in the second and fourth. Without flags there is no shadow.
    const Case cases[] = {{1 | 8, 1, -1}, {16, -1, -1}, {4 | 2, -1, 1}, {128, 1, 1}, {0, 0, 0}};
    for (const Case& k : cases) {
        Canvas c(60, 30);
        Recorder recorder;
        DrawTextShadow(c.dc, "S", CRect(20, 10, 50, 25), 3, kRed, k.flags, DT_SINGLELINE);
        // Every case with a direction moves sideways, so a zero dx singles out the one without
        // flags.
        if (!k.dx) {
            EXPECT_TRUE(recorder.records.empty());
            continue;
        }
        // Depth 3 gives three copies, each a pixel further out, the nearest first: for flag 16
        // they start at (19, 9), (18, 8) and (17, 7).
        ASSERT_EQ(recorder.records.size(), 3u) << k.flags;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(recorder.records[static_cast<size_t>(i)].rect.left, 20 + k.dx * (i + 1));
            EXPECT_EQ(recorder.records[static_cast<size_t>(i)].rect.top, 10 + k.dy * (i + 1));
        }
    }
}

TEST(DrawingHelpersTest, LinearYAxisLabels)
{
    Canvas c(300, 260);
    Recorder recorder;
    stGraphAxis axis(1);
    // An axis that is drawn directly takes its maximum as the first bound and its minimum as the
    // second.
    axis.RangeFirst = 20;
    axis.RangeSecond = 10;
    // The number counts labels, not the gaps between them: five labels leave four gaps of 2.5 in
    // value and 200 / 4 = 50 pixels in height.
    axis.Divisions = 5;
    axis.ShowGrid = 0;
    DrawGraphYAxis(c.dc, 80, 20, 280, 220, axis);
    ASSERT_EQ(recorder.records.size(), 5u);
    const char* texts[] = {"20.00", "17.50", "15.00", "12.50", "10.00"};
    const std::vector<int> centres = Centres(recorder.records, 20);
    const int offsets[] = {0, 50, 100, 150, 200};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(recorder.records[i].text, texts[i]);
        EXPECT_LE(std::abs(centres[i] - offsets[i]), 1) << i;
        EXPECT_EQ(recorder.records[i].bounds.right, 80 - 6); // right-aligned before the axis
        EXPECT_EQ(recorder.records[i].format & DT_RIGHT, DT_RIGHT);
    }
    // The call writes the space taken by the labels back into the axis. From top to bottom it
    // matches the plot.
    EXPECT_EQ(axis.LabelExtent.top, 20);
    EXPECT_EQ(axis.LabelExtent.bottom, 220);
    // Ticks: four pixels right of the cell, at each label's height.
    EXPECT_EQ(c.canvas.at(75, 70), kWhite);
    EXPECT_EQ(c.canvas.at(76, 70), RGB(0, 0, 0));
    EXPECT_EQ(c.canvas.at(79, 70), RGB(0, 0, 0));
    EXPECT_EQ(c.canvas.at(80, 70), kWhite);
}

TEST(DrawingHelpersTest, LogYAxisLabels)
{
    Canvas c(300, 260);
    Recorder recorder;
    stGraphAxis axis(1);
    axis.RangeFirst = 100;
    axis.RangeSecond = 1;
    axis.Divisions = 5;
    axis.Logarithmic = 1;
    axis.ShowLabels = 1;
    axis.ShowTicks = 1;
    axis.ShowGrid = 1;
    axis.GridPenStyle = PS_SOLID;
    axis.GridColor = kRed;
    DrawGraphYAxis(c.dc, 80, 20, 280, 220, axis);
    ASSERT_EQ(recorder.records.size(), 5u);
    // The values stay evenly spaced, (100 - 1) / 4 = 24.75 apart. Only the heights follow the
    // logarithmic scale, with gaps of 35, 49, 55 and 61 pixels from the top instead of 50 each.
    const char* texts[] = {"100.00", "75.25", "50.50", "25.75", "1.00"};
    const int offsets[] = {0, 35, 84, 139, 200};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(recorder.records[i].text, texts[i]);
    // Grid lines at the label heights, except on the plot's own edges.
    for (size_t i = 1; i < 4; ++i) {
        EXPECT_EQ(c.canvas.at(150, 20 + offsets[i]), kRed) << i;
        // The row below is still white, so the grid line is one pixel thick.
        EXPECT_EQ(c.canvas.at(150, 21 + offsets[i]), kWhite) << i;
    }
    EXPECT_EQ(c.canvas.at(150, 20), kWhite);
    EXPECT_EQ(c.canvas.at(150, 220), kWhite);
    // A log axis whose maximum is 1 or less is drawn linearly.
    Recorder flat;
    stGraphAxis small(1);
    small.RangeFirst = 1;
    small.RangeSecond = 0;
    small.Divisions = 3;
    small.Logarithmic = 1;
    DrawGraphYAxis(c.dc, 80, 20, 280, 220, small);
    ASSERT_EQ(flat.records.size(), 3u);
    const std::vector<int> centres = Centres(flat.records, 20);
    // The middle one of three labels sits at half of the 200 pixels, which is its linear place.
    EXPECT_LE(std::abs(centres[1] - 100), 1);
}

TEST(DrawingHelpersTest, YAxisLabelsRightOfThePlot)
{
    // Wider than the canvas of the other y axis tests, to leave room for labels to the right of x
    // = 280.
    Canvas c(400, 260);
    for (double minimum : {10.0, -10.0}) {
        Recorder recorder;
        stGraphAxis axis(1);
        axis.RangeFirst = 200;
        axis.RangeSecond = minimum;
        axis.Divisions = 3;
        // This side puts the labels after the right edge of the plot, so their left ends are what
        // gets checked.
        axis.LabelSide = 3;
        DrawGraphYAxis(c.dc, 80, 20, 280, 220, axis);
        ASSERT_EQ(recorder.records.size(), 3u);
        // The widest label ("200.00") starts 6 pixels after the axis area, 12 with a negative minimum.
        EXPECT_EQ(recorder.records[0].bounds.left, 280 + (minimum < 0 ? 12 : 6)) << minimum;
    }
}

TEST(DrawingHelpersTest, XAxisNumericAndDateLabels)
{
    Canvas c(300, 260);
    {
        Recorder recorder;
        stGraphAxis axis(0);
        axis.RangeFirst = 20;
        axis.RangeSecond = 10;
        axis.Divisions = 5;
        axis.GridPenStyle = PS_SOLID;
        axis.GridColor = kRed;
        DrawGraphXAxis(c.dc, 20, 20, 220, 200, axis);
        ASSERT_EQ(recorder.records.size(), 5u);
        // Along the x axis the minimum comes first, at the left edge, so the order is the reverse
        // of the y axis. The labels are 50 pixels apart, centred on x = 20, 70, 120, 170 and 220.
        const char* texts[] = {"10.00", "12.50", "15.00", "17.50", "20.00"};
        for (size_t i = 0; i < 5; ++i) {
            EXPECT_EQ(recorder.records[i].text, texts[i]);
            const RECT& b = recorder.records[i].bounds;
            EXPECT_LE(std::abs((b.left + b.right) / 2 - (20 + 50 * static_cast<int>(i))), 2) << i;
            EXPECT_GE(b.top, 200);
        }
        // The grid line at the very left edge is skipped; the inner ones are drawn.
        EXPECT_EQ(c.canvas.at(20, 100), kWhite);
        EXPECT_EQ(c.canvas.at(220, 100), kWhite);
        // The second label's line is due near x = 70. Counting red pixels in columns 60 to 79
        // leaves room for rounding but still demands exactly one line, one pixel wide.
        int innerGrid = 0;
        for (int x = 60; x < 80; ++x)
            innerGrid += c.canvas.at(x, 100) == kRed;
        EXPECT_EQ(innerGrid, 1);
    }
    {
        Recorder recorder;
        __int64 times[11];
        for (int i = 0; i < 11; ++i)
            times[i] = 1000000000 + 86400LL * i;
        stGraphAxis axis(0);
        axis.Times = times;
        axis.TimeCount = 11;
        axis.TimesShown = 3;
        axis.TimeFormat = "%d";
        DrawGraphXAxis(c.dc, 20, 20, 220, 200, axis);
        ASSERT_EQ(recorder.records.size(), 3u);
        // Three labels over eleven dates leave two gaps of (11 - 1) / 2 = 5 dates, so the first
        // and the last date are both labelled.
        const int days[] = {0, 5, 10};
        // The expected text goes through CTime as well, so the test doesn't depend on the local
        // time zone.
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(recorder.records[i].text, CTime(times[days[i]]).Format("%d")) << i;
    }
}

TEST(DrawingHelpersTest, ChartFrameNormalisesAndDrawsBothAxes)
{
    Canvas c(300, 260);
    Recorder recorder;
    stGraphFrame frame;
    frame.Rect = RECT{10, 10, 290, 250};
    frame.Margins = RECT{60, 10, 10, 40};
    frame.BorderColor = kRed;
    frame.Axes[1].RangeFirst = 1; // given as (minimum, maximum)
    frame.Axes[1].RangeSecond = 5;
    frame.Axes[1].Divisions = 2;
    frame.Axes[0].RangeFirst = 0;
    frame.Axes[0].RangeSecond = 4;
    frame.Axes[0].Divisions = 2;
    frame.Axes[0].TimesShown = -1;
    // The frame is changed by the call: y bounds given in the wrong order are swapped so that the
    // maximum comes first, and a negative number of dates becomes 0, which leaves the x axis with
    // numeric labels.
    DrawChartFrame(c.dc, frame);
    EXPECT_EQ(frame.Axes[1].RangeFirst, 5);
    EXPECT_EQ(frame.Axes[0].TimesShown, 0);
    ASSERT_EQ(recorder.records.size(), 4u);
    EXPECT_EQ(recorder.records[0].text, "5.00"); // the y axis first, from the top
    EXPECT_EQ(recorder.records[2].text, "0.00"); // then the x axis
    // The border rings the frame rectangle grown by one pixel.
    c.canvas.Save("chartframe");
    EXPECT_EQ(c.canvas.at(9, 100), kRed);
    EXPECT_EQ(c.canvas.at(291, 100), kRed);
    EXPECT_EQ(c.canvas.at(290, 100), kWhite);
    EXPECT_EQ(c.canvas.at(11, 100), kWhite);
}

TEST(DrawingHelpersTest, GradientsLinesAndMemoryDc)
{
    Canvas c(20, 20);
    FillGradientRect(c.dc, CRect(0, 0, 10, 10), kRed, RGB(0, 0, 255), GRADIENT_FILL_RECT_V);
    EXPECT_EQ(c.canvas.at(5, 0), kRed);
    // Row 9 of 10 is nine tenths of the way down: 255 * 0.1 = 25.5 and 255 * 0.9 = 229.5, both cut
    // to whole levels. The end colour itself is not reached inside the rectangle.
    EXPECT_EQ(c.canvas.at(5, 9), RGB(25, 0, 229));
    DrawLine(c.dc, 12, 2, 18, 2, RGB(0, 255, 0), PS_SOLID, 1);
    // As with LineTo, the end point is left out: the line covers columns 12 to 17 and not 18.
    EXPECT_EQ(c.canvas.Row(2, RGB(0, 255, 0)).substr(10), "..######..");
    // A new DC starts with the black stock pen, so finding it here shows that the helper put the
    // old pen back.
    EXPECT_EQ(c.dc->GetCurrentPen()->m_hObject, GetStockObject(BLACK_PEN));
    CDC memory;
    CBitmap* bitmap = nullptr;
    // The new bitmap comes back through the pointer, which must be null on entry. The return value
    // is the bitmap that was selected before, and the caller keeps it to undo the selection.
    CBitmap* previous = CreateMemoryDC(&memory, c.dc, &bitmap, 8, 6);
    ASSERT_NE(previous, nullptr);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->GetBitmapDimension().cx, 8);
    BITMAP bm{};
    bitmap->GetBitmap(&bm);
    EXPECT_EQ(bm.bmBitsPixel, 32); // the reference's format, not monochrome
    CDC other;
    EXPECT_EQ(CreateMemoryDC(&other, c.dc, &bitmap, 8, 6), nullptr); // the pointer is already set
    // The bitmap has to leave the DC before it is deleted, because GDI doesn't delete a bitmap
    // that is still selected.
    memory.SelectObject(previous);
    SafeDelete(bitmap);
}

TEST(DrawingHelpersTest, DashedBorderOfThreeRingsAndNoneOfWidthZero)
{
    Canvas c(40, 30);
    DrawBorder(c.dc, CRect(2, 2, 34, 24), PS_DASH, kRed, 0);
    for (int y = 0; y < 30; ++y)
        EXPECT_EQ(c.canvas.Row(y, kRed), std::string(40, '.')) << y;
    DrawBorder(c.dc, CRect(2, 2, 34, 24), PS_DASH, kRed, 3);
    // Three dashed lines on every side, nothing further in.
    for (int k = 0; k < 3; ++k) {
        // The substrings cut off the corners, where two sides meet. Columns 6 to 29 lie between
        // the side lines at 2 to 4 and 32 to 34, and rows 6 to 19 lie between the top and bottom
        // lines, so ink found there belongs to the side being checked.
        EXPECT_NE(c.canvas.Row(2 + k, kRed).substr(6, 24).find('#'), std::string::npos) << "top " << k;
        EXPECT_NE(c.canvas.Row(24 - k, kRed).substr(6, 24).find('#'), std::string::npos) << "bottom " << k;
        EXPECT_NE(c.canvas.Column(2 + k, kRed).substr(6, 14).find('#'), std::string::npos) << "left " << k;
        EXPECT_NE(c.canvas.Column(34 - k, kRed).substr(6, 14).find('#'), std::string::npos) << "right " << k;
    }
    EXPECT_EQ(c.canvas.Row(5, kRed).substr(6, 24), std::string(24, '.'));
    EXPECT_EQ(c.canvas.Column(5, kRed).substr(6, 14), std::string(14, '.'));
    // The sides meet on the diagonals: where the dashes leave the sides empty (the bottom corners),
    // bottom line k runs from left + k to right - k.
    for (int k = 0; k < 3; ++k) {
        const std::string row = c.canvas.Row(24 - k, kRed);
        EXPECT_EQ(row.find('#'), static_cast<size_t>(2 + k)) << k;
        EXPECT_EQ(row.rfind('#'), static_cast<size_t>(34 - k)) << k;
    }
}

TEST(DrawingHelpersTest, OneTickLabelsTheMaximumAtTheTop)
{
    Canvas c(300, 260);
    Recorder recorder;
    stGraphAxis axis(1);
    axis.RangeFirst = 10;
    axis.RangeSecond = -12.5;
    // A single label leaves no gap to divide the range by, so it takes the maximum and the top
    // position.
    axis.Divisions = 1;
    axis.ShowGrid = 0;
    DrawGraphYAxis(c.dc, 80, 20, 280, 220, axis);
    const std::vector<QxTextOutRecord>& drawn = recorder.records;
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].text, "10.00");
    EXPECT_LE(std::abs(Centres(drawn, 20)[0]), 1);
    // The label box is as wide as the bound of the larger magnitude: -12.50, not 10.00.
    const auto width = [&](const char* text) {
        CRect r(0, 0, 0, 0);
        // DT_CALCRECT only measures: it sets the rectangle to the size of the text and draws
        // nothing.
        c.dc->DrawText(text, &r, DT_CALCRECT | DT_SINGLELINE);
        return r.Width();
    };
    // If both texts had the same width, the next check couldn't tell which bound had set the width
    // of the box.
    ASSERT_NE(width("-12.50"), width("10.00"));
    EXPECT_EQ(drawn[0].rect.left, 80 - (width("-12.50") + 12));
}

TEST(DrawingHelpersTest, FiveDateLabelsOverAHundredAndOneDates)
{
    Canvas c(600, 260);
    Recorder recorder;
    std::vector<__int64> times(101);
    for (int i = 0; i < 101; ++i)
        times[i] = 1000000000 + 86400LL * i;
    stGraphAxis axis(0);
    axis.Times = times.data();
    axis.TimeCount = 101;
    axis.TimesShown = 5;
    // The day of the year gives each of the 101 dates its own text. A day of the month would
    // repeat within that span, and a wrong date could go unnoticed.
    axis.TimeFormat = "%j";
    DrawGraphXAxis(c.dc, 20, 20, 520, 200, axis);
    // Records with DT_CALCRECT are measurements and not labels, so they are left out before
    // comparing.
    std::vector<CString> texts;
    for (const auto& r : recorder.records)
        if (!(r.format & DT_CALCRECT)) texts.push_back(r.text);
    // Five labels leave four gaps of (101 - 1) / 4 = 25 dates, so the last label falls exactly on
    // the last date.
    std::vector<CString> want;
    for (int i : {0, 25, 50, 75, 100})
        want.push_back(CTime(times[static_cast<size_t>(i)]).Format("%j"));
    EXPECT_EQ(texts, want);
}

TEST(DrawingHelpersTest, NoGridLineWithinTheGridWidthOfAnEdge)
{
    struct Case {
        int inset;
        bool grid;
    };
    // Grid width 2: a tick must lie 3 pixels inside the edge to get its grid line.
    for (const Case& k : {Case{2, false}, Case{3, true}}) {
        // Each case gets a fresh canvas, or a line left by one case could be taken for the result
        // of the next.
        Canvas c(300, 260);
        Recorder recorder;
        stGraphAxis axis(1);
        axis.RangeFirst = 10;
        axis.RangeSecond = 0;
        axis.Divisions = 2;
        // The margin moves the tick of the maximum down from the plot's top edge at y = 20, to 22
        // in the first case and 23 in the second.
        axis.Margins.top = k.inset;
        axis.GridWidth = 2;
        axis.GridPenStyle = PS_SOLID;
        axis.GridColor = kRed;
        DrawGraphYAxis(c.dc, 80, 20, 280, 220, axis);
        const int tick = 20 + k.inset;
        // Comparing the outcome with a flag lets one line check both that the grid line is missing
        // and that it is there.
        EXPECT_EQ(c.canvas.at(150, tick) == kRed, k.grid) << k.inset;
        EXPECT_EQ(c.canvas.at(77, tick), RGB(0, 0, 0)) << k.inset; // the tick mark stays
        size_t labels = 0;
        for (const auto& r : recorder.records)
            labels += !(r.format & DT_CALCRECT);
        // Both labels are drawn in either case, so leaving out a grid line doesn't take the label
        // with it.
        EXPECT_EQ(labels, 2u) << k.inset;
    }
}
