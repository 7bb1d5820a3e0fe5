// Small helpers of the chart windows: the midpoint of two series, high-low range ratios and the
// class of the market-statistics index symbols the charts treat specially.
#pragma once

#include "platform/core/String.h"
#include "platform/core/wintypes.h"

// out[i] = (a + b) * 0.5 over the last n values.
BOOL CalcMidpointSeries(const double* a, const double* b, int count, double* out, int n);
// out[i] = (high - low) / close * factor over the last n values; 0 where the close is 0.
// Needs at least n values, and at least n - margin + 1.
BOOL CalcRangeRatio(const double* close, const double* low, const double* high, int count, double* out, int n,
                    int margin, double factor);
// CalcRangeRatio, negated where the close fell from the bar before (never the first output).
BOOL CalcSignedRangeRatio(const double* close, const double* low, const double* high, int count, double* out,
                          int n, int margin, double factor);
// 1 for the advance/decline issue indexes, 2 for the tick and breadth indexes (and the Dow with
// withDow 1), 0 otherwise. Case-sensitive.
int ClassifyIndexSymbol(const CString& symbol, int withDow);
