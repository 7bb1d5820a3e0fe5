/*
 * Turns the newest closes of a series into ranked cycle strengths and the texts that describe
 * them. RunCycleAnalysis fits the length to a power of two, passes the settings to the engine,
 * normalises the power spectrum and ranks it in the caller's sorter. The shown count and the
 * legend rows read that same sorter, so they depend on the ranking having been done. Indexes here
 * count from zero, with index i standing for spectrum bin i + 1.
 */
#include "servers/zevatools/tools/CycleAnalysisMath.h"

#include <algorithm>
#include <cmath>

#include "foundation/analysis/Random.h"
#include "foundation/analysis/SeriesStats.h"
#include "foundation/analysis/SpectrumAnalyzer.h"

namespace {

constexpr double kExampleStart = 40.0;
constexpr double kExampleStep = 0.01;

constexpr struct {
    int upTo;
    const char* text;
} kPeriodClasses[] = {
    {1, "(Daily)"},         {13, "(Very Short Term)"}, {25, "(Short Term)"}, {49, "(Minor Intermediate)"},
    {99, "(Intermediate)"},
};
constexpr const char* kLongTerm = "(Long Term)";

} // namespace

// The pointer leads into the caller's own settings, so writing through it changes them. An index
// outside 0 .. 5 gives null.
int* CycleSettingField(stCycleAnalysisSettings& s, int index)
{
    int* const fields[] = {&s.LogTransform, &s.LinearDetrend, &s.DifDetrend,
                           &s.CenterData,   &s.WindowData,    &s.DifPeriod};
    return index >= 0 && index < 6 ? fields[index] : nullptr;
}

int CycleAnalysisLength(int bars)
{
    if (bars < kMinCycleBars) return 0;
    int t = kMinCycleBars;
    // Stops at the first power of two that reaches bars, so half of it is strictly below: 16 gives
    // 8, 17 gives 16, 1000 gives 512.
    while (t < bars)
        t *= 2;
    return t / 2;
}

BOOL RunCycleAnalysis(CSpectrumAnalyzer& engine, const double* closes, int count,
                      const stCycleAnalysisSettings& settings, double* shares, TSorter<double>& sorter,
                      stCycleResult* result)
{
    const int N = CycleAnalysisLength(count);
    if (!closes || !shares || !result || N == 0) return FALSE;
    engine.SetSize(N);
    engine.m_nDifferenceLag = settings.DifPeriod;
    engine.SetOption(SPECTRUM_LOG, settings.LogTransform);
    engine.SetOption(SPECTRUM_LINEAR_DETREND, settings.LinearDetrend);
    engine.SetOption(SPECTRUM_DIFFERENCE_DETREND, settings.DifDetrend);
    engine.SetOption(SPECTRUM_CENTER, settings.CenterData);
    engine.SetOption(SPECTRUM_WINDOW, settings.WindowData);
    // Skipping count - N closes makes the analysed stretch end at the newest one.
    if (!engine.Run(closes + (count - N), 0)) return FALSE;
    int powerCount = 0;
    const double* power = engine.GetPowerSpectrum(&powerCount);
    const int L = N / 2;
    // Bins up to index L are read below, which takes at least L + 1 values.
    if (!power || powerCount <= L) return FALSE;
    // Bin 0 (the mean) is left out: the shares are of bins 1 .. N/2.
    double total = 0;
    for (int i = 0; i < L; ++i) {
        shares[i] = power[i + 1];
        total += shares[i];
    }
    // A spectrum without power keeps its zero shares instead of being divided by zero.
    if (total != 0)
        for (int i = 0; i < L; ++i)
            shares[i] /= total;
    sorter.SetSize(L);
    sorter.SetKeys(shares, L, L);
    sorter.Sort(TRUE);
    result->N = N;
    result->L = L;
    result->shown = CycleShownCount(sorter, L);
    return TRUE;
}

int CycleShownCount(const TSorter<double>& sorter, int L)
{
    const int rows = std::min({kLegendRows, L, sorter.GetCount()});
    int largest = 0;
    for (int i = 0; i < rows; ++i)
        largest = std::max(largest, sorter.GetIndex(i));
    // The index is zero-based, so + 1 would just include the bin and + 2 leaves one more after it.
    // A largest index of 70 shows 72 bins; with L = 8 the minimum of 60 is cut back to 8.
    int shown = largest + 2;
    if (shown <= kMinShownBins) shown = kMinShownBins;
    return std::min(shown, L);
}

int CycleLengthOfBin(int index, int N)
{
    // For N = 512 and index 19 this is 512 / 20 = 25.6, shown as 26 bars.
    return static_cast<int>(std::lround(static_cast<double>(N) / (index + 1)));
}

stCycleLegendRow FormatCycleLegendRow(const TSorter<double>& sorter, int position, int N, BOOL intraday)
{
    stCycleLegendRow row;
    const int index = sorter.GetIndex(position);
    if (index < 0) return row;
    row.length.Format("%i", CycleLengthOfBin(index, N));
    row.label = intraday ? "  point cycle at " : "  day cycle at ";
    row.share.Format("%0.2f%%", sorter[position].m_Key * 100);
    return row;
}

const char* CyclePeriodClass(int period)
{
    // The bounds ascend and the first that fits wins: 25 is still short term, 26 is minor
    // intermediate, 100 passes them all.
    for (const auto& c : kPeriodClasses)
        if (period <= c.upTo) return c.text;
    return kLongTerm;
}

void MakeCycleExampleSeries(double* x, int n, CRandomGenerator& random)
{
    if (!x || n < 1) return;
    x[0] = kExampleStart;
    const double scale = random.GetScale();
    for (int i = 1; i < n; ++i) {
        const double e = kExampleStep * x[i - 1];
        const double u = static_cast<double>(random.NextValue()) * scale;
        // From 40 the step e is 0.4, so u = 0 gives 39.6, u = 0.5 leaves 40 and u = 1 gives 40.4.
        x[i] = x[i - 1] - e + u * 2 * e;
    }
}
