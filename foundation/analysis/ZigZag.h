// The ZigZag line of a price series: straight legs between the pivots where the price turned by
// at least a threshold fraction, with the same calling conventions as MovingAverages.h.
#pragma once

#include "platform/core/wintypes.h"

// One leg of the line while it is being traced.
struct TZigZagLeg {
    double EndValue = 0;
    double StartValue = 0;
    double Slope = 0;
    int EndIndex = 0;
    int StartIndex = 0;
    int Direction = 0; // 1 rising, -1 falling, 0 flat
    int Length = 0;
};

// Traces the last nOut values of src (the window w, w[0] = src[n - nOut]) into out as a polyline
// through the pivots: a leg turns where the price has moved by |threshold| (a fraction) from the
// last pivot, and a rising or falling leg follows every new extreme in its own direction. The last
// leg always ends at the last bar. FALSE, with out untouched, without arrays, without a bar before
// the window, for an empty window or when the window's first value or a pivot is 0.
template <class T> BOOL CalcZigZag(const T* src, int n, T* out, int nOut, double threshold);
