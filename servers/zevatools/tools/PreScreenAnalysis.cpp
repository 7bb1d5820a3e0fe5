/*
 * Scores how orderly a close series is and translates the score into the list's wording and
 * colours. AnalysePreScreenSeries picks the recent stretch, scales it, measures how its windows
 * correlate and lets CalcChaosValue combine that with the last close's position.
 * RatePreScreenResult then supplies the notation, and can be called again on a stored result
 * because it reads only the result's fields. A cancelled or failed run leaves the caller's result
 * as it was.
 */
#include "servers/zevatools/tools/PreScreenAnalysis.h"

#include <algorithm>
#include <cmath>

#include "foundation/analysis/BalancedWindow.h"
#include "foundation/analysis/SeriesStats.h"
#include "interfaces/TSeriesStats.h"

namespace {

constexpr COLORREF kDarkRed = RGB(127, 0, 0);
constexpr COLORREF kAmber = RGB(255, 190, 0);
constexpr COLORREF kDarkGreen = RGB(0, 127, 0);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr int kScalingMethod = 2;

void SetTooShort(TPreScreenResult* result, const LONGLONG* times, int count)
{
    result->LastBarTime = times && count > 0 ? times[count - 1] : 0;
    result->Chaos = kPreScreenTooShortChaos;
    result->WindowLength = 0;
    result->SignificantShare = 0;
    result->MeanCorrelation = 0;
    result->Position = 1.0;
    result->PositionSide = 1;
    result->EntriesUsed = TBalancedWindow<double>::kMinCount;
    result->Analysed = 0;
    // The same text RatePreScreenResult derives from Analysed = 0 together with the too-short
    // chaos value.
    result->Notation = kPreScreenInsufficient;
}

} // namespace

double CalcChaosValue(double share, double meanCorrelation, double position)
{
    // At |p| = 0.6 the weight is 1 - 0.75 * 0.4 / 0.8 = 0.625; a share of 0.5 with a mean of 0.8
    // then gives a chaos of 0.5. The clamp keeps the weight at 1 for positions nearer the middle
    // than 0.2.
    const double weight = std::clamp(1 - 0.75 * (std::fabs(position) - 0.2) / 0.8, 0.25, 1.0);
    return std::clamp(1 - weight * 2 * share * meanCorrelation, 0.0, 1.0);
}

int AnalysePreScreenSeries(double* closes, const LONGLONG* times, int count, CWindowCorrelationMatrix& matrix,
                           const std::atomic<int>* cancel, TPreScreenResult* result)
{
    if (!result) return PRESCREEN_FAILED;
    // Relaxed order is enough because the flag is only polled and no other data is read on the
    // strength of it.
    const auto cancelled = [cancel] { return cancel && cancel->load(std::memory_order_relaxed); };
    TBalancedWindow<double> window;
    if (!window.SetSeries(closes, count)) {
        if (cancelled()) return PRESCREEN_CANCELLED;
        SetTooShort(result, times, count);
        return PRESCREEN_TOO_SHORT;
    }
    window.FindWindow();
    const int used = std::min(window.EntriesUsed, kPreScreenMostAnalysed);
    // Points at the newest entries, so the in-place scaling leaves older closes unchanged.
    double* recent = closes + (count - used);
    TSeriesStats<double> scaling;
    scaling.ScaleData(recent, used, kScalingMethod, -1, 1);

    // Only a share above zero replaces these starting values. If none is found, the result keeps
    // its earlier mean and window length, and the zero share makes the chaos 1.
    double bestShare = 0;
    double meanCorrelation = result->MeanCorrelation;
    int windowLength = result->WindowLength;
    // With the present limits the loop runs once, for j = 21; a higher limit would keep the length
    // with the largest share.
    for (int j = kPreScreenFirstWindow; j < kPreScreenWindowLimit; ++j) {
        if (cancelled()) return PRESCREEN_CANCELLED;
        TWindowCorrelationStats stats;
        const double threshold = CalcCorrelationThreshold(j, kPreScreenAlpha);
        if (!CalcWindowCorrelations(recent, used, j, threshold, matrix, &stats, cancel))
            return cancelled() ? PRESCREEN_CANCELLED : PRESCREEN_FAILED;
        if (stats.share > bestShare) {
            bestShare = stats.share;
            meanCorrelation = stats.mean;
            windowLength = j;
        }
    }
    // The last check before the result is written, so a cancelled run never leaves it half filled.
    if (cancelled()) return PRESCREEN_CANCELLED;
    result->LastBarTime = times ? times[count - 1] : 0;
    result->Chaos = CalcChaosValue(bestShare, meanCorrelation, window.Position);
    result->WindowLength = windowLength;
    result->SignificantShare = bestShare;
    result->MeanCorrelation = meanCorrelation;
    result->Position = window.Position;
    result->PositionSide = window.PositionSide;
    result->EntriesUsed = used;
    result->Analysed = 1;
    // The rating reads Analysed, Chaos and Position, so they must be set by now.
    result->Notation = RatePreScreenResult(*result).Notation;
    return PRESCREEN_ANALYSED;
}

TPreScreenRating RatePreScreenResult(const TPreScreenResult& result)
{
    TPreScreenRating rating;
    const double chaos = result.Chaos;
    if (!result.Analysed) {
        rating.Failed = TRUE;
        rating.Color = kDarkRed;
        // Exact comparison works because SetTooShort stores this very constant. Other unanalysed
        // results keep an empty notation.
        if (chaos == kPreScreenTooShortChaos) rating.Notation = kPreScreenInsufficient;
    } else if (std::fabs(result.Position) > 0.6) {
        // Tested before the chaos bands, so a position of 0.7 is reported this way even with a
        // chaos of 0.2.
        rating.Notation = "Extrapolating";
        rating.Color = kDarkRed;
    } else if (chaos > 0.7) {
        rating.Notation = "Very Chaotic";
        rating.Color = kDarkRed;
    } else if (chaos > 0.6) {
        rating.Notation = "Use Caution";
        rating.Color = kAmber;
    } else if (chaos < 0.4) {
        rating.Notation = "Excellent Candidate";
        rating.Color = kDarkGreen;
    } else if (chaos < 0.5) {
        rating.Notation = "Good Candidate";
    } else if (chaos < 0.6) {
        // The middling band, such as 0.55, gets no notation and is set apart only by losing the
        // bold type.
        rating.BoldChaos = FALSE;
    }
    return rating;
}

COLORREF PreScreenAgeColor(int days)
{
    if (days > 10) return kDarkRed;
    if (days < 6) return kBlack;
    return kAmber;
}
