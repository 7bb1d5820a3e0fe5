/*
 * Condenses monthly changes and returns into drawdown statistics and formats them as four coloured
 * rows. CalcDrawDownFromHistory derives the two monthly series from raw closes and passes them to
 * CalcDrawDownStats, whose result FormatDrawDownRows turns into text. The potential drawdown rests
 * on the spread of the fractional returns alone; closes serve only to express it in dollars.
 */
#include "servers/zevatools/tools/MaxDrawDownMath.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/analysis/SeriesStats.h"
#include "servers/zevatools/numeric/MonthlyStats.h"

// The order must match the values table in FormatDrawDownRows, since labels and rows are paired by
// index.
const char* const kDrawDownLabels[kDrawDownRows] = {
    "Avg Monthly Return  ",
    "Avg Monthly Squared Difference  ",
    "Avg Monthly Std Deviation  ",
    "Potential Monthly Max DrawDown  ",
};

namespace {

constexpr COLORREF kDrawDownBlack = RGB(0, 0, 0);
constexpr COLORREF kDrawDownRed = RGB(255, 0, 0);

} // namespace

TDrawDownStats CalcDrawDownStats(const double* changes, const double* returns, int months,
                                 const double* closes, int count)
{
    TDrawDownStats stats;
    stats.Months = months;
    // Without a month or either series the statistics stay zero, and so do the drawdown and risk
    // bar derived from them.
    if (months >= 1 && changes && returns) {
        CalcMean(changes, months, &stats.MeanChange);
        CalcMean(returns, months, &stats.MeanReturn);
        stats.Variance = CalcMeanSquaredDeviation(returns, months);
        CalcMeanAbsDeviation(changes, months, &stats.AbsDevChange);
        CalcMeanAbsDeviation(returns, months, &stats.AbsDevReturn);
    }
    double meanClose = 0;
    if (closes && count > 0) CalcMean(closes, count, &meanClose);
    stats.VarianceDollars = stats.Variance * meanClose;
    // A variance of 0.015625 has a deviation of 0.125, giving a drawdown of 0.5: a risk bar of 50,
    // and 20 dollars at a newest close of 40. Deviations above 0.25 hold the bar at 100.
    stats.DrawDown = 4 * std::sqrt(stats.Variance);
    stats.DrawDownDollars = closes && count > 0 ? stats.DrawDown * closes[count - 1] : 0;
    stats.RiskBar = std::clamp(static_cast<int>(stats.DrawDown * 100), 0, 100);
    return stats;
}

TDrawDownStats CalcDrawDownFromHistory(const double* closes, const LONGLONG* times, int count)
{
    std::vector<double> changes(kDrawDownMonths), returns(kDrawDownMonths);
    int months = 0;
    int fractions = 0;
    CalcMonthlyChanges(closes, times, count, changes.data(), kDrawDownMonths, &months);
    // The count of changes is the room given for returns, and the count of returns then serves as
    // the length of both series.
    CalcMonthlyReturns(closes, times, count, returns.data(), months, &fractions);
    return CalcDrawDownStats(changes.data(), returns.data(), fractions, closes, count);
}

void FormatDrawDownRows(const TDrawDownStats& stats, const std::function<CString(double)>& price,
                        TDrawDownRow rows[kDrawDownRows])
{
    const auto dollars = [&](double value) {
        // Calling an empty std::function would throw, so it is tested before use.
        if (price) return price(value);
        CString text;
        text.Format("%0.3f  ", value);
        return text;
    };
    const auto percent = [](double fraction) {
        CString text;
        text.Format("%0.3f%%  ", fraction * 100);
        return text;
    };
    // The first row shows magnitudes and leaves the sign to the colour: a mean return of -0.02
    // reads 2.000% in red. The drawdown row is red whatever its value.
    const struct {
        double dollars, fraction;
        COLORREF dollarColor, percentColor;
    } values[kDrawDownRows] = {
        {std::fabs(stats.MeanChange), std::fabs(stats.MeanReturn),
         stats.MeanChange < 0 ? kDrawDownRed : kDrawDownBlack,
         stats.MeanReturn < 0 ? kDrawDownRed : kDrawDownBlack},
        {stats.VarianceDollars, stats.Variance, kDrawDownBlack, kDrawDownBlack},
        {stats.AbsDevChange, stats.AbsDevReturn, kDrawDownBlack, kDrawDownBlack},
        {stats.DrawDownDollars, stats.DrawDown, kDrawDownRed, kDrawDownRed},
    };
    for (int i = 0; i < kDrawDownRows; ++i) {
        rows[i].Dollars = {dollars(values[i].dollars), values[i].dollarColor};
        rows[i].Percent = {percent(values[i].fraction), values[i].percentColor};
    }
}
