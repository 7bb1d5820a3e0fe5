// The operations the trade simulation performs on its two records: the run's prices, equity
// curve and pending order on TProfitAndLoss, and the first-in, first-out position list of a
// TTransactionsGroup.
#include <algorithm>
#include <climits>
#include <cmath>

#include "foundation/base/SafeArray.h"
#include "foundation/market/SymbolRules.h"
#include "foundation/trading/TProfitAndLoss.h"
#include "foundation/trading/TTradeSysParams.h"
#include "foundation/trading/TTransactionsGroup.h"

namespace {

constexpr int64_t kOneDay = 86400;
// Price type 13 follows the types 0 to 12 handled in GetPriceByType.
constexpr int kStopLossPoint = 13;
constexpr float kMinVolumeShare = 0.1f;
constexpr float kMaxVolumeShare = 0.999f;
// A position takes three floats in the table: shares, price and commission. Shares are negative
// for a short, and a share count of zero marks the end of the list.
constexpr int kPositionWidth = 3;
constexpr int kPositionGrowth = 30;

// A missing series or a bar out of range reads as 0, which GetPriceByType then reports as no
// price.
float At(const float* series, int bar, int count)
{
    return series && bar >= 0 && bar < count ? series[bar] : 0.0f;
}

// The -1 for an unknown action makes GetActionPrice go straight to the close.
int TradePointOf(const TTradeSysParams& p, int action)
{
    switch (action) {
    case kActionBuyLong: return p.BuyPoint;
    case kActionSellLong: return p.SellPoint;
    case kActionShortSell: return p.ShortPoint;
    case kActionCoverShort: return p.CoverPoint;
    default: return -1;
    }
}

} // namespace

// ---- TProfitAndLoss --------------------------------------------------------------------------

void TProfitAndLoss::SetPriceData(const __time64_t* dates, const float* close, const float* open,
                                  const float* high, const float* low, const float* volume, int count)
{
    CSingleLock lock(&m_Lock, TRUE);
    // Just the pointers are kept, so the caller's arrays must stay valid as long as this object
    // reads them.
    PricesSet = dates;
    Prices = close;
    OpenPrices = open;
    HighPrices = high;
    LowPrices = low;
    Volumes = volume;
    PriceCount = std::max(count, 0);
    if (!dates) return;
    TestStart = PriceCount > 0 ? CTime(dates[0]) : CTime();
    // Bars are dropped from the end while their date is zero, negative or more than a day ahead of
    // the clock. The later bounds checks use the shortened PriceCount, so dropped bars can no
    // longer be read.
    const __time64_t latest = CTime::GetCurrentTime().GetTime() + kOneDay;
    while (PriceCount > 0) {
        const __time64_t last = dates[PriceCount - 1];
        if (last > 0 && last <= latest) break;
        --PriceCount;
    }
    TestEnd = PriceCount > 0 ? CTime(dates[PriceCount - 1]) : CTime();
}

float TProfitAndLoss::GetClose(int bar) const
{
    return At(Prices, bar, PriceCount);
}

// The close stands in when there is no high series at all; a zero inside an existing series is
// returned as it is.
float TProfitAndLoss::GetHigh(int bar) const
{
    return HighPrices ? At(HighPrices, bar, PriceCount) : GetClose(bar);
}

float TProfitAndLoss::GetLow(int bar) const
{
    return LowPrices ? At(LowPrices, bar, PriceCount) : GetClose(bar);
}

BOOL TProfitAndLoss::GetPriceByType(int type, int bar, float* price) const
{
    if (!price) return FALSE;
    const float o = At(OpenPrices, bar, PriceCount);
    const float c = At(Prices, bar, PriceCount);
    const float h = At(HighPrices, bar, PriceCount);
    const float l = At(LowPrices, bar, PriceCount);
    const bool hasO = OpenPrices != nullptr;
    const bool hasC = Prices != nullptr;
    const bool hasH = HighPrices != nullptr;
    const bool hasL = LowPrices != nullptr;
    float value = 0;
    switch (type) {
    case 0: value = o; break;
    case 1: value = c; break;
    case 2: value = h; break;
    case 3: value = l; break;
    // An average needs all of its series, otherwise it is 0 and the call returns FALSE. With high
    // 12, low 9 and close 10.5, type 10 gives 31.5 / 3 = 10.5.
    case 4: value = hasO && hasC ? (o + c) / 2 : 0; break;
    case 5: value = hasO && hasL ? (o + l) / 2 : 0; break;
    case 6: value = hasC && hasL ? (c + l) / 2 : 0; break;
    case 7: value = hasH && hasL ? (h + l) / 2 : 0; break;
    case 8: value = hasH && hasO ? (h + o) / 2 : 0; break;
    case 9: value = hasH && hasC ? (h + c) / 2 : 0; break;
    case 10: value = hasH && hasL && hasC ? (h + l + c) / 3 : 0; break;
    case 11: value = hasH && hasL && hasO ? (h + l + o) / 3 : 0; break;
    case 12: value = hasH && hasL && hasC && hasO ? (h + l + c + o) / 4 : 0; break;
    case kStopLossPoint: value = hasO ? o : c; break;
    default: break;
    }
    *price = value;
    return value > 0 ? TRUE : FALSE;
}

BOOL TProfitAndLoss::GetActionPrice(int action, int bar, float* price) const
{
    if (!price || !Prices || bar < 0 || bar >= PriceCount) return FALSE;
    // Without parameters the open is used. If the chosen price is not above zero, the close of the
    // bar is returned instead.
    const int point = Params ? TradePointOf(*Params, action) : 0;
    float chosen = 0;
    if (point >= 0 && GetPriceByType(point, bar, &chosen)) {
        *price = chosen;
        return TRUE;
    }
    *price = Prices[bar];
    return TRUE;
}

// Cuts an order to a share of the bar's volume and keeps its sign. With volume 1005 and a share of
// 0.1 the cap is 100, so 250 becomes 100 and -250 becomes -100. A very small volume can give a cap
// of 0, while a volume of exactly 0 sets no limit.
BOOL TProfitAndLoss::LimitByVolume(int bar, int* shares, BOOL longSide) const
{
    if (!Params || !shares || bar < 0 || bar >= PriceCount) return FALSE;
    if (Params->UnlimitedVol == 1 || !Volumes || *shares == 0) return TRUE;
    const float share =
        std::clamp(static_cast<float>(longSide ? Params->LongVolThresh : Params->ShortVolThresh),
                   kMinVolumeShare, kMaxVolumeShare);
    const double volume = Volumes[bar];
    if (volume == 0) return TRUE;
    // Holding the product at INT_MAX keeps the cast to int below in range.
    const double limit =
        std::min(std::trunc(volume * static_cast<double>(share)), static_cast<double>(INT_MAX));
    // Written as a negation so that a NaN volume, which fails every comparison, leaves the order
    // as it is, like a negative one.
    if (!(limit >= 0)) return TRUE;
    const int cap = static_cast<int>(limit);
    *shares = *shares > 0 ? std::min(*shares, cap) : std::max(*shares, -cap);
    return TRUE;
}

BOOL TProfitAndLoss::AlignToBarCount()
{
    CSingleLock lock(&m_Lock, TRUE);
    // The run covers the last TotalBars prices. With 300 prices and 250 bars the pointers move on
    // by 50, so bar 0 of the run is old bar 50. More bars than prices, or no bars, clears the
    // prices.
    const int offset = PriceCount - TotalBars;
    if (offset < 0 || offset >= PriceCount) {
        ClearPrices();
        return FALSE;
    }
    if (offset == 0) return TRUE;
    auto shift = [offset](const float*& p) {
        if (p) p += offset;
    };
    shift(Prices);
    shift(OpenPrices);
    shift(HighPrices);
    shift(LowPrices);
    shift(Volumes);
    if (PricesSet) {
        PricesSet += offset;
        TestStart = CTime(PricesSet[0]);
    }
    PriceCount = TotalBars;
    return TotalBars > 0 ? TRUE : FALSE;
}

// A start of 0 takes TestStart, so the prices must be set, and aligned if needed, before this
// call.
BOOL TProfitAndLoss::InitEquityCurve(int count, int64_t start)
{
    EquityCount = count;
    return AllocEquityCurve(count, start != 0 ? start : TestStart.GetTime(), 1);
}

BOOL TProfitAndLoss::SetEquityPoint(int bar, float value)
{
    if (!EquityCurve || bar < 0 || bar >= EquityCapacity) return FALSE;
    EquityCurve[bar] = value;
    return TRUE;
}

void TProfitAndLoss::SetFinalSignal(float commission)
{
    const int action = GetCurrentAction();
    if (action >= kActionBuyLong && action <= kActionCoverShort) {
        LastSignal.Action = action;
        LastSignal.TradePoint = Params ? TradePointOf(*Params, action) : 0;
    } else {
        LastSignal.Action = kActionNone;
        LastSignal.TradePoint = -1;
    }
    LastSignal.Reference = 0;
    LastSignal.Shares = -1.0f;
    LastSignal.Price = -1.0f;
    LastSignal.Equity = EndingEquity;
    LastSignal.Commission = commission;
    // Bars of the run are numbered from 0, so TotalBars is the bar after the last one and the
    // signal is dated there.
    LastSignal.Date = GetNextBarDate(TotalBars);
    LastSignal.BarIndex = TotalBars;
}

CTime TProfitAndLoss::GetNextBarDate(int bar) const
{
    if (!PricesSet || bar < 1) return CTime(PricesSet && bar == 0 && PriceCount > 0 ? PricesSet[0] : 0);
    if (bar < PriceCount) return CTime(PricesSet[bar]);
    // Just one bar past the data can be projected. With 250 prices, bar 249 has a stored date, 250
    // is worked out from the last one, and 251 gives an empty time.
    if (bar - 1 >= PriceCount) return CTime();
    const CTimeSpan interval = GetBarInterval();
    CMarketTimeFrame frame(CTimeEx(CTime(PricesSet[bar - 1])), interval);
    const int type = Params ? Params->SecurityType : 0;
    frame.m_bFuturesForex = IsFutureOrForexType(type);
    // Daily bars, and futures and forex at any interval, step one way; other intervals go through
    // GetNextBarTime.
    if (interval.GetTotalSeconds() == kOneDay || IsFutureOrForexType(type)) return StepToNextBarTime(&frame);
    return GetNextBarTime(&frame);
}

CTimeSpan TProfitAndLoss::GetBarInterval() const
{
    if (!PricesSet || PriceCount < 2) return CTimeSpan(kOneDay);
    return EstimateBarInterval(PricesSet, PriceCount);
}

// ---- TTransactionsGroup: positions -----------------------------------------------------------

void TTransactionsGroup::AddPosition(float shares, float price, float commission)
{
    // ReplayPositions calls this while its callers already hold m_Lock, so the lock must be one
    // the same thread can take again.
    CSingleLock lock(&m_Lock, TRUE);
    const int capacity = GetPositionCapacity();
    int slot = 0;
    while (slot < capacity && PositionAt(slot)[0] != 0)
        ++slot;
    if (slot == capacity) {
        float* grown = nullptr;
        // Tested before the multiplication so that the new element count cannot overflow an int.
        if (capacity > INT_MAX / kPositionWidth - kPositionGrowth ||
            !SafeAllocArray(grown, (capacity + kPositionGrowth) * kPositionWidth))
            return;
        if (Table) std::copy(Table, Table + capacity * kPositionWidth, grown);
        SafeDeleteArray(Table);
        Table = grown;
        TableCount = capacity + kPositionGrowth;
    }
    float* p = PositionAt(slot);
    p[0] = shares;
    p[1] = price;
    p[2] = commission;
}

// Slot i must be in use and the caller must hold the lock. Later entries move down one place,
// which keeps them oldest first, and the freed last slot is zeroed to end the list.
void TTransactionsGroup::RemovePosition(int i)
{
    const int capacity = GetPositionCapacity();
    int used = i;
    while (used < capacity && PositionAt(used)[0] != 0)
        ++used;
    std::copy(PositionAt(i + 1), PositionAt(used), PositionAt(i));
    std::fill(PositionAt(used - 1), PositionAt(used), 0.0f);
}

// Closes the oldest positions first: a negative q sells longs, a positive q covers shorts, and
// positions on the other side are passed over. With longs of 100 and 50, q = -120 removes the
// first, leaves q = -20 and cuts the second to 30. Any quantity left at the end is dropped.
void TTransactionsGroup::ReducePositions(float q)
{
    CSingleLock lock(&m_Lock, TRUE);
    const int capacity = GetPositionCapacity();
    int i = 0;
    while (i < capacity && q != 0) {
        float* p = PositionAt(i);
        if (p[0] == 0) break;
        if (q < 0 && p[0] > 0) {
            if (-q < p[0]) {
                p[0] += q;
                p[2] = 0;
                q = 0;
            } else {
                q += p[0];
                RemovePosition(i);
            }
            // The index stays put because a removal has moved the next position into slot i.
            continue;
        }
        if (q > 0 && p[0] < 0) {
            if (-p[0] <= q) {
                q += p[0];
                RemovePosition(i);
            } else {
                p[0] += q;
                p[2] = 0;
                q = 0;
            }
            continue;
        }
        ++i;
    }
}

void TTransactionsGroup::ReplayPositions(BOOL withShorts)
{
    // The table is about to change, possibly to one without shorts, so the kept open-position
    // count no longer holds.
    SummaryState1 = 0;
    if (Table) std::fill(Table, Table + GetPositionCapacity() * kPositionWidth, 0.0f);
    for (int i = 0; i < TransactionCount; ++i) {
        const TTransaction& t = Transactions[i];
        switch (t.Action) {
        case kActionBuyLong: AddPosition(t.Shares, t.Price, t.Commission); break;
        case kActionSellLong: ReducePositions(-t.Shares); break;
        case kActionShortSell:
            if (withShorts) AddPosition(-t.Shares, t.Price, t.Commission);
            break;
        case kActionCoverShort:
            if (withShorts) ReducePositions(t.Shares);
            break;
        default: break;
        }
    }
}

void TTransactionsGroup::RebuildPositions()
{
    CSingleLock lock(&m_Lock, TRUE);
    ReplayPositions(TRUE);
}

int TTransactionsGroup::GetOpenPositionCount()
{
    CSingleLock lock(&m_Lock, TRUE);
    if (!SummaryState1) {
        ReplayPositions(TRUE);
        const int capacity = GetPositionCapacity();
        int used = 0;
        while (used < capacity && PositionAt(used)[0] != 0)
            ++used;
        Reserved23A = used;
        // Set after the replay, which clears this flag itself.
        SummaryState1 = 1;
    }
    return Reserved23A;
}

int TTransactionsGroup::GetOpenTradeCount()
{
    CSingleLock lock(&m_Lock, TRUE);
    if (!SummaryState2) {
        EnsureTrades();
        int open = 0;
        for (int i = 0; i < TradeCount; ++i)
            if (Trades[i].IsOpen()) ++open;
        Reserved23B = open;
        SummaryState2 = 1;
    }
    return Reserved23B;
}

float TTransactionsGroup::GetAvgCost(int mode, BOOL withCommission)
{
    CSingleLock lock(&m_Lock, TRUE);
    if (TransactionCount <= 0) return 0;
    const int m = ModeIndex(mode);
    if (PerModeValue5Valid[m]) return PerModeValue5[m];
    // Shorts take part just in mode 1. The table is left in that state, and the cleared flag makes
    // GetOpenPositionCount replay in full next time.
    ReplayPositions(mode == 1);
    double cost = 0;
    double count = 0;
    const int capacity = GetPositionCapacity();
    for (int i = 0; i < capacity && PositionAt(i)[0] != 0; ++i) {
        const float* p = PositionAt(i);
        // Shares carry their sign, so a short of 100 at 50 gives -5000 / -100 = 50. Longs of 100
        // at 10 and 50 at 13 give 1650 / 150 = 11.
        cost += static_cast<double>(p[0]) * p[1] + (withCommission == 1 ? p[2] : 0.0f);
        count += p[0];
    }
    // A share total of zero comes from an empty list or from longs and shorts that cancel out.
    PerModeValue5[m] = count == 0 ? 0.0f : static_cast<float>(cost / count);
    PerModeValue5Valid[m] = 1;
    return PerModeValue5[m];
}

// Searches backwards for a buy or short sale. Exits are skipped, not matched, so the entry found
// may already be closed.
BOOL TTransactionsGroup::GetLastEntryTransaction(TTransaction* out)
{
    CSingleLock lock(&m_Lock, TRUE);
    for (int i = TransactionCount - 1; i >= 0; --i) {
        const int action = Transactions[i].Action;
        if (action != kActionBuyLong && action != kActionShortSell) continue;
        if (out) *out = Transactions[i];
        return TRUE;
    }
    return FALSE;
}

// With one position allowed, the last entry's own price is the answer; otherwise it is the average
// over open longs and shorts, without commission.
float TTransactionsGroup::GetEntryPrice(const TTradeSysParams* params)
{
    TTransaction entry;
    if (params && params->MaxOpenPos == 1 && GetLastEntryTransaction(&entry)) return entry.Price;
    return GetAvgCost(1, FALSE);
}

BOOL TTransactionsGroup::IsBelowMaxOpenPositions(const TTradeSysParams* params)
{
    // Without parameters one position is allowed, and -1 means no limit.
    const int most = params ? params->MaxOpenPos : 1;
    if (most == -1) return TRUE;
    return GetOpenPositionCount() < most ? TRUE : FALSE;
}
