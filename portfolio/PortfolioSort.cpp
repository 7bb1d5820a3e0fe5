// The sort order of the portfolio list's columns. Each investment's key is taken once, under its
// own locks, and the group's array is ordered by a stable sort over those keys: the comparison
// never reads an investment while the sort runs, and equal keys keep their order.
#include <algorithm>
#include <cmath>
#include <numeric>

#include "foundation/analysis/MathHelpers.h"
#include "foundation/base/NumberFormat.h"
#include "portfolio/PortfolioGroup.h"

namespace {

// Columns whose investments without a key go before the keyed ones when ascending.
bool NoKeyFirst(int column, int descending)
{
    // For column 16 ascending, an investment with no prior price comes first; descending, it comes
    // last. In other columns, such as 19, those without a key come last both ways.
    return descending != 1 && (column == 16 || column == 20 || column == 21);
}

// NaN becomes "no key". It is neither less nor greater than any number, so it would seem equal to
// all of them and break the consistent ordering that stable_sort requires.
TInvestmentSortKey Number(double value)
{
    TInvestmentSortKey key;
    if (std::isnan(value)) return key;
    key.KeyKind = TInvestmentSortKey::kNumber;
    key.Number = value;
    return key;
}

// Volumes and times stay integers, so large values are compared exactly instead of being rounded
// to a double.
TInvestmentSortKey Whole(long long value)
{
    TInvestmentSortKey key;
    key.KeyKind = TInvestmentSortKey::kWhole;
    key.Whole = value;
    return key;
}

TInvestmentSortKey Text(const CString& text)
{
    TInvestmentSortKey key;
    key.KeyKind = TInvestmentSortKey::kText;
    key.Text = text;
    return key;
}

// Today's gain of the holdings from the prior close, which it stores into PriorClose.
double TodaysGain(CZEVAPortfolioInvestment& inv, float priorClose, int holdsMode)
{
    // This write is why the investment is passed as non-const; the caller holds inv.Lock while it
    // happens.
    inv.PriorClose = priorClose;
    const float gain = inv.Transactions.GetDayGain(priorClose, inv.LastPrice, inv.QuoteTime.GetTime(), holdsMode);
    // Rounding to four decimals makes gains that differ only by float noise equal, so they keep
    // their present order.
    return RoundToDecimals(static_cast<double>(gain), 4);
}

// Works under ResultsLock and is called before GetInvestmentSortKey takes inv.Lock, so the two are
// not nested there.
TInvestmentSortKey PredictionKey(int column, int option, CZEVAPortfolioInvestment& inv)
{
    CSingleLock lock(&inv.ResultsLock, TRUE);
    const TPredSysResults& r = inv.PredSysResults;
    switch (column) {
    case 53: return Whole(r.StatInt);
    case 54: return Number(r.Stat1);
    case 59: return Whole(r.ResultTime.GetTime());
    case 60: return Whole(r.SpanA.GetTotalSeconds());
    case 58: {
        int direction = 0;
        double change = 0;
        // The direction is required by the call but not used; the sort goes by the change alone.
        inv.GetCurrentPrediction(option, &direction, &change);
        return Number(change);
    }
    default: { // 55, 56, 57: the horizons from the bar of the present time
        int index = 0;
        inv.LocatePredictionIndex(&index);
        // Column 55 is the present bar and 56 and 57 the next two, held within 0 to 14. With index
        // 13, column 57 gives 15 and is clamped to 14.
        const int bar = std::clamp(index + column - 55, 0, 14);
        float value = 0;
        // A bar without a prediction counts as 0, so it sorts between falls and rises rather than
        // with the investments that have no key.
        return Number(inv.GetPredictionAt(bar, &value) ? value : 0.0f);
    }
    }
}

} // namespace

// Sort and GetInvestmentSortKey both rely on this test, so a new column needs a wider range here
// as well as a case in the switch.
BOOL IsSortableColumn(int column)
{
    if (column < 3 || column > 68) return FALSE;
    return column == 5 || column == 14 ? FALSE : TRUE;
}

// Returns an empty key when the column cannot be sorted or the value cannot be computed, for
// example when a divisor is 0. Within one column every non-empty key has the same kind, which
// InvestmentSortKeyLess depends on.
TInvestmentSortKey GetInvestmentSortKey(int column, int option, CZEVAPortfolioInvestment& inv)
{
    if (!IsSortableColumn(column)) return {};
    if (column >= 53 && column <= 60) return PredictionKey(column, option, inv);
    if (column >= 61 && column <= 66) {
        const TTradeSysSortKey key = ReadTradeSysSortKey(column, &inv);
        return column == 61 ? Text(key.text) : Number(key.value);
    }

    CSingleLock lock(&inv.Lock, TRUE);
    // The prior close is derived, not read: a last price of 50 with a net change of 2 gives 48,
    // and column 16 then sorts by 2 / 48, about 0.042.
    const float prior = inv.LastPrice - inv.NetChange;
    TTransactionsGroup& t = inv.Transactions;
    const float shares = t.GetSharesHeld();
    // Passed to the transaction totals as their mode: 1 while shares are held, 0 when the position
    // is zero.
    const int holds = shares != 0 ? 1 : 0;
    if (inv.PercentChange == 0 && inv.NetChange != 0) inv.GetPercentChange();
    const float low = inv.Low, high = inv.High;
    switch (column) {
    case 3: return Text(inv.Symbol);
    case 4: return Text(inv.Name);
    case 6: return Number(inv.LastPrice);
    case 7: return Number(inv.LastChange);
    case 8: return Number(inv.QuoteTime.GetTotalSeconds());
    case 9: return Number(inv.BidPrice);
    case 10: return Number(inv.AskPrice);
    case 11: return Whole(inv.BidSize);
    case 12: return Whole(inv.AskSize);
    case 13: return Whole(inv.TradeVolume);
    case 15: return Number(inv.NetChange);
    case 16: return prior == 0 ? TInvestmentSortKey{} : Number(inv.NetChange / prior);
    case 17: return Number(low);
    case 18: return Number(high);
    // A low or high of 0 means there is no day range to place the price in, so there is no key.
    case 19: return low == 0 || high == 0 ? TInvestmentSortKey{} : Number(ScaleToRange(inv.LastPrice, low, high, -100, 100));
    case 20: return low == 0 || high == 0 ? TInvestmentSortKey{} : Number(high - low);
    case 21: return prior == 0 ? TInvestmentSortKey{} : Number((high - low) / prior);
    case 22: return Number(inv.Open);
    case 23: return Number(prior);
    case 24: return Whole(inv.Volume);
    case 25: return Number(inv.GetEstVolumeRatio());
    case 26: return Number(inv.RealTimeNetSignal);
    // The levels run from the farthest below to the farthest above: columns 27, 28, 29 take
    // Below[2], [1], [0], and columns 30, 31, 32 take Above[0], [1], [2].
    case 27: case 28: case 29: return Number(inv.Levels.Below[29 - column]);
    case 30: case 31: case 32: return Number(inv.Levels.Above[column - 30]);
    case 33: return Whole(inv.AvgVolume);
    case 34: return Number(inv.Week52Low);
    case 35: return Number(inv.Week52High);
    case 36:
        // Unlike column 19, a missing 52-week range gives a real key at the bottom of the scale,
        // so these rows come last when descending and are compared as numbers.
        if (inv.Week52Low == 0 || inv.Week52High == 0) return Number(-100);
        return Number(ScaleToRange(inv.LastPrice, inv.Week52Low, inv.Week52High, -100, 100));
    case 37: return Number(inv.Dividend);
    case 38: return Number(inv.Earnings);
    case 39: return Number(inv.EstEarnings);
    case 40: return Number(inv.PERatio);
    case 41: return Number(inv.MarketCap);
    case 42: return Number(inv.Yield);
    case 43: return Number(inv.Beta);
    case 44: return Number(shares);
    case 45: return Number(t.GetAvgCostPerShare(holds));
    case 46: return Number(t.GetCostBasis(holds));
    case 47: return Number(t.GetTotalCommissions(holds));
    case 48: return Number(t.GetMarketValue(inv.LastPrice, holds));
    case 49: return Number(TodaysGain(inv, prior, holds));
    case 50: {
        // Computed before the zero test, so PriorClose is stored in either case. A gain of 100 on
        // 50 shares with a prior close of 40 gives 100 / 50 / 40 = 0.05.
        const double gain = TodaysGain(inv, prior, holds);
        return Number(prior == 0 || shares == 0 ? 0.0 : gain / shares / prior);
    }
    case 51: return Number(t.GetGain(inv.LastPrice, holds));
    case 52: return Number(t.GetPercentGain(inv.LastPrice, holds));
    case 67: return Text(inv.PredictionFile);
    case 68: return Text(inv.DataLocation);
    default: return {};
    }
}

// A strict "goes before" test: two equal keys, or two missing ones, give false both ways round,
// which is what lets the stable sort keep their order.
bool InvestmentSortKeyLess(int column, int descending, const TInvestmentSortKey& a, const TInvestmentSortKey& b)
{
    const bool aNone = a.KeyKind == TInvestmentSortKey::kNone;
    const bool bNone = b.KeyKind == TInvestmentSortKey::kNone;
    if (aNone || bNone) {
        if (aNone == bNone) return false;
        return NoKeyFirst(column, descending) ? aNone : bNone;
    }
    int cmp = 0;
    // Only a's kind is looked at, so both keys must come from the same column.
    switch (a.KeyKind) {
    case TInvestmentSortKey::kText: cmp = a.Text.Compare(b.Text); break;
    case TInvestmentSortKey::kWhole: cmp = a.Whole < b.Whole ? -1 : a.Whole > b.Whole ? 1 : 0; break;
    default: cmp = a.Number < b.Number ? -1 : a.Number > b.Number ? 1 : 0; break;
    }
    // Descending turns the comparison round instead of negating the result; negating would make
    // equal keys count as "before" each other.
    return descending == 1 ? cmp > 0 : cmp < 0;
}

// The group's Lock is held throughout and each investment's locks are taken inside it, so code
// that needs both should take the group's first. With fewer than two investments nothing changes,
// Position included.
void CPortfolioGroup::Sort(int column, int descending, int option)
{
    CSingleLock lock(&Lock, TRUE);
    if (InvestmentCount < 2 || !IsSortableColumn(column)) return;
    const size_t n = static_cast<size_t>(InvestmentCount);
    std::vector<TInvestmentSortKey> keys(n);
    for (size_t i = 0; i < n; ++i) keys[i] = GetInvestmentSortKey(column, option, *Investments[i]);
    // Indices are sorted instead of the investments, so each one still leads to its key. Ascending
    // keys 5, 2, 9 give the order 1, 0, 2.
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return InvestmentSortKeyLess(column, descending, keys[a], keys[b]); });
    // The new order is gathered in a separate array, because writing straight into Investments
    // would overwrite pointers that are still to be moved.
    std::vector<CZEVAPortfolioInvestment*> sorted(n);
    for (size_t i = 0; i < n; ++i) sorted[i] = Investments[order[i]];
    for (size_t i = 0; i < n; ++i) {
        Investments[i] = sorted[i];
        // Position must equal the array index, so it is rewritten for every investment, moved or
        // not.
        Investments[i]->Position = static_cast<int>(i);
    }
}
