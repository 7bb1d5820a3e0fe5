// The trend cell of the portfolio list: a line of an investment's recorded last prices, oldest on
// the left, inside a sunken edge.
#pragma once

#include "platform/core/wintypes.h"
#include "platform/gui/GdiTypes.h"

class CDC;
class CZEVAPortfolioInvestment;
struct TFinancialQuote;

constexpr COLORREF kTrendLineColour = 0x00D6FF;

// The distinct successive last prices of a history stored newest first, oldest first; a walk that
// starts from 0, so leading zero prices are dropped. Writes at most capacity values; the count.
int CollectQuoteLineValues(const TFinancialQuote* history, int count, float* values, int capacity);

// The line's points inside the rectangle (bottom exclusive as drawn): x from left + w/2 to
// right - w/2 with w = width / n, the minimum on the bottom and the maximum on the top; equal
// values lie on the bottom. n must be 2 or more.
void PlaceQuoteLinePoints(const float* values, int n, const RECT& inner, POINT* points);

// Edge, background and, with two values or more, the line; 0 only without a device context. The
// investment's lock is held while its history is read.
BOOL DrawQuoteLine(CDC* dc, CZEVAPortfolioInvestment& investment, int left, int top, int right, int bottom,
                   COLORREF background);

// Whether the investment's recorded history holds a line (two distinct last prices or more); a
// cell without one is left to the list, which draws it as an empty cell of its row.
BOOL HasQuoteLine(CZEVAPortfolioInvestment& investment);
