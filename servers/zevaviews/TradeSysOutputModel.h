// What the trade system output view's summary list shows, worked out without a window: the row
// names of the all-trades section and of the long and short sections, and the texts of the three
// result columns (all data, evaluation part, test part) from their profit-and-loss records. The
// view writes these rows into its summary list.
#pragma once

#include <vector>

#include "platform/core/String.h"

class TProfitAndLoss;
struct TPnLDetails;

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
