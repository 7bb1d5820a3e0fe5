// What the trade system output view's summary list and position list show, worked out without a window: the
// row names of the all-trades section and of the long and short sections, and the texts of the three result
// columns (all data, evaluation part, test part) from their profit-and-loss records. The view writes these
// rows into its summary list.
#pragma once

#include <functional>
#include <vector>

#include "platform/core/String.h"
#include "platform/core/Time.h"
#include "platform/core/wintypes.h"

struct ITradeSignalBase;
class TProfitAndLoss;
struct TPnLDetails;
struct TTrade;
struct TTransaction;

inline constexpr int kSummaryColumns = 3;
// The rows of the list without the long and short sections, and with them.
inline constexpr int kSummaryPlainRows = 39;
inline constexpr int kSummaryBreakdownMainRows = 41;
inline constexpr int kSummaryLongEnd = 66;
inline constexpr int kSummaryShortEnd = 91;

enum eSummaryRowKind : int {
    kSummaryRowHidden = 0,  // the blank row a heading is drawn over
    kSummaryRowHeading = 1, // drawn over itself and the hidden row before
    kSummaryRowData = 2,
};

enum eSummarySection : int { kSectionAllTrades = 0, kSectionLong = 1, kSectionShort = 2 };

struct TSummaryRow {
    int kind = kSummaryRowData;
    int section = kSectionAllTrades;
    CString name;
    CString values[kSummaryColumns];
};

// One result column: its record (after the trade statistics ran) and its group's total fees.
struct TSummaryColumn {
    TProfitAndLoss* pnl = nullptr;
    float totalFees = 0;
};

// The heading of a section.
const char* SummaryHeading(int section);

// The list's rows top to bottom; with breakdown the two headed long and short sections follow
// the headed all-trades section (91 rows), without it the all-trades rows alone (39 rows).
// intraday adds the time of day to the start and end times. Columns without a record get "".
std::vector<TSummaryRow> BuildSummaryRows(const TSummaryColumn (&columns)[kSummaryColumns], bool intraday,
                                          bool breakdown);

// True when any of the records holds both long and short trades.
bool SummaryNeedsBreakdown(const TProfitAndLoss* const (&records)[kSummaryColumns]);

// Money as the list writes it: two decimals with thousands separators.
CString FormatSummaryMoney(double value);

// ---- the position list ------------------------------------------------------------------------

enum ePositionRow : int {
    kPositionCurrent = 0,
    kPositionConfidence = 1,
    kPositionStopLoss = 2,
    kPositionEntryDate = 4,
    kPositionEntryTime = 5,
    kPositionEntryPrice = 6,
    kPositionExitDate = 8,
    kPositionExitTime = 9,
    kPositionExitPrice = 10,
    kPositionGenerationsSurvived = 12,
    kPositionTotalGenerations = 13,
    kPositionTrainingTime = 14,
    kPositionRowCount = 15,
};

// The names of the position list's rows, top to bottom.
const char* PositionRowName(int row);

// What the position list is filled from.
struct TPositionInput {
    // The display group carries a profit-and-loss record; without one the position reads
    // "No Trans".
    bool hasProfitAndLoss = true;
    // The results' current position: its text, colours and code (0..3 a pending signal).
    CString positionText;
    COLORREF textColour = 0;
    COLORREF backColour = 0xFFFFFF;
    int code = -1;
    const TTransaction* last = nullptr; // the last transaction
    const TTrade* trade = nullptr;      // the last complete trade, null when there is none
    // The stop-loss price of a position entered at price (side 0 long, 2 short).
    std::function<float(float price, int side)> stopPrice;
    // The investment's price format; null writes "%0.2f".
    std::function<CString(float price)> formatPrice;
    bool intraday = false;
    CTime now;             // what "after the present" compares with
    double confidence = 0; // a fraction
    int generationsSurvived = -1;
    int generations = 0;
    CTimeSpan trainingTime;
};

struct TPositionValues {
    CString values[kPositionRowCount];
    // Row 0's colours; without a record the row keeps the list's own colour.
    bool ownColours = true;
    COLORREF textColour = 0;
    COLORREF backColour = 0xFFFFFF;
    int code = -1;      // the position code as used, -3 without a record
    int confidence = 0; // the bar's percentage
};

// Every value of the position list.
TPositionValues BuildPositionValues(const TPositionInput& input);

// Row 14: the training time as hours and minutes.
CString FormatTrainingTime(CTimeSpan span);

// The generations the signal survived, read through its kind's details record (0 moving-average
// signal, 1 network signal); FALSE for another kind, a missing signal or a failed read.
BOOL ReadGenerationsSurvived(ITradeSignalBase* signal, int kind, int* generations);
