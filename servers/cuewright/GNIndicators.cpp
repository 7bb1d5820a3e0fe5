/*
 * Computes price and volume indicator series from bar arrays ordered oldest first. Functions that
 * take nOut fill the output for the last nOut bars, and their smoothed forms first build a longer
 * scratch series so that the first output has a full window. The running lines and volume indexes
 * instead write n values, beginning with the caller's start value. CalcRangeVolatility writes one
 * column per window length. Bad arguments or too little history end a call with FALSE or 0.
 */
#include "servers/cuewright/GNIndicators.h"

#include <algorithm>
#include <cmath>

#include "foundation/analysis/IndicatorSupport.h"
#include "foundation/analysis/MathHelpers.h"
#include "foundation/analysis/MovingAverages.h"
#include "foundation/analysis/Volatility.h"

using indicator_support::HasHistory;
using indicator_support::TScratch;

namespace {

constexpr int kShortestWindow = 5;
constexpr int kLongestWindow = 20;
constexpr int kMaxPeriod = 500;
constexpr float kVolumeDivisor = 10000.0f;
constexpr float kBoxFactor = 8.0f;

// ln(volume) for a bar that traded; 0 for one that did not (or a volume below 0).
float LogVolume(float volume)
{
    // A volume between 0 and 1 has a negative logarithm, so it lowers what the callers add.
    return volume > 0 ? std::log(volume) : 0.0f;
}

// A running line of n values from start, each bar adding step(t).
template <class Step> BOOL RunningLine(int n, float* out, float start, Step step)
{
    if (!out || n < 1) return FALSE;
    float value = start;
    out[0] = value;
    // The step is first called for bar 1, so it may read bar t - 1.
    for (int t = 1; t < n; ++t) {
        value += step(t);
        out[t] = value;
    }
    return TRUE;
}

// The relative change of the close from bar t - 1 to t; 0 where the earlier close is 0.
float CloseChange(const float* close, int t)
{
    // Needs t >= 1.
    const float before = close[t - 1];
    return before == 0 ? 0.0f : (close[t] - before) / before;
}

// A volume index: the close's relative change compounds on the bars that `moves` picks.
template <class Moves>
BOOL VolumeIndex(const float* close, const float* volume, int n, float* out, float start, Moves moves)
{
    if (!close || !volume || !out || n < 1) return FALSE;
    float value = start;
    out[0] = value;
    for (int t = 1; t < n; ++t) {
        // On other bars the index stands still. From 100, a close going from 50 to 51 on a picked
        // bar gives 102. A start of 0 stays 0, because the changes multiply.
        if (moves(volume[t], volume[t - 1])) value = value * (1.0f + CloseChange(close, t));
        out[t] = value;
    }
    return TRUE;
}

} // namespace

// Fills one column per window length from a to b, stored one after the other, and returns the rows
// per column rather than the number of values written. With n = 100, a = 5 and b = 20 that is 79
// rows in 16 columns, so out needs room for 1264 floats.
int CalcRangeVolatility(const float* high, const float* low, int n, float* out, int outCapacity, int a, int b)
{
    if (!high || !low || !out) return 0;
    a = std::max(a, kShortestWindow);
    b = std::min(b, kLongestWindow);
    if (a > b) std::swap(a, b);
    const int m = n - b - 1;
    const int columns = b - a + 1;
    // Multiplied as long long so that a large request cannot overflow and slip past the capacity
    // check.
    if (m < 1 || static_cast<long long>(columns) * m > outCapacity) return 0;
    TScratch<float> ranges(n);
    if (!ranges.Data()) return 0;
    for (int i = 0; i < n; ++i)
        ranges[i] = high[i] - low[i];
    for (int c = 0; c < columns; ++c) {
        const int p = a + c;
        float* column = out + static_cast<long long>(c) * m;
        for (int k = 0; k < m; ++k) {
            // Every column starts at bar b + 1, whatever its window length, so a row means the
            // same bar in all of them. The last row is bar n - 1.
            const int t = b + 1 + k;
            const int from = t - p + 1;
            float highest = high[from];
            float lowest = low[from];
            float sum = 0;
            for (int i = from; i <= t; ++i) {
                highest = std::max(highest, high[i]);
                lowest = std::min(lowest, low[i]);
                sum += ranges[i];
            }
            const float mean = sum / static_cast<float>(p);
            float squares = 0;
            for (int i = from; i <= t; ++i) {
                const float d = ranges[i] - mean;
                squares += d * d;
            }
            // Sample standard deviation of the bar ranges, hence the division by p - 1.
            const float s = std::sqrt(squares / static_cast<float>(p - 1));
            const float r = highest - lowest;
            // The spread of the single bar ranges relative to the whole window's range. A window
            // whose price never moved has no range to divide by and counts as 1 when the spread is
            // 0 too.
            column[k] = r == 0 ? (s == 0 ? 1.0f : 0.0f) : s / r;
        }
        // Each column is scaled by itself, so values of different window lengths are not on a
        // common raw scale.
        ScaleArrayToRange(column, m, 0.0, 100.0, 0.0f, 0.0f, FALSE, FALSE);
    }
    return m;
}

BOOL CalcAccumLogVolume(const float* close, const float* low, const float* high, const float* volume, int n,
                        float* out, float start)
{
    if (!close || !low || !high || !volume) return FALSE;
    return RunningLine(n, out, start, [&](int t) {
        const float span = high[t] - low[t];
        // A bar without a range or without volume leaves the line unchanged; this also prevents a
        // division by zero.
        if (span == 0 || volume[t] <= 0) return 0.0f;
        // The factor runs from -1 for a close at the low to 1 for a close at the high. With low
        // 10, high 14 and close 13 it is (3 - 1) / 4 = 0.5.
        return ((close[t] - low[t]) - (high[t] - close[t])) / span * LogVolume(volume[t]);
    });
}

BOOL CalcAvgDirectionalIndex(const float* close, const float* low, const float* high, int n, float* out,
                             int nOut, int p1, int p2)
{
    if (!close || !low || !high || !out || nOut < 0) return FALSE;
    const int p = std::clamp(p1, 1, kMaxPeriod);
    // Averaging over p values uses up p - 1 of them: 10 outputs with p = 14 need 23 movement
    // values. Only p1, the averaging period, is clamped here; p2 goes on to the movement
    // calculation unchanged.
    const int nWork = nOut + p - 1;
    TScratch<float> movement(nWork);
    if (!movement.Data()) return FALSE;
    if (!CalcDirectionalMovement<float>(close, low, high, n, movement.Data(), nWork, p2)) return FALSE;
    return CalcSimpleMovingAvg<float>(movement.Data(), nWork, out, nOut, p);
}

// The distance between the bands as a share of the average: 110 and 90 around 100 give 0.2. An
// average of 0 gives 0. Twice the period is required as history before the first output.
BOOL CalcBandWidth(const float* close, int n, float* out, int nOut, int period, double factor)
{
    if (!close || !out || period < 1 || !HasHistory(n, nOut, 2 * period)) return FALSE;
    TScratch<float> upper(nOut);
    TScratch<float> lower(nOut);
    TScratch<float> average(nOut);
    if (!upper.Data() || !lower.Data() || !average.Data()) return FALSE;
    if (!CalcBollingerBands<float>(close, n, upper.Data(), lower.Data(), nOut, period, factor) ||
        !CalcSimpleMovingAvg<float>(close, n, average.Data(), nOut, period))
        return FALSE;
    for (int k = 0; k < nOut; ++k)
        out[k] = average[k] == 0 ? 0.0f : (upper[k] - lower[k]) / average[k];
    return TRUE;
}

BOOL CalcEaseOfMovement(const float* low, const float* high, const float* volume, int n, float* out, int nOut,
                        int period)
{
    if (!low || !high || !volume || !out || nOut < 0) return FALSE;
    const int p = std::clamp(period, 1, kMaxPeriod);
    const int nRaw = nOut + p - 1;
    // Every raw value reads the bar before its own.
    if (!HasHistory(n, nRaw, 1)) return FALSE;
    TScratch<float> raw(nRaw);
    if (!raw.Data()) return FALSE;
    // At least 1 after the history check, so reading bar t - 1 stays inside the arrays.
    const int first = n - nRaw;
    for (int j = 0; j < nRaw; ++j) {
        const int t = first + j;
        const float span = high[t] - low[t];
        const float move = (high[t] + low[t]) / 2.0f - (high[t - 1] + low[t - 1]) / 2.0f;
        // Volume per unit of range, scaled by the two constants. A volume of 20000 over a span of
        // 2 gives 2 / 16 = 0.125, and a midpoint move of 0.5 then yields 4.
        const float box = span == 0 ? 0.0f : volume[t] / kVolumeDivisor / (span * kBoxFactor);
        // Flat bars and bars without volume both end up with a box of 0 and count as no movement.
        raw[j] = box == 0 ? 0.0f : move / box;
    }
    return CalcSimpleMovingAvg<float>(raw.Data(), nRaw, out, nOut, p);
}

BOOL CalcMomentum(const float* x, int n, float* out, int nOut, int lag)
{
    if (!x || !out || lag < 0 || !HasHistory(n, nOut, lag)) return FALSE;
    // Aligns the output with the end of the data: with n = 100, nOut = 10 and lag = 5, out[0] is
    // x[90] - x[85].
    const int base = n - nOut;
    for (int k = 0; k < nOut; ++k)
        out[k] = x[base + k] - x[base + k - lag];
    return TRUE;
}

BOOL CalcNegativeVolumeIndex(const float* close, const float* volume, int n, float* out, float start)
{
    // Strictly lower volume is required, so a bar with unchanged volume moves neither this index
    // nor the positive one.
    return VolumeIndex(close, volume, n, out, start, [](float now, float before) { return now < before; });
}

BOOL CalcPositiveVolumeIndex(const float* close, const float* volume, int n, float* out, float start)
{
    return VolumeIndex(close, volume, n, out, start, [](float now, float before) { return now > before; });
}

BOOL CalcOnBalanceLogVolume(const float* close, const float* volume, int n, float* out, float start)
{
    if (!close || !volume) return FALSE;
    return RunningLine(n, out, start, [&](int t) {
        // Only the direction of the close matters, not the size of its move; an unchanged close
        // adds nothing.
        if (close[t] > close[t - 1]) return LogVolume(volume[t]);
        if (close[t] < close[t - 1]) return -LogVolume(volume[t]);
        return 0.0f;
    });
}

BOOL CalcPriceVolumeLogTrend(const float* close, const float* volume, int n, float* out, float start)
{
    if (!close || !volume) return FALSE;
    // Here the size of the move counts: a close going from 100 to 102 adds 0.02 times the log
    // volume. The steps are summed, not compounded as in the volume indexes.
    return RunningLine(n, out, start, [&](int t) { return CloseChange(close, t) * LogVolume(volume[t]); });
}
