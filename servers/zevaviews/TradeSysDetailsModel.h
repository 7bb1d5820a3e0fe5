// What the trade system details view works out without a window: the order of its trades, the
// accumulated shares of its transactions and the text and colour of each transactions cell.
#pragma once

#include <functional>

#include "platform/core/String.h"
#include "platform/core/Time.h"
#include "platform/core/wintypes.h"

struct TTrade;
struct TTransaction;

inline constexpr int kTransactionColumns = 9;
inline constexpr COLORREF kDetailsRed = 0x0000F5;       // RGB(245, 0, 0)
inline constexpr COLORREF kDetailsGreen = 0x00C800;     // RGB(0, 200, 0)
inline constexpr COLORREF kDetailsGainGreen = 0x007F00; // RGB(0, 127, 0)
inline constexpr COLORREF kDetailsOrange = 0x0064FF;    // RGB(255, 100, 0)
inline constexpr int kTradeColumns = 14;
// What a cell shows for a value there is none of.
inline constexpr const char* kDetailsDash = "-  ";

struct TDetailsCell {
    CString text;
    COLORREF textColour = 0;
    bool bold = false;
};

// How the report writes prices and dates.
struct TDetailsFormat {
    bool intraday = false;
    // The investment's price format; null writes "%0.4f".
    std::function<CString(float price)> formatPrice;

    CString Price(float price) const;
    // The date, with the time of day when intraday, then " @ " and the trade point's name.
    CString DateText(CTime time, int point) const;
};

// The shares held after each of the transactions in their order: buys and covers add, sells and
// short sales subtract, every other type keeps the sum of the row before.
void AccumulateShares(const TTransaction* transactions, int count, float* shares);

// The cell of a transactions report column (0..8); an empty cell for another column.
TDetailsCell TransactionCell(const TTransaction& t, float accumulatedShares, int column,
                             const TDetailsFormat& format);

// What the trades report values an open trade with.
struct TTradeValuation {
    bool linked = false;    // an investment is linked
    float currentPrice = 0; // its current price
    CTimeSpan barInterval;  // the results' bar interval
    CString symbol;
    CTime now; // the current time, for open trades
};

// The cell of a trades report column (0..13); an empty cell for another column.
TDetailsCell TradeCell(const TTrade& t, int column, const TDetailsFormat& format,
                       const TTradeValuation& value);

// The trades report's order: each trade's key is its exit time, or now while it is open, then its
// entry time; keys compare in that order. now is taken once per sort so the order stays strict.
bool CompareTradeExits(const TTrade& a, const TTrade& b, CTime now);
void SortTradesByExit(TTrade* trades, int count, CTime now);
