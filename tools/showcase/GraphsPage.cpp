/*
 * Reads daily prices from a file and shows them in three child windows: a line chart, a pie and a
 * histogram, saved together as one PNG. The Fill functions set data and style; WriteGraphsPage
 * then triggers the drawing, lets pending messages run and takes the picture. The probes read the
 * windows' memory DCs and layout, not the PNG, so they run before the windows are destroyed. The
 * days are expected oldest first, since the chart takes its values from the end of the list.
 */
#include "tools/showcase/GraphsPage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "foundation/analysis/MovingAverages.h"
#include "foundation/analysis/Volatility.h"
#include "foundation/data/DataTable.h"
#include "graphs/ChartCtrl.h"
#include "graphs/PieChartWnd.h"
#include "platform/gui/SystemMetrics.h"
#include "platform/gui/WindowPictures.h"
#include "uilib/ColorScheme.h"
#include "uilib/MoneyFlowData.h"

namespace {

// Also the length of the two indicator series, so the three lines share one step per day.
constexpr int kChartValues = 75;
constexpr int kFirstYear = 2000;
// The pie's last year, and the one year the histogram counts.
constexpr int kLastYear = 2019;
constexpr int kBins = 25;
constexpr COLORREF kCloseColour = RGB(0, 160, 0);
constexpr COLORREF kRsiColour = RGB(220, 0, 0);
constexpr COLORREF kDeviationColour = RGB(0, 0, 230);
constexpr COLORREF kBuyColour = RGB(40, 170, 70);
constexpr COLORREF kSellColour = RGB(210, 50, 40);
constexpr COLORREF kWallColour = RGB(60, 60, 60);
// Page coordinates with right and bottom exclusive; the histogram spans the width of the two
// windows above it.
constexpr RECT kChartPlace{10, 10, 430, 250};
constexpr RECT kPiePlace{440, 10, 880, 250};
constexpr RECT kHistogramPlace{10, 260, 880, 560};

struct Day {
    int year;
    float open, close;
    double volume;
};

// An unreadable file gives an empty list, which the caller's length check turns into an error.
std::vector<Day> ReadDays(const std::string& path)
{
    std::vector<Day> days;
    CDataTable table;
    if (table.LoadFile(path.c_str()) != 1) return days;
    // Fields 0, 1, 4 and 6 are used. The year comes from atoi, which stops at the first character
    // that is no digit, so a field starting "2019-" gives 2019.
    for (int i = 0; i < table.m_nLineCount; ++i)
        days.push_back(
            Day{std::atoi(table.GetField(i, 0)), static_cast<float>(std::atof(table.GetField(i, 1))),
                static_cast<float>(std::atof(table.GetField(i, 4))), std::atof(table.GetField(i, 6))});
    return days;
}

int Width(const RECT& r)
{
    return r.right - r.left;
}
int Height(const RECT& r)
{
    return r.bottom - r.top;
}

// Needs at least kChartValues days, or the index into closes would turn negative; WriteGraphsPage
// checks this first.
void FillChart(CChartCtrl& chart, const std::vector<Day>& days)
{
    std::vector<float> closes;
    for (const Day& d : days)
        closes.push_back(d.close);
    const int n = static_cast<int>(closes.size());
    std::vector<float> rsi(kChartValues), deviation(kChartValues);
    CalcRSI(closes.data(), n, rsi.data(), kChartValues, 14);
    // A window of 20 closes needs 19 before the first plotted day, 75 + 19 = 94 in all, which the
    // caller's minimum of 95 covers.
    CalcMovingStdDev(closes.data(), n, deviation.data(), kChartValues, 20);
    const int close = chart.AddLine(kCloseColour, -1, -1, kChartValues);
    // RSI lies between 0 and 100 by definition, so its line gets that fixed range; the other two
    // pass -1 for both limits.
    const int strength = chart.AddLine(kRsiColour, 0, 100, kChartValues);
    const int spread = chart.AddLine(kDeviationColour, -1, -1, kChartValues);
    for (int i = 0; i < kChartValues; ++i) {
        // With 5000 closes the loop reads indices 4925 to 4999, so the newest value is added last,
        // where the probe expects it.
        chart.AddValue(close, closes[n - kChartValues + i]);
        chart.AddValue(strength, rsi[i]);
        chart.AddValue(spread, deviation[i]);
    }
    chart.SetLineWidth(2);
    chart.m_bShowGrid = TRUE;
    chart.m_crBack = RGB(255, 255, 255);
}

void FillPie(CPieChartWnd& pie, const std::vector<Day>& days)
{
    // One slot per year, 20 in all, indexed by the year less 2000.
    std::vector<double> volume(kLastYear - kFirstYear + 1);
    // Years outside the range are skipped, which keeps the index valid; dividing by a million
    // matches the unit in the title.
    for (const Day& d : days)
        if (d.year >= kFirstYear && d.year <= kLastYear) volume[d.year - kFirstYear] += d.volume / 1e6;
    const COLORREF stops[] = {RGB(230, 60, 50), RGB(240, 200, 40), RGB(60, 180, 80), RGB(40, 120, 220),
                              RGB(150, 70, 200)};
    for (int i = 0; i < static_cast<int>(volume.size()); ++i) {
        // Spreads the years evenly over the five colour stops. Year 10 of 0 to 19 falls at 10 / 19
        // * 4 = 2.105, so it blends stops 2 and 3 with a fraction of 0.105.
        const double at = static_cast<double>(i) / (volume.size() - 1) * (std::size(stops) - 1);
        // The last year falls at exactly 4; holding k at 3 gives a fraction of 1, the last stop,
        // without reading past the array.
        const int k = std::min(static_cast<int>(at), static_cast<int>(std::size(stops)) - 2);
        CString label;
        label.Format("%d", kFirstYear + i);
        pie.AddSlice(volume[i], BlendColors(stops[k], stops[k + 1], at - k), label, 0);
    }
    // Comes after the last slice, because a share depends on the total.
    pie.SharesFromValues();
    pie.m_b3D = pie.m_bExploded = 1;
    pie.m_bThousands = 1;
    pie.m_strValueFormat = "%0.0f";
    // The doubled ampersand is drawn as a single one.
    pie.m_strTitle = "S&&P 500 traded volume per year\n(millions of shares)";
    pie.SetLegendColour(RGB(0, 212, 255));
    pie.SetBackgroundColors(RGB(255, 255, 255), RGB(200, 225, 245));
    pie.m_Other.crColor = RGB(190, 190, 190);
}

// Buys (a close above the open) to the right of the zero line, sells to its left, per price bin.
struct Histogram {
    TGraphLine<float> buys, sells;
    // Keeps the drawing's rectangle and value range, from which the probe works out the wall's
    // place again.
    stMoneyFlowData style;
};

void FillHistogram(Histogram& h, const std::vector<Day>& days, CDC* dc, const RECT& rect)
{
    // Starting limits that the first close of the year replaces.
    float low = 1e30f, high = -1e30f;
    for (const Day& d : days)
        if (d.year == kLastYear) {
            low = std::min(low, d.close);
            high = std::max(high, d.close);
        }
    h.buys.SetSize(nullptr, kBins, kBuyColour);
    h.sells.SetSize(nullptr, kBins, kSellColour);
    h.buys.ResetXValues();
    h.sells.ResetXValues();
    // Both lines get the same bin centres: for closes from 2400 to 3200 a bin is 32 wide and the
    // first centre is 2416.
    for (int b = 0; b < kBins; ++b)
        h.buys.m_pSecondValues[b] = h.sells.m_pSecondValues[b] = low + (b + 0.5) * (high - low) / kBins;
    for (const Day& d : days) {
        // A day that closes where it opened is neither a buy nor a sell.
        if (d.year != kLastYear || d.close == d.open) continue;
        // With that range a close of 2850 gives 14.06, bin 14. The highest close would give 25 and
        // is held to the last bin, 24. Sells count downwards, so their bars point left.
        const int b = std::min(kBins - 1, static_cast<int>((d.close - low) / (high - low) * kBins));
        (d.close > d.open ? h.buys.m_pValues[b] : h.sells.m_pValues[b]) += d.close > d.open ? 1 : -1;
    }
    // Starting at 1 keeps the value range from being empty.
    float most = 1;
    for (int b = 0; b < kBins; ++b)
        most = std::max({most, h.buys.m_pValues[b], -h.sells.m_pValues[b]});
    for (TGraphLine<float>* line : {&h.buys, &h.sells}) {
        line->m_crOutline = RGB(0, 0, 0);
        line->m_crBaseline = kWallColour;
    }
    h.style.pDC = dc;
    h.style.SetRect(RECT{rect.left + 10, rect.top + 10, rect.right - 10, rect.bottom - 10});
    h.style.nFamily = 2;
    h.style.nStyle = 1;
    h.style.b3DDepth = 1;
    // Equal limits on both sides put zero in the middle of the rectangle.
    h.style.minValue = -most;
    h.style.maxValue = most;
    h.style.crBrushAbove = kBuyColour;
    h.style.crBrushBelow = kSellColour;
}

// Demands an exact match, and also serves for plain numbers such as a position or a 0 or 1 flag.
bool Probe(const char* what, COLORREF got, COLORREF want)
{
    if (got == want) return true;
    std::fprintf(stderr, "qxshowcase: graphs page: %s is %06lX, not %06lX\n", what,
                 static_cast<unsigned long>(got), static_cast<unsigned long>(want));
    return false;
}

} // namespace

bool WriteGraphsPage(const std::string& path, const std::string& priceFile, bool fromScreen, bool verify)
{
    const std::vector<Day> days = ReadDays(priceFile);
    // Covers both an unreadable file and one with fewer than 95 days.
    if (static_cast<int>(days.size()) < kChartValues + 20) {
        std::fprintf(stderr, "qxshowcase: cannot read %s\n", priceFile.c_str());
        return false;
    }
    CWnd page;
    if (!page.CreateEx(0, nullptr, "Graphs", WS_POPUP | WS_VISIBLE, 40, 40, 890, 570, nullptr, nullptr))
        return false;
    CChartCtrl chart;
    CPieChartWnd pie;
    CGraphicsWnd histogramWnd(FALSE);
    const auto place = [&](CWnd& w, LPCSTR cls, const RECT& r) {
        return w.CreateEx(0, cls, "", WS_CHILD | WS_VISIBLE, r.left, r.top, Width(r), Height(r), page.m_hWnd,
                          nullptr);
    };
    bool ok = place(chart, "CChartCtrl", kChartPlace) && place(pie, "CPieChartWnd", kPiePlace) &&
              place(histogramWnd, nullptr, kHistogramPlace);
    if (!ok) return false;

    FillChart(chart, days);
    chart.Redraw();
    FillPie(pie, days);
    pie.Layout(1, 1);
    pie.Redraw();
    histogramWnd.m_crBack = RGB(250, 250, 245);
    // The histogram is drawn straight into this memory DC, so it needs its size first; the window
    // is repainted afterwards.
    histogramWnd.ResizeMemoryDC(FALSE);
    Histogram histogram;
    RECT area{};
    histogramWnd.GetClientRect(&area);
    FillHistogram(histogram, days, &histogramWnd.m_MemDC, area);
    DrawGraphLineStyled(&histogram.sells, &histogram.style);
    DrawGraphLineStyled(&histogram.buys, &histogram.style);
    histogramWnd.Invalidate(FALSE);
    histogramWnd.UpdateWindow();
    PumpUntilIdle();

    ok = QxWriteWindowPng(page.m_hWnd, path.c_str(), fromScreen) != FALSE;
    if (!ok) std::fprintf(stderr, "qxshowcase: cannot write %s\n", path.c_str());
    if (ok && verify) {
        // The first wedge's face, half way out along its middle.
        const stPieSlice& first = *pie.m_Slices[0];
        RECT inner = pie.GetPieRect(1);
        // Taking 3/10 off each side leaves 4/10 of the size: a pie 200 wide shrinks to 80, so the
        // point lies at radius 40 of 100.
        const int dx = Width(inner) * 3 / 10, dy = Height(inner) * 3 / 10;
        inner = RECT{inner.left + dx, inner.top + dy + 1, inner.right - dx, inner.bottom - dy + 1};
        const POINT face = PointOnEllipse((first.dStartAngle + first.dEndAngle) / 2, inner);
        ok &= Probe("the first wedge's face", pie.m_MemDC.GetPixel(face.x, face.y), first.crColor);
        RECT swatch;
        pie.LayoutLegend().GetRow(0, &swatch, nullptr, nullptr);
        ok &= Probe("a legend swatch's edge", pie.m_MemDC.GetPixel(swatch.left, swatch.top + 5),
                    GetSysColor(COLOR_3DSHADOW));
        // The condition is turned into 1 or 0 to fit Probe.
        ok &= Probe("the other slices' row", pie.m_nOtherStart > 0 ? 1 : 0, 1);
        const POINT newest = chart.m_Lines[0].m_Points[kChartValues - 1];
        // The newest point lies at 420, one past the last column, so the next probe reads one
        // pixel to its left.
        ok &= Probe("the newest close's place", newest.x, Width(kChartPlace));
        ok &= Probe("the newest close", chart.m_MemDC.GetPixel(newest.x - 1, newest.y), kCloseColour);
        const stMoneyFlowData& s = histogram.style;
        // Maps zero from the value range to the drawing's width, which gives the middle: 435 for a
        // rectangle from 10 to 860.
        const int wall = static_cast<int>(
            ValueToPixel(0, s.minValue, s.maxValue, static_cast<float>(s.left), static_cast<float>(s.right)));
        ok &= Probe("the histogram's zero wall", histogramWnd.m_MemDC.GetPixel(wall, s.bottom - 3),
                    kWallColour);
    }
    histogramWnd.DestroyWindow();
    pie.DestroyWindow();
    chart.DestroyWindow();
    page.DestroyWindow();
    PumpUntilIdle();
    return ok;
}
