/*
 * Builds a window with a histogram, a contour plot, a volume graph and a tool bar, writes its
 * picture and, when asked, compares single pixels with expected colours. ReadBars supplies the
 * prices, while Saddle computes the contour's values. DrawVolume paints straight into the graph
 * window's memory bitmap and leaves the bars' rectangles in VolumeBars, where BarMiddle later
 * finds points to probe. The probes read the controls' own surfaces, not the written file, so they
 * use control coordinates.
 */
#include "tools/showcase/ToolGraphsPage.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "foundation/data/DataTable.h"
#include "platform/gui/Surface.h"
#include "platform/gui/WindowPictures.h"
#include "tools/showcase/ShowcaseResource.h"
#include "uilib/ContourPlotWnd.h"
#include "uilib/HistogramWnd.h"
#include "uilib/MoneyFlowData.h"
#include "uilib/SimpleGraphWnd.h"
#include "uilib/ToolBarExt.h"

namespace {

// Also the length of VolumeBars::rects and the count given to SetSize, so the price file must hold
// at least this many rows.
constexpr int kBars = 60;
constexpr int kHistogramBins = 40;
// Both counts are odd so that the saddle has a true middle, column 6 and row 4, where its values
// are zero. The contour probe depends on that row.
constexpr int kColumns = 13;
constexpr int kRows = 9;
constexpr COLORREF kVolume = RGB(60, 90, 200);
constexpr COLORREF kUp = RGB(0, 170, 60);
constexpr COLORREF kDown = RGB(220, 40, 40);
constexpr COLORREF kMiddle = RGB(255, 255, 255);
constexpr COLORREF kToolBarBack = RGB(0, 212, 255);
constexpr COLORREF kZeroLine = RGB(0, 255, 0);
// Left, top, right, bottom within the page of 890 by 555, which leaves a margin of 10 pixels. The
// histogram and tool bar probes work out their points from these sizes.
constexpr RECT kHistogramPlace{10, 10, 440, 270};
constexpr RECT kContourPlace{450, 10, 880, 270};
constexpr RECT kBarsPlace{10, 280, 880, 500};
constexpr RECT kToolBarPlace{10, 510, 880, 545};

struct Bar {
    double open, close, volume;
};

// A file that does not load gives an empty vector, which the caller rejects by its size. atof
// turns text that is no number into 0.
std::vector<Bar> ReadBars(const std::string& path)
{
    std::vector<Bar> bars;
    CDataTable table;
    if (table.LoadFile(path.c_str()) != 1) return bars;
    for (int i = 0; i < table.m_nLineCount; ++i)
        bars.push_back(Bar{std::atof(table.GetField(i, 1)), std::atof(table.GetField(i, 4)),
                           std::atof(table.GetField(i, 6))});
    return bars;
}

int Width(const RECT& r)
{
    return r.right - r.left;
}
int Height(const RECT& r)
{
    return r.bottom - r.top;
}

// The colours print as blue, green, red: kUp, RGB(0, 170, 60), appears as 3CAA00.
bool Probe(const char* what, COLORREF got, COLORREF want)
{
    if (got == want) return true;
    std::fprintf(stderr, "qxshowcase: tool graphs page: %s is %06lX, not %06lX\n", what,
                 static_cast<unsigned long>(got), static_cast<unsigned long>(want));
    return false;
}

// The last bars' volumes (in millions) and their closes and opens.
struct VolumeBars {
    TGraphLine<double> plain, coloured;
    // After DrawVolume, `right` holds raw pointers to close, open and rects of this same object.
    // Copying the struct or growing the vectors afterwards would leave those pointers wrong, and
    // BarMiddle still uses them.
    TMoneyFlowData<double> left, right;
    std::vector<double> close, open;
    RECT rects[kBars] = {};
};

// Needs at least kBars bars, or the unsigned subtraction for `first` wraps round, and a fresh
// VolumeBars, as the vectors are appended to. With 250 bars it takes 190 to 249.
void DrawVolume(VolumeBars& v, const std::vector<Bar>& bars, CDC* dc, const RECT& area)
{
    std::vector<double> volume;
    const size_t first = bars.size() - kBars;
    for (size_t i = first; i < bars.size(); ++i) {
        volume.push_back(bars[i].volume / 1e6);
        v.close.push_back(bars[i].close);
        v.open.push_back(bars[i].open);
    }
    // Each half keeps 10 pixels free on its sides: an area 870 wide gives the plain bars 10 to 425
    // and the coloured ones 445 to 860.
    const int half = (area.right - area.left) / 2;
    v.plain.SetSize(volume.data(), kBars, kVolume);
    v.left.pDC = dc;
    v.left.SetRect(RECT{area.left + 10, area.top + 10, area.left + half - 10, area.bottom - 10});
    v.plain.DrawBars(&v.left, 0, RGB(0, 0, 0));

    v.coloured.SetSize(volume.data(), kBars, kVolume);
    v.coloured.m_crUp = kUp;
    v.coloured.m_crDown = kDown;
    v.coloured.m_crBarOutline = RGB(0, 0, 0);
    v.right.pDC = dc;
    v.right.SetRect(RECT{area.left + half + 10, area.top + 10, area.right - 10, area.bottom - 10});
    v.right.nStyle = 2; // the close against the open
    v.right.pClose = v.close.data();
    v.right.pOpen = v.open.data();
    // DrawUpDownBars records here where it put each bar.
    v.right.pBarRects = v.rects;
    v.coloured.DrawUpDownBars(&v.right, 0);
}

// A saddle: negative where one factor is, zero along the middle row and column.
std::vector<double> Saddle()
{
    std::vector<double> values;
    // Row by row, so a value lies at row * 13 + column. The first is (-6) * (-4) = 24, the last of
    // the first row 6 * (-4) = -24.
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < kColumns; ++column)
            values.push_back((column - kColumns / 2) * (row - kRows / 2) * 1.0);
    return values;
}

// The middle of the first bar of the given direction, or (-1, -1).
POINT BarMiddle(const VolumeBars& v, int direction)
{
    for (int i = 1; i < kBars; ++i) {
        // Asks the graph's own comparison with the same data and style as the drawing, so the
        // direction found agrees with the colour painted.
        const int state = TGraphLine<double>::CompareBars(v.right, v.open[static_cast<size_t>(i)],
                                                          v.close[static_cast<size_t>(i)], nullptr);
        const RECT& r = v.rects[i];
        // Bars of 6 pixels or less are passed over, so that the middle lies clear of the black
        // outline.
        if (state == direction && r.bottom - r.top > 6)
            return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    return POINT{-1, -1};
}

} // namespace

bool WriteToolGraphsPage(const std::string& path, const std::string& priceFile, bool fromScreen, bool verify)
{
    const std::vector<Bar> bars = ReadBars(priceFile);
    if (static_cast<int>(bars.size()) < kBars + 2) {
        std::fprintf(stderr, "qxshowcase: cannot read %s\n", priceFile.c_str());
        return false;
    }
    CWnd page;
    if (!page.CreateEx(0, nullptr, "Tool graphs", WS_POPUP | WS_VISIBLE, 40, 40, 890, 555, nullptr, nullptr))
        return false;
    CHistogramWnd histogram(&page);
    CContourPlotWnd contour;
    CSimpleGraphWnd barsWnd;
    CToolBarExt toolBar;
    const auto place = [&](CWnd& w, LPCSTR cls, const RECT& r) {
        return w.CreateEx(0, cls, "", WS_CHILD | WS_VISIBLE, r.left, r.top, Width(r), Height(r), page.m_hWnd,
                          nullptr);
    };
    histogram.SetBkColor(RGB(0, 0, 0));
    contour.SetBkColor(RGB(40, 40, 40));
    barsWnd.SetBkColor(RGB(250, 250, 245));
    // The chain stops at the first window that cannot be made. The tool bar starts with an empty
    // rectangle and gets its place from MoveWindow below.
    bool ok = place(histogram, "CHistogramWnd", kHistogramPlace) &&
              place(contour, "CContourPlotWnd", kContourPlace) &&
              place(barsWnd, "CSimpleGraphWnd", kBarsPlace) &&
              toolBar.CreateEx(&page, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP, CRect(0, 0, 0, 0), 901);
    if (!ok) return false;
    toolBar.MoveWindow(kToolBarPlace.left, kToolBarPlace.top, Width(kToolBarPlace), Height(kToolBarPlace));
    ok = toolBar.LoadToolBar(IDR_QXFRAME_BAR) != FALSE;
    toolBar.SetBkColor(kToolBarBack);

    // Changes in percent of the previous close: 100 to 102 gives 2. There is one fewer than there
    // are bars.
    std::vector<double> changes;
    for (size_t i = 1; i < bars.size(); ++i)
        changes.push_back((bars[i].close - bars[i - 1].close) / bars[i - 1].close * 100);
    histogram.m_bCutOutliers = TRUE;
    histogram.m_bShowBinCount = TRUE;
    ok &= histogram.SetData(changes.data(), static_cast<int>(changes.size()), kHistogramBins, TRUE) != FALSE;

    contour.m_crMiddle = kMiddle;
    contour.SetMargins(5, 5, 5, 5, FALSE);
    const std::vector<double> saddle = Saddle();
    ok &= contour.SetData(saddle.data(), static_cast<int>(saddle.size()), kColumns, kRows, TRUE) != FALSE;

    // The memory bitmap has to fit the window before DrawVolume paints into it; the invalidation
    // afterwards brings the result to the window.
    barsWnd.ResizeMemoryDC(FALSE);
    RECT area{};
    barsWnd.GetClientRect(&area);
    VolumeBars volume;
    DrawVolume(volume, bars, &barsWnd.m_MemDC, area);
    barsWnd.Invalidate(FALSE);
    barsWnd.UpdateWindow();
    PumpUntilIdle();

    ok = ok && QxWriteWindowPng(page.m_hWnd, path.c_str(), fromScreen) != FALSE;
    if (!ok) std::fprintf(stderr, "qxshowcase: cannot write %s\n", path.c_str());
    if (ok && verify) {
        // The fullest bin's bar, a little above the base line.
        int fullest = 0;
        // A tie keeps the lower bin. The control's own bin count is used, not the constant asked
        // for.
        for (int b = 1; b < histogram.m_nBins; ++b)
            if (histogram.m_pBinCounts[b] > histogram.m_pBinCounts[fullest]) fullest = b;
        // The plot lies 5 pixels inside the control: 5 to 425 across, 420 wide. With 40 bins a bar
        // is 10.5 wide, so bin 20 starts at x = 215, and the probe goes 2 pixels further in.
        const RECT plot{5, 5, Width(kHistogramPlace) - 5, Height(kHistogramPlace) - 5};
        const int plotWidth = plot.right - plot.left;
        const int x0 =
            static_cast<int>(plot.left + static_cast<double>(fullest) / histogram.m_nBins * plotWidth + 0.5);
        ok &= Probe("the fullest histogram bar", histogram.m_MemDC.GetPixel(x0 + 2, plot.bottom - 10),
                    histogram.m_crBar);
        // Places a change of zero on the same scale: for a range of -4 to 6 it is 5 + 0.4 * 420 =
        // 173.
        const double span = histogram.m_Range.m_Max - histogram.m_Range.m_Min;
        const int zero = static_cast<int>(plot.left + (0 - histogram.m_Range.m_Min) / span * plotWidth);
        // The first point is in the margin above the plot, the next one down among the bars, which
        // shows that the line is painted over them.
        ok &= Probe("the histogram's zero line", histogram.m_MemDC.GetPixel(zero, 2), kZeroLine);
        ok &= Probe("the zero line over the bars", histogram.m_MemDC.GetPixel(zero, plot.bottom - 20),
                    kZeroLine);
        const POINT up = BarMiddle(volume, 1);
        const POINT down = BarMiddle(volume, -1);
        ok &= Probe("an up volume bar", barsWnd.m_MemDC.GetPixel(up.x, up.y), kUp);
        ok &= Probe("a down volume bar", barsWnd.m_MemDC.GetPixel(down.x, down.y), kDown);
        const auto barSurface = QxWindowSurface(toolBar.m_hWnd);
        // Without a surface the colour counts as 0, which differs from the expected one and so
        // fails the probe.
        ok &= Probe("the tool bar's background",
                    barSurface ? barSurface->Pixel(Width(kToolBarPlace) - 20, Height(kToolBarPlace) / 2) : 0,
                    kToolBarBack);
        // The middle row of the saddle is zero: the middle colour.
        const int middleY = static_cast<int>(5 + (kRows / 2 + 0.5) * contour.m_dCellHeight);
        // The row's centre is the 5 pixel margin plus 4.5 cells: a cell height of 20 gives y = 95.
        ok &= Probe("the contour's zero row", contour.m_MemDC.GetPixel(20, middleY), kMiddle);
    }
    // The children go before their parent page, and the last pump handles the messages still
    // waiting.
    toolBar.DestroyWindow();
    barsWnd.DestroyWindow();
    contour.DestroyWindow();
    histogram.DestroyWindow();
    page.DestroyWindow();
    PumpUntilIdle();
    return ok;
}
