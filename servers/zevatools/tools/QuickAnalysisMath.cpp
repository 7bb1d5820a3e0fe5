/*
 * Turns accumulated page terms into a bounded score, places a score on a gauge and scales net
 * incomes into a plot. The functions keep no state. CalcQuickAnalysisScore applies the market
 * adjustment and holds the result inside ±0.95, which is also what makes MakeQuickAnalysisGauge
 * show a marker for it. The income graph depends only on the statements and its rectangle.
 */
#include "servers/zevatools/tools/QuickAnalysisMath.h"

#include <algorithm>
#include <cmath>

#include "foundation/analysis/StockAnalysis.h"

namespace {

constexpr double kThinVolume = 200000;

// A share of the span, the span's start when it is empty.
double Along(double value, double from, double to)
{
    return to == from ? 0.0 : (value - from) / (to - from);
}

} // namespace

double AdjustQuickAnalysisScore(double score, double institutionsToFloat, double insidersToFloat,
                                double avgVol3Month)
{
    // The weakening grows with the holding: the factor is 0.9 just past 0.6, 0.775 at 0.8 and 0.65
    // at 1.0.
    if (institutionsToFloat > 0.6) score *= score >= 0 ? 1.1 : 0.9 - (institutionsToFloat - 0.6) / 0.4 * 0.25;
    if (insidersToFloat > 0.6 && score > 0) score *= 1.1;
    // The factors compound: 0.5 with both holdings above 0.6 becomes 0.605, and a volume of
    // 100,000 halves it to 0.3025.
    if (avgVol3Month < kThinVolume) score *= avgVol3Month / kThinVolume;
    return score;
}

double CalcQuickAnalysisScore(double sum, int count, const TStockAnalysisValues& values)
{
    const double t = std::trunc(2 * sum);
    double score = count != 0 ? t / count : 0.0;
    // Held before the adjustment as well as after it: a raw 1.5 at half the thin volume ends at
    // 0.475, not 0.75, and 0.95 strengthened by a tenth would otherwise pass 1.
    score = std::clamp(score, -kQuickAnalysisScoreLimit, kQuickAnalysisScoreLimit);
    // Adjusted before it is shown, so that the text, the gauge and the stored score agree.
    score = AdjustQuickAnalysisScore(score, values.InstitutionsToFloat, values.InsidersToFloat,
                                     values.AvgVol3Month);
    return std::clamp(score, -kQuickAnalysisScoreLimit, kQuickAnalysisScoreLimit);
}

TQuickAnalysisGauge MakeQuickAnalysisGauge(const RECT& client, double score)
{
    TQuickAnalysisGauge gauge;
    const int width = client.right - client.left;
    for (int i = 0; i < TQuickAnalysisGauge::kTicks; ++i)
        gauge.TickX[i] = client.left + width * (i + 1) / 10;
    if (score > -1 && score < 1) {
        gauge.HasMarker = TRUE;
        gauge.MarkerX = client.left + static_cast<int>((score + 1) / 2 * width);
        gauge.MarkerEllipse = {gauge.MarkerX - 5, client.top - 1, gauge.MarkerX + 6, client.bottom + 1};
        gauge.LineTop = client.top + 1;
        gauge.LineBottom = client.bottom - 1;
    }
    return gauge;
}

TQuickAnalysisIncomeGraph MakeQuickAnalysisIncomeGraph(const TStockAnalysisValues& v, const RECT& plot)
{
    TQuickAnalysisIncomeGraph graph;
    // Past this test at least one set of incomes is present, which min_element and max_element
    // need before their results are dereferenced.
    if (!v.AnnualValid && !v.QuarterlyValid) return graph;
    graph.Valid = TRUE;
    graph.Oldest = v.AnnualValid ? v.AnnualDates[2] : v.QuarterlyDates[3];
    graph.Latest = v.QuarterlyValid ? v.QuarterlyDates[0] : v.AnnualDates[0];
    std::vector<double> incomes;
    if (v.AnnualValid)
        incomes.insert(incomes.end(), std::begin(v.AnnualNetIncome), std::end(v.AnnualNetIncome));
    if (v.QuarterlyValid) incomes.insert(incomes.end(), std::begin(v.QtrNetIncome), std::end(v.QtrNetIncome));
    graph.Smallest = *std::min_element(incomes.begin(), incomes.end());
    graph.Largest = *std::max_element(incomes.begin(), incomes.end());
    const struct {
        double above;
        bool orEqual;
        const char* unit;
        double divisor;
    } units[] = {{1e10, true, "B", 1e9}, {1e7, false, "M", 1e6}, {1e4, false, "K", 1e3}};
    // The largest income alone picks the unit, and the first match wins: 5e9 reads 5000M, and
    // exactly 1e4 has no unit. The smallest shares it, so 2e6 beside 2e10 reads 0B.
    for (const auto& u : units)
        if (u.orEqual ? graph.Largest >= u.above : graph.Largest > u.above) {
            graph.Unit = u.unit;
            graph.Divisor = u.divisor;
            break;
        }
    graph.SmallestLabel.Format("%0.0f%s", graph.Smallest / graph.Divisor, graph.Unit.GetString());
    graph.LargestLabel.Format("%0.0f%s", graph.Largest / graph.Divisor, graph.Unit.GetString());

    const double width = plot.right - plot.left;
    const double height = plot.bottom - plot.top;
    const auto point = [&](__time64_t date, double value) {
        const double x = plot.left + Along(static_cast<double>(date), static_cast<double>(graph.Oldest),
                                           static_cast<double>(graph.Latest)) *
                                         width;
        // Screen y grows downward, so the scaled income is subtracted from the bottom; when all
        // incomes are equal the points lie on the bottom edge.
        const double y = plot.bottom - Along(value, graph.Smallest, graph.Largest) * height;
        return POINT{static_cast<LONG>(std::lround(x)), static_cast<LONG>(std::lround(y))};
    };
    if (v.AnnualValid)
        for (int i = 0; i < 3; ++i)
            graph.AnnualPoints.push_back(point(v.AnnualDates[i], v.AnnualNetIncome[i]));
    if (v.QuarterlyValid)
        for (int i = 0; i < 4; ++i)
            graph.QuarterlyPoints.push_back(point(v.QuarterlyDates[i], v.QtrNetIncome[i]));
    return graph;
}
