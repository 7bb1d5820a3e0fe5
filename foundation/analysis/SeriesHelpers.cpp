/*
 * Computes per-bar price series and sorts index symbols into numeric classes. The series routines
 * align their output with the newest bars: output i reads input count - n + i, so 10 bars and 4
 * outputs start at bar 6. They return FALSE before writing anything when a check fails, and n = 0
 * succeeds with nothing written.
 */
#include "foundation/analysis/SeriesHelpers.h"

#include <string_view>

#include "foundation/analysis/SeriesStats.h"

namespace {

struct TIndexClass {
    std::string_view symbol;
    int kind;
};

constexpr TIndexClass kIndexClasses[] = {
    {"RIAT.Z", 1}, {"RI5T.Z", 1}, {"RIQT.Z", 1}, {"RINT.Z", 1}, {"TRAT.Z", 2}, {"TR5T.Z", 2}, {"TROT.Z", 2},
    {"TRQT.Z", 2}, {"TRST.Z", 2}, {"TRMT.Z", 2}, {"TRGT.Z", 2}, {"TRKT.Z", 2}, {"TRNT.Z", 2},
};
constexpr std::string_view kDowSymbol = "INDU.X";
constexpr int kDowClass = 2;

} // namespace

BOOL CalcMidpointSeries(const double* a, const double* b, int count, double* out, int n)
{
    if (!ArePointersValid(3, a, b, out) || n < 0 || count < n) return FALSE;
    const int k0 = count - n;
    for (int i = 0; i < n; ++i)
        out[i] = (a[k0 + i] + b[k0 + i]) * 0.5;
    return TRUE;
}

// A margin below 1 demands extra history: n = 10 with margin 0 needs 11 bars, while any margin
// from 1 up needs just the 10.
BOOL CalcRangeRatio(const double* close, const double* low, const double* high, int count, double* out, int n,
                    int margin, double factor)
{
    if (!ArePointersValid(4, close, low, high, out) || n < 0) return FALSE;
    // The window reads the last n values, so fewer than n never qualifies whatever the margin.
    if (count < n || count < n - margin + 1) return FALSE;
    const int k0 = count - n;
    for (int i = 0; i < n; ++i) {
        const double c = close[k0 + i];
        out[i] = c == 0 ? 0.0 : (high[k0 + i] - low[k0 + i]) / c * factor;
    }
    return TRUE;
}

BOOL CalcSignedRangeRatio(const double* close, const double* low, const double* high, int count, double* out,
                          int n, int margin, double factor)
{
    if (!CalcRangeRatio(close, low, high, count, out, n, margin, factor)) return FALSE;
    const int k0 = count - n;
    // Starts at 1 because output 0 has no earlier bar inside the window and keeps its sign. Closes
    // 10, 9, 9 negate only the second output. The closes are read after out is filled, so the two
    // arrays must not overlap.
    for (int i = 1; i < n; ++i)
        if (close[k0 + i] < close[k0 + i - 1]) out[i] = -out[i];
    return TRUE;
}

int ClassifyIndexSymbol(const CString& symbol, int withDow)
{
    const std::string_view s(symbol.str());
    for (const TIndexClass& entry : kIndexClasses)
        if (s == entry.symbol) return entry.kind;
    // Only the exact value 1 enables this match; other nonzero values do not.
    if (withDow == 1 && s == kDowSymbol) return kDowClass;
    return 0;
}
