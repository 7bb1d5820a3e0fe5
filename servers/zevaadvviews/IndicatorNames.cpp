/*
 * Turns an indicator reference into the text shown for it. GetIndicatorName checks the code's
 * range, then looks for a format that carries the period, first in the table of single indicators
 * and then, for moving averages, in the table by kind. Whatever finds no such format falls back to
 * the plain table, which is indexed directly by code, so the position of each entry there is its
 * meaning. The format tables pass through CString::Format, while the plain names are returned
 * untouched.
 */
#include "servers/zevaadvviews/IndicatorNames.h"

#include <iterator>

namespace {

// The plain names by code. 44, 45 and 115 are the moving averages, named by their kind when
// they have a period.
const char* const kIndicatorNames[kIndicatorCodeCount] = {
    "Absolute Breadth Index",
    "Accumulation/Distribution",
    "Accumulation Swing Index",
    "Advance Decline Line",
    "Advance Decline Ratio",
    "Advancing Declining Issues",
    "Advancing Declining Unchanged Volume",
    "Andrews Pitch Fork",
    "Arms Index",
    "Aroon & Aroon Oscillator",
    "Average Directional Index",
    "Average True Range",
    "Bollinger Bands",
    "Bollinger Bands %B",
    "Bollinger Bands Width",
    "Breadth Thrust",
    "Bull Bear Ratio",
    "CANSLIM",
    "Chaikin's Accumulation/Distrubution Oscillator",
    "Chaikin's Volatility Indicator",
    "Commodity Channel Index Standard",
    "Commodity Channel Selection",
    "Correlation Analysis by sliding window",
    "Cumulative Volume Index",
    "Cycles",
    "Demand Index",
    "Detrended Price Oscillator",
    "Directional Movement Oscillator",
    "Dow Theory",
    "Ease of Movement",
    "Efficient Market Theory",
    "Elliot Wave Theory",
    "Envelopes",
    "Equivolume",
    "Fibonacci Archs",
    "Four Percent Model",
    "Fourier Transform Analysis",
    "Fundamental Analysis",
    "Gann Angles",
    "Herrick Payoff Index",
    "Interest Rates",
    "Kagi",
    "Large Block Ratio",
    "Linear Regression Analysis",
    "Moving Average",
    "Moving Average",
    "Moving Average Oscillator",
    "Moving Average Convergence Divergence",
    "Moving Average Convergence Divergence Histogram",
    "Mass Index",
    "McClellan Oscillator",
    "McClellan Summation Index",
    "Median Price",
    "Member Short Ratio",
    "Momentum",
    "Money Flow Index",
    "Negative Volume Index",
    "New Highs Lows Cumulative",
    "New Highs New Lows",
    "New Highs Lows Ratio",
    "Odd Lot Balance Index",
    "Odd Lot Purchases Sales",
    "Odd Lot Short Ratio",
    "On Balance Volume",
    "Open Interest",
    "Open 10Trin",
    "Option Analysis",
    "Overbought Oversold Ratio",
    "Parabolic Sar",
    "Patterns",
    "Percent Retracement",
    "Performance",
    "Point and Figure",
    "Positive Volume Index",
    "Price Oscillator",
    "Price Rate of Change",
    "Price Volume Trend",
    "Public Short Ratio",
    "Puts Calls Ratio",
    "Quadrant Lines",
    "Relative Strength Comparative",
    "Relative Strength Index",
    "Renko",
    "Speed Resistance Lines",
    "Spreads",
    "Standard Deviation",
    "STIX",
    "Stochastic %K",
    "Stochastic %D",
    "Stochastic Oscillator",
    "Swing Index",
    "3 Line Break",
    "Time Series Forecast",
    "Tirone Levels",
    "Total Short Ratio",
    "Trade Volume Index",
    "Trend lines",
    "Triple smoothed difference oscillator",
    "Typical Price",
    "Ultimate Oscillator",
    "Upside Downside Ratio",
    "Upside Downside Volume",
    "Vertical Horizontal Filter",
    "Volume Oscillator",
    "Volume Rate of Change",
    "Wavelet Transform Analsyis",
    "Weighted Close - similiar to True avg",
    "Williams Accumulation/Distribution",
    "Williams %R(W%R)",
    "ZigZag",
    "Open",
    "High",
    "Low",
    "Close",
    "Volume",
    "Moving Average",
};

// The codes whose name carries the period: the formats for bars and for days.
constexpr struct {
    // Found by a linear search, so the rows may stand in any order; the first match wins.
    int code;
    // Both formats must take exactly one int, the period. A literal percent sign is doubled here:
    // code 13 with period 20 in bars gives "Bollinger Bands %B 20 Bars".
    const char* bars;
    const char* days;
} kPeriodNames[] = {
    {11, "Average True Range %i Bars", "Average True Range %i Days"},
    {13, "Bollinger Bands %%B %i Bars", "Bollinger Bands %%B %i Days"},
    {27, "Directional Movement Oscillator %i Bars", "Directional Movement Oscillator %i Days"},
    {55, "Money Flow Index %i Bars", "Money Flow Index %i Days"},
    {81, "Relative Strength Index %i Bars", "Relative Strength Index %i Days"},
    {85, "Standard Deviation %i Bars", "Standard Deviation %i Days"},
};

// The moving averages by kind: the formats for bars and for days, filled with prefix and period.
constexpr struct {
    // The row's position is the kind, so rows must not be reordered. Both formats take a string
    // and then an int, in the order the Format call passes them.
    const char* bars;
    const char* days;
} kMovingAverageNames[] = {
    {"%s%i Bar Standard MA", "%s%i Day Standard MA"},
    {"%s%i Bar Exponential MA", "%s%i Day Exponential MA"},
    {"%s%i Bar Weighted MA", "%s%i Day Weighted MA"},
    {"%s%i Bar Triangular MA", "%s%i Day Triangular MA"},
    {"%s%i Bar Variable MA", "%s%i Day Variable MA"},
    {"%s%i Bar Price Difference", "%s%i Day Price Difference"},
    {"%s%i Bar Centered MA", "%s%i Day Centered MA"},
};

// The one moving average whose name gets the "Base " prefix. It is also the last index of the
// plain table.
constexpr int kBaseMovingAverage = 115;

// The kind in a reference has a meaning for these codes only, so this test has to pass before
// movingAverage is read.
bool IsMovingAverage(int code)
{
    return code == 44 || code == 45 || code == kBaseMovingAverage;
}

} // namespace

CString GetIndicatorName(const TIndicatorRef& reference)
{
    const int code = reference.code;
    // The unsigned cast lets one comparison reject both ends: -1 becomes 4294967295 and fails just
    // as 116 does. The direct table index at the end relies on it.
    if (static_cast<unsigned>(code) >= static_cast<unsigned>(kIndicatorCodeCount)) return "Unknown Indicator";
    CString name;
    // With period 0 the plain name is used: code 81 gives "Relative Strength Index". A code in
    // neither format table also ends there with its period ignored, such as code 20 with period
    // 14.
    if (reference.period != 0) {
        for (const auto& p : kPeriodNames)
            if (p.code == code) {
                name.Format(reference.bars ? p.bars : p.days, reference.period);
                return name;
            }
        if (IsMovingAverage(code)) {
            constexpr int kinds = static_cast<int>(std::size(kMovingAverageNames));
            const int kind = reference.movingAverage;
            // An unknown kind gives an empty string, not "Unknown Indicator" and not the plain
            // name. The check must precede the array access below.
            if (kind < 0 || kind >= kinds) return CString();
            const auto& formats = kMovingAverageNames[kind];
            // Code 44, kind 1, period 10 in bars gives "10 Bar Exponential MA"; code 115, kind 0,
            // period 200 in days gives "Base 200 Day Standard MA".
            name.Format(reference.bars ? formats.bars : formats.days,
                        code == kBaseMovingAverage ? "Base " : "", reference.period);
            return name;
        }
    }
    // Not run through Format, so single percent signs as in "Stochastic %K" are right in this
    // table.
    return kIndicatorNames[code];
}
