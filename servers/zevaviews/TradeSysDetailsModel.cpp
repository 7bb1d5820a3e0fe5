/*
 * Turns trades and transactions into report cells of text, colour and weight, and puts trades into
 * the report's order. Nothing is kept between calls: each cell is built afresh from the record,
 * the column number and the format passed in. TransactionCell takes the running share count as an
 * argument, so AccumulateShares has to run first over the same transactions in the same order.
 * TradeCell values open trades with the price and time in TTradeValuation, while closed trades use
 * their stored exit.
 */
#include "servers/zevaviews/TradeSysDetailsModel.h"

#include <algorithm>
#include <utility>

#include "foundation/base/EnumNames.h"
#include "foundation/time/TimeEx.h"
#include "foundation/trading/TTransaction.h"

namespace {

// The value travels through a variable argument list as a double, so the format must hold exactly
// one floating-point conversion; "%i" here would be undefined behaviour.
CString Fixed(const char* format, double value)
{
    CString text;
    text.Format(format, value);
    return text;
}

// The pair compares by exit time first and by entry time on a tie. With now at 12:00, a trade
// closed at 11:00 comes before an open one, and two open trades fall back to their entry times.
std::pair<__time64_t, __time64_t> ExitKey(const TTrade& t, CTime now)
{
    const CTime exit = t.IsOpen() ? now : t.ExitDate;
    return {exit.GetTime(), t.EntryDate.GetTime()};
}

} // namespace

bool CompareTradeExits(const TTrade& a, const TTrade& b, CTime now)
{
    return ExitKey(a, now) < ExitKey(b, now);
}

void SortTradesByExit(TTrade* trades, int count, CTime now)
{
    // std::sort is not stable, so trades with the same exit and entry times may come out in either
    // order. The array is rearranged in place, which makes pointers or indexes taken before the
    // call refer to other trades afterwards.
    if (!trades || count < 2) return;
    std::sort(trades, trades + count,
              [now](const TTrade& a, const TTrade& b) { return CompareTradeExits(a, b, now); });
}

CString TDetailsFormat::Price(float price) const
{
    return formatPrice ? formatPrice(price) : Fixed("%0.4f", price);
}

CString TDetailsFormat::DateText(CTime time, int point) const
{
    CString text = FormatDate(time, 0);
    if (intraday) text += "  " + FormatTimeOfDay(time, 0, 0);
    return text + " @ " + GetTradePointName(point);
}

// The caller provides room for count values in shares. Buying 100, selling 40 and selling 70 short
// gives 100, 60 and -10, so a negative sum is a net short holding.
void AccumulateShares(const TTransaction* transactions, int count, float* shares)
{
    float sum = 0;
    for (int i = 0; i < count; ++i) {
        const TTransaction& t = transactions[i];
        if (t.Action == kActionBuyLong || t.Action == kActionCoverShort)
            sum += t.Shares;
        else if (t.Action == kActionSellLong || t.Action == kActionShortSell)
            sum -= t.Shares;
        shares[i] = sum;
    }
}

TDetailsCell TransactionCell(const TTransaction& t, float accumulatedShares, int column,
                             const TDetailsFormat& format)
{
    TDetailsCell cell;
    // Price and share count are tested separately because a row may have one without the other; a
    // column shows the dash when the value it depends on is not positive.
    const bool priced = t.Price > 0;
    const bool shares = t.Shares > 0;
    TTransaction copy = t; // the totals are worked out on a copy
    switch (column) {
    case 0:
        cell.text = format.DateText(t.Date, t.TradePoint);
        // Made by the stop loss.
        if (t.Reference == 1) cell.textColour = kDetailsRed;
        break;
    case 1:
        cell.text = GetTransactionTypeName(t.Action);
        cell.bold = true;
        cell.textColour =
            t.Action == kActionShortSell || t.Action == kActionCoverShort ? kDetailsRed : kDetailsGreen;
        break;
    case 2: cell.text = shares ? Fixed("%0.2f", t.Shares) : CString(kDetailsDash); break;
    case 3: cell.text = priced ? format.Price(t.Price) : CString(kDetailsDash); break;
    case 4: cell.text = Fixed("%0.2f", static_cast<float>(t.Commission + t.Fees)); break;
    case 5: cell.text = priced ? Fixed("%0.2f", copy.CalcTotal()) : CString(kDetailsDash); break;
    case 6: cell.text = priced ? Fixed("%0.4f", copy.CalcAvgSharePrice()) : CString(kDetailsDash); break;
    // The dash depends on this transaction's own shares, not on the sum: a row that moves no
    // shares shows a dash even while shares are held.
    case 7: cell.text = shares ? Fixed("%0.2f", accumulatedShares) : CString(kDetailsDash); break;
    case 8: cell.text = Fixed("%0.2f", t.Equity); break;
    default: break;
    }
    return cell;
}

namespace {

// Zero profit gets 0, which is also the default text colour of a cell, so breaking even looks like
// ordinary text.
COLORREF GainColour(float profit)
{
    return profit < 0 ? kDetailsRed : profit > 0 ? kDetailsGainGreen : 0;
}

// An open trade with nothing to value it by shows no gain.
bool Unvalued(const TTrade& t, const TTradeValuation& value)
{
    return t.IsOpen() && (!value.linked || !(value.currentPrice > 0));
}

CString ExitPriceText(const TTrade& t, const TDetailsFormat& format, const TTradeValuation& value,
                      TDetailsCell& cell)
{
    if (!(t.ExitPrice > 0)) return kDetailsDash;
    if (!t.IsOpen()) return format.Price(t.ExitPrice);
    if (!value.linked || !(value.currentPrice > 0)) return kDetailsDash;
    // Orange and bold mark a figure that comes from the current price rather than from the stored
    // trade; EquityText uses the same marking.
    cell.textColour = kDetailsOrange;
    cell.bold = true;
    return format.Price(value.currentPrice);
}

// The stored exit equity, else the equity the position would have at the current price.
CString EquityText(const TTrade& t, const TTradeValuation& value, TDetailsCell& cell)
{
    if (t.ExitEquity != 0 || !value.linked) return Fixed("%0.2f", t.ExitEquity);
    if (!(value.currentPrice > 0)) return kDetailsDash;
    // Example with 10 shares entered at 50, entry equity 1000, commission 5 and a current price of
    // 40: a long position gives 1000 - 500 - 5 + 400 = 895, a short one 1000 + 500 - 5 - 400 =
    // 1095.
    const float entryValue = t.Shares * t.EntryPrice;
    const float currentValue = t.Shares * value.currentPrice;
    // A short position gains what the price loses, as its gain cell shows.
    const float equity = t.Short == 1 ? t.EntryEquity + entryValue - t.EntryCommission - currentValue
                                      : t.EntryEquity - entryValue - t.EntryCommission + currentValue;
    cell.textColour = kDetailsOrange;
    cell.bold = true;
    return Fixed("%0.2f", equity);
}

} // namespace

TDetailsCell TradeCell(const TTrade& t, int column, const TDetailsFormat& format,
                       const TTradeValuation& value)
{
    TDetailsCell cell;
    const bool open = t.IsOpen() == TRUE;
    const bool shares = t.Shares > 0;
    const bool priced = t.EntryPrice > 0;
    // -1 stands for "no current price" in the three profit calls below. A linked investment priced
    // at 0 passes 0 instead, and Unvalued catches that case before a figure is written.
    const float valuation = open && value.linked ? value.currentPrice : -1.0f;
    const CTime asOf = open ? value.now : CTime();
    switch (column) {
    case 0: cell.text = format.DateText(t.EntryDate, t.EntryPoint); break;
    case 1:
        if (open) {
            cell.text = shares ? "Still Open" : "Future Trade";
            cell.textColour = kDetailsOrange;
            cell.bold = true;
        } else {
            cell.text = format.DateText(t.ExitDate, t.ExitPoint);
        }
        // Runs after both branches, so red replaces the orange of an open trade while its bold
        // stays.
        if (t.Reference == 1) cell.textColour = kDetailsRed;
        break;
    case 2:
        cell.text.Format("%i", format.intraday ? t.GetIntervalBarsHeld(value.barInterval, value.symbol, asOf)
                                               : t.GetBarsHeld(asOf));
        break;
    case 3:
        cell.text = t.Short == 1 ? "Short" : "Long";
        cell.bold = true;
        cell.textColour = t.Short == 1 ? kDetailsRed : kDetailsGreen;
        break;
    case 4: cell.text = shares ? Fixed("%0.4f", t.Shares) : CString(kDetailsDash); break;
    case 5: cell.text = priced ? format.Price(t.EntryPrice) : CString(kDetailsDash); break;
    case 6: cell.text = ExitPriceText(t, format, value, cell); break;
    case 7:
        cell.text = shares ? Fixed("%0.4f", static_cast<float>(t.EntryCommission + t.ExitCommission))
                           : CString(kDetailsDash);
        break;
    case 8: cell.text = priced ? Fixed("%0.4f", t.GetAvgSharePrice(TRUE)) : CString(kDetailsDash); break;
    case 9:
    case 10:
    // The three gain columns share one colour, taken from the profit amount, so amount, percentage
    // and annualized figure of a row agree in colour even though their numbers come from different
    // calls.
    case 11: {
        if (!shares) {
            cell.text = kDetailsDash;
            break;
        }
        const float profit = t.GetProfit(valuation);
        cell.textColour = GainColour(profit);
        if (Unvalued(t, value)) {
            cell.text = column == 9 ? "-" : kDetailsDash;
        } else if (column == 9) {
            cell.text = Fixed("%0.2f", profit);
        } else {
            const float share =
                column == 10 ? t.GetPercentProfit(valuation) : t.GetAnnualizedProfit(valuation);
            // The share is a fraction: 0.125 is written as "12.50%". The doubled percent sign is
            // needed to print one.
            cell.text = Fixed("%0.2f%%", 100.0 * share);
        }
        break;
    }
    case 12: cell.text = shares ? Fixed("%0.2f", t.GetEntryTotal()) : CString(kDetailsDash); break;
    case 13: cell.text = shares ? EquityText(t, value, cell) : CString(kDetailsDash); break;
    default: break;
    }
    return cell;
}
