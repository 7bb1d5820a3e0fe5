/*
 * Keeps a list of transactions and derives trades, position figures and archive data from it. An
 * entry becomes an open work trade, an exit closes the earliest open trades of its own direction,
 * and the finished work list is filtered into Trades, from which the per-mode sums are taken. The
 * trade list and several of the sums are computed on demand and reused until Invalidate drops
 * them, so code that changes Transactions has to call it. Locked methods call one another, so the
 * lock must be re-entrant. Helpers that take no lock themselves rely on the caller holding it.
 */
#include "foundation/trading/TTransactionsGroup.h"

#include <algorithm>
#include <cstring>

#include "foundation/analysis/MathHelpers.h"
#include "foundation/base/SafeArray.h"
#include "foundation/files/ArchiveTag.h"
#include "foundation/trading/TTradeSysParams.h"
#include "platform/core/MessageBoxHook.h"

namespace {

constexpr int kThrow = 1;
// Arrays grow in steps of this many entries.
constexpr int kGrowStep = 25;
// Has to agree with the TableCount a new group starts with, since that member and not this
// constant reports the capacity.
constexpr int kTableEntries = 30;
// Shares, price and commission of one open position; PositionAt steps through the table by the
// same three floats.
constexpr int kTableWidth = 3;
// Half a cent, applied away from the price before GetBandPrice rounds to cents.
constexpr float kBandOffset = 0.005f;
// GetStopPrice hands its entry action to GetBandPrice unchanged as the side, so these two values
// must stay equal to the action codes for Buy Long and Short Sell.
constexpr int kSideLong = 0;
constexpr int kSideShort = 2;
constexpr int kModeOpenOnly = 1;
const char* const kGroupName = "TTransactionsGroup";
constexpr char kGroupTag[] = "\nTransGrp\n";
// Ten characters plus the terminating zero, which belongs to the stored tag.
constexpr int kGroupTagLength = 11;
constexpr char kTransFileTag[] = "VSTransFile";
// Eleven characters plus the terminating zero; LoadTransFile sizes its tag buffer with this.
constexpr int kTransFileTagLength = 12;
const char* const kTransFileName = "Exported Transactions";
constexpr const char* kOtherSymbolQuestion = "These Investments are from \"%s\"\nYou are trying to import "
                                             "them into \"%s\"\nDo you want to proceed anyway?";

// Mode 1 narrows the counted trades to the open ones. Any other mode counts the same trades as
// mode 0, which is why ModeIndex may send an unknown mode to slot 0 without changing the cached
// result.
bool IsCountedIn(const TTrade& t, int mode)
{
    return t.IsCounted() && (mode != kModeOpenOnly || t.IsOpen());
}

// Both share numbers must be at least 1, which keeps the ratio positive and its divisor away from
// zero. Callers test this before using SplitRatio.
BOOL ValidSplit(const TTransaction& t)
{
    return t.SplitNewShares >= 1 && t.SplitOldShares >= 1 ? TRUE : FALSE;
}

// The sum of value(trade) over the trades a mode counts.
template <class F> float SumCounted(const TTrade* trades, int count, int mode, F value)
{
    float sum = 0;
    for (int i = 0; i < count; ++i)
        if (IsCountedIn(trades[i], mode)) sum += value(trades[i]);
    return sum;
}

// New shares per old share: 3 for 2 gives 1.5. The casts matter, as integer division would give 1.
float SplitRatio(const TTransaction& t)
{
    return static_cast<float>(t.SplitNewShares) / static_cast<float>(t.SplitOldShares);
}

} // namespace

// ---- life ------------------------------------------------------------------------------------

TTransactionsGroup::TTransactionsGroup(const CString& name) : Name(name)
{
    SafeAllocArray(Table, kTableEntries * kTableWidth);
}

// Delegating first gives the new group its own position table and default members, so the
// assignment works on a complete object. It also means the destructor runs if the assignment
// throws.
TTransactionsGroup::TTransactionsGroup(const TTransactionsGroup& other) : TTransactionsGroup(CString())
{
    *this = other;
}

TTransactionsGroup::~TTransactionsGroup()
{
    SafeDeleteArray(Transactions);
    FreeTrades(Trades);
    FreeTrades(WorkTrades);
    SafeDeleteArray(Table);
    SafeDeleteArray(TableAux1);
    SafeDeleteArray(TableAux2);
    // A borrowed record belongs to someone else and is left alone.
    if (OwnsProfitAndLoss) DeleteProfitAndLoss(ProfitAndLoss);
}

// Copies transactions, cached figures and trades, and gives this group its own arrays. The work
// trades and the position table are not copied; RebuildPositions can refill the latter from the
// transactions.
TTransactionsGroup& TTransactionsGroup::operator=(const TTransactionsGroup& o)
{
    if (this == &o) return *this;
    CSingleLock lock(&m_Lock, TRUE);
    CSingleLock otherLock(const_cast<CCriticalSection*>(&o.m_Lock), TRUE);
    // Reserving drops the caches, so the transactions come first and the caches after them.
    // The count always follows the source: copying an empty group over a full one empties it.
    ReserveTransactions(o.TransactionCount);
    TransactionCount = 0;
    // If the reserve step could not get the memory, the count stays 0 instead of pointing past the
    // array.
    if (o.TransactionCount > 0 && Transactions && TransactionCapacity >= o.TransactionCount) {
        std::copy(o.Transactions, o.Transactions + o.TransactionCount, Transactions);
        TransactionCount = o.TransactionCount;
    }
    auto copy3 = [](auto& dst, const auto& src) {
        std::copy(std::begin(src), std::end(src), std::begin(dst));
    };
    copy3(AvgCostPerShare, o.AvgCostPerShare);
    copy3(PerModeValue5, o.PerModeValue5);
    copy3(Gain, o.Gain);
    copy3(CostBasis, o.CostBasis);
    copy3(PercentGain, o.PercentGain);
    copy3(PerModeValue9, o.PerModeValue9);
    copy3(TotalCommissions, o.TotalCommissions);
    // The valid flags travel with the figures they vouch for. Copying one without the other would
    // make a getter return a stale sum or recompute a good one.
    copy3(PerModeValue5Valid, o.PerModeValue5Valid);
    copy3(AvgCostValid, o.AvgCostValid);
    copy3(CostBasisValid, o.CostBasisValid);
    copy3(PerModeValue9Valid, o.PerModeValue9Valid);
    copy3(CommissionsValid, o.CommissionsValid);
    DayGain = o.DayGain;
    SharesHeld = o.SharesHeld;
    MarketValue = o.MarketValue;
    LastPrice = o.LastPrice;
    Reserved3 = o.Reserved3;
    Reserved4 = o.Reserved4;
    Reserved5 = o.Reserved5;
    ReservedTimeLow = o.ReservedTimeLow;
    ReservedTimeHigh = o.ReservedTimeHigh;
    BuildStamp = o.BuildStamp;
    Reserved23A = o.Reserved23A;
    Reserved23B = o.Reserved23B;
    SummaryState1 = o.SummaryState1;
    SummaryState2 = o.SummaryState2;
    SharesHeldValid = o.SharesHeldValid;
    HasOpenTrades = o.HasOpenTrades;
    Name = o.Name;

    // The reserve step above emptied the trade list, so it is filled again here. LastTrade is
    // taken from the copied list, which keeps the two in agreement.
    if (o.TradeCount > 0 && ReserveTrades(o.TradeCount, 0)) {
        MoveTrades(Trades, o.Trades, o.TradeCount);
        TradeCount = o.TradeCount;
        LastTrade = Trades[TradeCount - 1];
    } else {
        TradeCount = 0;
        LastTrade = TTrade();
    }
    CopyProfitAndLossLink(o);
    return *this;
}

// Decides between sharing and copying so that a record never ends up with two owners. A source
// without a record leaves this group's link as it is. A group that owns a record has its contents
// overwritten; otherwise a record the source merely borrows is borrowed here too, and one the
// source owns is copied into a new record of this group.
void TTransactionsGroup::CopyProfitAndLossLink(const TTransactionsGroup& o)
{
    if (!o.ProfitAndLoss) return;
    if (OwnsProfitAndLoss && ProfitAndLoss) {
        *ProfitAndLoss = *o.ProfitAndLoss;
    } else if (!o.OwnsProfitAndLoss) {
        ProfitAndLoss = o.ProfitAndLoss;
        OwnsProfitAndLoss = 0;
    } else if (EnsureProfitAndLoss()) {
        *ProfitAndLoss = *o.ProfitAndLoss;
    }
}

// ---- the transaction list --------------------------------------------------------------------

void TTransactionsGroup::Invalidate()
{
    InvalidateSummaries();
    InvalidateTotals();
}

// Moves the list into a larger array. The new array is obtained before the old one is released, so
// a failure leaves the list intact. The caller holds the lock and passes a capacity no smaller
// than TransactionCount. Pointers from GetTransaction are invalid afterwards.
BOOL TTransactionsGroup::GrowTransactions(int capacity)
{
    TTransaction* fresh = nullptr;
    if (capacity < 1 || !SafeNewArray(fresh, capacity)) return FALSE;
    if (Transactions && TransactionCount > 0) std::copy(Transactions, Transactions + TransactionCount, fresh);
    SafeDeleteArray(Transactions);
    Transactions = fresh;
    TransactionCapacity = capacity;
    return TRUE;
}

// Appends without sorting and returns the index of the new entry, or -1 when the array is full and
// cannot grow. A later BuildTrades sorts the array, so the index holds only until then.
int TTransactionsGroup::AddTransaction(const TTransaction& t)
{
    CSingleLock lock(&m_Lock, TRUE);
    if (TransactionCount >= TransactionCapacity && !GrowTransactions(TransactionCapacity + kGrowStep))
        return -1;
    Transactions[TransactionCount] = t;
    Invalidate();
    return TransactionCount++;
}

BOOL TTransactionsGroup::RemoveTransaction(int i)
{
    CSingleLock lock(&m_Lock, TRUE);
    if (i < 0 || i >= TransactionCount) return FALSE;
    // Closes the gap by moving the later entries down one place; removing entry 1 of 4 moves
    // entries 2 and 3 to 1 and 2.
    std::copy(Transactions + i + 1, Transactions + TransactionCount, Transactions + i);
    --TransactionCount;
    Invalidate();
    return TRUE;
}

// Frees the array as well as emptying the list, unlike ResetAll, which keeps the capacity for
// reuse.
void TTransactionsGroup::RemoveAllTransactions()
{
    CSingleLock lock(&m_Lock, TRUE);
    SafeDeleteArray(Transactions);
    TransactionCount = 0;
    TransactionCapacity = 0;
    Invalidate();
}

// Makes room for n entries but does not preserve the list when it has to allocate: the old
// transactions are dropped first. When n already fits, the entries and their count stay and just
// the derived data is dropped. After a failed allocation the list is empty with capacity 0, so
// callers check the capacity before writing.
void TTransactionsGroup::ReserveTransactions(int n)
{
    CSingleLock lock(&m_Lock, TRUE);
    if (Transactions && n <= TransactionCapacity) {
        Invalidate();
        return;
    }
    RemoveAllTransactions();
    // Guards the sum below against overflow. A request for 60 entries gets room for 85.
    if (n < 0 || n > INT32_MAX - kGrowStep) return;
    if (SafeNewArray(Transactions, n + kGrowStep)) TransactionCapacity = n + kGrowStep;
}

int TTransactionsGroup::GetTransactionCount()
{
    CSingleLock lock(&m_Lock, TRUE);
    return TransactionCount;
}

TTransaction* TTransactionsGroup::GetTransaction(int i)
{
    CSingleLock lock(&m_Lock, TRUE);
    return i >= 0 && i < TransactionCount ? &Transactions[i] : nullptr;
}

// Gives the last entry in list order. Either target may be null; when also is given, the entry
// becomes its LastSignal.
BOOL TTransactionsGroup::GetLastTransaction(TTransaction* out, TProfitAndLoss* also)
{
    CSingleLock lock(&m_Lock, TRUE);
    if (TransactionCount <= 0) return FALSE;
    const TTransaction& last = Transactions[TransactionCount - 1];
    if (out) *out = last;
    if (also) also->LastSignal = last;
    return TRUE;
}

// ---- derived lists ---------------------------------------------------------------------------

void TTransactionsGroup::InvalidateTotals()
{
    // Drops the trade list but leaves the per-mode valid flags set. A change to the transactions
    // needs both kinds of invalidation, which is what Invalidate does.
    CSingleLock lock(&m_Lock, TRUE);
    BuildStamp = 0;
    TradeCount = 0;
    LastTrade = TTrade();
}

void TTransactionsGroup::InvalidateSummaries()
{
    CSingleLock lock(&m_Lock, TRUE);
    for (int m = 0; m < kGroupModes; ++m)
        PerModeValue5Valid[m] = AvgCostValid[m] = CostBasisValid[m] = PerModeValue9Valid[m] =
            CommissionsValid[m] = 0;
    SummaryState1 = SummaryState2 = TradesSorted = SharesHeldValid = 0;
}

// Supplies a blank work list. An array that is large enough is zeroed in full and reused, so no
// trade of an earlier build shines through.
BOOL TTransactionsGroup::ReserveWorkTrades(int n)
{
    CSingleLock lock(&m_Lock, TRUE);
    if (WorkTrades && n <= WorkCapacity) return ZeroTrades(WorkTrades, WorkCapacity);
    FreeTrades(WorkTrades);
    WorkCapacity = 0;
    if (n < 0 || n > INT32_MAX - kGrowStep || !AllocTrades(WorkTrades, n + kGrowStep)) return FALSE;
    WorkCapacity = n + kGrowStep;
    return TRUE;
}

// Ensures more than n slots and sets the count, clamped to the capacity. Growing discards the old
// trades, since nothing is carried over to the new array. With n = 40 a new array has 65 slots.
BOOL TTransactionsGroup::ReserveTrades(int n, int count)
{
    CSingleLock lock(&m_Lock, TRUE);
    // Equality also reallocates, so at least one slot beyond n remains.
    if (!Trades || TradeCapacity <= n) {
        FreeTrades(Trades);
        TradeCapacity = 0;
        TradeCount = 0;
        if (n < 0 || n > INT32_MAX - kGrowStep || !AllocTrades(Trades, n + kGrowStep)) return FALSE;
        TradeCapacity = n + kGrowStep;
    }
    TradeCount = std::clamp(count, 0, TradeCapacity);
    return TRUE;
}

// Takes the trade the caller has already put into slot i and moves it in front of the first trade
// with a later entry date. Trades with the same date stay ahead of it. For entry days 1, 3, 5 and
// a new trade of day 1 in slot 3, it lands in slot 1. The count goes up by one even when the trade
// stays where it was.
void TTransactionsGroup::InsertWorkTrade(int i, int* count)
{
    CSingleLock lock(&m_Lock, TRUE);
    if (!count || i < 0 || i >= WorkCapacity) return;
    // A copy is needed because the shift below overwrites slot i.
    const TTrade fresh = WorkTrades[i];
    int place = i;
    for (int k = 0; k < i; ++k) {
        if (WorkTrades[k].EntryDate > fresh.EntryDate) {
            place = k;
            break;
        }
    }
    if (place < i) {
        MoveTrades(WorkTrades + place + 1, WorkTrades + place, i - place);
        WorkTrades[place] = fresh;
    }
    ++*count;
}

// Uses slot n and advances n. No bounds test is needed here: a transaction adds at most one work
// trade, either by an entry or by splitting one trade on an exit, and the work list has room for
// TransactionCount trades.
void TTransactionsGroup::AppendTrade(int& n, const TTransaction& t, int isShort)
{
    TTrade& trade = WorkTrades[n++];
    trade.Init(isShort);
    MakeTradeFromTransaction(t, trade, isShort);
}

// Each direction scans from its own first unclosed trade, so a long and a short position open
// at the same time do not close each other's trades.
void TTransactionsGroup::CloseTrades(const TTransaction& t, int& n, int isShort, int& start)
{
    float toClose = isShort ? t.Shares : RoundToDecimals(t.Shares, 4);
    float commission = t.Commission + t.Fees;
    // Moves the start past trades of the other direction and closed ones for good, so later exits
    // need not scan them again. A remainder is inserted later in the list than the trade it came
    // from, because the work list is in entry order.
    while (start < n && (WorkTrades[start].Short != isShort || !WorkTrades[start].IsOpen()))
        ++start;
    for (int i = start; i < n; ++i) {
        TTrade& trade = WorkTrades[i];
        if (trade.Short != isShort || !trade.IsOpen()) continue;
        trade.Reference = t.Reference;
        trade.ExitEquity = t.Equity;
        trade.ExitCommission = commission;
        // Long shares that leave by a transfer exit at their own entry price, so the price
        // difference adds no gain or loss.
        trade.ExitPrice = (!isShort && t.Action == kActionSharesOut) ? trade.EntryPrice : t.Price;
        trade.ExitPoint = t.TradePoint;
        trade.ExitBar = t.BarIndex;
        trade.ExitDate = t.Date;
        if (toClose == trade.Shares) return;
        // The trade is larger than the exit, so it is cut in two. The part still open keeps the
        // original entry data and goes into the next free slot before being moved to its place by
        // date.
        if (trade.Shares > toClose) {
            TTrade& rest = WorkTrades[n];
            rest.Init(isShort);
            rest.EntryEquity = trade.EntryEquity;
            rest.EntryPrice = trade.EntryPrice;
            rest.EntryPoint = trade.EntryPoint;
            rest.EntryBar = trade.EntryBar;
            rest.EntryDate = trade.EntryDate;
            // The entry commission stays with the closed part; repeating it here would count it
            // twice in the totals.
            rest.EntryCommission = 0;
            rest.Shares = trade.Shares - toClose;
            trade.Shares = toClose;
            InsertWorkTrade(n, &n);
            return;
        }
        toClose -= trade.Shares;
        // The first trade closed carries the whole exit commission, so the sum over the trades
        // equals what was charged once.
        commission = 0;
    }
}

// Rescales the trades still open at this point of the replay: 100 shares after a 2 for 1 split
// become 200. Closed trades keep the shares they were closed with. An invalid split is ignored.
void TTransactionsGroup::ApplySplit(const TTransaction& t, int n)
{
    if (!ValidSplit(t)) return;
    const float ratio = SplitRatio(t);
    for (int i = 0; i < n; ++i)
        if (WorkTrades[i].IsOpen()) WorkTrades[i].Shares *= ratio;
}

// Copies the first n work trades into Trades, in order. The date range applies when both ends are
// set, and ends given in reverse are swapped. HasOpenTrades describes the trades kept, not the
// whole history.
void TTransactionsGroup::FilterTrades(int n, CTime from, CTime to)
{
    HasOpenTrades = 0;
    TradesSorted = 0;
    if (!ReserveTrades(n, 0)) return;
    const bool ranged = from.GetTime() != 0 && to.GetTime() != 0;
    if (ranged && from > to) std::swap(from, to);
    for (int i = 0; i < n; ++i) {
        const TTrade& t = WorkTrades[i];
        if (ranged) {
            if (TradeCount >= TradeCapacity - 1) break;
            // An open trade has no exit to judge by, so its entry date decides. Both ends of the
            // range are included.
            const CTime when = t.IsOpen() ? t.EntryDate : t.ExitDate;
            if (when < from || when > to) continue;
        }
        Trades[TradeCount++] = t;
        if (t.IsOpen()) HasOpenTrades = 1;
    }
}

// Replays the transactions in order and returns the number of trades kept. Long and short
// positions are matched independently through their own start indexes.
int TTransactionsGroup::BuildTrades(CTime from, CTime to)
{
    CSingleLock lock(&m_Lock, TRUE);
    BuildStamp = 0;
    if (TransactionCount <= 0) {
        LastTrade = TTrade();
        return 0;
    }
    // An existing list is returned as it is, whatever range is asked for. A caller wanting a
    // different range has to call InvalidateTotals first.
    if (TradeCount > 0) {
        LastTrade = Trades[TradeCount - 1];
        return TradeCount;
    }
    if (!ReserveWorkTrades(TransactionCount)) return 0;
    // Matching depends on order, so an entry must come before its exit and a split between the
    // right trades. The sort works on the group's own array, and transaction indexes obtained
    // earlier may then refer to other entries.
    SortTransactions(Transactions, TransactionCount, 0, 1, 0);
    int n = 0;
    int longStart = 0;
    int shortStart = 0;
    for (int i = 0; i < TransactionCount; ++i) {
        const TTransaction& t = Transactions[i];
        switch (t.Action) {
        case kActionBuyLong:
        case kActionDividendReinvest:
        case kActionSharesIn: AppendTrade(n, t, 0); break;
        case kActionShortSell: AppendTrade(n, t, 1); break;
        case kActionSellLong:
        case kActionSharesOut: CloseTrades(t, n, 0, longStart); break;
        case kActionCoverShort: CloseTrades(t, n, 1, shortStart); break;
        case kActionSplit: ApplySplit(t, n); break;
        default: break;
        }
    }
    FilterTrades(n, from, to);
    if (TradeCount > 0) LastTrade = Trades[TradeCount - 1];
    return TradeCount;
}

// Builds over the full history when no list exists. A list already filtered to a date range is
// kept and counted as it stands.
int TTransactionsGroup::EnsureTrades()
{
    if (TradeCount == 0 && TransactionCount > 0) BuildTrades(CTime(), CTime());
    return TradeCount;
}

int TTransactionsGroup::GetTradeCount()
{
    CSingleLock lock(&m_Lock, TRUE);
    return EnsureTrades();
}

TTrade* TTransactionsGroup::GetTrade(int i)
{
    CSingleLock lock(&m_Lock, TRUE);
    EnsureTrades();
    return i >= 0 && i < TradeCount ? &Trades[i] : nullptr;
}

BOOL TTransactionsGroup::GetLastTrade(TTrade* out)
{
    CSingleLock lock(&m_Lock, TRUE);
    if (LastTrade.IsValid()) {
        if (TradeCount > 0) {
            // Brings the cached copy back in line when the end of the list has changed, for
            // example after the list was reordered.
            if (!LastTrade.SameAs(Trades[TradeCount - 1])) LastTrade = Trades[TradeCount - 1];
            if (out) *out = LastTrade;
            return TRUE;
        }
        LastTrade = TTrade();
        if (out) *out = TTrade();
        return FALSE;
    }
    // The cached copy is empty, so it is refilled from the list or by a full build. If that yields
    // no trade, out is left untouched.
    if (TradeCount > 0)
        LastTrade = Trades[TradeCount - 1];
    else if (TransactionCount > 0)
        BuildTrades(CTime(), CTime());
    if (!LastTrade.IsValid()) return FALSE;
    if (out) *out = LastTrade;
    return TRUE;
}

// ---- position figures ------------------------------------------------------------------------

float TTransactionsGroup::GetSharesHeld()
{
    CSingleLock lock(&m_Lock, TRUE);
    if (SharesHeldValid) return SharesHeld;
    float shares = 0;
    for (int i = 0; i < TransactionCount; ++i) {
        const TTransaction& t = Transactions[i];
        // Splits are handled ahead of the price test below, so they count whatever their price
        // field holds.
        if (t.Action == kActionSplit) {
            if (ValidSplit(t)) shares *= SplitRatio(t);
            continue;
        }
        if (!(t.Price > 0)) continue;
        switch (t.Action) {
        case kActionBuyLong:
        case kActionCoverShort:
        case kActionDividendReinvest:
        case kActionSharesIn: shares += t.Shares; break;
        case kActionSellLong:
        case kActionShortSell:
        case kActionSharesOut: shares -= t.Shares; break;
        default: break;
        }
    }
    SharesHeld = shares;
    SharesHeldValid = 1;
    return SharesHeld;
}

// For these two actions the amount is in the Price field. Expenses are subtracted, so the result
// can be negative.
float TTransactionsGroup::GetMiscIncome()
{
    CSingleLock lock(&m_Lock, TRUE);
    float income = 0;
    float expense = 0;
    for (int i = 0; i < TransactionCount; ++i) {
        if (Transactions[i].Action == kActionMiscIncome) income += Transactions[i].Price;
        if (Transactions[i].Action == kActionMiscExpense) expense += Transactions[i].Price;
    }
    return income - expense;
}

// Mode 1 values the net position, where shorts offset longs. Other modes add up the counted trades
// instead, and a group that has transactions but no trades reports its net miscellaneous income.
float TTransactionsGroup::GetMarketValue(float price, int mode)
{
    CSingleLock lock(&m_Lock, TRUE);
    float value = 0;
    if (mode == kModeOpenOnly) {
        value = GetSharesHeld() * price;
    } else if (BuildTrades(CTime(), CTime()) > 0) {
        for (int i = 0; i < TradeCount; ++i)
            if (Trades[i].IsCounted()) value += Trades[i].Shares * price;
    } else if (TransactionCount > 0) {
        value = GetMiscIncome();
    }
    MarketValue = value;
    return value;
}

float TTransactionsGroup::GetCostBasis(int mode)
{
    CSingleLock lock(&m_Lock, TRUE);
    if (BuildTrades(CTime(), CTime()) == 0) return 0;
    const int m = ModeIndex(mode);
    if (CostBasisValid[m]) return CostBasis[m];
    const float sum = SumCounted(Trades, TradeCount, mode, [](const TTrade& t) {
        // The commission raises the cost of a long trade and lowers the proceeds of a short one:
        // 100 shares at 10 with a commission of 5 give 1005 long and 995 short.
        const float cost = t.EntryPrice * t.Shares;
        return t.Short ? cost - t.EntryCommission : cost + t.EntryCommission;
    });
    CostBasis[m] = sum;
    CostBasisValid[m] = 1;
    return sum;
}

float TTransactionsGroup::GetAvgCostPerShare(int mode)
{
    CSingleLock lock(&m_Lock, TRUE);
    if (TransactionCount <= 0) return 0;
    const int m = ModeIndex(mode);
    if (AvgCostValid[m]) return AvgCostPerShare[m];
    // This call also builds the trade list, so it has to come before the shares are summed.
    const float basis = GetCostBasis(mode);
    const float shares = SumCounted(Trades, TradeCount, mode, [](const TTrade& t) { return t.Shares; });
    // No counted shares give an average of 0 instead of a division by zero.
    AvgCostPerShare[m] = shares == 0 ? 0 : basis / shares;
    AvgCostValid[m] = 1;
    return AvgCostPerShare[m];
}

float TTransactionsGroup::GetTotalCommissions(int mode)
{
    CSingleLock lock(&m_Lock, TRUE);
    if (BuildTrades(CTime(), CTime()) == 0) return 0;
    const int m = ModeIndex(mode);
    if (CommissionsValid[m]) return TotalCommissions[m];
    const float sum = SumCounted(Trades, TradeCount, mode,
                                 [](const TTrade& t) { return t.ExitCommission + t.EntryCommission; });
    TotalCommissions[m] = sum;
    CommissionsValid[m] = 1;
    return sum;
}

// Depends on the price passed in, so it is summed anew on each call. The Gain slot just records
// the latest result and has no valid flag.
float TTransactionsGroup::GetGain(float price, int mode)
{
    CSingleLock lock(&m_Lock, TRUE);
    if (BuildTrades(CTime(), CTime()) == 0) return 0;
    const float sum =
        SumCounted(Trades, TradeCount, mode, [price](const TTrade& t) { return t.GetProfit(price); });
    Gain[ModeIndex(mode)] = sum;
    return sum;
}

// Returns a fraction, not a number out of 100: a gain of 50 on a basis of 1000 gives 0.05. A zero
// basis gives 0.
double TTransactionsGroup::GetPercentGain(float price, int mode)
{
    CSingleLock lock(&m_Lock, TRUE);
    const float gain = GetGain(price, mode);
    const float basis = GetCostBasis(mode);
    const double percent = basis == 0 ? 0.0 : static_cast<double>(gain) / static_cast<double>(basis);
    PercentGain[ModeIndex(mode)] = percent;
    return percent;
}

float TTransactionsGroup::GetDayGain(float previousClose, float lastPrice, CTime now, int mode)
{
    CSingleLock lock(&m_Lock, TRUE);
    TradingDay.IsCurrent(now);
    EnsureTrades();
    float sum = 0;
    for (int i = 0; i < TradeCount; ++i) {
        const TTrade& t = Trades[i];
        if (!IsCountedIn(t, mode)) continue;
        // A position entered since the open is measured from its entry price, an older one from
        // the previous close. For 100 long shares at a last price of 21, an older position with a
        // previous close of 20 gains 100, while one entered today at 20.5 with a commission of 5
        // gains 45.
        const bool today = t.EntryDate > TradingDay.m_Open;
        float change = t.Shares * lastPrice - (today ? t.EntryPrice * t.Shares : t.Shares * previousClose);
        // The sign is turned before the commission is taken off, so the commission reduces the
        // result in both directions.
        if (t.Short) change *= -1.0f;
        if (today) change -= t.EntryCommission;
        sum += change;
    }
    DayGain = sum;
    return sum;
}

// Uses RangedValue of the given record, or of the linked one when pnl is null, as a fraction of
// the price. Returns 0 when there is no record, the fraction is outside StopRange, the price is
// not positive or the side is unknown.
float TTransactionsGroup::GetBandPrice(TProfitAndLoss* pnl, float price, int side)
{
    CSingleLock lock(&m_Lock, TRUE);
    if (!pnl) pnl = ProfitAndLoss;
    if (!pnl) return 0;
    const float v = pnl->RangedValue;
    if (!StopRange.IsInRange(v) || !(price > 0)) return 0;
    // The offset keeps rounding from pulling the result closer to the price. At a price of 33.33
    // and a fraction of 0.1 the exact value is 29.997, which would round to 30.00; with the offset
    // it becomes 29.99. The short side mirrors this, giving 36.67 for 36.663.
    if (side == kSideLong) return RoundToDecimals(price * (1 - v) - kBandOffset, 2);
    if (side == kSideShort) return RoundToDecimals(price * (1 + v) + kBandOffset, 2);
    return 0;
}

// ---- the linked record -----------------------------------------------------------------------

BOOL TTransactionsGroup::EnsureProfitAndLoss()
{
    CSingleLock lock(&m_Lock, TRUE);
    if (OwnsProfitAndLoss && ProfitAndLoss) return TRUE;
    // A borrowed record is unlinked without being deleted, and a new record owned by the group
    // takes its place.
    ProfitAndLoss = nullptr;
    OwnsProfitAndLoss = 0;
    if (!NewProfitAndLoss(ProfitAndLoss)) return FALSE;
    OwnsProfitAndLoss = 1;
    return TRUE;
}

void TTransactionsGroup::SetProfitAndLoss(TProfitAndLoss* pnl, BOOL owned)
{
    CSingleLock lock(&m_Lock, TRUE);
    // Passing the record already linked changes just its ownership; deleting it here would leave
    // the link pointing at freed memory.
    if (OwnsProfitAndLoss && ProfitAndLoss != pnl) DeleteProfitAndLoss(ProfitAndLoss);
    ProfitAndLoss = pnl;
    OwnsProfitAndLoss = owned && pnl ? 1 : 0;
}

BOOL TTransactionsGroup::AttachProfitAndLoss(TProfitAndLoss* pnl, int force)
{
    CSingleLock lock(&m_Lock, TRUE);
    if (!pnl || (OwnsProfitAndLoss && ProfitAndLoss && force != 1)) return FALSE;
    SetProfitAndLoss(pnl, FALSE);
    return TRUE;
}

// Empties the group for reuse while keeping the allocated arrays, its name and, normally, its
// linked record, which is reset as well.
void TTransactionsGroup::ResetAll()
{
    CSingleLock lock(&m_Lock, TRUE);
    Invalidate();
    TransactionCount = 0;
    try {
        if (ProfitAndLoss) ProfitAndLoss->Reset(1);
    } catch (...) {
        // A borrowed record whose reset throws is unlinked. An owned one stays linked so that the
        // destructor can still delete it.
        if (!OwnsProfitAndLoss) ProfitAndLoss = nullptr;
    }
    DayGain = SharesHeld = MarketValue = 0;
    HasOpenTrades = 0;
    Reserved3 = 0;
    Reserved4 = 0;
    Reserved5 = ReservedTimeLow = ReservedTimeHigh = 0;
    for (int m = 0; m < kGroupModes; ++m) {
        AvgCostPerShare[m] = PerModeValue5[m] = Gain[m] = CostBasis[m] = PerModeValue9[m] =
            TotalCommissions[m] = 0;
        PercentGain[m] = 0;
    }
}

// ---- archive ---------------------------------------------------------------------------------

void TTransactionsGroup::ApplyDefaultTradePoint(TTransaction& t) const
{
    // A trade point of -1 means none was stored. The default comes from the parameters of the
    // linked record, so a record has to be linked before loading for it to take effect.
    if (t.TradePoint != -1 || t.Action < 0) return;
    if (ProfitAndLoss && ProfitAndLoss->Params)
        t.TradePoint = ProfitAndLoss->Params->GetDefaultTradePoint(t.Action);
}

// Replaces the list with count records from the archive; the caller has already checked count
// against the archive.
void TTransactionsGroup::ReadTransactions(CArchive& ar, int count)
{
    ReserveTransactions(count);
    if (count > 0 && (!Transactions || TransactionCapacity < count))
        AfxThrowArchiveException(CArchiveException::genericException, kGroupName);
    TransactionCount = 0;
    for (int i = 0; i < count; ++i) {
        Transactions[i].Serialize(ar);
        ApplyDefaultTradePoint(Transactions[i]);
        // The count advances after each complete record, so if reading throws midway the group
        // holds the records finished so far and no partly read one.
        TransactionCount = i + 1;
    }
    Invalidate();
}

// Stores or loads the group's own section. The name, Reserved3 and the linked record are not part
// of it, so a caller that needs them has to keep them separately.
void TTransactionsGroup::Serialize(CArchive& ar)
{
    CSingleLock lock(&m_Lock, TRUE);
    int version = kTransactionsGroupVersion;
    SerializeSectionHeader(ar, version, TRange<int>(1, kTransactionsGroupVersion), kGroupTag, kGroupTagLength,
                           kGroupName);
    if (ar.IsStoring()) {
        ar << TransactionCount << Reserved4 << Reserved5 << static_cast<LONGLONG>(GetReservedTime());
        for (int i = 0; i < TransactionCount; ++i)
            Transactions[i].Serialize(ar);
        LastTrade.Serialize(ar);
        return;
    }
    if (version < kTransactionsGroupVersion) {
        LoadV3(version, ar);
        return;
    }
    InvalidateSummaries();
    int count = 0;
    LONGLONG stamp = 0;
    ar >> count;
    // The count is checked before any memory is reserved for it.
    CheckArchiveCount(ar, count, kTransactionMinBytes, kGroupName);
    ar >> Reserved4 >> Reserved5 >> stamp;
    SetReservedTime(stamp);
    ReadTransactions(ar, count);
    // Must follow ReadTransactions, whose invalidation clears LastTrade.
    LastTrade.Serialize(ar);
}

// Loads versions 1 to 3. Version 1 has just the count and the transactions, version 2 adds the
// last trade, and version 3 adds the three reserved values ahead of the transactions.
void TTransactionsGroup::LoadV3(int version, CArchive& ar)
{
    if (ar.IsStoring()) AfxThrowArchiveException(CArchiveException::badClass, "TTransactionsGroupV3");
    CSingleLock lock(&m_Lock, TRUE);
    InvalidateSummaries();
    const int count = ReadArchiveCount(ar, kTransactionMinBytes, kGroupName);
    Reserved4 = 0;
    Reserved5 = 0;
    SetReservedTime(0);
    if (version >= 3) {
        LONGLONG stamp = 0;
        // Version 3 holds this value as a double, whereas version 4 stores a float; reading the
        // wrong width would shift everything after it.
        Reserved4 = ReadDoubleAsFloat(ar);
        ar >> Reserved5 >> stamp;
        SetReservedTime(stamp);
    }
    ReadTransactions(ar, count);
    if (version >= 2) LastTrade.Serialize(ar);
}

// ---- transaction files -----------------------------------------------------------------------

void TTransactionsGroup::WriteTransFileHeader(CArchive& ar)
{
    int version = kTransFileVersion;
    SerializeSectionHeader(ar, version, TRange<int>(3, kTransFileVersion), kTransFileTag, kTransFileTagLength,
                           kTransFileName);
    ar << Name;
}

BOOL TTransactionsGroup::SerializeTransFile(CArchive& ar, BOOL throwOnBadTag)
{
    if (ar.IsLoading()) return LoadTransFile(ar, throwOnBadTag);
    CSingleLock lock(&m_Lock, TRUE);
    WriteTransFileHeader(ar);
    ar << TransactionCount;
    for (int i = 0; i < TransactionCount; ++i)
        Transactions[i].Serialize(ar);
    return TRUE;
}

BOOL TTransactionsGroup::SerializeTransFileSelected(CArchive& ar, const std::vector<int>& rows,
                                                    BOOL throwOnBadTag)
{
    if (ar.IsLoading()) return LoadTransFile(ar, throwOnBadTag);
    CSingleLock lock(&m_Lock, TRUE);
    // The rows are checked before anything is written, so a bad index returns FALSE with the
    // archive untouched. A row listed twice is written twice.
    for (int row : rows)
        if (row < 0 || row >= TransactionCount) return FALSE;
    WriteTransFileHeader(ar);
    ar << static_cast<int>(rows.size());
    for (int row : rows)
        Transactions[row].Serialize(ar);
    return TRUE;
}

// Reads the whole file into a separate list before touching the group, so an exception while
// reading leaves the group as it was. Returns FALSE for a wrong tag, a declined question, lack of
// memory and also a file with no transactions.
BOOL TTransactionsGroup::LoadTransFile(CArchive& ar, BOOL throwOnBadTag)
{
    int version = 0;
    const int throwFlag = throwOnBadTag ? kThrow : 0;
    // The reader copies a wrong tag over the one it is given.
    char tag[kTransFileTagLength];
    std::memcpy(tag, kTransFileTag, sizeof(tag));
    if (SerializeTagAndVersion(ar, &version, TRange<int>(3, kTransFileVersion), tag, kTransFileTagLength,
                               throwFlag, kTransFileName) != kArchiveTagOk)
        return FALSE;
    CString fileName;
    ar >> fileName;
    CString groupName;
    {
        // Held just long enough to copy the name. Keeping the lock while the message box waits for
        // an answer would block other threads using the group.
        CSingleLock lock(&m_Lock, TRUE);
        groupName = Name;
    }
    // The comparison ignores case, and a group without a name accepts a file for any symbol
    // without asking.
    if (!groupName.IsEmpty() && groupName.CompareNoCase(fileName) != 0) {
        CString question;
        question.Format(kOtherSymbolQuestion, fileName.GetString(), groupName.GetString());
        if (AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) == IDNO) return FALSE;
    }
    const int count = ReadArchiveCount(ar, kTransactionMinBytes, kTransFileName);
    std::vector<TTransaction> read(static_cast<size_t>(count));
    TTransaction record;
    for (TTransaction& t : read) {
        record.Serialize(ar);
        t = record;
    }
    CSingleLock lock(&m_Lock, TRUE);
    // Room for all of them first, so that the import adds everything or nothing.
    const LONGLONG needed = static_cast<LONGLONG>(TransactionCount) + count;
    if (needed > TransactionCapacity &&
        (needed > INT32_MAX - kGrowStep || !GrowTransactions(static_cast<int>(needed) + kGrowStep)))
        return FALSE;
    for (const TTransaction& t : read)
        AddTransaction(t);
    return count > 0 ? TRUE : FALSE;
}
