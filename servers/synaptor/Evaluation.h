// The arithmetic of a network's results run and evaluation that needs no data set: how much
// history a run may show, how much of it a walk-forward run predicts from its own outputs, the
// rounding of a result and the mean deviation of predictions from actual values.
#pragma once

// Entries at the start of the data that a results run never shows (the indicators' lead-in).
inline constexpr int kResultsLeadIn = 150;
inline constexpr int kResultDecimals = 4;

// The history a run over dataEntries entries can show: at most dataEntries - 150, never below 0.
int LimitHistory(int dataEntries, int history);
// The positions a walk-forward run predicts from its own outputs: max(min(h, 5), min(trunc(0.33 h), h)).
int WalkForwardSpan(int history);
// Half away from zero to four decimals.
float RoundResult(float v);
double RoundResult(double v);
// 100 x the mean of |(p - a) / a| over the non-zero actual values; 1000 when there is none.
template <class T> double ValueDeviationAvg(const T* actual, const T* predicted, int n);
