/*
 * Turns a solution's figures into the texts of the detail rows and into a score against the
 * population's average. SolutionRowTexts fills the rows the figures allow and takes the comparison
 * from ComparisonToAverage, which scores only solutions that can be compared.
 */
#include "servers/zevaviews/SolutionDetailsModel.h"

#include <algorithm>
#include <cmath>

#include "servers/zevaviews/ViewSolutionsDetails.h"

namespace {

constexpr double kRatioCap = 1.5;

constexpr const char* kSolutionRowNames[kSolutionRowCount] = {
    "Input Period",  "Complexity Level",     "Value Difference",
    "Correlation %", "Survived Generations", "Comparison to Average"};
constexpr const char* kErrorRowNames[kErrorRowCount] = {"Present Error", "High Error", "Low Error", "Pass #"};

} // namespace

double ComparisonRatio(double numerator, double denominator)
{
    // A zero denominator counts as the best ratio if the numerator is positive, and as 0
    // otherwise.
    if (denominator == 0) return numerator > 0 ? kRatioCap : 0.0;
    const double ratio = numerator / denominator;
    // NaN has to be caught here, since clamp would let it through.
    if (std::isnan(ratio)) return 0.0;
    return std::clamp(ratio, 0.0, kRatioCap);
}

int ComparisonScore(const TSolutionFigures& f)
{
    const double r1 = ComparisonRatio(f.avgValueDif, f.valueDeviation);
    // Both correlations are fractions: the solution's against the population's average.
    const double r2 = ComparisonRatio(f.correlation, f.avgCorrelation);
    // The average is on top because a smaller error is better, so a lower own error raises the
    // ratio.
    const double r3 = ComparisonRatio(f.avgEvalError, f.evalError);
    // Three ratios of 1 give 6 / 5 * 100 = 120, and 120 / 1.5 = 80. Three capped ratios give 180
    // and a score of 120.
    const double weighted = std::trunc((2 * r1 + 2 * r2 + 2 * r3) / 5 * 100);
    return static_cast<int>(std::trunc(weighted / kRatioCap));
}

TComparisonCell ComparisonToAverage(const TSolutionFigures& f)
{
    TComparisonCell cell;
    if (f.generations < 2) {
        cell.text = "Average Unavailable";
        return cell;
    }
    if (f.survived < 1 && f.trainCount < 1) {
        cell.text = "Not Trained";
        return cell;
    }
    const int score = ComparisonScore(f);
    cell.text = CViewSolutionsDetails::GetRatingText(score);
    // The score can reach 120, so the position is limited to 100; the rating text gets the
    // unlimited score.
    cell.position = std::clamp(score, 0, 100);
    return cell;
}

TSolutionRows SolutionRowTexts(const TSolutionFigures& f)
{
    TSolutionRows rows;
    auto put = [&](int row, const CString& text) {
        rows.text[row] = text;
        rows.set[row] = true;
    };
    if (f.entries < 1) {
        // An empty text is still marked as set, which tells it apart from a row left alone.
        put(kRowCorrelationPercent, "");
        put(kRowValueDifference, "");
    } else {
        CString text;
        text.Format("%0.2f%%", f.correlation * 100);
        put(kRowCorrelationPercent, text);
        text.Format("%0.3f%%", f.valueDeviation);
        put(kRowValueDifference, text);
    }
    if (f.inputSet > 0) {
        CString text;
        // Integer division drops the remainder: 60 neurons over a set of 8 show as 7.
        text.Format("%i", f.inputNeurons / f.inputSet);
        put(kRowInputPeriod, text);
        // Without input neurons the complexity has no meaning: the row keeps what it shows.
        if (f.inputNeurons != 0) {
            text.Format("%0.0f%%", static_cast<double>(f.hiddenNeurons) / f.inputNeurons * 100 + 0.5);
            put(kRowComplexityLevel, text);
        }
        text.Format("%i", f.survived);
        put(kRowSurvivedGenerations, text);
        rows.comparison = ComparisonToAverage(f);
        put(kRowComparison, rows.comparison.text);
    }
    return rows;
}

CString ErrorText(double value)
{
    // The negated test also turns NaN into "na", along with 0 and negative values.
    if (!(value > 0)) return "na";
    CString text;
    text.Format("%0.7f", value);
    return text;
}

const char* SolutionRowName(int row)
{
    return row >= 0 && row < kSolutionRowCount ? kSolutionRowNames[row] : "";
}

const char* ErrorRowName(int row)
{
    return row >= 0 && row < kErrorRowCount ? kErrorRowNames[row] : "";
}
