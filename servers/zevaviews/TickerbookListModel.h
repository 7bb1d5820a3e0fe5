// What the price-bar list shows, apart from its window: the 25 logical columns and when each is
// shown, the 18 computed series, the stored column order and the text of each cell.
#pragma once

#include <array>
#include <vector>

#include "foundation/trading/TTupleInfo.h"
#include "platform/core/String.h"

inline constexpr int kTickerbookColumns = 25;
inline constexpr int kFirstComputedColumn = 7;
inline constexpr int kComputedSeries = kTickerbookColumns - kFirstComputedColumn;
inline constexpr int kUnknownColumn = kTickerbookColumns;

enum eTickerbookColumn : int {
    kColDate,
    kColTime,
    kColClose,
    kColOpen,
    kColHigh,
    kColLow,
    kColVolume,
    kColPriceChange,
    kColPercentChange,
    kColBaseMA,
    kColAccumDist,
    kColAvgTrueRange,
    kColBollinger,
    kColChaikin,
    kColDMOsc,
    kColMAOsc,
    kColMA2,
    kColMA3,
    kColMACDH,
    kColMassIndex,
    kColMoneyFlow,
    kColPVT,
    kColRSI,
    kColStdDev,
    kColStochOsc,
};

// One logical column: its header (the starred form for prices from adjusted closes), the mask bit
// that shows it (-1 for none), its default width and alignment.
struct TTickerbookColumn {
    const char* header;
    const char* adjustedHeader;
    int bit;
    int width;
    bool leftAligned;
};
const TTickerbookColumn& GetTickerbookColumn(int logical);
// The logical number of a header text (either form); kUnknownColumn for any other.
int LogicalColumnOf(const CString& header);

// The security's price arrays as the security data object holds them (null: missing).
struct TPriceBars {
    const LONGLONG* dates = nullptr;
    const LONGLONG* times = nullptr;
    const float* open = nullptr;
    const float* close = nullptr;
    const float* high = nullptr;
    const float* low = nullptr;
    const float* volume = nullptr;
    int entries = 0;
};

// The three additional columns.
struct TAdditionalColumns {
    BOOL priceChange = TRUE;
    BOOL percentChange = TRUE;
    BOOL baseMA = FALSE;
};

// Whether a logical column is shown: its choice and every array it is made from.
bool IsTickerbookColumnShown(int logical, const TIndicatorSettings& settings, const TPriceBars& bars,
                             const TAdditionalColumns& additional);
// The shown logical columns in insertion order (Base MA before Price Change).
std::vector<int> ShownTickerbookColumns(const TIndicatorSettings& settings, const TPriceBars& bars,
                                        const TAdditionalColumns& additional);

// The computed columns, one series of `entries` values per shown column (empty otherwise).
class CTickerbookSeries {
public:
    void Compute(const TPriceBars& bars, const TIndicatorSettings& settings,
                 const TAdditionalColumns& additional);
    void Clear();
    // The series of a computed logical column, or null.
    const float* Get(int logical) const;

private:
    std::array<std::vector<float>, kComputedSeries> m_Series;
};

// The logical order as stored: a permutation of 0..24.
using TColumnOrder = std::array<int, kTickerbookColumns>;
TColumnOrder DefaultColumnOrder();
// FALSE for anything but a permutation of 0..24 (a missing or extra piece, a repeat, a value
// outside the range).
BOOL ParseColumnOrder(const CString& text, TColumnOrder* order);
CString FormatColumnOrder(const TColumnOrder& order);
// The display order of the shown columns (indexes into `shown`) by their place in the order.
std::vector<int> RestoreColumnOrder(const std::vector<int>& shown, const TColumnOrder& order);
// Moves the displayed logical columns to the front of the order in their displayed order; the
// hidden ones follow in their previous relative order.
void ReadBackColumnOrder(const std::vector<int>& displayed, TColumnOrder* order);

// How prices are written.
struct TTickerbookFormat {
    int decimals = 4;
    BOOL largeNumbers = FALSE;
    BOOL fraction = FALSE; // the linked investment's fraction format
    int fractionMode = 0;
    int fractionDecimals = 0;
};
// The text of a cell; empty for a bar outside the entries, a missing array or an unknown column.
CString TickerbookCellText(int logical, int bar, const TPriceBars& bars, const CTickerbookSeries& series,
                           const TTickerbookFormat& format);
