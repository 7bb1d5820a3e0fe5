// Moving averages and momentum indicators of a price series. Every network trained on these
// values must see them again bit for bit, so the forms below are kept where they differ from
// the textbook ones (noted at each routine).
//
// Conventions (see SeriesStats.h): series of n values oldest first; output k belongs to bar
// t = n - nOut + k; TRUE when done, FALSE without writing for a null pointer or too short a
// history. The float instances keep their running sums and temporaries in float.
#pragma once

#include "platform/core/wintypes.h"

// Mean of src[t - period + 1 .. t], period clamped to 1..500, from a running sum.
template <class T> BOOL CalcSimpleMovingAvg(const T* src, int n, T* out, int nOut, int period);
// Blends the previous bar's simple average, not the previous output, with the current value:
// out[0] = S[0], out[k] = S[k - 1] * (1 - a) + src[t] * a, a = 2 / (period + 1). Needs one bar
// more than the simple average.
template <class T> BOOL CalcExpMovingAvg(const T* src, int n, T* out, int nOut, int period);
// (src[t] - src[t - lag]) / src[t - lag] as a fraction; 0 where the earlier value is 0.
template <class T> BOOL CalcRateOfChange(const T* src, int n, T* out, int nOut, int lag);
// Plain window sums of rises and falls (no carried smoothing); a zero sum becomes 1e-10, so a
// flat window gives exactly 50.
template <class T> BOOL CalcRSI(const T* src, int n, T* out, int nOut, int period);
template <class T> BOOL CalcMACDLine(const T* src, int n, T* out, int nOut, int fastPeriod, int slowPeriod);
// close[t] minus the simple average of the period that ends period / 2 bars before t.
template <class T> BOOL CalcDetrendedPriceOsc(const T* close, int n, T* out, int nOut, int period);
template <class T>
BOOL CalcMACDHistogram(const T* src, int n, T* out, int nOut, int fastPeriod, int slowPeriod,
                       int signalPeriod);
// (close - lowest low) / (highest high - lowest low) * 100 over the period; 0 for a flat range.
template <class T>
BOOL CalcStochasticK(const T* close, const T* low, const T* high, int n, T* out, int nOut, int period);
template <class T>
BOOL CalcStochasticD(const T* close, const T* low, const T* high, int n, T* out, int nOut, int kPeriod,
                     int dPeriod);
template <class T>
BOOL CalcStochasticOsc(const T* close, const T* low, const T* high, int n, T* out, int nOut, int kPeriod,
                       int dPeriod);
// Bars since the window's high and low (the most recent extreme wins ties), as percentages of
// the period; out = low figure - high figure. The two optional arrays receive the figures.
template <class T>
BOOL CalcAroonOscillator(const T* src, int n, T* out, int nOut, int period, T* pBarsSinceHigh = nullptr,
                         T* pBarsSinceLow = nullptr);
// Directional movement from the low's own change (positive when the low rises); +DI and -DI are
// fractions of the smoothed true range; out = +DI - (-DI). The optional arrays receive DX, +DI, -DI.
template <class T>
BOOL CalcDirectionalMovement(const T* close, const T* low, const T* high, int n, T* out, int nOut, int period,
                             T* pDX = nullptr, T* pPlusDI = nullptr, T* pMinusDI = nullptr);

// Moving-average kinds by code: 0 simple, 1 exponential, 2 weighted, 3 triangular, 4 variable,
// 5 difference (the rate of change with the period as lag), 6 centred; any other code is simple.
enum EMovingAvgKind : unsigned {
    kMovingAvgSimple = 0,
    kMovingAvgExponential = 1,
    kMovingAvgWeighted = 2,
    kMovingAvgTriangular = 3,
    kMovingAvgVariable = 4,
    kMovingAvgDifference = 5,
    kMovingAvgCentred = 6,
};
template <class T> BOOL CalcMovingAvg(const T* src, int n, T* out, int nOut, int period, unsigned kind);
// Weight p on the newest value down to 1 on the oldest; the sum is formed in double.
template <class T> BOOL CalcWeightedMovingAvg(const T* src, int n, T* out, int nOut, int period);
// A simple average of a simple average, both over ceil((period + 1) / 2).
template <class T> BOOL CalcTriangularMovingAvg(const T* src, int n, T* out, int nOut, int period);
// (highest - lowest) / sum of |changes| over the period; a zero sum repeats the previous output.
template <class T> BOOL CalcVerticalHorizontalFilter(const T* src, int n, T* out, int nOut, int period);
// An exponential recursion seeded with the raw first value whose factor follows the filter's
// value relative to the one twelve bars before the first output.
template <class T> BOOL CalcVariableMovingAvg(const T* src, int n, T* out, int nOut, int period);
// The simple average over an odd window centred on the bar; the last output is the last value and
// the h - 1 outputs before it are left as they were (no window fits there).
template <class T> BOOL CalcCenteredMovingAvg(const T* src, int n, T* out, int nOut, int period);
// The shorter period's average minus the longer one's (the first when the periods are equal).
template <class T>
BOOL CalcMovingAvgDifference(const T* src, int n, T* out, int nOut, unsigned firstKind, int firstPeriod,
                             unsigned secondKind, int secondPeriod);
