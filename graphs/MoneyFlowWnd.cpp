/*
 * Paints the money flow picture into a memory DC: horizontal price levels with buy and sell volume
 * bars, a tag at the last price, and a lower panel that shows the flow as two bars or as a line.
 * DrawGraph runs the sequence: it refreshes the display ranges, calls CalculateFlow, lays out the
 * rectangles and then draws the parts, several of which use measurements left by the one before.
 * The quotes and their count belong to the host, so they are read and changed under the buffer
 * lock it supplies. When nothing can be drawn, a status message takes the picture's place.
 */
#include "graphs/MoneyFlowWnd.h"

#include <algorithm>
#include <cmath>

#include "foundation/base/NumberFormat.h"
#include "graphs/AdvGraphsBase.h"
#include "graphs/GraphHelpers.h"
#include "platform/core/Messages.h"
#include "platform/gui/Windows.h"
#include "portfolio/Investment.h"
#include "uilib/ColorScheme.h"
#include "uilib/DrawingHelpers.h"

namespace {

constexpr int kMoneyFlowForexType = 4;
constexpr int kStreamingSource = 1;
// Leaves 5% free beyond the longest bar.
constexpr double kVolumeHeadroom = 1.05;

void MakeFlowFont(CFont& font, int height, int weight, BYTE pitchAndFamily = 0)
{
    font.CreateFont(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, 0, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                    DEFAULT_QUALITY, pitchAndFamily, "Arial");
}

// Shared by all windows of this class, since a window class is registered once per process.
BOOL g_bMoneyFlowRegistered = FALSE;

} // namespace

std::atomic<int> CMoneyFlowWnd::s_bHideCursor{0};
std::atomic<int> CMoneyFlowWnd::s_bCursorIdle{0};

BEGIN_MESSAGE_MAP(CMoneyFlowWnd, CRealTimeGraphWnd)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CMoneyFlowWnd::CMoneyFlowWnd(int) : CRealTimeGraphWnd(s_bHideCursor, s_bCursorIdle)
{
    MakeFlowFont(m_TitleFont, 16, 600);
    MakeFlowFont(m_LabelFont, 12, 500);
    MakeFlowFont(m_UnusedFont, 14, 400);
    MakeFlowFont(m_MessageFont, 18, 400, 0x10);
    MakeFlowFont(m_BarFont, 16, 900);
    MakeFlowFont(m_SmallBarFont, 11, 700);
    m_BarLine.m_nPenWidth = 1;

    m_crNeutralBand = BlendColors(BlendColors(kZeroLineColor, 0, 0.5), 0, 0.5);
    m_crAlertBackground = BlendColors(kZeroLineColor, 0, 0.85);
    m_crSellBand = BlendColors(BlendColors(kSellColor, 0, 0.75), 0, 0.45);
    m_crBuyBand = BlendColors(BlendColors(kBuyColor, 0, 0.7), 0, 0.45);
    m_crLineShadow = BlendColors(kNeutralColor, 0, 0.75);

    // The idle flag is shared too, so it is reset only as long as the class is not registered.
    if (!g_bMoneyFlowRegistered) s_bCursorIdle = 0;
    RegisterWindowClass(nullptr, kClassName, &g_bMoneyFlowRegistered, nullptr);
}

CMoneyFlowWnd::~CMoneyFlowWnd()
{
    // Destroying the window here, while the object is still a CMoneyFlowWnd, lets its own
    // OnDestroy run; in the base destructor the message map would no longer be this class's.
    if (::IsWindow(m_hWnd)) DestroyWindow();
}

// ---- set-up -------------------------------------------------------------------------------------

stQuoteBufferView CMoneyFlowWnd::View() const
{
    // A missing counter reads as an empty buffer.
    return stQuoteBufferView{m_pQuotes, m_pCount ? *m_pCount : 0, m_nCapacity};
}

void CMoneyFlowWnd::SetData(CInvestment* investment, TFinancialQuote* quotes, int* count, int capacity,
                            int fractionDisplay)
{
    CGraphBufferLock lock(m_pBufferLock);
    m_pInvestment = investment;
    m_pQuotes = quotes;
    m_pCount = count;
    m_nCapacity = std::max(capacity, 0);
    m_nFractionDisplay = fractionDisplay;
    // The count is cut to the capacity before CompactTrades walks the array, so a count that is
    // too large cannot run past the end.
    const int held = count ? std::min(*count, m_nCapacity) : 0;
    if (fractionDisplay == 0) m_Frame.Axes[1].FractionMode = -1;
    m_bForex = investment && investment->SecurityType == kMoneyFlowForexType;
    if (count) {
        *count = held;
        // Works in place on the host's array and lowers the host's own counter to the number of
        // trades kept.
        CompactTrades(quotes, count);
    }
    if (investment) SetSymbol(investment->GetSymbol(), -1);
    // The two arrays are allocated only when absent, one entry per quote. A quote yields at most
    // one flow point and a flow point at most one line point, so neither needs more.
    if (!m_pFlowPoints) AllocateFlowPoints(m_nCapacity);
    if (!m_pPoints && m_nCapacity > 0)
        m_pPoints.reset(new (std::nothrow) POINT[static_cast<size_t>(m_nCapacity)]);
}

void CMoneyFlowWnd::ResizeBuffers(int capacity)
{
    // Takes no lock; ResizeQuoteBuffer calls it with the buffer lock held. Both arrays get the
    // same capacity, because DrawFlowLine writes up to one POINT for each flow point without
    // checking the room.
    if (m_pFlowPoints) {
        FreeFlowPoints();
        AllocateFlowPoints(capacity);
    }
    if (m_pPoints) {
        m_pPoints.reset(capacity > 0 ? new (std::nothrow) POINT[static_cast<size_t>(capacity)] : nullptr);
        m_nLinePoints = 0;
    }
}

void CMoneyFlowWnd::SetSymbol(const CString& symbol, int precision)
{
    m_strSymbol = symbol;
    // A precision of -1 asks for the symbol's own setting; if that is also -1, the default for the
    // symbol is used.
    precision = ResolveGraphPrecision(symbol, precision);
    const int decimals = precision == -1 ? DefaultGraphPrecision(symbol) : precision;
    m_nDecimalPrecision = decimals;
    // The doubled percent sign survives as one, so 2 decimals give the format "%0.2f".
    m_strPriceFormat.Format("%%0.%if", decimals);
    m_Frame.Axes[1].LabelFormat = m_strPriceFormat;
}

void CMoneyFlowWnd::StepDecimalPrecision(int step)
{
    const int next = StepGraphPrecision(m_strSymbol, m_nDecimalPrecision, step);
    // At the end of the allowed steps the precision stays the same and no redraw is needed.
    if (next == m_nDecimalPrecision) return;
    SetSymbol(m_strSymbol, next);
    Redraw();
}

void CMoneyFlowWnd::ClearQuotes()
{
    {
        CGraphBufferLock lock(m_pBufferLock);
        // Only the host's counter is reset and the array stays allocated. The inner scope releases
        // the lock before the redraw.
        if (m_pCount) *m_pCount = 0;
    }
    Redraw();
}

int CMoneyFlowWnd::CalcHistoryRequest(double span, int count, int capacity)
{
    // A span under a second counts as one, so that data within one second asks and never divides
    // by zero.
    if (span >= kFullSpanSeconds || count != capacity || count >= kMaxCapacity) return 0;
    if (span < 1) span = 1;
    // Assumes that trades keep arriving at the same rate. If 5000 quotes cover a quarter of the
    // full span, the other three quarters need 5000 * 3 = 15000 more, before the cap on the next
    // line.
    const double wanted = std::trunc(count * (kFullSpanSeconds - span) / span);
    return static_cast<int>(std::min<double>(wanted, kMaxCapacity - count));
}

// ---- redraws ------------------------------------------------------------------------------------

void CMoneyFlowWnd::ResizeGraph()
{
    if (TryBeginDrawing()) {
        // While the memory DC is being replaced, this makes DrawGraph return before it paints.
        m_bDrawingEnabled = 0;
        ResizeMemoryDC(FALSE);
        m_bDrawingEnabled = 1;
        EndDrawing();
    }
    Redraw();
}

void CMoneyFlowWnd::InitGraphics()
{
    // Creates the memory DC, so DrawGraph calls this on its first run with a window; the styles
    // set below are then kept for later redraws.
    ResizeMemoryDC(FALSE);
    m_BarStyle.pDC = &m_MemDC;
    m_BarStyle.dDepthFraction = 0.35;
    m_BarStyle.nFamily = 2;
    m_BarStyle.nStyle = 1;
    m_BarStyle.b3DDepth = 1;
    m_BarStyle.crBrushBelow = kSellBarColor;
    m_BarStyle.crBrushAbove = kBuyBarColor;
    m_BarLine.m_crBaseline = kFrameColor;
    m_Frame.BorderColor = kFrameColor;
    stGraphAxis& volume = m_Frame.Axes[0];
    volume.ShowLabels = 0;
    volume.ShowGrid = 1;
    volume.Divisions = 10;
    volume.GridPenStyle = PS_DOT;
    volume.GridColor = 0x7F7F7F;
    volume.LabelColor = kFrameColor;
    stGraphAxis& prices = m_Frame.Axes[1];
    prices.LabelFormat = m_strPriceFormat;
    prices.GridPenStyle = PS_DOT;
    prices.GridColor = 0x414141;
    prices.LabelColor = kFrameColor;
}

CString CMoneyFlowWnd::FormatLast(const TFinancialQuote& quote) const
{
    CString text;
    if (m_nFractionDisplay && m_pInvestment)
        text = m_pInvestment->FormatPrice(quote.Last, 1);
    else
        text.Format(m_Frame.Axes[1].LabelFormat, static_cast<double>(quote.Last));
    return text;
}

void CMoneyFlowWnd::DrawGraph()
{
    // The memory DC is created late, because it needs the window. Without a window there is
    // nothing to draw on and the next test returns.
    if (!m_bMemDCCreated && m_hWnd) InitGraphics();
    if (!m_bMemDCCreated) return;
    if (m_bDrawingEnabled != 1 || m_nShowState != SW_SHOW) return;
    // Held to the end of the function, since the helpers below read m_pQuotes directly.
    CGraphBufferLock lock(m_pBufferLock);
    const stQuoteBufferView view = View();
    if (!m_pCount || *m_pCount < 1 || !m_pQuotes || m_bForex) {
        DrawStatusMessage(CString());
        return;
    }
    const TFinancialQuote& newest = m_pQuotes[0];
    // The ranges move on when the newest quote is past the end of the current day, or when no day
    // is set yet. This has to happen before CalculateFlow, which would reject the new day's trades
    // against the old range.
    if (newest.QuoteTime.Get().GetTime() > m_CurrentDay.m_Max.GetTime() || m_CurrentDay.IsUnset())
        UpdateDisplayRanges();
    if (!CalculateFlow(view)) {
        DrawStatusMessage(CString());
        return;
    }
    double start = 0, end = 0;
    GetTimeSpan(view, &start, &end);
    if (start > end) {
        DrawStatusMessage(CString());
        return;
    }
    if (m_pHost) {
        // Uses the span that is shown, after clipping to the display range, and not the age of the
        // whole buffer.
        const int more = CalcHistoryRequest(end - start, *m_pCount, m_nCapacity);
        if (more > 0) m_pHost->RequestBufferGrow(more);
    }

    const int bins = m_nLevelCount;
    // One line object carries both sides: values 0 to bins - 1 are the buys, bins to 2 * bins - 1
    // the sells.
    m_BarLine.SetSize(nullptr, 2 * bins, 0xFF0000);
    m_BarLine.ResetXValues();
    m_BarLine.m_crOutline = 0xFFFFFF;

    RECT client{};
    GetScaledClientRect(&client, TRUE, TRUE);
    CFont* oldFont = m_MemDC.SelectObject(&m_LabelFont);
    const CSize last = m_MemDC.GetTextExtent(FormatLast(newest));
    m_MemDC.SelectObject(oldFont);
    // The left margin has to hold the price tag, which reaches the text width plus 10 pixels to
    // the left of the plot; 14 leaves a small gap.
    m_rcPlot = RECT{client.left + static_cast<int>(last.cx) + 14, client.top + 10, client.right - 10,
                    client.bottom - 10};

    if (m_strTitle.IsEmpty() && m_pInvestment) m_strTitle = m_pInvestment->GetSymbol();
    // Either flag replaces the black background with the alert colour.
    m_crBack = m_pInvestment && (m_pInvestment->AlertsTriggered == 1 || m_pInvestment->Reserved7 == 1)
                   ? m_crAlertBackground
                   : 0;
    PaintBackground(FALSE);
    if (!m_strTitle.IsEmpty()) {
        // The header starts with no height. DrawTitle sets its bottom from the measured text, and
        // the plot then begins 3 pixels below it.
        m_rcHeader = RECT{m_rcPlot.left, client.top + 3, m_rcPlot.right, client.top + 3};
        DrawTitle();
        m_rcPlot.top = m_rcHeader.bottom + 3;
    }
    // The share for the lower panel is taken after the title, from the height that is really left.
    // FramePanel later uses the space below this new bottom.
    m_rcPlot.bottom -= static_cast<int>((m_rcPlot.bottom - m_rcPlot.top) * m_dLowerPanelShare);

    double largestBuy = 0, smallestSell = 0;
    for (int i = 0; i < bins; ++i) {
        const double x = LinearInterpolate(i, 0, bins - 1, m_dLowest, m_dHighest);
        m_BarLine.m_pValues[i] = static_cast<float>(m_dBuyVolume[i]);
        m_BarLine.m_pValues[bins + i] = static_cast<float>(m_dSellVolume[i]);
        // The buy and sell bars of a level share one price position, so they lie on the same row.
        m_BarLine.m_pSecondValues[i] = m_BarLine.m_pSecondValues[bins + i] = x;
        largestBuy = std::max(largestBuy, m_dBuyVolume[i]);
        smallestSell = std::min(smallestSell, m_dSellVolume[i]);
    }
    // The same limit is used on both sides, which keeps zero in the middle: a largest buy of 1000
    // and a sell of -2000 give 2100 and an axis from -2100 to 2100.
    const double f = kVolumeHeadroom * std::max(largestBuy, -smallestSell);
    m_BarStyle.SetRect(m_rcPlot);
    m_BarStyle.minValue = static_cast<float>(-f);
    m_BarStyle.maxValue = static_cast<float>(f);
    m_BarStyle.xFirst = m_dLowest;
    m_BarStyle.xSecond = m_dHighest;
    m_BarStyle.nBarCount = bins;

    // The order matters: DrawFrame needs the bar style set above to measure the bar depth, and the
    // price tag needs the label extent that the frame leaves behind.
    DrawFrame(f);
    DrawGraphLineStyled(&m_BarLine, &m_BarStyle);
    DrawLastPriceTag();
    if (m_nFlowPanelStyle == 1)
        DrawFlowLine();
    else
        DrawFlowBars();
    // The drawing so far is only in the memory DC. UpdateWindow then paints the window at once
    // instead of waiting for the message queue.
    Invalidate(TRUE);
    UpdateWindow();
}

void CMoneyFlowWnd::DrawTitle()
{
    const int saved = m_MemDC.SaveDC();
    m_MemDC.SetTextColor(m_Frame.Axes[0].LabelColor);
    m_MemDC.SetBkMode(TRANSPARENT);
    m_MemDC.SelectObject(&m_TitleFont);
    RECT r = m_rcHeader;
    r.top -= 2;
    // DT_CALCRECT only measures and shrinks the rectangle to the text, so it is set back to the
    // full header width before the real drawing; otherwise the title would not be centred over the
    // plot.
    m_MemDC.DrawText(m_strTitle, &r, DT_CALCRECT | DT_SINGLELINE | DT_CENTER);
    m_rcHeader.bottom = r.bottom;
    r = m_rcHeader;
    m_MemDC.DrawText(m_strTitle, &r, DT_SINGLELINE | DT_CENTER);
    m_MemDC.RestoreDC(saved);
}

void CMoneyFlowWnd::DrawFrame(double f)
{
    const int bins = m_nLevelCount;
    const int h = m_rcPlot.bottom - m_rcPlot.top;
    CFont* oldFont = m_MemDC.SelectObject(&m_LabelFont);
    const int t = static_cast<int>(m_MemDC.GetTextExtent(FormatLast(m_pQuotes[0])).cy);
    m_MemDC.SelectObject(oldFont);
    stGraphAxis& volume = m_Frame.Axes[0];
    stGraphAxis& prices = m_Frame.Axes[1];
    // Halves the number of price labels when they would overlap: 20 bins with text 12 pixels high
    // need 14 * 20 = 280 pixels, so a plot of 250 gets 10 divisions.
    prices.Divisions = (t + 2) * bins > h ? bins / 2 : bins;
    m_nBarDepth = m_BarLine.GetBarDepth(m_BarStyle);
    const int depth = m_nBarDepth;
    volume.Font = prices.Font = &m_LabelFont;
    // The first end of the range is the top of the axis, so the highest price comes first.
    prices.RangeFirst = m_dHighest;
    prices.RangeSecond = m_dLowest;
    volume.RangeFirst = f;
    volume.RangeSecond = -f;
    // A quarter of a level's height, 5 pixels for 20 bins in a plot of 400. It insets the price
    // axis, and the bar depth is added at the bottom for the 3D offset.
    const int q = bins > 0 ? h / (bins * 4) : 0;
    prices.Margins = RECT{q, q, 0, depth + q};
    volume.Margins = RECT{depth, 0, -depth, depth};
    for (stGraphAxis* axis : {&volume, &prices}) {
        axis->LabelOffset[0] = -depth;
        axis->LabelOffset[1] = depth;
    }
    m_Frame.Rect = m_rcPlot;
    DrawChartFrame(&m_MemDC, m_Frame);
}

void CMoneyFlowWnd::DrawLastPriceTag()
{
    const TFinancialQuote& newest = m_pQuotes[0];
    CString text;
    if (m_nFractionDisplay && m_pInvestment)
        FormatPriceFraction(newest.Last, m_pInvestment->FractionMode, m_pInvestment->PriceDecimals, text);
    else
        text.Format(m_Frame.Axes[1].LabelFormat, static_cast<double>(newest.Last));
    // The tag takes its colour from the side of the newest trade, and the neutral colour when it
    // is neither a buy nor a sell.
    const int type = GetTradeType(newest);
    m_crTag = type == -1 ? kSellColor : type == 1 ? kBuyColor : kNeutralColor;

    const int saved = m_MemDC.SaveDC();
    m_MemDC.SelectObject(&m_LabelFont);
    RECT r{m_rcPlot.left, m_rcPlot.top, m_rcPlot.left, m_rcPlot.top};
    m_MemDC.DrawText(text, &r, DT_CALCRECT | DT_CENTER);
    const int w = r.right - r.left, th = r.bottom - r.top;
    // The labels' pixel rows as the frame left them: top the highest price, bottom the lowest.
    const RECT& extent = m_Frame.Axes[1].LabelExtent;
    const double top = extent.top, bottom = extent.bottom;
    // With label rows at 20 (top) and 220 (bottom) and prices from 10 to 12, a last price of 11.5
    // lies at 220 + 0.75 * (20 - 220) = 70. A range without height goes to the bottom row and
    // avoids a division by zero.
    const double y = m_dHighest != m_dLowest
                         ? bottom + (newest.Last - m_dLowest) / (m_dHighest - m_dLowest) * (top - bottom)
                         : bottom;
    // The text rectangle starts at the plot's top, so that is subtracted, and half the text height
    // centres it on the price row.
    const int dy = static_cast<int>(y - m_rcPlot.top - th / 2);
    ::OffsetRect(&r, -w, dy);
    const int L = r.left, T = r.top, R = r.right, B = r.bottom;
    const int mid = (T - 2 + B + 2) / 2;
    // A rectangle with a point on its right side; the tip extends 4 pixels into the plot at the
    // middle row.
    const POINT tag[5] = {{L - 10, T - 2}, {R - 4, T - 2}, {R + 4, mid}, {R - 4, B + 2}, {L - 10, B + 2}};
    m_ptTagTip = tag[2];
    CRgn region;
    region.CreatePolygonRgn(tag, 5, WINDING);
    m_MemDC.SelectClipRgn(&region);
    // Wider than the tag on purpose, because the clip region cuts the fill to the arrow shape. The
    // clip is removed before the text is drawn.
    RECT fill{L - 10 - 8, T - 2, R - 4 + 8, B + 2};
    m_MemDC.FillSolidRect(&fill, m_crTag);
    m_MemDC.SelectClipRgn(nullptr);
    m_MemDC.SetTextColor(0);
    m_MemDC.SetBkMode(TRANSPARENT);
    RECT box{L - 10, T - 2, R - 4, B + 2};
    m_MemDC.DrawText(text, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    m_MemDC.RestoreDC(saved);
}

RECT CMoneyFlowWnd::FramePanel()
{
    RECT client{};
    GetScaledClientRect(&client, TRUE, TRUE);
    m_rcPanel = RECT{client.left + 8, m_rcPlot.bottom + 9, client.right - 8, client.bottom - 8};
    CBrush border(m_Frame.BorderColor);
    m_MemDC.FrameRect(&m_rcPanel, &border);
    RECT inner = m_rcPanel;
    ::InflateRect(&inner, -1, -1);
    // Kept without the one pixel border, because PanelY converts against this member. A drawing
    // method therefore calls FramePanel before its first PanelY.
    m_rcPanel = inner;
    return inner;
}

int CMoneyFlowWnd::PanelY(double v) const
{
    // Maps 1 to the top and -1 to the bottom: in a panel from 100 to 200, a ratio of 0.5 gives 200
    // + 0.75 * (100 - 200) = 125.
    return static_cast<int>(m_rcPanel.bottom + (v + 1) / 2 * (m_rcPanel.top - m_rcPanel.bottom));
}

void CMoneyFlowWnd::DrawFlowBars()
{
    const RECT panel = FramePanel();
    const double total = m_dBuyValue + m_dSellValue;
    // With no classified trade there are no shares to divide; the empty frame stays.
    if (total == 0) return;
    // The padding is a tenth of the panel's height, at least 2 pixels, and also separates the two
    // bars.
    int p = static_cast<int>((panel.bottom - panel.top) * 0.1);
    if (p < 2) p = 2;
    const int L = panel.left + p, T = panel.top + p, R = panel.right - p, B = panel.bottom - p;
    const int h = B - T, W = R - L;
    // Bar length is the side's share of the total value: buys of 300 and sells of 100 over a width
    // of 400 give bars of 300 and 100 pixels.
    const RECT buy{L, T, L + static_cast<int>(W * m_dBuyValue / total), B - h / 2 - p / 2};
    const RECT sell{L, T + h / 2 + p / 2, L + static_cast<int>(W * m_dSellValue / total), B};
    m_MemDC.FillSolidRect(&buy, m_BarStyle.crBrushAbove);
    m_MemDC.FillSolidRect(&sell, m_BarStyle.crBrushBelow);
    CBrush white(RGB(255, 255, 255));
    m_MemDC.FrameRect(&buy, &white);
    m_MemDC.FrameRect(&sell, &white);

    const int saved = m_MemDC.SaveDC();
    m_MemDC.SetTextColor(0);
    m_MemDC.SetBkMode(TRANSPARENT);
    m_MemDC.SelectObject(&m_BarFont);
    const int barHeight = buy.bottom - buy.top;
    CString text;
    text.Format("%0.0f%% Buys", m_dBuyValue / total * 100);
    CSize size = m_MemDC.GetTextExtent(text);
    // The height of the buy text chooses the font for both bars. If even the small font is too
    // tall, neither bar gets a text.
    if (size.cy + 2 >= barHeight) {
        m_MemDC.SelectObject(&m_SmallBarFont);
        size = m_MemDC.GetTextExtent(text);
    }
    if (size.cy <= barHeight) {
        // Each share in its bar, shortened to the number when the words do not fit.
        auto place = [&](CString shown, double share, const RECT& bar) {
            CSize s = m_MemDC.GetTextExtent(shown);
            const int width = bar.right - bar.left;
            if (s.cx + 2 >= width) {
                shown.Format("%0.0f%%", share);
                s = m_MemDC.GetTextExtent(shown);
            }
            // When the bare number does not fit either, the bar stays without text.
            if (s.cx + 2 > width) return;
            RECT r = bar;
            m_MemDC.DrawText(shown, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        };
        place(text, m_dBuyValue / total * 100, buy);
        CString sells;
        sells.Format("%0.0f%% Sells", m_dSellValue / total * 100);
        place(sells, m_dSellValue / total * 100, sell);
    }
    m_MemDC.RestoreDC(saved);
}

void CMoneyFlowWnd::DrawFlowLine()
{
    // Reset first, so that an early return leaves no points of an earlier drawing counted.
    m_nLinePoints = 0;
    if (m_nFlowPoints < 1 || !m_pFlowPoints) return;
    const RECT panel = FramePanel();
    const int T = panel.top, B = panel.bottom;
    auto band = [&](int top, int bottom, COLORREF color) {
        const RECT r{panel.left, top, panel.right, bottom};
        m_MemDC.FillSolidRect(&r, color);
    };
    // The solid bands overlap between 0.15 and 0.5 on both sides. The gradients drawn afterwards
    // cover the overlap and blend one band into the next, so they must follow the bands.
    band(T, PanelY(0.15), m_crBuyBand);
    band(PanelY(0.5), PanelY(-0.5), m_crNeutralBand);
    band(PanelY(-0.15), B, m_crSellBand);
    FillGradientRect(&m_MemDC, RECT{panel.left, PanelY(0.5), panel.right, PanelY(0.15)}, m_crBuyBand,
                     m_crNeutralBand, GRADIENT_FILL_RECT_V);
    FillGradientRect(&m_MemDC, RECT{panel.left, PanelY(-0.15), panel.right, PanelY(-0.5)}, m_crNeutralBand,
                     m_crSellBand, GRADIENT_FILL_RECT_V);
    const int middle = (T + B) / 2;
    DrawLine(RECT{panel.left, middle, panel.right, middle}, kZeroLineColor, PS_SOLID, 1);

    RECT inner = panel;
    ::InflateRect(&inner, -1, -3);
    const RECT saved = m_rcPanel;
    // PanelY reads m_rcPanel, so the smaller rectangle is put there for the loop and the full one
    // restored after it.
    m_rcPanel = inner;
    const stMoneyFlowPoint* points = m_pFlowPoints.get();
    // CalculateFlow stores the points oldest first, so the first and last entries give the time
    // span. If both have the same time, all points go to the left edge.
    const double t0 = static_cast<double>(points[0].Time);
    const double tN = static_cast<double>(points[m_nFlowPoints - 1].Time);
    POINT* out = m_pPoints.get();
    int n = 0;
    for (int i = 0; out && i < m_nFlowPoints; ++i) {
        const double x = tN != t0
                             ? inner.left + (points[i].Time - t0) / (tN - t0) * (inner.right - inner.left)
                             : inner.left;
        const POINT pt{static_cast<int>(x), PanelY(points[i].Ratio)};
        if (pt.x < inner.left || pt.x > inner.right || pt.y < inner.top || pt.y > inner.bottom) continue;
        out[n++] = pt;
    }
    m_rcPanel = saved;
    m_nLinePoints = n;
    if (n < 1) return;
    const int dc = m_MemDC.SaveDC();
    CPen line(PS_SOLID, 2, kNeutralColor);
    m_MemDC.SelectObject(&line);
    m_MemDC.Polyline(out, n);
    // The shadow is the same line moved down 2 pixels. The points are moved back afterwards, so
    // the stored array again matches the line itself.
    for (int i = 0; i < n; ++i)
        out[i].y += 2;
    CPen shadow(PS_SOLID, 1, m_crLineShadow);
    m_MemDC.SelectObject(&shadow);
    m_MemDC.Polyline(out, n);
    for (int i = 0; i < n; ++i)
        out[i].y -= 2;
    // Deselects both pens before they go out of scope, since GDI cannot delete a pen that is still
    // selected.
    m_MemDC.RestoreDC(dc);
}

void CMoneyFlowWnd::DrawStatusMessage(const CString& given)
{
    PaintBackground(FALSE);
    CString text = given;
    // An empty text asks for the reason to be worked out here. Forex is tested first, as more
    // quotes would not help there; without an investment the last message is used.
    if (text.IsEmpty()) {
        if (m_bForex)
            text = "Feature Doesn't\nSupport\nFOREX Securities";
        else if (m_pInvestment && m_pInvestment->QuoteSource == kStreamingSource)
            text.Format("Insufficient Quotes\nfor %s", m_strSymbol.GetString());
        else
            text = "Feature Requires\nStreaming Data Account";
    }
    RECT client{};
    GetScaledClientRect(&client, TRUE, TRUE);
    const int saved = m_MemDC.SaveDC();
    m_MemDC.SelectObject(&m_MessageFont);
    m_MemDC.SetTextColor(kMessageColor);
    m_MemDC.SetBkMode(TRANSPARENT);
    DrawTextCentred(m_MemDC, text, client);
    m_MemDC.RestoreDC(saved);
    Invalidate(TRUE);
    UpdateWindow();
}

// ---- messages -----------------------------------------------------------------------------------

void CMoneyFlowWnd::OnDestroy()
{
    // Stops further drawing before the window goes: DrawGraph returns when this is not 1.
    m_bDrawingEnabled = 0;
    if (::IsWindow(m_hWnd)) CWnd::OnDestroy();
}
