// The tech charts' indicator lines over arrays: the main program's chart and the tools server's
// chart compute the same 17 lines from the same settings record, each host with its own switches.
#pragma once

#include "graphs/TechChartSettings.h"

// What one computation reads and writes. The series hold `Entries` values in price units, oldest
// first; every line receives the last m of them.
struct TTechChartCalc {
    const double* Close = nullptr;
    const double* High = nullptr;
    const double* Low = nullptr;
    const double* Volume = nullptr;
    int Entries = 0;
    // The show switches and parameters, and the failed flags at the same positions.
    TTupleInfo<double>* Settings = nullptr;
    TTupleInfo<double>* Failed = nullptr;
    // Moving average 3 and the Day's % range keep their switches and flags beside the records.
    int MA3Period = 100;
    int MA3Type = 4;
    int* ShowMA3 = nullptr;
    int* MA3Failed = nullptr;
    int* ShowDaysRange = nullptr;
    int* DaysRangeFailed = nullptr;
    // kTechLineCount arrays of at least m values.
    double* const* Lines = nullptr;
    int Scaling = 0;
    // The tools' chart puts the Median Price on the percent scale with the others' offset; the main
    // program's chart converts it from its own first value only.
    BOOL OffsetMedianPrice = FALSE;
};

// Every line computed; a failed one keeps its values, raises its flag and is switched off when it
// was shown. With percent scaling the lines on the price scale are converted. Answers whether the
// Zig Zag was computed.
BOOL CalcTechChartIndicators(const TTechChartCalc& calc, int m);
// The same over a chart's record: its switches, parameters, failed flags and scaling, its lines
// (each of at least m values) receiving the results.
BOOL CalcTechChartIndicators(TTechChartSettings& s, const double* close, const double* high,
                             const double* low, const double* volume, int entries, int m,
                             BOOL offsetMedianPrice);

// The lowest and highest of a line's first count values (no more than it holds); FALSE for a line
// without values.
BOOL TechChartLineMinMax(const TGraphLine<double>& line, int count, double* low, double* high);

// A price-scale line in percent: its change from its own first value, offset by how far that first
// value lies from the base (0 for a base of 0).
void ConvertLineToPercent(double* values, int m, double base);
