// The three price series of the bid/ask/trade window: the ask and bid lines with their labels, the
// trade line and the trade points.
#include <algorithm>

#include "graphs/BidAskTradeWnd.h"
#include "portfolio/Investment.h"

namespace {

bool IsSeriesTrade(const TFinancialQuote& q)
{
    return q.QuoteStatusC != 0;
}

double SecondsOf(const TFinancialQuote& q)
{
    return q.QuoteTime.Get().GetTotalSeconds();
}

// Moves every point one pixel down, for the shadow pass.
void ShiftDown(POINT* points, int n)
{
    // The walk ends by pointer comparison, so a count of zero touches nothing.
    for (POINT* p = points; p != points + n; ++p)
        ++p->y;
}

} // namespace

// Collects one x and two y values for each usable quote, newest first, then draws both lines and
// their labels, and afterwards the shadows. Returns the number of points, or 0 when both lines are
// switched off.
int CBidAskTradeWnd::DrawBidAskLines(const RECT& plot)
{
    POINT* ask = m_pAskPoints.get();
    POINT* bid = m_pBidPoints.get();
    // DrawPipeline sets m_pOldestShown to the last quote that fits the capacity, so this count
    // cannot exceed the length of the point arrays.
    const int shown = static_cast<int>(m_pOldestShown - m_pQuotes) + 1;
    int n = 0;
    double labelTime = 0;
    for (int i = 0; i < shown && m_bReady == 1; ++i) {
        const TFinancialQuote& q = m_pQuotes[i];
        // A trade that did not come from the real-time feed adds no ask/bid point, unless it is
        // the newest quote.
        if (IsSeriesTrade(q) && q.QuoteSource != kRealTimeFeedSource && i != 0) continue;
        // Both prices must be positive, because the two arrays share one index and one count.
        if (!(q.Ask > 0 && q.Bid > 0) || !IsInDisplayRange(q)) continue;
        const double t = SecondsOf(q);
        if (n == 0) labelTime = t;
        const int x = XOf(t);
        ask[n] = POINT{x, YOf(q.Ask)};
        bid[n] = POINT{x, YOf(q.Bid)};
        ++n;
    }
    if (n == 0) return 0;
    // The walk starts at the newest quote, so the first accepted time is the rightmost point; the
    // labels begin 8 pixels to its right.
    const int x = XOf(labelTime) + 8;
    const int askY = YOf(m_pQuotes[0].Ask), bidY = YOf(m_pQuotes[0].Bid);
    // When both prices fall on the same pixel row the labels are spread: at row 100 the ask text
    // starts at 93 and the bid text at 97, instead of both at 95.
    const bool equal = askY == bidY;
    const int oldMode = m_MemDC.SetBkMode(TRANSPARENT);
    const COLORREF oldColor = m_MemDC.GetTextColor();
    CPen* oldPen = m_MemDC.SelectObject(&m_AskPen);
    auto label = [&](float value, COLORREF color, int y) {
        RECT r{x, y, plot.right, plot.bottom};
        m_MemDC.SetTextColor(color);
        const CString text = FormatPrice(value);
        m_MemDC.DrawText(text, &r, DT_LEFT);
    };
    if (m_Settings.ShowAskLine == 1) {
        m_MemDC.Polyline(ask, n);
        label(m_pQuotes[0].Ask, kAskColor, equal ? askY - 7 : askY - 5);
    }
    if (m_Settings.ShowBidLine == 1) {
        m_MemDC.SelectObject(&m_BidPen);
        m_MemDC.Polyline(bid, n);
        label(m_pQuotes[0].Bid, kBidColor, equal ? bidY - 3 : bidY - 5);
    }
    // The shift changes the points in place, so both coloured lines must already be drawn.
    ShiftDown(ask, n);
    ShiftDown(bid, n);
    if (m_Settings.ShowAskLine == 1) {
        m_MemDC.SelectObject(&m_AskShadowPen);
        m_MemDC.Polyline(ask, n);
    }
    if (m_Settings.ShowBidLine == 1) {
        m_MemDC.SelectObject(&m_BidShadowPen);
        m_MemDC.Polyline(bid, n);
    }
    m_MemDC.SetTextColor(oldColor);
    m_MemDC.SetBkMode(oldMode);
    m_MemDC.SelectObject(oldPen);
    return m_Settings.ShowAskLine == 1 || m_Settings.ShowBidLine == 1 ? n : 0;
}

// Joins the Last prices of the quotes in range. It borrows the ask point array, so it may only run
// once the bid/ask lines are finished with it.
int CBidAskTradeWnd::DrawTradeLine(const RECT&, const TFinancialQuote* end)
{
    CBrush* oldBrush = m_MemDC.SelectObject(&m_TradeLineBrush);
    CPen* oldPen = m_MemDC.SelectObject(&m_TradeLinePen);
    POINT* points = m_pAskPoints.get();
    int n = 0;
    for (const TFinancialQuote* q = m_pQuotes; q != end && m_bReady == 1; ++q) {
        // A quote takes part if its QuoteStatusA is 0 or if it is a trade.
        if (q->QuoteStatusA != 0 && !IsSeriesTrade(*q)) continue;
        if (!IsInDisplayRange(*q)) continue;
        points[n++] = POINT{XOf(SecondsOf(*q)), YOf(q->Last)};
    }
    if (n >= 2) m_MemDC.Polyline(points, n);
    m_MemDC.SelectObject(oldPen);
    m_MemDC.SelectObject(oldBrush);
    return n;
}

// Draws the circles from the oldest trade to the newest, so later trades cover earlier ones, and
// returns how many were drawn.
int CBidAskTradeWnd::DrawTradePoints(const RECT&, const TFinancialQuote* end)
{
    if (m_Settings.ShowTradeType == 1 || m_Settings.ShowTradeVolume == 1) {
        m_nVolumeScale = 0;
        if (m_Scan.TradeCount != 0 && m_bReady == 1) {
            // The scale lies halfway between the average and the largest trade. Four trades
            // totalling 1000 with a largest of 750 give an average of 250 and a scale of 500, so a
            // trade of 500 has ratio 1.
            const int average = m_Scan.TotalVolume / m_Scan.TradeCount;
            m_nVolumeScale = (m_Scan.LargestTrade - average) / 2 + average;
        }
    }
    CBrush* oldBrush = m_MemDC.SelectObject(&m_TradeLineBrush);
    CPen* oldPen = m_MemDC.SelectObject(&m_TradePointPen);
    const TFinancialQuote* newest = m_pQuotes;
    // If quote 0 is no trade, the search for the newest one starts at quote 1. Without a hit
    // newest is null and the highlighted circle is left out.
    if (!IsSeriesTrade(*newest)) {
        const TFinancialQuote* next = m_pQuotes + 1;
        newest = next < end && FindNextSale(&next, end) ? next : nullptr;
    }
    auto ratioOf = [this](const TFinancialQuote& q) {
        return m_nVolumeScale > 0 ? static_cast<double>(q.TradeVolume) / m_nVolumeScale : 0.0;
    };
    int drawn = 0;
    // end is one past the oldest quote, hence the decrement before the first use; quote 0 is still
    // visited.
    for (const TFinancialQuote* q = end; q != m_pQuotes && m_bReady == 1;) {
        --q;
        if (!IsSeriesTrade(*q) || q == newest || !IsInDisplayRange(*q)) continue;
        DrawTradePoint(POINT{XOf(SecondsOf(*q)), YOf(q->Last)}, m_Settings.TradePtSize, GetTradeType(*q),
                       ratioOf(*q), FALSE);
        ++drawn;
    }
    // The newest trade was held back in the loop so that its highlighted circle ends up on top.
    if (newest && IsInDisplayRange(*newest)) {
        m_MemDC.SelectObject(&m_TradeLinePen);
        DrawTradePoint(POINT{XOf(SecondsOf(*newest)), YOf(newest->Last)}, m_Settings.TradePtSize,
                       GetTradeType(*newest), ratioOf(*newest), TRUE);
        ++drawn;
    }
    m_MemDC.SelectObject(oldPen);
    m_MemDC.SelectObject(oldBrush);
    return drawn;
}

void CBidAskTradeWnd::DrawTradePoint(POINT c, int size, int type, double ratio, BOOL newest)
{
    // RestoreDC undoes every pen and brush selection below, so each exit has to pass through it.
    const int saved = m_MemDC.SaveDC();
    auto circle = [&](int r) { m_MemDC.Ellipse(c.x - r, c.y - r, c.x + r, c.y + r); };
    if (m_nVolumeScale < 1) {
        m_MemDC.SelectObject(&m_TradePointPen);
        m_MemDC.SelectObject(&m_BlackBrush);
        if (!newest) {
            circle(2);
        } else {
            m_MemDC.SelectObject(&m_TradeLinePen);
            // Gives rings with radii 5, 3 and 1.
            for (int i = 0; i < 3; ++i)
                circle(5 - 2 * i);
        }
        m_MemDC.RestoreDC(saved);
        return;
    }
    int radius = newest ? 5 : 2;
    // With size 4 a ratio of 0.5 gives radius 3, a ratio of 2 is held at 6 and a ratio of 0
    // becomes 2. The inner max keeps the upper bound from dropping below the lower one, which
    // std::clamp requires.
    if (m_Settings.ShowTradeVolume == 1)
        radius = std::clamp(static_cast<int>((size + 2) * ratio), 2, std::max(2, size + 2));
    CPen* ring = &m_TradeLinePen;
    CPen* outline = &m_TradePointPen;
    CBrush* fill = &m_TradeLineBrush;
    if (m_Settings.ShowTradeType == 1) {
        // The comma operator puts all three assignments under the one condition. A type other than
        // 1, 0 or -1 keeps the trade line's colours.
        if (type == 1) ring = &m_BuyPen, outline = &m_BuyShadowPen, fill = &m_BuyBrush;
        if (type == 0) ring = &m_MidPen, outline = &m_MidShadowPen, fill = &m_MidBrush;
        if (type == -1) ring = &m_SellPen, outline = &m_SellShadowPen, fill = &m_SellBrush;
    }
    m_MemDC.SelectObject(outline);
    if (!newest) {
        m_MemDC.SelectObject(fill);
        circle(radius);
    } else {
        m_MemDC.SelectObject(&m_BlackBrush);
        circle(radius + 1);
        m_MemDC.SelectObject(ring);
        // With no fill, the rings leave the black disc visible between them.
        m_MemDC.SelectStockObject(NULL_BRUSH);
        int r = radius;
        // Radius 5 gives rings at 5, 3 and 1; radius 2 gives a single ring.
        for (int i = 0; i < (radius + 1) / 2; ++i, r -= 2)
            circle(r);
    }
    m_MemDC.RestoreDC(saved);
}
