/*
 * Keeps one group's array of investments, which the group owns and deletes, and carries out
 * group-wide work on them: sums, windows, news, quotes and exports. Most operations go through
 * ForEach or a similar loop under the group's lock, taking an investment's or its transactions'
 * lock inside it. Bulk adds may be left pending: the new investments then sit in the array behind
 * the members, outside the member count, until CommitPendingAdds admits or deletes them. While
 * adds are pending, single adds, inserts and removals are refused. Code that adds or moves members
 * also keeps each one's Position and GroupIndex in step with the array.
 */
#include "portfolio/PortfolioGroup.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/core/Clock.h"

// ---- the totals row ------------------------------------------------------------------------------

CPortfolioGroupsTotals::CPortfolioGroupsTotals(CWnd* notifyWnd) : CZEVAPortfolioInvestment(notifyWnd)
{
    IsTotalsRow = 1;
}

CPortfolioGroupsTotals::~CPortfolioGroupsTotals() = default;

// ---- the row claim ---------------------------------------------------------------------------------

BOOL TryClaimRow(CInvestment* investment)
{
    if (!investment) return FALSE;
    int idle = 0;
    // The exchange of 0 for 1 is atomic, so of several threads trying at once only one gets TRUE.
    // It does not wait, and a thread that already holds the claim gets FALSE too.
    return std::atomic_ref<int>(investment->RowBusy).compare_exchange_strong(idle, 1) ? TRUE : FALSE;
}

void ReleaseRow(CInvestment* investment)
{
    // Clears the claim without checking who holds it, so only the caller whose TryClaimRow
    // returned TRUE may call this.
    if (investment) std::atomic_ref<int>(investment->RowBusy).store(0);
}

// ---- construction and copying ------------------------------------------------------------------------

CPortfolioGroup::CPortfolioGroup() = default;

CPortfolioGroup::CPortfolioGroup(const CPortfolioGroup& other)
{
    CopyFrom(other, true);
}

CPortfolioGroup& CPortfolioGroup::operator=(const CPortfolioGroup& other)
{
    if (this != &other) CopyFrom(other, true);
    return *this;
}

CPortfolioGroup::~CPortfolioGroup()
{
    RemoveAllInvestments();
}

void CPortfolioGroup::CopySettings(const CPortfolioGroup& other)
{
    // Copies the settings and the log but leaves this group's own investments in place. Index is
    // among the values copied.
    if (this != &other) CopyFrom(other, false);
}

void CPortfolioGroup::CopyFrom(const CPortfolioGroup& other, bool withInvestments)
{
    // The target's lock first, then the source's.
    CSingleLock lock(&Lock, TRUE);
    CSingleLock sourceLock(&other.Lock, TRUE);
    Index = other.Index;
    LogEnabled = other.LogEnabled;
    Name = other.Name;
    UpdatePeriod = other.UpdatePeriod;
    Log = other.Log;
    Expanded.store(other.Expanded.load());
    GroupFlag = other.GroupFlag;
    // Deletes the target's investments, pending ones included, before copying the source's. A
    // group copied onto itself would lose its members, which is why the callers compare addresses
    // first. Pending adds of the source are not copied.
    if (withInvestments) SetInvestmentCount(other.InvestmentCount, &other);
}

bool CPortfolioGroup::operator==(const CPortfolioGroup& other) const
{
    if (this == &other) return true;
    CSingleLock lock(&Lock, TRUE);
    CSingleLock otherLock(&other.Lock, TRUE);
    // Two groups are equal when their settings match; the investments and Index take no part.
    // Periods are compared in whole seconds.
    return GroupFlag == other.GroupFlag && Expanded.load() == other.Expanded.load() && Name == other.Name &&
           UpdatePeriod.GetTotalSeconds() == other.UpdatePeriod.GetTotalSeconds() && LogEnabled == other.LogEnabled &&
           Log.SameSettings(other.Log);
}

template <class Fn> void CPortfolioGroup::ForEach(Fn&& fn) const
{
    // The group's lock is held while fn runs, so fn may take an investment's lock but not the
    // portfolio's, which comes earlier in the lock order. The lock can be re-entered by the same
    // thread, so it does not stop fn from changing the array; fn must not do so. Pending
    // investments are not visited.
    CSingleLock lock(&Lock, TRUE);
    for (int i = 0; i < InvestmentCount; ++i)
        if (Investments[i]) fn(*Investments[i]);
}

// ---- membership ----------------------------------------------------------------------------------------

CZEVAPortfolioInvestment* CPortfolioGroup::GetInvestment(int index) const
{
    CSingleLock lock(&Lock, TRUE);
    // Pending investments can be reached by index although they are not counted. With 3 members
    // and 2 pending, indexes 0 to 4 are valid while GetInvestmentCount returns 3.
    const int limit = InvestmentCount + (AddsPending == 1 ? PendingCount : 0);
    return index >= 0 && index < limit ? Investments[index] : nullptr;
}

int CPortfolioGroup::GetInvestmentCount() const
{
    CSingleLock lock(&Lock, TRUE);
    return InvestmentCount;
}

void CPortfolioGroup::Grow(int extra)
{
    // Needs the lock held by the caller. The new array has room for members, pending ones and
    // extra, with the added slots null; the counts stay as they are, so the caller fills the slots
    // and raises them. Pointers into the old array are invalid afterwards.
    const int used = InvestmentCount + PendingCount;
    auto** grown = new CZEVAPortfolioInvestment*[static_cast<size_t>(used + extra)]();
    for (int i = 0; i < used; ++i) grown[i] = Investments[i];
    delete[] Investments;
    Investments = grown;
}

int CPortfolioGroup::AddInvestment(CZEVAPortfolioInvestment* investment)
{
    CSingleLock lock(&Lock, TRUE);
    // While adds are pending, the slot at InvestmentCount belongs to the first pending investment,
    // so an append would overwrite it. After -1 the caller still owns the investment.
    if (!investment || AddsPending == 1) return -1;
    Grow(1);
    Investments[InvestmentCount] = investment;
    investment->Position = InvestmentCount;
    investment->GroupIndex = Index;
    // Returns the new number of members, not the index: the first investment added gives 1.
    return ++InvestmentCount;
}

int CPortfolioGroup::InsertInvestment(CZEVAPortfolioInvestment* investment, int position)
{
    CSingleLock lock(&Lock, TRUE);
    if (!investment || AddsPending == 1) return -1;
    // The position is brought into range: a negative one inserts at the front and one past the end
    // appends. Unlike AddInvestment, the result is the index where the investment ended up.
    if (position < 0) position = 0;
    if (position >= InvestmentCount) {
        AddInvestment(investment);
        return InvestmentCount - 1;
    }
    auto** grown = new CZEVAPortfolioInvestment*[static_cast<size_t>(InvestmentCount + 1)]();
    // One pass builds the new array and renumbers it. Inserting X at 1 into A, B, C takes A from
    // slot 0, then X without advancing from, then B and C from slots 1 and 2. The members must not
    // be null here, since each one is stamped.
    for (int i = 0, from = 0; i <= InvestmentCount; ++i) {
        CZEVAPortfolioInvestment* at = i == position ? investment : Investments[from++];
        grown[i] = at;
        at->Position = i;
        at->GroupIndex = Index;
    }
    delete[] Investments;
    Investments = grown;
    ++InvestmentCount;
    return position;
}

BOOL CPortfolioGroup::RemoveInvestment(int index, BOOL deleteIt)
{
    CSingleLock lock(&Lock, TRUE);
    if (AddsPending == 1 || index < 0 || index >= InvestmentCount) return FALSE;
    CZEVAPortfolioInvestment* gone = Investments[index];
    --InvestmentCount;
    // Closes the gap and renumbers what moved. Removing index 1 of A, B, C moves C to slot 1 with
    // Position 1 and leaves slot 2 null.
    for (int i = index; i < InvestmentCount; ++i) {
        Investments[i] = Investments[i + 1];
        if (Investments[i]) Investments[i]->Position = i;
    }
    Investments[InvestmentCount] = nullptr;
    // Only the exact value TRUE deletes; with any other value ownership passes to the caller, who
    // must have kept the pointer.
    if (deleteIt == TRUE) delete gone;
    return TRUE;
}

void CPortfolioGroup::DeleteInvestments(int from, int to)
{
    // Works on the half-open range from..to, under the lock the caller holds. Each slot is nulled
    // after its delete, so a later pass over the same range skips it instead of deleting twice.
    for (int i = from; i < to; ++i) {
        if (!Investments[i]) continue;
        Investments[i]->ReleaseTradeSignal();
        delete Investments[i];
        Investments[i] = nullptr;
    }
}

void CPortfolioGroup::RemoveAllInvestments()
{
    CSingleLock lock(&Lock, TRUE);
    // The range includes the pending investments, which the group owns as well though they are not
    // members yet.
    DeleteInvestments(0, InvestmentCount + PendingCount);
    delete[] Investments;
    Investments = nullptr;
    InvestmentCount = 0;
    PendingCount = 0;
    AddsPending = 0;
}

void CPortfolioGroup::SetInvestmentCount(int count, const CPortfolioGroup* source)
{
    CSingleLock lock(&Lock, TRUE);
    // The old members go first, so a count of zero or less simply empties the group.
    RemoveAllInvestments();
    if (count <= 0) return;
    Investments = new CZEVAPortfolioInvestment*[static_cast<size_t>(count)]();
    for (int i = 0; i < count; ++i) {
        auto* made = new CZEVAPortfolioInvestment();
        if (source) {
            CZEVAPortfolioInvestment* from = source->GetInvestment(i);
            // Copies the content into a new object, so the two groups never share an investment. A
            // null slot in the source gives a default investment here.
            if (from) *made = *from;
        }
        Investments[i] = made;
        // The count rises only after the slot is filled. If a later allocation or copy throws, it
        // covers exactly the investments that were stored.
        InvestmentCount = i + 1;
    }
}

int CPortfolioGroup::AddPredictionFile(const CString& path, int cycle)
{
    CSingleLock lock(&Lock, TRUE);
    // Checked before the allocation, because AddInvestment would refuse the new investment and
    // leave it without an owner.
    if (AddsPending == 1) return -1;
    auto* made = new CZEVAPortfolioInvestment();
    made->PredictionFile = path;
    made->Active = cycle;
    return AddInvestment(made);
}

namespace {
template <class Setup>
BOOL BulkAdd(CPortfolioGroup& g, CStringArray& items, int pending, int* added, Setup&& setup,
             const std::function<void(int)>& grow)
{
    if (added) *added = 0;
    // Runs under the lock its callers hold. One bulk add can be pending at a time; a second one,
    // or an empty list, returns FALSE with *added at 0 and leaves items as it was.
    if (g.AddsPending == 1 || items.GetSize() == 0) return FALSE;
    const int n = items.GetSize();
    grow(n);
    for (int i = 0; i < n; ++i) {
        auto* made = new CZEVAPortfolioInvestment();
        setup(*made, items[i]);
        // New investments go behind the members. With 3 members and 2 items they fill slots 3 and
        // 4, and PendingCount rises with each, so RemoveAllInvestments would find them if a later
        // step threw.
        g.Investments[g.InvestmentCount + g.PendingCount] = made;
        ++g.PendingCount;
    }
    // The caller's list is used up on success and comes back empty.
    items.RemoveAll();
    if (added) *added = n;
    // With pending 1 the investments wait for CommitPendingAdds. Any other value makes them
    // members at once, which ends with PendingCount at 0, the state the next add relies on.
    g.AddsPending = pending == 1 ? 1 : 0;
    if (g.AddsPending == 0) {
        for (int i = g.InvestmentCount; i < g.InvestmentCount + g.PendingCount; ++i) {
            g.Investments[i]->Position = i;
            g.Investments[i]->GroupIndex = g.Index;
        }
        g.InvestmentCount += g.PendingCount;
        g.PendingCount = 0;
    }
    return TRUE;
}
} // namespace

BOOL CPortfolioGroup::AddSymbols(CStringArray& symbols, int pending, int* added)
{
    CSingleLock lock(&Lock, TRUE);
    return BulkAdd(
        *this, symbols, pending, added, [](CZEVAPortfolioInvestment& inv, const CString& s) { inv.SetSymbol(s); },
        [this](int n) { Grow(n); });
}

BOOL CPortfolioGroup::AddPredictionFiles(CStringArray& paths, int cycle, int pending, int* added)
{
    CSingleLock lock(&Lock, TRUE);
    return BulkAdd(
        *this, paths, pending, added,
        [cycle](CZEVAPortfolioInvestment& inv, const CString& p) {
            inv.PredictionFile = p;
            inv.Active = cycle;
        },
        [this](int n) { Grow(n); });
}

void CPortfolioGroup::CommitPendingAdds(int limit)
{
    CSingleLock lock(&Lock, TRUE);
    if (AddsPending != 1) return;
    // A limit outside 0..PendingCount means no limit. With 5 pending, 2 admits the first two and
    // deletes three, 0 deletes all five, and -1 or 9 admits all five.
    const int taken = limit >= 0 && limit <= PendingCount ? limit : PendingCount;
    // The investments the limit leaves out are no members: they go now, not later.
    DeleteInvestments(InvestmentCount + taken, InvestmentCount + PendingCount);
    for (int i = InvestmentCount; i < InvestmentCount + taken; ++i) {
        Investments[i]->Position = i;
        Investments[i]->GroupIndex = Index;
    }
    InvestmentCount += taken;
    PendingCount = 0;
    AddsPending = 0;
}

BOOL CPortfolioGroup::FindInvestment(const CZEVAPortfolioInvestment* investment, int* index, int* count) const
{
    CSingleLock lock(&Lock, TRUE);
    // The count is filled in even when the investment is not found, while index is written only on
    // success.
    if (count) *count = InvestmentCount;
    const int at = IndexOf(investment);
    if (at < 0) return FALSE;
    if (index) *index = at;
    return TRUE;
}

int CPortfolioGroup::IndexOf(const CZEVAPortfolioInvestment* investment) const
{
    CSingleLock lock(&Lock, TRUE);
    if (!investment) return -1;
    // Compares addresses, not symbols, and stops at the last member, so a pending investment gives
    // -1.
    for (int i = 0; i < InvestmentCount; ++i)
        if (Investments[i] == investment) return i;
    return -1;
}

// ---- list rows -------------------------------------------------------------------------------------------

void CPortfolioGroup::SetExpanded(int expanded)
{
    CSingleLock lock(&Lock, TRUE);
    Expanded.store(expanded);
    // A collapsed group shows no investment rows, so the row numbers its members remember are
    // reset to -1.
    if (expanded == 0)
        for (int i = 0; i < InvestmentCount; ++i)
            if (Investments[i]) Investments[i]->ListRow = -1;
}

BOOL CPortfolioGroup::GetRowInvestment(int& rowBase, int row, CZEVAPortfolioInvestment** investment) const
{
    CSingleLock lock(&Lock, TRUE);
    // A collapsed group takes up no investment rows, so rowBase stays unchanged for the next
    // group.
    if (!IsExpanded()) return FALSE;
    if (row >= rowBase && row < rowBase + InvestmentCount) {
        if (investment) *investment = Investments[row - rowBase];
        return TRUE;
    }
    // Lets a caller walk the groups with one running rowBase. With rowBase 5 and 3 investments,
    // row 6 is the investment at index 1; row 9 lies beyond, so rowBase becomes 8 and the search
    // can go on. A row before rowBase changes nothing.
    if (row >= rowBase + InvestmentCount) rowBase += InvestmentCount;
    return FALSE;
}

// ---- counts and sums -------------------------------------------------------------------------------------

int CPortfolioGroup::CountPredictionFiles() const
{
    int n = 0;
    ForEach([&](CZEVAPortfolioInvestment& inv) {
        CSingleLock lock(&inv.Lock, TRUE);
        n += inv.PredictionFile.IsEmpty() ? 0 : 1;
    });
    return n;
}

int CPortfolioGroup::CountCashAccounts() const
{
    int n = 0;
    ForEach([&](CZEVAPortfolioInvestment& inv) { n += inv.Kind == 1 ? 1 : 0; });
    return n;
}

int CPortfolioGroup::CountTransactions() const
{
    int n = 0;
    ForEach([&](CZEVAPortfolioInvestment& inv) { n += inv.Transactions.GetTransactionCount(); });
    return n;
}

int CPortfolioGroup::CountTrades() const
{
    int n = 0;
    ForEach([&](CZEVAPortfolioInvestment& inv) { n += inv.Transactions.GetTradeCount(); });
    return n;
}

int CPortfolioGroup::CountOpenWindows() const
{
    int n = 0;
    ForEach([&](CZEVAPortfolioInvestment& inv) { n += inv.CountOpenWindows(); });
    return n;
}

BOOL CPortfolioGroup::IsArchive() const
{
    // Lowercases a copy, so the group's own name keeps its case. A name such as "My Archives"
    // matches, since the word may stand anywhere in it.
    CString name = Name;
    name.MakeLower();
    return name.Find("archive") >= 0 ? TRUE : FALSE;
}

BOOL CPortfolioGroup::HasSharesHeld() const
{
    BOOL held = FALSE;
    ForEach([&](CZEVAPortfolioInvestment& inv) { held = held || inv.Transactions.GetSharesHeld() != 0; });
    return held;
}

BOOL CPortfolioGroup::HasTrades(int mode) const
{
    BOOL found = FALSE;
    ForEach([&](CZEVAPortfolioInvestment& inv) {
        // ForEach cannot be stopped early, so the remaining investments return at once.
        if (found) return;
        TTransactionsGroup& t = inv.Transactions;
        // Held across the count and the loop, so the indexes passed to GetTrade stay valid for the
        // count just taken.
        CSingleLock lock(&t.m_Lock, TRUE);
        const int n = t.GetTradeCount();
        // Modes 0 and 2 accept any trade; every other mode looks for one that is still open.
        if (mode == 0 || mode == 2) {
            found = n > 0;
            return;
        }
        for (int i = 0; i < n && !found; ++i)
            if (const TTrade* trade = t.GetTrade(i)) found = trade->IsOpen();
    });
    return found;
}

namespace {
int HoldsMode(CZEVAPortfolioInvestment& inv, int mode)
{
    // Mode 2 is settled for each investment by itself: 1 where shares are held, 0 where none are.
    // Other modes pass through unchanged.
    if (mode != 2) return mode;
    return inv.Transactions.GetSharesHeld() != 0 ? 1 : 0;
}

// The mode the commission and cost sums pass on, or -1 to leave the investment out.
int CostMode(CZEVAPortfolioInvestment& inv, int mode)
{
    switch (mode) {
    // Mode 0 asks for 1 where there are transactions and 0 where there are none, while modes 1 and
    // 2 give a fixed 1 and 0. The numbers therefore differ from those the transactions use, and
    // the callers must not pass theirs on directly.
    case 0: return inv.Transactions.GetTransactionCount() > 0 ? 1 : 0;
    case 1: return 1;
    case 2: return 0;
    default: return -1;
    }
}
} // namespace

template <class Fn> float CPortfolioGroup::Sum(Fn&& value) const
{
    float sum = 0;
    ForEach([&](CZEVAPortfolioInvestment& inv) {
        // Held while value runs, so the prices and the transactions' result for one investment are
        // taken together. The total is not a snapshot of the whole group, as each investment is
        // locked in turn.
        CSingleLock lock(&inv.Lock, TRUE);
        sum += value(inv);
    });
    return sum;
}

float CPortfolioGroup::GetDayGain(int flag) const
{
    return Sum([flag](CZEVAPortfolioInvestment& inv) {
        // Also stores the result in the investment, although this method is const. A last price of
        // 50 with a net change of 2 gives a prior close of 48.
        inv.PriorClose = inv.LastPrice - inv.NetChange;
        return inv.Transactions.GetDayGain(inv.PriorClose, inv.LastPrice, inv.QuoteTime.GetTime(), flag);
    });
}

float CPortfolioGroup::GetGain(int mode) const
{
    return Sum([mode](CZEVAPortfolioInvestment& inv) {
        return inv.Transactions.GetGain(inv.LastPrice, HoldsMode(inv, mode));
    });
}

float CPortfolioGroup::GetMarketValue(int mode) const
{
    return Sum([mode](CZEVAPortfolioInvestment& inv) {
        return inv.Transactions.GetMarketValue(inv.LastPrice, HoldsMode(inv, mode));
    });
}

float CPortfolioGroup::GetTotalCommissions(int mode) const
{
    return Sum([mode](CZEVAPortfolioInvestment& inv) {
        const int m = CostMode(inv, mode);
        return m >= 0 ? inv.Transactions.GetTotalCommissions(m) : 0.0f;
    });
}

float CPortfolioGroup::GetCostBasis(int mode) const
{
    return Sum([mode](CZEVAPortfolioInvestment& inv) {
        const int m = CostMode(inv, mode);
        return m >= 0 ? inv.Transactions.GetCostBasis(m) : 0.0f;
    });
}

// ---- real-time windows and news ------------------------------------------------------------------------

BOOL CPortfolioGroup::RecordOpenWindows(int sticky)
{
    BOOL any = FALSE;
    // The call stands before the ||, so it is made for each investment even after one has returned
    // TRUE. With the operands swapped, the later ones would not record their windows.
    ForEach([&](CZEVAPortfolioInvestment& inv) { any = inv.RecordOpenWindows(sticky) || any; });
    return any;
}

void CPortfolioGroup::BringWindowsToTop()
{
    ForEach([](CZEVAPortfolioInvestment& inv) { inv.BringWindowsToTop(); });
}

BOOL CPortfolioGroup::FocusFirstWindow()
{
    BOOL focused = FALSE;
    // Here the order is the reverse: once one investment has taken the focus, the others are not
    // asked.
    ForEach([&](CZEVAPortfolioInvestment& inv) { focused = focused || inv.FocusFirstWindow(); });
    return focused;
}

void CPortfolioGroup::ShowWindows(BOOL show, int which)
{
    ForEach([&](CZEVAPortfolioInvestment& inv) { inv.ShowWindows(show, which); });
}

void CPortfolioGroup::CloseWindows(int which, CCOMContainer* engines, int* remaining)
{
    ForEach([&](CZEVAPortfolioInvestment& inv) {
        // Walks the window kinds by number, so the enumerators must stay contiguous from
        // kTechChartWindow to kLevelIIFeedWindow. The two Level II kinds have their own close
        // calls, which take engines and are made only while the window is marked open. The
        // remaining counter drops by one for each window that did close.
        for (int kind = kTechChartWindow; kind <= kLevelIIFeedWindow; ++kind) {
            if (kind == kNoWindow || (which != kAllWindows && which != kind)) continue;
            BOOL closed = FALSE;
            if (kind == kLevelIIWindow) closed = inv.LevelIIOpen ? inv.CloseLevelII(engines) : FALSE;
            else if (kind == kLevelIIFeedWindow) closed = inv.LevelIIFeedOpen ? inv.CloseLevelIIFeed(engines) : FALSE;
            else closed = inv.CloseWindow(kind);
            if (closed && remaining) --*remaining;
        }
    });
}

namespace {
BOOL CloseFirst(const CPortfolioGroup& g, int kind, std::uint64_t identity, CCOMContainer* engines)
{
    BOOL closed = FALSE;
    CSingleLock lock(&g.Lock, TRUE);
    // Stops at the first investment that closes a window for this identity, so at most one
    // investment's window is closed.
    for (int i = 0; i < g.InvestmentCount && !closed; ++i)
        closed = g.Investments[i]->CloseWindowIf(kind, identity, engines);
    return closed;
}

int FindOwner(const CPortfolioGroup& g, int kind, const void* window)
{
    CSingleLock lock(&g.Lock, TRUE);
    // Returns the index within the group, or -1 when no member owns the window.
    for (int i = 0; i < g.InvestmentCount; ++i)
        if (g.Investments[i]->OwnsWindow(kind, window)) return i;
    return -1;
}
} // namespace

BOOL CPortfolioGroup::CloseTechChart(std::uint64_t identity)
{
    return CloseFirst(*this, kTechChartWindow, identity, nullptr);
}

BOOL CPortfolioGroup::CloseBidAskGraph(std::uint64_t identity)
{
    return CloseFirst(*this, kBidAskTradeWindow, identity, nullptr);
}

BOOL CPortfolioGroup::CloseMoneyFlowGraph(std::uint64_t identity)
{
    return CloseFirst(*this, kMoneyFlowWindow, identity, nullptr);
}

BOOL CPortfolioGroup::CloseLevelII(std::uint64_t identity, CCOMContainer* engines)
{
    return CloseFirst(*this, kLevelIIWindow, identity, engines);
}

int CPortfolioGroup::FindByBidAskGraph(const void* window) const
{
    return FindOwner(*this, kBidAskTradeWindow, window);
}

int CPortfolioGroup::FindByMoneyFlowGraph(const void* window) const
{
    return FindOwner(*this, kMoneyFlowWindow, window);
}

void CPortfolioGroup::SetWindowOption(int option, int value)
{
    ForEach([&](CZEVAPortfolioInvestment& inv) { inv.SetWindowOption(option, value); });
}

void CPortfolioGroup::ApplyWindowSetting(int value)
{
    ForEach([&](CZEVAPortfolioInvestment& inv) { inv.ApplyWindowSetting(value); });
}

namespace {
BOOL OpenEach(const CPortfolioGroup& g, int kind, const TRealTimeWindowArgs& args)
{
    BOOL opened = FALSE;
    CSingleLock lock(&g.Lock, TRUE);
    for (int i = 0; i < g.InvestmentCount; ++i) {
        CZEVAPortfolioInvestment* inv = g.Investments[i];
        // Noted before OpenWindow, so a window that was already up does not count as opened. Only
        // the tech chart and the money flow graph are told apart here; a further kind would need
        // its own test.
        const bool wasOpen = kind == kTechChartWindow ? inv->TechChartWnd != nullptr : inv->MoneyFlowWnd != nullptr;
        if (inv->OpenWindow(kind, args) && !wasOpen) opened = TRUE;
    }
    return opened;
}
} // namespace

BOOL CPortfolioGroup::OpenTechCharts(const TRealTimeWindowArgs& args)
{
    return OpenEach(*this, kTechChartWindow, args);
}

BOOL CPortfolioGroup::OpenMoneyFlowGraphs(const TRealTimeWindowArgs& args)
{
    return OpenEach(*this, kMoneyFlowWindow, args);
}

BOOL CPortfolioGroup::OpenBidAskGraphs(const TRealTimeWindowArgs& args, std::vector<CZEVAPortfolioInvestment*>* investments,
                                       int* windowCount)
{
    struct Entry {
        CZEVAPortfolioInvestment* investment;
        int useRealTimeNet;
    };
    std::vector<Entry> work;
    BOOL opened = FALSE;
    CSingleLock lock(&Lock, TRUE);
    for (int i = 0; i < InvestmentCount; ++i) {
        CZEVAPortfolioInvestment* inv = Investments[i];
        // Taken afresh for each investment, because the push_back and erase below invalidate
        // iterators into work.
        auto first = work.end();
        bool sameSetting = false;
        for (auto it = work.begin(); it != work.end(); ++it) {
            if (it->investment->Symbol != inv->Symbol) continue;
            if (it->useRealTimeNet == inv->UseRealTimeNet) sameSetting = true;
            else if (first == work.end()) first = it;
        }
        // One graph per symbol and network setting is enough; a later investment with the same
        // pair opens none.
        if (sameSetting) continue;
        if (first != work.end()) {
            // Only entries with the other setting: the real-time network's investment takes over.
            CZEVAPortfolioInvestment* other = first->investment;
            // The earlier investment gives way only if this one uses the real-time network, the
            // earlier one has no transactions, and its window really closes. Otherwise this
            // investment is passed over and the earlier graph stays.
            if (inv->UseRealTimeNet != 1 || other->Transactions.GetTransactionCount() != 0 ||
                !other->CloseWindow(kBidAskTradeWindow))
                continue;
            work.erase(first);
            if (windowCount) --*windowCount;
            // The successor is reported only when it directly follows the investment it replaces.
            // If A at index 2 is replaced by B at 3, B is added to the list; with B at 4 it is
            // not.
            if (investments && i > 0 && Investments[i - 1] == other) investments->push_back(inv);
        }
        // Entered before the window is opened, so a failed open still keeps later investments with
        // the same symbol and setting from trying.
        work.push_back({inv, inv->UseRealTimeNet});
        const bool wasOpen = inv->BidAskTradeWnd != nullptr;
        if (inv->OpenWindow(kBidAskTradeWindow, args) && !wasOpen) opened = TRUE;
    }
    return opened;
}

void CPortfolioGroup::CollectChartWindows(void** windows, int capacity, int* count, int* moneyFlowCount,
                                          int* lastSaleCount) const
{
    ForEach([&](CZEVAPortfolioInvestment& inv) {
        // Adds to the caller's running count and never resets it, so several groups can fill one
        // array in turn. Windows beyond capacity are dropped, whereas the two counters below go on
        // counting.
        for (void* w : {inv.TechChartWnd, inv.BidAskTradeWnd})
            if (w && windows && count && *count < capacity) windows[(*count)++] = w;
        if (moneyFlowCount && inv.MoneyFlowWnd) ++*moneyFlowCount;
        if (lastSaleCount && inv.LastSaleWnd) ++*lastSaleCount;
    });
}

BOOL CPortfolioGroup::CloseBidAskGraphUnlessListed(std::uint64_t identity, std::vector<CZEVAPortfolioInvestment*>& list)
{
    CSingleLock lock(&Lock, TRUE);
    for (int i = 0; i < InvestmentCount; ++i) {
        CZEVAPortfolioInvestment* inv = Investments[i];
        if (!inv->HasWindow(kBidAskTradeWindow, identity)) continue;
        auto listed = std::find(list.begin(), list.end(), inv);
        if (listed != list.end()) {
            // An entry spares the window once: it is removed here, and the search goes on to later
            // investments with the same window identity.
            list.erase(listed);
            continue;
        }
        return inv->CloseWindow(kBidAskTradeWindow);
    }
    return FALSE;
}

BOOL CPortfolioGroup::ClearQuoteHistories()
{
    BOOL had = FALSE;
    ForEach([&](CZEVAPortfolioInvestment& inv) { had = inv.ClearQuoteHistory() || had; });
    return had;
}

void CPortfolioGroup::RefreshLevelIIFor(const CString& symbol)
{
    ForEach([&](CZEVAPortfolioInvestment& inv) {
        // The match is case-sensitive here, unlike the news methods, which ignore case.
        if (inv.Symbol == symbol) inv.RefreshLevelIIWindows();
    });
}

void CPortfolioGroup::RefreshLevelIIForPath(const CString& dataPath)
{
    ForEach([&](CZEVAPortfolioInvestment& inv) {
        if (inv.DataLocation == dataPath) inv.RefreshLevelIIWindows();
    });
}

void CPortfolioGroup::PassLevelIIData(const int* run, const void* record, const CString& symbol)
{
    ForEach([&](CZEVAPortfolioInvestment& inv) {
        // The run flag is read again for each investment, so clearing it stops the delivery
        // part-way. A null run delivers nothing.
        if (run && *run == 1 && inv.Symbol == symbol) inv.PassLevelIIRecord(record);
    });
}

void CPortfolioGroup::MarkNewsRead(const CString& symbol)
{
    ForEach([&](CZEVAPortfolioInvestment& inv) {
        if (inv.Symbol.CompareNoCase(symbol) == 0) inv.NewsRead = 1;
    });
}

void CPortfolioGroup::ClearNews(const CString& symbol)
{
    ForEach([&](CZEVAPortfolioInvestment& inv) {
        if (inv.Symbol.CompareNoCase(symbol) == 0) inv.ClearNews();
    });
}

BOOL CPortfolioGroup::SwitchRealTimeNet(int from, int to)
{
    BOOL changed = FALSE;
    ForEach([&](CZEVAPortfolioInvestment& inv) {
        // Only investments with the value from are changed, so the result is FALSE when there was
        // nothing to switch.
        if (inv.UseRealTimeNet != from) return;
        inv.UseRealTimeNet = to;
        changed = TRUE;
    });
    return changed;
}

BOOL CPortfolioGroup::EnableRealTimeNet()
{
    return SwitchRealTimeNet(0, 1);
}

BOOL CPortfolioGroup::DisableRealTimeNet()
{
    return SwitchRealTimeNet(1, 0);
}

namespace {
bool IsUnflagged(const CZEVAPortfolioInvestment& inv)
{
    // An item counts as unflagged only if it has a link, so an investment without news never does.
    return !inv.LatestNews.m_Link.IsEmpty() && inv.LatestNews.m_Flag == 0;
}
} // namespace

BOOL CPortfolioGroup::HasUnflaggedNews() const
{
    BOOL found = FALSE;
    ForEach([&](CZEVAPortfolioInvestment& inv) {
        CSingleLock lock(&inv.Lock, TRUE);
        found = found || IsUnflagged(inv);
    });
    return found;
}

BOOL CPortfolioGroup::FlagNews()
{
    return FlagNewsFor(CString());
}

BOOL CPortfolioGroup::FlagNewsFor(const CString& symbol)
{
    BOOL set = FALSE;
    ForEach([&](CZEVAPortfolioInvestment& inv) {
        CSingleLock lock(&inv.Lock, TRUE);
        // An empty symbol matches each investment, which is how FlagNews covers the whole group.
        if (!IsUnflagged(inv) || (!symbol.IsEmpty() && inv.Symbol.CompareNoCase(symbol) != 0)) return;
        inv.LatestNews.m_Flag = 1;
        set = TRUE;
    });
    return set;
}

void CPortfolioGroup::TakeUnflaggedNewsLinks(std::vector<CString>& links)
{
    ForEach([&](CZEVAPortfolioInvestment& inv) {
        CSingleLock lock(&inv.Lock, TRUE);
        if (!IsUnflagged(inv)) return;
        links.push_back(inv.LatestNews.m_Link);
        // Set under the same lock that read the link, so two callers cannot both take the same
        // item.
        inv.LatestNews.m_Flag = 1;
    });
}

BOOL CPortfolioGroup::AddNewsItem(CString& symbols, const CString& symbol, const CNewsArticle& item)
{
    BOOL taken = FALSE;
    bool listed = false;
    ForEach([&](CZEVAPortfolioInvestment& inv) {
        if (inv.Symbol.CompareNoCase(symbol) != 0) return;
        if (inv.AddNewsItem(&item)) taken = TRUE;
        // The symbol is added once per group, even if several investments share it and even if
        // none of them accepted the item. With "AAA" already in symbols, "BBB" makes it "AAA,BBB".
        if (!listed) {
            symbols += symbols.IsEmpty() ? symbol : "," + symbol;
            listed = true;
        }
    });
    return taken;
}

void CPortfolioGroup::ReleaseRealTimeNets()
{
    ForEach([](CZEVAPortfolioInvestment& inv) { inv.FreeRealTimeNet(); });
}

// ---- quotes and symbol lists -----------------------------------------------------------------------------

namespace {
bool IsFundamentalsOnly(const TFinancialQuote& q)
{
    // Such a quote updates the investment through UpdateFromQuote in ApplyQuote but is kept from
    // SetQuote and the windows.
    return q.QuoteSource == 1 && (q.QuoteStatusB != 0 || q.FundamentalsFlag != 0);
}

bool Running(const int* run)
{
    // A null flag counts as stopped, so ApplyQuote without one changes no investment.
    return run && *run == 1;
}
} // namespace

void CPortfolioGroup::ApplyQuote(const int* run, const TFinancialQuote* quote, const CString& symbol,
                                 std::vector<int>& changedRows, int& changedCount, int& rowCounter, const int* option)
{
    CSingleLock lock(&Lock, TRUE);
    // Moves from the group's own row to its first investment row. Starting at 0 with 3 expanded
    // investments, their rows are 1 to 3, and the last line adds 4 to reach 5, past the totals row
    // at 4. A collapsed group ends at 1, the next group's row.
    ++rowCounter;
    const bool expanded = IsExpanded();
    for (int i = 0; i < InvestmentCount && Running(run); ++i) {
        CZEVAPortfolioInvestment* inv = Investments[i];
        if (!inv || !quote || inv->Kind != 0 || inv->Symbol != symbol || !inv->IsNewQuote(quote)) continue;
        // Grows while at least one slot is still free, so the list keeps a -1 behind the last
        // entry. With 25 slots and 24 in use, it grows to 50 before slot 24 is written.
        if (changedCount + 1 >= static_cast<int>(changedRows.size())) changedRows.resize(changedRows.size() + 25, -1);
        if (expanded) changedRows[static_cast<size_t>(changedCount++)] = rowCounter + i;
        // The row worker of the list holds the claim while it draws the row.
        while (!TryClaimRow(inv)) {
            // The wait happens under the group's lock, so it must end when the run is stopped.
            // Nothing has been claimed yet, so there is nothing to release; rowCounter is left
            // short of the group's end.
            if (!Running(run)) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // The flag is tested before each step, so a stop takes effect between them. The steps are
        // skipped rather than left by a return, so that ReleaseRow below is still reached.
        if (Running(run)) inv->UpdateFromQuote(quote);
        if (!IsFundamentalsOnly(*quote)) {
            if (Running(run)) inv->SetQuote(quote, option);
            if (Running(run)) inv->PassQuoteToWindows(quote);
        }
        ReleaseRow(inv);
    }
    if (expanded) rowCounter += InvestmentCount + 1;
}

BOOL CPortfolioGroup::GetNewsSymbols(CString& text)
{
    BOOL found = FALSE;
    std::vector<CString> seen;
    ForEach([&](CZEVAPortfolioInvestment& inv) {
        CSingleLock lock(&inv.Lock, TRUE);
        if (inv.Symbol.IsEmpty()) return;
        found = TRUE;
        // Set before the duplicate check, so each investment with a symbol is flagged even when
        // its symbol is already in the text.
        inv.LatestNews.m_Flag = 1;
        for (const CString& s : seen)
            if (s == inv.Symbol) return;
        seen.push_back(inv.Symbol);
        // Each symbol is preceded by a comma, the first one too: A, B, A appends ",A,B". The
        // caller has to allow for the leading comma.
        text += "," + inv.Symbol;
    });
    return found;
}

void CPortfolioGroup::CollectSymbols(std::vector<CString>& list) const
{
    ForEach([&](CZEVAPortfolioInvestment& inv) {
        // Duplicates are kept, one entry for each investment that has a symbol.
        if (!inv.Symbol.IsEmpty()) list.push_back(inv.Symbol);
    });
}

// ---- exports ---------------------------------------------------------------------------------------------

// Each investment's records in order, while there is room: count(transactions) of them, the k-th
// given by item(transactions, k), under the transactions' lock.
template <class Record, class Count, class Item>
BOOL CPortfolioGroup::CopyRecords(TGroupRecord<Record>* records, int* capacity, Count&& count, Item&& item) const
{
    // capacity is the room on entry and the number written on return. Without it the room is 0 and
    // nothing is copied.
    const int room = capacity ? *capacity : 0;
    int written = 0;
    CSingleLock lock(&Lock, TRUE);
    for (int i = 0; i < InvestmentCount; ++i) {
        TTransactionsGroup& t = Investments[i]->Transactions;
        CSingleLock transactionsLock(&t.m_Lock, TRUE);
        const int n = count(t);
        // Records that do not fit are left out without a sign: with room for 5, investments
        // holding 4 and 3 records give 4 and 1. Each record carries a pointer to its investment,
        // which the group still owns, so it is valid only while that investment exists.
        for (int k = 0; k < n && written < room; ++k) records[written++] = {item(t, k), Investments[i], Index, Name};
    }
    if (capacity) *capacity = written;
    // Tells whether the group has investments, not whether anything was copied; the number written
    // is in capacity.
    return InvestmentCount > 0 ? TRUE : FALSE;
}

BOOL CPortfolioGroup::CopyTransactions(TGroupTransaction* records, int* capacity) const
{
    // Both lambdas read the members directly, which is sound because CopyRecords holds the
    // transactions' lock around them.
    return CopyRecords(
        records, capacity, [](TTransactionsGroup& t) { return t.TransactionCount; },
        [](TTransactionsGroup& t, int k) { return t.Transactions[k]; });
}

BOOL CPortfolioGroup::CopyTrades(TGroupTrade* records, int* capacity) const
{
    // The trades are derived first where the transactions have none yet.
    return CopyRecords(
        records, capacity, [](TTransactionsGroup& t) { return t.GetTradeCount(); },
        [](TTransactionsGroup& t, int k) { return *t.GetTrade(k); });
}
