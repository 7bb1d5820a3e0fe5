/*
 * Holds what trade signals share: results per P&L type, thresholds, ranks, the per-bar signal and
 * value arrays, and the steps of a profit computation. InitializeBase binds the signal to a data
 * set it points to but does not own. For a computation, PrepareSimulator supplies the group and
 * FillRecord loads the record with prices, signals and thresholds; RunSimulation then needs both,
 * and FinishComputation takes the figures from the record after a successful run. The arrays may
 * be shorter than a range, so m_ArrayCapacity is checked before they are read.
 */
#include "servers/cuewright/TradeSignalBaseImp.h"

#include <algorithm>

#include "foundation/market/SymbolRules.h"
#include "platform/core/Bstr.h"

namespace {

// Rank types reset by ResetBase.
constexpr int kResetRanks[] = {0, 1, 2, 4};
// Entries added beyond the count asked for, so that a few more bars do not force a new allocation.
constexpr int kArraySpare = 30;
constexpr int kOpenCheckSamples = 10;
constexpr int kRuleModeSignals = 2;
constexpr int kSymbolDecimalsLength = 4;
constexpr int kSecurityTypeFuture = 3;

int PnLIndex(int type)
{
    // Types 1 to 3 have their own slot; any other type is stored in slot 0.
    return type >= 1 && type <= 3 ? type : 0;
}

// Every sampled bar's open equals its close: the file has no real opening prices.
bool OpensAreCloses(const float* open, const float* close, int bars)
{
    // 250 bars give a step of 25 and 10 samples; 7 bars give a step of 1 and all are read. bars
    // must be positive, or this divides by zero; InitializeBase returns earlier for an empty
    // series.
    const int step = bars / std::min(bars, kOpenCheckSamples);
    for (int i = 0; i < bars; i += step)
        if (open[i] != close[i]) return false;
    return true;
}

} // namespace

int ThresholdRuleSignal(TRuleState& s, float v, int posAllowed, float tL, float sL, float tS, float cover)
{
    if (posAllowed == 1) {
        if (v <= -tS) return s.Last = kRuleEnterShort;
        if (v >= cover) return s.Last = kRuleLeaveShort;
        return s.Last == kRuleLeaveShort ? kRuleLeaveShort : kRuleNoChange;
    }
    if (posAllowed == 2) {
        // An open long must be left before a short can start. With thresholds of 0.25, two values
        // of -0.3 in a row give leave long, then enter short.
        if (s.Long) {
            if (v >= tL) return kRuleEnterLong;
            if (v <= -sL) {
                s.Long = FALSE;
                return s.Last = kRuleLeaveLong;
            }
            return kRuleNoChange;
        }
        if (s.Short) {
            if (v <= -tS) return kRuleEnterShort;
            if (v >= cover) {
                s.Short = FALSE;
                return s.Last = kRuleLeaveShort;
            }
            return kRuleNoChange;
        }
        if (v >= tL) {
            s.Long = TRUE;
            return kRuleEnterLong;
        }
        if (v <= -tS) {
            s.Short = TRUE;
            return kRuleEnterShort;
        }
        // Flat between the thresholds: entries on both sides are not kept in Last, so this repeats
        // the latest leave signal, or the state's starting value before the first one.
        return s.Last;
    }
    if (v >= tL) return s.Last = kRuleEnterLong;
    if (v <= -sL) return s.Last = kRuleLeaveLong;
    return s.Last == kRuleLeaveLong ? kRuleLeaveLong : kRuleNoChange;
}

CTradeSignalBaseImp::CTradeSignalBaseImp()
{
    // -1 marks a rank not yet given, as ranks start at 0.
    m_Ranks.fill(-1);
    for (int i = 0; i < kPnLTypeCount; ++i)
        m_LastRequests[i] = TComputeProfitParams(i);
}

// Takes over the other signal completely, its data binding and bar date included. The delegated
// constructor first puts the members in their starting state.
CTradeSignalBaseImp::CTradeSignalBaseImp(const CTradeSignalBaseImp& other) : CTradeSignalBaseImp()
{
    m_CoInit.Initialize();
    CSingleLock lock(&m_Lock, TRUE);
    CSingleLock otherLock(&other.m_Lock, TRUE);
    CopyFiguresFrom(other);
    m_Computed = other.m_Computed;
    m_LastBarDate = other.m_LastBarDate;
    m_Params = other.m_Params;
    m_BaseData = other.m_BaseData;
    // The capacity includes the spare entries, so these are copied too, and the new arrays get 30
    // more: 130 become 160.
    if (other.m_ArrayCapacity > 0) CopyArraysFrom(other, other.m_ArrayCapacity);
}

// Takes the other's figures but keeps this signal's own data binding where it is usable, so a
// signal can receive results from one bound to different data.
CTradeSignalBaseImp& CTradeSignalBaseImp::operator=(const CTradeSignalBaseImp& other)
{
    if (this == &other) return *this;
    CSingleLock lock(&m_Lock, TRUE);
    CSingleLock otherLock(&other.m_Lock, TRUE);
    CopyFiguresFrom(other);
    m_Computed = other.m_Computed;
    m_LastBarDate = 0;
    // Usable means bars and closing prices are there; otherwise the other's data set is shared by
    // pointer.
    const bool ownDataUsable = m_BaseData && m_BaseData->BarCount > 0 && m_BaseData->ClosePrices;
    if (!ownDataUsable) m_BaseData = other.m_BaseData;
    if (!m_Params) m_Params = other.m_Params;
    // Cut to this signal's bar count, which can differ from the other's; without data the count is
    // 0 and nothing is copied.
    if (other.m_ArrayCapacity > 0) CopyArraysFrom(other, m_BaseData ? m_BaseData->BarCount : 0);
    return *this;
}

// Copies what both kinds of copy treat alike. The data binding, parameters, bar date and arrays
// are left to the callers, since they differ there. A new result field belongs here, or copies
// will lose it.
void CTradeSignalBaseImp::CopyFiguresFrom(const CTradeSignalBaseImp& o)
{
    for (int i = 0; i < kPnLTypeCount; ++i) {
        m_PnL[i] = o.m_PnL[i];
        m_Transactions[i] = o.m_Transactions[i];
        m_LastRequests[i] = o.m_LastRequests[i];
    }
    m_Ranks = o.m_Ranks;
    m_GenerationsSurvived = o.m_GenerationsSurvived;
    m_EndingEquity = o.m_EndingEquity;
    m_Profit = o.m_Profit;
    m_ProfitFactor = o.m_ProfitFactor;
    m_BuyLongThreshold = o.m_BuyLongThreshold;
    m_SellLongThreshold = o.m_SellLongThreshold;
    m_ShortSellThreshold = o.m_ShortSellThreshold;
    m_CoverShortThreshold = o.m_CoverShortThreshold;
    m_LossThreshold = o.m_LossThreshold;
    m_NumberOfTrades = o.m_NumberOfTrades;
    m_LastDecision = o.m_LastDecision;
}

// Reserves for count entries (cleared) and copies what both arrays hold of the first count;
// a reservation that fails copies nothing.
void CTradeSignalBaseImp::CopyArraysFrom(const CTradeSignalBaseImp& o, int count)
{
    ReserveArrays(count, TRUE);
    const int n = std::min({m_ArrayCapacity, o.m_ArrayCapacity, count});
    if (n <= 0) return;
    std::copy_n(o.m_Signals.begin(), n, m_Signals.begin());
    std::copy_n(o.m_Values.begin(), n, m_Values.begin());
}

// ---- binding -----------------------------------------------------------------------------------

int CTradeSignalBaseImp::InitializeBase(TTradeSysData<float>* data)
{
    // Binding comes before the test for bars, so after a return of 0 the signal already points to
    // the new data, or to none, and its last requests are reset.
    m_Params = data ? data->Params : nullptr;
    ResetLastRequests();
    m_BaseData = data;
    if (!data || data->BarCount <= 0) return 0;
    const int bars = data->BarCount;
    // The opening prices are taken out of the shared data set itself, so whatever is bound to it
    // later sees none either, and this check is skipped then.
    if (data->OpenPrices && data->CheckOpen && data->ClosePrices &&
        OpensAreCloses(data->OpenPrices, data->ClosePrices, bars))
        data->OpenPrices = nullptr;
    ReserveArrays(bars, TRUE);
    for (TProfitAndLoss& r : m_PnL) {
        r.SetPriceData(data->BarTimes, data->ClosePrices, data->OpenPrices, data->HighPrices, data->LowPrices,
                       data->Volumes, bars);
        // Clears the whole capacity, not just the new bars, so no equity of an earlier series
        // remains.
        if (r.EquityCurve && r.EquityCapacity > 0) std::fill_n(r.EquityCurve, r.EquityCapacity, 0.0f);
    }
    return 1;
}

TProfitAndLoss* CTradeSignalBaseImp::GetProfitAndLoss(int type)
{
    return type >= 0 && type < kPnLTypeCount ? &m_PnL[type] : nullptr;
}

TTransactionsGroup* CTradeSignalBaseImp::GetTransactions(int type)
{
    if (type < 0 || type >= kPnLTypeCount) return nullptr;
    // Bound again at each request, so the list reads this signal's own record whatever it was
    // bound to before.
    m_Transactions[type].SetProfitAndLoss(&m_PnL[type], FALSE);
    return &m_Transactions[type];
}

void CTradeSignalBaseImp::NULLDataPointers()
{
    // Afterwards a record has no prices until InitializeBase, ResetResults or FillRecord sets them
    // again; m_BaseData itself stays.
    CSingleLock lock(&m_Lock, TRUE);
    for (TProfitAndLoss& r : m_PnL)
        r.ClearPrices();
}

// ---- resets ------------------------------------------------------------------------------------

void CTradeSignalBaseImp::ResetLastRequests()
{
    for (int i = 0; i < kPnLTypeCount; ++i)
        m_LastRequests[i] = TComputeProfitParams(i);
}

void CTradeSignalBaseImp::ResetResults()
{
    std::fill(m_Signals.begin(), m_Signals.end(), 0);
    std::fill(m_Values.begin(), m_Values.end(), 0.0f);
    m_Profit = 0;
    m_ProfitFactor = 0;
    ResetLastRequests();
    // A record without results is bound to the whole series, as a freshly bound signal's is, not
    // to the range its last computation happened to use: its buy-and-hold figure, filled when it
    // is stored, then does not depend on whether a data load bound the records again meanwhile.
    const TTradeSysData<float>* data = m_BaseData && m_BaseData->BarCount > 0 ? m_BaseData : nullptr;
    for (int i = 0; i < kPnLTypeCount; ++i) {
        m_PnL[i].Reset(1);
        if (data)
            m_PnL[i].SetPriceData(data->BarTimes, data->ClosePrices, data->OpenPrices, data->HighPrices,
                                  data->LowPrices, data->Volumes, data->BarCount);
        m_Transactions[i].ResetAll();
    }
}

void CTradeSignalBaseImp::ResetBase()
{
    // These are the starting thresholds: a value must reach 0.25 in size before
    // ThresholdRuleSignal reacts to it.
    m_BuyLongThreshold = m_SellLongThreshold = m_ShortSellThreshold = m_CoverShortThreshold = 0.25f;
    m_LossThreshold = 0.2f;
    m_NumberOfTrades = 0;
    // Equity starts at the parameters' starting value, or at 10000 while no parameters are bound.
    m_EndingEquity = m_Params ? m_Params->StartingValue : 10000.0f;
    m_LastDecision = kSimInvalid;
    m_Profit = 0;
    m_ProfitFactor = 0;
    for (int type : kResetRanks)
        m_Ranks[type] = -1;
    ResetResults();
}

void CTradeSignalBaseImp::ReserveArrays(int count, BOOL clear)
{
    const bool exists = !m_Signals.empty();
    // Reallocates to grow, for a first use, or when less than half is needed. With a capacity of
    // 130, counts from 65 to 130 keep the arrays, 131 gives 161 entries and 64 gives 94. A
    // reallocation loses the contents whatever clear says.
    if (count > m_ArrayCapacity || (count >= 1 && !exists) || count < m_ArrayCapacity / 2) {
        // Swapping with an empty vector really frees the memory, so the old and new arrays are not
        // held at the same time.
        std::vector<int>().swap(m_Signals);
        std::vector<float>().swap(m_Values);
        m_ArrayCapacity = 0;
        // The upper limit keeps count plus the spare entries within int. A refused count leaves
        // empty arrays and a capacity of 0.
        if (count < 0 || count > INT32_MAX - kArraySpare) return;
        try {
            m_Signals.assign(count + kArraySpare, 0);
            m_Values.assign(count + kArraySpare, 0.0f);
            // Set after both allocations have succeeded. If the second fails, both arrays are
            // emptied and the capacity stays 0, which is how callers learn of it.
            m_ArrayCapacity = count + kArraySpare;
        } catch (const std::bad_alloc&) {
            std::vector<int>().swap(m_Signals);
            std::vector<float>().swap(m_Values);
        }
        return;
    }
    if (clear == 1 && exists) {
        std::fill(m_Signals.begin(), m_Signals.end(), 0);
        std::fill(m_Values.begin(), m_Values.end(), 0.0f);
    }
}

void CTradeSignalBaseImp::StoreTransactions(TTransactionsGroup* from, int type)
{
    if (!from) return;
    // Copies the list, as the simulator's group is used again for the next computation.
    m_Transactions[PnLIndex(type)] = *from;
}

int CTradeSignalBaseImp::GetRank(int type) const
{
    // No range check here: a type outside the array must be stopped by the caller, as get_Rank
    // does.
    return m_Ranks[static_cast<unsigned>(type)];
}

void CTradeSignalBaseImp::SetRank(int type, int value)
{
    m_Ranks[static_cast<unsigned>(type)] = value;
}

// ---- the shared steps of a computation ---------------------------------------------------------

BOOL CTradeSignalBaseImp::ReadSymbol(CString& symbol) const
{
    IData* data = m_BaseData ? m_BaseData->Engines.m_pData : nullptr;
    if (!data) return FALSE;
    BSTR text = nullptr;
    const HRESULT hr = data->get_StockSymbol(&text);
    // The string is the caller's to free, and it is freed even when the call reports failure;
    // symbol may then have changed although FALSE is returned.
    if (text) {
        symbol = CString(text, static_cast<int>(SysStringLen(text)));
        SysFreeString(text);
    }
    return SUCCEEDED(hr) ? TRUE : FALSE;
}

TTransactionsGroup* CTradeSignalBaseImp::PrepareSimulator(const CString& symbol)
{
    // The simulator is shared by this signal's computations, so the last one's state is cleared
    // before the group is added. m_Params must be set, as it is read without a test.
    m_Simulator.Reset(FALSE);
    m_Simulator.AddGroup(symbol, m_Params->SecurityType);
    m_Simulator.SetParams(m_Params);
    const int kind = GetSecurityTypeFromSymbol(symbol);
    int decimals = 2;
    // A four-letter symbol that is no future keeps 2 decimals; a six-letter one gets 5 if it is
    // forex and 4 otherwise.
    if (symbol.GetLength() > kSymbolDecimalsLength || kind == kSecurityTypeFuture)
        decimals = kind == kSecurityTypeForex ? 5 : 4;
    m_Simulator.SetPriceDecimals(decimals);
    m_Simulator.SetStopPercent(m_LossThreshold);
    return m_Simulator.FindGroup(symbol);
}

BOOL CTradeSignalBaseImp::FillRecord(const TSimulationRange& range)
{
    TProfitAndLoss& r = *range.Record;
    r.SetPriceData(range.Dates, range.Close, range.Open, range.High, range.Low, range.Volume,
                   range.PriceCount);
    // Without prices there is nothing to simulate, and the record's signals and thresholds are not
    // touched.
    if (r.PriceCount <= 0) return FALSE;
    // The buy-and-hold figure is the range's: the simulation fills it again from these prices,
    // rather than keeping the one of whatever range the record was computed on first.
    r.BuyHoldReturn = 0;
    r.AttachParams(m_Params);
    r.ClampRangedValue(m_LossThreshold);
    r.SetRecordSignals(0);
    r.SetRuleMode(kRuleModeSignals);
    const int bars = range.Bars;
    r.TotalBars = bars;
    if (!r.AllocSignalArrays(bars, 1)) return FALSE;
    // Copies no more than the arrays hold: with a capacity of 130, a first bar of 100 and 50 bars,
    // 30 entries are copied. Bars must not be negative, as the clamp needs its upper bound at or
    // above 0.
    const int available = std::clamp(m_ArrayCapacity - range.FirstBar, 0, bars);
    if (range.FirstBar >= 0 && available > 0) {
        std::copy_n(m_Signals.begin() + range.FirstBar, available, r.Signals);
        std::copy_n(m_Values.begin() + range.FirstBar, available, r.SignalValues);
    }
    // The simulation reads its thresholds from the record, so later changes to the signal's fields
    // do not reach it.
    r.SetRuleThreshold(kThresholdBuyLong, m_BuyLongThreshold);
    r.SetRuleThreshold(kThresholdSellLong, m_SellLongThreshold);
    r.SetRuleThreshold(kThresholdShortSell, m_ShortSellThreshold);
    r.SetRuleThreshold(kThresholdCoverShort, m_CoverShortThreshold);
    return TRUE;
}

BOOL CTradeSignalBaseImp::RunSimulation(TTransactionsGroup& group, const TSimulationRange& range,
                                        const CString& symbol, int pnlType, __time64_t pendingDate)
{
    const int last = range.LastBar;
    // The last bar's signal is the one to act on after the range; outside the arrays value and
    // signal are 0.
    const bool inside = last >= 0 && last < m_ArrayCapacity;
    const float pendingValue = inside ? m_Values[last] : 0.0f;
    const int pendingSignal = inside ? m_Signals[last] : 0;
    // A range of one bar simulates nothing: only the signal for the bar after it is kept.
    if (range.Bars < 1) {
        group.SetPendingSignal(pendingValue, pendingSignal, pendingDate);
        // The stored list gets the signal directly, because StoreTransactions is not reached on
        // this path. FALSE here means no simulation took place, not that something failed.
        m_Transactions[PnLIndex(pnlType)].SetPendingSignal(pendingValue, pendingSignal, pendingDate);
        return FALSE;
    }
    group.SetProfitAndLoss(range.Record, FALSE);
    if (!m_Simulator.Run(symbol)) {
        // Unbound again after a failed run, so the simulator's group does not keep pointing to the
        // caller's record.
        group.SetProfitAndLoss(nullptr, FALSE);
        return FALSE;
    }
    // Set before the group is stored, so the stored copy carries the pending signal too.
    group.SetPendingSignal(pendingValue, pendingSignal, pendingDate);
    StoreTransactions(&group, pnlType);
    return TRUE;
}

void CTradeSignalBaseImp::FinishComputation(TTransactionsGroup& group, TProfitAndLoss& r,
                                            TComputeProfitParams& request)
{
    // The simulator's group outlives this computation and must not go on pointing to the record;
    // the stored copy is bound to its own record by GetTransactions.
    group.SetProfitAndLoss(nullptr, FALSE);
    // Filled while the record's prices are the range just simulated, as a copy of it fills them.
    r.FillMissingReturns();
    m_LastDecision = r.GetCurrentAction();
    m_EndingEquity = r.EndingEquity;
    m_NumberOfTrades = r.AllTrades.NumTrades;
    // An ending equity of 11500 from a start of 10000 gives 1500. Without parameters the start
    // counts as 0 and the whole equity is the profit.
    m_Profit = m_EndingEquity - (m_Params ? m_Params->StartingValue : 0.0f);
    m_ProfitFactor = r.AllTrades.GetProfitFactor();
    request.Profit = m_Profit;
}
