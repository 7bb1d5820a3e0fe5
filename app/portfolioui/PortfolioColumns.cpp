/*
 * Holds the table of portfolio list columns and turns an investment's values into cell texts,
 * colours and image numbers. A column kind is an index into that table, and the default column
 * sets, the title and width functions and the change check all share the numbering. Column sets
 * travel as comma lists: two functions write them, and ParseColumnSetText accepts them back only
 * when they are complete. IsChangedCell maps a kind to the investment's change flags, so that a
 * caller can tell which cells an update touched.
 */
#include "app/portfolioui/PortfolioColumns.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "foundation/base/NumberFormat.h"
#include "foundation/base/StringHelpers.h"
#include "foundation/trading/TTransaction.h"
#include "platform/gui/CommonControls.h"
#include "portfolio/PortfolioInvestment.h"

namespace {

constexpr int L = LVCFMT_LEFT;
constexpr int R = LVCFMT_RIGHT;
constexpr int C = LVCFMT_CENTER;

// The position in this array is the kind, so an entry put in the middle would shift the later
// kinds away from the enum, the change flags and the column lists. The headings of kinds 55 to 58
// are format strings that FormatColumnTitle fills in.
const std::array<TPortfolioColumn, kPortfolioColumnKinds> kColumns = {{
    {"", 20, L},
    {"", 18, L},
    {" Tick Direction Arrow", 16, L},
    {"Symbol", 55, L},
    {"Name", 100, L},
    {" Alarm Icon", 17, L},
    {"Last Value", 55, R},
    {"Last Change", 55, R},
    {"Time", 65, C},
    {"Bid Price", 50, R},
    {"Ask Price", 50, R},
    {"Bid Size", 30, R},
    {"Ask Size", 30, R},
    {"Trade Vol", 55, R},
    {"Trend", 100, L},
    {"Day's Change", 55, R},
    {"Day's Change%", 55, R},
    {"Low", 50, R},
    {"High", 50, R},
    {"Day's Pos", 60, R},
    {"Range", 50, R},
    {"Range%", 50, R},
    {"Open", 50, R},
    {"Prior Close", 50, R},
    {"Tot Vol", 70, R},
    {"Est Vol", 60, R},
    {"RT Predictor", 60, R},
    {"Low 3", 50, R},
    {"Low 2", 50, R},
    {"Low 1", 50, R},
    {"High 1", 50, R},
    {"High 2", 50, R},
    {"High 3", 50, R},
    {"Avg Vol", 60, R},
    {"52 Week Low", 50, R},
    {"52 Week High", 50, R},
    {"52 Week Pos", 60, R},
    {"Dividend", 50, R},
    {"Earnings", 50, R},
    {"Est Earnings", 50, R},
    {"PE Ratio", 50, R},
    {"Market Cap", 55, R},
    {"Yield", 50, R},
    {"Beta", 50, R},
    {"Shares", 60, R},
    {"Avg. Cost", 60, R},
    {"Total Cost", 60, R},
    {"Fees", 60, R},
    {"Value", 60, R},
    {"Today's Gain", 55, R},
    {"Today's %Gain", 50, R},
    {"Gain", 55, R},
    {"%Gain", 50, R},
    {"PS Confidence %", 100, C},
    {"PS Correlation", 55, R},
    {"%i Bar PS Est", 55, R},
    {"%i Bar PS Est", 55, R},
    {"%i Bar PS Est", 55, R},
    {"%i Bar PS Dir", 75, L},
    {"Last PS Train Time", 110, L},
    {"Tot PS Train Time (hh:mm)", 65, R},
    {"Last TS Position", 75, L},
    {"TS Confidence %", 100, C},
    {"Tot TS Profit", 75, R},
    {"Yearly TS Return", 75, R},
    {"Last TS Train Time", 110, L},
    {"Tot TS Train Time (hh:mm)", 65, R},
    {"ZEVA File Name", 125, L},
    {"Data Path", 125, L},
}};

constexpr COLORREF kGain = RGB(0, 127, 0);
constexpr COLORREF kLoss = RGB(245, 0, 0);
constexpr COLORREF kCaution = RGB(255, 214, 0);

// The changed flag that decides each kind 2 to 43; -1 for kinds no data change repaints, -2 for
// the kinds with rules of their own.
constexpr int kNever = -1;
// Both markers are negative, so the final test in IsChangedCell rejects them without telling them
// apart. The kinds marked with this one, 20 and 21, are answered earlier by its switch.
constexpr int kOwnRule = -2;
// Indexed by kind from 0 to 43. Kinds 15, 16, 19 and 36 are worked out from the last price and
// therefore share its flag.
constexpr std::array<int, 44> kChangedFlagOfKind = {
    kNever,       kNever,         kChTickDirection, kNever,         kNever,        kChAlertState,
    kChLastPrice, kChLastChange,  kChQuoteTime,     kChBidPrice,    kChAskPrice,   kChBidSize,
    kChAskSize,   kChTradeVolume, kNever,           kChLastPrice,   kChLastPrice,  kChLow,
    kChHigh,      kChLastPrice,   kOwnRule,         kOwnRule,       kChOpen,       kChPriorClose,
    kChVolume,    kChEstVolume,   kChRealTimeNet,   kChBelow3,      kChBelow3 + 1, kChBelow3 + 2,
    kChAbove1,    kChAbove1 + 1,  kChAbove1 + 2,    kChAvgVolume,   kChWeek52Low,  kChWeek52High,
    kChLastPrice, kChDividend,    kChEarnings,      kChEstEarnings, kChPERatio,    kChMarketCap,
    kChYield,     kChBeta,
};
constexpr int kFirstLevelKind = 27;
constexpr int kLastLevelKind = 32;

} // namespace

// Each Shown and Order text needs one value per kind, or ParseColumnSetText refuses it. A new kind
// therefore means another value in all of these lists; the Order lists are padded with -1.
const TPortfolioColumnSet kDefaultColumnSets[kDefaultColumnSetCount] = {
    {"Basic",
     "1,1,0,1,0,1,1,0,1,0,0,0,0,0,1,0,1,0,0,1,0,0,0,0,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,"
     "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0",
     "0,1,2,3,5,4,7,8,9,6,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-"
     "1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1"},
    {"Fundamentals",
     "1,1,0,1,0,1,1,0,1,0,0,0,0,0,1,0,1,0,0,0,0,0,0,0,1,1,0,0,0,0,0,0,0,0,0,0,0,1,1,1,1,1,1,1,0,0,0,0,0,0,0,"
     "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0",
     "0,1,2,3,5,4,7,8,9,6,10,11,12,13,14,15,16,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-"
     "1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1"},
    {"Training",
     "1,1,0,1,0,1,1,0,1,0,0,0,0,0,0,0,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,"
     "0,0,1,1,1,1,1,1,1,0,1,1,1,1,1,0,0,0",
     "0,1,2,3,5,4,6,7,12,9,10,11,8,13,15,14,16,17,18,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-"
     "1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1"},
    {"Market Watch",
     "1,1,1,1,0,1,1,0,1,1,1,1,1,0,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,0,1,1,1,0,0,0,0,0,0,0,1,1,1,1,1,1,1,"
     "1,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0",
     "0,1,2,3,4,5,34,6,40,41,38,39,14,15,16,32,22,23,7,8,9,10,11,12,13,17,18,19,20,21,24,25,26,27,28,29,30,"
     "31,33,35,36,37,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1"},
};

const TPortfolioColumn& GetPortfolioColumn(int kind)
{
    // A kind outside the table gets an empty heading and width 0, so callers may use the reference
    // without checking the kind.
    static const TPortfolioColumn none{"", 0, LVCFMT_LEFT};
    return kind >= 0 && kind < kPortfolioColumnKinds ? kColumns[static_cast<size_t>(kind)] : none;
}

CString FormatColumnTitle(int kind, const int predictionPoints[3], int directionPoint, int offset)
{
    const TPortfolioColumn& column = GetPortfolioColumn(kind);
    CString title;
    // Only these headings go through Format. Others, such as "%Gain", hold a percent sign that
    // Format would take for a conversion. With points 1, 5, 10 and offset 1, kind 56 reads "4 Bar
    // PS Est".
    if (kind >= 55 && kind <= 57)
        title.Format(column.Heading, predictionPoints[kind - 55] - offset);
    else if (kind == 58)
        title.Format(column.Heading, directionPoint);
    else
        title = column.Heading;
    return title;
}

int GetDefaultColumnWidth(int kind, BOOL bold)
{
    const int width = GetPortfolioColumn(kind).Width;
    // The result is cut to a whole number: 55 becomes 66 and 20 becomes 24, while the narrow
    // columns of 16 to 18 keep their width.
    return bold && width >= 19 ? static_cast<int>(width * 1.2) : width;
}

BOOL ParseColumnSetText(const CString& text, std::vector<int>& values)
{
    // One slot beyond a full set, so that a longer text shows as too long.
    std::vector<int> parsed(kPortfolioColumnKinds + 1);
    // Parsing goes into a scratch vector, so the caller's values stay untouched when the text has
    // too few or too many numbers.
    if (ParseIntList(text, parsed.data(), kPortfolioColumnKinds + 1) != kPortfolioColumnKinds) return FALSE;
    parsed.resize(kPortfolioColumnKinds);
    values = std::move(parsed);
    return TRUE;
}

CString FormatLargeNumber(double value)
{
    CString text;
    // Negative values stand for "not available" here; zero prints as "0.00".
    if (value < 0) return "na";
    if (value >= 1e9) {
        text.Format("%0.2fB", value / 1e9);
        return text;
    }
    // Values from 1e9 up have returned already, so the number fits 32 bits. The unit is chosen
    // before rounding: 1234567 gives "1.23M", but 999999 gives "1000.00K".
    const auto n = static_cast<std::int32_t>(static_cast<std::int64_t>(value));
    if (n >= 1000000)
        text.Format("%0.2fM", value / 1e6);
    else if (n >= 1000)
        text.Format("%0.2fK", value / 1e3);
    else
        text.Format("%0.2f", value);
    return text;
}

TConfidenceLook ConfidenceColour(double percent)
{
    // The limits belong to the higher band: 66.9 is loss-coloured, 67 is caution and 75 is gain.
    if (percent < 67) return {kLoss, 20};
    if (percent < 75) return {kCaution, 21};
    return {kGain, 22};
}

COLORREF SignColour(double value, COLORREF defaultColour)
{
    if (value > 0) return kGain;
    if (value < 0) return kLoss;
    return defaultColour;
}

COLORREF SignColour(float value, COLORREF defaultColour)
{
    return SignColour(static_cast<double>(value), defaultColour);
}

COLORREF SignColour(const float* value, COLORREF defaultColour)
{
    // A null pointer means there is no value, and it gets the same default colour as zero.
    return value ? SignColour(*value, defaultColour) : defaultColour;
}

COLORREF SignColour(const double* value, COLORREF defaultColour)
{
    return value ? SignColour(*value, defaultColour) : defaultColour;
}

int DaysSince(CTime time)
{
    // Counts full spans of 86400 seconds, not calendar days: 47 hours ago gives 1. A time in the
    // future gives 0 or a negative number.
    return static_cast<int>((CTime::GetCurrentTime().GetTime() - time.GetTime()) / 86400);
}

double InterpolateValue(double x, double x0, double x1, double y0, double y1)
{
    // An empty x range returns y0 instead of dividing by zero. An x outside the range is
    // extrapolated, not clamped. For x 5 between 0 and 10, with y from 100 to 200, the result is
    // 150.
    return x1 == x0 ? y0 : y0 + (y1 - y0) * (x - x0) / (x1 - x0);
}

CString FormatDurationHoursMinutes(LONGLONG seconds)
{
    return seconds <= 0 ? CString() : FormatHourMinute(seconds);
}

CString FormatSignedPrice(float value, int fractionMode, int decimals)
{
    CString text;
    FormatPriceFraction(value, fractionMode, decimals, text);
    // Only a positive value gets a sign added here; zero and negative values keep the text as
    // FormatPriceFraction made it.
    return value > 0 ? "+" + text : text;
}

int AlarmIconIndex(const CZEVAPortfolioInvestment& inv)
{
    // The lock is held until return, so the alert and news fields are read as one consistent
    // state.
    CSingleLock lock(&inv.Lock, TRUE);
    // The order of the tests is the priority: a triggered alert (8) hides everything else, then an
    // unread headline with flag 0 (10), then set alerts (7), then any other unread headline (9).
    // DoubleClickCell relies on these numbers.
    if (inv.AlertState == 1 || inv.AlertsTriggered == 1) return 8;
    const BOOL hasHeadline = !inv.LatestNews.m_Headline.IsEmpty() && inv.LatestNews.m_Headline != "na";
    if (inv.NewsEnabled == 1 && inv.NewsRead == 0) {
        if (hasHeadline && inv.LatestNews.m_Flag == 0) return 10;
        if (inv.AlertCount > 0) return 7;
        return hasHeadline ? 9 : 0;
    }
    return inv.AlertCount > 0 ? 7 : 0;
}

BOOL IsChangedCell(CInvestment& inv, int kind)
{
    if (kind < 2 || kind >= static_cast<int>(kChangedFlagOfKind.size())) return FALSE;
    // A first upper level of 0 means the levels are not computed yet. The update changes the
    // investment, which is why it is not passed as const.
    if (kind >= kFirstLevelKind && kind <= kLastLevelKind && inv.Levels.Above[0] == 0.0f)
        inv.UpdateSupportResistance();
    const int* const changed = inv.Changed;
    switch (kind) {
    case 20: // Range
        return changed[kChLow] || changed[kChHigh];
    case 21: // Range%
        return changed[kChLow] || changed[kChHigh] || changed[kChOpen];
    default: break;
    }
    const int flag = kChangedFlagOfKind[static_cast<size_t>(kind)];
    return flag >= 0 && changed[flag] != 0;
}

std::vector<int> GetImageColumns(const std::vector<int>& kindToColumn)
{
    std::vector<int> columns;
    for (int kind : {kColExpand, kColTickArrow, kColAlarmIcon, kColTrend}) {
        // A map shorter than the kinds is accepted; kinds beyond its end count as hidden.
        if (kind < static_cast<int>(kindToColumn.size()) && kindToColumn[static_cast<size_t>(kind)] >= 0)
            columns.push_back(kindToColumn[static_cast<size_t>(kind)]);
    }
    return columns;
}

void PushTransactionHeap(std::vector<TTransaction>& heap, const TTransaction& transaction,
                         const CompareTransactions& order)
{
    heap.push_back(transaction);
    // The heap must already be ordered by the same comparison, or push_heap gives no valid heap.
    // The front is then the transaction that comes last in list order.
    std::push_heap(heap.begin(), heap.end(), order);
}

CString FormatIdentityColumnOrder()
{
    CString text;
    for (int kind = 0; kind < kPortfolioColumnKinds; ++kind) {
        CString one;
        // The comma goes before every number but the first, giving "0,1,2" up to 68 with no
        // trailing comma, which ParseColumnSetText reads back as a full list.
        one.Format(kind ? ",%d" : "%d", kind);
        text += one;
    }
    return text;
}

CString FormatShownColumns(const std::function<bool(int kind)>& shown)
{
    CString text;
    for (int kind = 0; kind < kPortfolioColumnKinds; ++kind) {
        if (kind) text += ",";
        // The predicate is asked once per kind, in rising order.
        text += shown(kind) ? "1" : "0";
    }
    return text;
}
