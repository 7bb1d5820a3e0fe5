/*
 * Stateless helpers that draw price bars and edged rectangles and scan quotes for sales.
 */
#include "app/graphs/GraphHelpers.h"

void DrawPriceBar(CDC* dc, int tickLength, POINT points[6])
{
    if (!dc || !points) return;
    // Outputs: the caller fills only points 0 to 3; x 10 with tickLength 3 ends the left tick at
    // 7.
    points[4] = POINT{points[2].x - tickLength, points[2].y};
    points[5] = POINT{points[3].x + tickLength, points[3].y};
    dc->MoveTo(points[0]);
    dc->LineTo(points[1]);
    dc->MoveTo(points[2]);
    dc->LineTo(points[4]);
    dc->MoveTo(points[3]);
    dc->LineTo(points[5]);
}

BOOL DrawEdgeRect(CDC* dc, RECT rect, UINT edge, COLORREF fill)
{
    if (!dc || rect.right <= rect.left || rect.bottom <= rect.top) return FALSE;
    // The all-ones colour means no fill, leaving the background as it was.
    if (fill != 0xFFFFFFFFu) dc->FillSolidRect(&rect, fill);
    return dc->DrawEdge(&rect, edge, BF_RECT);
}

BOOL FindNextSale(const TFinancialQuote** quote, const TFinancialQuote* end)
{
    if (!quote || !*quote || !end) return FALSE;
    // The scan includes *quote itself, so callers must step past a hit before searching again.
    for (const TFinancialQuote* q = *quote; q < end; ++q) {
        if (IsPricedSale(*q)) {
            *quote = q;
            return TRUE;
        }
    }
    return FALSE;
}
