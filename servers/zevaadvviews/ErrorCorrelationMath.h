// The arithmetic of the error correlation chart, apart from its window: how many points a security
// gives, where each point of (prediction, actual close) lands on the common scale, how large the
// points are drawn, and the band of ±6 % around the diagonal.
#pragma once

#include "platform/core/wintypes.h"

// The inner margin of the plot inside the chart's client area, on every side.
inline constexpr int kCorrelationMargin = 10;

// The points of a security: its entries less the 150 lead-in bars, never below 0 and never more
// than the original closes it has.
int CorrelationPointCount(int entries, int originalEntries);

struct TCorrelationPointStyle {
    int size = 2;       // the box of a rounded point, even
    int corner = 1;     // the rounded rectangle's corner
    int lineWidth = 1;  // the diagonal's pen
    bool large = false; // rounded points; else single pixels
};
TCorrelationPointStyle CorrelationPointStyle(int plotWidth, int plotHeight);

// Pairs outputs[i] with the last n of the originalEntries closes, scales all 2n values together
// onto 0..100 (all 50 when they are equal), pairs the prediction made offset entries later with
// each close (the last offset points keep their own), and maps the points into a plot of
// plotWidth x plotHeight inside the margin. values holds 2n scratch doubles.
BOOL ComputeCorrelationPoints(const float* outputs, const float* closes, int originalEntries, int n,
                              int offset, int plotWidth, int plotHeight, double* values, POINT* points);

// The band's outline, relative to the plot: seven corners, the last closing it.
void CorrelationBandPolygon(int plotWidth, int plotHeight, POINT corners[7]);
