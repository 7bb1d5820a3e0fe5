// The stops-and-exits calculation over plain values: from the position, the monthly volatility
// measures and the risk and reward percentages to the stop-loss and exit prices, the result rows
// and the danger bar.
#pragma once

#include <functional>

#include "platform/core/String.h"
#include "platform/core/wintypes.h"

inline constexpr int kExitsRows = 10;
enum eExitsRows {
    kExitsAvgCost,
    kExitsCurrentPrice,
    kExitsTotalPaid,
    kExitsCurrentValue,
    kExitsCurrentProfit,
    kExitsPotentialProfit,
    kExitsPotentialLoss,
    kExitsSeparator,
    kExitsExitPoint,
    kExitsStopLoss,
};
extern const char* const kExitsLabels[kExitsRows];

struct TExitsInput {
    double CurrentPrice = 0; // Pc
    double Shares = 0;       // N
    double AvgPrice = 0;     // P
    double Commission = 0;   // C
    double AbsDeviation = 0; // D: mean absolute deviation of the monthly changes
    double Volatility = 0;   // E: 4 standard deviations of the monthly returns at the last close
    int RiskPercent = 50;
    int RewardPercent = 25;
    int Daily = 1;
    int Short = 0;
};

struct TExitsCell {
    CString Text;
    COLORREF Color = RGB(0, 0, 0);
};

struct TExitsResult {
    double AvgCost = 0; // A
    double TotalPaid = 0;
    double StopLoss = 0;   // G
    double ExitPoint = 0;  // L
    double Multiplier = 1; // m
    int Danger = 0;
    TExitsCell Dollar[kExitsRows];
    TExitsCell Percent[kExitsRows];
};

// Every cell of the result rows; prices go through price ("%0.4f " when it is empty).
TExitsResult CalcExits(const TExitsInput& in, const std::function<CString(double)>& price);
