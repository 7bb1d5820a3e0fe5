/*
 * Draws a small price line for one investment. The recorded prices are copied under the
 * investment's lock, reduced to successive different values and scaled into the cell; the drawing
 * and the test for a line share that reduction, so they agree on whether two values exist.
 */
#include "app/portfolioui/TrendChart.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/gui/DC.h"
#include "platform/gui/Gdi.h"
#include "portfolio/PortfolioInvestment.h"

int CollectQuoteLineValues(const TFinancialQuote* history, int count, float* values, int capacity)
{
    if (!history || !values) return 0;
    int n = 0;
    float previous = 0.0f;
    // A history of 12, 12, 10, 0 is walked as 0, 10, 12, 12 and gives 10, 12. A zero between other
    // prices is kept, and when capacity runs out the newest prices are left out.
    for (int i = count - 1; i >= 0 && n < capacity; --i) {
        const float last = history[i].Last;
        if (last == previous) continue;
        values[n++] = last;
        previous = last;
    }
    return n;
}

void PlaceQuoteLinePoints(const float* values, int n, const RECT& inner, POINT* points)
{
    const auto [low, high] = std::minmax_element(values, values + n);
    const double minimum = *low;
    const double range = static_cast<double>(*high) - minimum;
    const double step = static_cast<double>(inner.right - inner.left) / n;
    const int x0 = static_cast<int>(std::lround(inner.left + step / 2));
    const int x1 = static_cast<int>(std::lround(inner.right - step / 2));
    // Negative, since y grows downwards: the largest value moves up from the bottom by the full
    // height.
    const double height = static_cast<double>(inner.top) - inner.bottom;
    for (int i = 0; i < n; ++i) {
        // Four points across 0 to 100 have a step of 25, so x0 is 13, x1 is 88 and the points lie
        // at 13, 38, 63 and 88.
        const double x = x0 + static_cast<double>(i) * (x1 - x0) / (n - 1);
        const double y = range == 0.0 ? inner.bottom : inner.bottom + (values[i] - minimum) / range * height;
        points[i] = POINT{static_cast<LONG>(std::lround(x)), static_cast<LONG>(std::lround(y))};
    }
}

BOOL HasQuoteLine(CZEVAPortfolioInvestment& investment)
{
    std::array<float, kQuoteHistoryCapacity> values;
    CSingleLock lock(&investment.Lock, TRUE);
    return CollectQuoteLineValues(investment.QuoteHistory,
                                  std::min(investment.QuoteCount, kQuoteHistoryCapacity), values.data(),
                                  static_cast<int>(values.size())) >= 2;
}

BOOL DrawQuoteLine(CDC* dc, CZEVAPortfolioInvestment& investment, int left, int top, int right, int bottom,
                   COLORREF background)
{
    if (!dc) return FALSE;
    CRect rect(left, top, right, bottom + 1);
    dc->DrawEdge(&rect, EDGE_SUNKEN, BF_RECT);
    rect.DeflateRect(2, 2);
    dc->FillSolidRect(&rect, background);

    // Room for the whole history on the stack: a cell is drawn without allocating.
    std::array<float, kQuoteHistoryCapacity> values;
    int n = 0;
    {
        // The lock covers only the copying; the drawing below works on the local values.
        CSingleLock lock(&investment.Lock, TRUE);
        n = CollectQuoteLineValues(investment.QuoteHistory,
                                   std::min(investment.QuoteCount, kQuoteHistoryCapacity), values.data(),
                                   static_cast<int>(values.size()));
    }
    if (n < 2) return TRUE;
    std::array<POINT, kQuoteHistoryCapacity> points;
    PlaceQuoteLinePoints(values.data(), n, rect, points.data());
    CPen pen(PS_SOLID, 1, kTrendLineColour);
    CPen* const old = dc->SelectObject(&pen);
    dc->Polyline(points.data(), n);
    // The pen has to leave the device context before it is destroyed at the end of the scope.
    dc->SelectObject(old);
    return TRUE;
}
