// The rating tools' list: its 28 columns, the colours that mark strong opportunities, the
// "Hide Questionable Opportunities" filter, the sort by any column, the results files "BR.csv"
// and "Earnings.csv" that keep the last results across sessions, and the names of the export.
#pragma once

#include <memory>
#include <vector>

#include "platform/core/String.h"
#include "platform/core/wintypes.h"
#include "servers/zevatools/web/RatingToolState.h"

class CImageList;
class CListCtrlExt;

constexpr int kRatingColumnCount = 28;
constexpr int kResultsFileColumns = 29;

struct TRatingColumn {
    const char* Heading;
    int Format; // LVCFMT_LEFT or LVCFMT_RIGHT
    int Width;
};
// The columns of the tool's kind.
const TRatingColumn* GetRatingColumns(int kind);

struct TRatingRowColors {
    COLORREF Background;
    COLORREF Text;
    // The share of the dark tint; 0 for the grey rows.
    double Tint;
};
TRatingRowColors GetRatingRowColors(double finalScore);
// Red, green or blue by the score for a portfolio symbol, otherwise the default.
COLORREF GetRatingTextColor(const TRatingToolState& state, const CString& symbol, double finalScore,
                            COLORREF defaultColor);
// The filter: a score strictly between -0.55 and 0.6 is hidden when asked.
bool IsRatingShown(double finalScore, bool hideQuestionable);

// Entry level n (0..2): of the long levels when the final score is above 0, else of the short ones.
double GetEntryLevel(const CStockRatingInfo& record, int n);
// Whether the day's range has reached a non-zero entry level.
bool IsEntryLevelReached(const CStockRatingInfo& record, int n);
// change / (last - change) x 100; 0 when last equals the change.
double GetChangePercent(const CStockRatingInfo& record);
// The estimated over the average volume, to 2 decimals; 1 when either is 0 or less.
double GetEstimatedVolumeRatio(const TFinancialQuote& quote);
// The record's company, or the analysis' name when it has none.
CString GetRatingCompany(const CStockRatingInfo& record);
CString GetSurpriseTypeName(int surpriseClass);
// The text of a list cell.
CString FormatRatingCell(const TRatingToolState& state, const CStockRatingInfo& record, int column);

// The sort predicate in the state's direction: largest first with the flag at 1.
bool CompareRatings(int kind, int column, int ascending, const CStockRatingInfo& a,
                    const CStockRatingInfo& b);
// The records in the state's sort column and direction.
void SortRatingRecords(const TRatingToolState& state, RatingRecords& records);
// A sort the user asked for: the direction flips on the current column, the settings are written;
// the result is the sort arrow's state (1 for the flag at 1, else 2).
int SelectSortColumn(TRatingToolState& state, int column);

// The results file's bytes: the header, the last update and a line per record with an analysis
// score.
std::string FormatResultsFile(const TRatingToolState& state);
// Written through a replacing write: a failed write keeps the last file.
BOOL SaveResultsFile(const TRatingToolState& state, const CString& path);
// Replaces the records by those of a 29-column results file; false, with nothing changed, for any
// other file.
bool LoadResultsFile(TRatingToolState& state, const CString& path);
// A results-file line split into its cells (quoted cells with doubled quotes).
std::vector<CString> SplitResultsLine(const CString& line);

// "Brokerage Ratings Analysis on %s" (or "Earnings Analysis on %s") with "%b %d, %Y", and the
// export title with "%m-%d-%y".
CString GetRatingExportHeading(int kind, CTime when);
CString GetRatingExportTitle(int kind, CTime when);

// ---- the list control ---------------------------------------------------------------------------
// The header's sort marks (image 1 for the flag at 1, 0 for 0); null when the bitmap is missing.
std::unique_ptr<CImageList> MakeRatingSortMarks();
// The 28 columns with their stored widths ("Column%iWidth") and order ("ColumnOrder").
void SetupRatingColumns(CListCtrlExt& list, const TRatingToolState& state);
// A row for the record (index -1: at the end); false, and no row, when its analysis score is 0.
bool InsertRatingRow(CListCtrlExt& list, const TRatingToolState& state, CStockRatingInfo& record, int index);
void RedisplayRatings(CListCtrlExt& list, const TRatingToolState& state);
// Sorts the state's records by the column; from the user: the arrow and the list follow.
void SortRatings(CListCtrlExt* list, TRatingToolState& state, int column, bool fromUser);
