// The technical chart tool's state apart from its windows: its display settings (kept in the
// tools' profile section "TechAnalysisGraph", which the main program's chart also reads as its
// fallback), its graph lines, the loaded view of the price data and the rules that turn a load into
// displayed bars.
#pragma once

#include "graphs/TechChartIndicators.h"
#include "graphs/TechChartSettings.h"
#include "platform/core/String.h"
#include "uilib/TGraphLine.h"

inline constexpr char kTechChartSection[] = "TechAnalysisGraph";

// How the tool keeps the record both charts share: in its section, whose values are ints, with the
// drag lines at first, their colour offered as it is.
inline constexpr TTechChartStore kToolChartStore{1, kLineUpperBand, 0x7FFFFFFFu, FALSE};

// The seven range commands' range indexes are 0 … 6; 7 is a stored custom count.
constexpr int kTechChartCustomRange = 7;

struct TTechChartState : TTechChartSettings {
    TTechChartState();

    // Reads every key of the section (missing ones take their defaults) and gives every line the
    // pen width; SaveSettings writes them all.
    void LoadSettings();
    void SaveSettings() const;
    // Bars of the current range.
    int GetRangeBarCount() const;

    // Copies the displayed bars of the loaded series (from entry warmUp on) into the raw lines and,
    // with percent scaling, converts them: Close from its own first value, Open, High and Low from
    // the first displayed close. Sets the missing flags of Open, High, Low and Volume.
    void FillPriceLines(const double* close, const double* open, const double* high, const double* low,
                        const double* volume, int n, int warmUp);
    // Sizes every indicator line to m points and computes them all over the n loaded entries.
    void CalculateIndicators(const double* close, const double* high, const double* low, const double* volume,
                             int n, int m);

    // The first displayed close in price units: the base of percent scaling.
    double PercentBase = 0;
};

// The number of decimals of a price of the symbol: 2, 4 below a close of 1, for a symbol of more
// than 4 characters or a future, 5 for forex.
int GetPriceDecimals(const CString& symbol, double lastClose);
