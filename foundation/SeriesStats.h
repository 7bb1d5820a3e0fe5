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

// The callers' marker for "no base": the largest float value.
constexpr double kNoPercentBase = 3.4028234663852886e38;

// out[k] = (src[n - nOut + k] - base) / base * 100. Without out the series is converted in place;
// the marker base takes the window's first value. A base of 0 gives FALSE.
BOOL ConvertToPercentChange(double* src, int n, double* out, int nOut, double base);

// A selection of 128 indicators: bit b is bit b % 32 of word b / 32.
struct TIndicatorMask {
    DWORD m_Words[4] = {0, 0, 0, 0};

    BOOL IsBitSet(int bit) const;
    void ClearBit(int bit);
};
