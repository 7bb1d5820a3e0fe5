/*
 * Checks the histogram control by giving it small sets of values and reading back its range, bin
 * counts, percentages, drawn texts and single pixels. SetData does the main work: it takes the
 * values, finds the range, fills the bins and has the result drawn, so options are set on the
 * control before it is called. The window is 10 pixels larger than the plot in both directions,
 * which puts the plot's first pixel at 5, 5. The parent window records the bin reports that mouse
 * moves cause.
 */
#include "uilib/HistogramWnd.h"

#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <vector>

#include "platform/core/MessageMap.h"
#include "platform/core/WinMessages.h"
#include "platform/gui/Surface.h"
#include "platform/gui/tests/OffscreenApplication.h"

namespace {

constexpr COLORREF kBack = RGB(10, 20, 30);
constexpr COLORREF kOutline = RGB(245, 235, 225); // every byte of the background inverted
// No test sets this colour on the control, so it has to match the bar colour the control starts
// with.
constexpr COLORREF kBar = RGB(0, 0, 255);
// Window id of each histogram made here; the parent gets it back as the wParam of a bin report.
constexpr int kId = 4711;

// Counts the bin reports of a histogram.
class CBinListener : public CWnd {
public:
    std::vector<WPARAM> reports;

protected:
    LRESULT OnReport(WPARAM wParam, LPARAM)
    {
        reports.push_back(wParam);
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CBinListener, CWnd)
ON_MESSAGE(UM_CONTROLMOUSEMOVE, &CBinListener::OnReport)
END_MESSAGE_MAP()

class HistogramWnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(
            m_parent.CreateEx(0, nullptr, "Parent", WS_POPUP | WS_VISIBLE, 0, 0, 700, 400, nullptr, nullptr));
    }
    void TearDown() override
    {
        // The children are destroyed while their parent still exists. The handle check skips a
        // histogram whose creation failed.
        for (auto& w : m_windows)
            if (w->GetSafeHwnd()) w->DestroyWindow();
        m_parent.DestroyWindow();
        PumpUntilIdle();
    }
    // A histogram of the plot width (the window is 10 pixels wider for the border).
    CHistogramWnd* Make(int plotWidth, int plotHeight = 100)
    {
        // Held by pointer so that the address handed to a test stays valid when a second histogram
        // makes the vector grow.
        auto w = std::make_unique<CHistogramWnd>(&m_parent);
        w->SetBkColor(kBack);
        // EXPECT and not ASSERT, since ASSERT returns without a value and cannot be used in a
        // function that returns one.
        EXPECT_TRUE(w->CreateEx(0, "CHistogramWnd", "", WS_CHILD | WS_VISIBLE, 0, 0, plotWidth + 10,
                                plotHeight + 10, m_parent.m_hWnd, reinterpret_cast<HMENU>(kId)));
        m_windows.push_back(std::move(w));
        return m_windows.back().get();
    }
    static COLORREF At(const CHistogramWnd* w, int x, int y)
    {
        return QxWindowSurface(w->m_hWnd)->Pixel(x, y);
    }
    // Sum over the bins. Values that were cut off or skipped are missing from it, so comparing it
    // with the number of values given shows how many were dropped.
    static DWORD Counted(const CHistogramWnd* w)
    {
        return std::accumulate(w->m_pBinCounts, w->m_pBinCounts + w->m_nBins, DWORD{0});
    }

    CBinListener m_parent;
    std::vector<std::unique_ptr<CHistogramWnd>> m_windows;
};

} // namespace

TEST_F(HistogramWnd, ExtremesFallIntoTheFirstAndLastBin)
{
    std::vector<double> values(1000);
    for (int i = 0; i < 1000; ++i)
        values[static_cast<size_t>(i)] = 5 + i / 999.0 * 10;
    CHistogramWnd* h = Make(200);
    ASSERT_TRUE(h->SetData(values.data(), 1000, 10, TRUE));
    EXPECT_EQ(h->m_Range.m_Min, 5);
    EXPECT_EQ(h->m_Range.m_Max, 15);
    EXPECT_GT(h->m_pBinCounts[0], 0u);
    // A count of 1 means that just the maximum reaches bin 9. Its neighbour, about 14.99, scales
    // to (14.99 - 5) / 10 * 9 = 8.99 and stays in bin 8.
    EXPECT_EQ(h->m_pBinCounts[9], 1u); // only the maximum lies in the last bin's first width
    EXPECT_EQ(Counted(h), 1000u);
    // The second argument picks the side that is summed, TRUE for the bins from the left and FALSE
    // for those from the right. The third tells whether the bin's own share is included, so
    // nothing remains to the right of bin 9 without it.
    EXPECT_DOUBLE_EQ(h->GetBinPercent(9, TRUE, TRUE), 100.0);
    EXPECT_DOUBLE_EQ(h->GetBinPercent(10, TRUE, TRUE), 100.0); // the bin count: no own share
    EXPECT_DOUBLE_EQ(h->GetBinPercent(0, FALSE, TRUE), 100.0);
    EXPECT_DOUBLE_EQ(h->GetBinPercent(9, FALSE, FALSE), 0.0);
    EXPECT_EQ(h->GetCaption(), "Histogram Range: 5.0000 to 15.0000");

    // The cast chooses between the float and double overloads, which a bare null would leave open.
    // The refused call also discards the earlier data, hence the percentage of 0 that follows.
    EXPECT_EQ(h->SetData(static_cast<const double*>(nullptr), 3, 10, TRUE), FALSE);
    EXPECT_EQ(h->GetBinPercent(9, TRUE, TRUE), 0.0);
    ASSERT_TRUE(h->SetData(values.data(), 1000, 10, TRUE));
    EXPECT_EQ(h->SetData(values.data(), 0, 10, TRUE), FALSE); // no values: the bars go
    // This pixel lies low in the first bar's area, x 5 to 24, so finding the background there
    // shows that the old bars were erased.
    EXPECT_EQ(At(h, 10, 100), kBack);
}

TEST_F(HistogramWnd, OutlierCutDropsAFarValue)
{
    std::vector<double> values;
    for (int i = 0; i < 99; ++i)
        values.push_back(i % 2 ? 1.0 : -1.0);
    // The 99 values before it are all 1 or -1, so this one stands about ten standard deviations
    // from the mean.
    values.push_back(1000);
    CHistogramWnd* h = Make(200);
    h->m_bCutOutliers = TRUE;
    ASSERT_TRUE(h->SetData(values.data(), 100, 20, TRUE));
    EXPECT_EQ(h->m_Range.m_Min, -1);
    EXPECT_LT(h->m_Range.m_Max, 1000);
    EXPECT_EQ(Counted(h), 99u);
    h->m_bCutOutliers = FALSE;
    // No new SetData here: this call works out range and counts again from the values given
    // before, now with the outlier kept.
    h->Invalidate(TRUE, TRUE);
    EXPECT_EQ(h->m_Range.m_Max, 1000);
    EXPECT_EQ(Counted(h), 100u);
}

TEST_F(HistogramWnd, SkippedZerosDrawNoBarsButKeepTheCaption)
{
    CHistogramWnd* h = Make(100);
    h->m_bSkipZeros = TRUE;
    h->m_bShowBinCount = TRUE;
    const std::vector<double> zeros(50, 0.0);
    // Must exist before the control first draws, as it collects texts while they are being drawn.
    qxtest::TextRecorder recorder;
    ASSERT_TRUE(h->SetData(zeros.data(), 50, 10, TRUE));
    EXPECT_EQ(Counted(h), 0u);
    for (int x = 5; x < 105; ++x)
        for (int y = 5; y < 104; ++y)
            ASSERT_NE(At(h, x, y), kBar) << x << "," << y;
    std::vector<CString> texts;
    for (const auto& r : recorder.records)
        if (!r.text.IsEmpty()) texts.push_back(r.text);
    // The whole list is compared, so a further text would fail the test as well. The range reads 0
    // to 0 and the bin count stays at 10 though no value was counted.
    EXPECT_EQ(texts, (std::vector<CString>{"Histogram Range: 0.0000 to 0.0000", "Total Bins: 10"}));
}

TEST_F(HistogramWnd, BarsAreFilledAndFramedOrLinesWhenNarrow)
{
    // Two bins of 50 pixels: 3 values in the first, 1 in the second.
    CHistogramWnd* wide = Make(100);
    // 0 is the left end of this range, so a zero line could fall on the frame pixels checked at x
    // = 5.
    wide->m_bZeroLine = FALSE;
    const double values[] = {0, 0, 0, 1};
    ASSERT_TRUE(wide->SetData(values, 4, 2, TRUE));
    // The full bar rises 85 pixels: top 105 - 85 = 20; the half one to 105 - 28 = 77.
    EXPECT_EQ(At(wide, 30, 60), kBar);
    EXPECT_EQ(At(wide, 5, 60), kOutline);  // framed in the background's inverse
    EXPECT_EQ(At(wide, 30, 20), kOutline); // its top edge
    EXPECT_EQ(At(wide, 30, 19), kBack);
    // The second bar has one count against three: 85 / 3 = 28 rows, which puts its top edge at 77.
    // Row 78 is the first inside it, and row 60 is above it.
    EXPECT_EQ(At(wide, 80, 78), kBar);
    EXPECT_EQ(At(wide, 80, 60), kBack);
    EXPECT_EQ(At(wide, 30, 104), kOutline); // the base line

    // 100 bins on 100 pixels: each bar is a one-pixel line in the bar colour.
    CHistogramWnd* narrow = Make(100);
    narrow->m_bZeroLine = FALSE;
    std::vector<double> ramp(100);
    // One value per bin makes the bars equally high, so row 60 crosses each of them.
    for (int i = 0; i < 100; ++i)
        ramp[static_cast<size_t>(i)] = i;
    ASSERT_TRUE(narrow->SetData(ramp.data(), 100, 100, TRUE));
    EXPECT_EQ(At(narrow, 5 + 40, 60), kBar);
    int outlined = 0;
    // A frame around a one-pixel bar would leave nothing of the bar colour; no pixel of the row
    // may show the outline.
    for (int x = 5; x < 105; ++x)
        outlined += At(narrow, x, 60) == kOutline;
    EXPECT_EQ(outlined, 0);
}

TEST_F(HistogramWnd, ZeroLineInsideTheRange)
{
    CHistogramWnd* h = Make(100);
    const double values[] = {-1, -1, 1, 3};
    ASSERT_TRUE(h->SetData(values, 4, 5, TRUE));
    // 0 lies a quarter of the way across: x = 5 + 25.
    EXPECT_EQ(At(h, 30, 2), RGB(0, 255, 0));
    // Row 2 is in the border above the plot, where no bar can cover the line. Column 31 shows that
    // the line does not spread to the right.
    EXPECT_EQ(At(h, 31, 2), kBack);
}

TEST_F(HistogramWnd, ManyDecimalsDoNotOverflowTheBinCount)
{
    CHistogramWnd* h = Make(300);
    // With 12 decimals the step is 0.000000000001. Over a range of about 21001 that asks for some
    // 2.1e16 bins, far beyond 32 bits, so the count has to be limited before it is stored as an
    // integer.
    h->SetBinning(TRUE, 0, 1, 12, FALSE);
    const double values[] = {0.123456789012, 1000.987654321098, 55.5, -20000.000000000001};
    ASSERT_TRUE(h->SetData(values, 4, 10, TRUE));
    EXPECT_EQ(h->m_nBins, 298); // the plot width less 2
    EXPECT_EQ(Counted(h), 4u);
}

TEST_F(HistogramWnd, AutomaticBinsFollowTheValuesDecimals)
{
    CHistogramWnd* h = Make(300);
    h->SetBinning(TRUE, 100, 1, 9, FALSE);
    const double values[] = {1.25, 1.5, 2.0, 1.75};
    // The 3 bins asked for give way to the automatic number.
    ASSERT_TRUE(h->SetData(values, 4, 3, TRUE));
    // Two decimals: (2.00 - 1.25) / 0.01 = 75 bins.
    EXPECT_EQ(h->m_nBins, 75);
    EXPECT_EQ(h->SetAutoRange(TRUE, TRUE), FALSE);
    EXPECT_EQ(h->SetAutoRange(FALSE, TRUE), TRUE);
}

TEST_F(HistogramWnd, FloatAndDoubleDataDrawTheSamePixels)
{
    // Each of these is exact in binary, so widening to double changes nothing and the two pictures
    // can be compared pixel by pixel. The loops cover the whole 130 by 110 window, border and
    // caption included.
    const float floats[] = {1.5f, -2.25f, 3, 3, 0.5f, 7.75f, 1.5f};
    double doubles[7];
    std::copy(floats, floats + 7, doubles);
    CHistogramWnd* a = Make(120);
    CHistogramWnd* b = Make(120);
    ASSERT_TRUE(a->SetData(floats, 7, 6, TRUE));
    ASSERT_TRUE(b->SetData(doubles, 7, 6, TRUE));
    for (int y = 0; y < 110; ++y)
        for (int x = 0; x < 130; ++x)
            ASSERT_EQ(At(a, x, y), At(b, x, y)) << x << "," << y;
}

TEST_F(HistogramWnd, MouseReportsTheBinUnderIt)
{
    CHistogramWnd* h = Make(100);
    const double values[] = {0, 0, 0, 10};
    ASSERT_TRUE(h->SetData(values, 4, 4, TRUE));
    // Four bins on 100 pixels are 25 wide each, so 10 pixels into the plot is bin 0. The report is
    // expected without pumping messages, so it has to arrive while the move is being handled.
    h->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5 + 10, 50));
    ASSERT_EQ(m_parent.reports, (std::vector<WPARAM>{kId}));
    int bin = -1, count = -1;
    double percent = -1;
    TRange<double> range;
    h->GetMouseBinInfo(&bin, &count, &percent, &range);
    EXPECT_EQ(bin, 0);
    EXPECT_EQ(count, 3);
    // 3 of the 4 values lie in this bin, and its range is a quarter of 0 to 10.
    EXPECT_DOUBLE_EQ(percent, 75);
    EXPECT_DOUBLE_EQ(range.m_Min, 0);
    EXPECT_DOUBLE_EQ(range.m_Max, 2.5);
    // x = 500 is far outside the 110 pixel window; the position is clamped to the last bin instead
    // of answering none.
    h->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(500, 50));
    h->GetMouseBinInfo(&bin, &count, &percent, &range);
    EXPECT_EQ(bin, 3);
    EXPECT_EQ(count, 1);
}
