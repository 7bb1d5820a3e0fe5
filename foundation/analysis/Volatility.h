// Volatility, range and volume indicators of a price series, with the same conventions as
// MovingAverages.h. Where a form departs from the textbook one it is noted: stored networks and
// trade signals were built on these exact values.
#pragma once

#include "platform/core/wintypes.h"

// Sample standard deviation of the period values before bar t: src[t - period .. t - 1].
// 0 where it cannot be formed (a period below 2).
template <class T> BOOL CalcMovingStdDev(const T* src, int n, T* out, int nOut, int period);
// Middle band = the simple average ending at bar t; the deviation is that of the window before
// bar t (1e-10 when 0, so the bands stay apart). upper/lower = middle +/- width * deviation.
template <class T>
BOOL CalcBollingerBands(const T* src, int n, T* upper, T* lower, int nOut, int period, double width);
// (src[t] - lower) / (upper - lower) with the band range taken from bands rounded to 4 decimals.
template <class T> BOOL CalcPercentOfRange(const T* src, int n, T* out, int nOut, int period, double width);
// Plain simple average of the true range (no recursive smoothing).
template <class T>
BOOL CalcAvgTrueRange(const T* close, const T* low, const T* high, int n, T* out, int nOut, int period);
// Sum of the sumPeriod ratios EMA(hl) / EMA(EMA(hl)) that end at bar t - 1: the index lags a bar.
template <class T>
BOOL CalcMassIndex(const T* low, const T* high, int n, T* out, int nOut, int sumPeriod, int smoothPeriod);
// Percent change over `lag` bars of the exponential average of high - low.
template <class T>
BOOL CalcChaikinVolatility(const T* low, const T* high, int n, T* out, int nOut, int smoothPeriod, int lag);
// Positive and negative flows are told apart by comparing consecutive money flows, not typical
// prices; no negative flow gives a ratio, and an index, of 0. ratioOnly 1 returns the ratio.
template <class T>
BOOL CalcMoneyFlowIndex(const T* high, const T* low, const T* close, const T* volume, int n, T* out, int nOut,
                        int period, BOOL ratioOnly);
// One output: start + the last bar's contribution. Several: out[0] = start, then each bar adds
// its own; the first output bar's contribution is not added.
template <class T>
BOOL CalcPriceVolumeTrend(const T* close, const T* volume, int n, T* out, int nOut, T start);
// A value per bar, not a running sum: ln(volume) * ((close - low) - (high - close)) / (high - low).
// out[0] = seed; a bar without range or volume repeats the previous output (the seed for a single
// output, which is the last bar's value). Needs one bar before the first output.
template <class T>
BOOL CalcAccumDist(const T* close, const T* low, const T* high, const T* volume, int n, T* out, int nOut,
                   T seed);
// The running accumulation/distribution line: out[0] = start, then each bar adds
// volume * ((close - low) - (high - close)) / (high - low); a bar without range or volume adds
// nothing. A single output is start plus the last bar's part. FALSE for more outputs than n - 1.
template <class T>
BOOL CalcAccumDistLine(const T* close, const T* low, const T* high, const T* volume, int n, T* out, int nOut,
                       T start);
