#include "servers/zevaconfig/DataProcessingMath.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "uilib/ColorScheme.h"

namespace dataprocessing {

namespace {

constexpr int kRecentOffset = 90;
constexpr double kRecentFraction = 0.05;
constexpr COLORREF kRatioRed = RGB(255, 0, 0);
constexpr COLORREF kRatioYellow = RGB(255, 255, 0);
constexpr COLORREF kRatioGreen = RGB(0, 255, 0);

struct TPeriodClass {
    int below; // the first period of the next class
    const char* text;
};
constexpr TPeriodClass kPeriodClasses[] = {
    {2, "None"},           {14, "Very Short Term"}, {26, "Short Term"}, {50, "Minor Intermediate"},
    {100, "Intermediate"},
};

int SignOf(double value)
{
    return (value > 0.0) - (value < 0.0);
}

// The ratio from the range's and the recent part's extremes.
void FinishRatio(TCenteredRatio& r)
{
    const double d = (r.recentHigh - r.recentLow) / 2.0;
    const double bottom = r.low + d, top = r.high - d, width = top - bottom;
    r.halfRecent = d;
    r.ratio = width > 0.0 ? (2.0 * (r.recentLow + d - bottom) - width) / width : -1.0;
    r.sign = SignOf(r.ratio);
    r.empty = FALSE;
}

} // namespace

TSliderBounds DateSliderBounds(int entries)
{
    const int last = std::min(entries, kMaxSliderEntries) - kSliderEndGap;
    return {std::min(kFirstSliderEntry, last), std::max(kFirstSliderEntry, last)};
}

int ClampRangeStart(int start, int entries)
{
    return entries < 1 ? 0 : std::clamp(start, 0, entries - 1);
}

int RangeStartFromUsed(int entries, int usedEntries)
{
    return ClampRangeStart(entries - usedEntries + kHistoryEntries, entries);
}

int RequestedEntriesFor(int entries, int start)
{
    return std::max(1, entries - start + kHistoryEntries);
}

int RecentPartLength(int rangeEntries)
{
    if (rangeEntries < 1) return 0;
    return std::max(1, static_cast<int>((rangeEntries - kRecentOffset) * kRecentFraction));
}

const char* SmoothingPeriodClass(int period)
{
    for (const TPeriodClass& c : kPeriodClasses)
        if (period < c.below) return c.text;
    return "Long Term";
}

TCenteredRatio ComputeCenteredRatio(const float* closes, int entries, int start)
{
    TCenteredRatio r;
    if (!closes || entries < 1) return r;
    const int first = ClampRangeStart(start, entries);
    r.rangeEntries = entries - first;
    r.recentEntries = RecentPartLength(r.rangeEntries);
    const auto [low, high] = std::minmax_element(closes + first, closes + entries);
    const auto [recentLow, recentHigh] =
        std::minmax_element(closes + entries - r.recentEntries, closes + entries);
    r.low = *low;
    r.high = *high;
    r.recentLow = *recentLow;
    r.recentHigh = *recentHigh;
    FinishRatio(r);
    return r;
}

COLORREF CenteredRatioColor(double ratio)
{
    const double a = std::fabs(ratio);
    if (a > 0.75) return kRatioRed;
    if (a > 0.5) return BlendColors(kRatioYellow, kRatioRed, (a - 0.5) / 0.25);
    if (a > 0.25) return BlendColors(kRatioGreen, kRatioYellow, (a - 0.25) / 0.25);
    return kRatioGreen;
}

TAutoFindResult AutoFindRangeStart(const float* closes, int entries, int sliderMin, int sliderMax)
{
    const int lowest = std::min(sliderMin, sliderMax), highest = std::max(sliderMin, sliderMax);
    TAutoFindResult found;
    found.start = highest;
    if (!closes || entries < 1) return found;

    // The minimum and maximum of every tail closes[i .. entries - 1]: a range and its recent part
    // are both tails of the series.
    std::vector<float> tailLow(static_cast<size_t>(entries)), tailHigh(static_cast<size_t>(entries));
    tailLow.back() = tailHigh.back() = closes[entries - 1];
    for (int i = entries - 2; i >= 0; --i) {
        tailLow[i] = std::min(closes[i], tailLow[i + 1]);
        tailHigh[i] = std::max(closes[i], tailHigh[i + 1]);
    }
    for (int s = highest; s > lowest && found.best != 0.0; --s) {
        const int first = ClampRangeStart(s, entries);
        const int recentFirst = entries - RecentPartLength(entries - first);
        TCenteredRatio r;
        r.low = tailLow[first];
        r.high = tailHigh[first];
        r.recentLow = tailLow[recentFirst];
        r.recentHigh = tailHigh[recentFirst];
        FinishRatio(r);
        ++found.tried;
        if (std::fabs(r.ratio) < found.best) {
            found.best = std::fabs(r.ratio);
            found.start = s;
            found.sign = r.sign;
        }
    }
    return found;
}

} // namespace dataprocessing
