/*
 * Turns price and volume series into what a graph can draw: line values, axis ranges, pixel
 * positions and colours. The functions keep no state between calls and do not call one another;
 * results go back as return values or through the caller's pointers. CalcVolumeRange and
 * CalcPeriodMarkers count the last kPredictionFutureSlots slots as future and leave them out of
 * the history.
 */
#include "servers/zevaadvviews/PredictionGraphMath.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/analysis/MathHelpers.h"
#include "foundation/analysis/SeriesStats.h"

namespace {

constexpr double kMostlyZeroShare = 0.05;
constexpr double kVolumeCapDeviations = 2.5;
constexpr int kRangeMarginPixels = 5;
constexpr int kColorSteps = 200;

struct TZigZagSegment {
    int start = 0;
    float startValue = 0;
    int end = 0;
    float endValue = 0;
    int direction = 0;
};

} // namespace

BOOL BuildZigZagLine(const float* src, int n, float* dst, int m, double threshold)
{
    if (!src || !dst || m >= n || m < 1) return FALSE;
    const int offset = n - m;
    const float first = src[offset];
    if (first == 0) return FALSE;
    std::vector<TZigZagSegment> segments;
    float pivot = first;
    // The last value is not tested as a pivot, because it ends the line in any case.
    for (int j = 1; j <= m - 2; ++j) {
        const float v = src[j + offset];
        const double rel = (static_cast<double>(v) - pivot) / pivot;
        const int dir = rel > 0 ? 1 : rel < 0 ? -1 : 0;
        // Once a leg exists, a further move its way shifts the pivot however small it is; a turn
        // needs the full threshold. With 0.05 and 100, 103, 106, 107, 104, 101, a leg starts at
        // 106, grows to 107, ignores 104 and turns at 101 (-5.6 %).
        const bool extends = !segments.empty() && (segments.back().direction > 0 ? v > pivot : v < pivot);
        if (!(std::fabs(rel) >= std::fabs(threshold) || extends)) continue;
        if (segments.empty())
            segments.push_back({0, first, j, v, dir});
        else if (dir == segments.back().direction)
            segments.back().end = j, segments.back().endValue = v;
        else
            segments.push_back({segments.back().end, segments.back().endValue, j, v, dir});
        pivot = v;
        // The pivot is the divisor of the next step. Leaving here keeps dst untouched, since it is
        // written after this loop.
        if (v == 0) return FALSE;
    }
    // No move reached the threshold: a single leg runs straight from the first value to the last.
    if (segments.empty()) segments.push_back({0, first, 0, 0, 0});
    segments.back().end = m - 1;
    segments.back().endValue = src[n - 1];
    for (const TZigZagSegment& s : segments) {
        const int span = s.end - s.start;
        // Each leg stops short of its end, which the next leg writes as its start. With m = 1 the
        // span is 0, so nothing is divided and the line below sets the one value.
        for (int i = 0; i < span; ++i)
            dst[s.start + i] = s.startValue + static_cast<float>(i) * (s.endValue - s.startValue) / span;
    }
    dst[segments.back().end] = segments.back().endValue;
    return TRUE;
}

BOOL IsMostlyZero(const float* values, int count)
{
    if (!values || count <= 0) return TRUE;
    const auto zeros = std::count(values, values + count, 0.0f);
    // The limit is truncated: of 100 values 5 zeros pass and 6 do not, while below 20 values a
    // single zero is enough.
    return zeros > static_cast<int>(count * kMostlyZeroShare) ? TRUE : FALSE;
}

float CalcVolumeRange(const float* values, int count, TVolumeRange* range)
{
    TVolumeRange result;
    const int n = count - kPredictionFutureSlots;
    if (!values || n <= 0) {
        if (range) *range = result;
        return 0;
    }
    double mean = 0, deviation = 0;
    CalcMean(values, n, &mean);
    // With one value the deviation stays 0 and the cap is the mean, that value itself.
    if (n >= 2) CalcStdDev(values, n, &deviation, mean);
    float low = values[0], high = values[0];
    GetMinMax(values, values + n, &low, &high, -1);
    result.minimum = low;
    // Mean 1000, deviation 200 and a high of 2000 give a maximum of 1500, while the function
    // returns 2000.
    result.maximum =
        static_cast<float>(std::min(static_cast<double>(high), mean + kVolumeCapDeviations * deviation));
    if (range) *range = result;
    return high;
}

void PadPriceRange(float* minimum, float* maximum, int previousBottom, int previousTop)
{
    const int height = previousBottom - previousTop;
    if (height != 0) {
        // A range of 100 to 200 on a height of 250 pixels is padded by 100 * 5 / 250 = 2, giving
        // 98 to 202.
        const double pad =
            RoundToDecimals((static_cast<double>(*maximum) - *minimum) * kRangeMarginPixels / height, 2);
        *minimum = static_cast<float>(*minimum - pad);
        *maximum = static_cast<float>(*maximum + pad);
    }
    if (*minimum < 0) *minimum = 0;
}

TPeriodMarkers CalcPeriodMarkers(int slotCount, int evaluationPeriod, int testEntries)
{
    TPeriodMarkers markers;
    markers.green = slotCount - kPredictionFutureSlots - 1;
    // 390 slots with periods of 20 and 50 put green at 299, yellow at 279 and red at 229. Long
    // periods can make a slot negative.
    markers.yellow = markers.green - evaluationPeriod;
    markers.red = markers.yellow - testEntries;
    return markers;
}

int PriceMarkerX(int left, int right, int slot, int slotCount, double slotWidth)
{
    if (slotCount == 0) return static_cast<int>(left + slotWidth * 0.5);
    return static_cast<int>(left + static_cast<double>(slot) / slotCount * (right - left) + slotWidth * 0.5);
}

int VolumeMarkerX(int left, int width, int slot, int slotCount)
{
    const double half = slotCount > 1 ? static_cast<double>(width) / (slotCount - 1) * 0.5 : 0.0;
    const double x =
        slotCount == 0 ? left + half : left + static_cast<double>(slot) / slotCount * width + half;
    return static_cast<int>(x) + static_cast<int>(half + 0.5);
}

COLORREF BestSolutionColor(COLORREF predicted, int count, int rank)
{
    if (count < 1) return predicted;
    const int green = static_cast<int>((predicted >> 8) & 0xFF);
    // The integer division comes first: for 50 solutions each rank takes 4, so rank 10 lowers 255
    // to 215. Above 200 solutions the step is 0 and the colours are equal.
    const int lowered = std::max(0, green - kColorSteps / count * rank);
    return (predicted & ~static_cast<COLORREF>(0xFF00)) | static_cast<COLORREF>(lowered) << 8;
}

void CombineRankedLines(const float* const* values, const float* const* volumes, int count, int slotCount,
                        float* combined, float* combinedVolume)
{
    if (!values || count < 1 || slotCount < 1) return;
    // Three lines weigh 3, 2 and 1 over 6. A null line is skipped below, but its weight stays in
    // this divisor.
    const double weights = count * (count + 1) / 2.0;
    if (combined)
        for (int j = 0; j < slotCount; ++j) {
            double sum = 0;
            for (int k = 0; k < count; ++k)
                if (values[k]) sum += static_cast<double>(values[k][j]) * (count - k);
            combined[j] = static_cast<float>(sum / weights);
        }
    if (!volumes || !combinedVolume) return;
    int withVolume = 0;
    for (int k = 0; k < count; ++k)
        if (volumes[k] && volumes[k][0] != 0) ++withVolume;
    const double volumeWeights = withVolume * (withVolume + 1) / 2.0;
    for (int j = 0; j < slotCount; ++j) {
        if (withVolume == 0) {
            combinedVolume[j] = 0;
            continue;
        }
        double sum = 0;
        int stepped = 0;
        for (int k = 0; k < count; ++k) {
            if (!volumes[k]) continue;
            sum += static_cast<double>(volumes[k][j]) * (withVolume - stepped);
            // A zero leaves the weight for the next line: 0, 100 and 40 with two volume lines give
            // (100 * 2 + 40 * 1) / 3 = 80.
            if (volumes[k][j] != 0) ++stepped;
        }
        combinedVolume[j] = static_cast<float>(sum / volumeWeights);
    }
}
