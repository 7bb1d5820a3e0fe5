/*
 * Checks the chart control and its lines by the bytes they archive, the values and points they
 * keep, and the pixels they draw. FromHex turns hex text into bytes, Load feeds them to Serialize,
 * and Store runs Serialize the other way, so a round trip can be compared byte for byte. The
 * fixture gives each test a parent window. A test that reads the control's pixels calls Create and
 * then Redraw; the others use a control without a window or draw a bare line onto a small canvas.
 */
#include "graphs/ChartCtrl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/ArchiveException.h"
#include "platform/core/MemFile.h"
#include "platform/gui/SystemMetrics.h"
#include "platform/gui/Windows.h"
#include "platform/gui/tests/OffscreenApplication.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);

// Spaces may stand only between whole digit pairs: p moves two characters per byte, so a lone last
// digit would carry it past the terminator.
std::vector<BYTE> FromHex(const char* hex)
{
    std::vector<BYTE> out;
    for (const char* p = hex; *p;) {
        if (*p == ' ') {
            ++p;
            continue;
        }
        out.push_back(static_cast<BYTE>(std::stoi(std::string(p, 2), nullptr, 16)));
        p += 2;
    }
    return out;
}

// Version 1, two lines: green, 2 of 3 values (1.0, 2.0) on 0..100; red, 1 of 4 values (5.0) on
// 0..25, added as 25..0.
const char kTwoLines[] = "01000000 02000000"
                         " 01000000 02000000 00ff0000 03000000"
                         " 000000000000f03f 0000000000000040 0000000000000000 0000000000005940"
                         " 01000000 01000000 ff000000 04000000"
                         " 0000000000001440 0000000000000000 0000000000003940";

std::vector<BYTE> Store(CChartCtrl& chart)
{
    CMemFile file;
    {
        // The inner scope destroys the archive before the length is taken, because bytes still in
        // its buffer reach the file only when it is flushed or closed.
        CArchive ar(&file, CArchive::store);
        chart.Serialize(ar);
    }
    std::vector<BYTE> bytes(static_cast<size_t>(file.GetLength()));
    file.SeekToBegin();
    file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
    return bytes;
}

void Load(CChartCtrl& chart, const std::vector<BYTE>& bytes)
{
    CMemFile file;
    file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    chart.Serialize(ar);
}

// The archive error's cause and text, or -1 when nothing was thrown.
std::pair<int, CString> LoadError(const std::vector<BYTE>& bytes)
{
    CChartCtrl chart;
    try {
        Load(chart, bytes);
    } catch (CArchiveException* e) {
        // The cause and text are copied out first because Delete frees the exception object. The
        // handler below takes the same error thrown by value.
        const std::pair<int, CString> r{e->m_cause, e->m_strFileName};
        e->Delete();
        return r;
    } catch (CArchiveException& e) {
        return {e.m_cause, e.m_strFileName};
    }
    return {-1, CString()};
}

class ChartCtrl : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_parent.CreateEx(0, nullptr, "Parent", WS_POPUP | WS_VISIBLE, 50, 50, 400, 300, nullptr,
                                      nullptr));
    }
    void TearDown() override
    {
        // A test that never called Create has no chart window to destroy. The child goes before
        // its parent.
        if (m_chart.GetSafeHwnd()) m_chart.DestroyWindow();
        m_parent.DestroyWindow();
    }
    void Create(int width, int height)
    {
        ASSERT_TRUE(m_chart.CreateEx(0, "CChartCtrl", "", WS_CHILD | WS_VISIBLE, 0, 0, width, height,
                                     m_parent.m_hWnd, nullptr));
        m_chart.m_crBack = kWhite;
    }
    COLORREF At(int x, int y) { return m_chart.m_MemDC.GetPixel(x, y); }

    CWnd m_parent;
    CChartCtrl m_chart;
};

} // namespace

TEST_F(ChartCtrl, GoldenBytesOfTwoLines)
{
    m_chart.AddLine(RGB(0, 255, 0), 0, 100, 3);
    m_chart.AddLine(RGB(255, 0, 0), 25, 0, 4);
    m_chart.AddValue(0, 1.0);
    m_chart.AddValue(0, 2.0);
    m_chart.AddValue(1, 5.0);
    m_chart.AddValue(2, 9.0); // no such line
    EXPECT_EQ(Store(m_chart), FromHex(kTwoLines));
}

TEST_F(ChartCtrl, LoadingReplacesTheLines)
{
    // Three lines, one more than the stored two, so a leftover would show in the count and in
    // m_Shown.
    for (int i = 0; i < 3; ++i)
        m_chart.AddLine(RGB(1, 2, 3), 0, 1, 10);
    m_chart.AddValue(2, 7);
    Load(m_chart, FromHex(kTwoLines));
    ASSERT_EQ(m_chart.m_nLineCount, 2);
    ASSERT_EQ(m_chart.m_Shown, (std::vector<int>{1, 1}));
    const CChartLine& a = m_chart.m_Lines[0];
    const CChartLine& b = m_chart.m_Lines[1];
    EXPECT_EQ(a.m_crColor, RGB(0, 255, 0));
    EXPECT_EQ(a.m_nCapacity, 3);
    EXPECT_EQ(a.m_Values, (std::vector<double>{1.0, 2.0}));
    EXPECT_EQ(a.m_Range.m_Min, 0.0);
    EXPECT_EQ(a.m_Range.m_Max, 100.0);
    EXPECT_EQ(b.m_crColor, RGB(255, 0, 0));
    EXPECT_EQ(b.m_nCapacity, 4);
    EXPECT_EQ(b.m_nCount, 1);
    EXPECT_EQ(b.m_Values, (std::vector<double>{5.0}));
    EXPECT_EQ(b.m_Range.m_Min, 0.0);
    EXPECT_EQ(b.m_Range.m_Max, 25.0);
    EXPECT_EQ(Store(m_chart), FromHex(kTwoLines));

    // A reversed stored range is swapped when read.
    std::vector<BYTE> reversed = FromHex(kTwoLines);
    // The first line's minimum is at byte 40 (8 bytes of file header, 16 of line header, two
    // 8-byte values) and its maximum at 48, so the swap stores 100..0.
    std::swap_ranges(reversed.begin() + 40, reversed.begin() + 48, reversed.begin() + 48);
    Load(m_chart, reversed);
    EXPECT_EQ(m_chart.m_Lines[0].m_Range.m_Min, 0.0);
    EXPECT_EQ(m_chart.m_Lines[0].m_Range.m_Max, 100.0);
}

TEST_F(ChartCtrl, WrongVersionsAndCorruptLinesThrow)
{
    const std::vector<BYTE> good = FromHex(kTwoLines);
    // Returns a copy of the good bytes with one 4-byte field replaced. Offset 0 is the version and
    // 4 the line count; in the first line, 8 is its version, 12 its value count, 16 its colour and
    // 20 its capacity.
    auto with = [&](size_t offset, int value) {
        std::vector<BYTE> b = good;
        std::memcpy(b.data() + offset, &value, 4);
        return b;
    };
    const struct {
        size_t offset;
        int value;
        int cause;
        const char* name; // found in the error text
    } cases[] = {
        {0, 2, CArchiveException::badSchema, "CChartCtrl"},
        {8, 0, CArchiveException::badSchema, "CChartLine"},
        {12, -1, CArchiveException::badSchema, "CChartLine"},         // negative count
        {20, 0, CArchiveException::badSchema, "CChartLine"},          // capacity below 1
        {20, 1, CArchiveException::badSchema, "CChartLine"},          // count above capacity
        {12, 3, CArchiveException::badSchema, "CChartLine"},          // more values than bytes
        {12, 0x7FFFFFFF, CArchiveException::badSchema, "CChartLine"}, // before the values are made
        {4, 0x7FFFFFFF, CArchiveException::badSchema, "CChartCtrl"},  // before the lines are made
        {4, -3, CArchiveException::badSchema, "CChartCtrl"},
    };
    for (const auto& c : cases) {
        const auto [cause, text] = LoadError(with(c.offset, c.value));
        EXPECT_EQ(cause, c.cause) << c.offset << " = " << c.value;
        EXPECT_NE(text.Find(c.name), -1) << text.GetString();
    }
    EXPECT_EQ(LoadError(good).first, -1);
    // Cutting 4 of the 96 bytes leaves half of the last maximum, so the header fields are still
    // good and the read itself runs out.
    EXPECT_EQ(LoadError(std::vector<BYTE>(good.begin(), good.end() - 4)).first, CArchiveException::endOfFile);
}

TEST_F(ChartCtrl, AFullLineKeepsItsNewestValuesAndEndsAtTheRightEdge)
{
    Create(150, 100);
    // 80 values in a capacity of 75 push out the five oldest, leaving 73 tens at points 0 to 72
    // and two nineties at points 73 and 74.
    const int line = m_chart.AddLine(kRed, 0, 100, 75);
    for (int i = 0; i < 80; ++i)
        m_chart.AddValue(line, i < 78 ? 10 : 90);
    const CChartLine& l = m_chart.m_Lines[0];
    ASSERT_EQ(l.m_nCount, 75);
    EXPECT_EQ(l.m_Values.size(), 75u);
    EXPECT_EQ(l.m_Values.back(), 90.0);
    m_chart.Redraw();
    // 75 points span the width in 74 steps, from x 0 to x 150. The range 0..100 over 100 rows puts
    // 90 at y 10 and 10 at y 90. Column 150 is just outside the bitmap, so the pixel checked is
    // 149.
    EXPECT_EQ(l.m_Points[74].x, 150);
    EXPECT_EQ(l.m_Points[74].y, 10);
    EXPECT_EQ(l.m_Points[0].x, 0);
    EXPECT_EQ(l.m_Points[73].y, 10);
    EXPECT_EQ(At(149, 10), kRed) << "the newest value, on the last segment";
    EXPECT_EQ(At(100, 90), kRed);
    EXPECT_EQ(At(100, 50), kWhite);

    // A wider window gets a wider picture, the newest value still at its right edge.
    m_chart.MoveWindow(0, 0, 200, 100);
    m_chart.Redraw();
    EXPECT_EQ(l.m_Points[74].x, 200);
    EXPECT_EQ(At(199, 10), kRed);
}

TEST_F(ChartCtrl, AFlatSelfScaledLineSitsMidway)
{
    Create(200, 101);
    // A range of -1 to -1 makes the line take its scale from its own values.
    const int line = m_chart.AddLine(kRed, -1, -1, 10);
    for (int i = 0; i < 10; ++i)
        m_chart.AddValue(line, 50);
    double low = 0, high = 0;
    m_chart.m_Lines[0].GetDrawnRange(&low, &high);
    EXPECT_EQ(low, 49.75);
    EXPECT_EQ(high, 50.25);
    m_chart.Redraw();
    // 50 is halfway between 49.75 and 50.25, which is 50.5 of 101 rows and becomes row 50.
    EXPECT_EQ(m_chart.m_Lines[0].m_Points[3].y, 50);
    int red = 0;
    for (int x = 0; x < 200; ++x)
        red += At(x, 50) == kRed;
    EXPECT_GE(red, 195) << "a full row at y 50";
}

// Values and ranges loaded from a file may be anything: every point stays within the coordinates
// GDI takes, and a value that is no number sits on the bottom edge.
TEST_F(ChartCtrl, PointsOfWildValuesStayWithinTheCoordinateRange)
{
    constexpr int kLimit = 1 << 27;
    // The cases are 1e300 in a range of 100, a range of 1e-300 that turns 1 into 1e300 heights,
    // and a range whose width of 2e300 is still a finite double.
    const struct {
        double low, high;
        std::vector<double> values;
    } cases[] = {
        {0, 100, {50, 1e300, -1e300, std::nan("")}},
        {0, 1e-300, {1, -1, 0, 0.5e-300}},
        {-1e300, 1e300, {1e300, -1e300, 0, 0}},
    };
    for (const auto& c : cases) {
        CChartLine line(kRed, c.low, c.high, 4);
        for (double v : c.values)
            line.AddValue(v);
        qxtest::MemoryCanvas canvas(20, 20);
        line.Draw(CDC::FromHandle(canvas.dc()), RECT{0, 0, 20, 20});
        ASSERT_EQ(line.m_Points.size(), 4u);
        for (size_t i = 0; i < 4; ++i) {
            const LONG y = line.m_Points[i].y;
            EXPECT_GE(y, -kLimit) << c.low << " " << i;
            EXPECT_LE(y, kLimit) << c.low << " " << i;
            // A NaN fails every ordered comparison, so limits tested with < and > alone would let
            // it through.
            if (std::isnan(c.values[i])) {
                EXPECT_EQ(y, 20) << i;
            }
        }
        // FromHandle made a temporary CDC for the canvas's handle; it is dropped while the canvas
        // still exists.
        CDC::DeleteTempMap();
    }
}

TEST_F(ChartCtrl, ASingleValueIsNotDrawnAndTheGridIs)
{
    Create(100, 100);
    const int line = m_chart.AddLine(kRed, 0, 100, 10);
    m_chart.AddValue(line, 50);
    m_chart.Redraw();
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            ASSERT_EQ(At(x, y), kWhite) << x << "," << y;
    m_chart.m_bShowGrid = TRUE;
    m_chart.Redraw();
    for (int y : {25, 50, 75})
        EXPECT_EQ(At(0, y), RGB(127, 127, 127)) << y;
    EXPECT_EQ(At(0, 30), kWhite);

    // A capacity of 1 has no step between points: nothing is drawn.
    CChartLine one(kRed, 0, 100, 1);
    // The number of steps across the width is the capacity less one, which here would mean
    // dividing by zero.
    one.AddValue(1);
    one.AddValue(2);
    qxtest::MemoryCanvas canvas(20, 20);
    one.Draw(CDC::FromHandle(canvas.dc()), RECT{0, 0, 20, 20});
    EXPECT_TRUE(one.m_Points.empty());
    CDC::DeleteTempMap();
}

TEST_F(ChartCtrl, LineWidthIsClampedAndHidingAndRemovingWork)
{
    m_chart.AddLine(kRed, 0, 100, 10);
    m_chart.AddLine(kRed, 0, 100, 10);
    // The width is held to 1..5 and the call returns the previous one: 9 sets 5 and returns 1,
    // then 0 sets 1 and returns 5.
    EXPECT_EQ(m_chart.SetLineWidth(9), 1);
    EXPECT_EQ(m_chart.m_nPenWidth, 5);
    EXPECT_EQ(m_chart.m_Lines[1].m_nPenWidth, 5);
    EXPECT_EQ(m_chart.SetLineWidth(0), 5);
    EXPECT_EQ(m_chart.m_nPenWidth, 1);
    m_chart.ShowLine(1, FALSE, FALSE);
    m_chart.ShowLine(7, FALSE, FALSE);
    EXPECT_EQ(m_chart.m_Shown, (std::vector<int>{1, 0}));
    EXPECT_FALSE(m_chart.RemoveLine(2));
    EXPECT_FALSE(m_chart.RemoveLine(-1));
    EXPECT_TRUE(m_chart.RemoveLine(0));
    EXPECT_EQ(m_chart.m_nLineCount, 1);
    EXPECT_EQ(m_chart.m_Shown, (std::vector<int>{0}));
    m_chart.AddValue(0, 3);
    m_chart.ClearValues(FALSE);
    EXPECT_EQ(m_chart.m_Lines[0].m_nCount, 0);
    EXPECT_TRUE(m_chart.m_Lines[0].m_Values.empty());
}
