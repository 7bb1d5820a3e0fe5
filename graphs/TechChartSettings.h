// The tech charts' display choices. The main program's chart and the tools server's chart keep the
// same values under the same names (the main program's chart starts from the tool's values), so
// both hold this record, read and write it through one table and run its show and grid commands
// from one list. Where they store it and the one default they do not share are the host's.
#pragma once

#include <array>
#include <functional>

#include "foundation/trading/TTupleInfo.h"
#include "platform/core/wintypes.h"
#include "uilib/TGraphLine.h"

// Positions of the chart's choices in its indicator records.
enum eTechChartIndicator : int {
    kTechAroon = 9,
    kTechAvgTrueRange = 11,
    kTechBollinger = 12,
    kTechChaikin = 19,
    kTechMA1 = 44,
    kTechMA2 = 45,
    kTechMACD = 47,
    kTechMACDH = 48,
    kTechMassIndex = 49,
    kTechMedianPrice = 52,
    kTechMoneyFlowIndex = 55,
    kTechRSI = 81,
    kTechStochastic = 89,
    kTechZigZag = 109,
};

// The 17 indicator lines in their order.
enum eTechChartLine : int {
    kLineMA1,
    kLineMA2,
    kLineMA3,
    kLineAroon,
    kLineAvgTrueRange,
    kLineLowerBand,
    kLineUpperBand,
    kLineChaikin,
    kLineDaysRange,
    kLineMACD,
    kLineMACDH,
    kLineMassIndex,
    kLineMedianPrice,
    kLineMoneyFlowIndex,
    kLineRSI,
    kLineStochastic,
    kLineZigZag,
    kTechLineCount
};

// The colour entries the customisation edits, in their order; the last two are the background's.
constexpr int kTechChartColorCount = 30;
extern const char* const kTechChartColorNames[kTechChartColorCount];

// Bars loaded before the visible range so that every indicator has history.
constexpr int kTechChartWarmUp = 200;
// The bar count of a range code; any other code is one month.
int TechChartRangeBars(int range, int customBars);
// The warm-up for n loaded bars of which `bars` are to be shown.
int TechChartWarmUp(int n, int bars);

struct TTechChartSettings {
    TTechChartSettings() = default;
    TTechChartSettings(const TTechChartSettings&) = delete;
    TTechChartSettings& operator=(const TTechChartSettings&) = delete;

    // Gives every line the pen width.
    void SetPenWidth(int width);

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
    // Moving average 3 and the Day's % range keep their switches and flags beside the records.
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
};

// A stored value by its name, `preset` when it is missing; and the writing of one.
using TechChartReader = std::function<DWORD(const char* name, DWORD preset)>;
using TechChartWriter = std::function<void(const char* name, DWORD value)>;

// What the charts do differently with the one record.
struct TTechChartStore {
    // What the drag lines' switch presets to; every other value presets to the default both share.
    int DragLineDefault = 0;
    // The Bollinger band whose colour is stored, the other taking it on reading.
    int BandLine = kLineLowerBand;
    // The highest value a fraction stored times 100 is written as.
    DWORD LargestHundredths = 0xFFFFFFFFu;
    // Whether the customisation offers the drag lines' colour inverted and takes it back so.
    BOOL InvertDragLines = FALSE;
};

// Reads every stored value; both Bollinger bands take the one colour, and every line the pen width.
void ReadTechChartSettings(TTechChartSettings& s, const TechChartReader& read, const TTechChartStore& store);
// Writes every stored value in the table's order. The Bollinger offset and the Zig Zag threshold
// are stored times 100, rounded, so that a value read and written again is unchanged.
void WriteTechChartSettings(const TTechChartSettings& s, const TechChartWriter& write,
                            const TTechChartStore& store);

// A show or grid command of the charts' menu: its switch, its failed flag (none for the grid) and
// the name its switch is stored under.
struct TTechChartToggle {
    UINT id;
    int& (*flag)(TTechChartSettings&);
    const int* (*failed)(const TTechChartSettings&);
    const char* key;
};
// The toggle of a command; null for another id.
const TTechChartToggle* FindTechChartToggle(UINT id);
// Checks the toggles' items by their switches and greys those whose line failed (Close never).
void CheckTechChartToggles(HMENU popup, const TTechChartSettings& s);

// The colour members in the order of kTechChartColorNames; "BB Lines" is the band bandLine's.
std::array<COLORREF*, kTechChartColorCount> TechChartColorFields(TTechChartSettings& s, int bandLine);
