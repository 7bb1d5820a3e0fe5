/*
 * Lets the user choose which portfolio columns show and in what order, and store such choices as
 * named views. While the dialog is open the Showing list holds the order, and the shown flags in
 * m_Columns follow each add or remove; BuildOrder turns the list back into the order in m_Columns.
 * A drag ends in Drop, which reuses the button handlers. Loading a view replaces order and flags
 * and refills both lists. OnOK stores pending changes, rebuilds the order and assigns m_Columns to
 * m_Caller, which Cancel leaves alone.
 */
#include "app/portfolioui/ColumnSelectorDlg.h"

#include <algorithm>

#include "app/core/ZEVAApp.h"
#include "app/portfolioui/PortfolioColumns.h"
#include "app/portfolioui/PortfolioTickerResource.h"
#include "app/wizard/ViewNameDlg.h"
#include "platform/module/Profile.h"
#include "uilib/QXMessageBox.h"
#include "uilib/WindowLayout.h"

namespace {

constexpr LPCSTR kSettings = "Settings";
constexpr LPCSTR kPlacementEntry = "ColSelectorDlgPos";
constexpr LPCSTR kBaseKey = "Software\\Quarvex Tech\\ZEVA\\";
constexpr LPCSTR kViewsKey = "PortfolioViews";
constexpr LPCSTR kLayoutKey = "PortfolioView";
// Column ids 0 and 1 appear in neither list, and BuildOrder puts them at the front of the order.
// The loops over ids and positions therefore start at 2.
constexpr int kFixedColumns = 2;

} // namespace

BEGIN_MESSAGE_MAP(CColumnSelectorDlg, CQXDialog)
ON_NOTIFY(NM_CLICK, IDC_COLSEL_AVAILABLE, &CColumnSelectorDlg::OnAvailableClick)
ON_NOTIFY(NM_CLICK, IDC_COLSEL_SHOWING, &CColumnSelectorDlg::OnShowingClick)
ON_NOTIFY(LVN_BEGINDRAG, IDC_COLSEL_AVAILABLE, &CColumnSelectorDlg::OnBeginDrag)
ON_NOTIFY(LVN_BEGINDRAG, IDC_COLSEL_SHOWING, &CColumnSelectorDlg::OnBeginDrag)
ON_CONTROL(CBN_SELCHANGE, IDC_COLSEL_VIEWS, &CColumnSelectorDlg::OnViewsChanged)
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_SIZE()
ON_WM_GETMINMAXINFO()
ON_WM_DESTROY()
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CColumnSelectorDlg, CQXDialog)
ON_EVENT(CColumnSelectorDlg, IDC_COLSEL_OK, DISPID_CLICK, OnClickOK, VTS_NONE)
ON_EVENT(CColumnSelectorDlg, IDC_COLSEL_CANCEL, DISPID_CLICK, OnClickCancel, VTS_NONE)
ON_EVENT(CColumnSelectorDlg, IDC_COLSEL_ADD, DISPID_CLICK, OnAdd, VTS_NONE)
ON_EVENT(CColumnSelectorDlg, IDC_COLSEL_REMOVE, DISPID_CLICK, OnRemove, VTS_NONE)
ON_EVENT(CColumnSelectorDlg, IDC_COLSEL_MOVEUP, DISPID_CLICK, OnMoveUp, VTS_NONE)
ON_EVENT(CColumnSelectorDlg, IDC_COLSEL_MOVEDOWN, DISPID_CLICK, OnMoveDown, VTS_NONE)
ON_EVENT(CColumnSelectorDlg, IDC_COLSEL_SAVE, DISPID_CLICK, OnSave, VTS_NONE)
ON_EVENT(CColumnSelectorDlg, IDC_COLSEL_SAVEAS, DISPID_CLICK, OnSaveAs, VTS_NONE)
ON_EVENT(CColumnSelectorDlg, IDC_COLSEL_DELETE, DISPID_CLICK, OnDeleteView, VTS_NONE)
END_EVENTSINK_MAP()

CColumnSelectorDlg::CColumnSelectorDlg(CColumnSetup& columns, CWnd* parent)
    : CQXDialog("CColumnSelectorDlg", IDD_COLUMN_SELECTOR, parent, nullptr, 0), m_Caller(columns),
      m_Columns(columns)
{
    m_InitialSize = CSize(static_cast<int>(GetProfileInt(kSettings, "ColSelDlgXSize", kDefaultWidth)),
                          static_cast<int>(GetProfileInt(kSettings, "ColSelDlgYSize", kDefaultHeight)));
}

void CColumnSelectorDlg::DoDataExchange(CDataExchange* pDX)
{
    CQXDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_COLSEL_AVAILABLE, m_Available);
    DDX_Control(pDX, IDC_COLSEL_SHOWING, m_Showing);
    DDX_Control(pDX, IDC_COLSEL_VIEWS, m_Views);
    DDX_Control(pDX, IDC_COLSEL_ADD, m_Add);
    DDX_Control(pDX, IDC_COLSEL_REMOVE, m_Remove);
    DDX_Control(pDX, IDC_COLSEL_MOVEUP, m_MoveUp);
    DDX_Control(pDX, IDC_COLSEL_MOVEDOWN, m_MoveDown);
    DDX_Control(pDX, IDC_COLSEL_SAVE, m_Save);
    DDX_Control(pDX, IDC_COLSEL_SAVEAS, m_SaveAs);
    DDX_Control(pDX, IDC_COLSEL_DELETE, m_Delete);
    DDX_Control(pDX, IDC_COLSEL_OK, m_OK);
    DDX_Control(pDX, IDC_COLSEL_CANCEL, m_Cancel);
    DDX_Control(pDX, IDC_COLSEL_AVAILABLE_LABEL, m_AvailableLabel);
    DDX_Control(pDX, IDC_COLSEL_SHOWING_LABEL, m_ShowingLabel);
    DDX_Control(pDX, IDC_COLSEL_VIEWS_LABEL, m_ViewsLabel);
}

BOOL CColumnSelectorDlg::OnInitDialog()
{
    CQXDialog::OnInitDialog();
    for (CQXButtonCtrl* b :
         {&m_Add, &m_Remove, &m_MoveUp, &m_MoveDown, &m_Save, &m_SaveAs, &m_Delete, &m_OK, &m_Cancel})
        m_Buttons1.push_back(b);
    for (CQXStaticCtrl* s : {&m_AvailableLabel, &m_ShowingLabel, &m_ViewsLabel})
        m_StaticsOnPanel.push_back(s);
    m_RowColoredLists.push_back(&m_Available);
    m_RowColoredLists.push_back(&m_Showing);
    ApplyColorScheme();
    ApplyQXControlFaces(this);
    for (CListCtrlExt* list : {&m_Available, &m_Showing}) {
        list->SetExtendedStyle(list->GetExtendedStyle() | LVS_EX_FULLROWSELECT);
        list->InsertColumn(0, "Column", LVCFMT_LEFT, kListColumnWidth);
    }
    // The controls follow the restored size from the template's.
    CRect client;
    GetClientRect(&client);
    m_LastClient = client.Size();
    // OnSize ignores sizes until this flag is set. It must be set, with m_LastClient holding the
    // template's size, before the placement is restored; otherwise the restored height would not
    // reach the controls.
    m_bInitialised = TRUE;
    RestoreWindowPlacement(this, kPlacementEntry, CRect(0, 0, m_InitialSize.cx, m_InitialSize.cy), kSettings,
                           -1);

    m_Columns.SetRegistryKeys(kLayoutKey, kViewsKey, kBaseKey);
    m_Columns.FillSetComboBox(&m_Views, FALSE);
    m_strViewName.Trim();
    // A name set before the dialog opens selects its view. A name that is not in the box is
    // cleared, so OnOK asks for a new one rather than saving under it.
    const int entry = m_strViewName.IsEmpty() ? -1 : m_Views.FindStringExact(-1, m_strViewName);
    if (entry >= 0) {
        m_Views.SetCurSel(entry);
        LoadSelectedView(TRUE);
    } else {
        m_strViewName.Empty();
        FillLists();
        for (CQXButtonCtrl* b : {&m_Save, &m_Delete, &m_SaveAs, &m_Add})
            b->EnableWindow(FALSE);
        UpdateMoveButtons();
    }
    return TRUE;
}

// ---- the two lists ---------------------------------------------------------------------------------

void CColumnSelectorDlg::InsertRow(CListCtrlExt& list, int at, int id)
{
    // ColumnName, when set, supplies the title in place of FormatColumnTitle. The title is for
    // display; the id goes into the item data, from which GetListIds, OnAdd and OnRemove read it
    // back.
    CString name = ColumnName ? ColumnName(id) : [id] {
        static constexpr int points[3] = {1, 2, 3};
        return FormatColumnTitle(id, points, 1, 0);
    }();
    name.Trim();
    const int row = list.InsertItem(at, name);
    list.SetItemData(row, static_cast<DWORD_PTR>(id));
}

std::vector<int> CColumnSelectorDlg::GetListIds(int which)
{
    CListCtrlExt& list = GetList(which);
    std::vector<int> ids;
    for (int i = 0; i < list.GetItemCount(); ++i)
        ids.push_back(static_cast<int>(list.GetItemData(i)));
    return ids;
}

// The rows come in ascending order, and callers depend on it: front and back are the first and
// last selected row, and walking backwards allows deletion without shifting the rows still to be
// handled.
std::vector<int> CColumnSelectorDlg::SelectedRows(CListCtrlExt& list)
{
    std::vector<int> rows;
    for (int i = list.GetNextItem(-1, LVNI_SELECTED); i >= 0; i = list.GetNextItem(i, LVNI_SELECTED))
        rows.push_back(i);
    return rows;
}

// Also clears the selection outside the range. A last below first, as after an OnAdd that moved
// nothing, clears the whole list.
void CColumnSelectorDlg::SelectRows(CListCtrlExt& list, int first, int last)
{
    for (int i = 0; i < list.GetItemCount(); ++i)
        list.SetItemState(i, i >= first && i <= last ? LVIS_SELECTED : 0, LVIS_SELECTED);
}

// Available is filled by ascending id, Showing in the stored order, which ends at the first
// negative entry. The order holds list indices, so they are converted to column ids before rows
// are made.
void CColumnSelectorDlg::FillLists()
{
    m_Available.DeleteAllItems();
    m_Showing.DeleteAllItems();
    const int count = m_Columns.GetColumnCount();
    const std::vector<int>& shown = m_Columns.GetShownFlags();
    for (int id = kFixedColumns; id < count; ++id)
        if (!shown[static_cast<size_t>(id)]) InsertRow(m_Available, m_Available.GetItemCount(), id);
    const std::vector<int>& order = m_Columns.GetOrder();
    for (size_t position = kFixedColumns; position < order.size() && order[position] >= 0; ++position) {
        const int id = m_Columns.ConvertColumnIndex(order[position], CColumnSetup::kListToData, 0);
        if (id >= kFixedColumns) InsertRow(m_Showing, m_Showing.GetItemCount(), id);
    }
}

// The index map is rebuilt first, since OnAdd and OnRemove change the shown flags without doing
// so. With ids 7 and 4 in Showing, the order becomes 0, 1, the index of 7, the index of 4, then -1
// to the end.
void CColumnSelectorDlg::BuildOrder()
{
    m_Columns.BuildVisibleIndexMap();
    std::vector<int>& order = m_Columns.GetOrder();
    std::fill(order.begin(), order.end(), -1);
    for (int i = 0; i < kFixedColumns && i < static_cast<int>(order.size()); ++i)
        order[static_cast<size_t>(i)] = i;
    const std::vector<int> ids = GetListIds(kShowing);
    for (size_t i = 0; i < ids.size() && kFixedColumns + i < order.size(); ++i)
        order[kFixedColumns + i] = m_Columns.ConvertColumnIndex(ids[i], CColumnSetup::kDataToList, 0);
}

// Appends the selected rows to Showing in reverse: with ids 5 and 9 selected, 9 lands before 5.
// Going backwards keeps the smaller row numbers valid while rows are deleted.
void CColumnSelectorDlg::OnAdd()
{
    const std::vector<int> rows = SelectedRows(m_Available);
    const int oldEnd = m_Showing.GetItemCount();
    // From the last to the first, each after the one inserted before it.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        const int id = static_cast<int>(m_Available.GetItemData(*it));
        m_Available.DeleteItem(*it);
        InsertRow(m_Showing, m_Showing.GetItemCount(), id);
        m_Columns.GetShownFlags()[static_cast<size_t>(id)] = 1;
    }
    // Leaves just the added rows selected; Drop relies on this to move them to the drop position.
    SelectRows(m_Showing, oldEnd, m_Showing.GetItemCount() - 1);
    UpdateMoveButtons();
    m_Add.EnableWindow(m_Available.GetNextItem(-1, LVNI_SELECTED) >= 0);
    if (!rows.empty()) {
        m_Save.EnableWindow(TRUE);
        m_bChanged = TRUE;
    }
}

void CColumnSelectorDlg::OnRemove()
{
    const std::vector<int> rows = SelectedRows(m_Showing);
    const int at = m_Available.GetItemCount();
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        const int id = static_cast<int>(m_Showing.GetItemData(*it));
        m_Showing.DeleteItem(*it);
        // The insertion row stays the same while the rows are taken backwards, which keeps their
        // order: of ids 4 and 8, 8 goes in first and 4 then lands in front of it.
        InsertRow(m_Available, at, id);
        m_Columns.GetShownFlags()[static_cast<size_t>(id)] = 0;
    }
    UpdateMoveButtons();
    if (!rows.empty()) {
        m_Save.EnableWindow(TRUE);
        m_bChanged = TRUE;
    }
}

void CColumnSelectorDlg::OnMoveUp()
{
    std::vector<int> ids = GetListIds(kShowing);
    const std::vector<int> rows = SelectedRows(m_Showing);
    // When the selection includes the top row nothing moves, not even selected rows further down.
    if (rows.empty() || rows.front() == 0) return UpdateMoveButtons();
    // Taken in ascending order, the rows move as a block: A B C D with rows 1 and 2 selected
    // becomes B A C D, then B C A D.
    for (int row : rows)
        std::swap(ids[static_cast<size_t>(row)], ids[static_cast<size_t>(row - 1)]);
    m_Showing.DeleteAllItems();
    for (int id : ids)
        InsertRow(m_Showing, m_Showing.GetItemCount(), id);
    // Refilling the list loses the selection. Setting it again one row higher lets repeated calls,
    // as from Drop, carry the same columns on.
    for (int row : rows)
        m_Showing.SetItemState(row - 1, LVIS_SELECTED, LVIS_SELECTED);
    UpdateMoveButtons();
    m_Save.EnableWindow(TRUE);
    m_bChanged = TRUE;
}

void CColumnSelectorDlg::OnMoveDown()
{
    std::vector<int> ids = GetListIds(kShowing);
    const std::vector<int> rows = SelectedRows(m_Showing);
    if (rows.empty() || rows.back() + 1 >= static_cast<int>(ids.size())) return UpdateMoveButtons();
    // Here the order is descending: A B C D with rows 1 and 2 selected becomes A B D C, then A D B
    // C. In ascending order B would be swapped twice and end up last.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        std::swap(ids[static_cast<size_t>(*it)], ids[static_cast<size_t>(*it + 1)]);
    m_Showing.DeleteAllItems();
    for (int id : ids)
        InsertRow(m_Showing, m_Showing.GetItemCount(), id);
    for (int row : rows)
        m_Showing.SetItemState(row + 1, LVIS_SELECTED, LVIS_SELECTED);
    UpdateMoveButtons();
    m_Save.EnableWindow(TRUE);
    m_bChanged = TRUE;
}

void CColumnSelectorDlg::UpdateMoveButtons()
{
    const std::vector<int> rows = SelectedRows(m_Showing);
    m_Remove.EnableWindow(!rows.empty());
    // The test for an empty selection must come first, since front and back of an empty vector are
    // undefined.
    m_MoveUp.EnableWindow(!rows.empty() && rows.front() != 0);
    m_MoveDown.EnableWindow(!rows.empty() && rows.back() != m_Showing.GetItemCount() - 1);
}

void CColumnSelectorDlg::OnAvailableClick(NMHDR*, LRESULT* result)
{
    m_Add.EnableWindow(m_Available.GetNextItem(-1, LVNI_SELECTED) >= 0);
    if (result) *result = 0;
}

void CColumnSelectorDlg::OnShowingClick(NMHDR*, LRESULT* result)
{
    UpdateMoveButtons();
    if (result) *result = 0;
}

// ---- dragging --------------------------------------------------------------------------------------

void CColumnSelectorDlg::OnBeginDrag(NMHDR* header, LRESULT* result)
{
    if (result) *result = 0;
    if (!header) return;
    m_nDragSource = header->idFrom == IDC_COLSEL_AVAILABLE ? kAvailable : kShowing;
    m_nDropRow = -1;
    m_nDropList = -1;
    m_bDragging = TRUE;
    // The picture of the first dragged row follows the mouse over the desktop.
    CListCtrlExt& list = GetList(m_nDragSource);
    const int first = list.GetNextItem(-1, LVNI_SELECTED);
    CPoint origin(0, 0);
    m_pDragImage.reset(first >= 0 ? list.CreateDragImage(first, &origin) : nullptr);
    CPoint screen;
    ::GetCursorPos(&screen);
    if (CZEVAApp* app = GetZEVAApp(); app && m_pDragImage)
        app->BeginDragImage(m_pDragImage.get(), 0, CPoint(0, 0), nullptr, screen);
    // With the capture, mouse moves and the button release reach this dialog even when the mouse
    // is over a list or outside the window.
    SetCapture();
}

void CColumnSelectorDlg::OnMouseMove(UINT flags, CPoint point)
{
    if (m_bDragging) {
        CPoint screen = point;
        ClientToScreen(&screen);
        if (CZEVAApp* app = GetZEVAApp()) app->MoveDragImage(screen);
        // Outside both lists the target stays -1 and the release drops nothing. m_nDropRow may
        // then hold an old value, which OnLButtonUp does not use.
        m_nDropList = -1;
        for (int which : {kAvailable, kShowing}) {
            CRect r;
            GetList(which).GetWindowRect(&r);
            if (!r.PtInRect(screen)) continue;
            CPoint in = screen;
            GetList(which).ScreenToClient(&in);
            m_nDropList = which;
            m_nDropRow = GetList(which).HitTest(in);
        }
        ::SetCursor(::LoadCursor(nullptr, m_nDropList < 0 ? IDC_NO : IDC_ARROW));
        return;
    }
    CQXDialog::OnMouseMove(flags, point);
}

void CColumnSelectorDlg::OnLButtonUp(UINT flags, CPoint point)
{
    if (!m_bDragging) return CQXDialog::OnLButtonUp(flags, point);
    // Brings the drop target up to date for the point of release. It has to run while m_bDragging
    // is still set, or the handler would just pass the message to the base class.
    OnMouseMove(flags, point);
    m_bDragging = FALSE;
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
    if (CZEVAApp* app = GetZEVAApp()) app->EndDragImage();
    m_pDragImage.reset();
    if (m_nDropList >= 0) Drop(m_nDragSource, m_nDropList, m_nDropRow);
}

void CColumnSelectorDlg::Drop(int sourceList, int targetList, int dropRow)
{
    if (targetList == kAvailable) {
        if (sourceList == kShowing) OnRemove();
        return;
    }
    if (dropRow < 0) dropRow = m_Showing.GetItemCount() - 1;
    if (sourceList == kAvailable) {
        if (m_Available.GetNextItem(-1, LVNI_SELECTED) < 0) return;
        // OnAdd leaves the new rows selected at the end of Showing, so from here on both sources
        // are handled alike.
        OnAdd();
    }
    const std::vector<int> dragged = SelectedRows(m_Showing);
    if (dragged.empty()) return;
    const int first = dragged.front();
    const int last = dragged.back();
    // Past the middle of the dragged range the rows go down, else up.
    if (2 * dropRow > first + last) {
        for (int i = last; i < dropRow; ++i)
            OnMoveDown();
    } else {
        for (int i = dropRow; i < first; ++i)
            OnMoveUp();
    }
}

// ---- views -----------------------------------------------------------------------------------------

BOOL CColumnSelectorDlg::CheckViewName(CString& name)
{
    name.Trim();
    if (CColumnSetup::IsValidSetName(name)) return TRUE;
    CQXMessageBox::ShowMessage(kInvalidNameText, kCaption, CString(), MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
}

void CColumnSelectorDlg::LoadSelectedView(BOOL initial)
{
    const int selected = m_Views.GetCurSel();
    CString name;
    if (selected >= 0) m_Views.GetLBText(selected, name);
    m_strViewName = name;
    BOOL loaded = FALSE;
    if (!name.IsEmpty()) {
        CColumnSetup trial(m_Columns);
        trial.SetRegistryKeys(kLayoutKey, kViewsKey, kBaseKey);
        // A set that cannot be read leaves the lists as they were.
        if (trial.Load(name, FALSE)) {
            m_Columns.GetOrder() = trial.GetOrder();
            m_Columns.GetShownFlags() = trial.GetShownFlags();
            m_Columns.BuildVisibleIndexMap();
            FillLists();
            loaded = TRUE;
        }
    }
    if (!initial || loaded) m_bChanged = FALSE;
    for (CQXButtonCtrl* b : {&m_Save, &m_MoveUp, &m_MoveDown, &m_Add, &m_Remove})
        b->EnableWindow(FALSE);
    m_Delete.EnableWindow(loaded);
    m_SaveAs.EnableWindow(loaded);
}

void CColumnSelectorDlg::OnViewChanged()
{
    LoadSelectedView(FALSE);
}

BOOL CColumnSelectorDlg::OnSave()
{
    CString name = m_strViewName;
    if (!CheckViewName(name)) return FALSE;
    m_strViewName = name;
    // New positions exist just in the Showing list until this call; saving without it would store
    // the former order.
    BuildOrder();
    if (!m_Columns.Save(name, FALSE, FALSE)) return FALSE;
    m_Save.EnableWindow(FALSE);
    m_bChanged = FALSE;
    return TRUE;
}

BOOL CColumnSelectorDlg::OnSaveAs()
{
    CString name;
    const BOOL answered = AskViewName ? AskViewName(name) : [&] {
        CViewNameDlg dialog(this);
        if (dialog.DoModal() != IDOK) return FALSE;
        name = dialog.m_strName;
        return TRUE;
    }();
    if (!answered || !CheckViewName(name)) return FALSE;
    m_strViewName = name;
    int entry = m_Views.FindStringExact(-1, name);
    if (entry < 0) entry = m_Views.AddString(name);
    // Selecting an entry from code sends no CBN_SELCHANGE, so the view is not loaded over the
    // edits that OnSave is about to store.
    m_Views.SetCurSel(entry);
    return OnSave();
}

BOOL CColumnSelectorDlg::OnDeleteView()
{
    CString name = m_strViewName;
    if (m_Views.GetCurSel() < 0 || !CheckViewName(name)) return FALSE;
    if (!m_Columns.DeleteSet(name)) return FALSE;
    // With no change pending, OK does not ask to store the columns under a new name. The two lists
    // keep their contents.
    m_bChanged = FALSE;
    m_Save.EnableWindow(FALSE);
    m_Delete.EnableWindow(FALSE);
    const int entry = m_Views.FindStringExact(-1, name);
    if (entry >= 0) m_Views.DeleteString(entry);
    m_Views.SetCurSel(-1);
    m_Views.SetWindowText("");
    m_strViewName.Empty();
    return TRUE;
}

void CColumnSelectorDlg::OnOK()
{
    if (m_bChanged) {
        if (!m_strViewName.IsEmpty())
            OnSave();
        else
            OnSaveAs();
    }
    // Needed here as well, because the save may have been skipped or given up before it built the
    // order. The columns go to m_Caller whether or not they were stored as a view.
    BuildOrder();
    m_Caller = m_Columns;
    EndDialog(IDOK);
}

void CColumnSelectorDlg::OnClickOK()
{
    OnOK();
}

void CColumnSelectorDlg::OnClickCancel()
{
    // Views saved or deleted while the dialog was open stay that way.
    EndDialog(IDCANCEL);
}

// ---- the frame -------------------------------------------------------------------------------------

void CColumnSelectorDlg::OnSize(UINT type, int cx, int cy)
{
    CQXDialog::OnSize(type, cx, cy);
    // Minimising reports a client size of 0 by 0. It is skipped so that m_LastClient keeps the
    // size the controls are laid out for.
    if (!m_bInitialised || (cx == 0 && cy == 0) || CSize(cx, cy) == m_LastClient) return;
    // When the client height goes from 400 to 440, the buttons and the view box move down by 40
    // and the two lists grow by 40. A change of width is recorded but moves nothing.
    const int dy = cy - m_LastClient.cy;
    m_LastClient = CSize(cx, cy);
    if (dy == 0) return;
    for (CWnd* w : std::initializer_list<CWnd*>{&m_MoveUp, &m_MoveDown, &m_Cancel, &m_ViewsLabel, &m_SaveAs,
                                                &m_Save, &m_Delete, &m_Views, &m_OK})
        OffsetChildWindow(this, w, 0, dy, FALSE, TRUE);
    for (CWnd* w : std::initializer_list<CWnd*>{&m_Available, &m_Showing})
        GrowChildWindow(this, w, 0, dy, FALSE, TRUE);
}

void CColumnSelectorDlg::OnGetMinMaxInfo(MINMAXINFO* info)
{
    CQXDialog::OnGetMinMaxInfo(info);
    if (!info) return;
    // Smallest and largest width are the same value, so the user can change just the height, and
    // not below the initial one.
    info->ptMinTrackSize.x = m_InitialSize.cx;
    info->ptMinTrackSize.y = m_InitialSize.cy;
    info->ptMaxTrackSize.x = m_InitialSize.cx;
}

void CColumnSelectorDlg::OnDestroy()
{
    // Must run while the window still exists. OnInitDialog restores the placement from the same
    // entry.
    SaveWindowPlacement(this, kPlacementEntry, kSettings);
    CQXDialog::OnDestroy();
}
