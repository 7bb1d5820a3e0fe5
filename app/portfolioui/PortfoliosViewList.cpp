// The portfolio view's window, its list and columns and the messages of its list half.
#include <algorithm>
#include <cstdio>

#include "app/core/ZEVAApp.h"
#include "app/portfolioui/PortfolioExport.h"
#include "app/portfolioui/PortfolioUIResource.h"
#include "app/portfolioui/PortfoliosView.h"
#include "app/portfolioui/StockTicker.h"
#include "app/portfolioui/ViewLauncher.h"
#include "foundation/programs/TViewRequest.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "platform/core/File.h"
#include "platform/core/WinMessages.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Gdi.h"
#include "platform/gui/ImageList.h"
#include "platform/module/ModuleState.h"
#include "platform/module/Profile.h"
#include "portfolio/Portfolio.h"
#include "portfolio/PortfolioFile.h"
#include "portfolio/PortfolioGroup.h"
#include "portfolio/PortfolioWebLinks.h"
#include "portfolio/ProgMngrInvestmentAdapter.h"

namespace {

// Creates the portfolio view inside a host area and drives its virtual list: columns, fonts,
// pictures, row count and the messages that change them. The portfolio object holds the data and
// the list knows only a row count, so a change ends either in SetListItemCount or in RepaintCell
// for single cells. Columns are named by a fixed kind, which the layout's visible index map turns
// into a list column number. Create has to run first, because OnInitDialog builds everything from
// the pointers it stores. OnDestroy then takes back the subscriptions and waits for the workers
// before the window goes.
constexpr LPCSTR kListFontFace = "Microsoft Sans Serif";
constexpr DWORD kPLCalculatorRequest = 0x60007;
constexpr double kBoldWidthFactor = 1.2;
constexpr int kInsertedColumns[2] = {60, 66};
// Pixels of this colour in the picture bitmaps turn transparent, which is why the image lists are
// created with ILC_MASK.
constexpr COLORREF kImageMask = RGB(255, 0, 255);
constexpr int kListImageWidth = 16;
constexpr int kHeaderImageWidth = 10;
// The bullet (the code page's character 149) in UTF-8, as the window layer reads every text.
#define ZEVA_BULLET "\xE2\x80\xA2"
// Pixels between a cell's text and the edge it is aligned to.
constexpr int kCellTextMargin = 4;
constexpr LPCSTR kEmptyListText =
    "There are no Groups or Investments to show.  To start either:\n\n    " ZEVA_BULLET
    " Open an existing Portfolio File or ZEVA File\n\n    " ZEVA_BULLET
    " Create new ZEVA Files by clicking the \"Create New ZEVA File\" button above\n\n    " ZEVA_BULLET
    " Add new Investments by clicking the \"Add Investment\" button below\n\n    " ZEVA_BULLET
    " Add existing ZEVA Files by clicking the \"Add ZEVA Files..\" button below\n\n    " ZEVA_BULLET
    " Right Click on view and select one of the \"Add...\" choices";
#undef ZEVA_BULLET

// An image list of square pictures from a bitmap resource; null when it cannot be made.
std::unique_ptr<CImageList> MakeResourceImages(UINT bitmapId, int width)
{
    CBitmap bitmap;
    bitmap.Attach(::LoadBitmap(AfxFindResourceHandle(), MAKEINTRESOURCE(bitmapId)));
    BITMAP info{};
    if (!bitmap.GetSafeHandle() || !bitmap.GetBitmap(&info)) return nullptr;
    auto list = std::make_unique<CImageList>();
    // The bitmap is a strip: its height is the picture height, and its width divided by the given
    // width is the number of pictures. A strip 160 pixels wide with width 16 gives ten.
    if (!list->Create(width, info.bmHeight, ILC_COLOR24 | ILC_MASK, 0, 1)) return nullptr;
    if (list->Add(&bitmap, kImageMask) == -1) return nullptr;
    return list;
}

} // namespace

// ---- window -----------------------------------------------------------------------------------------

int CPortfoliosView::Create(CWnd* ownerView, CWnd* viewArea, CCOMContainer* container,
                            CZEVAProgMngr* programManager)
{
    (void)ownerView;
    // A second call on a living window reports success and changes none of the stored pointers.
    if (GetSafeHwnd()) return 1;
    m_pContainer = container;
    // A null program manager leaves one that was set earlier in place.
    if (programManager) m_pProgMngr = programManager;
    m_pViewArea = viewArea;
    if (!m_pPortfolio) {
        // A portfolio set beforehand is kept, and so is a modified handler; the application
        // supplies them only where they are absent. The handler is looked at only when the
        // portfolio itself came from the application.
        if (CZEVAApp* app = GetZEVAApp()) {
            m_pPortfolio = app->GetPortfolio();
            if (!m_MarkModified) m_MarkModified = [app] { app->SetPortfolioModified(TRUE); };
        }
    }
    // Creating the dialog runs OnInitDialog before this call returns, so the view area, program
    // manager and portfolio must be stored by now.
    if (!CQXDialog::Create(IDD, viewArea)) return 0;
    if (m_bMakeLaunchPanel) MakeLaunchPanel();
    // The document keeps a pointer to this view from here on; OnDestroy takes it back.
    if (CPortfolioDocument* document = GetPortfolioDocument()) document->SetNewPortfolioWizard(this);
    return 1;
}

// Makes the view's own launch panel, once at most and only with a view area to sit in. If the
// panel's window cannot be created, the local pointer frees the panel and both launcher members
// stay as they were. On success m_pViewLauncher owns the panel, while m_pLauncher only points at
// whichever launcher is in use.
void CPortfoliosView::MakeLaunchPanel()
{
    if (m_pViewLauncher || !m_pViewArea) return;
    auto panel = std::make_unique<CViewLauncher>();
    if (!panel->Create(m_pViewArea, this, this, m_pProgMngr)) return;
    m_pViewLauncher = std::move(panel);
    m_pLauncher = m_pViewLauncher.get();
    m_pViewLauncher->LayoutControls();
}

// The launcher in use can be the view's own panel or another window. The own panel is switched
// through its ShowLauncher, any other by a plain ShowWindow, and without a launcher nothing
// happens.
void CPortfoliosView::ShowLaunchPanel(int showCommand)
{
    if (m_pViewLauncher && m_pLauncher == m_pViewLauncher.get())
        m_pViewLauncher->ShowLauncher(showCommand);
    else if (m_pLauncher && m_pLauncher->GetSafeHwnd())
        m_pLauncher->ShowWindow(showCommand);
}

void CPortfoliosView::DoDataExchange(CDataExchange* pDX)
{
    CQXDialog::DoDataExchange(pDX);
    DDX_Control(pDX, kListId, m_List);
    DDX_Control(pDX, kComboId, m_Combo);
}

// The order matters here: the program manager adapter comes before the web links that take it, the
// column set before RebuildColumns, which reads the visible index map, and the row count last,
// when the list is ready to be asked for cells.
BOOL CPortfoliosView::OnInitDialog()
{
    CQXDialog::OnInitDialog();
    // The dialog is fitted to the host area first, because the list then takes its size from the
    // dialog's new client rectangle.
    if (m_pViewArea && m_pViewArea->GetSafeHwnd()) {
        CRect area;
        m_pViewArea->GetClientRect(&area);
        MoveWindow(&area, FALSE);
        CRect list;
        GetClientRect(&list);
        m_List.MoveWindow(&list, FALSE);
    }
    // Each registration and subscription here has its counterpart in OnDestroy under the same
    // name; a new one needs both ends.
    if (m_pProgMngr) {
        m_pProgMngr->RegisterWindow(this, "CPortfoliosView");
        m_pProgMngr->SubscribeLevel1Quotes(this, "CPortfoliosView");
        m_pProgMngr->SubscribeLevel2Quotes(this, "CPortfoliosView");
        m_pProgMngr->SubscribeNews(this, "CPortfoliosView");
        if (!m_pInvestmentPM) m_pInvestmentPM = std::make_unique<CProgMngrInvestmentAdapter>(m_pProgMngr);
    }
    // The order pages read the brokerage settings through the program manager, when there is one.
    if (!m_pBrokerageLinks) m_pBrokerageLinks = std::make_unique<CPortfolioWebLinks>(m_pInvestmentPM.get());
    UpdateCommandStates();
    GetWebUploader();
    // Layouts of an older version gain the two training-time columns, hidden.
    if (static_cast<int>(GetProfileInt(kViewKey, "ColSetupVer", 0)) < kColumnSetupVersion)
        m_ColumnLayout.AddInsertedColumns(kInsertedColumns, 2, FALSE);
    CreateListFonts();
    FillViewsBox();
    // A last view that is no longer stored is forgotten: the current layout stays.
    m_strColumnSet = GetProfileString(kViewKey, "LastCustView", "");
    SelectViewEntry();
    if (m_Combo.GetCurSel() < 0) m_strColumnSet.Empty();
    // Two empty texts make InstallColumnSet load the stored set of this name instead of parsing
    // and saving one.
    InstallColumnSet(CString(), CString(), m_strColumnSet);
    CreateListImages();
    m_List.SetEmptyText(kEmptyListText);
    m_List.SetTextIndent(kCellTextMargin);
    m_List.SetExtendedStyle(m_List.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
    // In virtual mode the list stores no cell texts and turns to this object for them, so rows
    // exist only as a count.
    m_List.SetVirtualMode(TRUE, this);
    RebuildColumns();
    if (m_pProgMngr) m_bUseUSMarketTime = m_pProgMngr->m_bUseUSMarketTime ? 1 : 0;
    m_nRowsPerPage = m_List.GetCountPerPage();
    ScheduleBarTimer();
    if (m_pPortfolio) SetListItemCount(m_pPortfolio->GetListRowCount(), FALSE);
    return TRUE;
}

// Takes the view apart in the reverse sense of its creation: first the outside callers are cut
// off, then the workers are stopped and joined, then the panel's window goes, and the base class
// comes last.
void CPortfoliosView::OnDestroy()
{
    if (CPortfolioDocument* document = GetPortfolioDocument()) document->SetNewPortfolioWizard(nullptr);
    if (m_pProgMngr) {
        m_pProgMngr->UnsubscribeLevel1Quotes(this, "CPortfoliosView");
        m_pProgMngr->UnsubscribeLevel2Quotes(this, "CPortfoliosView");
        m_pProgMngr->UnsubscribeNews(this, "CPortfoliosView");
        m_pProgMngr->UnregisterWindow(this, "CPortfoliosView");
    }
    // Nothing the workers use may go while one still runs.
    StopWorkerThreads(0);
    JoinAllWorkers();
    if (m_pViewLauncher) {
        // Cleared before the panel's window is destroyed, so that ShowLaunchPanel and the launcher
        // rule no longer reach for it. A launcher owned by someone else is left alone.
        if (m_pLauncher == m_pViewLauncher.get()) m_pLauncher = nullptr;
        m_pViewLauncher->DestroyWindow();
    }
    CQXDialog::OnDestroy();
}

// Stores the switch and its profile value, then brings the export into line: switching off kills
// the timer, switching on starts the export. The scheduling call runs in both cases, after the
// flag has its new value.
void CPortfoliosView::SetExportToLWK(BOOL exportToLWK)
{
    m_bExportToLWK = exportToLWK ? 1 : 0;
    WriteProfileInt(kViewKey, "ExportToLWK", m_bExportToLWK);
    if (!m_bExportToLWK && GetSafeHwnd()) KillTimer(CPortfolioViewExport::kWebExportTimer);
    if (m_bExportToLWK) StartWebExport();
    GetViewExport().ScheduleWebPortfolioExport();
}

// Grows or shrinks the windows by a difference, not to an absolute size. A dy of 10000 is no
// height but the sign to dock again: with dx 30 and dy 10000 the widths grow by 30, the heights
// stay, and the view is then moved to fill the view area.
void CPortfoliosView::ResizeView(int dx, int dy)
{
    if (!GetSafeHwnd()) return;
    const BOOL redock = dy == 10000;
    if (redock) dy = 0;
    // Only a launcher from elsewhere is resized here; the view's own panel follows at the end and
    // would otherwise be changed twice.
    if (m_pLauncher && m_pLauncher->GetSafeHwnd() && m_pLauncher != m_pViewLauncher.get()) {
        CRect r;
        m_pLauncher->GetWindowRect(&r);
        m_pLauncher->SetWindowPos(nullptr, 0, 0, r.Width() + dx, r.Height() + dy, SWP_NOMOVE | SWP_NOZORDER);
    }
    CRect r;
    GetWindowRect(&r);
    SetWindowPos(nullptr, 0, 0, r.Width() + dx, r.Height() + dy, SWP_NOMOVE | SWP_NOZORDER);
    if (m_List.GetSafeHwnd()) {
        m_List.GetWindowRect(&r);
        m_List.SetWindowPos(nullptr, 0, 0, r.Width() + dx, r.Height() + dy, SWP_NOMOVE | SWP_NOZORDER);
        m_nRowsPerPage = m_List.GetCountPerPage();
    }
    if (redock && m_pViewArea && m_pViewArea->GetSafeHwnd()) {
        m_pViewArea->GetClientRect(&r);
        MoveWindow(&r, TRUE);
    }
    // The panel lays itself out over the view's new size, so it follows the view.
    if (m_pViewLauncher) m_pViewLauncher->Resize(dx, redock ? 10000 : dy);
}

// Repaints the trade system cells of the current investment by calling the message handler
// directly; the handler ignores both parameters, so zeros do.
void CPortfoliosView::Refresh()
{
    OnRefreshTradeSystem(0, 0);
}

BOOL CPortfoliosView::HasPortfolioRows() const
{
    return m_pPortfolio && m_pPortfolio->GetListRowCount() > 0;
}

BOOL CPortfoliosView::HasRows()
{
    return HasPortfolioRows();
}

void CPortfoliosView::MarkModified()
{
    if (m_MarkModified) m_MarkModified();
}

CWnd* CPortfoliosView::GetMainView() const
{
    return m_pProgMngr ? m_pProgMngr->GetMainView() : nullptr;
}

// ---- show state and rows ---------------------------------------------------------------------------

void CPortfoliosView::ApplyLauncherRule()
{
    // In the normal state the view and the launcher take turns: with portfolio rows the view is
    // shown, without them the launcher. In any other state the launcher is hidden and the view
    // gets the stored command as it is. Without a launcher window the view has to show even when
    // empty.
    if (!GetSafeHwnd()) return;
    if (!m_pLauncher || !m_pLauncher->GetSafeHwnd()) {
        ShowWindow(m_nShowState == kShowNormal ? SW_SHOW : m_nShowState);
        return;
    }
    if (m_nShowState != kShowNormal) {
        ShowWindow(m_nShowState);
        ShowLaunchPanel(SW_HIDE);
    } else if (HasPortfolioRows()) {
        ShowWindow(SW_SHOW);
        ShowLaunchPanel(SW_HIDE);
    } else {
        ShowWindow(SW_HIDE);
        ShowLaunchPanel(SW_SHOW);
    }
}

// Returns whether the view was in the normal state before the call, not the former show command,
// so a caller cannot restore another state from the result.
BOOL CPortfoliosView::SetShowState(int showCommand)
{
    const BOOL wasShown = m_nShowState == kShowNormal;
    m_nShowState = showCommand;
    ApplyLauncherRule();
    return wasShown;
}

// Sets how many rows the list believes it has; a negative count becomes 0.
void CPortfoliosView::SetListItemCount(int count, BOOL redraw)
{
    if (m_List.GetSafeHwnd()) {
        m_List.SetItemCount(std::max(0, count));
        if (redraw) {
            m_List.Invalidate();
            m_List.UpdateWindow();
        }
    }
    // The rule asks the portfolio for its rows and does not look at the count passed in.
    // RebuildColumns and ToggleBoldItems can therefore set 0 for a moment without bringing up the
    // launcher.
    if (m_nShowState == kShowNormal) ApplyLauncherRule();
}

// With a positive count a range from the first row is redrawn. With 0 or less everything from that
// row to the end of the visible page is: for top row 10 and a page of 20, first 10 invalidates the
// whole list, first 15 redraws rows 15 to 30, and first 5 or 31 does nothing.
void CPortfoliosView::RedrawRows(int first, int count)
{
    if (!m_List.GetSafeHwnd() || first < 0) return;
    if (count > 0) {
        m_List.RedrawItems(first, first + count);
        return;
    }
    const int top = m_List.GetTopIndex();
    const int page = m_List.GetCountPerPage();
    if (first == top)
        m_List.Invalidate();
    else if (first > top && first <= top + page)
        m_List.RedrawItems(first, top + page);
}

void CPortfoliosView::SelectInvestment(int group, int investment)
{
    if (!m_pPortfolio) return;
    CZEVAPortfolioInvestment* const inv = m_pPortfolio->GetInvestment(group, investment);
    // Rows and investment indexes are different numbers, so the row is looked up; an investment
    // without a row leaves the selection alone.
    const int row = inv ? m_pPortfolio->GetInvestmentRow(inv) : -1;
    if (row >= 0 && m_List.GetSafeHwnd()) m_List.SelectItem(row, TRUE);
}

// A negative row stands for the list's selected row. The result is -1 when there is no portfolio,
// no selection or no group behind the row, and FillGroupList relies on that value.
int CPortfoliosView::GetSelectedGroupIndex(int row)
{
    if (!m_pPortfolio) return -1;
    if (row < 0 && m_List.GetSafeHwnd()) row = m_List.GetNextItem(-1, LVNI_SELECTED);
    if (row < 0) return -1;
    CPortfolioGroup* group = nullptr;
    CZEVAPortfolioInvestment* investment = nullptr;
    int totals = 0;
    if (!m_pPortfolio->GetRowItem(row, &group, &investment, &totals) || !group) return -1;
    return m_pPortfolio->FindGroupIndex(group);
}

int CPortfoliosView::EnsureGroup(int create)
{
    if (!m_pPortfolio) return 0;
    int created = 0;
    const BOOL exists = m_pPortfolio->EnsureGroup(&created, create);
    // Only a group made by this very call changes the list and marks the portfolio as modified;
    // one that was there already leaves both alone. The count is set before row 0 is selected,
    // since the row has to exist by then.
    if (created) {
        SetListItemCount(m_pPortfolio->GetListRowCount(), TRUE);
        if (m_List.GetSafeHwnd()) m_List.SelectItem(0, TRUE);
        MarkModified();
    }
    return exists ? 1 : 0;
}

BOOL CPortfoliosView::FillGroupList(CComboBox* box)
{
    if (!box || !box->GetSafeHwnd() || !m_pPortfolio) return TRUE;
    int added = 0;
    for (int i = 0; i < m_pPortfolio->GroupCount; ++i)
        if (const CPortfolioGroup* group = m_pPortfolio->GetGroup(i)) {
            box->AddString(group->Name);
            ++added;
        }
    // With nothing selected in the list the lookup gives -1, which is raised to 0 so that the box
    // still opens on its first entry.
    if (added > 0) box->SetCurSel(std::max(GetSelectedGroupIndex(-1), 0));
    return TRUE;
}

// ---- columns -------------------------------------------------------------------------------------------

CString CPortfoliosView::GetColumnTitle(int kind, int offset) const
{
    return FormatColumnTitle(kind, m_PredictionPoints, m_nDirectionPoint, offset);
}

// The default depends on the bold setting, which is why ToggleBoldItems asks for the widths again
// after switching it.
int CPortfoliosView::GetColumnWidth(int kind) const
{
    return m_ColumnLayout.GetColumnWidth(kind, GetDefaultColumnWidth(kind, m_bShowItemsInBold));
}

// Turns a column kind into the list's current column number. A negative result means the kind has
// no column now, and callers test for that before they touch the list; a kind outside the map
// gives -1 too.
int CPortfoliosView::GetListColumnOfKind(int kind) const
{
    const std::vector<int>& map = m_ColumnLayout.GetVisibleIndexMap();
    return kind >= 0 && kind < static_cast<int>(map.size()) ? map[static_cast<size_t>(kind)] : -1;
}

// Appends the column at the end, so the kinds must be inserted in rising order for the list's
// numbers to agree with the visible index map. If only kinds 0, 2 and 3 are shown, they become
// list columns 0, 1 and 2.
void CPortfoliosView::InsertListColumn(int kind)
{
    if (GetListColumnOfKind(kind) < 0 || !m_List.GetSafeHwnd()) return;
    const TPortfolioColumn& column = GetPortfolioColumn(kind);
    m_List.InsertColumn(m_List.GetColumnCount(), GetColumnTitle(kind, 0), column.Format,
                        GetColumnWidth(kind));
}

void CPortfoliosView::RebuildColumns()
{
    if (!m_List.GetSafeHwnd()) return;
    // The rows are taken away while the columns are exchanged, so the list has no cells to draw
    // from half a column set. The count comes back at the end.
    SetListItemCount(0, FALSE);
    m_List.DeleteAllColumns();
    // Copied before any column goes in, because GetColumnTitle builds the titles from these
    // points.
    if (m_pProgMngr) {
        std::copy(std::begin(m_pProgMngr->m_nNNPredPt), std::end(m_pProgMngr->m_nNNPredPt),
                  m_PredictionPoints);
        // The key point counts from 1 and the array from 0: key 2 reads element 1. The clamp keeps
        // stray values inside, so key 0 reads element 0 and key 7 element 2.
        m_nDirectionPoint = m_pProgMngr->m_nNNPredPt[std::clamp(m_pProgMngr->m_nNNPredKeyPt - 1, 0, 2)];
    }
    for (int kind = 0; kind < kPortfolioColumnKinds; ++kind)
        InsertListColumn(kind);
    // Texts (names, group titles, paths) may run on into empty cells beside them; figures stay in
    // their own cells, so that two neighbouring figures never read as one.
    for (int kind = 0; kind < kPortfolioColumnKinds; ++kind)
        if (const int column = GetListColumnOfKind(kind); column >= 0)
            m_List.SetColumnTextSpan(column, GetPortfolioColumn(kind).Format == LVCFMT_LEFT);
    for (int kind : {kColExpand, kColStatus, kColTickArrow, kColAlarmIcon}) {
        const int column = GetListColumnOfKind(kind);
        if (column >= 0) m_List.LockColumnWidth(column, FALSE);
    }
    // Runs after the last insertion, since an order can only be given to columns that exist.
    m_ColumnLayout.ApplyColumnOrder();
    if (m_pPortfolio) SetListItemCount(m_pPortfolio->GetListRowCount(), FALSE);
}

// Works in two ways. With both texts empty it loads the stored set of that name; with either one
// filled it parses both, makes them the current layout and saves them under the name. It does not
// touch the columns already in the list, so a shown view needs RebuildColumns afterwards.
BOOL CPortfoliosView::InstallColumnSet(const CString& shownText, const CString& orderText,
                                       const CString& name)
{
    if (m_ColumnLayout.GetColumnCount() != kPortfolioColumnKinds)
        m_ColumnLayout.Init(&m_List, kPortfolioColumnKinds);
    if (shownText.IsEmpty() && orderText.IsEmpty()) {
        // No texts: the stored set of that name.
        const BOOL loaded = m_ColumnLayout.Load(name, FALSE);
        // Built again whether or not the load succeeded, so that the map fits the layout that is
        // now in force.
        m_ColumnLayout.BuildVisibleIndexMap();
        return loaded;
    }
    // Parsed into local vectors first: a text that cannot be read ends the call with the current
    // layout unchanged.
    std::vector<int> shown, order;
    if (!ParseColumnSetText(shownText, shown) || !ParseColumnSetText(orderText, order)) return FALSE;
    m_ColumnLayout.GetShownFlags() = shown;
    m_ColumnLayout.GetOrder() = order;
    m_ColumnLayout.BuildVisibleIndexMap();
    return m_ColumnLayout.Save(name, FALSE, FALSE);
}

// Every InstallColumnSet call replaces the current layout with the set it stores, so after the
// loop the last set would be in force. The default set is therefore loaded by name at the end and
// the index map built from it.
void CPortfoliosView::CreateDefaultColumnSets()
{
    for (const TPortfolioColumnSet& set : kDefaultColumnSets)
        InstallColumnSet(set.Shown, set.Order, set.Name);
    m_strColumnSet = kDefaultColumnSetName;
    WriteProfileString(kViewKey, "LastCustView", kDefaultColumnSetName);
    WriteProfileInt(kSettingsKey, "DVsCreated", 1);
    m_ColumnLayout.Load(m_strColumnSet, TRUE);
    m_ColumnLayout.BuildVisibleIndexMap();
}

// The common way to repaint one cell. Negative rows and kinds without a column are dropped
// quietly, so callers may pass on a failed row lookup unchecked. The m_CellRepainted callback is
// told even when the list has no window.
void CPortfoliosView::RepaintCell(int row, int kind)
{
    const int column = GetListColumnOfKind(kind);
    if (row < 0 || column < 0) return;
    if (m_CellRepainted) m_CellRepainted(row, kind);
    if (m_List.GetSafeHwnd()) m_List.InvalidateItem(row, column);
}

void CPortfoliosView::RefreshColumn(int kind)
{
    if (GetListColumnOfKind(kind) < 0 || !m_List.GetSafeHwnd()) return;
    const int top = m_List.GetTopIndex();
    // One row more than a full page covers a last row that is only partly visible, and the second
    // bound stops at the end of the list. With 100 rows, a page of 20 and top row 90, min(21, 10)
    // repaints 10 rows.
    const int rows = std::min(m_List.GetCountPerPage() + 1, m_List.GetItemCount() - top);
    for (int i = 0; i < rows; ++i)
        RepaintCell(top + i, kind);
}

void CPortfoliosView::RefreshPositionColumns(CZEVAPortfolioInvestment* investment)
{
    // No investment or no portfolio gives row -1, which RepaintCell ignores for each kind in the
    // loop.
    const int row = investment && m_pPortfolio ? m_pPortfolio->GetInvestmentRow(investment) : -1;
    for (int kind = kColFirstPosition; kind <= kColLastPosition; ++kind)
        RepaintCell(row, kind);
}

void CPortfoliosView::RefreshPredictionColumns(int row)
{
    for (int kind = kColFirstPrediction; kind <= kColLastPrediction; ++kind)
        RepaintCell(row, kind);
}

void CPortfoliosView::RefreshTradeSystemColumns(int row)
{
    for (int kind = kColFirstTradeSystem; kind <= kColLastTradeSystem; ++kind)
        RepaintCell(row, kind);
}

// Repaints only what IsChangedCell reports as changed; the check for a column comes first and
// spares that comparison for kinds not shown.
void CPortfoliosView::InvalidateChangedCell(CZEVAPortfolioInvestment* investment, int row, int kind)
{
    if (!investment || GetListColumnOfKind(kind) < 0) return;
    if (IsChangedCell(*investment, kind)) RepaintCell(row, kind);
}

std::vector<int> CPortfoliosView::GetImageColumns() const
{
    return ::GetImageColumns(m_ColumnLayout.GetVisibleIndexMap());
}

void CPortfoliosView::CreateListFonts()
{
    m_nListsFontSize = static_cast<int>(GetProfileInt(kViewKey, "ListsFontSize", 14));
    auto make = [](int height, int weight, BOOL italic) {
        auto font = std::make_unique<CFont>();
        LOGFONT lf{};
        // A negative height asks Windows for the height of the characters, without the internal
        // leading. For the default size 14 the normal and italic fonts get -14 and the bold one
        // -15.
        lf.lfHeight = -height;
        lf.lfWeight = weight;
        lf.lfItalic = italic ? 1 : 0;
        std::snprintf(lf.lfFaceName, LF_FACESIZE, "%s", kListFontFace);
        if (!font->CreateFontIndirect(&lf)) font.reset();
        return font;
    };
    m_pBoldFont = make(m_nListsFontSize + 1, FW_BOLD, FALSE);
    m_pHeavyItalicFont = make(m_nListsFontSize, FW_HEAVY, TRUE);
    m_pNormalFont = make(m_nListsFontSize, FW_NORMAL, FALSE);
    if (!m_List.GetSafeHwnd()) return;
    // WM_SETFONT hands over only the handle and not its ownership, so the font objects must live
    // as members for as long as the list and its header draw with them.
    if (m_pNormalFont)
        m_List.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_pNormalFont->GetSafeHandle()), TRUE);
    if (CHeaderCtrlExt* header = m_List.GetHeaderCtrlExt(); header && m_pBoldFont)
        header->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_pBoldFont->GetSafeHandle()), TRUE);
}

void CPortfoliosView::ToggleBoldItems()
{
    m_bShowItemsInBold = !m_bShowItemsInBold;
    WriteProfileInt(kViewKey, "ShowItemsInBold", m_bShowItemsInBold);
    if (!m_List.GetSafeHwnd()) return;
    CRect item;
    // Measured while the rows are still there, because the list is emptied below and loses its
    // scroll position. Scroll works in pixels: top row 40 at a height of 18 gives 720. An empty
    // list gives a height of 0 and is not scrolled back.
    const int rowHeight = m_List.GetItemRect(0, &item, LVIR_BOUNDS) ? item.Height() : 0;
    const int scrolled = m_List.GetTopIndex() * rowHeight;
    const int rows = m_List.GetItemCount();
    SetListItemCount(0, FALSE);
    // Kinds before kColTickArrow are passed over and keep their widths, whatever the bold setting.
    for (int kind = kColTickArrow; kind < kPortfolioColumnKinds; ++kind) {
        const int column = GetListColumnOfKind(kind);
        if (column >= 0) m_List.SetColumnWidth(column, GetColumnWidth(kind));
    }
    SetListItemCount(rows, FALSE);
    if (scrolled > 0) m_List.Scroll(CSize(0, scrolled));
}

// ---- messages -----------------------------------------------------------------------------------------

LRESULT CPortfoliosView::OnCheckInvestmentFiles(WPARAM, LPARAM)
{
    // Looks at the current investment only and forgets the paths whose files are gone. Nothing is
    // repainted, marked or broadcast unless a path was really cleared.
    CZEVAPortfolioInvestment* const investment =
        m_pPortfolio ? m_pPortfolio->GetCurrentInvestment() : nullptr;
    BOOL cleared = FALSE;
    if (investment) {
        // Held over both the test and the clearing, so that a path cannot change in between under
        // the same lock. It is released at the end of this block, before the repaint and the
        // broadcast.
        CSingleLock lock(&investment->Lock, TRUE);
        auto missing = [](const CString& path) {
            CFileStatus status;
            // An empty path does not count as missing; otherwise every check would mark the
            // portfolio as modified again.
            return !path.IsEmpty() && !CFile::GetStatus(path, status);
        };
        if (missing(investment->PredictionFile)) {
            investment->PredictionFile.Empty();
            cleared = TRUE;
        }
        if (missing(investment->DataLocation)) {
            investment->DataLocation.Empty();
            cleared = TRUE;
        }
    }
    if (cleared) {
        const int row = m_pPortfolio->GetInvestmentRow(investment);
        RepaintCell(row, kColFileName);
        RepaintCell(row, kColDataPath);
        MarkModified();
        BroadcastToOthers(UM_TRAINPORTFOLIO);
    }
    if (m_pPortfolio) SetListItemCount(m_pPortfolio->GetListRowCount(), FALSE);
    return 0;
}

void CPortfoliosView::BroadcastToOthers(UINT message)
{
    // wParam 0 asks for a reload; the sender knows itself by lParam and skips it.
    if (m_pProgMngr) m_pProgMngr->BroadcastMessage(message, 0, reinterpret_cast<LPARAM>(this), FALSE);
}

void CPortfoliosView::HideAllWindows()
{
    if (m_pPortfolio) m_pPortfolio->ShowWindows(SW_HIDE, -1);
}

LRESULT CPortfoliosView::OnBringMainToTop(WPARAM, LPARAM)
{
    HideAllWindows();
    return 0;
}

LRESULT CPortfoliosView::OnOpenPLCalculator(WPARAM wParam, LPARAM)
{
    HideAllWindows();
    const int index = static_cast<int>(wParam);
    CZEVAPortfolioInvestment* const investment =
        m_pPortfolio ? m_pPortfolio->GetInvestmentAt(index) : nullptr;
    if (!investment || !m_pProgMngr) return 0;
    auto request = std::make_unique<TViewRequest>();
    request->dwView = kPLCalculatorRequest;
    request->Text = investment->GetSymbol();
    request->nValue1 = index;
    // The receiver takes over the request only when the post succeeds. Until then the unique_ptr
    // owns it and frees it after a failed post; releasing earlier would leak it.
    if (m_pProgMngr->PostToMainView(UM_SHOWVIEWREQUEST, reinterpret_cast<WPARAM>(request.get()), 0))
        request.release();
    return 0;
}

LRESULT CPortfoliosView::OnClearQuotes(WPARAM, LPARAM lParam)
{
    // The message carries a handle, not a pointer, so an investment that went away while the
    // message was waiting is simply not found. The row is looked up inside the callback, where the
    // reference is valid, and the repaint follows outside it.
    const auto handle = static_cast<InvestmentHandle>(lParam);
    int row = -1;
    const BOOL found = CZEVAPortfolioInvestment::WithInvestment(handle, [&](CZEVAPortfolioInvestment& inv) {
        inv.ClearQuoteHistory();
        if (m_pPortfolio) row = m_pPortfolio->GetInvestmentRow(&inv);
    });
    if (!found) return 0;
    RepaintCell(row, kColTrend);
    MarkModified();
    return 0;
}

LRESULT CPortfoliosView::OnCloseAllAdvDlgs(WPARAM wParam, LPARAM lParam)
{
    if (!m_pPortfolio) return 0;
    // The cast through INT_PTR brings a negative wParam such as -1 back with its sign.
    const int which = static_cast<int>(static_cast<INT_PTR>(wParam));
    const int autoTile = m_bAutoTileAdvGraphs;
    // Switched off while the windows close, so that they are not tiled anew in between; the old
    // value is kept in autoTile.
    m_bAutoTileAdvGraphs = 0;
    if (which == -1 && lParam && m_pPortfolio->UpdateAlertFlags()) MarkModified();
    int remaining = 0;
    m_pPortfolio->CloseWindows(which, m_pContainer, &remaining);
    m_nOpenWindowCount = std::max(0, remaining);
    // Auto-tile comes back with the auto-tile timer (39, 1250 ms), once the closed windows are gone.
    if (autoTile && GetSafeHwnd()) {
        m_bAutoTileSuspended = 1;
        SetTimer(39, 1250, nullptr);
    } else
        m_bAutoTileAdvGraphs = autoTile;
    return 0;
}

LRESULT CPortfoliosView::OnColumnOrder(WPARAM wParam, LPARAM lParam)
{
    // When both parameters are below 2 the stored order is put back on the list; otherwise the
    // layout is saved under the current set's name. So 0 and 0 apply the order, while 3 and 1 save
    // it.
    if (wParam < 2 && lParam < 2)
        m_ColumnLayout.ApplyColumnOrder();
    else
        m_ColumnLayout.Save(m_strColumnSet, TRUE, TRUE);
    return 0;
}

LRESULT CPortfoliosView::OnColumnWidth(WPARAM wParam, LPARAM lParam)
{
    const int column = static_cast<int>(wParam);
    // The message names a list column, but widths are kept by kind so that they survive hiding and
    // moving columns. A column without a kind is ignored.
    const int kind = m_ColumnLayout.ConvertColumnIndex(column, CColumnSetup::kListToData, 0);
    if (kind < 0) return 0;
    m_ColumnLayout.SetColumnWidth(kind, static_cast<int>(lParam));
    if (kind < 5 || !m_List.GetSafeHwnd())
        m_List.Invalidate();
    else
        RefreshColumn(kind);
    return 0;
}

LRESULT CPortfoliosView::OnPortfolioFileChanged(WPARAM wParam, LPARAM lParam)
{
    // A view's own broadcast would reload over the change it just made; 1 is the main view's.
    if (lParam == reinterpret_cast<LPARAM>(this) || wParam == 1 || !m_pPortfolio) return 0;
    CZEVAApp* const app = GetZEVAApp();
    const CString path = app ? app->GetPortfolioFilePath() : CString();
    // Without a path there is nothing to reload, so the portfolio and the ticker are left as they
    // are.
    if (path.IsEmpty()) return 0;
    m_pPortfolio->UpdateAlertFlags();
    // The reload replaces every investment the ticker shows.
    EmptyStockTicker();
    LoadPortfolioFile(path, *m_pPortfolio);
    if (app) app->SetPortfolioModified(FALSE);
    // The reload may have changed the number of rows, even to none, and this call also lets the
    // launcher rule choose again between view and panel.
    SetListItemCount(m_pPortfolio->GetListRowCount(), TRUE);
    if (m_pStockTicker) m_pStockTicker->GetTicker().AddPortfolio(m_pPortfolio);
    return 0;
}

LRESULT CPortfoliosView::OnShowLauncher(WPARAM, LPARAM)
{
    // Set on the list directly, not through SetListItemCount: that would run the launcher rule,
    // which shows the view again while the portfolio has rows. The portfolio keeps its rows, and
    // the next SetListItemCount brings the view back.
    if (m_List.GetSafeHwnd()) m_List.SetItemCount(0);
    if (m_pLauncher && m_pLauncher->GetSafeHwnd()) {
        ShowWindow(SW_HIDE);
        ShowLaunchPanel(SW_SHOW);
    }
    return 0;
}

LRESULT CPortfoliosView::OnObjectRequest(WPARAM wParam, LPARAM lParam)
{
    // The low word of wParam is the request and the high word a choice within it. Request 6 writes
    // a handle to the address in lParam: high word 0 takes the first investment, any other value
    // the current one. If there is none, it writes 0 and returns 0.
    switch (LOWORD(wParam)) {
    case 0: return 0;
    case 5: return TRUE;
    case 6: {
        if (!m_pPortfolio || !lParam) return 0;
        CZEVAPortfolioInvestment* const investment =
            HIWORD(wParam) ? m_pPortfolio->GetCurrentInvestment() : m_pPortfolio->GetInvestmentAt(0);
        *reinterpret_cast<InvestmentHandle*>(lParam) = investment ? investment->GetHandle() : 0;
        return investment ? 1 : 0;
    }
    default: return 0;
    }
}

LRESULT CPortfoliosView::OnOpenToolView(WPARAM wParam, LPARAM lParam)
{
    // Ownership is taken at once, so every early return frees the request. It is given up again
    // only after a successful post to the main view.
    std::unique_ptr<TViewRequest> request(reinterpret_cast<TViewRequest*>(wParam));
    if (!request || !m_pPortfolio || !m_pProgMngr) return 0;
    // Stays -1 when the handle no longer leads to an investment or the portfolio does not hold it,
    // and then no view is opened.
    int index = -1;
    CZEVAPortfolioInvestment::WithInvestment(
        static_cast<InvestmentHandle>(lParam),
        [&](CZEVAPortfolioInvestment& inv) { index = m_pPortfolio->FindInvestmentIndex(&inv); });
    if (index < 0) return 0;
    request->nValue1 = index;
    if (m_pProgMngr->PostToMainView(UM_SHOWVIEWREQUEST, reinterpret_cast<WPARAM>(request.get()), 0))
        request.release();
    return 0;
}

LRESULT CPortfoliosView::OnRefreshTradeSystem(WPARAM, LPARAM)
{
    CZEVAPortfolioInvestment* const investment =
        m_pPortfolio ? m_pPortfolio->GetCurrentInvestment() : nullptr;
    if (investment) RefreshTradeSystemColumns(m_pPortfolio->GetInvestmentRow(investment));
    return 0;
}

LRESULT CPortfoliosView::OnTickerClosed(WPARAM, LPARAM)
{
    // Posted from the ticker's destruction; a ticker made again meanwhile stays.
    if (m_pStockTicker && !m_pStockTicker->GetSafeHwnd()) {
        // The ticker's window is already gone and only its object is left. The pointer is reset
        // under the lock so that no other holder of the lock sees it disappear halfway.
        std::lock_guard<std::mutex> lock(m_TickerLock);
        m_pStockTicker.reset();
    }
    return 0;
}

LRESULT CPortfoliosView::OnDataProviderLogin(WPARAM, LPARAM)
{
    if (m_pPortfolio) m_pPortfolio->UpdateStreamingSymbols();
    return 0;
}

void CPortfoliosView::CreateListImages()
{
    // A picture set that cannot be made is left out; the list draws without it.
    m_pListImages = MakeResourceImages(IDB_PORTFOLIO_LIST_IMAGES, kListImageWidth);
    m_pHeaderImages = MakeResourceImages(IDB_PORTFOLIO_HEADER_IMAGES, kHeaderImageWidth);
    m_pSpareListImages = MakeResourceImages(IDB_PORTFOLIO_LIST_IMAGES, kListImageWidth);
    // The list and the header receive plain pointers, so the image lists have to stay in their
    // members for as long as the controls use them.
    if (m_pListImages) m_List.SetImageList(m_pListImages.get(), LVSIL_SMALL);
    if (CHeaderCtrlExt* header = m_List.GetHeaderCtrlExt(); header && m_pHeaderImages)
        header->SetImageList(m_pHeaderImages.get());
}

void CPortfoliosView::OnSysColorChange()
{
    CQXDialog::OnSysColorChange();
    RefreshList();
}
