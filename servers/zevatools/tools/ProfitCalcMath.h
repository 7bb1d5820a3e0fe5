// The profit calculator over plain values: reading its fields (one of shares, average price,
// commission and transaction total computed from the other three; the profit target and loss
// limit as fractions) and the result rows that follow from them.
#pragma once

#include <functional>
#include <vector>

#include "foundation/trading/TTransaction.h"
#include "platform/core/String.h"
#include "platform/core/wintypes.h"

inline constexpr int kProfitRowKeys = 13;
extern const char* const kProfitLabels[kProfitRowKeys];
inline constexpr const char* kProfitNoPrice = "Please enter a valid value\nfor Price";
inline constexpr const char* kProfitNoTarget = "Please enter a valid value\nfor expected profit";
inline constexpr float kProfitDefaultCommission = 9.99f;

enum eProfitField { kProfitShares, kProfitPrice, kProfitCommission, kProfitTotal };
enum eProfitUnit { kProfitPercent, kProfitCash, kProfitExitPrice };

// How prices are shown: a price-format code when the investment's or the quote's applies, else
// "%0.3f" in the rows and, in the average-price field, "%0.2f" for symbols of at most 3
// characters and "%0.4f" for longer ones.
struct TProfitPriceFormat {
    int HasCode = 0;
    int Code = 0;
    int Decimals = 0;
    CString Symbol;
    CString Row(float price) const;
    CString Field(float price) const;
};

struct TProfitFields {
    CString Shares, Price, Commission, Total, BaseCommission, Target, Loss;
    int TargetUnit = kProfitPercent;
    int LossUnit = kProfitPercent;
    int PercentOfSale = 0;
    int Short = 0;
    int Computed = kProfitTotal;
};

struct TProfitReading {
    int Ok = 0;
    const char* Message = nullptr; // the failure's message; null for a silent failure
    int FocusField = -1;           // 4076 or 4042 with the message
    TProfitFields Fields;          // what the fields show afterwards
    TTrade Trade;
    float Invested = 0;
    float TargetFraction = 0;
    float LossFraction = 0;
};

// Reads the fields as the calculation does; quoteLast is the quote's last price (0 without one)
// and tradeShares the program manager's trade size for a price.
TProfitReading ReadProfitFields(const TProfitFields& fields, float quoteLast,
                                const std::function<int(double)>& tradeShares,
                                const TProfitPriceFormat& format);

struct TProfitQuote {
    int Present = 0;
    float Last = 0;
    int Extended = 0;
    float High52 = 0;
    float Low52 = 0;
};

struct TProfitCell {
    CString Text;
    COLORREF Color = RGB(0, 0, 0);
};

struct TProfitRow {
    int Key = 0;
    TProfitCell Dollar;
    TProfitCell Perc;
};

struct TProfitResults {
    std::vector<TProfitRow> Rows;
    int RowOfKey[kProfitRowKeys];
    float ExitPrice = 0;
    float StopPrice = 0;
};

TProfitResults BuildProfitResults(const TProfitReading& reading, const TProfitQuote& quote,
                                  const TProfitPriceFormat& format);
