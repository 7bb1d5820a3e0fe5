// The arithmetic of the prediction graph, apart from any window: the zigzag trend of the closes,
// the volume pane's range, the price range's margin, where the three period markers stand, the
// graded colours of the best solutions and their rank-weighted combination.
#pragma once

#include "platform/core/wintypes.h"

// Future bar slots after the history on the graph's time axis.
inline constexpr int kPredictionFutureSlots = 90;
// The best list and each bank of solution lines hold this many entries.
inline constexpr int kMaxPredictionLines = 50;

// A zigzag over src[n - m .. n) into dst[0 .. m): pivots where the value moved at least
// threshold (a fraction) from the last pivot, joined linearly; the last value ends it. 0, with
// dst untouched, for missing arrays, m >= n, a first value of 0 or a pivot of 0.
BOOL BuildZigZagLine(const float* src, int n, float* dst, int m, double threshold);
// 1 when the values are missing, count <= 0 or more than 5 % of them are exactly 0.
BOOL IsMostlyZero(const float* values, int count);

struct TVolumeRange {
    float minimum = 0;
    float maximum = 0; // capped at the mean + 2.5 standard deviations
};
// The range of the first count - 90 volumes into *range; answers their maximum before capping
// (0, with the range 0 to 0, when there is no history).
float CalcVolumeRange(const float* values, int count, TVolumeRange* range);

// Widens [*minimum, *maximum] by the value of 5 pixels of the previous plot height (none when
// that height is 0), never below 0.
void PadPriceRange(float* minimum, float* maximum, int previousBottom, int previousTop);

// The slots of the three markers on a time axis of slotCount slots: the last history bar (green),
// the start of the evaluation period (yellow) and of the test period (red).
struct TPeriodMarkers {
    int green = 0, yellow = 0, red = 0;
};
TPeriodMarkers CalcPeriodMarkers(int slotCount, int evaluationPeriod, int testEntries);
// The x of a slot in the price pane: slot centres from half a slot inside the plot's left edge.
int PriceMarkerX(int left, int right, int slot, int slotCount, double slotWidth);
// The x of a slot in the volume pane, whose plot is width wide from left.
int VolumeMarkerX(int left, int width, int slot, int slotCount);

// The colour of the best solution of the given rank among count: the predicted colour with its
// green part lowered by 200 / count per rank, never below 0; the other channels stay.
COLORREF BestSolutionColor(COLORREF predicted, int count, int rank);

// The combination of count ranked lines (best first) over slotCount values: each slot's sum weighted
// count - rank, over count(count + 1) / 2. The volumes are weighted among the lines whose first
// volume is not 0, each non-zero value stepping the weight down; 0 when none has one. Null
// volumes leave combinedVolume alone. Nothing for count < 1 (the combination stays 0).
void CombineRankedLines(const float* const* values, const float* const* volumes, int count, int slotCount,
                        float* combined, float* combinedVolume);
