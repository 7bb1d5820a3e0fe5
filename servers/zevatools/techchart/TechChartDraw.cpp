// The technical chart tool's drawing: the title, the price pane with its oscillator overlay, the
// volume pane, the price lines, bars and candles, the compared securities, the transaction marks
// and the inverting cross-hair.
#include <algorithm>
#include <cmath>

#include "foundation/base/NumberFormat.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "platform/gui/Surface.h"
#include "portfolio/PortfolioInvestment.h"
#include "servers/zevatools/techchart/TechChartLayout.h"
#include "servers/zevatools/techchart/ToolTechChart.h"
#include "uilib/GraphFrame.h"
#include "uilib/MoneyFlowData.h"

namespace {

constexpr int kCentredMovingAverage = 6;
constexpr COLORREF kMarkRed = RGB(127, 0, 0);
constexpr COLORREF kMarkGreen = RGB(0, 127, 0);

int Width(const RECT& r)
{
    return r.right - r.left;
}
int Height(const RECT& r)
{
    return r.bottom - r.top;
}

double Log10OrZero(double v)
{
    return v > 0 ? std::log10(v) : 0;
}

} // namespace

bool CToolTechChart::IsVolumeShown() const
{
    return m_State.Settings.IsSelected(IND_VOLUME) && m_pVolume && !m_State.Failed.IsSelected(IND_VOLUME);
}

bool CToolTechChart::UsePriceFractions() const
{
    const CZEVAProgMngr* manager = GetProgMngr();
    return m_State.GraphScaling != 2 && GetInvestment(m_nCurrent) && manager &&
           manager->m_bUseDataFeedPriceFormat == 1;
}

CString CToolTechChart::AxisPriceFormat() const
{
    return m_strSymbol.Find(".OB") >= 0 || m_strSymbol.Find(".PK") >= 0 ? "%0.4f" : "%0.2f";
}

CString CToolTechChart::AxisPriceText(double price) const
{
    CString text;
    if (UsePriceFractions()) {
        const CZEVAPortfolioInvestment* investment = GetInvestment(m_nCurrent);
        FormatPriceFraction(price, investment->FractionMode, investment->PriceDecimals, text);
    } else {
        text.Format(AxisPriceFormat(), price);
    }
    return text;
}

int CToolTechChart::LabelWidth(const CString& text)
{
    CDC& dc = m_Chart.m_MemDC;
    if (!dc.GetSafeHdc() || text.IsEmpty()) return 0;
    CFont* old = dc.SelectObject(&m_Chart.GetLabelFont());
    const int width = dc.GetTextExtent(text).cx;
    dc.SelectObject(old);
    return width;
}

void CToolTechChart::GetPlotRect(RECT* rect)
{
    if (!rect) return;
    const CString label = AxisPriceText(m_dPriceMax);
    m_Chart.CalcPlotArea(rect, label, TRUE);
    m_Chart.m_nLabelWidth = LabelWidth(label);
    const bool priceShown = !(m_dPriceMin == 0 && m_dPriceMax == 0);
    if (priceShown && TechChartOverlayShown(m_State))
        rect->right -= static_cast<int>(1.5 * m_Chart.m_nLabelWidth);
    rect->right -= m_nExtraRightMargin;
}

int CToolTechChart::DrawPriceBars(CDC* dc, const RECT& rect, double min, double max, const double* close,
                                  const double* open, const double* high, const double* low, BOOL candles,
                                  int count)
{
    if (!dc || !close || !open || !high || !low || count < 1) return 0;
    if (rect.right <= rect.left || rect.bottom <= rect.top) return 0;
    // The line draws the bars from copies, so the caller's series stay as they are.
    TGraphLine<double>& line = m_State.CloseLine;
    TMoneyFlowData<double> style;
    style.pDC = dc;
    style.SetRect(rect);
    std::vector<double> series[4] = {
        {close, close + count}, {open, open + count}, {high, high + count}, {low, low + count}};
    style.pClose = series[0].data();
    style.pOpen = series[1].data();
    style.pHigh = series[2].data();
    style.pLow = series[3].data();
    style.minValue = min;
    style.maxValue = max;
    style.bCandles = candles ? 1 : 0;
    line.m_crUp = m_State.CandleUp;
    line.m_crDown = m_State.CandleDown;
    line.m_crOutline = RGB(0, 0, 0);
    line.m_crFrame = RGB(0, 0, 0);
    const int shown = line.m_nCount;
    line.m_nCount = std::min(count, line.m_nCount);
    const BOOL drawn = line.DrawPriceBars(&style);
    line.m_nCount = shown;
    return drawn ? 1 : 0;
}

void CToolTechChart::RedrawChart()
{
    const CZEVAPortfolioInvestment* any = GetInvestment(0);
    if (!IsDataLoaded() || m_State.CloseLine.m_nCount < 1) {
        ShowChartMessage(IsDataLoaded() && !any ? "No Stocks to Select" : "No Data to Display");
        return;
    }
    if (!m_Chart.GetSafeHwnd()) return;
    if (!m_Chart.m_bMemDCCreated) m_Chart.ResizeMemoryDC(FALSE);
    ForgetCrossHair();
    const LONGLONG* dates = m_pDates ? m_pDates : m_pTimes;
    CString first, last;
    if (dates) {
        first = CTime(dates[0]).Format("%x");
        last = CTime(dates[m_nEntries - 1]).Format("%x");
    }
    CString title;
    title.Format("%s: %s to %s", m_strSymbol.GetString(), first.GetString(), last.GetString());
    m_Chart.SetBackground(m_State.GraphTop, m_State.GraphBottom);
    m_Chart.PaintBack(FALSE);
    m_Chart.SetTitle(title);
    m_Chart.DrawTitle();
    m_Chart.SetBarTimes(m_pTimes ? m_pTimes : m_pDates, (m_pTimes || m_pDates) ? m_nEntries : 0);
    DrawChart(m_pVolume ? TRUE : FALSE);
    DrawTransactionMarks();
    m_Chart.Repaint();
}

void CToolTechChart::DrawChart(BOOL withVolume)
{
    CDC& dc = m_Chart.m_MemDC;
    if (!dc.GetSafeHdc() || m_nEntries < 1) return;
    TTechChartState& s = m_State;
    const int m = m_nEntries;
    const BOOL logScale = s.GraphScaling == 1;
    for (TGraphLine<double>* line : {&s.CloseLine, &s.OpenLine, &s.HighLine, &s.LowLine})
        line->m_bLogScale = logScale;
    for (int l :
         {kLineMA1, kLineMA2, kLineMA3, kLineUpperBand, kLineLowerBand, kLineMedianPrice, kLineZigZag})
        s.Lines[l].m_bLogScale = logScale;

    const bool barSeries = m_pOpen && m_pHigh && m_pLow && !s.Failed.IsSelected(IND_OPEN) &&
                           !s.Failed.IsSelected(IND_HIGH) && !s.Failed.IsSelected(IND_LOW);
    TTechChartValues extra;
    for (const TExtraLine& e : m_ExtraLines)
        if (e.Values >= 2) extra.emplace_back(e.Line->m_pValues + (e.Line->m_nCount - e.Values), e.Values);
    TechChartPriceRange(s, m, barSeries, &m_dPriceMin, &m_dPriceMax, extra);
    bool daysOnly = false;
    const bool overlay = TechChartOverlayShown(s);
    TechChartOverlayRange(s, m, &m_dOverlayMin, &m_dOverlayMax, &daysOnly);
    const bool priceShown = !(m_dPriceMin == 0 && m_dPriceMax == 0);

    m_nExtraRightMargin = 0;
    if (overlay && priceShown && m_dOverlayMin < 0) {
        CString label;
        label.Format(AxisPriceFormat(), m_dOverlayMin);
        m_nExtraRightMargin = LabelWidth(label) - 23;
    }
    RECT plot{};
    GetPlotRect(&plot);
    m_rcPlot = plot;
    const bool volume = withVolume && IsVolumeShown();
    const TTechChartPanes panes = TechChartSplitPanes(plot, volume);
    const RECT& pane = panes.Price;

    const CString timeFormat = m_pTimes ? "%#I:%M %p" : "%x";
    const int labels = TechChartTimeLabelCount(Width(plot), LabelWidth(m_Now().Format(timeFormat)), m);
    const int half = Width(plot) / m / 2;
    const LONGLONG* times = m_pTimes ? m_pTimes : m_pDates;

    stGraphFrame frame;
    frame.Rect = pane;
    frame.Margins = RECT{half, 0, half, 0};
    stGraphAxis& x = frame.Axes[0];
    if (!volume && times) {
        x.Times = times;
        x.TimeCount = m;
        x.TimesShown = labels;
    } else {
        x.Divisions = labels;
    }
    x.TimeFormat = timeFormat;
    x.ShowGrid = s.VLines;
    stGraphAxis& y = frame.Axes[1];
    y.RangeFirst = m_dPriceMax;
    y.RangeSecond = m_dPriceMin;
    y.Divisions = TechChartPriceDivisions(Height(pane));
    y.LabelFormat = AxisPriceFormat();
    y.FractionMode = -1;
    if (UsePriceFractions()) {
        y.FractionMode = GetInvestment(m_nCurrent)->FractionMode;
        y.FractionDecimals = GetInvestment(m_nCurrent)->PriceDecimals;
    }
    y.Logarithmic = logScale ? 1 : 0;
    y.ShowGrid = s.HLines;
    y.LabelSide = 1;
    for (stGraphAxis& axis : frame.Axes) {
        axis.GridColor = s.GridLines;
        axis.GridPenStyle = PS_DOT;
    }
    if (priceShown) m_Chart.DrawFrame(frame);

    if (overlay) {
        stGraphFrame o = frame;
        stGraphAxis& a = o.Axes[1];
        a.RangeFirst = m_dOverlayMax;
        a.RangeSecond = m_dOverlayMin;
        a.LabelFormat = AxisPriceFormat();
        if (daysOnly) a.LabelFormat += "%%";
        a.FractionMode = -1;
        a.Logarithmic = 0;
        a.ShowGrid = logScale ? 0 : s.HLines;
        a.LabelSide = priceShown ? 2 : 1;
        if (priceShown) {
            o.Axes[0].Times = nullptr;
            o.Axes[0].TimesShown = 0;
            o.Axes[0].Divisions = 0;
            o.Axes[0].ShowGrid = 0;
            o.Axes[0].ShowLabels = 0;
        }
        m_Chart.DrawFrame(o);
        const int saved = dc.SaveDC();
        dc.IntersectClipRect(&pane);
        const double range = m_dOverlayMax - m_dOverlayMin;
        for (const int* l = kTechChartOverlayLines; *l >= 0; ++l) {
            if (!TechChartLineShown(s, *l)) continue;
            TGraphLine<double>& line = s.Lines[*l];
            line.m_bLogScale = FALSE;
            line.Draw(&dc, pane, m_dOverlayMin, m_dOverlayMax, 0, 0, 0);
            if (s.HLines || range == 0) continue;
            int yRef = -1;
            if (*l == kLineAroon)
                yRef = pane.top + Height(pane) / 2;
            else if (*l == kLineRSI || *l == kLineStochastic)
                yRef = pane.top + static_cast<int>(50.0 * Height(pane) / range);
            if (yRef < 0) continue;
            CPen pen(PS_SOLID, 1, line.m_crColor);
            CPen* old = dc.SelectObject(&pen);
            dc.MoveTo(pane.left, yRef);
            dc.LineTo(pane.right, yRef);
            dc.SelectObject(old);
        }
        dc.RestoreDC(saved);
    }

    if (volume) {
        double low = 0, high = 0;
        TechChartVolumeRange(s.VolumeLine.m_pValues, std::min(m, s.VolumeLine.m_nCount), &low, &high);
        if (s.VolumeLine.m_bLogScale) {
            low = Log10OrZero(low);
            high = Log10OrZero(high);
        }
        stGraphFrame v = frame;
        v.Rect = panes.Volume;
        if (times) {
            v.Axes[0].Times = times;
            v.Axes[0].TimeCount = m;
            v.Axes[0].TimesShown = labels;
            v.Axes[0].Divisions = 0;
        }
        stGraphAxis& a = v.Axes[1];
        a.RangeFirst = high / 1000.0;
        a.RangeSecond = low / 1000.0;
        a.Divisions = TechChartVolumeDivisions(Height(pane));
        a.LabelFormat = "%0.0f";
        a.FractionMode = -1;
        a.Logarithmic = 0;
        m_Chart.DrawFrame(v);
        TMoneyFlowData<double> style;
        style.pDC = &dc;
        style.SetRect(panes.Volume);
        style.minValue = low;
        style.maxValue = high;
        TGraphLine<double>& line = s.VolumeLine;
        const int saved = dc.SaveDC();
        // A spike above the capped range is cut at the pane's top.
        dc.IntersectClipRect(&panes.Volume);
        if (TechChartGenuineOpen(m_pOpen, m_pClose, m, m_pTimes != nullptr)) {
            const bool ruled = s.VolumeFillRule == 1 || s.VolumeFillRule == 2;
            line.m_crUp = ruled ? s.VolUp : line.m_crColor;
            line.m_crDown = ruled ? s.VolDown : line.m_crColor;
            line.m_crUnchanged = ruled ? s.VolNoChange : line.m_crColor;
            style.nStyle = ruled ? s.VolumeFillRule : 0;
            style.pClose = m_pClose;
            style.pOpen = m_pOpen;
            line.DrawUpDownBars(&style, 0);
        } else {
            line.DrawBars(&style, 0, RGB(0, 0, 0));
        }
        dc.RestoreDC(saved);
    }

    if (!priceShown && m_ExtraLines.empty()) return;
    const double low = m_dPriceMin, high = m_dPriceMax;
    const bool lineType = s.GraphType == 0;
    const TTupleInfo<double>& t = s.Settings;
    if (t.IsSelected(IND_CLOSE)) {
        if (!lineType && barSeries)
            DrawPriceBars(&dc, pane, low, high, s.CloseLine.m_pValues, s.OpenLine.m_pValues,
                          s.HighLine.m_pValues, s.LowLine.m_pValues, s.GraphType == 2, s.CloseLine.m_nCount);
        else
            s.CloseLine.Draw(&dc, pane, low, high, 0, 0, 0);
    }
    if (lineType) {
        const struct {
            int position;
            TGraphLine<double>& line;
        } raw[] = {{IND_OPEN, s.OpenLine}, {IND_HIGH, s.HighLine}, {IND_LOW, s.LowLine}};
        for (const auto& r : raw)
            if (t.IsSelected(r.position) && !s.Failed.IsSelected(r.position))
                r.line.Draw(&dc, pane, low, high, 0, 0, 0);
    }
    const struct {
        int line, type, period;
    } averages[] = {{kLineMA1, t.MA1Type, t.MA1Period},
                    {kLineMA2, t.MA2Type, t.MA2Period},
                    {kLineMA3, s.MA3Type, s.MA3Period}};
    for (const auto& a : averages) {
        if (!TechChartLineShown(s, a.line)) continue;
        TGraphLine<double>& line = s.Lines[a.line];
        if (a.type != kCentredMovingAverage) {
            line.Draw(&dc, pane, low, high, 0, 0, 0);
            continue;
        }
        // The centred average's last values are unknown: it keeps its slots but fewer points.
        const int shown = line.m_nShown;
        line.m_nShown = line.m_nCount;
        line.Draw(&dc, pane, low, high, 0, a.period / 2 + 1, 0);
        line.m_nShown = shown;
    }
    for (int l : {kLineLowerBand, kLineUpperBand, kLineMedianPrice, kLineZigZag})
        if (TechChartLineShown(s, l)) s.Lines[l].Draw(&dc, pane, low, high, 0, 0, 0);
    for (TExtraLine& extra : m_ExtraLines) {
        if (extra.Values < 2) continue;
        TGraphLine<double>& line = *extra.Line;
        line.m_nPenWidth = s.PenWidth;
        line.m_bLogScale = FALSE;
        // Its values sit in the last slots: slot l - v + k for value k.
        TGraphLine<double> shown;
        shown.SetSize(line.m_pValues + (line.m_nCount - extra.Values), extra.Values, line.m_crColor);
        shown.m_nPenWidth = s.PenWidth;
        shown.DrawShifted(&dc, pane, low, high, line.m_nCount - extra.Values, 0);
    }
}

void CToolTechChart::DrawTransactionMarks()
{
    const LONGLONG* dates = m_pDates ? m_pDates : m_pTimes;
    CZEVAPortfolioInvestment* investment = GetInvestment(m_nCurrent);
    if (!dates || !investment || m_nEntries < 1 || (m_dPriceMin == 0 && m_dPriceMax == 0)) return;
    TTransactionsGroup& group = investment->Transactions;
    if (!group.Transactions || group.TransactionCount < 1) return;
    CDC& dc = m_Chart.m_MemDC;
    const RECT plot = m_rcPlot;
    const RECT pane = TechChartSplitPanes(plot, m_pVolume && IsVolumeShown()).Price;
    const int bars = m_nEntries;
    const double slot = static_cast<double>(Width(plot)) / bars;
    const bool logScale = m_State.GraphScaling == 1;
    double low = m_dPriceMin, high = m_dPriceMax;
    if (logScale) {
        low = Log10OrZero(low);
        high = Log10OrZero(high);
    }
    CGdiObject* oldBrush = dc.SelectStockObject(NULL_BRUSH);
    for (int i = 0; i < group.TransactionCount; ++i) {
        TTransaction& tr = group.Transactions[i];
        const LONGLONG when = tr.Date.GetTime();
        if (tr.Shares == 0 || when < dates[0] || when > dates[bars - 1]) continue;
        int j = 0;
        while (j < bars - 1 && dates[j] < when)
            ++j;
        const int x =
            static_cast<int>(plot.left + static_cast<double>(j + 1) / bars * Width(plot) - slot / 2);
        double price = tr.CalcAvgSharePrice();
        if (m_State.GraphScaling == 2 && m_State.PercentBase != 0)
            price = (price - m_State.PercentBase) / m_State.PercentBase * 100.0;
        // Under log scaling the mark takes the price lines' mapping.
        if (logScale) price = Log10OrZero(price);
        const int y =
            high - low == 0
                ? pane.bottom
                : static_cast<int>(pane.bottom + (price - low) / (high - low) * (pane.top - pane.bottom));
        const bool sale = tr.Action == kActionSellLong || tr.Action == kActionShortSell;
        const COLORREF outer = sale ? kMarkRed : kMarkGreen;
        const COLORREF inner = tr.Action == kActionShortSell    ? kMarkGreen
                               : tr.Action == kActionCoverShort ? kMarkRed
                                                                : outer;
        CPen outerPen(PS_SOLID, 2, outer), innerPen(PS_SOLID, 2, inner);
        CPen* oldPen = dc.SelectObject(&outerPen);
        for (int r : {6, 5})
            dc.Ellipse(x - r, y - r, x + r, y + r);
        dc.SelectObject(&innerPen);
        for (int r : {2, 1})
            dc.Ellipse(x - r, y - r, x + r, y + r);
        dc.SelectObject(oldPen);
    }
    if (oldBrush) dc.SelectObject(oldBrush);
}

void CToolTechChart::ForgetCrossHair()
{
    for (bool& drawn : m_bCross)
        drawn = false;
}

void CToolTechChart::DrawCrossHair(CPoint point)
{
    const HWND window = m_Chart.GetSafeHwnd();
    if (!window) return;
    RECT next[4]{};
    bool draw[4]{};
    if (point.x != -10 || point.y != -10) {
        const RECT& plot = m_rcPlot;
        const bool volume = IsVolumeShown();
        const TTechChartPanes panes = TechChartSplitPanes(plot, volume);
        const auto inside = [&](const RECT& r) { return point.y >= r.top && point.y < r.bottom; };
        next[0] = RECT{point.x - 1, panes.Price.top, point.x + 1, panes.Price.bottom};
        draw[0] = true;
        next[1] = RECT{panes.Price.left, point.y - 1, panes.Price.right, point.y + 1};
        draw[1] = inside(panes.Price);
        if (volume) {
            next[2] = RECT{point.x - 1, panes.Volume.top, point.x + 1, panes.Volume.bottom};
            draw[2] = true;
            next[3] = RECT{panes.Volume.left, point.y - 1, panes.Volume.right, point.y + 1};
            draw[3] = inside(panes.Volume);
        }
    }
    // The strips invert the window's pixels: drawing the last ones again erases them.
    const HDC dc = ::GetDC(window);
    if (!dc) return;
    const HBRUSH brush = ::CreateSolidBrush(m_State.DragLines);
    const HGDIOBJ old = ::SelectObject(dc, brush);
    const auto invert = [dc](const RECT& r) {
        ::PatBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, PATINVERT);
    };
    for (int i = 0; i < 4; ++i) {
        if (m_bCross[i]) invert(m_rcCross[i]);
        m_bCross[i] = draw[i];
        m_rcCross[i] = next[i];
        if (draw[i]) invert(next[i]);
    }
    ::SelectObject(dc, old);
    ::DeleteObject(brush);
    ::ReleaseDC(window, dc);
}

void CToolTechChart::OnMouseMove(UINT, CPoint point)
{
    if (!IsDataLoaded() || !m_Chart.GetSafeHwnd()) return;
    CPoint at = point;
    ClientToScreen(&at);
    m_Chart.ScreenToClient(&at);
    const RECT& plot = m_rcPlot;
    const bool over = at.x >= plot.left && at.x < plot.right && at.y >= plot.top && at.y < plot.bottom;
    if (!over) return;
    if (m_State.ShowDragLine) DrawCrossHair(at);
    const int width = std::max(1, Width(plot));
    ShowValuesAtBar(static_cast<int>(static_cast<double>(at.x - plot.left) * m_nEntries / width));
}
