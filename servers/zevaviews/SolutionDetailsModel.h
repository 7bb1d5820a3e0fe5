// What the current solution's view writes into its two lists, worked out from the figures of one
// solution and of the optimiser's population, apart from the windows.
#pragma once

#include "platform/core/String.h"

enum eSolutionRow : int {
    kRowInputPeriod,
    kRowComplexityLevel,
    kRowValueDifference,
    kRowCorrelationPercent,
    kRowSurvivedGenerations,
    kRowComparison,
    kSolutionRowCount
};

enum eErrorRow : int { kRowPresentError, kRowHighError, kRowLowError, kRowPassCount, kErrorRowCount };

// The figures of one solution (its network and genome) beside the population's averages.
struct TSolutionFigures {
    int generations = 0; // of the optimiser
    double avgValueDif = 0;
    double avgCorrelation = 0; // a fraction
    double avgEvalError = 0;
    int entries = 0; // of the security data
    int trainCount = 0;
    int survived = 0;
    int inputNeurons = 0;
    int inputSet = 0;
    int hiddenNeurons = 0; // of the first hidden layer
    double valueDeviation = 0;
    double correlation = 0; // a fraction
    double evalError = 0;
};

// The comparison cell: its text and the bar's position 0..100.
struct TComparisonCell {
    CString text;
    int position = 0;
};

// The texts of the solution list's value column; a row that is not `set` keeps what it shows.
struct TSolutionRows {
    CString text[kSolutionRowCount];
    bool set[kSolutionRowCount] = {};
    TComparisonCell comparison;
};

// A ratio of the comparison: limited to 0..1.5; a zero denominator gives the cap for a positive
// numerator and 0 otherwise.
double ComparisonRatio(double numerator, double denominator);
// The comparison score (at most 120) of a solution that has been trained or has survived.
int ComparisonScore(const TSolutionFigures& f);
TComparisonCell ComparisonToAverage(const TSolutionFigures& f);
TSolutionRows SolutionRowTexts(const TSolutionFigures& f);
// An error as the error list shows it: "%0.7f", or "na" when it is not above 0.
CString ErrorText(double value);
const char* SolutionRowName(int row);
const char* ErrorRowName(int row);
