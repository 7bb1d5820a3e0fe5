/*
 * Computes, stores, compares and sorts single transactions, and does the same arithmetic for
 * trades that pair an entry with an exit. MakeTradeFromTransaction turns a transaction into the
 * entry side of a trade, whose profit, return and holding time are then worked out on request from
 * its own fields. Transactions instead keep their total and average in fields, which
 * SortTransactions refreshes before it compares. Both types read their older layouts through
 * separate loaders, where the order of reads and the skipped byte counts are the file format
 * itself.
 */
#include "foundation/trading/TTransaction.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "foundation/base/EnumNames.h"
#include "foundation/base/NumberFormat.h"
#include "foundation/base/SafeArray.h"
#include "foundation/files/ArchiveReaders.h"
#include "foundation/files/ArchiveTag.h"
#include "foundation/files/FileHeader.h"
#include "foundation/time/MarketTimeFrame.h"
#include "foundation/time/TimeEx.h"

namespace {

constexpr int kThrow = 1;
const char* const kTransactionName = "TTransaction";
const char* const kTradeName = "TTrade";
constexpr char kTradeTag[] = "\nTr\n";
// Four characters and the terminating zero, which is stored too.
constexpr int kTradeTagLength = 5;
// Bars of a year of trading against its calendar days, for trades that carry only bar indices.
constexpr int kCalendarDaysPerYear = 365;
constexpr int kTradingDaysPerYear = 246;
constexpr int kSecondsPerDay = 86400;

bool IsClosingAction(int action)
{
    // These two actions bring money in, so charges reduce their total instead of raising it.
    return action == kActionSellLong || action == kActionCoverShort;
}

void RefuseStoring(CArchive& ar, const char* name)
{
    // The old layouts can only be read; an attempt to write one throws before any byte is written.
    if (ar.IsStoring()) AfxThrowArchiveException(CArchiveException::badClass, name);
}

// NaN sorts before every number, so the order stays strict and weak.
bool FloatLess(float a, float b)
{
    if (std::isnan(a)) return !std::isnan(b);
    if (std::isnan(b)) return false;
    return a < b;
}

__time64_t DayOf(CTime t)
{
    // Times within one day give the same value, which lets a sort by day treat them as equal.
    return GetPeriodBoundary(t, 1, 2).GetTime();
}

} // namespace

// ---- TTransaction ----------------------------------------------------------------------------

TTransaction::TTransaction() : Date(CTime::GetCurrentTime()) {}

float TTransaction::SignedTotal() const
{
    const float product = Shares * Price;
    const double charges = static_cast<double>(Commission) + static_cast<double>(Fees);
    // 100 shares at 10 with charges of 9.99 total 1009.99 for a buy and 990.01 for a sale.
    return IsClosingAction(Action) ? static_cast<float>(product - charges)
                                   : static_cast<float>(product + charges);
}

float TTransaction::CalcAvgSharePrice()
{
    // Avoids dividing by zero; Total is left as it was.
    if (Shares == 0) {
        AvgSharePrice = 0;
        return 0;
    }
    // Price is the whole amount of a dividend, not a price per share, so it is divided by the
    // shares and charges play no part.
    if (Action == kActionDividend) {
        AvgSharePrice = Price / Shares;
        return AvgSharePrice;
    }
    Total = SignedTotal();
    AvgSharePrice = Total / Shares;
    return AvgSharePrice;
}

float TTransaction::CalcTotal()
{
    if (Action == kActionDividend) return Price;
    Total = SignedTotal();
    return Total;
}

void TTransaction::ClearAsNoSignal()
{
    *this = TTransaction();
    Action = kActionNone;
    // The constructor dates a transaction now, so the date has to be cleared after the reset.
    Date = CTime();
}

void TTransaction::Serialize(CArchive& ar)
{
    int version = kTransactionVersion;
    if (ar.IsStoring()) {
        // BarIndex, Total and AvgSharePrice are not stored. Loading this version leaves them
        // untouched, so the two sums need calculating again afterwards.
        ar << version << Reference << SplitNewShares << SplitOldShares << Commission << Equity << Date << Fees
           << Shares << Price << TradePoint << Action;
        return;
    }
    SerializeRangedInt(ar, version, TRange<int>(1, kTransactionVersion), kThrow, kTransactionName);
    if (version < kTransactionVersion) {
        LoadOld(version, ar);
        return;
    }
    ar >> Reference >> SplitNewShares >> SplitOldShares >> Commission >> Equity >> Date >> Fees >> Shares >>
        Price >> TradePoint >> Action;
}

void TTransaction::LoadOld(int version, CArchive& ar)
{
    RefuseStoring(ar, kTransactionName);
    // Versions 1 to 3 store no trade point; version 4 overwrites this default.
    TradePoint = -1;
    switch (version) {
    case 1: LoadV1(ar); break;
    case 2: LoadV2(ar); break;
    case 3: LoadV3(ar); break;
    case 4: LoadV4(ar); break;
    default: break;
    }
}

// Versions 1 and 2 always load as a fresh Buy Long that takes the stored values only when the
// stored date is set.
void TTransaction::LoadV1(CArchive& ar)
{
    const float shares = ReadDoubleAsFloat(ar);
    const float price = ReadDoubleAsFloat(ar);
    const float commission = ReadDoubleAsFloat(ar);
    CTime date;
    ar >> date;
    // The unused tail has to be consumed, or the next record would be read from the wrong
    // position. Three doubles, an 8-byte date, these 16 bytes and the 4-byte version make up the
    // 52 bytes of kTransactionMinBytes.
    SkipArchiveBytes(ar, 8 + 4 + 4);
    TakeOldValues(shares, price, commission, 0, date);
}

void TTransaction::TakeOldValues(float shares, float price, float commission, float fees, CTime date)
{
    *this = TTransaction();
    // An unset date leaves a Buy Long without shares, dated now. The loaders have read the whole
    // record by then, so the archive position is right either way.
    if (date.GetTime() == 0) return;
    Shares = shares;
    Price = price;
    Commission = commission;
    Fees = fees;
    Date = date;
}

void TTransaction::LoadV2(CArchive& ar)
{
    const float shares = ReadDoubleAsFloat(ar);
    const float price = ReadDoubleAsFloat(ar);
    SkipArchiveBytes(ar, 8);
    const float commission = ReadDoubleAsFloat(ar);
    SkipArchiveBytes(ar, 8);
    const float fees = ReadDoubleAsFloat(ar);
    CTime date;
    ar >> date;
    SkipArchiveBytes(ar, 8 + 3 * 8 + 3 * 4);
    TakeOldValues(shares, price, commission, fees, date);
}

void TTransaction::LoadV3(CArchive& ar)
{
    ar >> Action >> Date;
    Shares = ReadDoubleAsFloat(ar);
    Price = ReadDoubleAsFloat(ar);
    Commission = ReadDoubleAsFloat(ar);
    Fees = ReadDoubleAsFloat(ar);
    CString ignored;
    // A string varies in length, so it must be read and dropped rather than skipped by a byte
    // count.
    ar >> ignored;
    ar >> SplitNewShares >> SplitOldShares;
    SkipArchiveBytes(ar, 8 + 8 + 4);
    ar >> Reference;
}

void TTransaction::LoadV4(CArchive& ar)
{
    ar >> Action >> Date;
    Shares = ReadDoubleAsFloat(ar);
    Price = ReadDoubleAsFloat(ar);
    Commission = ReadDoubleAsFloat(ar);
    Fees = ReadDoubleAsFloat(ar);
    ar >> SplitNewShares >> SplitOldShares;
    Equity = ReadDoubleAsFloat(ar);
    SkipArchiveBytes(ar, 8);
    ar >> TradePoint >> Reference;
}

// ---- TTrade ----------------------------------------------------------------------------------

void TTrade::Init(int isShort)
{
    *this = TTrade();
    Short = isShort;
}

bool TTransaction::SameAs(const TTransaction& o) const
{
    // The calculated Total and AvgSharePrice take part, so a transaction whose sums are not yet
    // worked out differs from its calculated twin.
    return Action == o.Action && TradePoint == o.TradePoint && Reference == o.Reference &&
           Shares == o.Shares && Price == o.Price && Equity == o.Equity && Commission == o.Commission &&
           Fees == o.Fees && Date == o.Date && SplitNewShares == o.SplitNewShares &&
           SplitOldShares == o.SplitOldShares && BarIndex == o.BarIndex && Total == o.Total &&
           AvgSharePrice == o.AvgSharePrice;
}

bool TTrade::SameAs(const TTrade& o) const
{
    return EntryDate == o.EntryDate && ExitDate == o.ExitDate && Reference == o.Reference &&
           EntryBar == o.EntryBar && ExitBar == o.ExitBar && Shares == o.Shares &&
           EntryPrice == o.EntryPrice && ExitPrice == o.ExitPrice && EntryCommission == o.EntryCommission &&
           ExitCommission == o.ExitCommission && EntryEquity == o.EntryEquity && ExitEquity == o.ExitEquity &&
           EntryPoint == o.EntryPoint && ExitPoint == o.ExitPoint && Short == o.Short;
}

float TTrade::GetProfit(float price) const
{
    if (Shares == 0 || EntryPrice == 0) return 0;
    // An open trade without a price to value it at has no profit yet.
    if (ExitPrice == 0 && price == -1.0f) return 0;
    // A stored exit price takes precedence over the caller's price. A short trade of 100 shares
    // entered at 20 and left at 18, with 5 commission each way, earns 2 x 100 - 10 = 190.
    const float value = ExitPrice != 0 ? ExitPrice : price;
    float difference = value - EntryPrice;
    if (Short) difference *= -1.0f;
    return difference * Shares - (ExitCommission + EntryCommission);
}

float TTrade::Invested() const
{
    const float cost = EntryPrice * Shares;
    // Opening a short brings money in, so its commission lowers the amount instead of adding to
    // it.
    return Short ? cost - EntryCommission : cost + EntryCommission;
}

float TTrade::GetPercentProfit(float price) const
{
    const float profit = GetProfit(price);
    if (profit == 0) return 0;
    const float invested = Invested();
    // Written as a negation so that NaN also ends here, along with zero and negative amounts.
    if (!(invested > 0)) return 0;
    // A fraction, not a percentage: a profit of 190 on 1995 invested gives about 0.095.
    return profit / invested;
}

float TTrade::GetCostPerShare(int withCommission) const
{
    if (Shares == 0) return 0;
    const float cost = Shares * EntryPrice;
    if (!withCommission) return cost / Shares;
    return (Short ? cost - EntryCommission : cost + EntryCommission) / Shares;
}

float TTrade::GetAnnualizedProfit(float price) const
{
    const float invested = Invested();
    const float endValue = invested + GetProfit(price);
    if (endValue == invested) return 0;
    const CTime endDate = ExitDate.GetTime() > 0 ? ExitDate : CTime::GetCurrentTime();
    const LONGLONG wholeDays = (endDate.GetTime() - EntryDate.GetTime()) / kSecondsPerDay;
    // The day count is capped at twice the whole days elapsed, so 10 days give a cap of 20. The
    // clamp turns an exit before the entry into 0 and keeps large spans within an int.
    const int cap = static_cast<int>(std::clamp<LONGLONG>(2 * wholeDays, 0, INT32_MAX));
    const int days = CountDaysSpanned(EntryDate, endDate, cap);
    return static_cast<float>(CalcAnnualizedReturn(invested, endValue, days, 0));
}

int TTrade::GetBarsHeld(CTime asOf) const
{
    if (ExitDate.GetTime() > 0) return CountDaysSpanned(EntryDate, ExitDate, -1);
    if (asOf.GetTime() > 0) return CountDaysSpanned(EntryDate, asOf, -1);
    // With no date to count to, bar indices are scaled from trading days to calendar days: 10 bars
    // become 3650 / 246, cut to 14. The product is formed in 64 bits so that it cannot overflow.
    return static_cast<int>(static_cast<LONGLONG>(ExitBar - EntryBar) * kCalendarDaysPerYear /
                            kTradingDaysPerYear);
}

int TTrade::GetIntervalBarsHeld(CTimeSpan interval, const char* symbol, CTime asOf) const
{
    if (interval.GetTotalSeconds() >= kSecondsPerDay) return GetBarsHeld(asOf);
    const CTime end = ExitDate.GetTime() > 0 ? ExitDate : asOf;
    // Without an end time there is nothing to count intervals over, so GetBarsHeld falls back to
    // the bar indices.
    if (end.GetTime() <= 0) return GetBarsHeld(asOf);
    return CountBarsBetween(EntryDate, end, symbol, interval, -1);
}

float TTrade::GetEntryTotal() const
{
    return Invested();
}

float TTrade::GetAvgSharePrice(BOOL withCommission) const
{
    if (Shares == 0) return 0;
    return (withCommission ? Invested() : EntryPrice * Shares) / Shares;
}

namespace {

// The fractional bar position of a time within the bar times (0 before the first bar).
double BarPosition(const __int64* times, int count, __int64 t)
{
    if (t <= times[0]) return 0;
    // Needs ascending times and a t no later than the last one, which GetPlotRange checks before
    // both calls; a later t would index past the array. The test above guarantees a previous bar.
    // For times 100, 200, 300 and t 250 the result is 1 + 50 / 100 = 1.5.
    const __int64* next = std::lower_bound(times, times + count, t);
    const int i = static_cast<int>(next - times);
    const __int64 span = times[i] - times[i - 1];
    return span > 0 ? (i - 1) + static_cast<double>(t - times[i - 1]) / static_cast<double>(span) : i;
}

} // namespace

BOOL TTrade::GetPlotRange(const __int64* times, int count, double left, double right, double offset,
                          int overhang, int* entryX, int* exitX) const
{
    if (!times || count < 2 || !entryX || !exitX) return FALSE;
    const __int64 entry = EntryDate.GetTime();
    const __int64 last = times[count - 1];
    if (entry <= 0 || entry > last) return FALSE;
    const __int64 exit = IsOpen() ? last : ExitDate.GetTime();
    if (exit < times[0]) return FALSE;
    // The bars span count - 1 gaps, and at least two bars keep the divisor above zero. Five bars
    // from pixel 0 to 400 lie 100 apart.
    const double step = (right - left) / (count - 1);
    double exitPosition = count - 1;
    double beyond = 0;
    if (exit <= last) {
        exitPosition = BarPosition(times, count, exit);
    } else {
        // Time past the last bar is scaled by the last gap. With a gap of 60 seconds and a step of
        // 100 pixels, an exit 30 seconds late lies 50 pixels out, or 20 if the overhang is 20.
        const __int64 barSpan = last - times[count - 2];
        beyond =
            barSpan > 0 ? static_cast<double>(exit - last) / static_cast<double>(barSpan) * step : overhang;
        beyond = std::min(beyond, static_cast<double>(overhang));
    }
    *entryX = static_cast<int>(left + BarPosition(times, count, entry) * step + offset);
    *exitX = static_cast<int>(left + exitPosition * step + beyond + offset);
    return TRUE;
}

BOOL TTrade::IsValid() const
{
    if (EntryDate.GetTime() <= 0) return FALSE;
    // Shares and entry price of -1 mark a pending signal, which is valid although IsCounted leaves
    // it out of sums.
    return EntryPrice > 0 || (Shares == -1.0f && EntryPrice == -1.0f) ? TRUE : FALSE;
}

void TTrade::Serialize(CArchive& ar)
{
    int version = kTradeVersion;
    SerializeSectionHeader(ar, version, TRange<int>(0, kTradeVersion), kTradeTag, kTradeTagLength,
                           kTradeName);
    if (ar.IsStoring()) {
        // Equities and trade points are not part of the record, so loading leaves them as they
        // were. The field order must match the read below.
        ar << Short << Reference << Shares << EntryBar << ExitBar << EntryDate << EntryCommission
           << EntryPrice << ExitDate << ExitCommission << ExitPrice;
        return;
    }
    if (version < kTradeVersion) {
        LoadV1nV2(ar);
        return;
    }
    ar >> Short >> Reference >> Shares >> EntryBar >> ExitBar >> EntryDate >> EntryCommission >> EntryPrice >>
        ExitDate >> ExitCommission >> ExitPrice;
}

void TTrade::LoadV1nV2(CArchive& ar)
{
    RefuseStoring(ar, "TTradeV1nV2");
    // The older layout puts the dates first, holds amounts and even the reference as doubles, and
    // ends with the direction.
    ar >> EntryDate >> ExitDate >> EntryBar >> ExitBar;
    Shares = ReadDoubleAsFloat(ar);
    EntryPrice = ReadDoubleAsFloat(ar);
    ExitPrice = ReadDoubleAsFloat(ar);
    EntryCommission = ReadDoubleAsFloat(ar);
    ExitCommission = ReadDoubleAsFloat(ar);
    Reference = ReadDoubleAsInt(ar);
    ar >> Short;
}

void MakeTradeFromTransaction(const TTransaction& t, TTrade& trade, int isShort)
{
    trade.Short = isShort;
    trade.Reference = t.Reference;
    trade.EntryEquity = t.Equity;
    // A trade has no separate field for fees, so they join the commission and reach the profit
    // that way.
    trade.EntryCommission = t.Commission + t.Fees;
    trade.EntryPrice = t.Price;
    trade.Shares = t.Shares;
    trade.EntryPoint = t.TradePoint;
    trade.EntryBar = t.BarIndex;
    // The exit fields are not touched; a reused trade needs Init first, or it keeps its old exit.
    trade.EntryDate = t.Date;
}

// ---- sorting ---------------------------------------------------------------------------------

bool CompareTransactions::operator()(const TTransaction& a, const TTransaction& b) const
{
    const bool up = Ascending == 1;
    // less(x, y) in the sort direction.
    auto ordered = [up](auto x, auto y, auto less) { return up ? less(x, y) : less(y, x); };
    auto plain = [](auto x, auto y) { return x < y; };
    switch (Key) {
    case 0: {
        const __time64_t da = ByDay ? DayOf(a.Date) : a.Date.GetTime();
        const __time64_t db = ByDay ? DayOf(b.Date) : b.Date.GetTime();
        if (da != db) return ordered(da, db, plain);
        // The tie-break follows the sort direction too: on equal dates a buy (0) precedes a sale
        // (1) when ascending and follows it when descending.
        return ordered(a.Action, b.Action, plain);
    }
    case 1:
        return ordered(GetTransactionTypeName(a.Action), GetTransactionTypeName(b.Action),
                       [](const CString& x, const CString& y) { return x.Compare(y) < 0; });
    case 2: return ordered(a.Shares, b.Shares, FloatLess);
    case 3: return ordered(a.Price, b.Price, FloatLess);
    case 4: return ordered(a.Commission + a.Fees, b.Commission + b.Fees, FloatLess);
    case 5: return ordered(a.Total, b.Total, FloatLess);
    case 6: return ordered(a.AvgSharePrice, b.AvgSharePrice, FloatLess);
    // All entries then count as equal, which is still a valid order.
    default: return false;
    }
}

BOOL SortTransactions(TTransaction* array, int count, int key, int ascending, int byDay)
{
    if (!array || count <= 0) return FALSE;
    for (int i = 0; i < count; ++i) {
        // Keys 5 and 6 compare stored fields, so these are refreshed first. Both calls are needed,
        // as the average returns early without shares and leaves Total alone. The sort is not
        // stable: entries with equal keys may change places.
        array[i].CalcAvgSharePrice();
        array[i].CalcTotal();
    }
    std::sort(array, array + count, CompareTransactions{key, ascending, byDay});
    return TRUE;
}

// ---- trade arrays ----------------------------------------------------------------------------

BOOL AllocTrades(TTrade*& p, int count)
{
    return SafeNewArray(p, count);
}

BOOL FreeTrades(TTrade*& p)
{
    return SafeDeleteArray(p);
}

BOOL ZeroTrades(TTrade* p, int count)
{
    return SafeZeroArray(p, count);
}

BOOL MoveTrades(TTrade* dst, const TTrade* src, int count)
{
    // Stops the build if a member such as a CString is added, which could not be moved as raw
    // bytes.
    static_assert(std::is_trivially_copyable_v<TTrade>, "moved as bytes");
    if (!dst || !src || count < 1) return FALSE;
    // The ranges may overlap, so entries can be shifted within one array; the caller ensures that
    // dst has room for count trades.
    std::memmove(static_cast<void*>(dst), static_cast<const void*>(src),
                 static_cast<size_t>(count) * sizeof(TTrade));
    return TRUE;
}
