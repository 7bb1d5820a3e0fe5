/*
 * Keeps a list of investment groups and one current position in it, given as a group index and an
 * investment index, and passes work such as quotes, news, window handling and logging on to the
 * groups. Lock guards the group list and is taken again by nested calls, so it has to be
 * reentrant; group and investment locks are taken inside it. Background workers use investments
 * without holding Lock. They are counted by BeginWork and EndWork, and code that deletes groups or
 * investments first waits for that count to reach zero, before it takes Lock. Slow work such as
 * feed calls, downloads and opening links gathers its data under Lock and runs after releasing it.
 */
#include "portfolio/Portfolio.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <thread>

#include "foundation/data/PriceDataFile.h"
#include "foundation/files/PathHelpers.h"
#include "foundation/market/SymbolRules.h"
#include "foundation/system/COMContainer.h"
#include "foundation/system/ExceptionExt.h"
#include "foundation/system/ProcessLaunch.h"
#include "foundation/time/TimeEx.h"
#include "interfaces/ITickerbook.h"
#include "platform/core/Bstr.h"
#include "platform/core/Messages.h"
#include "platform/core/Thread.h"
#include "platform/core/WinMessages.h"
#include "platform/core/Wnd.h"

namespace {

// Drops the countdown and the remembered name, so this default shows a plain box that waits for
// the user; a shower that honours them has to be installed in MessageShower.
int DefaultShower(const MessageBoxCall& call, int, const CString&)
{
    return QxMessageBox(call.owner, call.text, call.caption, call.type);
}

} // namespace

// ---- construction and copying ------------------------------------------------------------------------

CPortfolio::CPortfolio() : MessageShower(DefaultShower) {}

// The copy starts with the default shower, because CopyFrom takes the groups, position, proxy
// settings and interface pointers but not the callbacks of the other portfolio.
CPortfolio::CPortfolio(const CPortfolio& other) : MessageShower(DefaultShower)
{
    CopyFrom(other);
}

CPortfolio& CPortfolio::operator=(const CPortfolio& other)
{
    // Self-assignment must be skipped, since CopyFrom deletes this portfolio's groups before it
    // reads the source's.
    if (this != &other) CopyFrom(other);
    return *this;
}

CPortfolio::~CPortfolio()
{
    // Clear talks to the tickerbook when Engines is set, so the engine container has to outlive
    // the portfolio. It also waits for running workers, which hold a plain pointer to this object.
    Clear(0);
}

void CPortfolio::CopyFrom(const CPortfolio& other)
{
    // The wait comes before the lock: a worker needs Lock to finish, so waiting while holding it
    // would hang both threads.
    WaitForWorkers();
    CSingleLock lock(&Lock, TRUE);
    CSingleLock sourceLock(&other.Lock, TRUE);
    Proxy = other.Proxy;
    FillGroups(other.GroupCount, &other);
    // Copied only after FillGroups has rebuilt the groups in the source's order, so the same
    // indexes point at the matching copies.
    CurrentGroup = other.CurrentGroup;
    CurrentInvestment = other.CurrentInvestment;
    // Program manager and engines already set here are kept; the source's are taken over only to
    // fill a gap.
    if (!ProgramManager) ProgramManager = other.ProgramManager;
    if (!Engines) Engines = other.Engines;
}

// ---- the workers' hold on the groups --------------------------------------------------------------------

void CPortfolio::BeginWork() const
{
    // Every BeginWork needs exactly one EndWork. A missing one leaves the count above zero and
    // blocks each later deletion, including the one in the destructor.
    std::lock_guard lk(m_WorkMutex);
    ++m_WorkersBusy;
}

// Wakes the waiters when the last worker leaves. Once the count is zero a waiting thread may
// delete groups or the portfolio itself, so a worker must not touch either after this call.
void CPortfolio::EndWork() const
{
    std::lock_guard lk(m_WorkMutex);
    if (--m_WorkersBusy == 0) m_WorkIdle.notify_all();
}

// Blocks until no worker is counted. Call it without holding Lock, which workers take, and not
// from a worker, which would wait for itself.
void CPortfolio::WaitForWorkers() const
{
    std::unique_lock lk(m_WorkMutex);
    m_WorkIdle.wait(lk, [this] { return m_WorkersBusy == 0; });
}

// Runs fn on each non-null group in list order, holding Lock for the whole walk. The callback may
// change a group but must not add or remove groups, as that would invalidate the loop's iterator.
// The method is const, yet non-const groups are handed out because the list stores pointers.
template <class Fn> void CPortfolio::ForEachGroup(Fn&& fn) const
{
    CSingleLock lock(&Lock, TRUE);
    for (CPortfolioGroup* g : Groups)
        if (g) fn(*g);
}

// Takes a pointer to a counting member of the group, so that the Count methods further down need
// only name the member to be added up.
int CPortfolio::SumOverGroups(int (CPortfolioGroup::*count)() const) const
{
    int n = 0;
    ForEachGroup([&](const CPortfolioGroup& g) { n += (g.*count)(); });
    return n;
}

// ---- groups and the current position ----------------------------------------------------------------

CPortfolioGroup* CPortfolio::GetGroup(int index) const
{
    // An index outside 0 to GroupCount - 1 gives null, and callers rely on that instead of
    // checking first. The lock covers only the lookup; the pointer stays usable after it only as
    // long as nobody deletes the group.
    CSingleLock lock(&Lock, TRUE);
    return index >= 0 && index < GroupCount ? Groups[static_cast<size_t>(index)] : nullptr;
}

int CPortfolio::FindGroupIndex(const CPortfolioGroup* group) const
{
    CSingleLock lock(&Lock, TRUE);
    for (int i = 0; i < GroupCount; ++i)
        if (Groups[static_cast<size_t>(i)] == group) return i;
    return -1;
}

CPortfolioGroup* CPortfolio::GetCurrentGroup() const
{
    // GetGroup takes Lock a second time here, one of many nested uses that need a reentrant lock.
    CSingleLock lock(&Lock, TRUE);
    return GetGroup(CurrentGroup);
}

// Brings each group's Index back in line with its slot after an insertion or removal has shifted
// the list. CopyRecords compares its skip list with Index, so a stale value would leave out the
// wrong group. The caller holds Lock.
void CPortfolio::RenumberGroups()
{
    for (int i = 0; i < GroupCount; ++i) Groups[static_cast<size_t>(i)]->Index = i;
}

// Takes over the group, which DeleteAllGroups later deletes. The return value is the new count,
// not the index: the first group gets Index 0 and the call returns 1. A null group gives -1.
int CPortfolio::AddGroup(CPortfolioGroup* group)
{
    if (!group) return -1;
    CSingleLock lock(&Lock, TRUE);
    Groups.push_back(group);
    group->Index = GroupCount;
    return ++GroupCount;
}

// Returns the index where the group landed, unlike AddGroup. With three groups, position 1 shifts
// the last two up and returns 1, position 9 appends and returns 3, and a negative position counts
// as 0.
int CPortfolio::InsertGroup(CPortfolioGroup* group, int position)
{
    if (!group) return -1;
    CSingleLock lock(&Lock, TRUE);
    if (position < 0) position = 0;
    if (GroupCount == 0 || position >= GroupCount) {
        AddGroup(group);
        return GroupCount - 1;
    }
    Groups.insert(Groups.begin() + position, group);
    ++GroupCount;
    RenumberGroups();
    return position;
}

// With deleteIt TRUE the group is destroyed, after the workers have finished; otherwise it is only
// taken off the list and the caller owns it. An index out of range changes nothing and gives
// FALSE.
BOOL CPortfolio::RemoveGroup(int index, BOOL deleteIt)
{
    if (deleteIt == TRUE) WaitForWorkers();
    CSingleLock lock(&Lock, TRUE);
    if (index < 0 || index >= GroupCount) return FALSE;
    CPortfolioGroup* gone = Groups[static_cast<size_t>(index)];
    Groups.erase(Groups.begin() + index);
    --GroupCount;
    RenumberGroups();
    if (deleteIt == TRUE) delete gone;
    // Removing a group at or before the current one sends the position to the last investment of
    // the last group, and SettleCurrentPosition walks back from there. With four groups and group
    // 1 current, removing group 0 makes group 2, the new last one, the starting point. An empty
    // last group gives index -1, which the walk handles.
    if (index <= CurrentGroup) {
        if (GroupCount == 0) {
            CurrentGroup = CurrentInvestment = 0;
        } else {
            CurrentGroup = GroupCount - 1;
            CurrentInvestment = Groups.back()->GetInvestmentCount() - 1;
        }
        SettleCurrentPosition();
    }
    return TRUE;
}

BOOL CPortfolio::RemoveInvestment(CPortfolioGroup* group, int index)
{
    if (!group) return FALSE;
    WaitForWorkers();
    CSingleLock lock(&Lock, TRUE);
    // Looked up before the removal to tell whether the current position lies in this group. A
    // group outside the portfolio gives -1; its investment is still removed, but the position
    // stays.
    const int at = FindGroupIndex(group);
    const BOOL removed = group->RemoveInvestment(index, TRUE);
    // Removing at or before the current investment moves the index down by one. With 3 current,
    // removing 1 makes it 2, still the same investment; removing 3 itself also gives 2, now its
    // predecessor.
    if (removed && at >= 0 && at == CurrentGroup && index <= CurrentInvestment) {
        --CurrentInvestment;
        SettleCurrentPosition();
    }
    return removed;
}

// Moves the current position backwards until it rests on an investment with a prediction file,
// crossing into earlier groups as needed. It does not search forwards: if nothing is found the
// position becomes 0, 0, whether or not that investment has a file. The caller holds Lock.
void CPortfolio::SettleCurrentPosition()
{
    while (CurrentGroup >= 0 && CurrentGroup < GroupCount) {
        CPortfolioGroup* g = Groups[static_cast<size_t>(CurrentGroup)];
        if (!g) {
            CurrentGroup = CurrentInvestment = 0;
            return;
        }
        const int n = g->GetInvestmentCount();
        CZEVAPortfolioInvestment* inv =
            CurrentInvestment >= 0 && CurrentInvestment < n ? g->GetInvestment(CurrentInvestment) : nullptr;
        if (inv && !inv->GetPredictionFile().IsEmpty()) break;
        if (CurrentInvestment >= 0 && CurrentInvestment < n) {
            --CurrentInvestment;
        } else if (CurrentInvestment < 0) {
            // Running below index 0 in the first group means that nothing before has a file, so
            // the search ends at the start of the portfolio.
            if (CurrentGroup == 0) {
                CurrentGroup = CurrentInvestment = 0;
                return;
            }
            --CurrentGroup;
            CurrentInvestment = Groups[static_cast<size_t>(CurrentGroup)]->GetInvestmentCount() - 1;
        } else {
            // An index past the end drops to the last investment. In an empty group this gives -1,
            // so the next round goes on to the previous group.
            CurrentInvestment = n - 1;
        }
    }
    // Reached after the break as well, so it changes only a group index that was out of range on
    // entry: one past the end becomes the last group, and a negative one or an empty portfolio
    // becomes 0, 0.
    if (CurrentGroup < 0 || CurrentGroup >= GroupCount) {
        if (CurrentGroup < 0 || GroupCount == 0) CurrentGroup = CurrentInvestment = 0;
        else CurrentGroup = GroupCount - 1;
    }
    if (CurrentInvestment < 0) CurrentInvestment = 0;
}

CZEVAPortfolioInvestment* CPortfolio::AddPredictionFileToGroup(CPortfolioGroup* group, int* index, const CString& path,
                                                               int cycle)
{
    if (!group) return nullptr;
    // The group answers with its new count, so the added investment sits at count - 1. A result
    // below 1 means failure, and then index is left untouched.
    const int count = group->AddPredictionFile(path, cycle);
    if (count < 1) return nullptr;
    if (index) *index = count - 1;
    return group->GetInvestment(count - 1);
}

// Makes sure that there is at least one group. Only create equal to 1 allows a new one, which
// starts expanded with an update period of 15 minutes. The created flag is set to 1 on that path
// alone, so the caller has to clear it beforehand.
BOOL CPortfolio::EnsureGroup(int* created, int create)
{
    CSingleLock lock(&Lock, TRUE);
    if (GroupCount > 0) return TRUE;
    if (create != 1) return FALSE;
    auto* g = new CPortfolioGroup();
    g->Name = kFirstGroupName;
    g->UpdatePeriod = CTimeSpan(15 * 60);
    g->Expanded.store(1);
    AddGroup(g);
    if (created) *created = 1;
    return TRUE;
}

// Does not wait for workers; each caller has to do so before it takes Lock. The real-time nets of
// all groups are released in a first pass, while every group still exists, and only then are the
// groups deleted. The current position is left for the caller to reset.
void CPortfolio::DeleteAllGroups()
{
    CSingleLock lock(&Lock, TRUE);
    for (CPortfolioGroup* g : Groups) g->ReleaseRealTimeNets();
    for (CPortfolioGroup* g : Groups) delete g;
    Groups.clear();
    GroupCount = 0;
}

void CPortfolio::RemoveAllGroups()
{
    WaitForWorkers();
    DeleteAllGroups();
}

// Public way to FillGroups that adds the wait. CopyFrom calls FillGroups directly, because it has
// already waited and holds Lock by then.
void CPortfolio::SetGroupCount(int count, const CPortfolio* source)
{
    WaitForWorkers();
    CSingleLock lock(&Lock, TRUE);
    FillGroups(count, source);
}

// Rebuilds the list with exactly count groups. Slots that the source can fill become copies and
// the rest are default groups: a count of 5 with a source of 3 gives 3 copies and 2 new groups.
// The source must be another portfolio, since the groups here are deleted first.
void CPortfolio::FillGroups(int count, const CPortfolio* source)
{
    CSingleLock lock(&Lock, TRUE);
    DeleteAllGroups();
    for (int i = 0; i < count; ++i) {
        const CPortfolioGroup* from = source ? source->GetGroup(i) : nullptr;
        AddGroup(from ? new CPortfolioGroup(*from) : new CPortfolioGroup());
    }
}

void CPortfolio::Clear(int keepCurrentSymbol)
{
    // The feed is handled before the groups go, because the symbol to keep is read from the
    // current investment. All symbols are cleared and that one is subscribed again if
    // keepCurrentSymbol is 1.
    if (IsStreamingAvailable()) {
        ITickerbook* book = Engines->m_pTickerbook;
        book->ClearStreamingSymbols(1);
        CZEVAPortfolioInvestment* current = GetCurrentInvestment();
        if (keepCurrentSymbol == 1 && current && !current->GetSymbol().IsEmpty()) {
            CComBSTR symbol(current->GetSymbol().GetString());
            book->ChangeStreamingSymbols(1, symbol);
        }
    }
    RemoveAllGroups();
    CSingleLock lock(&Lock, TRUE);
    CurrentGroup = CurrentInvestment = 0;
}

void CPortfolio::SetCurrentGroup(int index)
{
    CSingleLock lock(&Lock, TRUE);
    // The empty case needs its own answer: clamping between 0 and -1 is undefined. The investment
    // index is not adjusted here, so callers set it separately.
    CurrentGroup = GroupCount == 0 ? 0 : std::clamp(index, 0, GroupCount - 1);
}

int CPortfolio::GetCurrentGroupIndex() const
{
    return CurrentGroup;
}

int CPortfolio::GetCurrentInvestmentIndex() const
{
    return CurrentInvestment;
}

void CPortfolio::SetCurrentInvestmentIndex(int index)
{
    CurrentInvestment = index;
}

// Makes the investment current and returns its group index. An investment that is not found leaves
// the position alone and also returns 0, so the result alone does not tell that apart from the
// first group.
int CPortfolio::SetCurrentInvestment(const CZEVAPortfolioInvestment* investment)
{
    CSingleLock lock(&Lock, TRUE);
    int g = 0, i = 0;
    if (!FindPosition(investment, &g, &i)) return 0;
    CurrentGroup = GroupCount == 0 ? 0 : std::clamp(g, 0, GroupCount - 1);
    CurrentInvestment = i;
    return CurrentGroup;
}

// Finds an investment by pointer, pending ones included. Callers must test the return value, not
// the indexes: a null investment gives -1, -1, but one that is not found gives 0, 0, which is also
// a real position.
BOOL CPortfolio::FindPosition(const CZEVAPortfolioInvestment* investment, int* group, int* index) const
{
    auto answer = [&](int g, int i, BOOL found) {
        if (group) *group = g;
        if (index) *index = i;
        return found;
    };
    if (!investment) return answer(-1, -1, FALSE);
    CSingleLock lock(&Lock, TRUE);
    for (int g = 0; g < GroupCount; ++g) {
        const CPortfolioGroup* grp = Groups[static_cast<size_t>(g)];
        CSingleLock groupLock(&grp->Lock, TRUE);
        const int n = grp->InvestmentCount + grp->PendingCount;
        for (int i = 0; i < n; ++i)
            if (grp->Investments[i] == investment) return answer(g, i, TRUE);
    }
    return answer(0, 0, FALSE);
}

CZEVAPortfolioInvestment* CPortfolio::GetInvestment(int group, int index) const
{
    CSingleLock lock(&Lock, TRUE);
    const CPortfolioGroup* g = GetGroup(group);
    return g ? g->GetInvestment(index) : nullptr;
}

CZEVAPortfolioInvestment* CPortfolio::GetCurrentInvestment() const
{
    CSingleLock lock(&Lock, TRUE);
    return GetInvestment(CurrentGroup, CurrentInvestment);
}

// Treats all groups as one flat list by subtracting each group's count on the way. With groups of
// 3 and 2 investments, n = 4 becomes 1 in the second group, its last investment. Collapsed groups
// count too, so this is not a list row.
CZEVAPortfolioInvestment* CPortfolio::GetInvestmentAt(int n) const
{
    CSingleLock lock(&Lock, TRUE);
    if (n < 0) return nullptr;
    for (const CPortfolioGroup* g : Groups) {
        const int count = g->GetInvestmentCount();
        if (n < count) return g->GetInvestment(n);
        n -= count;
    }
    return nullptr;
}

// The inverse of GetInvestmentAt: the counts of the groups before, plus the place within the
// group, or -1 when it is in none of them.
int CPortfolio::FindInvestmentIndex(const CZEVAPortfolioInvestment* investment) const
{
    CSingleLock lock(&Lock, TRUE);
    int before = 0;
    for (const CPortfolioGroup* g : Groups) {
        const int at = g->IndexOf(investment);
        if (at >= 0) return before + at;
        before += g->GetInvestmentCount();
    }
    return -1;
}

int CPortfolio::GetInvestmentCount() const
{
    int n = 0;
    ForEachGroup([&](const CPortfolioGroup& g) { n += g.GetInvestmentCount(); });
    return n;
}

BOOL CPortfolio::HasInvestments() const
{
    return GetInvestmentCount() > 0 ? TRUE : FALSE;
}

BOOL CPortfolio::HasGroupNamed(const CPortfolioGroup* group) const
{
    if (!group) return FALSE;
    BOOL found = FALSE;
    // Compares names and not pointers, so a group that is already in the portfolio matches itself.
    ForEachGroup([&](const CPortfolioGroup& g) { found = found || g.Name == group->Name; });
    return found;
}

// The current group's period in milliseconds, or 300000 (five minutes) without a group. A period
// of 15 minutes gives 900 * 1000 = 900000. The product is formed in 64 bits and clamped, because
// an int of milliseconds ends at about 24.8 days.
int CPortfolio::GetUpdatePeriodMs() const
{
    const CPortfolioGroup* g = GetCurrentGroup();
    if (!g) return 300000;
    const long long ms = g->UpdatePeriod.GetTotalSeconds() * 1000LL;
    return static_cast<int>(std::clamp<long long>(ms, 0, INT_MAX));
}

void CPortfolio::SetProgramManager(IInvestmentProgramManager* manager)
{
    ProgramManager = manager;
}

BOOL CPortfolio::IsStreamingAvailable() const
{
    return Engines && Engines->m_pTickerbook ? TRUE : FALSE;
}

// Sets the limit only while there is none: a limit above 0 stays and the call gives FALSE, as does
// a value below 1.
BOOL CPortfolio::SetHoldingLimit(int value)
{
    CZEVAPortfolioInvestment* inv = GetCurrentInvestment();
    if (!inv || value < 1) return FALSE;
    CSingleLock lock(&inv->ResultsLock, TRUE);
    if (inv->TradeSysResults.HoldingLimit > 0) return FALSE;
    inv->TradeSysResults.HoldingLimit = value;
    return TRUE;
}

// ---- list rows ---------------------------------------------------------------------------------------

int CPortfolio::GetListRowCount() const
{
    // An expanded group takes a header row, one row for each investment and a totals row; a
    // collapsed group takes a single row. An expanded group of 3 and a collapsed one therefore
    // make 5 + 1 = 6 rows. The row lookups below rest on this layout.
    int rows = 0;
    ForEachGroup([&](const CPortfolioGroup& g) { rows += g.IsExpanded() ? g.GetInvestmentCount() + 2 : 1; });
    return rows;
}

int CPortfolio::GetAllRowsCount() const
{
    // Counts as if every group were expanded, whatever its state.
    int rows = 0;
    ForEachGroup([&](const CPortfolioGroup& g) { rows += g.GetInvestmentCount() + 2; });
    return rows;
}

namespace {
// The rows a group takes in the list.
int RowsOf(const CPortfolioGroup& g)
{
    return g.IsExpanded() ? g.GetInvestmentCount() + 2 : 1;
}
} // namespace

// Turns a list row into what it shows. The outputs are cleared first, so a header row of an
// expanded group returns TRUE with the group set and a null investment. A row past the end returns
// FALSE.
BOOL CPortfolio::GetRowItem(int row, CPortfolioGroup** group, CZEVAPortfolioInvestment** investment, int* isTotals) const
{
    if (group) *group = nullptr;
    if (investment) *investment = nullptr;
    if (isTotals) *isTotals = 0;
    if (row < 0) return FALSE;
    CSingleLock lock(&Lock, TRUE);
    int first = 0;
    for (CPortfolioGroup* g : Groups) {
        const int rows = RowsOf(*g);
        if (row < first + rows) {
            if (group) *group = g;
            const int offset = row - first;
            // The single row of a collapsed group serves as its totals row as well. In an expanded
            // group of 3, offset 0 is the header, 1 to 3 are investments 0 to 2, and 4 is the
            // totals row.
            const bool totals = !g->IsExpanded() || offset == rows - 1;
            if (totals) {
                if (investment) *investment = &g->Totals;
                if (isTotals) *isTotals = 1;
            } else if (offset > 0 && investment) {
                *investment = g->GetInvestment(offset - 1);
            }
            return TRUE;
        }
        first += rows;
    }
    return FALSE;
}

BOOL CPortfolio::IsGroupRow(int row) const
{
    CSingleLock lock(&Lock, TRUE);
    int first = 0;
    for (const CPortfolioGroup* g : Groups) {
        if (row == first) return TRUE;
        first += RowsOf(*g);
    }
    return FALSE;
}

int CPortfolio::GetGroupRow(const CPortfolioGroup* group) const
{
    CSingleLock lock(&Lock, TRUE);
    int first = 0;
    for (const CPortfolioGroup* g : Groups) {
        if (g == group) return first;
        first += RowsOf(*g);
    }
    return -1;
}

int CPortfolio::GetInvestmentRow(const CZEVAPortfolioInvestment* investment) const
{
    if (!investment) return -1;
    CSingleLock lock(&Lock, TRUE);
    int first = 0;
    for (const CPortfolioGroup* g : Groups) {
        // Investments of a collapsed group have no row of their own, so they are not looked up and
        // the result is -1. The 1 added below is for the header row.
        if (g->IsExpanded()) {
            const int at = g->IndexOf(investment);
            if (at >= 0) return first + 1 + at;
        }
        first += RowsOf(*g);
    }
    return -1;
}

int CPortfolio::GetCurrentInvestmentRow() const
{
    CSingleLock lock(&Lock, TRUE);
    const CPortfolioGroup* g = GetCurrentGroup();
    CZEVAPortfolioInvestment* inv = GetCurrentInvestment();
    if (!g || !inv || !g->IsExpanded()) return -1;
    // Works from the current index, while GetCurrentRow below searches for the investment by its
    // pointer.
    return GetGroupRow(g) + 1 + CurrentInvestment;
}

int CPortfolio::GetCurrentRow() const
{
    CSingleLock lock(&Lock, TRUE);
    return GetInvestmentRow(GetCurrentInvestment());
}

int CPortfolio::GetGroupRowOf(int row) const
{
    CSingleLock lock(&Lock, TRUE);
    int first = 0;
    for (const CPortfolioGroup* g : Groups) {
        const int rows = RowsOf(*g);
        // Any row of a group maps to its header row here, and to its last row in GetLastRowOf. For
        // a group in rows 5 to 9, row 7 gives 5 here and 9 there; a collapsed group gives the same
        // row in both.
        if (row >= first && row < first + rows) return first;
        first += rows;
    }
    return -1;
}

int CPortfolio::GetLastRowOf(int row) const
{
    CSingleLock lock(&Lock, TRUE);
    int first = 0;
    for (const CPortfolioGroup* g : Groups) {
        const int rows = RowsOf(*g);
        if (row >= first && row < first + rows) return first + rows - 1;
        first += rows;
    }
    return -1;
}

// Finds the investment that owns a window and reports two different places for it. A kind other
// than kBidAskTradeWindow searches the money flow graphs. The outputs are written only on a match.
CZEVAPortfolioInvestment* CPortfolio::FindByWindow(int kind, const void* window, int* overallIndex, int* position) const
{
    CSingleLock lock(&Lock, TRUE);
    int before = 0, expandedBefore = 0;
    for (int g = 0; g < GroupCount; ++g) {
        const CPortfolioGroup* grp = Groups[static_cast<size_t>(g)];
        const int at = kind == kBidAskTradeWindow ? grp->FindByBidAskGraph(window) : grp->FindByMoneyFlowGraph(window);
        if (at >= 0) {
            if (overallIndex) *overallIndex = before + at;
            // Counts one for each earlier group plus the investments of the expanded ones. After
            // an expanded group of 3 and a collapsed group of 4, a match at 1 in the third group
            // has overallIndex 3 + 4 + 1 = 8 but position 1 + 2 + 3 = 6.
            if (position) *position = at + g + expandedBefore;
            return grp->GetInvestment(at);
        }
        before += grp->GetInvestmentCount();
        if (grp->IsExpanded()) expandedBefore += grp->GetInvestmentCount();
    }
    return nullptr;
}

CZEVAPortfolioInvestment* CPortfolio::FindByBidAskGraph(const void* window, int* overallIndex, int* position) const
{
    return FindByWindow(kBidAskTradeWindow, window, overallIndex, position);
}

CZEVAPortfolioInvestment* CPortfolio::FindByMoneyFlowGraph(const void* window, int* overallIndex, int* position) const
{
    return FindByWindow(kMoneyFlowWindow, window, overallIndex, position);
}

void CPortfolio::GetInvestmentBefore(CZEVAPortfolioInvestment** investment, int* position) const
{
    if (!position) return;
    // Positions count from 1 while GetInvestmentAt counts from 0, so position 3 is index 2 and its
    // predecessor index 1. At the first investment the index is negative, and neither output
    // changes.
    CZEVAPortfolioInvestment* inv = GetInvestmentAt(*position - 2);
    if (!inv) return;
    if (investment) *investment = inv;
    --*position;
}

void CPortfolio::GetInvestmentAfter(CZEVAPortfolioInvestment** investment, int* position) const
{
    if (!position) return;
    // The successor's index equals the 1-based position itself: from position 3 it is index 3,
    // which becomes position 4. Past the last investment nothing changes.
    CZEVAPortfolioInvestment* inv = GetInvestmentAt(*position);
    if (!inv) return;
    if (investment) *investment = inv;
    ++*position;
}

// ---- prediction files ----------------------------------------------------------------------------------

bool CPortfolio::HasPredictionFile(int group, int index) const
{
    const CZEVAPortfolioInvestment* inv = GetInvestment(group, index);
    if (!inv) return false;
    CSingleLock lock(&inv->Lock, TRUE);
    return !inv->PredictionFile.IsEmpty();
}

// Moves p to the next investment with a prediction file, strictly after p and without wrapping
// round. A negative group starts at the very beginning, with the first investment included. When
// none is left, p keeps its value and the result is false.
bool CPortfolio::NextWithFile(Position& p) const
{
    CSingleLock lock(&Lock, TRUE);
    int g = std::max(p.group, 0), i = p.group < 0 ? 0 : p.index + 1;
    for (; g < GroupCount; ++g, i = 0) {
        for (i = std::max(i, 0); i < Groups[static_cast<size_t>(g)]->GetInvestmentCount(); ++i) {
            if (HasPredictionFile(g, i)) {
                p = {g, i};
                return true;
            }
        }
    }
    return false;
}

// The mirror of NextWithFile: it looks strictly before p, and a group index past the end starts at
// the very last investment.
bool CPortfolio::PreviousWithFile(Position& p) const
{
    CSingleLock lock(&Lock, TRUE);
    int g = std::min(p.group, GroupCount - 1);
    int i = p.group >= GroupCount ? INT_MAX : p.index - 1;
    for (; g >= 0; --g, i = INT_MAX) {
        // INT_MAX stands for the end of whichever group comes next and is cut down to its last
        // index here. An empty group gives -1, so the inner loop is skipped.
        for (i = std::min(i, Groups[static_cast<size_t>(g)]->GetInvestmentCount() - 1); i >= 0; --i) {
            if (HasPredictionFile(g, i)) {
                p = {g, i};
                return true;
            }
        }
    }
    return false;
}

bool CPortfolio::FirstWithFile(Position& p) const
{
    // Searches from a local start, so p is left alone when no investment has a file.
    Position start{-1, -1};
    if (!NextWithFile(start)) return false;
    p = start;
    return true;
}

// Reports the position through whichever pointers are given and moves the portfolio's own position
// only if makeCurrent is exactly 1. The caller holds Lock, because nothing is locked here.
void CPortfolio::MoveTo(const Position& p, int makeCurrent, int* group, int* index)
{
    if (group) *group = p.group;
    if (index) *index = p.index;
    if (makeCurrent == 1) {
        CurrentGroup = p.group;
        CurrentInvestment = p.index;
    }
}

CString CPortfolio::GetPredictionFileAt(int group, int index) const
{
    const CZEVAPortfolioInvestment* inv = GetInvestment(group, index);
    if (!inv) return CString();
    CSingleLock lock(&inv->Lock, TRUE);
    return inv->PredictionFile;
}

CString CPortfolio::GetFirstPredictionFile(int makeCurrent, int* group, int* index)
{
    CSingleLock lock(&Lock, TRUE);
    Position p;
    if (!FirstWithFile(p)) return CString();
    MoveTo(p, makeCurrent, group, index);
    return GetPredictionFileAt(p.group, p.index);
}

CString CPortfolio::GetLastPredictionFile(int makeCurrent)
{
    CSingleLock lock(&Lock, TRUE);
    Position p;
    GetLastPredictionPosition(&p.group, &p.index);
    if (p.group < 0) return CString();
    MoveTo(p, makeCurrent, nullptr, nullptr);
    return GetPredictionFileAt(p.group, p.index);
}

// Steps forward once and gives an empty string at the end, without wrapping or checking for
// cycling as GetNextPredictionFile does. With makeCurrent 1 the step starts at the portfolio's own
// position and group and index serve as outputs only; otherwise they also supply the start if both
// are given.
CString CPortfolio::GetNextPredictionFileAfter(int makeCurrent, int* group, int* index)
{
    CSingleLock lock(&Lock, TRUE);
    Position p{CurrentGroup, CurrentInvestment};
    if (makeCurrent != 1 && group && index) p = {*group, *index};
    if (!NextWithFile(p)) return CString();
    MoveTo(p, makeCurrent, group, index);
    return GetPredictionFileAt(p.group, p.index);
}

CString CPortfolio::GetPreviousPredictionFile(int makeCurrent)
{
    CSingleLock lock(&Lock, TRUE);
    Position p{CurrentGroup, CurrentInvestment};
    if (!PreviousWithFile(p)) return CString();
    MoveTo(p, makeCurrent, nullptr, nullptr);
    return GetPredictionFileAt(p.group, p.index);
}

// May move the current position whatever makeCurrent says: an empty current group is passed over
// for the next group that has investments, and an index out of range becomes 0. Only the fallback,
// used when no group from here on has any, honours makeCurrent. The result is empty if the chosen
// investment has no file.
CString CPortfolio::GetCurrentPredictionFile(int makeCurrent)
{
    CSingleLock lock(&Lock, TRUE);
    if (CurrentInvestment == -1) CurrentInvestment = 0;
    for (int g = std::max(CurrentGroup, 0); g < GroupCount; ++g) {
        const int n = Groups[static_cast<size_t>(g)]->GetInvestmentCount();
        if (n == 0) continue;
        if (g != CurrentGroup || CurrentInvestment < 0 || CurrentInvestment >= n) CurrentInvestment = 0;
        CurrentGroup = g;
        return GetPredictionFileAt(CurrentGroup, CurrentInvestment);
    }
    return GetFirstPredictionFile(makeCurrent);
}

// Finds the next investment that takes part in cycling, as IsCyclingAt defines it, and wraps to
// the start of the portfolio after the end. The search starts after group and index if both are
// given, else after the current position.
CString CPortfolio::GetNextPredictionFile(int makeCurrent, int* group, int* index)
{
    CSingleLock lock(&Lock, TRUE);
    Position p{CurrentGroup, CurrentInvestment};
    if (group && index) p = {*group, *index};
    if (!NextWithFile(p) && !FirstWithFile(p)) return CString();
    if (IsCyclingAt(p.group, p.index)) {
        MoveTo(p, makeCurrent, group, index);
        return GetPredictionFileAt(p.group, p.index);
    }
    const int cycling = CountCycling();
    if (cycling == 0) return CString();
    if (cycling == 1 && IsCurrentCycling()) {
        MoveTo(p, makeCurrent, group, index);
        return GetCurrentPredictionFile(makeCurrent);
    }
    // Search on from there, once round the portfolio.
    const int limit = GetInvestmentCount() + 1;
    // Tests p, then advances it, wrapping at the end. The limit of one more than the number of
    // investments covers a full round and guarantees an end even if none qualifies.
    for (int step = 0; step < limit; ++step) {
        if (IsCyclingAt(p.group, p.index)) {
            MoveTo(p, makeCurrent, group, index);
            return GetPredictionFileAt(p.group, p.index);
        }
        if (!NextWithFile(p)) FirstWithFile(p);
    }
    return CString();
}

void CPortfolio::GetLastPredictionPosition(int* group, int* index) const
{
    // INT_MAX lies past any group, so the backward search begins at the end of the portfolio. The
    // outputs become -1 when no file exists, which the callers take as the sign for none.
    Position p{INT_MAX, INT_MAX};
    const bool found = PreviousWithFile(p);
    if (group) *group = found ? p.group : -1;
    if (index) *index = found ? p.index : -1;
}

BOOL CPortfolio::IsAtLastPredictionFile(const int* group, const int* index) const
{
    int g = -1, i = -1;
    GetLastPredictionPosition(&g, &i);
    // Without any prediction file the answer is TRUE, as there is nothing further to move to.
    // IsAtFirstPredictionFile answers the same way.
    if (g < 0) return TRUE;
    const int atGroup = group ? *group : CurrentGroup;
    const int atIndex = index ? *index : CurrentInvestment;
    return atGroup == g && atIndex == i ? TRUE : FALSE;
}

BOOL CPortfolio::IsAtFirstPredictionFile() const
{
    Position p;
    if (!FirstWithFile(p)) return TRUE;
    return p.group == CurrentGroup && p.index == CurrentInvestment ? TRUE : FALSE;
}

// Decides what cycling means: the group is expanded, and the investment has a prediction file and
// Active equal to 1. Collapsing a group thus takes its investments out of the cycle.
BOOL CPortfolio::IsCyclingAt(int group, int index) const
{
    CSingleLock lock(&Lock, TRUE);
    const CPortfolioGroup* g = GetGroup(group);
    if (!g || !g->IsExpanded()) return FALSE;
    const CZEVAPortfolioInvestment* inv = g->GetInvestment(index);
    if (!inv || index >= g->GetInvestmentCount()) return FALSE;
    CSingleLock investmentLock(&inv->Lock, TRUE);
    return !inv->PredictionFile.IsEmpty() && inv->Active == 1 ? TRUE : FALSE;
}

BOOL CPortfolio::IsCurrentCycling() const
{
    return IsCyclingAt(CurrentGroup, CurrentInvestment);
}

int CPortfolio::CountCycling() const
{
    CSingleLock lock(&Lock, TRUE);
    int n = 0;
    for (int g = 0; g < GroupCount; ++g)
        for (int i = 0; i < Groups[static_cast<size_t>(g)]->GetInvestmentCount(); ++i) n += IsCyclingAt(g, i);
    return n;
}

// Looks for an investment by symbol, prediction file and data path, ignoring case, before it adds
// one. A complete match ends the search at once, while partial matches are remembered and used
// only after all groups have been looked through.
BOOL CPortfolio::FindOrAddInvestment(CZEVAPortfolioInvestment** investment, int* row, const CString& symbol,
                                     const CString& predictionFile, const CString& dataPath, int create,
                                     CPortfolioGroup* group)
{
    CSingleLock lock(&Lock, TRUE);
    if (row) *row = -1;
    CZEVAPortfolioInvestment* candidate = nullptr;
    bool byFile = false;
    int candidateRow = -1;
    int listRow = 0;
    for (CPortfolioGroup* g : Groups) {
        const bool expanded = g->IsExpanded();
        // Steps over the group's header row, so listRow + i is the row of investment i.
        // Investments in a collapsed group report row -1.
        ++listRow;
        for (int i = 0; i < g->GetInvestmentCount(); ++i) {
            CZEVAPortfolioInvestment* inv = g->GetInvestment(i);
            const int at = expanded ? listRow + i : -1;
            CSingleLock investmentLock(&inv->Lock, TRUE);
            const bool sameSymbol = inv->Symbol.CompareNoCase(symbol) == 0;
            const bool sameFile = inv->PredictionFile.CompareNoCase(predictionFile) == 0;
            const bool samePath = inv->DataLocation.CompareNoCase(dataPath) == 0;
            if (sameSymbol && sameFile && samePath) {
                if (row) *row = at;
                return TRUE;
            }
            // The same symbol and file outranks the same symbol and path, even if it turns up
            // later. Within each rank the first one found stays.
            if (sameSymbol && sameFile && !byFile) {
                candidate = inv;
                candidateRow = at;
                byFile = true;
            } else if (sameSymbol && samePath && !candidate) {
                candidate = inv;
                candidateRow = at;
            }
        }
        if (expanded) listRow += g->GetInvestmentCount() + 1;
    }
    if (candidate) {
        if (row) *row = candidateRow;
        if (investment) *investment = candidate;
        return TRUE;
    }
    if (create != 1) return FALSE;
    if (GroupCount == 0) AddGroup(new CPortfolioGroup());
    CPortfolioGroup* target = group ? group : Groups.back();
    // A group passed in by the caller must belong to this portfolio; otherwise nothing is added
    // and the result is FALSE.
    if (FindGroupIndex(target) < 0) return FALSE;
    const int count = target->AddPredictionFile(predictionFile, 1);
    CZEVAPortfolioInvestment* made = count > 0 ? target->GetInvestment(count - 1) : nullptr;
    if (!made) return FALSE;
    {
        CSingleLock investmentLock(&made->Lock, TRUE);
        made->SetSymbol(symbol);
        made->DataLocation = dataPath;
        // If both training switches are off, both are turned on. If one is already set, the choice
        // stands.
        if (made->TrainPredictionSystem == 0 && made->TrainTradeSystem == 0)
            made->TrainPredictionSystem = made->TrainTradeSystem = 1;
        made->Active = 1;
    }
    SetCurrentInvestment(made);
    if (investment) *investment = made;
    return TRUE;
}

// ---- broadcasts --------------------------------------------------------------------------------------------

BOOL CPortfolio::RecordOpenWindows(int sticky)
{
    BOOL any = FALSE;
    // The call stands before "|| any" so that it runs for every group. The other way round, the
    // first TRUE would skip the groups after it.
    ForEachGroup([&](CPortfolioGroup& g) { any = g.RecordOpenWindows(sticky) || any; });
    return any;
}

// Reopens the windows that were marked as open, one pass over the portfolio for each entry of
// passes. Tech charts and bid/ask windows share the first pass, so they open together for each
// investment; the other kinds follow in order. Each of the five reopened slots becomes 1 if at
// least one window of its kind opened.
void CPortfolio::ReopenWindows(const TRealTimeWindowArgs& args, int reopened[5])
{
    for (int k = 0; k < 5; ++k) reopened[k] = 0;
    struct Pass {
        int kind;
        int CZEVAPortfolioInvestment::*wasOpen;
        int flag;
    };
    const Pass passes[][2] = {
        {{kTechChartWindow, &CZEVAPortfolioInvestment::TechChartWasOpen, 0},
         {kBidAskTradeWindow, &CZEVAPortfolioInvestment::BidAskTradeWasOpen, 1}},
        {{kMoneyFlowWindow, &CZEVAPortfolioInvestment::MoneyFlowWasOpen, 2}, {-1, nullptr, 0}},
        {{kLevelIIWindow, &CZEVAPortfolioInvestment::LevelIIWasOpen, 3}, {-1, nullptr, 0}},
        {{kLastSaleWindow, &CZEVAPortfolioInvestment::LastSaleWasOpen, 4}, {-1, nullptr, 0}},
    };
    for (const auto& pass : passes) {
        ForEachGroup([&](CPortfolioGroup& g) {
            CSingleLock lock(&g.Lock, TRUE);
            // Pending investments follow the counted ones in the same array and are included here.
            for (int i = 0; i < g.InvestmentCount + g.PendingCount; ++i) {
                CZEVAPortfolioInvestment* inv = g.Investments[i];
                for (const Pass& step : pass) {
                    // A kind of -1 marks an unused slot in the table. It has to be tested first,
                    // because the member pointer beside it is null.
                    if (step.kind < 0 || inv->*step.wasOpen != 1) continue;
                    // Cleared before the attempt, so a window that fails to open is not tried
                    // again on the next call.
                    inv->*step.wasOpen = 0;
                    if (inv->OpenWindow(step.kind, args, Engines)) reopened[step.flag] = 1;
                }
            }
        });
    }
}

void CPortfolio::CollectChartWindows(void** windows, int capacity, int* count, int* moneyFlowCount,
                                     int* lastSaleCount) const
{
    ForEachGroup([&](const CPortfolioGroup& g) { g.CollectChartWindows(windows, capacity, count, moneyFlowCount, lastSaleCount); });
}

BOOL CPortfolio::CloseBidAskGraphUnlessListed(std::uint64_t identity, std::vector<CZEVAPortfolioInvestment*>& list)
{
    BOOL closed = FALSE;
    // Here closed comes first on purpose: once one group has closed the window, the remaining
    // groups are not asked. The other Close methods that take an identity work the same way.
    ForEachGroup([&](CPortfolioGroup& g) { closed = closed || g.CloseBidAskGraphUnlessListed(identity, list); });
    return closed;
}

void CPortfolio::AddGroupNamesToCombo(HWND combo) const
{
    ForEachGroup([&](const CPortfolioGroup& g) {
        ::SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(g.Name.GetString()));
    });
}

void CPortfolio::BringWindowsToTop()
{
    ForEachGroup([](CPortfolioGroup& g) { g.BringWindowsToTop(); });
}

BOOL CPortfolio::FocusFirstWindow()
{
    BOOL focused = FALSE;
    ForEachGroup([&](CPortfolioGroup& g) { focused = focused || g.FocusFirstWindow(); });
    return focused;
}

void CPortfolio::ShowWindows(int showCommand, int which)
{
    CSingleLock lock(&Lock, TRUE);
    ForEachGroup([&](CPortfolioGroup& g) { g.ShowWindows(showCommand != 0 ? TRUE : FALSE, which); });
    // Only show command 5 also moves the focus. For the groups, the command counts merely as zero
    // or not zero.
    if (showCommand == 5) FocusFirstWindow();
}

void CPortfolio::CloseWindows(int which, CCOMContainer* engines, int* remaining)
{
    ForEachGroup([&](CPortfolioGroup& g) { g.CloseWindows(which, engines, remaining); });
}

BOOL CPortfolio::CloseTechChart(std::uint64_t identity)
{
    BOOL closed = FALSE;
    ForEachGroup([&](CPortfolioGroup& g) { closed = closed || g.CloseTechChart(identity); });
    return closed;
}

BOOL CPortfolio::CloseBidAskGraph(std::uint64_t identity)
{
    BOOL closed = FALSE;
    ForEachGroup([&](CPortfolioGroup& g) { closed = closed || g.CloseBidAskGraph(identity); });
    return closed;
}

BOOL CPortfolio::CloseMoneyFlowGraph(std::uint64_t identity)
{
    BOOL closed = FALSE;
    ForEachGroup([&](CPortfolioGroup& g) { closed = closed || g.CloseMoneyFlowGraph(identity); });
    return closed;
}

BOOL CPortfolio::CloseLevelII(std::uint64_t identity, CCOMContainer* engines)
{
    BOOL closed = FALSE;
    ForEachGroup([&](CPortfolioGroup& g) { closed = closed || g.CloseLevelII(identity, engines); });
    return closed;
}

void CPortfolio::SetWindowOption(int option, int value)
{
    ForEachGroup([&](CPortfolioGroup& g) { g.SetWindowOption(option, value); });
}

void CPortfolio::ApplyWindowSetting(int value)
{
    ForEachGroup([&](CPortfolioGroup& g) { g.ApplyWindowSetting(value); });
}

BOOL CPortfolio::ClearQuoteHistories()
{
    BOOL had = FALSE;
    ForEachGroup([&](CPortfolioGroup& g) { had = g.ClearQuoteHistories() || had; });
    return had;
}

void CPortfolio::RefreshLevelIIFor(const CString& symbol)
{
    ForEachGroup([&](CPortfolioGroup& g) { g.RefreshLevelIIFor(symbol); });
}

void CPortfolio::RefreshLevelIIForPath(const CString& dataPath)
{
    ForEachGroup([&](CPortfolioGroup& g) { g.RefreshLevelIIForPath(dataPath); });
}

void CPortfolio::PassLevelIIData(const int* run, const void* record, const CString& symbol)
{
    ForEachGroup([&](CPortfolioGroup& g) { g.PassLevelIIData(run, record, symbol); });
}

void CPortfolio::MarkNewsRead(const CString& symbol)
{
    ForEachGroup([&](CPortfolioGroup& g) { g.MarkNewsRead(symbol); });
}

void CPortfolio::ClearNews(const CString& symbol)
{
    ForEachGroup([&](CPortfolioGroup& g) { g.ClearNews(symbol); });
}

BOOL CPortfolio::HasUnflaggedNews() const
{
    BOOL found = FALSE;
    ForEachGroup([&](const CPortfolioGroup& g) { found = found || g.HasUnflaggedNews(); });
    return found;
}

BOOL CPortfolio::FlagNews()
{
    BOOL set = FALSE;
    ForEachGroup([&](CPortfolioGroup& g) { set = g.FlagNews() || set; });
    return set;
}

BOOL CPortfolio::FlagNewsFor(const CString& symbol)
{
    BOOL set = FALSE;
    ForEachGroup([&](CPortfolioGroup& g) { set = g.FlagNewsFor(symbol) || set; });
    return set;
}

// Collects the links under the lock but opens them after its release, so that neither the pauses
// nor the launches hold up the portfolio. Returns TRUE if at least one link was opened.
BOOL CPortfolio::OpenNews(int pauseMs)
{
    std::vector<CString> links;
    ForEachGroup([&](CPortfolioGroup& g) { g.TakeUnflaggedNewsLinks(links); });
    BOOL opened = FALSE;
    for (const CString& link : links) {
        // Whatever is not a web address is dropped here, since ExecuteProcess would otherwise be
        // handed any text that a news item carried.
        if (!IsWebAddress(link)) continue;
        // Pauses only between launches: with three links that all open and 500 ms, the total wait
        // is 1000 ms.
        if (opened && pauseMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
        if (LinkOpener ? LinkOpener(link) : (ExecuteProcess(link, FALSE) != 0)) opened = TRUE;
    }
    return opened;
}

BOOL CPortfolio::AddNewsItem(CString& symbols, const CString& symbol, const CNewsArticle& item)
{
    BOOL taken = FALSE;
    ForEachGroup([&](CPortfolioGroup& g) { taken = g.AddNewsItem(symbols, symbol, item) || taken; });
    return taken;
}

int CPortfolio::CountOpenWindows() const
{
    return SumOverGroups(&CPortfolioGroup::CountOpenWindows);
}

int CPortfolio::CountTransactions() const
{
    return SumOverGroups(&CPortfolioGroup::CountTransactions);
}

int CPortfolio::CountTrades() const
{
    return SumOverGroups(&CPortfolioGroup::CountTrades);
}

int CPortfolio::CountPredictionFiles() const
{
    return SumOverGroups(&CPortfolioGroup::CountPredictionFiles);
}

// Lets each group apply the quote while the change count and the row counter run on from group to
// group, so that the rows noted refer to the whole list. Without a quote, only the end mark is
// written.
int CPortfolio::ApplyQuote(const int* run, const TFinancialQuote* quote, std::vector<int>& changedRows,
                           const int* option)
{
    int changed = 0, rowCounter = 0;
    if (quote) {
        const CString symbol = quote->Symbol.GetString();
        ForEachGroup([&](CPortfolioGroup& g) { g.ApplyQuote(run, quote, symbol, changedRows, changed, rowCounter, option); });
    }
    // The list ends at the -1 and not at its size: it grows when needed but is not shrunk here, so
    // entries behind the mark may be left from an earlier call. Two changes put the mark at index
    // 2.
    if (changedRows.size() <= static_cast<size_t>(changed)) changedRows.resize(static_cast<size_t>(changed) + 1);
    changedRows[static_cast<size_t>(changed)] = -1;
    return changed;
}

void CPortfolio::Sort(int column, int descending, int option)
{
    ForEachGroup([&](CPortfolioGroup& g) { g.Sort(column, descending, option); });
}

void CPortfolio::ExpandAll()
{
    ForEachGroup([](CPortfolioGroup& g) { g.SetExpanded(1); });
}

void CPortfolio::CollapseAll()
{
    ForEachGroup([](CPortfolioGroup& g) { g.SetExpanded(0); });
}

// Gathers records from the groups into one array. On entry capacity is the room in the array, on
// return the number written; a null capacity means no room. The return value says only whether the
// portfolio has groups, not whether anything was copied.
template <class Record>
BOOL CPortfolio::CopyRecords(Record* records, int* capacity, const int* skipList, int skipCount,
                             BOOL (CPortfolioGroup::*copy)(Record*, int*) const) const
{
    const int room = capacity ? *capacity : 0;
    int written = 0;
    CSingleLock lock(&Lock, TRUE);
    for (const CPortfolioGroup* g : Groups) {
        // The skip list holds group Index values. A negative skipCount is treated as 0, which
        // keeps the end pointer from lying before the start.
        const bool skipped = skipList && std::find(skipList, skipList + std::max(skipCount, 0), g->Index) !=
                                             skipList + std::max(skipCount, 0);
        if (skipped || written >= room) continue;
        // The group gets the remaining room and hands back how many it wrote. With room for 10 and
        // 4 written by the first group, the second one writes from slot 4 with 6 left.
        int left = room - written;
        (g->*copy)(records + written, &left);
        written += left;
    }
    if (capacity) *capacity = written;
    return GroupCount > 0 ? TRUE : FALSE;
}

BOOL CPortfolio::CopyTransactions(TGroupTransaction* records, int* capacity, const int* skipList, int skipCount) const
{
    return CopyRecords(records, capacity, skipList, skipCount, &CPortfolioGroup::CopyTransactions);
}

BOOL CPortfolio::CopyTrades(TGroupTrade* records, int* capacity, const int* skipList, int skipCount) const
{
    return CopyRecords(records, capacity, skipList, skipCount, &CPortfolioGroup::CopyTrades);
}

void CPortfolio::CollectSymbols(std::vector<CString>& list) const
{
    ForEachGroup([&](const CPortfolioGroup& g) { g.CollectSymbols(list); });
    // Sorting puts equal symbols side by side, which std::unique needs in order to drop them. The
    // whole list is treated, including entries the caller had put in before.
    std::sort(list.begin(), list.end(), [](const CString& a, const CString& b) { return a.Compare(b) < 0; });
    list.erase(std::unique(list.begin(), list.end()), list.end());
}

void CPortfolio::ReleaseRealTimeNets()
{
    ForEachGroup([](CPortfolioGroup& g) { g.ReleaseRealTimeNets(); });
}

// Only reads the investments, despite its name, and stops at the first one whose AlertState is not
// 0.
BOOL CPortfolio::UpdateAlertFlags()
{
    BOOL any = FALSE;
    ForEachGroup([&](CPortfolioGroup& g) {
        CSingleLock lock(&g.Lock, TRUE);
        for (int i = 0; i < g.InvestmentCount && !any; ++i) any = g.Investments[i]->AlertState != 0;
    });
    return any;
}

// ---- services ------------------------------------------------------------------------------------------------

CZEVAPortfolioInvestment* CPortfolio::FindCurrentOrNeighbour(const CString& symbol, const CString& dataPath) const
{
    // Prefers the current investment when symbol and data path match, cycling or not. After that
    // it takes the nearest match before the current position, then the nearest after it, and these
    // must be cycling.
    CSingleLock lock(&Lock, TRUE);
    auto matches = [&](const CZEVAPortfolioInvestment* inv) {
        if (!inv) return false;
        CSingleLock investmentLock(&inv->Lock, TRUE);
        return inv->Symbol == symbol && inv->DataLocation == dataPath;
    };
    CZEVAPortfolioInvestment* current = GetCurrentInvestment();
    if (matches(current)) return current;
    // Every investment in list order; the current position's place in it.
    std::vector<Position> all;
    // Stays -1 if the current position is not in the list. The backward search then does nothing,
    // and the forward one starts at index 0.
    int here = -1;
    for (int g = 0; g < GroupCount; ++g)
        for (int i = 0; i < Groups[static_cast<size_t>(g)]->GetInvestmentCount(); ++i) {
            if (g == CurrentGroup && i == CurrentInvestment) here = static_cast<int>(all.size());
            all.push_back({g, i});
        }
    auto fits = [&](const Position& p) { return IsCyclingAt(p.group, p.index) && matches(GetInvestment(p.group, p.index)); };
    for (int k = here - 1; k >= 0; --k)
        if (fits(all[static_cast<size_t>(k)])) return GetInvestment(all[static_cast<size_t>(k)].group, all[static_cast<size_t>(k)].index);
    for (size_t k = static_cast<size_t>(here + 1); k < all.size(); ++k)
        if (fits(all[k])) return GetInvestment(all[k].group, all[k].index);
    return nullptr;
}

void CPortfolio::SortGroupsByName(int descending)
{
    CSingleLock lock(&Lock, TRUE);
    if (GroupCount < 2) return;
    // Ignores case, and the stable sort keeps groups of equal name in their present order in both
    // directions.
    std::stable_sort(Groups.begin(), Groups.end(), [descending](const CPortfolioGroup* a, const CPortfolioGroup* b) {
        const int cmp = CString(a->Name).MakeLower().Compare(CString(b->Name).MakeLower());
        return descending == 1 ? cmp > 0 : cmp < 0;
    });
}

namespace {
// A symbol the feed's comma-joined list can carry.
bool IsStreamableSymbol(const CString& symbol)
{
    if (symbol.IsEmpty() || !GetSymbolRejectionReason(symbol).IsEmpty()) return false;
    for (int i = 0; i < symbol.GetLength(); ++i) {
        // The cast matters where char is signed: bytes above 0x7F would be negative and fall under
        // the test for control characters.
        const unsigned char ch = static_cast<unsigned char>(symbol[i]);
        if (ch == ',' || ch < 0x20 || ch == 0x7F) return false;
    }
    return true;
}
} // namespace

// Rebuilds the feed's subscription from the portfolio: every streamable symbol outside the archive
// groups, once each, in list order.
void CPortfolio::UpdateStreamingSymbols()
{
    // The symbols are collected under the lock; the feed is told, and the user warned, after it
    // is released, so a warning on the screen never holds up the quotes.
    ITickerbook* book = nullptr;
    TProxySettings proxy;
    std::vector<CString> symbols;
    {
        CSingleLock lock(&Lock, TRUE);
        if (!IsStreamingAvailable()) return;
        book = Engines->m_pTickerbook;
        if (ProgramManager) Proxy = ProgramManager->GetProxySettings();
        proxy = Proxy;
        for (const CPortfolioGroup* g : Groups) {
            // Any name containing "archive" in whatever case keeps its group out, "Old Archive 2"
            // for example. The warning below tells the user to rely on this.
            if (CString(g->Name).MakeLower().Find("archive") >= 0) continue;
            CSingleLock groupLock(&g->Lock, TRUE);
            for (int i = 0; i < g->InvestmentCount; ++i) {
                const CZEVAPortfolioInvestment* inv = g->Investments[i];
                if (inv->IsTotalsRow != 0 || inv->Kind != 0) continue;
                const CString symbol = inv->GetSymbol();
                // Duplicates are dropped here, because the same symbol may stand in several groups
                // and the count is compared with the feed's maximum.
                if (!IsStreamableSymbol(symbol) || std::find(symbols.begin(), symbols.end(), symbol) != symbols.end())
                    continue;
                symbols.push_back(symbol);
            }
        }
    }
    // These start at 0, so a call that leaves its value unset counts as not available or not
    // logged in.
    LONG realTime = 0, available = 0, loggedIn = 0;
    int maximum = 0;
    book->get_IsRealTimeData(&realTime);
    book->get_MaxSymbolsAllowed(&maximum);
    book->get_DataProviderAvailable(1, &available);
    book->get_IsDataProviderLoggedIn(1, &loggedIn);
    const int count = static_cast<int>(symbols.size());
    // Warns shortly before the limit: with a maximum of 50 the message appears from 46 symbols on,
    // and only while logged in.
    if (count > maximum - 5 && loggedIn != 0) {
        CString text;
        text.Format("Max Streaming Symbols almost reached\nCurrently at %i, Max allowed is %i\nPlease move excess to an "
                    "'Archive' group\notherwise some symbols may not stream",
                    count, maximum);
        AfxMessageBox(text, 0x1000000);
    }
    const int provider = available != 0 && loggedIn != 0 ? 1 : 0;
    // An empty portfolio clears the subscription instead of sending an empty list.
    if (symbols.empty()) {
        book->ClearStreamingSymbols(provider);
        return;
    }
    CString joined;
    // An empty joined string marks the first symbol, which works because empty symbols were
    // filtered out. "A" and "B" become "A,B".
    for (const CString& s : symbols) joined += joined.IsEmpty() ? s : "," + s;
    CComBSTR text(joined.GetString()), server(proxy.m_strProxyServer.GetString());
    LONG success = 0;
    book->StreamData(provider, text, proxy.m_bUseProxy, proxy.m_nProxyPort, server, &success);
}

// Gives the current investment the symbol held by the engines passed in, and updates the feed of
// those engines rather than that of the member Engines.
BOOL CPortfolio::ReplaceCurrentSymbol(CCOMContainer* engines)
{
    CZEVAPortfolioInvestment* inv = GetCurrentInvestment();
    if (!inv || !engines) return FALSE;
    const CString old = inv->GetSymbol();
    const CString now = engines->GetSymbol();
    inv->SetSymbol(now);
    if (engines->m_pTickerbook) {
        CComBSTR removed(("-" + old).GetString()), added(now.GetString());
        // Removal, marked by a leading minus as in "-ABC", goes before the addition. In the
        // reverse order, a new symbol equal to the old one would end up unsubscribed.
        engines->m_pTickerbook->ChangeStreamingSymbols(1, removed);
        engines->m_pTickerbook->ChangeStreamingSymbols(1, added);
    }
    return TRUE;
}

void CPortfolio::StopStreaming()
{
    if (IsStreamingAvailable()) Engines->m_pTickerbook->StopStreaming(1);
}

// Reads the date of the last record in the investment's data file. Both outputs are zeroed first
// and filled only after every step has succeeded, so after FALSE they are still 0 unless the
// DataFileDate callback, which replaces the file access, wrote them.
BOOL CPortfolio::GetDataFileLastDate(CZEVAPortfolioInvestment* investment, int* hasTimes, LONGLONG* lastDate)
{
    if (hasTimes) *hasTimes = 0;
    if (lastDate) *lastDate = 0;
    if (!investment || !IsStreamingAvailable()) return FALSE;
    if (DataFileDate) return DataFileDate(*investment, hasTimes, lastDate);
    try {
        CPriceDataFile file;
        if (!file.CreateServers()) return FALSE;
        stConnectionParams* params = ProgramManager ? ProgramManager->GetRetrievalSettings() : nullptr;
        if (!file.Load(params, 10, investment->GetDataLocation(), investment->GetSymbol(), 0)) return FALSE;
        LONGLONG last = 0;
        if (!file.GetLastDate(last)) return FALSE;
        if (hasTimes) *hasTimes = file.HasTimeValues() ? 1 : 0;
        if (lastDate) *lastDate = last;
        return TRUE;
    } catch (...) {
        return FALSE;
    }
}

// Writes a success entry to the log of the investment's group; a null investment means the current
// one. Returns FALSE if the group cannot be found, its logging is off or the data file gives no
// date.
BOOL CPortfolio::LogDownloadResult(CZEVAPortfolioInvestment* investment)
{
    CPortfolioGroup* group = nullptr;
    {
        // Only the lookup runs under Lock; reading the data file and writing the log come after
        // its release.
        CSingleLock lock(&Lock, TRUE);
        if (!investment) {
            investment = GetCurrentInvestment();
            group = GetCurrentGroup();
        } else {
            int g = -1, i = -1;
            if (FindPosition(investment, &g, &i)) group = GetGroup(g);
        }
    }
    if (!investment || !group || group->LogEnabled != 1) return FALSE;
    int hasTimes = 0;
    LONGLONG last = 0;
    if (!GetDataFileLastDate(investment, &hasTimes, &last)) return FALSE;
    const CString date = hasTimes ? FormatDateTime(CTime(last), 0) : FormatDate(CTime(last), 0);
    CString name, path;
    {
        CSingleLock lock(&investment->Lock, TRUE);
        // The entry is named after the prediction file, else after the investment's Name, else
        // after its symbol.
        name = GetFileNameFromPath(investment->PredictionFile);
        if (investment->PredictionFile.IsEmpty()) name = investment->Name;
        if (name.IsEmpty()) name = investment->Symbol;
        path = investment->DataLocation;
    }
    // In a CSV log a comma would split the value into two columns, so a name such as "A, B" is put
    // in quotes first.
    if (group->Log.FileType == kLogCsv) {
        if (name.Find(',') >= 0) name = "\"" + name + "\"";
        if (path.Find(',') >= 0) path = "\"" + path + "\"";
    }
    CString text;
    text.Format("Downloading Successful for %s\r\n%s\r\nData Updated to %s\r\n", name.GetString(), path.GetString(),
                date.GetString());
    group->Log.AddEntry(text, kLogInformation, 1, 0, 0);
    return TRUE;
}

// Results 0 and 1 of the update both count as success, but only 1 is logged as a download.
BOOL CPortfolio::UpdateAndLogDownload(CZEVAPortfolioInvestment* investment, int option)
{
    if (!investment) return FALSE;
    const int result = DataFileUpdate ? DataFileUpdate(*investment, Engines, ProgramManager, option)
                                      : investment->UpdateDataFile(Engines, ProgramManager, nullptr);
    if (result == 1) LogDownloadResult(investment);
    return result == 0 || result == 1 ? TRUE : FALSE;
}

// Logs a message, shows it, or does both, depending on the current group's logging and the
// message's settings. The result is the shower's answer, IDOK when no box appears, or 0 for a null
// message.
int CPortfolio::ShowInvestmentMessage(const TPortfolioMessage* message)
{
    if (!message) return 0;
    const TPortfolioMessage& m = *message;
    const int countdown = m.LogOnly == 1 ? 55 : 300;
    CPortfolioGroup* group = GetCurrentGroup();
    // With logging on, the entry is written and the box follows unless LogOnly is 1; ShowPolicy is
    // not consulted. With logging off, ShowPolicy 0 shows the box in any case, and 1 shows it only
    // if LogOnly is 0.
    if (group && group->LogEnabled == 1) {
        CString text = m.Text;
        // The file name and symbol are added to the log entry alone; the box shows the bare text
        // and names the symbol in its caption.
        if (m.IncludeFileName == 1) {
            const CString file = GetFileNameFromPath(m.PredictionFile);
            const bool withSymbol = !m.Symbol.IsEmpty(), withPath = !m.PredictionFile.IsEmpty();
            if (withSymbol && withPath)
                text.Format("%s (%s)\r\n%s", file.GetString(), m.Symbol.GetString(), m.Text.GetString());
            else if (withSymbol)
                text.Format("%s\r\n%s", m.Symbol.GetString(), m.Text.GetString());
            else if (withPath)
                text.Format("%s\r\n%s", file.GetString(), m.Text.GetString());
        }
        group->Log.AddEntry(text, m.EntryType, 1, 0, 0);
        if (m.LogOnly == 1) return IDOK;
    } else if (!(m.ShowPolicy == 0 || (m.ShowPolicy == 1 && m.LogOnly == 0))) {
        return IDOK;
    }
    MessageBoxCall call;
    call.text = m.Text;
    if (m.Symbol.IsEmpty()) call.caption = "ZEVA";
    else call.caption.Format("ZEVA: Message for %s", m.Symbol.GetString());
    // A message with a RememberName gets a plain OK box and its Style is ignored; others keep
    // their style and become system modal.
    call.type = m.RememberName.IsEmpty() ? m.Style | MB_SYSTEMMODAL : MB_OK;
    return MessageShower ? MessageShower(call, countdown, m.RememberName) : IDOK;
}

// ---- the workers ---------------------------------------------------------------------------------------------

struct PortfolioWorkers {
    // Carries plain pointers into the worker. The work count keeps the portfolio alive, as its
    // destructor waits for it; the window and the engines have to be kept alive by whoever starts
    // the worker.
    struct LogInfoBlock {
        CPortfolio* portfolio;
        CWnd* window;
        CCOMContainer* engines;
        int value;
    };

    static DWORD LogFilesInfo(LPVOID param)
    {
        // The thread owns the block from here on, so it is freed on return.
        std::unique_ptr<LogInfoBlock> block(static_cast<LogInfoBlock*>(param));
        CPortfolio& p = *block->portfolio;
        InstallExceptionTranslator("ZEVA.exe (Log Files Info)");
        WriteLogFilesInfo(*block);
        if (block->window && block->window->GetSafeHwnd())
            ::PostMessage(block->window->GetSafeHwnd(), UM_LOGINFOWRITTEN, 0, 0);
        // Comes after the last use of the portfolio, since a destructor waiting for the count may
        // finish as soon as it reaches zero.
        p.EndWork();
        return 0;
    }

    static void WriteLogFilesInfo(const LogInfoBlock& info)
    {
        const LogInfoBlock* block = &info;
        CPortfolio& p = *block->portfolio;
        try {
            CPortfolioGroup* group = nullptr;
            CZEVAPortfolioInvestment* inv = nullptr;
            {
                // Takes the two pointers under the lock and writes the logs without it. They
                // remain usable because the caller is counted as a worker and deletions wait for
                // that.
                CSingleLock lock(&p.Lock, TRUE);
                group = p.GetCurrentGroup();
                inv = p.GetCurrentInvestment();
            }
            CCOMContainer* engines = block->engines;
            if (group && group->LogEnabled == 1 && inv && engines && engines->m_pGeneticNN && p.IsStreamingAvailable()) {
                if (engines->m_pTickerbook != p.Engines->m_pTickerbook) {
                    // Gives the worker's engines the portfolio's own tickerbook. The new reference
                    // is added before the old one is released, so the container holds a counted
                    // reference of its own.
                    p.Engines->m_pTickerbook->AddRef();
                    if (engines->m_pTickerbook) engines->m_pTickerbook->Release();
                    engines->m_pTickerbook = p.Engines->m_pTickerbook;
                }
                group->Log.WritePerformanceLog(inv, block->value, engines);
                const int priceFormat = p.ProgramManager ? p.ProgramManager->GetPriceFormatSetting() : 0;
                group->Log.WriteOutputLog(inv, priceFormat, engines);
            }
        } catch (...) {
            // The logs are best effort: the caller goes on whatever failed here.
        }
    }

    // Downloads the data of the next cycling investment ahead of time, while the current one stays
    // selected.
    static DWORD Prefetch(LPVOID param)
    {
        CPortfolio& p = *static_cast<CPortfolio*>(param);
        InstallExceptionTranslator("ZEVA.exe (Portfolio PreFetch Data Update)");
        try {
            CZEVAPortfolioInvestment* inv = nullptr;
            {
                CSingleLock lock(&p.Lock, TRUE);
                // With fewer than two cycling investments there is no other one to fetch ahead.
                if (p.CountCycling() > 1) {
                    int g = p.CurrentGroup, i = p.CurrentInvestment;
                    const int savedGroup = p.CurrentGroup, savedIndex = p.CurrentInvestment;
                    if (!p.GetNextPredictionFile(0, &g, &i).IsEmpty()) inv = p.GetInvestment(g, i);
                    // The look ahead must not show in the user's selection, so the position is put
                    // back before the lock is released, whatever the search did to it.
                    p.CurrentGroup = savedGroup;
                    p.CurrentInvestment = savedIndex;
                }
            }
            // The download runs without the portfolio's lock; deletions wait for the worker.
            if (inv) p.UpdateAndLogDownload(inv, 0);
        } catch (...) {
        }
        p.EndWork();
        return 0;
    }

    static BOOL Start(CPortfolio& p, LPTHREAD_START_ROUTINE proc, LPVOID param)
    {
        // Counted before the thread exists. If the worker did this itself, a deletion could slip
        // in between its start and its first statement.
        p.BeginWork();
        QxThreadStart start;
        start.proc = proc;
        start.param = param;
        HANDLE thread = QxBeginThread(start);
        if (!thread) {
            // No thread will call EndWork in this case, so the count is taken back here. The
            // parameter still belongs to the caller.
            p.EndWork();
            return FALSE;
        }
        // Gives up the handle only; the thread runs on, and its end is seen through the work
        // count.
        CloseHandle(thread);
        return TRUE;
    }
};

BOOL CPortfolio::StartLogFilesInfo(CWnd* window, CCOMContainer* engines, int value)
{
    auto* block = new PortfolioWorkers::LogInfoBlock{this, window, engines, value};
    if (PortfolioWorkers::Start(*this, PortfolioWorkers::LogFilesInfo, block)) return TRUE;
    // The block is freed here only if the thread did not start, because a running worker frees it
    // itself.
    delete block;
    return FALSE;
}

// Does the same work on the calling thread, without a window message at the end. It still counts
// as a worker, so that other threads do not delete the group or the investment meanwhile. EndWork
// is reached even after a failure, as the helper catches all exceptions.
void CPortfolio::WriteLogFilesInfo(CCOMContainer* engines, int value)
{
    BeginWork();
    PortfolioWorkers::WriteLogFilesInfo(PortfolioWorkers::LogInfoBlock{this, nullptr, engines, value});
    EndWork();
}

// The online check runs on the calling thread, through OnlineCheck if one is installed. Offline,
// no worker is started and the result is FALSE.
BOOL CPortfolio::StartPrefetch()
{
    BOOL online = FALSE;
    if (OnlineCheck) {
        online = OnlineCheck();
    } else {
        TOnlineCheck check;
        online = WebLinks.CheckOnlineStatus(&check) ? TRUE : FALSE;
    }
    if (!online) return online;
    return PortfolioWorkers::Start(*this, PortfolioWorkers::Prefetch, this);
}
