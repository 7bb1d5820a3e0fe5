/*
 * Turns predictions and actual closes into pixel positions for a scatter chart, together with the
 * point style and the band outline that suit the plot's size. It holds no state: the caller owns
 * the buffers, and the point count given here bounds what it passes on.
 */
#include "servers/zevaadvviews/ErrorCorrelationMath.h"

#include <algorithm>

#include "foundation/analysis/MathHelpers.h"

namespace {

constexpr int kLeadIn = 150;
constexpr int kPointDivisor = 325;
constexpr int kLargeWidth = 350;
constexpr int kLargeHeight = 275;
constexpr double kBandEdge = 0.94;
constexpr double kBandInner = 0.06;

} // namespace

int CorrelationPointCount(int entries, int originalEntries)
{
    // std::clamp needs its upper bound not below its lower one, hence the inner max. 400 entries
    // with 300 closes give 250 points, 500 entries give 300.
    return std::clamp(entries - kLeadIn, 0, std::max(originalEntries, 0));
}

TCorrelationPointStyle CorrelationPointStyle(int plotWidth, int plotHeight)
{
    TCorrelationPointStyle style;
    style.large = plotWidth > kLargeWidth || plotHeight > kLargeHeight;
    // A 600 x 400 plot gives 1000 / 325 = 3, made even as 4, then corner 3 and line width 3.
    int size = std::max((plotWidth + plotHeight) / kPointDivisor, 2);
    size += size % 2;
    style.size = size;
    style.corner = std::max(static_cast<int>(0.75 * size), 1);
    style.lineWidth = style.corner >= 3 ? 3 : 1;
    return style;
}

BOOL ComputeCorrelationPoints(const float* outputs, const float* closes, int originalEntries, int n,
                              int offset, int plotWidth, int plotHeight, double* values, POINT* points)
{
    if (!outputs || !closes || !values || !points || n < 1 || n > originalEntries) return FALSE;
    for (int i = 0; i < n; ++i) {
        values[2 * i] = outputs[i];
        values[2 * i + 1] = closes[originalEntries - n + i];
    }
    ScaleToRange(values, 2 * n, 0, 100, 0, 0, 0, 0);
    for (int i = 0; i < n; ++i)
        points[i] = POINT{static_cast<int>(values[2 * i]), static_cast<int>(values[2 * i + 1])};
    offset = std::max(offset, 0);
    // Shifting in place works because the source lies ahead of the point written, so it still
    // holds its own x.
    for (int i = 0; i + offset < n && offset > 0; ++i)
        points[i].x = points[i + offset].x;
    for (int i = 0; i < n; ++i) {
        points[i].x = static_cast<int>(plotWidth * points[i].x / 100.0 + kCorrelationMargin);
        // Window y grows downward, so 100 lands on the top margin.
        points[i].y = static_cast<int>(plotHeight - plotHeight * points[i].y / 100.0 + kCorrelationMargin);
    }
    return TRUE;
}

void CorrelationBandPolygon(int plotWidth, int plotHeight, POINT corners[7])
{
    const int w = plotWidth, h = plotHeight;
    const POINT outline[7] = {
        {0, static_cast<int>(kBandEdge * h)},  {static_cast<int>(kBandEdge * w), 0},  {w, 0},
        {w, static_cast<int>(kBandInner * h)}, {static_cast<int>(kBandInner * w), h}, {0, h},
        {0, static_cast<int>(kBandEdge * h)}};
    std::copy(outline, outline + 7, corners);
}
