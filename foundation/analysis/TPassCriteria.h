// TPassCriteria: the pass test's ten switches and weights and the minimum trades per year, and
// the measures the pass test, the rankings and the confidence levels read from a simulated run.
#pragma once

#include "platform/core/wintypes.h"

struct TTradeSysParams;

// The criteria in record order.
enum ePassCriterion {
    kCriterionAnnualReturn = 0,
    kCriterionProfitFactor = 1,
    kCriterionTradesPerYear = 2,
    kCriterionLosingStreak = 3,
    kCriterionPayoffRatio = 4,
    kCriterionEquityFit = 5,
    kCriterionWinnerShare = 6,
    kCriterionWinnerVariance = 7,
    kCriterionLoserVariance = 8,
    kCriterionMaxDrawdown = 9,
    kPassCriterionCount = 10,
};

struct TPassCriteria {
    int Switches[kPassCriterionCount] = {};
    double Weights[kPassCriterionCount];
    float MinTradesPerYear = 12.0f;

    // Every switch off, every weight 1.0.
    TPassCriteria();
    // Criterion weights 0..9 become the parameters' W0, W1, W2, W7, W8, W3, W4, W5, W6, W9; then
    // NormalizeWeights.
    void SetWeightsFromParams(const TTradeSysParams* params);
    // Divides every weight by the sum of the switched-on ones; a sum of 0 or one that is not
    // finite leaves the weights as they are.
    void NormalizeWeights();
};

// (x - x0) / (x1 - x0), not clamped; 0 when x1 equals x0.
double Ramp(double x, double x0, double x1);

// 1 - variance / (mean - minimum) of three values, held within [lo, hi] (lo wins when lo > hi);
// hi for three equal values or a null array.
double CalcConsistency(const double* values, double lo, double hi);

// The return a trader with perfect foresight collects on the last n of priceCount bars: the
// running sum of the rises (and, with shorts allowed, of the falls of bars priced at 5 or more).
// FALSE for too short a series or a price that is not positive in the window.
BOOL BuildIdealReturnCurve(const float* open, const float* close, int priceCount, float* out, int n,
                           float* sum, int shortsAllowed);
