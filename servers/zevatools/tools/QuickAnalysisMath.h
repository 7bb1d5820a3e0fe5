// The quick analysis's arithmetic without its window: the final score from the pages' accumulated
// terms with its market adjustment, where the gauge draws its ticks and marker, and the income
// graph's axes and points.
#pragma once

#include <vector>

#include "platform/core/String.h"
#include "platform/core/Time.h"
#include "platform/core/wintypes.h"

struct TStockAnalysisValues;

inline constexpr double kQuickAnalysisScoreLimit = 0.95;

// t = 2 x sum truncated toward zero, over the count of terms (0 without terms), adjusted for the
// holdings and a thin volume of the key statistics, then held to ±0.95.
double CalcQuickAnalysisScore(double sum, int count, const TStockAnalysisValues& values);
// The adjustment alone: more than 60 % held by institutions (per float) strengthens a positive
// score by a tenth and weakens a negative one, insiders beyond 60 % strengthen a positive one, and
// a 3-month average volume below 200,000 scales the score by its share of it.
double AdjustQuickAnalysisScore(double score, double institutionsToFloat, double insidersToFloat,
                                double avgVol3Month);

// The gauge over a bar's client rectangle: nine ticks at tenths of the width, 3 pixels long from
// the top and from one pixel above the bottom; the marker only for a score strictly inside ±1.
struct TQuickAnalysisGauge {
    static constexpr int kTicks = 9;
    static constexpr int kTickLength = 3;
    int TickX[kTicks] = {};
    BOOL HasMarker = FALSE;
    int MarkerX = 0;      // the marker's centre
    RECT MarkerEllipse{}; // x - 5 .. x + 6, one pixel beyond the top and the bottom
    int LineTop = 0, LineBottom = 0;
};
TQuickAnalysisGauge MakeQuickAnalysisGauge(const RECT& client, double score);

// The income graph of the valid statements over a plot rectangle: the time axis from the oldest to
// the latest period, the value axis from the smallest to the largest net income in a unit ("B",
// "M", "K" or none) with its labels, the annual line's 3 and the quarterly line's 4 points.
struct TQuickAnalysisIncomeGraph {
    BOOL Valid = FALSE;
    __time64_t Oldest = 0, Latest = 0;
    double Smallest = 0, Largest = 0;
    CString Unit;
    double Divisor = 1;
    CString SmallestLabel, LargestLabel;
    std::vector<POINT> AnnualPoints, QuarterlyPoints;
};
TQuickAnalysisIncomeGraph MakeQuickAnalysisIncomeGraph(const TStockAnalysisValues& values, const RECT& plot);
