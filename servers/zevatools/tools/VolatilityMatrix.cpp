/*
 * Turns the highs and lows of a price series into a matrix of relative volatility, one row per
 * span and one column per day. CalculateFromData fetches the arrays from the container's data
 * object and hands them to CalculateVolatility, which fills the members that GetVolatilityMatrix
 * later gives out. A failed calculation leaves the former matrix in place, so callers must go by
 * the returned BOOL.
 */
#include "servers/zevatools/tools/VolatilityMatrix.h"

#include <algorithm>
#include <cmath>

#include "foundation/analysis/MathHelpers.h"
#include "foundation/analysis/SeriesStats.h"
#include "foundation/system/COMContainer.h"

BOOL CVolatilityMatrix::CalculateVolatility(const double* high, const double* low, int n,
                                            const TRange<int>& spans)
{
    if (!high || !low) return FALSE;
    TRange<int> range = spans;
    range.m_Min = std::max(range.m_Min, static_cast<int>(kMinSpan));
    range.m_Max = std::min(range.m_Max, static_cast<int>(kMaxSpan));
    // The longest span and one more entry come before the first day: 172 entries with spans up to
    // 20 give 172 - 20 - 1 = 151 columns. Too short a series, n = 0 included, gives less than 1
    // and is refused.
    const int columns = n - range.m_Max - 1;
    if (columns < 1 || range.m_Min > range.m_Max) return FALSE;
    std::vector<double> dailyRange(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        dailyRange[static_cast<size_t>(i)] = high[i] - low[i];

    m_Spans = range;
    m_nColumns = columns;
    const int rows = range.m_Max - range.m_Min + 1;
    m_Matrix.assign(static_cast<size_t>(rows) * static_cast<size_t>(columns), 0.0);
    for (int r = 0; r < rows; ++r) {
        const int span = range.m_Min + r;
        double* row = m_Matrix.data() + static_cast<size_t>(r) * static_cast<size_t>(columns);
        for (int j = 0; j < columns; ++j) {
            // Lines the rows up on the same day: with a maximum of 20, column 0 starts at entry 16
            // for span 5 and at entry 1 for span 20, and both windows end at entry 20.
            const int first = range.m_Max + 1 - span + j;
            double highest = high[first], lowest = low[first];
            for (int k = first + 1; k < first + span; ++k) {
                highest = std::max(highest, high[k]);
                lowest = std::min(lowest, low[k]);
            }
            double variance = 0.0;
            const double deviation = CalcVariance<double>(dailyRange.data() + first, span, &variance, 0.0)
                                         ? std::sqrt(variance)
                                         : 0.0;
            // A flat window would divide by zero, so it gets a fixed ratio.
            if (highest == lowest)
                row[j] = deviation == 0.0 ? 1.0 : 0.0;
            else
                row[j] = deviation / (highest - lowest);
        }
        // Scaled row by row: values compare days within one span, not the raw ratios of different
        // spans.
        ScaleArrayToRange(row, columns, 0.0, 100.0, 0.0, 0.0, FALSE, FALSE);
    }
    return TRUE;
}

BOOL CVolatilityMatrix::CalculateFromData(CCOMContainer* container, const TRange<int>& spans)
{
    m_bIndex = FALSE;
    IData* data = container ? container->m_pData : nullptr;
    if (!data) return FALSE;
    int entries = 0;
    void* high = nullptr;
    void* low = nullptr;
    data->get_Entries(&entries);
    if (FAILED(data->get_HighPtr(&high))) high = nullptr;
    if (FAILED(data->get_LowPtr(&low))) low = nullptr;
    if (!high || !low) {
        int type = 0;
        data->get_SecurityType(&type);
        m_bIndex = type == 2;
        return FALSE;
    }
    return CalculateVolatility(static_cast<const double*>(high), static_cast<const double*>(low), entries,
                               spans);
}

const double* CVolatilityMatrix::GetVolatilityMatrix(int* size, int* columns, TRange<int>* range) const
{
    if (m_Matrix.empty()) {
        if (size) *size = 0;
        if (columns) *columns = 0;
        if (range) range->m_Min = range->m_Max = 0;
        return nullptr;
    }
    if (size) *size = static_cast<int>(m_Matrix.size());
    if (columns) *columns = m_nColumns;
    if (range) *range = m_Spans;
    // Points into m_Matrix, so it goes stale with the next successful calculation.
    return m_Matrix.data();
}
