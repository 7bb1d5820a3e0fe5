/*
 * Completes and checks the calculator's input, then derives the exit price, the stop price and the
 * coloured result rows from it. ReadProfitFields works on a copy of the fields, fills gaps with
 * defaults, solves for the one value marked as computed and leaves a TProfitReading with the
 * trade, the invested sum and two fractions. BuildProfitResults takes that reading and a quote and
 * does no parsing of its own. It does not test Ok, so the caller has to.
 */
#include "servers/zevatools/tools/ProfitCalcMath.h"

#include <cmath>
#include <cstdlib>

#include "foundation/base/NumberFormat.h"
#include "foundation/base/StringHelpers.h"

const char* const kProfitLabels[kProfitRowKeys] = {
    "Avg Cost/Share ",
    "Current Price ",
    "Total Paid ",
    "Current Value ",
    "Current Profit ",
    "Potential Profit ",
    "Potential Loss ",
    "",
    "Exit Point ",
    "Stop Loss ",
    "",
    "52 Week High ",
    "52 Week Low ",
};

namespace {

constexpr COLORREF kProfitBlack = RGB(0, 0, 0);
constexpr COLORREF kProfitGreen = RGB(0, 127, 0);
constexpr COLORREF kProfitRed = RGB(127, 0, 0);

CString ProfitText(const char* format, double value)
{
    CString text;
    text.Format(format, value);
    return text;
}

CString ProfitIntText(int value)
{
    CString text;
    text.Format("%i", value);
    return text;
}

// A field as a number: empty reads 0, else everything but digits, "-" and "." goes.
double ProfitFieldNumber(const CString& text)
{
    if (text.IsEmpty()) return 0;
    CString numeric = text;
    KeepNumericChars(numeric);
    return std::atof(numeric.GetString());
}

// The target or limit as a fraction of the position by its unit; lossSide turns the exit-price form.
float ProfitFraction(float value, const CString& text, int unit, const TProfitReading& r, bool lossSide)
{
    const float price = r.Trade.GetCostPerShare(0);
    switch (unit) {
    case kProfitCash: return r.Invested != 0 ? value / r.Invested : 0;
    case kProfitExitPrice: {
        if (price == 0) return 0;
        // A long target and a short stop lie above the entry price, a short target and a long stop
        // below it. With a cost of 50, a long target of 55 and a long stop of 45 both give 0.1.
        const bool gainUp = (r.Trade.Short != 0) == lossSide;
        return gainUp ? (value - price) / price : (price - value) / price;
    }
    default: {
        CString trimmed = text;
        trimmed.TrimLeft();
        // A leading point marks a fraction: .25 stays 0.25, while 25 and 25.00% both become 0.25.
        return trimmed.Left(1) == "." ? value : value / 100;
    }
    }
}

} // namespace

CString TProfitPriceFormat::Row(float price) const
{
    CString text;
    if (HasCode)
        FormatPriceFraction(price, Code, Decimals, text);
    else
        text.Format("%0.3f", static_cast<double>(price));
    return text;
}

CString TProfitPriceFormat::Field(float price) const
{
    CString text;
    if (HasCode)
        FormatPriceFraction(price, Code, Decimals, text);
    else
        text.Format(Symbol.GetLength() <= 3 ? "%0.2f" : "%0.4f", static_cast<double>(price));
    return text;
}

TProfitReading ReadProfitFields(const TProfitFields& fields, float quoteLast,
                                const std::function<int(double)>& tradeShares,
                                const TProfitPriceFormat& format)
{
    TProfitReading r;
    r.Fields = fields;
    TProfitFields& f = r.Fields;
    r.Trade.Short = fields.Short ? 1 : 0;
    const bool isShort = r.Trade.Short != 0;

    float price = static_cast<float>(ProfitFieldNumber(f.Price));
    if (!(price > 0)) {
        price = quoteLast;
        if (!(price > 0)) {
            r.Message = kProfitNoPrice;
            r.FocusField = 4076;
            return r;
        }
        f.Price = format.Field(price);
    }
    r.Trade.EntryPrice = price;

    float shares = static_cast<float>(ProfitFieldNumber(f.Shares));
    if (!(shares > 0)) {
        const int made = tradeShares ? tradeShares(price) : 0;
        shares = static_cast<float>(made);
        f.Shares = ProfitIntText(made);
    }
    r.Trade.Shares = shares;

    float commission = static_cast<float>(std::atof(f.Commission.GetString()));
    if (!(commission > 0)) {
        // A blank field takes the default, while an entered zero, negative or unreadable
        // commission means none.
        if (f.Commission.IsEmpty()) {
            commission = kProfitDefaultCommission;
            f.Commission = "9.99";
        } else {
            commission = 0;
            f.Commission = "0.00";
        }
    }
    if (f.PercentOfSale) {
        // A rate above 1 is taken as a percentage: 2 becomes 0.02, and 100 shares at 50 then cost
        // 100, with the base commission added on top.
        if (commission > 1) commission /= 100;
        commission = commission * shares * price;
        if (!f.BaseCommission.IsEmpty())
            commission += static_cast<float>(ProfitFieldNumber(f.BaseCommission));
    }
    r.Trade.EntryCommission = commission;

    const float total = static_cast<float>(std::atof(f.Total.GetString()));
    const float signedCommission = isShort ? commission : -commission;
    // A long position pays the commission on top and a short one receives that much less, so
    // solving for shares or price uses the opposite sign. The captures are by reference, so each
    // call sees the shares, price or commission that the switch has just changed.
    const auto invested = [&] { return shares * price + (isShort ? -commission : commission); };
    switch (f.Computed) {
    case kProfitShares:
        if (price == 0) return r;
        // Cut to whole shares, after which the total is worked out again: 1000 with a commission
        // of 10 at 50 buys 19 shares long and shows 960.00.
        shares = static_cast<float>(static_cast<int>((total + signedCommission) / price));
        r.Trade.Shares = shares;
        f.Shares = ProfitIntText(static_cast<int>(shares));
        f.Total = ProfitText("%0.2f", invested());
        break;
    case kProfitPrice:
        if (shares == 0) return r;
        price = (total + signedCommission) / shares;
        r.Trade.EntryPrice = price;
        f.Price = format.Field(price);
        break;
    case kProfitCommission:
        commission = isShort ? shares * price - total : total - shares * price;
        r.Trade.EntryCommission = commission;
        f.Commission = ProfitText("%0.2f", commission);
        break;
    default: f.Total = ProfitText("%0.2f", invested()); break;
    }
    // Has to precede ProfitFraction, which divides a cash target or loss by it.
    r.Invested = invested();

    const float target = static_cast<float>(ProfitFieldNumber(f.Target));
    if (!(target > 0)) {
        r.Message = kProfitNoTarget;
        r.FocusField = 4042;
        return r;
    }
    const float p = ProfitFraction(target, f.Target, f.TargetUnit, r, false);
    f.Target = ProfitText("%0.2f%%", p * 100);
    f.TargetUnit = kProfitPercent;
    const float cost = shares * price;
    // The commission is added to the fraction so that the exit price also earns it back; the field
    // shows the target without it.
    r.TargetFraction = p + (cost != 0 ? commission / cost : 0);

    // The sign is dropped, so -8 and 8 set the same limit. Unlike the target, a loss of zero is
    // accepted.
    const float loss = std::fabs(static_cast<float>(ProfitFieldNumber(f.Loss)));
    const float l = ProfitFraction(loss, f.Loss, f.LossUnit, r, true);
    f.Loss = ProfitText("%0.2f%%", l * 100);
    f.LossUnit = kProfitPercent;
    r.LossFraction = l;
    r.Ok = 1;
    return r;
}

namespace {

COLORREF ProfitColor(float profit, bool zeroIsGain, bool zeroIsLoss)
{
    // The flags only settle a profit of exactly 0: green for the target row, red for the stop row,
    // black for the current one.
    if (profit > 0) return kProfitGreen;
    if (profit < 0) return kProfitRed;
    return zeroIsGain ? kProfitGreen : zeroIsLoss ? kProfitRed : kProfitBlack;
}

} // namespace

TProfitResults BuildProfitResults(const TProfitReading& reading, const TProfitQuote& quote,
                                  const TProfitPriceFormat& format)
{
    TProfitResults out;
    for (int& row : out.RowOfKey)
        row = -1;
    const TTrade& trade = reading.Trade;
    const bool extended = quote.Extended != 0;
    // All rows are made before any is filled, because cell() hands out pointers into the vector
    // that a later push_back could invalidate. Without a quote, keys 0, 2 and 5 take rows 0, 1 and
    // 2.
    for (int key = 0; key < kProfitRowKeys; ++key) {
        const bool needsQuote = key == 1 || key == 3 || key == 4;
        if ((needsQuote && !quote.Present) || (key >= 10 && !extended)) continue;
        out.RowOfKey[key] = static_cast<int>(out.Rows.size());
        out.Rows.push_back({key, {}, {}});
    }
    const auto cell = [&](int key) -> TProfitRow* {
        const int row = out.RowOfKey[key];
        return row >= 0 ? &out.Rows[static_cast<size_t>(row)] : nullptr;
    };
    const auto profitCells = [&](int key, float price, bool zeroIsGain, bool zeroIsLoss, bool colorZero) {
        TProfitRow* row = cell(key);
        if (!row) return;
        const float profit = trade.GetProfit(price);
        const COLORREF color =
            colorZero ? ProfitColor(profit, zeroIsGain, zeroIsLoss) : ProfitColor(profit, false, false);
        row->Dollar = {ProfitText("%0.2f", profit), color};
        row->Perc = {ProfitText("%0.2f%%", trade.GetPercentProfit(price) * 100), color};
    };

    const float avg = trade.Shares != 0 ? trade.Shares * trade.EntryPrice / trade.Shares : 0;
    cell(0)->Dollar.Text = ProfitText("%0.3f", avg);
    if (quote.Present) {
        cell(1)->Dollar.Text = format.Row(quote.Last);
        cell(3)->Dollar.Text = ProfitText("%0.3f", trade.Shares * quote.Last);
        profitCells(4, quote.Last, false, false, false);
    }
    cell(2)->Dollar.Text = ProfitText("%0.3f", reading.Invested);
    const float t = reading.TargetFraction, l = reading.LossFraction;
    // 100 shares at 50 with a commission of 10 and a target of 10% have t = 0.1 + 10 / 5000 =
    // 0.102: a long exit at 55.10, a short one at 44.90. A loss of 5% stops at 47.50 or 52.50.
    out.ExitPrice = trade.Short ? avg * (1 - t) : avg * (1 + t);
    out.StopPrice = trade.Short ? avg * (1 + l) : avg * (1 - l);
    profitCells(5, out.ExitPrice, true, false, true);
    profitCells(6, out.StopPrice, false, true, true);
    cell(8)->Dollar = {format.Row(out.ExitPrice), kProfitGreen};
    cell(9)->Dollar = {format.Row(out.StopPrice), kProfitRed};
    if (extended) {
        cell(11)->Dollar.Text = format.Row(quote.High52);
        cell(12)->Dollar.Text = format.Row(quote.Low52);
    }
    return out;
}
