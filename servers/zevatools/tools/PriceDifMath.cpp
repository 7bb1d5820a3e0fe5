/*
 * Turns closing prices into changes over a span of bars and words the shares of one histogram bin,
 * with a percent flag that must agree between the two so that fractions print as percentages.
 */
#include "servers/zevatools/tools/PriceDifMath.h"

#include <algorithm>

#include "foundation/analysis/SeriesStats.h"

namespace {

// The far bound of the tail "or greater" starts one step past the bin's bound.
constexpr double kTailStep = 0.0001;

CString Percent(double v)
{
    CString text;
    text.Format("%0.2f%%", v * 100);
    return text;
}

} // namespace

int ComputePriceChanges(const double* closes, int entries, int span, BOOL percent, double* buffer)
{
    const int n = entries - 1;
    if (!closes || !buffer || n < 1) return kNoPriceChanges;
    const int s = std::max(span, 1);
    if (s > n) return n - s;
    if (percent) {
        std::fill(buffer, buffer + s, 0.0);
        for (int j = 0; j < n - s; ++j)
            buffer[s + j] = closes[j] == 0 ? 0.0 : (closes[s + j] - closes[j]) / closes[j];
    } else {
        std::copy(closes, closes + n, buffer);
        if (s < n) ApplyDifferenceDetrend(buffer, n, s);
        // Clears the first s slots, which the copy filled with closes and which have no earlier
        // bar to compare with.
        std::fill(buffer, buffer + s, 0.0);
    }
    return n - s;
}

CString FormatPriceDifInfo(double lo, double hi, double pct, double cum, BOOL percent,
                           const std::function<CString(double)>& price)
{
    if (lo > hi) std::swap(lo, hi);
    auto format = [&](double v) { return percent ? Percent(v) : price(v); };
    // For a bin from 0.04 to 0.05 in percent mode the bound is 0.05, so the tail reads 5.00% or
    // less and, one step on, 5.01% or greater.
    const double bound = lo < 0 ? lo : hi;
    CString tail;
    tail.Format("\n %s or less occurs %0.2f%% of the time\n %s or greater occurs %0.2f%% of the time",
                format(bound).GetString(), cum, format(bound + kTailStep).GetString(), 100 - cum);
    CString info;
    info.Format(" %s%s to %s occurs %0.2f%% of the time%s", "", format(lo).GetString(),
                format(hi).GetString(), pct, tail.GetString());
    return info;
}
