// What the fundamentals view writes into its list without a window: the value and remark of every
// row from the figures of the fundamental analysis.
#pragma once

#include <array>

#include "platform/core/String.h"
#include "platform/core/Time.h"
#include "platform/core/wintypes.h"

inline constexpr COLORREF kFundamentalsRed = 0x0000FF;
inline constexpr COLORREF kFundamentalsGreen = 0x007F00;
inline constexpr COLORREF kFundamentalsBlack = 0x000000;
inline constexpr int kFundamentalsRows = 30;
inline constexpr int kPartialScores = 7;

// The figures the view shows, with the flags that say a figure was found (1).
struct TFundamentalsFigures {
    double TotalScore = 0;
    double PartialScores[kPartialScores] = {};
    int PartialValid[kPartialScores] = {};
    double NetProfitMargin = 0;
    int NetProfitMarginValid = 0;
    double BookValue = 0;
    int BookValueValid = 0;
    double CurrentToBookRatio = 0;
    double PERatio = 0;
    double LiquidityRatio = 0;
    double DebtRatio = 0;
    int DebtRatioValid = 0;
    double TotalCash = 0;
    double ReturnOnEquity = 0;
    int ReturnOnEquityValid = 0;
    double OperatingMargin = 0;
    int OperatingMarginValid = 0;
    double Beta = 0;
    int BetaValid = 0;
    double InstitutionalOwnership = 0;
    double InsiderOwnership = 0;
    double PublicShares = 0;
    int PublicSharesValid = 0;
    // Shares short share the flag of partial score 7.
    double SharesShort = 0;
    double ShortToPublicRatio = 0;
    double AvgDailyVolume = 0;
    int AvgDailyVolumeValid = 0;
    double VolumeToPublicRatio = 0;
    // 0: never updated.
    CTime LastUpdate;
};

struct TFundamentalsCell {
    CString text;
    COLORREF colour = kFundamentalsBlack;
};

// One row's value and information cells; `hasRemark` says the information cell is written (with
// the value's colour, or in black when it is empty).
struct TFundamentalsRow {
    TFundamentalsCell value;
    TFundamentalsCell remark;
    bool hasRemark = false;
    bool hasValue = false;
};

// The description and the fixed information text of each row.
extern const char* const kFundamentalsDescriptions[kFundamentalsRows];
extern const char* const kFundamentalsInformation[kFundamentalsRows];

// A score as "%0.2f%%": dark green from 0.7 up, red at -0.7 and below, else black.
TFundamentalsCell FundamentalScoreCell(double score);
// Every row of the list for the figures.
std::array<TFundamentalsRow, kFundamentalsRows> FundamentalsRows(const TFundamentalsFigures& f);

// The export's title and suggested file name: "%s's Fundamentals" with the company's name, or the
// symbol without one; ".", "/", "\" and control characters leave the name.
CString FundamentalsExportTitle(const CString& companyName, const CString& symbol);

class CStockAnalysis;
// The figures of the fundamental analysis record. The record keeps percentages as fractions; the
// margins and the return on equity are shown as the value itself, so they are scaled here.
TFundamentalsFigures FundamentalsFigures(const CStockAnalysis& analysis, double peRatio, double currentToBook,
                                         LONGLONG lastUpdate);
