// The arithmetic of the data processing page: the date slider's bounds, the training range and the
// entries it asks the security data for, the period class of a smoothing period, and the centred
// ratio that tells where a range's recent prices lie within the range's price band, with the
// search for the range start whose ratio is nearest 0.
#pragma once

#include "platform/core/wintypes.h"

namespace dataprocessing {

// The first entry the date slider offers, and how far its last entry stays from the series' end.
inline constexpr int kFirstSliderEntry = 375;
inline constexpr int kSliderEndGap = 451;
// The slider covers at most this many entries of a long series.
inline constexpr int kMaxSliderEntries = 9625;
// The entries the security data keeps before the training range.
inline constexpr int kHistoryEntries = 150;
inline constexpr int kMinSmoothingPeriod = 1;
inline constexpr int kMaxSmoothingPeriod = 200;
// A best ratio beyond this warns that the security is at new highs or lows.
inline constexpr double kRatioWarningLevel = 0.6;

struct TSliderBounds {
    int minimum = kFirstSliderEntry;
    int maximum = kFirstSliderEntry;
};
// 375 .. M - 451 with M the entries (at most 9625); the two swapped when M - 451 is below 375.
TSliderBounds DateSliderBounds(int entries);

// The start held within the series, 0 .. entries - 1 (0 for an empty series).
int ClampRangeStart(int start, int entries);
// The range start the security data's used entries give: entries - used + 150, held within the
// series.
int RangeStartFromUsed(int entries, int usedEntries);
// What the security data is asked to keep for a range start: the range and the 150 entries before
// it, at least 1.
int RequestedEntriesFor(int entries, int start);
// The entries of the range's recent part: (n - 90) x 0.05, truncated, and the last entry when that
// is below 1; 0 for an empty range.
int RecentPartLength(int rangeEntries);
// "None", "Very Short Term", "Short Term", "Minor Intermediate", "Intermediate" or "Long Term".
const char* SmoothingPeriodClass(int period);

struct TCenteredRatio {
    double ratio = 0.0; // -1: recent prices at the bottom of the band, +1 at the top
    int sign = 0;       // of the ratio: -1, 0 or 1
    int rangeEntries = 0;
    int recentEntries = 0;
    double low = 0.0, high = 0.0;             // of the range
    double recentLow = 0.0, recentHigh = 0.0; // of the recent part
    double halfRecent = 0.0;                  // half the recent part's spread
    BOOL empty = TRUE;                        // no entries: ratio 0, nothing to draw
};
// The ratio of the range start .. entries - 1 (the start held within the series). A band that
// the recent spread leaves empty gives -1.
TCenteredRatio ComputeCenteredRatio(const float* closes, int entries, int start);

// The colour of the ratio's text by its absolute value: green up to 0.25, then a blend to yellow
// up to 0.5, a blend to red up to 0.75, red beyond.
COLORREF CenteredRatioColor(double ratio);

struct TAutoFindResult {
    int start = 0;
    double best = 100.0;
    int sign = 1;
    int tried = 0; // starts whose ratio was computed
};
// Walks the starts from the larger slider bound down to one above the smaller, keeping the first
// start of the smallest absolute ratio, and stops at a ratio of exactly 0. Each start costs O(1)
// over running minima and maxima of the series' tails.
TAutoFindResult AutoFindRangeStart(const float* closes, int entries, int sliderMin, int sliderMax);

} // namespace dataprocessing
