/*
 * Paints an investment's small charts into a rectangle of a device context: prices, prediction,
 * trades, support and resistance, and quote history. A chart function checks its target, draws the
 * frame, loads the snapshot if it shows the price series, and then maps bar numbers with SlotX or
 * FindTimeSpanX and prices with a vertical scale. DrawSeries is the shared last step of the price
 * chart and both trade charts. The investment's Lock and ResultsLock are held only while values
 * are gathered, not while they are painted. The charts return 1 when drawn and 0 when they gave
 * up.
 */
#include "app/portfolioui/MiniCharts.h"

#include <algorithm>
#include <new>

#include "interfaces/IData.h"
#include "platform/core/Clock.h"
#include "platform/gui/Gdi.h"
#include "portfolio/PortfolioInvestment.h"
#include "uilib/MoneyFlowData.h"
#include "uilib/TGraphLine.h"

namespace {

constexpr int kPlotInsetX = 4;
constexpr int kPlotInsetY = 8;
// The limits below which a chart is marked "Needs Training": 69 left marks a prediction chart, 70
// does not.
constexpr int kPredictionTrainingBars = 70;
constexpr int kTradeTrainingBars = 65;
constexpr int kMiniTradeOffset = 3;
// Pixels by which the band of a trade still open runs past the plot's right edge; the clip region
// cuts it off.
constexpr int kOpenTradeReach = 20;

BOOL Drawable(CDC* dc, const RECT& rect)
{
    return dc && rect.right > rect.left && rect.bottom > rect.top;
}

// Black fill and a sunken edge; FALSE when the edge cannot be drawn.
BOOL DrawFrame(CDC* dc, const RECT& rect)
{
    dc->FillSolidRect(&rect, kMiniChartBack);
    CRect edge(rect);
    return dc->DrawEdge(&edge, EDGE_SUNKEN, BF_RECT);
}

// A rectangle of 0, 0, 100, 60 gives 4, 8, 96, 52. One at most 8 wide or 16 high leaves no plot,
// which DrawSeries turns away with 0.
CRect PlotArea(const RECT& rect)
{
    return CRect(rect.left + kPlotInsetX, rect.top + kPlotInsetY, rect.right - kPlotInsetX,
                 rect.bottom - kPlotInsetY);
}

// An unchanged snapshot is as good as a newly loaded one, so charts drawn again without new data
// still appear.
BOOL IsLoaded(int result)
{
    return result == kSnapshotLoaded || result == kSnapshotUnchanged;
}

// The loaded series as arrays, the quote bar included.
struct TSeries {
    int Bars = 0;
    LONGLONG* Dates = nullptr;
    float* Open = nullptr;
    float* High = nullptr;
    float* Low = nullptr;
    float* Close = nullptr;
    // Close is not tested here because ReadSeries already fails without it.
    BOOL HasBars() const { return Open && High && Low; }
};

// Turns a failed getter into a null pointer, so callers test the array only. T must be the element
// type the getter really delivers, since the cast from void* checks nothing.
template <class T> T* SeriesArray(IData* data, HRESULT (STDMETHODCALLTYPE IData::*get)(void**))
{
    void* p = nullptr;
    return SUCCEEDED((data->*get)(&p)) ? static_cast<T*>(p) : nullptr;
}

// Succeeds with closes alone; missing opens, highs or lows only make HasBars false, and the chart
// becomes a line. The pointers belong to the series, so a TSeries must not be kept beyond the
// drawing.
BOOL ReadSeries(CZEVAPortfolioInvestment& investment, TSeries& s)
{
    IData* data = investment.MiniChart.Data.Series;
    if (!data) return FALSE;
    s.Bars = investment.MiniChart.GetPointCount();
    data->get_DatesPtr(&s.Dates);
    s.Close = SeriesArray<float>(data, &IData::get_ClosePtr);
    s.Open = SeriesArray<float>(data, &IData::get_OpenPtr);
    s.High = SeriesArray<float>(data, &IData::get_HighPtr);
    s.Low = SeriesArray<float>(data, &IData::get_LowPtr);
    return s.Bars > 0 && s.Close ? TRUE : FALSE;
}

// The lowest and highest price of the bars (lows and highs when the bars have them).
void PriceRange(const TSeries& s, float* lowest, float* highest)
{
    // Needs at least one bar, as ReadSeries ensures: on an empty range min_element returns the
    // end, which must not be read.
    const float* lows = s.HasBars() ? s.Low : s.Close;
    const float* highs = s.HasBars() ? s.High : s.Close;
    *lowest = *std::min_element(lows, lows + s.Bars);
    *highest = *std::max_element(highs, highs + s.Bars);
}

// Maps prices to the plot's height; a flat range lies on the middle line.
struct TScale {
    double Low;
    double High;
    int Top;
    int Bottom;
    int Y(double v) const
    {
        // Also keeps the division below from dividing by zero. Pixels grow downwards, hence Top -
        // Bottom: with Low 10, High 20, Top 8 and Bottom 108, a price of 15 lies at 108 - 50 = 58.
        if (High == Low) return (Top + Bottom) / 2;
        return static_cast<int>(Bottom + (v - Low) / (High - Low) * (Top - Bottom));
    }
};

// Spreads the slots so that the first lies on the left edge and the last on the right: with left
// 4, width 90 and 10 slots, slot 3 is at 4 + 270 / 9 = 34. A single slot sits on the left, which
// also avoids dividing by zero.
int SlotX(const CRect& plot, int i, int slots)
{
    return slots <= 1 ? plot.left : plot.left + i * plot.Width() / (slots - 1);
}

void DrawPenBars(CDC* dc, const TSeries& s, const CRect& plot, const TScale& scale, int slots, int penWidth)
{
    // Without opens, highs and lows the closes become one line in a colour of their own.
    if (!s.HasBars()) {
        std::vector<POINT> points;
        if (!EnsurePointBuffer(points, s.Bars)) return;
        for (int i = 0; i < s.Bars; ++i)
            points[static_cast<size_t>(i)] = {SlotX(plot, i, slots), scale.Y(s.Close[i])};
        CPen pen(PS_SOLID, penWidth, kMiniCloseColour);
        CPen* old = dc->SelectObject(&pen);
        dc->Polyline(points.data(), s.Bars);
        dc->SelectObject(old);
        return;
    }
    CPen pen(PS_SOLID, penWidth, kMiniBarColour);
    CPen* old = dc->SelectObject(&pen);
    for (int i = 0; i < s.Bars; ++i) {
        const int x = SlotX(plot, i, slots);
        dc->MoveTo(x, scale.Y(s.High[i]));
        dc->LineTo(x, scale.Y(s.Low[i]));
        // LineTo leaves out its end pixel, so the open tick covers x - 2 and x - 1, and the close
        // tick covers x to x + 2. That makes two pixels on either side of the bar.
        dc->MoveTo(x - 2, scale.Y(s.Open[i]));
        dc->LineTo(x, scale.Y(s.Open[i]));
        dc->MoveTo(x, scale.Y(s.Close[i]));
        dc->LineTo(x + 3, scale.Y(s.Close[i]));
    }
    // The old pen goes back before the local one is destroyed, as a GDI object must not be deleted
    // while selected.
    dc->SelectObject(old);
}

// The frame, then the series loaded; FALSE ends the chart with 0.
BOOL FrameAndLoad(CZEVAPortfolioInvestment& investment, CDC* dc, const RECT& rect)
{
    if (!DrawFrame(dc, rect)) return FALSE;
    return IsLoaded(investment.MiniChart.LoadSnapshotData(1));
}

// Bands of the trades over the plot, clipped; the series over them.
int DrawTradeBands(CZEVAPortfolioInvestment& investment, CDC* dc, const RECT& rect, int penWidth,
                   TTransactionsGroup& trades)
{
    TSeries s;
    CRect plot = PlotArea(rect);
    if (ReadSeries(investment, s) && trades.GetTradeCount() > 0) {
        const int x1 = s.Bars > 1 ? plot.left + plot.Width() / (s.Bars - 1) : plot.left;
        const int d = static_cast<int>(0.25 * x1);
        plot.DeflateRect(d, 0);
        const int saved = dc->SaveDC();
        dc->IntersectClipRect(rect.left + 3, rect.top + 2, rect.right - d, rect.bottom - 2);
        for (int i = 0; i < trades.GetTradeCount(); ++i) {
            const TTrade* trade = trades.GetTrade(i);
            int entryX = 0, exitX = 0;
            // Skips trades that FindTimeSpanX finds closed by the first bar; the other trades may
            // still get a band.
            if (!trade ||
                !FindTimeSpanX(s.Dates, s.Bars, trade->EntryDate.GetTime(), trade->ExitDate.GetTime(),
                               plot.left - 1, plot.right, &entryX, &exitX))
                continue;
            // The band starts one pixel after the entry, but one before it close to the right
            // edge. A trade with the same x for entry and exit thus gets an empty band, skipped
            // below, except at that edge, where it is two pixels wide.
            const int from = entryX >= rect.right - 4 ? entryX - 1 : entryX + 1;
            const CRect band(from, rect.top + 2, exitX + 1, rect.bottom - 2);
            if (band.right > band.left)
                dc->FillSolidRect(&band, trade->Short == 1 ? kMiniShortBand : kMiniLongBand);
        }
        // Lifts the clip, and the InflateRect undoes the narrowing, so the series below gets the
        // full plot area.
        dc->RestoreDC(saved);
        plot.InflateRect(d, 0);
    }
    return DrawSeries(investment, dc, plot, 0, penWidth);
}

} // namespace

// Grows the buffer but does not shrink it, so its size can exceed n and callers pass the count to
// Polyline themselves. A negative count or lack of memory gives FALSE.
BOOL EnsurePointBuffer(std::vector<POINT>& buffer, int n)
{
    if (n < 0) return FALSE;
    try {
        if (buffer.size() < static_cast<size_t>(n)) buffer.resize(static_cast<size_t>(n));
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
    return TRUE;
}

int DrawSeries(CZEVAPortfolioInvestment& investment, CDC* dc, const RECT& plot, int drawBars, int penWidth)
{
    if (!Drawable(dc, plot) || !IsLoaded(investment.MiniChart.LoadSnapshotData(1))) return 0;
    TSeries s;
    if (!ReadSeries(investment, s)) return 0;
    float lowest = 0, highest = 0;
    PriceRange(s, &lowest, &highest);
    const CRect area(plot);
    // Only the value 1 selects the pen-drawn bars; other values leave the drawing to TGraphLine.
    if (drawBars == 1) {
        DrawPenBars(dc, s, area, TScale{lowest, highest, area.top, area.bottom}, s.Bars, penWidth);
        return 1;
    }
    TGraphLine<float> line;
    line.SetSize(s.Close, s.Bars, kMiniCloseColour);
    line.m_nPenWidth = penWidth;
    TMoneyFlowData<float> candles;
    candles.pDC = dc;
    candles.left = area.left;
    candles.top = area.top;
    candles.right = area.right;
    candles.bottom = area.bottom;
    // A flat range keeps the line in the middle instead of on the bottom.
    candles.minValue = lowest == highest ? lowest - 1 : lowest;
    candles.maxValue = lowest == highest ? highest + 1 : highest;
    if (s.HasBars()) {
        line.SetSize(s.Close, s.Bars, kMiniBarColour);
        candles.pClose = s.Close;
        candles.pOpen = s.Open;
        candles.pHigh = s.High;
        candles.pLow = s.Low;
        return line.DrawPriceBars(&candles) ? 1 : 0;
    }
    // A line needs two points, so a single close draws nothing and returns 0.
    if (s.Bars < 2) return 0;
    return line.Draw(dc, area, candles.minValue, candles.maxValue, 0, 0, 0) ? 1 : 0;
}

int DrawPriceChart(CZEVAPortfolioInvestment& investment, CDC* dc, const RECT& rect, int drawBars,
                   int penWidth)
{
    if (!Drawable(dc, rect) || !FrameAndLoad(investment, dc, rect)) return 0;
    return DrawSeries(investment, dc, PlotArea(rect), drawBars, penWidth);
}

int DrawPredictionChart(CZEVAPortfolioInvestment& investment, CDC* dc, const RECT& rect)
{
    if (!Drawable(dc, rect) || !FrameAndLoad(investment, dc, rect)) return 0;
    TSeries s;
    if (!ReadSeries(investment, s)) return 0;
    const CRect plot = PlotArea(rect);
    // From here each way out must restore the DC, as the failure path of the point buffer does
    // too.
    const int saved = dc->SaveDC();
    dc->IntersectClipRect(rect.left, rect.top + 2, rect.right - 3, rect.bottom - 2);

    std::vector<float> values;
    std::vector<LONGLONG> times;
    int remaining = 0;
    {
        // Values and times are copied into local vectors under the lock, so the painting below
        // needs neither the lock nor the sections.
        CSingleLock lock(&investment.ResultsLock, TRUE);
        const TPredSysResults& r = investment.PredSysResults;
        for (const TPredSysSection& section : r.Sections)
            for (int i = 0; i < section.Count; ++i) {
                values.push_back(section.Values[i]);
                times.push_back(section.Times[i].GetTime());
            }
        // The confidence the list shows: the stored one aged by the bars since the training.
        remaining = r.GetConfidence(kMiniTradeOffset, investment.DataBarSpan);
    }
    float lowest = 0, highest = 0;
    PriceRange(s, &lowest, &highest);
    // A prediction that starts at or before the first bar counts as none: only the bars are drawn,
    // with the training notice.
    const BOOL predicted = !values.empty() && times.front() > s.Dates[0];
    int slots = s.Bars;
    int firstSlot = 0;
    std::vector<POINT> points;
    int shown = 0;
    if (predicted) {
        // The series' first value sits at the slot of the first bar not before it.
        while (firstSlot < s.Bars && s.Dates[firstSlot] < times.front())
            ++firstSlot;
        const int last =
            std::min(static_cast<int>(values.size()), s.Bars - firstSlot + kMiniPredictionPeriods);
        // The axis ends with the prediction, but at most kMiniPredictionPeriods after the last
        // bar. With 100 bars, a first slot of 60 and 50 values, the axis has 110 slots if that
        // limit is at least 10, and all 50 values are shown.
        slots = std::min(firstSlot + static_cast<int>(values.size()), s.Bars + kMiniPredictionPeriods);
        shown = std::max(0, std::min(last, slots - firstSlot));
        for (int i = 0; i < shown; ++i) {
            lowest = std::min(lowest, values[static_cast<size_t>(i)]);
            highest = std::max(highest, values[static_cast<size_t>(i)]);
        }
    }
    // Built after the shown values widened the range, so bars and prediction share one scale and
    // both fit the plot's height.
    const TScale scale{lowest, highest, plot.top, plot.bottom};
    if (predicted && shown > 0) {
        if (!EnsurePointBuffer(points, shown)) {
            dc->RestoreDC(saved);
            return 0;
        }
        for (int i = 0; i < shown; ++i)
            points[static_cast<size_t>(i)] = {SlotX(plot, firstSlot + i, slots),
                                              scale.Y(values[static_cast<size_t>(i)])};
        CPen pen(PS_SOLID, 2, kMiniPredictionColour);
        CPen* old = dc->SelectObject(&pen);
        dc->Polyline(points.data(), shown);
        CPen now(PS_SOLID, 1, kMiniNowColour);
        dc->SelectObject(&now);
        // A vertical line at the last bar separates the known prices from the periods ahead.
        const int x = SlotX(plot, s.Bars - 1, slots);
        dc->MoveTo(x, rect.top + 2);
        dc->LineTo(x, rect.bottom - 2);
        // old was taken before the first pen, so this one call deselects both local pens before
        // they are destroyed.
        dc->SelectObject(old);
    }
    DrawPenBars(dc, s, plot, scale, slots, 1);
    if (!predicted || remaining < kPredictionTrainingBars) DrawNeedsTraining(dc, rect);
    dc->RestoreDC(saved);
    return 1;
}

int DrawTradeSystemChart(CZEVAPortfolioInvestment& investment, CDC* dc, const RECT& rect, int penWidth)
{
    if (!Drawable(dc, rect)) return 0;
    TTradeSysResults results;
    investment.CopyTradeSysResults(&results);
    results.Transactions.BuildTrades(CTime(), CTime());
    if (!FrameAndLoad(investment, dc, rect)) return 0;
    const int drawn = DrawTradeBands(investment, dc, rect, penWidth, results.Transactions);
    const LONGLONG stamp = results.GetResultsTime();
    // A result without a time stamp is not stale by this test; only the remaining bars can then
    // call for training.
    const BOOL stale = stamp > 0 && QxNow() - stamp > 86400;
    if (results.GetRemainingBars(kMiniTradeOffset) < kTradeTrainingBars || stale) DrawNeedsTraining(dc, rect);
    return drawn;
}

int DrawTransactionsChart(CZEVAPortfolioInvestment& investment, CDC* dc, const RECT& rect, int penWidth)
{
    if (!Drawable(dc, rect)) return 0;
    TTransactionsGroup trades;
    {
        // Only the assignment is done under the lock; the trades are then built on the local
        // object.
        CSingleLock lock(&investment.Lock, TRUE);
        trades = investment.Transactions;
    }
    // Trades are built only when there are transactions but no trades yet.
    if (trades.GetTradeCount() <= 0 && trades.GetTransactionCount() > 0) trades.BuildTrades(CTime(), CTime());
    if (!FrameAndLoad(investment, dc, rect)) return 0;
    return DrawTradeBands(investment, dc, rect, penWidth, trades);
}

// Gives the x of a trade's entry and exit on an axis where the bars are evenly spaced. A time
// between two bars moves to the later one: with dates 0, 10, 20, 30 and x from 0 to 90, entry 10
// gives 30 and exit 25 gives 90. An exit of 0 means the trade is still open. FALSE means no dates,
// or a trade that began before the first bar and ended no later than it.
BOOL FindTimeSpanX(const LONGLONG* dates, int bars, LONGLONG entry, LONGLONG exit, int xL, int xR, int* x1,
                   int* x2)
{
    if (!dates || bars <= 0) return FALSE;
    if (entry < dates[0] && exit != 0 && exit <= dates[0]) return FALSE;
    int entryIndex = -1, exitIndex = -1;
    for (int i = 0; i < bars; ++i) {
        if (entryIndex < 0 && dates[i] >= entry) entryIndex = i;
        if (exitIndex < 0 && exit != 0 && dates[i] >= exit) exitIndex = i;
    }
    // Replaces the 0 found by the loop, so the band begins five bar widths left of the plot and
    // its start is clipped away. It must differ from -1, which means past the last bar.
    if (entry < dates[0]) entryIndex = -5;
    const auto indexX = [&](int i) {
        return bars <= 1 ? xL : static_cast<int>(xL + static_cast<double>(i) * (xR - xL) / (bars - 1));
    };
    // Past the last bar: on the line through the first and the last bar.
    const auto timeX = [&](LONGLONG t) {
        const double span = static_cast<double>(dates[bars - 1] - dates[0]);
        // In the example above, a time of 45 gives 45 / 30 * 90 = 135, to the right of the plot.
        return span <= 0 ? xR : static_cast<int>(xL + (t - dates[0]) / span * (xR - xL));
    };
    *x1 = entryIndex == -1 ? timeX(entry) : indexX(entryIndex);
    if (exit == 0)
        *x2 = xR + kOpenTradeReach;
    else
        *x2 = exitIndex < 0 ? timeX(exit) : indexX(exitIndex);
    return TRUE;
}

// Counts the levels from the lowest up that the price has reached; they must be in rising order.
// With 10, 20, 30, 40, 50, 60, a price of 35 gives 3, as does 30 itself; below 10 gives 0, and
// from 60 up gives 6.
int FindLastPriceSlot(const float levels[6], float last)
{
    int k = 0;
    while (k < 6 && levels[k] <= last)
        ++k;
    return k;
}

int DrawSupportResistance(CZEVAPortfolioInvestment& investment, CDC* dc, const RECT& rect)
{
    if (!Drawable(dc, rect) || !DrawFrame(dc, rect)) return 0;
    float levels[6];
    float last = 0;
    {
        CSingleLock lock(&investment.Lock, TRUE);
        const TSupportResistance& l = investment.Levels;
        // The lowest level first: the third below, the second, the first, then the three above.
        levels[0] = l.Below[2];
        levels[1] = l.Below[1];
        levels[2] = l.Below[0];
        levels[3] = l.Above[0];
        levels[4] = l.Above[1];
        levels[5] = l.Above[2];
        last = investment.LastPrice;
    }
    const CRect plot = PlotArea(rect);
    // Only the outer levels are compared with the price, which relies on the rising order. The
    // price is included so that its marker stays on the scale when it lies beyond them.
    const TScale scale{std::min(last, levels[0]), std::max(last, levels[5]), plot.top, plot.bottom};
    const auto slotX = [&](int k) { return plot.left + k * plot.Width() / 6; };
    // Column 3 stays free between the lower and upper levels; the marker stands there when the
    // price is between them.
    const int slotsOf[6] = {0, 1, 2, 4, 5, 6};
    for (int side = 0; side < 2; ++side) {
        CPen pen(PS_SOLID, 2, side == 0 ? kMiniLowerLevels : kMiniUpperLevels);
        CPen* old = dc->SelectObject(&pen);
        CGdiObject* brush = dc->SelectStockObject(NULL_BRUSH);
        POINT points[3];
        for (int i = 0; i < 3; ++i) {
            const int k = side * 3 + i;
            points[i] = {slotX(slotsOf[k]), scale.Y(levels[k])};
            dc->Ellipse(points[i].x - 3, points[i].y - 3, points[i].x + 3, points[i].y + 3);
        }
        dc->Polyline(points, 3);
        dc->SelectObject(brush);
        dc->SelectObject(old);
    }
    CPen pen(PS_SOLID, 2, kMiniLastMarker);
    CPen* old = dc->SelectObject(&pen);
    CGdiObject* brush = dc->SelectStockObject(NULL_BRUSH);
    const POINT marker{slotX(FindLastPriceSlot(levels, last)), scale.Y(last)};
    dc->Ellipse(marker.x - 4, marker.y - 4, marker.x + 4, marker.y + 4);
    dc->SelectObject(brush);
    dc->SelectObject(old);
    return 1;
}

int DrawQuoteHistory(CZEVAPortfolioInvestment& investment, CDC* dc, const RECT& rect, COLORREF colour,
                     int penWidth)
{
    if (!Drawable(dc, rect) || !DrawFrame(dc, rect)) return 0;
    // Taken before the investment's lock and held until the painting is done. Code that needs both
    // must keep this order, or two threads can block each other.
    CSingleLock chartLock(&investment.MiniChart.Lock, TRUE);
    std::vector<POINT> points;
    int n = 0;
    {
        CSingleLock lock(&investment.Lock, TRUE);
        n = std::min(investment.QuoteCount, kMaxQuoteHistory);
        // Fewer than two quotes leave just the frame, which still counts as drawn. The limit also
        // keeps n - 1 below from being zero.
        if (n < 2 || !investment.QuoteHistory) return 1;
        if (!EnsurePointBuffer(points, n)) return 0;
        float lowest = investment.QuoteHistory[0].Last, highest = lowest;
        for (int i = 0; i < n; ++i) {
            // The quote records are packed: their fields are read by value.
            const float last = investment.QuoteHistory[i].Last;
            lowest = std::min(lowest, last);
            highest = std::max(highest, last);
        }
        const CRect inset(rect.left + 5, rect.top + 5, rect.right - 5, rect.bottom - 5);
        for (int i = 0; i < n; ++i) {
            // Read backwards: entry 0 of the history lands on the right edge and entry n - 1 on
            // the left.
            const double p = investment.QuoteHistory[n - 1 - i].Last;
            const int x = inset.left + i * inset.Width() / (n - 1);
            const int y =
                highest == lowest
                    ? inset.top
                    : static_cast<int>(inset.top + (p - highest) / (lowest - highest) * inset.Height());
            points[static_cast<size_t>(i)] = {x, y};
        }
    }
    CPen pen(PS_SOLID, penWidth, colour);
    CPen* old = dc->SelectObject(&pen);
    dc->Polyline(points.data(), n);
    dc->SelectObject(old);
    return 1;
}

void DrawNeedsTraining(CDC* dc, const RECT& rect)
{
    if (!dc) return;
    // One font for the process: the charts run on the view's thread.
    static CFont* font = [] {
        auto* f = new CFont;
        if (!f->CreateFont(24, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0x10, "Arial")) {
            delete f;
            return static_cast<CFont*>(nullptr);
        }
        return f;
    }();
    if (!font) return;
    // The restore at the end puts back font, text colour and background mode together, so the
    // shared font is not left selected in the caller's DC.
    const int saved = dc->SaveDC();
    dc->SelectObject(font);
    dc->SetBkMode(TRANSPARENT);
    CRect shadow(rect);
    shadow.OffsetRect(1, 1);
    // A COLORREF holds blue, green, red from high to low, so this is yellow, and the text drawn
    // over it, one pixel up and to the left, is red.
    dc->SetTextColor(0x00FFFF);
    dc->DrawText("Needs Training", &shadow, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    CRect place(rect);
    dc->SetTextColor(0x0000FF);
    dc->DrawText("Needs Training", &place, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    dc->RestoreDC(saved);
}
