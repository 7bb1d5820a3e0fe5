// The portfolio list's commands on its rows: delete, move, sort, clicks, selecting an investment,
// the editors, a new group and the graph windows. Structural changes run as deferred list actions.
#include <sys/stat.h>

#include <algorithm>

#include "app/core/ZEVAApp.h"
#include "app/portfolioui/EditInstBaseDlg.h"
#include "app/portfolioui/EditInstGeneral.h"
#include "app/portfolioui/PortfolioGroupEditor.h"
#include "app/portfolioui/PortfolioUIResource.h"
#include "app/portfolioui/PortfoliosView.h"
#include "app/portfolioui/StockTicker.h"
#include "foundation/files/FileHelpers.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/ProcessLaunch.h"
#include "platform/core/WinMessages.h"
#include "portfolio/Portfolio.h"
#include "portfolio/PortfolioGroup.h"
#include "portfolio/PortfolioInvestment.h"
#include "uilib/QXMessageBox.h"

namespace {

// These numbers tie a queued action to its runner, so each must be unique. An action carries no
// arguments; its row and options wait in members of the view until the runner takes them.
constexpr int kAddGroupAction = 1;
constexpr int kDeleteAction = 2;
constexpr int kMoveGroupAction = 3;
constexpr int kMoveInvestmentAction = 4;
constexpr int kTechChartsAction = 5;
constexpr int kAdvGraphsAction = 6;
constexpr int kLastSaleAction = 7;
constexpr int kLevel2Action = 8;
constexpr int kLevel2SecondAction = 9;
constexpr int kMoneyFlowAction = 10;
constexpr int kSortAction = 11;
constexpr int kDeleteTries = 3;
constexpr int kDeletePauseMs = 500;
constexpr LPCSTR kCaption = "ZEVA";

// The row's group, investment and totals flag; FALSE for a row the portfolio does not have.
struct TRow {
    CPortfolioGroup* Group = nullptr;
    CZEVAPortfolioInvestment* Investment = nullptr;
    int Totals = 0;
    BOOL Found = FALSE;
    // A totals row also carries its group, so the group pointer alone does not make a row a group
    // row.
    BOOL IsGroup() const { return Found && Group && !Investment && !Totals; }
    BOOL IsInvestment() const { return Found && Investment && !Totals; }
};

// The pointers are borrowed from the portfolio and hold only until its structure changes. That is
// why deferred actions keep row numbers or indexes and look the row up again when they run. A null
// portfolio or a negative row gives a row that is not found.
TRow RowOf(const CPortfolio* portfolio, int row)
{
    TRow r;
    if (!portfolio || row < 0) return r;
    r.Found = portfolio->GetRowItem(row, &r.Group, &r.Investment, &r.Totals);
    // A collapsed group's row reads as its totals; it is the group's own row.
    if (r.Found && portfolio->IsGroupRow(row)) {
        r.Investment = nullptr;
        r.Totals = 0;
    }
    return r;
}

BOOL IsRegularFile(const CString& path)
{
    // lstat reports a symbolic link as a link rather than as its target, so a link is not a
    // regular file here.
    struct stat info {};
    return !path.IsEmpty() && ::lstat(path.GetString(), &info) == 0 && S_ISREG(info.st_mode);
}

// The data file goes only when it is a regular file (no link followed) that no investment left in
// the portfolio still reads.
void DeleteDataFile(const CPortfolio& portfolio, const CString& path)
{
    if (!IsRegularFile(path)) return;
    // The paths are compared as text. The deleted investment must have left the portfolio before
    // this loop runs, or it would itself count as a reader and keep the file. When two deleted
    // investments shared a file, the second call finds it gone and returns at the check above.
    for (int i = 0; i < portfolio.GetInvestmentCount(); ++i)
        if (const CZEVAPortfolioInvestment* other = portfolio.GetInvestmentAt(i);
            other && other->GetDataLocation() == path)
            return;
    DeleteFileRetry(path, kDeleteTries, kDeletePauseMs, FALSE);
}

} // namespace

// ---- the selection ---------------------------------------------------------------------------------

int CPortfoliosView::GetSelectedRow() const
{
    // Gives the first selected row, or -1 when nothing is selected or the list has no window yet.
    return m_List.GetSafeHwnd() ? m_List.GetNextItem(-1, LVNI_SELECTED) : -1;
}

// Must run before the first of these actions is queued. The runners capture the view itself, so
// they may not be called after it is gone.
void CPortfoliosView::InstallCommandRunners()
{
    SetListActionRunner(kAddGroupAction, [this] { ApplyAddGroup(); });
    SetListActionRunner(kDeleteAction, [this] { ApplyDelete(); });
    SetListActionRunner(kMoveGroupAction, [this] { ApplyGroupMove(); });
    SetListActionRunner(kMoveInvestmentAction, [this] { ApplyInvestmentMove(); });
    SetListActionRunner(kAdvGraphsAction, [this] { ShowAdvGraphs(); });
    SetListActionRunner(kSortAction, [this] { ApplySort(); });
}

// Returns TRUE when the id belongs to the list, even if the command then found nothing to do.
BOOL CPortfoliosView::RunListCommand(UINT id)
{
    // The move-to-group commands form a block of ids with one per group, so the distance from the
    // first id is the group's index: first id plus 2 means group 2, counted from 0.
    if (id >= kFirstMoveToGroupCommand && id < kFirstMoveToGroupCommand + kMaxMoveToGroups) {
        MoveContextRowToGroup(static_cast<int>(id - kFirstMoveToGroupCommand));
        return TRUE;
    }
    switch (id) {
    case ID_PV_DELETE: DeleteSelectedRow(); return TRUE;
    case ID_PV_MOVEUP: MoveSelectedRow(-1); return TRUE;
    case ID_PV_MOVEDOWN: MoveSelectedRow(1); return TRUE;
    case ID_PV_SELECTINVESTMENT: SelectInvestmentCommand(); return TRUE;
    case ID_PV_EDIT:
    case ID_PV_EDITITEM: EditSelectedRow(); return TRUE;
    case ID_PV_ADDGROUP: AddGroup(); return TRUE;
    case ID_PV_CUSTOMIZE: CustomizeViews(); return TRUE;
    case ID_PV_TICKER: ToggleStockTicker(); return TRUE;
    case ID_PV_OPENUNREADNEWS:
        // Once: a second request while the links open is dropped.
        if (!m_bOpeningUnreadNews.load()) OpenUnreadNews();
        return TRUE;
    default: return RequestGraphWindows(id);
    }
}

void CPortfoliosView::OnListCommand(UINT id)
{
    RunListCommand(id);
}

// ---- delete ----------------------------------------------------------------------------------------

void CPortfoliosView::DeleteSelectedRow()
{
    // This part only asks and records; ApplyDelete does the removal later from the stored row
    // number and the answer about the files.
    const int row = GetSelectedRow();
    const TRow r = RowOf(m_pPortfolio, row);
    if (!r.Found || r.Totals || (!r.Group && !r.Investment)) return;
    // An investment still awaiting its creation would otherwise leave its handle pending after it
    // is gone.
    if (r.Investment && m_nPendingCreation == r.Investment->GetHandle()) m_nPendingCreation = 0;
    // Cleared first, so that a Yes from an earlier delete cannot carry over when no question is
    // asked this time.
    m_bDeleteDataFiles = FALSE;
    BOOL ask = FALSE;
    // For an investment the question comes only when its data file exists on disk. A group asks as
    // soon as it has an investment, without looking at the files; DeleteDataFile checks them one
    // by one later.
    if (r.Investment) {
        const CString path = r.Investment->GetDataLocation();
        ask = !path.IsEmpty() && IsRegularFile(path);
    } else {
        ask = r.Group->GetInvestmentCount() > 0;
    }
    if (ask && CQXMessageBox::ShowMessage(kDeleteDataFilesText, kCaption, CString(),
                                          MB_YESNO | MB_ICONQUESTION) == IDYES)
        m_bDeleteDataFiles = TRUE;
    m_nDeleteRow = row;
    QueueListAction(kDeleteAction);
}

void CPortfoliosView::ApplyDelete()
{
    // Taking the row and leaving -1 behind makes the request count once: a second run finds no row
    // and deletes nothing.
    const int row = std::exchange(m_nDeleteRow, -1);
    const TRow r = RowOf(m_pPortfolio, row);
    const BOOL withFiles = std::exchange(m_bDeleteDataFiles, FALSE);
    // Every exit of this method goes through here, so the command states are refreshed even when
    // nothing was deleted.
    const auto finish = [this] {
        UpdateCommandStates();
        MarkModified();
    };
    if (!r.Found || r.Totals || !m_pPortfolio) return finish();
    // Used only for comparing addresses afterwards, since the investment behind it may have been
    // destroyed by then.
    const CZEVAPortfolioInvestment* currentBefore = m_pPortfolio->GetCurrentInvestment();
    // The files are judged once their investments have left the portfolio.
    std::vector<CString> files;
    // Must run while the investment still exists: the ticker lets go of the pointer and the file
    // path is copied before the object is removed.
    const auto leave = [&](CZEVAPortfolioInvestment& inv) {
        if (m_pStockTicker) m_pStockTicker->GetTicker().RemoveInvestment(&inv);
        if (withFiles) files.push_back(inv.GetDataLocation());
    };
    if (r.IsGroup()) {
        const int index = m_pPortfolio->FindGroupIndex(r.Group);
        if (index < 0) return finish();
        for (int i = 0; i < r.Group->GetInvestmentCount(); ++i)
            if (CZEVAPortfolioInvestment* inv = r.Group->GetInvestment(i)) leave(*inv);
        // FALSE detaches the group without destroying it. The file checks then see only the
        // remaining investments, and the group itself is deleted after them.
        m_pPortfolio->RemoveGroup(index, FALSE);
        for (const CString& path : files)
            DeleteDataFile(*m_pPortfolio, path);
        delete r.Group;
    } else {
        int index = -1;
        if (!r.Group || !r.Group->FindInvestment(r.Investment, &index) || index < 0) return finish();
        // This second question comes before anything is touched, so any answer but Yes leaves the
        // investment, its ticker entry and its file in place.
        if (r.Investment->Transactions.TransactionCount > 0 &&
            CQXMessageBox::ShowMessage(kDeleteTransactionsText, kCaption, CString(), MB_YESNO) != IDYES)
            return finish();
        leave(*r.Investment);
        // TRUE gives the investment up for good, unlike the FALSE in ApplyInvestmentMove, which
        // goes on using it. Neither r.Investment nor the reference passed to leave may be used
        // after this.
        r.Group->RemoveInvestment(index, TRUE);
        for (const CString& path : files)
            DeleteDataFile(*m_pPortfolio, path);
    }
    SetListItemCount(m_pPortfolio->GetListRowCount(), FALSE);
    CZEVAPortfolioInvestment* const currentAfter = m_pPortfolio->GetCurrentInvestment();
    // The prediction file is opened only when the delete made another investment current; deleting
    // any other row leaves the open file alone.
    if (currentAfter != currentBefore && currentAfter) FollowCurrentInvestment();
    RedrawRows(row, 0);
    BroadcastToOthers(UM_TRAINPORTFOLIO);
    UpdateCurrentRowMark();
    finish();
}

void CPortfoliosView::FollowCurrentInvestment()
{
    const int row = m_pPortfolio ? m_pPortfolio->GetCurrentInvestmentRow() : -1;
    if (row < 0) return;
    if (m_List.GetSafeHwnd()) m_List.SelectItem(row, TRUE);
    // While a system trains, the row is still selected but no other prediction file is opened.
    if (m_bSystemTraining || IsAnySystemTraining()) return;
    OpenCurrentPredictionFile();
}

void CPortfoliosView::OpenCurrentPredictionFile()
{
    const CString path = m_pPortfolio ? m_pPortfolio->GetCurrentPredictionFile(0) : CString();
    if (path.IsEmpty()) return;
    // An installed callback takes the place of the portfolio document; without either, nothing
    // opens.
    if (m_OpenPredictionFile) {
        m_OpenPredictionFile(path);
    } else if (CZEVAApp* app = GetZEVAApp(); app && app->m_pPortfolioDoc) {
        app->m_pPortfolioDoc->OpenPredictionFile(path);
    }
}

// ---- moving rows -----------------------------------------------------------------------------------

void CPortfoliosView::MoveSelectedRow(int step)
{
    const int row = GetSelectedRow();
    if (!m_pPortfolio || row < 0) return;
    if (step < 0) {
        // Row 0 has nothing above it, and an investment in row 1 is already first in the first
        // group. Only a group can move up from row 1, which happens when the group above it is
        // collapsed.
        if (row < 1 || (row == 1 && !m_pPortfolio->IsGroupRow(1))) return;
        MoveRow(row, row - 1);
    } else if (row + 1 < m_pPortfolio->GetListRowCount()) {
        MoveRow(row, row + 1);
    }
}

void CPortfoliosView::MoveContextRowToGroup(int group)
{
    // Works on the row the context menu was opened for, not on the selected row. The target is the
    // group's own row, which MoveRow's helpers turn into a place in that group.
    if (!m_pPortfolio || group < 0 || group >= m_pPortfolio->GroupCount) return;
    const int target = m_pPortfolio->GetGroupRow(m_pPortfolio->GetGroup(group));
    if (target >= 0 && m_nContextRow >= 0) MoveRow(m_nContextRow, target);
}

void CPortfoliosView::MoveRow(int from, int to)
{
    if (!m_pPortfolio) return;
    if (m_pPortfolio->IsGroupRow(from))
        MoveGroup(from, to);
    else
        MoveInvestment(from, to);
}

// Turns a target row into a place for the investment and queues the move. Take rows 0 to 3 as
// group A (own row, two investments, totals) and rows 4 to 7 as group B in the same way; the
// examples below use this layout.
void CPortfoliosView::MoveInvestment(int from, int to)
{
    if (m_pPortfolio->IsGroupRow(from)) return MoveGroup(from, to);
    if (to < from && m_pPortfolio->IsGroupRow(to)) {
        // Row 5 moved up to 4 is redirected to 3, A's totals row, which ApplyInvestmentMove reads
        // as place 3 - 0 - 1 = 2, the end of A. Row 1 moved up to 0 would become -1 and is
        // dropped.
        if (from - to == 1) {
            // Onto its own group's row: to the end of the group above.
            to -= 1;
            if (to < 1) return;
        } else {
            // Dropped from further below, the investment goes just under the group's row: row 6 to
            // 0 becomes row 1, the first place in A.
            to += 1;
        }
    }
    const TRow source = RowOf(m_pPortfolio, from);
    int index = -1;
    if (!source.IsInvestment() || !source.Group || !source.Group->FindInvestment(source.Investment, &index))
        return;
    const TRow target = RowOf(m_pPortfolio, to);
    // Going down onto a totals row means leaving the group: row 2 to 3 becomes 4, B's own row.
    // From the last group, row 6 to 7 becomes 8, which is past the list and ends the move below.
    if (target.Found && target.Totals && to > from) ++to;
    if (to == from || to <= 0 || to >= m_pPortfolio->GetListRowCount()) return;
    // The indexes describe the portfolio as it is now; ApplyInvestmentMove uses them to find the
    // investment again.
    m_Move = {from, to, m_pPortfolio->FindGroupIndex(source.Group), index};
    QueueListAction(kMoveInvestmentAction);
}

// Carries out the move that MoveInvestment stored. Taking the record and leaving an empty one
// keeps a second run from moving anything.
void CPortfoliosView::ApplyInvestmentMove()
{
    const TMove move = std::exchange(m_Move, TMove{});
    if (!m_pPortfolio || move.From < 0) return;
    CPortfolioGroup* const sourceGroup = m_pPortfolio->GetGroup(move.Group);
    // Worked out before the investment is taken out, because move.To was counted with all rows in
    // place.
    const int targetGroupRow = m_pPortfolio->GetGroupRowOf(move.To);
    const TRow target = RowOf(m_pPortfolio, targetGroupRow);
    CZEVAPortfolioInvestment* const inv = sourceGroup ? sourceGroup->GetInvestment(move.Index) : nullptr;
    if (!inv || !target.Group) return;
    CPortfolioGroup* const targetGroup = target.Group;
    // Taking out and inserting shift the positions, so the current investment is remembered by
    // pointer and made current again afterwards.
    const CZEVAPortfolioInvestment* current = m_pPortfolio->GetCurrentInvestment();
    sourceGroup->RemoveInvestment(move.Index, FALSE);
    // Inside one group the place shifts by the rows moved: index 0 from row 1 to 2 gives 1. In
    // another group it is counted from the row under the group's own: row 5 under group row 4
    // gives 0.
    const int position =
        sourceGroup == targetGroup ? move.Index + (move.To - move.From) : move.To - targetGroupRow - 1;
    // A target that is the group's own row gives -1, which is raised to 0, the first place.
    targetGroup->InsertInvestment(inv, std::max(0, position));
    if (current) m_pPortfolio->SetCurrentInvestment(current);
    // Redraws the rows from the upper to the lower end of the move: from 5 to 3 that is three
    // rows, starting at 3.
    const int first = std::min(move.From, move.To);
    RedrawRows(first, std::abs(move.To - move.From) + 1);
    const int row = m_pPortfolio->GetInvestmentRow(inv);
    if (row >= 0 && m_List.GetSafeHwnd()) {
        m_List.SelectItem(row, TRUE);
        m_List.EnsureVisible(row, FALSE);
    }
    // The totals change only when the investment changes groups. An expanded group has its totals
    // row after its investments (group row 4 with two investments gives 7); a collapsed one has no
    // separate totals row to repaint.
    if (sourceGroup != targetGroup)
        for (CPortfolioGroup* g : {sourceGroup, targetGroup}) {
            const int totalsRow = m_pPortfolio->GetGroupRow(g) + g->GetInvestmentCount() + 1;
            if (g->IsExpanded())
                for (int kind = kColFirstPosition; kind <= kColLastPosition; ++kind)
                    RepaintCell(totalsRow, kind);
        }
    UpdateCurrentRowMark();
    UpdateCommandStates();
    MarkModified();
}

// Moves a whole group to another group's place. It and MoveInvestment hand wrong rows to each
// other, but both decide by the same IsGroupRow test on the same row, so they cannot call each
// other endlessly.
void CPortfoliosView::MoveGroup(int from, int to)
{
    if (!m_pPortfolio->IsGroupRow(from)) return MoveInvestment(from, to);
    // A target inside a group stands for that group. Moving group A down from row 0 to 1 is still
    // inside A, so the next group is meant and the target becomes B's row 4; the last group has no
    // next one and stays. Moving B up from 4 to 3 lands in A and gives row 0.
    if (!m_pPortfolio->IsGroupRow(to)) {
        const TRow target = RowOf(m_pPortfolio, to);
        if (!target.Found || !target.Group) return;
        CPortfolioGroup* group = target.Group;
        const TRow source = RowOf(m_pPortfolio, from);
        if (to > from && group == source.Group) {
            group = m_pPortfolio->GetGroup(m_pPortfolio->FindGroupIndex(group) + 1);
            if (!group) return;
        }
        to = m_pPortfolio->GetGroupRow(group);
    }
    if (to == from || to < 0) return;
    // A group move has no investment index, hence the -1.
    m_Move = {from, to, m_pPortfolio->FindGroupIndex(RowOf(m_pPortfolio, from).Group), -1};
    QueueListAction(kMoveGroupAction);
}

void CPortfoliosView::ApplyGroupMove()
{
    const TMove move = std::exchange(m_Move, TMove{});
    if (!m_pPortfolio || move.From < 0) return;
    CPortfolioGroup* const moving = m_pPortfolio->GetGroup(move.Group);
    // The target's index is taken before the moved group is taken out.
    const int index = m_pPortfolio->FindGroupIndex(RowOf(m_pPortfolio, move.To).Group);
    if (!moving || index < 0) return;
    m_pPortfolio->RemoveGroup(move.Group, FALSE);
    // As the index was counted with the moved group in place, a group moving down lands after its
    // target and one moving up lands before it: group 0 onto 1 ends at 1, and group 1 onto 0 ends
    // at 0.
    m_pPortfolio->InsertGroup(moving, index);
    const int row = m_pPortfolio->GetGroupRow(moving);
    if (row >= 0 && m_List.GetSafeHwnd()) {
        m_List.SelectItem(row, TRUE);
        m_List.EnsureVisible(row, FALSE);
        m_List.Invalidate();
    }
    UpdateCurrentRowMark();
    UpdateCommandStates();
    MarkModified();
}

BOOL CPortfoliosView::DropDraggedRow(BOOL overList)
{
    // Both rows are copied before CancelRowDrag ends the drag, which happens even when the drop is
    // refused. TRUE means a move was requested; MoveRow may still find nothing to move.
    const int source = m_nDragSourceRow;
    const int target = m_nDropTargetRow;
    CancelRowDrag();
    if (!overList || source < 0 || target < 0) return FALSE;
    MoveRow(source, target);
    return TRUE;
}

// ---- sorting ---------------------------------------------------------------------------------------

LRESULT CPortfoliosView::OnListHeaderClick(WPARAM wParam, LPARAM lParam)
{
    const auto* info = reinterpret_cast<const NMLISTVIEW*>(lParam);
    if (wParam != static_cast<WPARAM>(kListId) || !info) return 0;
    // Columns can be hidden or reordered, so the clicked list column is translated into its kind
    // first.
    SortByColumn(GetKindOfListColumn(info->iSubItem));
    return 0;
}

BOOL CPortfoliosView::SortByColumn(int kind)
{
    if (!m_pPortfolio || kind < 0 || kind >= kPortfolioColumnKinds) return FALSE;
    const int groups = m_pPortfolio->GroupCount;
    const int investments = m_pPortfolio->GetInvestmentCount();
    // Kind 0 sorts the groups by name and so needs at least two of them; the other kinds need two
    // investments.
    if (kind == 0 ? groups < 2 || investments < 2 : investments < 2) return FALSE;
    if (kind == 1 || kind == 2 || kind == 5 || kind == 14 || kind == 33) return FALSE;
    m_nPendingSortColumn = kind;
    // The sort is already queued when the caution appears; the box only informs and cannot stop
    // it.
    QueueListAction(kSortAction);
    CQXMessageBox::ShowMessage(kSortCautionText, kCaption, CString(), MB_OK | MB_ICONINFORMATION);
    return TRUE;
}

void CPortfoliosView::ApplySort()
{
    const int kind = std::exchange(m_nPendingSortColumn, -1);
    if (!m_pPortfolio || kind < 0) return;
    // Sorting by the same kind again reverses the direction. A different kind keeps the direction
    // of the last sort, so after a descending sort the next column starts descending too.
    if (kind == m_nLastSortColumn) m_nSortDescending = m_nSortDescending ? 0 : 1;
    m_nLastSortColumn = kind;
    SetSortColumn(kind, m_nSortDescending);
    if (kind == 0) {
        m_pPortfolio->SortGroupsByName(m_nSortDescending);
    } else {
        int point = 1;
        // The key point counts from 1 and is clamped to the three available points. With points 1,
        // 5, 10 and key point 2, point is 5 and Sort gets 4; without a program manager it gets 0.
        if (m_pProgMngr) point = m_pProgMngr->m_nNNPredPt[std::clamp(m_pProgMngr->m_nNNPredKeyPt - 1, 0, 2)];
        m_pPortfolio->Sort(kind, m_nSortDescending, point - 1);
    }
    if (m_List.GetSafeHwnd()) m_List.Invalidate();
    MarkModified();
    UpdateCurrentRowMark();
}

// ---- clicks ----------------------------------------------------------------------------------------

void CPortfoliosView::OnListClick(NMHDR* pNMHDR, LRESULT* pResult)
{
    // The result is set even when the notification carries no data, in which case nothing else
    // happens.
    if (pResult) *pResult = 0;
    if (const auto* info = reinterpret_cast<const NMITEMACTIVATE*>(pNMHDR))
        ClickCell(info->iItem, GetKindOfListColumn(info->iSubItem));
}

void CPortfoliosView::OnListDblClick(NMHDR* pNMHDR, LRESULT* pResult)
{
    if (pResult) *pResult = 0;
    if (const auto* info = reinterpret_cast<const NMITEMACTIVATE*>(pNMHDR))
        DoubleClickCell(info->iItem, GetKindOfListColumn(info->iSubItem));
}

void CPortfoliosView::ClickCell(int row, int kind)
{
    const TRow r = RowOf(m_pPortfolio, row);
    if (kind == kColExpand && r.IsGroup()) {
        r.Group->SetExpanded(r.Group->IsExpanded() ? 0 : 1);
        MarkModified();
        // Expanding or collapsing changes how many rows the portfolio has, so the list must get
        // the new count.
        SetListItemCount(m_pPortfolio->GetListRowCount(), TRUE);
    } else if (kind == kColStatus && r.IsInvestment() && !r.Investment->GetPredictionFile().IsEmpty()) {
        CZEVAPortfolioInvestment& inv = *r.Investment;
        inv.Active = inv.Active == 1 ? 0 : 1;
        // Switching an investment on with both kinds of training off would leave it nothing to
        // train, so both are turned on. Switching it off leaves these choices as they are.
        if (inv.Active == 1 && !inv.TrainPredictionSystem && !inv.TrainTradeSystem) {
            inv.TrainPredictionSystem = 1;
            inv.TrainTradeSystem = 1;
        }
        MarkModified();
        RepaintCell(row, kColStatus);
    } else if (kind == kColTrend && r.IsInvestment() && r.Investment->SecurityType != kTypeCash) {
        // Row and scope must be stored before queuing, because ShowAdvGraphs reads them when it
        // runs.
        m_nAdvGraphRow = row;
        m_bAdvGraphGroup = FALSE;
        QueueListAction(kAdvGraphsAction);
    }
    UpdateCommandStates();
}

void CPortfoliosView::DoubleClickCell(int row, int kind)
{
    // SelectInvestmentCommand works on the selected row, not on the row passed in here.
    if (kind != kColAlarmIcon) return SelectInvestmentCommand();
    const TRow r = RowOf(m_pPortfolio, row);
    if (!r.IsInvestment()) return;
    CZEVAPortfolioInvestment& inv = *r.Investment;
    const int code = AlarmIconIndex(inv);
    // Only the alert and news images 7 to 10 have an action of their own; a cell without an image
    // behaves like any other column.
    if (code < 7 || code > 10) return SelectInvestmentCommand();
    // Posted rather than sent, so the editor opens after this handler. It carries the investment's
    // handle, not a pointer.
    if (code == 8) PostMessage(UM_EDITINVESTMENT, static_cast<WPARAM>(inv.GetHandle()), 1);
    // Only a web address is opened; a refused link counts as none.
    const CString link = inv.GetNewsLink();
    const BOOL opened = !link.IsEmpty() && (m_NewsLinkOpener ? m_NewsLinkOpener(link) : OpenWebPage(link));
    if (!opened) return SelectInvestmentCommand();
    // News is flagged by symbol, so other rows with the same symbol may change as well; hence the
    // whole column is refreshed instead of one cell.
    if (m_pPortfolio->FlagNewsFor(inv.GetSymbol())) {
        RefreshColumn(kColAlarmIcon);
        MarkModified();
    }
}

// ---- selecting and editing -------------------------------------------------------------------------

void CPortfoliosView::SelectInvestmentCommand()
{
    // Makes the selected investment current and opens its prediction file. Whatever prevents this,
    // such as a group row, no prediction file or a running training, leads to the editor at the
    // end instead.
    const TRow r = RowOf(m_pPortfolio, GetSelectedRow());
    if (r.IsInvestment() && !r.Investment->GetPredictionFile().IsEmpty() && !m_bSystemTraining &&
        !IsAnySystemTraining()) {
        int group = -1, index = -1;
        if (m_pPortfolio->FindPosition(r.Investment, &group, &index)) {
            const CString path = r.Investment->GetPredictionFile();
            // For the investment that is already current, the file is opened only if it is not the
            // last one opened here. Choosing the same investment a second time therefore opens the
            // editor.
            if (m_pPortfolio->GetCurrentInvestment() == r.Investment) {
                if (path != m_strLastOpenedFile) {
                    m_strLastOpenedFile = path;
                    OpenCurrentPredictionFile();
                    return;
                }
            } else {
                // The group is set first because the index counts within it.
                m_pPortfolio->SetCurrentGroup(group);
                m_pPortfolio->SetCurrentInvestmentIndex(index);
                m_strLastOpenedFile = path;
                OpenCurrentPredictionFile();
                MarkModified();
                return;
            }
        }
    }
    EditSelectedRow();
}

INT_PTR CPortfoliosView::EditSelectedRow()
{
    const TRow r = RowOf(m_pPortfolio, GetSelectedRow());
    if (!r.Found || r.Totals) return 0;
    if (r.Investment) return EditInvestmentChecked(r.Investment, kGeneralPageCode);
    // The group editor can change the number of rows, so the list is given a new count only if it
    // differs after OK.
    const int rows = m_pPortfolio->GetListRowCount();
    CPortfolioGroupEditor editor(this, m_pPortfolio, r.Group, this);
    const INT_PTR result = m_GroupEditorRunner ? m_GroupEditorRunner(editor) : editor.DoModal();
    if (result == IDOK && rows != m_pPortfolio->GetListRowCount())
        SetListItemCount(m_pPortfolio->GetListRowCount(), TRUE);
    return result;
}

// Edits an investment and tells the rest of the program only if the portfolio's symbols changed.
// The comparison covers the whole list of symbols, so a changed order counts as well; other edits
// cause no broadcast from here.
INT_PTR CPortfoliosView::EditInvestmentChecked(CZEVAPortfolioInvestment* investment, int page)
{
    if (!m_pPortfolio || !investment) return 0;
    std::vector<CString> before, after;
    m_pPortfolio->CollectSymbols(before);
    const INT_PTR result = m_ItemEditor ? m_ItemEditor(investment, page) : EditItem(investment, page);
    if (result != IDOK) return result;
    m_pPortfolio->CollectSymbols(after);
    if (before != after) {
        if (m_pProgMngr)
            m_pProgMngr->BroadcastMessage(UM_PORTFOLIOCHANGED, 0, reinterpret_cast<LPARAM>(this), TRUE);
        // The list (and an open ticker with it) shows the new symbols.
        RefreshList();
        MarkModified();
        AfterPortfolioChange();
    }
    return result;
}

// ---- a new group -----------------------------------------------------------------------------------

void CPortfoliosView::AddGroup()
{
    // A new group is refused while an import is running.
    if (!m_pPortfolio || IsImportRunning()) return;
    CPortfolioGroupEditor editor(this, m_pPortfolio, this);
    const INT_PTR result = m_GroupEditorRunner ? m_GroupEditorRunner(editor) : editor.DoModal();
    if (result != IDOK) {
        m_bNewPortfolioMode = FALSE;
        return;
    }
    // The editor is a local object, so its group is copied. The view owns the copy until
    // ApplyAddGroup hands it on, and a group that is never applied is freed with the pointer.
    m_pNewGroup = std::make_unique<CPortfolioGroup>(editor.m_GroupCopy);
    m_pNewGroup->SetExpanded(1);
    // A new portfolio gets its group at once, before this method returns; otherwise the addition
    // waits for the list action.
    if (m_bNewPortfolioMode)
        ApplyAddGroup();
    else
        QueueListAction(kAddGroupAction);
}

void CPortfoliosView::ApplyAddGroup()
{
    if (!m_pPortfolio || !m_pNewGroup) return;
    // From here the portfolio owns the group, so the view's pointer must let go of it or the group
    // would be destroyed twice.
    CPortfolioGroup* const group = m_pNewGroup.release();
    m_pPortfolio->AddGroup(group);
    // The list is refreshed before the row is selected, so that the new group's row exists in it.
    RefreshList();
    const int row = m_pPortfolio->GetGroupRow(group);
    if (row >= 0 && m_List.GetSafeHwnd()) {
        m_List.SelectItem(row, TRUE);
        m_List.EnsureVisible(row, FALSE);
    }
    if (m_bNewPortfolioMode) {
        CQXMessageBox::ShowMessage(kAddZEVAFilesText, kCaption, CString(), MB_OK | MB_ICONINFORMATION);
        // An installed callback replaces the command. SendMessage returns only after the command
        // was handled, so the files are added before the states are updated below.
        if (m_AddZEVAFileRunner)
            m_AddZEVAFileRunner();
        else if (GetSafeHwnd())
            SendMessage(WM_COMMAND, ID_PV_ADDZEVAFILE, 0);
        // The new portfolio is saved when its caller adopts it; the document's own is unchanged.
    } else {
        UpdateCurrentRowMark();
        MarkModified();
    }
    UpdateCommandStates();
}

// ---- graph windows ---------------------------------------------------------------------------------

BOOL CPortfoliosView::RequestGraphWindows(UINT id)
{
    struct TGraphCommand {
        UINT Id;
        int Action;
        BOOL Group;
    };
    static constexpr TGraphCommand kCommands[] = {
        {ID_PV_ADVGRAPH, kAdvGraphsAction, FALSE},        {ID_PV_GROUPADVGRAPHS, kAdvGraphsAction, TRUE},
        {ID_PV_TECHCHART, kTechChartsAction, FALSE},      {ID_PV_GROUPTECHCHARTS, kTechChartsAction, TRUE},
        {ID_PV_MONEYFLOW, kMoneyFlowAction, FALSE},       {ID_PV_GROUPMONEYFLOW, kMoneyFlowAction, TRUE},
        {ID_PV_LASTSALE, kLastSaleAction, FALSE},         {ID_PV_LEVELII, kLevel2Action, FALSE},
        {ID_PV_LEVELIIGRAPH, kLevel2SecondAction, FALSE},
    };
    const TGraphCommand* command = nullptr;
    for (const TGraphCommand& c : kCommands)
        if (c.Id == id) command = &c;
    // FALSE tells RunListCommand that the id is unknown. A known command without a usable row
    // still returns TRUE, as it was recognised.
    if (!command) return FALSE;
    int row = GetSelectedRow();
    // Group commands start from the context menu's row and go up to its group; the others use the
    // selected row.
    if (command->Group) {
        row = m_pPortfolio ? m_pPortfolio->GetGroupRowOf(m_nContextRow) : -1;
        if (row < 0) return TRUE;
    } else if (row < 0) {
        return TRUE;
    }
    QueueGraphAction(command->Action, row, command->Group);
    return TRUE;
}

// Stores the row where the action will look for it and then queues the action. Each action has one
// slot, so a second request before the first has run replaces its row. An unknown action is
// neither stored nor queued.
void CPortfoliosView::QueueGraphAction(int action, int row, BOOL group)
{
    TDeferredWindows& d = m_DeferredWindows;
    switch (action) {
    case kAdvGraphsAction:
        m_nAdvGraphRow = row;
        m_bAdvGraphGroup = group;
        break;
    case kTechChartsAction:
        d.TechChartRow = row;
        d.TechChartGroup = group ? 1 : 0;
        break;
    case kMoneyFlowAction:
        d.MoneyFlowRow = row;
        d.MoneyFlowGroup = group ? 1 : 0;
        break;
    case kLastSaleAction: d.LastSaleRow = row; break;
    case kLevel2Action: d.Level2Row = row; break;
    case kLevel2SecondAction: d.Level2SecondRow = row; break;
    default: return;
    }
    QueueListAction(action);
}

void CPortfoliosView::ShowAdvGraphs()
{
    const int row = std::exchange(m_nAdvGraphRow, -1);
    const BOOL wholeGroup = std::exchange(m_bAdvGraphGroup, FALSE);
    const TRow r = RowOf(m_pPortfolio, row);
    // For a group request any row of the group will do, since only the group is read from it.
    if (wholeGroup && r.Group) {
        BOOL opened = FALSE;
        for (int i = 0; i < r.Group->GetInvestmentCount(); ++i)
            if (CZEVAPortfolioInvestment* inv = r.Group->GetInvestment(i))
                opened = OpenAdvancedGraph(inv, FALSE, FALSE, 0) || opened;
        m_pPortfolio->ShowWindows(SW_SHOW, -1);
        if (opened && m_bAutoTileAdvGraphs) TileGraphWindows(0, 0);
    } else if (r.IsInvestment()) {
        OpenAdvancedGraph(r.Investment, TRUE, TRUE, 0);
    }
}

LRESULT CPortfoliosView::OnAdvGraphOption(WPARAM wParam, LPARAM lParam)
{
    // The code decides what lParam means: an investment handle for codes 0, 1, 7, 8, 9 and 25, and
    // a plain setting value for the others.
    const int code = static_cast<int>(wParam);
    const int value = static_cast<int>(lParam);
    // The window kinds by code, with their list actions.
    struct TOpen {
        int Code;
        int Action;
    };
    static constexpr TOpen kOpens[] = {{0, kAdvGraphsAction},
                                       {1, kTechChartsAction},
                                       {7, kLastSaleAction},
                                       {8, kLevel2Action},
                                       {9, kMoneyFlowAction}};
    for (const TOpen& open : kOpens) {
        if (open.Code != code) continue;
        CZEVAPortfolioInvestment* inv = nullptr;
        CZEVAPortfolioInvestment::WithInvestment(static_cast<InvestmentHandle>(lParam),
                                                 [&](CZEVAPortfolioInvestment& i) { inv = &i; });
        // The handle must name an investment that exists and belongs to this view's portfolio;
        // otherwise the request is dropped.
        if (!inv || !m_pPortfolio || m_pPortfolio->FindInvestmentIndex(inv) < 0) return 0;
        const int row = m_pPortfolio->GetInvestmentRow(inv);
        // The queued actions find their investment by row. One without a visible row has none to
        // store, so its window is opened directly.
        if (row >= 0) {
            QueueGraphAction(open.Action, row, FALSE);
        } else {
            switch (open.Action) {
            case kAdvGraphsAction: OpenAdvancedGraph(inv, TRUE, TRUE, 0); break;
            case kTechChartsAction: OpenTechChart(inv, TRUE, TRUE, 0); break;
            case kLastSaleAction: OpenLastSale(inv, TRUE, 0); break;
            case kLevel2Action: OpenLevel2(inv, TRUE, 0); break;
            default: OpenMoneyFlowGraph(inv, TRUE, TRUE, 0); break;
            }
        }
        return 0;
    }
    if (code == 25) {
        CZEVAPortfolioInvestment::WithInvestment(
            static_cast<InvestmentHandle>(lParam),
            [&](CZEVAPortfolioInvestment& i) { MarkSymbolNewsRead(-1, &i); });
        return 0;
    }
    if (code == 29) {
        if (m_pPortfolio) m_pPortfolio->ShowWindows(value == 1 ? SW_HIDE : SW_SHOW, -1);
        return 0;
    }
    // The graph record's fields by code.
    struct TField {
        int Code;
        int stAdvGraphSettings::*Field;
    };
    // Each code names one field through a member pointer, so a new option of this kind needs only
    // a table entry. The settings are read as a whole, changed in one field and written back.
    static constexpr TField kFields[] = {
        {2, &stAdvGraphSettings::ShowAlerts},        {3, &stAdvGraphSettings::ShowAskLine},
        {4, &stAdvGraphSettings::ShowBidLine},       {5, &stAdvGraphSettings::ShowDaysHighNLow},
        {10, &stAdvGraphSettings::ShowOpen},         {11, &stAdvGraphSettings::ShowPriorClose},
        {15, &stAdvGraphSettings::ShowTradeType},    {16, &stAdvGraphSettings::ShowTradeVolume},
        {17, &stAdvGraphSettings::ShowTransactions}, {26, &stAdvGraphSettings::MaxQuotes},
        {27, &stAdvGraphSettings::TradePtSize},
    };
    if (code == 26)
        CQXMessageBox::ShowMessage(kInitialQuotesText, kCaption, CString(), MB_OK | MB_ICONINFORMATION);
    if (m_pProgMngr) {
        for (const TField& f : kFields)
            if (f.Code == code) {
                stAdvGraphSettings settings = m_pProgMngr->GetAdvGraphSettings();
                settings.*f.Field = value;
                m_pProgMngr->SetAdvGraphSettings(settings);
            }
        if (code == 6) m_pProgMngr->SetShowLargeClose(value);
        if (code == 28) m_pProgMngr->SetDrawMoneyFlowLine(value);
        // The three date ranges become 0 to 2: code 23 sets range 1. The value is not used for
        // them.
        if (code >= 22 && code <= 24) m_pProgMngr->SetRTGraphDateRange(code - 22);
    }
    // The option goes on to the portfolio's windows even when there is no program manager to store
    // it. Window requests, code 25 and code 29 have returned above and do not reach this.
    if (m_pPortfolio) m_pPortfolio->SetWindowOption(code, value);
    return 0;
}

LRESULT CPortfoliosView::OnPlaceOrderMessage(WPARAM wParam, LPARAM lParam)
{
    // Stays -1 when the handle names no investment or one outside this portfolio, and the message
    // is then ignored, as it is for an order kind outside 0 to 3.
    int index = -1;
    CZEVAPortfolioInvestment::WithInvestment(static_cast<InvestmentHandle>(wParam),
                                             [&](CZEVAPortfolioInvestment& i) {
                                                 if (m_pPortfolio)
                                                     index = m_pPortfolio->FindInvestmentIndex(&i);
                                             });
    if (index < 0 || lParam < 0 || lParam > 3) return 0;
    // PlaceOrder is given only the kind of order, so the investment's index must be stored before
    // the call.
    m_nDeferredOrderIndex = index;
    PlaceOrder(static_cast<int>(lParam));
    return 0;
}

// ---- the stock ticker ------------------------------------------------------------------------------

void CPortfoliosView::ToggleStockTicker()
{
    if (m_pStockTicker) {
        // Its destruction posts UM_TICKERCLOSED, which lets go of the object.
        if (m_pStockTicker->GetSafeHwnd()) {
            m_pStockTicker->DestroyWindow();
        } else {
            std::lock_guard<std::mutex> lock(m_TickerLock);
            m_pStockTicker.reset();
        }
        return;
    }
    // The ticker becomes the view's own only after its window was created; on failure the local
    // object is destroyed and the view still has none.
    auto ticker = std::make_unique<CStockTickerDlg>(this);
    if (!ticker->Create(this)) {
        CQXMessageBox::ShowMessage(CStockTickerDlg::kFailedText, kCaption, CString(), MB_OK | MB_ICONERROR);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_TickerLock);
        m_pStockTicker = std::move(ticker);
    }
    m_pStockTicker->GetTicker().AddPortfolio(m_pPortfolio);
}

void CPortfoliosView::AddPortfolioToTicker()
{
    // Holding the lock across the test and the call keeps ToggleStockTicker from replacing or
    // releasing the ticker in between.
    std::lock_guard<std::mutex> lock(m_TickerLock);
    if (m_pStockTicker) m_pStockTicker->GetTicker().AddPortfolio(m_pPortfolio);
}

void CPortfoliosView::EmptyStockTicker()
{
    // Takes the investments out of the ticker but leaves its window open.
    if (m_pStockTicker) m_pStockTicker->GetTicker().RemoveAllInvestments();
}
