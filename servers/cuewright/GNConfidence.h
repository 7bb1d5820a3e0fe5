// The confidence level of a network trade system's signal: how consistently its results on the
// three ranges (whole data A, test B, validation C) hold up on the network engine's criteria.
#pragma once

#include "foundation/trading/TTransactionsGroup.h"

inline constexpr double kGNConfidenceCap = 0.96;
// Signals younger than this many generations keep only part of their level.
inline constexpr int kGNConfidenceMatureAge = 100;

// The figures of one range that the level reads.
struct TGNRangeMeasures {
    int Trades = 0;
    double AnnualReturn = 0;
    double BuyHoldReturn = 0;
    double TradesPerYear = 0;
    double ProfitFactor = 0;
    double PayoffRatio = 0;
    double WinnerShare = 0;
    double EquityFit = 0;
    double ExposureReturn = 0;
    double WinnerVariance = 0;
    double LoserVariance = 0;
    double MaxDrawdown = 0;
};

// The measures of a list from its trades and its up-to-date statistics record.
TGNRangeMeasures MeasureGNRange(TTransactionsGroup& list, TProfitAndLoss& stats, int posAllowed);

// What the level depends on besides the three ranges.
struct TGNConfidenceInputs {
    double OptimizationRatio = 0.5;
    double MinTradesPerYear = 0;
    double SurvivorPassRatio = 0;
    // The level stored before (-1 when none): the factor never falls below it.
    double StoredLevel = -1;
    int GenerationsSurvived = 0;
};

// The level in [0, 0.96]; 0 when range A has no trades.
double ScoreGNConfidence(const TGNRangeMeasures& a, const TGNRangeMeasures& b, const TGNRangeMeasures& c,
                         const TGNConfidenceInputs& in);
