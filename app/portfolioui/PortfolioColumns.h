// The portfolio list's catalogue of column kinds, the column sets the program installs, the list
// fonts' sizes and the pure functions behind the cells' texts and colours.
#pragma once

#include <functional>
#include <vector>

#include "platform/core/String.h"
#include "platform/core/Time.h"
#include "platform/core/wintypes.h"

class CInvestment;
struct CompareTransactions;
struct TTransaction;
class CZEVAPortfolioInvestment;

constexpr int kPortfolioColumnKinds = 69;

// Column kinds the view names in its code.
enum EPortfolioColumnKind : int {
    kColExpand = 0,
    kColStatus = 1,
    kColTickArrow = 2,
    kColSymbol = 3,
    kColName = 4,
    kColAlarmIcon = 5,
    kColLastValue = 6,
    kColTrend = 14,
    kColFirstPosition = 46,
    kColLastPosition = 52,
    kColFirstPrediction = 53,
    kColLastPrediction = 60,
    kColFirstTradeSystem = 61,
    kColLastTradeSystem = 66,
    kColFileName = 67,
    kColDataPath = 68,
};

struct TPortfolioColumn {
    LPCSTR Heading;
    int Width;
    int Format; // LVCFMT_LEFT, LVCFMT_RIGHT or LVCFMT_CENTER
};
// The catalogue entry of a kind 0 to 68.
const TPortfolioColumn& GetPortfolioColumn(int kind);
// The heading; kinds 55 to 57 name the prediction points less the offset, 58 the direction point.
CString FormatColumnTitle(int kind, const int predictionPoints[3], int directionPoint, int offset);
// The width a kind has before the user sized it: widths of 19 or more grow by a fifth in bold.
int GetDefaultColumnWidth(int kind, BOOL bold);

struct TPortfolioColumnSet {
    LPCSTR Name;
    LPCSTR Shown;
    LPCSTR Order;
};
constexpr int kDefaultColumnSetCount = 4;
extern const TPortfolioColumnSet kDefaultColumnSets[kDefaultColumnSetCount];
constexpr LPCSTR kDefaultColumnSetName = "Basic";
constexpr LPCSTR kMarketWatchSetName = "Market Watch";

// A column set's comma list: TRUE only for exactly one value per kind.
BOOL ParseColumnSetText(const CString& text, std::vector<int>& values);
// The comma lists of a set: every kind in its own place, and the shown flags the predicate gives.
CString FormatIdentityColumnOrder();
CString FormatShownColumns(const std::function<bool(int kind)>& shown);

// ---- cell texts and colours ----
CString FormatLargeNumber(double value);
struct TConfidenceLook {
    COLORREF Colour;
    int Image;
};
TConfidenceLook ConfidenceColour(double percent);
COLORREF SignColour(float value, COLORREF defaultColour);
COLORREF SignColour(double value, COLORREF defaultColour);
COLORREF SignColour(const float* value, COLORREF defaultColour);
COLORREF SignColour(const double* value, COLORREF defaultColour);
// Whole days from the time to now.
int DaysSince(CTime time);
double InterpolateValue(double x, double x0, double x1, double y0, double y1);
CString FormatDurationHoursMinutes(LONGLONG seconds);
CString FormatSignedPrice(float value, int fractionMode, int decimals);
// The alarm column's image for an investment.
int AlarmIconIndex(const CZEVAPortfolioInvestment& investment);

// Whether the cell of a kind shows a quantity the last update changed. Kinds 27 to 32 first let an
// investment without support and resistance levels compute them.
BOOL IsChangedCell(CInvestment& investment, int kind);

// The list columns of the picture kinds 0, 2, 5 and 14 in that order, hidden ones left out; the
// map gives each kind's list column or -1.
std::vector<int> GetImageColumns(const std::vector<int>& kindToColumn);

// Places one transaction into a heap ordered by the transactions' list order.
void PushTransactionHeap(std::vector<TTransaction>& heap, const TTransaction& transaction,
                         const CompareTransactions& order);
