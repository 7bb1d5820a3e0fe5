// The statistics of the maximum-drawdown tool over the monthly series of a price history: the
// four result rows (dollars and percent, with their colours) and the risk bar's position.
#pragma once

#include <functional>

#include "platform/core/String.h"
#include "platform/core/wintypes.h"

inline constexpr int kDrawDownRows = 4;
inline constexpr int kDrawDownMonths = 100;

struct TDrawDownStats {
    int Months = 0;
    double MeanChange = 0;      // a, dollars
    double MeanReturn = 0;      // b, fraction
    double Variance = 0;        // v, of the fractional changes
    double VarianceDollars = 0; // v times the mean close
    double AbsDevChange = 0;    // mean absolute deviation of the dollar changes
    double AbsDevReturn = 0;    // that of the fractional changes
    double DrawDown = 0;        // 4 standard deviations of the fractional changes
    double DrawDownDollars = 0; // at the newest close
    int RiskBar = 0;            // DrawDown x 100, truncated and held to 0 .. 100 as the bar holds it
};

struct TDrawDownCell {
    CString Text;
    COLORREF Color = 0;
};

struct TDrawDownRow {
    TDrawDownCell Dollars;
    TDrawDownCell Percent;
};

// From the monthly changes D and fractional changes E (M of each) and the closes (B of them).
TDrawDownStats CalcDrawDownStats(const double* changes, const double* returns, int months,
                                 const double* closes, int count);
// The same from a price history, its monthly series taken with room for 100 months.
TDrawDownStats CalcDrawDownFromHistory(const double* closes, const LONGLONG* times, int count);

// The cells of the four rows; dollar values go through price ("%0.3f  " when it is empty).
void FormatDrawDownRows(const TDrawDownStats& stats, const std::function<CString(double)>& price,
                        TDrawDownRow rows[kDrawDownRows]);
// The row labels, in order.
extern const char* const kDrawDownLabels[kDrawDownRows];
