// Basic statistics of a series, percent-change conversion and the indicator selection mask.
//
// Series conventions of every indicator routine: a series holds n values oldest first; a routine
// fills the last nOut bars, output k belonging to bar n - nOut + k. Routines return TRUE when
// done and FALSE, without writing, for a null pointer, too short a history or a temporary that
// could not be made.
#pragma once

#include <algorithm>

#include "platform/core/wintypes.h"

// TRUE when the first `count` pointers that follow are all non-null; a count below 1 gives TRUE.
template <class... P> BOOL ArePointersValid(int count, const P*... ptrs)
{
    const void* const list[] = {static_cast<const void*>(ptrs)..., nullptr};
    const int checked = std::min(count, static_cast<int>(sizeof...(P)));
    for (int i = 0; i < checked; ++i)
        if (!list[i]) return FALSE;
    return TRUE;
}

// Mean in double of a sum kept in the element's precision. *out is 0 after a failure.
template <class T> BOOL CalcMean(const T* data, int n, double* out);
// Sample variance (divisor n - 1) summed in double; a mean of exactly 0 is computed first.
template <class T> BOOL CalcVariance(const T* data, int n, double* out, double mean);
// Square root of the sample variance; needs n >= 2.
template <class T> BOOL CalcStdDev(const T* data, int n, double* out, double mean);
// Pearson correlation; a zero product of the squared sums becomes 1e-10, so a flat series gives 0.
template <class T> BOOL CalcCorrelationCoef(const T* x, const T* y, int n, double* out);

// The element at n / 2 of an ascending-sorted copy (for an even n the upper middle value).
// *out is 0 after a failure: no values, or no room for the copy.
template <class T> BOOL CalcMedian(const T* data, int n, double* out);

// *value := max(lo, min(*value, hi)); lo wins when lo > hi.
template <class T> void ClampValue(T* value, T lo, T hi)
{
    if (value) *value = std::max(lo, std::min(*value, hi));
}

// In-place transforms of a series before its spectrum is taken. Each answers FALSE, leaving the
// series alone, for a null series or n < 1.
// x := ln x for x > 0, else 0.
BOOL ApplyLogTransform(double* x, int n);
// Takes off the straight line through the first and the last value; a single value is kept.
BOOL ApplyLinearDetrend(double* x, int n);
// x_i := x_i - x_(i-k), the first k values 0; FALSE and unchanged for k >= n (or k < 1).
BOOL ApplyDifferenceDetrend(double* x, int n, int k);
// Takes off the mean.
BOOL ApplyCentering(double* x, int n);
// Weighs by the Welch window 1 - ((i - c) / c)^2, c = (n - 1) / 2; a single value is kept.
BOOL ApplyDataWindow(double* x, int n);

// Adds v to every element of [first, last); FALSE for a null first.
BOOL AddToRange(double* first, double* last, double v);
// FALSE for n < 0.
BOOL AddToArray(double* x, int n, double v);

// The regularised incomplete beta function I_x(a, b) for 0 <= x <= 1: Lanczos log-gamma for the
// front factor and the continued fraction (at most 100 rounds, relative 3e-7), taken through
// 1 - I_(1-x)(b, a) above (a + 1) / (a + b + 2); 0 at x = 0, 1 at x = 1, 0 outside [0, 1].
double IncompleteBeta(double a, double b, double x);
// The smallest absolute correlation of two n-value windows that is significant at alpha.
double CalcCorrelationThreshold(int n, double alpha);

// The callers' marker for "no base": the largest float value.
constexpr double kNoPercentBase = 3.4028234663852886e38;

// out[k] = (src[n - nOut + k] - base) / base * 100. Without out the series is converted in place;
// the marker base takes the window's first value. A base of 0 gives FALSE.
BOOL ConvertToPercentChange(double* src, int n, double* out, int nOut, double base);
// The float form; its marker base is the largest float.
BOOL ConvertToPercentChange(float* src, int n, float* out, int nOut, float base);

// A selection of 128 indicators: bit b is bit b % 32 of word b / 32.
struct TIndicatorMask {
    DWORD m_Words[4] = {0, 0, 0, 0};

    BOOL IsBitSet(int bit) const;
    void SetBit(int bit);
    void ClearBit(int bit);
};
