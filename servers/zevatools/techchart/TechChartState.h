// The technical chart tool's state apart from its windows: its display settings (kept in the
// tools' profile section "TechAnalysisGraph", which the main program's chart also reads as its
// fallback), its graph lines, the loaded view of the price data and the rules that turn a load into
// displayed bars.
#pragma once

#include "foundation/trading/TTupleInfo.h"
#include "graphs/TechChartIndicators.h"
#include "platform/core/String.h"
#include "uilib/TGraphLine.h"

inline constexpr char kTechChartSection[] = "TechAnalysisGraph";

// The seven range commands' range indexes are 0 … 6; 7 is a stored custom count.
constexpr int kTechChartCustomRange = 7;

struct TTechChartState {
    TTechChartState();
    TTechChartState(const TTechChartState&) = delete;
    TTechChartState& operator=(const TTechChartState&) = delete;

    // Reads every key of the section (missing ones take their defaults) and gives every line the
    // pen width; SaveSettings writes them all.
    void LoadSettings();
    void SaveSettings() const;
    void SetPenWidth(int width);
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

    // The show switches and parameters, and the failed flags at the same positions (the raw
    // series' positions flag a series the data lacks).
    TTupleInfo<double> Settings;
    TTupleInfo<double> Failed;
    int PenWidth = 1;
    int GraphScaling = 0;
    int ShowDragLine = 1;
    int HLines = 1;
    int VLines = 1;
    int DataRange = 1;
    int CustomBars = 21;
    int GraphType = 0;
    int VolumeFillRule = 0;
    COLORREF VolUp = RGB(255, 255, 255);
    COLORREF VolDown = RGB(0, 0, 150);
    COLORREF VolNoChange = RGB(0, 0, 0);
    COLORREF CandleUp = RGB(255, 255, 255);
    COLORREF CandleDown = RGB(0, 0, 150);
    COLORREF GraphTop = RGB(255, 255, 255);
    COLORREF GraphBottom = RGB(0, 128, 255);
    COLORREF GridLines = RGB(127, 127, 127);
    COLORREF DragLines = RGB(0, 255, 0);
    int ShowMA3 = 0;
    int MA3Failed = 0;
    int MA3Period = 100;
    int MA3Type = 4;
    int ShowDaysRange = 0;
    int DaysRangeFailed = 0;
    int ShowZigZagAngle = 0;

    TGraphLine<double> CloseLine;
    TGraphLine<double> OpenLine;
    TGraphLine<double> HighLine;
    TGraphLine<double> LowLine;
    TGraphLine<double> VolumeLine;
    TGraphLine<double> Lines[kTechLineCount];
    // The first displayed close in price units: the base of percent scaling.
    double PercentBase = 0;
};

// The number of decimals of a price of the symbol: 2, 4 below a close of 1, for a symbol of more
// than 4 characters or a future, 5 for forex.
int GetPriceDecimals(const CString& symbol, double lastClose);
