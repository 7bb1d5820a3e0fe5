// The indicators only the network trade system's input series use. Series are oldest first;
// a routine "for the last nOut bars" writes out[k] for bar n - nOut + k. Every routine returns
// FALSE and writes nothing when a required array is missing or the history is too short for
// the requested output. Arithmetic is single precision; temporaries come from the calling
// thread's grow-only scratch, so a routine called again allocates nothing.
#pragma once

#include "platform/core/wintypes.h"

// The standard deviation of the daily ranges over a window relative to the window's whole
// range, for every window length p in [a, b] (a raised to 5, b lowered to 20, swapped when
// a > b). Column c (length a + c) holds n - b - 1 values, for the bars b + 1 .. n - 1, each
// column scaled linearly onto [0, 100] over its own minimum and maximum. out holds
// (b - a + 1) * (n - b - 1) values; answers the values per column, 0 on failure.
int CalcRangeVolatility(const float* high, const float* low, int n, float* out, int outCapacity, int a,
                        int b);

// A running line of n values, out[0] = start. Each further bar adds
// ((close - low) - (high - close)) / (high - low) * ln(volume); a bar without range or volume
// adds nothing.
BOOL CalcAccumLogVolume(const float* close, const float* low, const float* high, const float* volume, int n,
                        float* out, float start);

// The simple average over p1 of the directional movement with period p2.
BOOL CalcAvgDirectionalIndex(const float* close, const float* low, const float* high, int n, float* out,
                             int nOut, int p1, int p2);

// (upper band - lower band) / simple average over p, 0 where the average is 0. Needs 2 p bars
// of history before the first output.
BOOL CalcBandWidth(const float* close, int n, float* out, int nOut, int period, double factor);

// The simple average over p of midpoint move / box ratio, with box ratio =
// volume / 10000 / ((high - low) * 8); a bar without range or box ratio gives 0.
BOOL CalcEaseOfMovement(const float* low, const float* high, const float* volume, int n, float* out, int nOut,
                        int period);

// x[t] - x[t - lag].
BOOL CalcMomentum(const float* x, int n, float* out, int nOut, int lag);

// Running lines of n values, out[0] = start. The negative index follows the close's relative
// change on bars whose volume fell, the positive one on bars whose volume rose (unchanged where
// the previous close is 0).
BOOL CalcNegativeVolumeIndex(const float* close, const float* volume, int n, float* out, float start);
BOOL CalcPositiveVolumeIndex(const float* close, const float* volume, int n, float* out, float start);

// Adds ln(volume) when the close rose and subtracts it when it fell; a bar without volume or
// change adds nothing.
BOOL CalcOnBalanceLogVolume(const float* close, const float* volume, int n, float* out, float start);

// Adds the close's relative change times ln(volume); nothing where the previous close or the
// volume is 0.
BOOL CalcPriceVolumeLogTrend(const float* close, const float* volume, int n, float* out, float start);
