// The arithmetic of the price difference tool, over plain arrays: the changes over a span of bars
// that the histogram counts, and the texts of the bin under the mouse.
#pragma once

#include <functional>

#include "platform/core/String.h"
#include "platform/core/wintypes.h"

// Fills buffer[s .. n) with the change of every close over s bars, n = entries - 1 (the newest
// bar is left out): as a fraction of the earlier close (0 where that close is 0) or as a price
// difference; buffer[0 .. s) is 0. The buffer holds at least n values. Answers n - s, the count
// from buffer + s that the histogram takes (negative when the span exceeds n); INT_MIN for fewer
// than two bars, when nothing is to be done.
int ComputePriceChanges(const double* closes, int entries, int span, BOOL percent, double* buffer);
inline constexpr int kNoPriceChanges = -2147483647 - 1;

// The texts of a bin from lo to hi (either order) holding pct percent of the values, cum percent
// lying in it and the bins below. A value is formatted "%0.2f%%" of v × 100 in percent mode, else
// through `price`.
CString FormatPriceDifInfo(double lo, double hi, double pct, double cum, BOOL percent,
                           const std::function<CString(double)>& price);
