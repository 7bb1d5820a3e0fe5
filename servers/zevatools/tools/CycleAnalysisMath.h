// The arithmetic of the cycle analysis tool, over plain arrays: how many closes are analysed, the
// power spectrum's shares of bins 1 .. N/2 and their ranking, how many bars are shown, the
// legend's cycle lengths, the difference period's class and the settings dialog's example series.
#pragma once

#include "foundation/base/TSorter.h"
#include "platform/core/String.h"
#include "platform/core/wintypes.h"

class CRandomGenerator;
class CSpectrumAnalyzer;

// The transforms and the difference period; the profile keys are those of kCycleSettingKeys.
struct stCycleAnalysisSettings {
    int LogTransform = 0;
    int LinearDetrend = 1;
    int DifDetrend = 1;
    int CenterData = 1;
    int WindowData = 1;
    int DifPeriod = 25;

    bool operator==(const stCycleAnalysisSettings&) const = default;
};
inline constexpr const char* kCycleSettingKeys[] = {"LogTransform", "LinearDetrend", "DifDetrend",
                                                    "CenterData",   "WindowData",    "DifPeriod"};
// The six fields in the order of kCycleSettingKeys.
int* CycleSettingField(stCycleAnalysisSettings& settings, int index);

inline constexpr int kMinCycleBars = 16;
inline constexpr int kLegendRows = 8;
inline constexpr int kMinShownBins = 60;
inline constexpr int kExampleLength = 1000;

// The largest power of two strictly below `bars` (8 for 16 bars); 0 below 16 bars.
int CycleAnalysisLength(int bars);

struct stCycleResult {
    int N = 0;     // closes analysed
    int L = 0;     // bins 1 .. N/2
    int shown = 0; // bins drawn
};

// Analyses the last N of `count` closes (oldest first): the transforms the settings name, the
// forward transform, then shares[i] := the share of bin i + 1 in the power of bins 1 .. N/2
// (shares holds at least N/2 values), ranked largest first in the sorter. FALSE below 16 closes
// or when the engine cannot run.
BOOL RunCycleAnalysis(CSpectrumAnalyzer& engine, const double* closes, int count,
                      const stCycleAnalysisSettings& settings, double* shares, TSorter<double>& sorter,
                      stCycleResult* result);
// The largest index among the strongest min(8, L) entries + 2, at least 60, at most L.
int CycleShownCount(const TSorter<double>& sorter, int L);
// The legend's cycle length of bin index i: N / (i + 1) rounded to whole bars.
int CycleLengthOfBin(int index, int N);
// The legend's rows: the cycle length, the label and the share as "%0.2f%%".
struct stCycleLegendRow {
    CString length;
    CString label;
    CString share;
};
stCycleLegendRow FormatCycleLegendRow(const TSorter<double>& sorter, int position, int N, BOOL intraday);

// "(Daily)" … "(Long Term)" by the difference period.
const char* CyclePeriodClass(int period);

// x0 = 40, then each value uniform within ±1 % of the previous one.
void MakeCycleExampleSeries(double* x, int n, CRandomGenerator& random);
