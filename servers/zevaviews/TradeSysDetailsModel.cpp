#include "servers/zevaviews/TradeSysDetailsModel.h"

#include <algorithm>
#include <utility>

#include "foundation/base/EnumNames.h"
#include "foundation/time/TimeEx.h"
#include "foundation/trading/TTransaction.h"

namespace {

CString Fixed(const char* format, double value)
{
    CString text;
    text.Format(format, value);
    return text;
}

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
    if (!trades || count < 2) return;
    std::sort(trades, trades + count, [now](const TTrade& a, const TTrade& b) { return CompareTradeExits(a, b, now); });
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

void AccumulateShares(const TTransaction* transactions, int count, float* shares)
{
    float sum = 0;
    for (int i = 0; i < count; ++i) {
        const TTransaction& t = transactions[i];
        if (t.Action == kActionBuyLong || t.Action == kActionCoverShort) sum += t.Shares;
        else if (t.Action == kActionSellLong || t.Action == kActionShortSell) sum -= t.Shares;
        shares[i] = sum;
    }
}

TDetailsCell TransactionCell(const TTransaction& t, float accumulatedShares, int column,
                             const TDetailsFormat& format)
{
    TDetailsCell cell;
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
    case 7: cell.text = shares ? Fixed("%0.2f", accumulatedShares) : CString(kDetailsDash); break;
    case 8: cell.text = Fixed("%0.2f", t.Equity); break;
    default: break;
    }
    return cell;
}
