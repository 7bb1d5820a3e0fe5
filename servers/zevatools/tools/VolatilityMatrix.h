// CVolatilityMatrix: for every span of 5 to 20 entries and every day, the standard deviation of
// the daily ranges (high - low) over the span divided by the span's whole range (highest high -
// lowest low), each span's row rescaled to 0 .. 100.
#pragma once

#include <vector>

#include "interfaces/TRange.h"
#include "platform/core/wintypes.h"

class CCOMContainer;

class CVolatilityMatrix {
public:
    static constexpr int kMinSpan = 5;
    static constexpr int kMaxSpan = 20;

    // n entries of high and low; the span range is clamped to 5 .. 20. Day j of the columns is
    // entry maximum + 1 + j, its windows ending one entry before it.
    BOOL CalculateVolatility(const double* high, const double* low, int n, const TRange<int>& spans);
    // The container's data object; without highs or lows FALSE, the index flag telling whether the
    // security is an index.
    BOOL CalculateFromData(CCOMContainer* container, const TRange<int>& spans);
    // The matrix, or null (size, columns and the range's bounds 0) before a calculation.
    const double* GetVolatilityMatrix(int* size, int* columns, TRange<int>* range) const;

    int m_nColumns = 0;
    TRange<int> m_Spans;
    std::vector<double> m_Matrix;
    BOOL m_bIndex = FALSE;
};
