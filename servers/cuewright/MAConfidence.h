// The confidence level of a moving-average trade system's signal: how well the results of its
// ranked range (B) hold up against its other range (C), given that the whole data (A) trades.
#pragma once

#include "foundation/trading/TProfitAndLoss.h"

inline constexpr double kMAConfidenceCap = 0.96;
// Signals younger than this many generations have their level scaled down.
inline constexpr int kMAConfidenceMatureAge = 100;

// The level in [0, 0.96] from the three records' up-to-date details, the good and pass counts of
// the last evaluation and the generations the signal survived; 0 when A has no trades a year.
double ScoreMAConfidence(const TProfitAndLoss& a, const TProfitAndLoss& b, const TProfitAndLoss& c,
                         int goodCount, int passCount, int generationsSurvived);
