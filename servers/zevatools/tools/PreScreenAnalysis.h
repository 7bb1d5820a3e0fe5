// The pre-screening analysis of one close series: how much of the recent history to look at (the
// balanced window), how strongly its 21-close stretches resemble one another, and where the last
// close stands in its range, combined into a chaos value between 0 (orderly) and 1, and the rating
// the pre-screener shows for it.
#pragma once

#include <atomic>

#include "foundation/analysis/WindowCorrelation.h"
#include "platform/core/String.h"
#include "platform/core/Time.h"
#include "platform/core/wintypes.h"

// One screened file.
struct TPreScreenResult {
    CString FileName;
    CString DataFilePath;
    CString Symbol;
    CString Notation;
    __time64_t LastBarTime = 0; // 0: unknown
    // 0 .. 1 for an analysed file; 2.0 marks a file with too few entries.
    double Chaos = 10000.0;
    int WindowLength = 10000;
    double SignificantShare = 0;
    double MeanCorrelation = 10000.0;
    double Position = 0; // of the last close in its look-back range, -1 .. 1
    int PositionSide = 0;
    int EntriesUsed = 0;
    int Analysed = 0;
};

inline constexpr int kPreScreenEntries = 10000;
inline constexpr int kPreScreenMostAnalysed = 2000;
inline constexpr int kPreScreenFirstWindow = 21;
inline constexpr int kPreScreenWindowLimit = 22;
inline constexpr double kPreScreenAlpha = 0.05;
inline constexpr double kPreScreenTooShortChaos = 2.0;
inline constexpr const char* kPreScreenInsufficient = "Insufficient Entries";

// The chaos of a share F of significant window pairs, their mean correlation M and the position p
// of the last close: 1 - w·2·F·M limited to [0, 1], where w falls from 1 at |p| = 0.2 to 0.25 at 1.
double CalcChaosValue(double share, double meanCorrelation, double position);

enum ePreScreenOutcome : int {
    PRESCREEN_CANCELLED = -1, // no result
    PRESCREEN_FAILED = 0,     // a failed result: the matrix could not be had
    PRESCREEN_TOO_SHORT = 1,  // the too-short result
    PRESCREEN_ANALYSED = 2,
};

// The analysis of a loaded series: times may be null; the closes of the analysed stretch are scaled
// in place. Fills every field of the result but the names; the matrix is reused. The cancel flag is
// read between the rows of the matrix work.
int AnalysePreScreenSeries(double* closes, const LONGLONG* times, int count, CWindowCorrelationMatrix& matrix,
                           const std::atomic<int>* cancel, TPreScreenResult* result);

// How the list shows a result.
struct TPreScreenRating {
    BOOL Failed = FALSE;           // the chaos column reads "Failed"
    CString Notation;              // the notation column
    COLORREF Color = RGB(0, 0, 0); // of the chaos cell and the notation
    BOOL BoldChaos = TRUE;
};
TPreScreenRating RatePreScreenResult(const TPreScreenResult& result);

// The colour of the data's age in whole days: above 10 dark red, below 6 black, otherwise amber.
COLORREF PreScreenAgeColor(int days);
