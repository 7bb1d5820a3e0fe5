/*
 * Turns a run of prices into descriptive statistics and a chaos score from 0 to 1. CalcWindowStats
 * slides a 30-value window along the series, takes the moments of each position from CalcMoments
 * and averages them. CalcChaosScore correlates 21-value windows of the latest values instead, and
 * ChaosWeight scales the outcome by the extrapolation score. The functions share no state; results
 * come back by return value or out argument.
 */
#include "servers/tickerbook/TickerbookStats.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/analysis/SeriesStats.h"
#include "foundation/analysis/WindowCorrelation.h"

namespace {

constexpr double kChaosAlpha = 0.05;

double NonZero(double v)
{
    return v == 0 ? kNonZeroStat : v;
}

} // namespace

template <class T> BOOL CalcMoments(const T* x, int n, TMoments& out)
{
    // Cleared first, so a refused call leaves zeros and not the numbers of an earlier one.
    out = TMoments();
    if (!x || n < 2) return FALSE;
    double sum = 0;
    for (int i = 0; i < n; ++i)
        sum += x[i];
    const double mean = sum / n;
    double sumAbs = 0, sumD = 0, sumD2 = 0, sumD3 = 0, sumD4 = 0;
    for (int i = 0; i < n; ++i) {
        const double d = x[i] - mean;
        sumAbs += std::fabs(d);
        sumD += d;
        sumD2 += d * d;
        sumD3 += d * d * d;
        sumD4 += d * d * d * d;
    }
    out.mean = mean;
    out.meanAbsDeviation = sumAbs / n;
    // Dividing by n - 1 gives the sample variance. In exact arithmetic sumD is 0; its term takes
    // out the rounding error left in the mean. For 1, 2, 3 the mean is 2, sumD2 is 2 and the
    // variance 1.
    out.variance = (sumD2 - sumD * sumD / n) / (n - 1);
    out.stdDev = std::sqrt(out.variance);
    if (out.variance == 0) {
        out.skewness = out.kurtosis = std::numeric_limits<double>::infinity();
    } else {
        out.skewness = sumD3 / (n * out.variance * out.stdDev);
        out.kurtosis = sumD4 / (n * out.variance * out.variance) - 3;
    }
    return TRUE;
}

template <class T> TWindowStats CalcWindowStats(const T* close, int entries)
{
    TWindowStats s;
    if (!close || entries < 1) return s;
    double sumStd = 0, sumSkew = 0, sumKurt = 0, sumRange = 0, sumRatio = 0;
    const int windows = entries - kStatWindow;
    for (int i = 0; i < windows; ++i) {
        TMoments m;
        CalcMoments(close + i, kStatWindow, m);
        sumStd += m.stdDev;
        sumSkew += m.skewness;
        sumKurt += m.kurtosis;
        double low = close[i], high = close[i], rise = 0, fall = 0;
        for (int k = i; k < i + kStatWindow; ++k) {
            low = std::min<double>(low, close[k]);
            high = std::max<double>(high, close[k]);
            // The very first value has no predecessor. Later windows also count the change into
            // their first value, so they see 30 changes where window 0 sees 29.
            if (k == 0) continue;
            const double c = static_cast<double>(close[k]) - close[k - 1];
            (c > 0 ? rise : fall) += c;
        }
        sumRange += high - low;
        sumRatio += -(NonZero(rise) / NonZero(fall));
    }
    if (windows > 0) {
        s.avgStdDev = NonZero(sumStd / windows);
        s.avgSkewness = NonZero(sumSkew / windows);
        s.avgKurtosis = NonZero(sumKurt / windows);
    }
    // One less than the number of windows.
    if (windows - 1 > 0) {
        s.avgRange = NonZero(sumRange / (windows - 1));
        s.avgMovementRatio = NonZero(sumRatio / (windows - 1));
    }
    for (int k = 1; k < entries; ++k) {
        const double c = static_cast<double>(close[k]) - close[k - 1];
        if (c < 0)
            s.largestFall = std::min(s.largestFall, c);
        else
            s.largestRise = std::max(s.largestRise, c);
    }
    return s;
}

double ChaosWeight(double extrapolation)
{
    // Full weight up to 0.2 in either direction, then a straight fall to 0.25 at 1 and beyond: 0.6
    // gives 1 - 0.75 * 0.4 / 0.8 = 0.625.
    return std::clamp(1 - 0.75 * (std::fabs(extrapolation) - 0.2) / 0.8, 0.25, 1.0);
}

template <class T>
BOOL CalcChaosScore(const T* values, int n, double x, double* score, const std::atomic<bool>* cancel)
{
    if (!values || !score) return FALSE;
    if (n > kChaosMostValues) {
        values += n - kChaosMostValues;
        n = kChaosMostValues;
    }
    // 22 values leave 22 - 21 = 1 and are refused; 23 is the fewest that pass.
    if (n - kChaosWindow < 2) return FALSE;
    CWindowCorrelationMatrix matrix;
    TWindowCorrelationStats stats;
    const double threshold = CalcCorrelationThreshold(kChaosWindow, kChaosAlpha);
    if (!CalcWindowCorrelations(values, n, kChaosWindow, threshold, matrix, &stats, cancel)) return FALSE;
    double share = stats.share;
    double meanCorrelation = 0;
    // Without a positive share the mean is not read and the score is 1. A share of 0.3 with mean
    // 0.9 and x 0.6 gives 1 - 2 * 0.3 * 0.9 * 0.625 = 0.6625.
    if (share > 0)
        meanCorrelation = stats.mean;
    else
        share = 0;
    *score = std::clamp(1 - 2 * share * meanCorrelation * ChaosWeight(x), 0.0, 1.0);
    return TRUE;
}

// The template bodies live in this source file, so other files can link only against the types
// instantiated here.
template BOOL CalcMoments(const float*, int, TMoments&);
template BOOL CalcMoments(const double*, int, TMoments&);
template TWindowStats CalcWindowStats(const float*, int);
template TWindowStats CalcWindowStats(const double*, int);
template BOOL CalcChaosScore(const float*, int, double, double*, const std::atomic<bool>*);
template BOOL CalcChaosScore(const double*, int, double, double*, const std::atomic<bool>*);
