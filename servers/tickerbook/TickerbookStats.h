// The statistics a security's working window is described by, and its chaos score.
#pragma once

#include <atomic>

#include "platform/core/wintypes.h"

// Statistics that callers divide by are stored as this instead of 0.
constexpr double kNonZeroStat = 1e-10;
constexpr int kStatWindow = 30;
constexpr int kChaosWindow = 21;
constexpr int kChaosMostValues = 2000;

struct TMoments {
    double mean = 0;
    double meanAbsDeviation = 0;
    double variance = 0;
    double stdDev = 0;
    // Both positive infinity for a constant series.
    double skewness = 0;
    double kurtosis = 0;
};

// The moments of n >= 2 values; FALSE (all 0) otherwise. T: float or double.
template <class T> BOOL CalcMoments(const T* x, int n, TMoments& out);

struct TWindowStats {
    double avgStdDev = 0;
    double avgSkewness = 0;
    double avgKurtosis = 0;
    double avgRange = 0;
    double avgMovementRatio = 0;
    double largestRise = 0;
    double largestFall = 0;
};

// Averages over the 30-value windows that start before entries - 30, and the largest bar-to-bar
// rise and fall.
template <class T> TWindowStats CalcWindowStats(const T* close, int entries);

// 0 .. 1, lower when more pairs of 21-value stretches of the (at most 2000 last) values correlate
// strongly; the extrapolation score x weighs it. FALSE when the matrix cannot be made, for fewer
// than 22 values, or when cancel is set meanwhile.
template <class T>
BOOL CalcChaosScore(const T* values, int n, double x, double* score,
                    const std::atomic<bool>* cancel = nullptr);
// The weight of the extrapolation score in the chaos score.
double ChaosWeight(double extrapolation);
