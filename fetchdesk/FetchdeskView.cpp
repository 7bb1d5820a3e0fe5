/*
 * Ties the form's controls, the document's entries and two background jobs together. Commands and
 * control events change the document and the list side by side, because deleting uses one index
 * for both: row n has to show entry n. A download gets the view as its report object, and its
 * calls are carried over to the window's thread; the folder search works by itself and is
 * collected when its closing message arrives. Both jobs feed the busy state that disables commands
 * and sets the wait cursor. OnInitialUpdate prepares the controls before document values are shown
 * in them, and OnDestroy ends both jobs before the window goes.
 */
#include "fetchdesk/FetchdeskView.h"

#include "fetchdesk/FetchdeskDoc.h"
#include "fetchdesk/FetchdeskFrame.h"
#include "fetchdesk/FetchdeskResource.h"
#include "fetchdesk/NewStockSymbol.h"
#include "foundation/files/PathHelpers.h"
#include "foundation/time/TimeEx.h"
#include "platform/core/Archive.h"
#include "platform/core/File.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/WinMessages.h"
#include "platform/core/WndLayer.h"
#include "platform/gui/CommonDialogs.h"
#include "platform/gui/DC.h"
#include "platform/gui/Dialogs.h"
#include "platform/module/App.h"
#include "platform/module/Profile.h"
#include "uilib/InterfaceHelpers.h"
#include "uilib/MenuExt.h"

namespace {

constexpr const char* kSettingsSection = "Settings";
constexpr const char* kLastDataFileDirValue = "LastDataFileDir";
// Pixels of this magenta in the status strip become transparent in the image list.
constexpr COLORREF kImageMask = RGB(255, 0, 255);
constexpr int kImageSize = 16;
constexpr int kImageCount = 3;
// A COLORREF holds its bytes as 0x00BBGGRR, so 0x0000FF is red and 0x00FF00 is green: the bar runs
// from red to green.
constexpr COLORREF kBarLow = 0x0000FF;
constexpr COLORREF kBarHigh = 0x00FF00;
// The download scrolls the row it works on to the twelfth line of the list.
constexpr int kScrollLinesAbove = 11;
constexpr int kKeyboardMenuOffset = 5;
constexpr UINT kDeleteKey = 0x2E;
// GetPeriodBoundary's first and last second of a day.
constexpr int kBoundaryEnd = 0;
constexpr int kBoundaryStart = 1;
constexpr int kUnitDay = 2;

// The position in this table is the column's index, so the order has to agree with the kColumn
// constants used to fill and read cells. The first column has no heading and holds just the
// 16-pixel status image, hence its width of 18.
const struct {
    const char* heading;
    int width;
} kColumns[] = {{"", 18}, {"Symbol", 60}, {"Last Updated", 80}, {"Data File Loc", 300}};

// The position of a name is the range code itself: the combo's selection goes to SetDateRange
// unchanged, and GetDateRange goes back to SetCurSel. Reordering the names would change what a
// choice means.
const char* const kRangeNames[CFetchdeskDoc::kRangeCount] = {"Custom", "1 Year", "3 Years", "5 Years"};

} // namespace

IMPLEMENT_DYNCREATE(CFetchdeskView, CQXFormView)

BEGIN_MESSAGE_MAP(CFetchdeskView, CQXFormView)
ON_COMMAND(ID_FILE_OPEN, &CFetchdeskView::OnFileOpen)
ON_COMMAND(ID_FILE_SAVE_AS, &CFetchdeskView::OnFileSaveAs)
ON_COMMAND(ID_FD_EXPORT_FILE, &CFetchdeskView::OnExportFile)
ON_COMMAND(ID_FD_IMPORT_FILE, &CFetchdeskView::OnImportFile)
ON_COMMAND(ID_FD_LOCATE, &CFetchdeskView::OnLocate)
ON_COMMAND(ID_FD_CLEAN, &CFetchdeskView::OnClean)
ON_COMMAND(ID_FD_DELETE, &CFetchdeskView::OnDelete)
ON_COMMAND(ID_FD_DELETE_ALL, &CFetchdeskView::OnDeleteAll)
ON_COMMAND(ID_FD_ADD, &CFetchdeskView::OnAdd)
ON_COMMAND(ID_FD_TRAY_RESTORE, &CFetchdeskView::OnTrayRestore)
ON_COMMAND(ID_FD_VIEW_TOOLBAR, &CFetchdeskView::OnViewToolbar)
ON_UPDATE_COMMAND_UI(ID_FILE_NEW, &CFetchdeskView::OnUpdateIdle)
ON_UPDATE_COMMAND_UI(ID_FILE_OPEN, &CFetchdeskView::OnUpdateIdle)
ON_UPDATE_COMMAND_UI(ID_FILE_SAVE_AS, &CFetchdeskView::OnUpdateIdle)
ON_UPDATE_COMMAND_UI(ID_FD_EXPORT_FILE, &CFetchdeskView::OnUpdateIdle)
ON_UPDATE_COMMAND_UI(ID_FD_IMPORT_FILE, &CFetchdeskView::OnUpdateIdle)
ON_UPDATE_COMMAND_UI(ID_FD_ADD, &CFetchdeskView::OnUpdateIdle)
ON_UPDATE_COMMAND_UI(ID_FILE_SAVE, &CFetchdeskView::OnUpdateSave)
ON_UPDATE_COMMAND_UI(ID_FD_LOCATE, &CFetchdeskView::OnUpdateLocate)
ON_UPDATE_COMMAND_UI(ID_FD_CLEAN, &CFetchdeskView::OnUpdateFoundFiles)
ON_UPDATE_COMMAND_UI(ID_FD_DELETE_ALL, &CFetchdeskView::OnUpdateFoundFiles)
ON_UPDATE_COMMAND_UI(ID_FD_DELETE, &CFetchdeskView::OnUpdateDelete)
ON_UPDATE_COMMAND_UI(ID_FD_VIEW_TOOLBAR, &CFetchdeskView::OnUpdateViewToolbar)
ON_NOTIFY(DTN_DATETIMECHANGE, IDC_FD_START_DATE, &CFetchdeskView::OnStartDateChange)
ON_NOTIFY(DTN_DATETIMECHANGE, IDC_FD_END_DATE, &CFetchdeskView::OnEndDateChange)
ON_CONTROL(CBN_SELCHANGE, IDC_FD_DATE_RANGE, &CFetchdeskView::OnRangeChange)
ON_NOTIFY(LVN_KEYDOWN, IDC_FD_LIST, &CFetchdeskView::OnListKeyDown)
ON_MESSAGE(UM_LISTCOLUMNCLICK, &CFetchdeskView::OnListColumnClick)
ON_MESSAGE(UM_NEWDOCUMENT, &CFetchdeskView::OnNewDocument)
ON_MESSAGE(UM_FILELOADED, &CFetchdeskView::OnFileLoaded)
ON_MESSAGE(UM_DOWNLOADDONE, &CFetchdeskView::OnDownloadDone)
ON_MESSAGE(UM_SEARCHDONE, &CFetchdeskView::OnSearchDone)
ON_MESSAGE(UM_FILECLOSING, &CFetchdeskView::OnFileClosing)
ON_MESSAGE(WM_SIZE, &CFetchdeskView::OnSizeMessage)
ON_MESSAGE(WM_PAINT, &CFetchdeskView::OnPaintMessage)
ON_MESSAGE(WM_SETCURSOR, &CFetchdeskView::OnSetCursorMessage)
ON_WM_CONTEXTMENU()
ON_WM_DESTROY()
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CFetchdeskView, CQXFormView)
ON_EVENT(CFetchdeskView, IDC_FD_DOWNLOAD, DISPID_CLICK, OnClickDownload, VTS_NONE)
ON_EVENT(CFetchdeskView, IDC_FD_CURRENT_DAY, DISPID_CLICK, OnClickCurrentDay, VTS_NONE)
END_EVENTSINK_MAP()

CFetchdeskView::CFetchdeskView()
    : CQXFormView("CFetchdeskView", GetFetchdeskResourceHandle(), IDD_FETCHDESK_FORM)
{}

CFetchdeskView::~CFetchdeskView() = default;

CFetchdeskDoc* CFetchdeskView::GetDocument() const
{
    // Gives null both when no document is attached and when it is of another class, which is why
    // callers test the result.
    return dynamic_cast<CFetchdeskDoc*>(m_pDocument);
}

BOOL CFetchdeskView::IsBusy() const
{
    const CFetchdeskDoc* doc = GetDocument();
    return IsSearching() || (doc && doc->IsDownloading());
}

void CFetchdeskView::DoDataExchange(CDataExchange* pDX)
{
    CQXFormView::DoDataExchange(pDX);
    // The list wires its own header and cell tips when it takes the window over.
    if (!m_List.m_hWnd) m_List.SubclassWindow(::GetDlgItem(m_hWnd, static_cast<int>(IDC_FD_LIST)));
    DDX_Control(pDX, IDC_FD_START_DATE, m_StartPicker);
    DDX_Control(pDX, IDC_FD_END_DATE, m_EndPicker);
    DDX_Control(pDX, IDC_FD_CURRENT_DAY, m_CurrentDayCheck);
    DDX_Control(pDX, IDC_FD_DATE_RANGE, m_RangeCombo);
    DDX_Control(pDX, IDC_FD_RANGE_GROUP, m_RangeGroup);
    DDX_Control(pDX, IDC_FD_START_LABEL, m_StartLabel);
    DDX_Control(pDX, IDC_FD_END_LABEL, m_EndLabel);
    DDX_Control(pDX, IDC_FD_RANGE_LABEL, m_RangeLabel);
    DDX_Control(pDX, IDC_FD_CURRENT_LABEL, m_CurrentLabel);
    DDX_Control(pDX, IDC_FD_CURRENT_SYMBOL, m_CurrentSymbol);
    DDX_Control(pDX, IDC_FD_PROGRESS, m_Progress);
    DDX_Control(pDX, IDC_FD_DOWNLOAD, m_DownloadButton);
}

void CFetchdeskView::OnInitialUpdate()
{
    CQXFormView::OnInitialUpdate();
    CFetchdeskDoc* doc = GetDocument();
    if (doc) doc->SetViewWindow(m_hWnd);
    // OnInitialUpdate can run again for the same view, while sizing the frame, filling the
    // controls and connecting the feed belong to the first run alone.
    if (m_bFirstUpdate) {
        m_bFirstUpdate = FALSE;
        if (CFrameWnd* frame = GetParentFrame()) {
            frame->RecalcLayout();
            // The frame shrinks to the form, never grows.
            CRect client;
            GetClientRect(&client);
            const CSize form = GetTemplateSize();
            // With a form 600 wide in a client area of 640, dx is -40 and the frame loses 40
            // pixels; with a client area of 500 the difference of +100 is cut to 0 and the width
            // stays.
            const int dx = std::min(0, static_cast<int>(form.cx - client.Width()));
            const int dy = std::min(0, static_cast<int>(form.cy - client.Height()));
            if (dx || dy) {
                CRect frameRect;
                frame->GetWindowRect(&frameRect);
                frame->SetWindowPos(nullptr, 0, 0, frameRect.Width() + dx, frameRect.Height() + dy,
                                    SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            }
        }
        // Has to come before ShowDocumentRange: the combo needs its strings before a selection can
        // be set, and Refresh needs the columns.
        SetUpControls();
        if (doc) {
            doc->GetController().SetOwnerView(m_hWnd);
            doc->GetController().ConnectIQFeed();
        }
        ShowDocumentRange();
        // A list opened as the program starts (its command line) was read before the view was
        // the document's, so its loading notice reached no window.
        if (doc && doc->GetEntryCount() > 0) Refresh();
    }
    // The starting size that OnSizeMessage measures changes from. It is taken after the frame has
    // been fitted to the form, so that fitting does not count as a resize of the list.
    if (!m_bClientSizeStored) {
        CRect client;
        GetClientRect(&client);
        m_ClientSize = client.Size();
        m_bClientSizeStored = TRUE;
    }
}

void CFetchdeskView::SetUpControls()
{
    SetQXControlCaption(&m_CurrentDayCheck, kCurrentDayCaption);
    SetQXControlCaption(&m_RangeGroup, "Date Range");
    SetQXControlCaption(&m_StartLabel, "Start Date:");
    SetQXControlCaption(&m_EndLabel, "End Date:");
    SetQXControlCaption(&m_RangeLabel, "Dynamic Date Range");
    SetQXControlCaption(&m_CurrentLabel, "Current Stock:");
    SetQXControlCaption(&m_CurrentSymbol, "");
    SetQXControlCaption(&m_DownloadButton, kDownloadNowCaption);
    // Filled only while empty, so that running this again would not list the ranges twice.
    if (m_RangeCombo.m_hWnd && m_RangeCombo.GetCount() == 0)
        for (const char* name : kRangeNames)
            m_RangeCombo.AddString(name);

    m_Lists = {&m_List};
    m_Checks = {&m_CurrentDayCheck};
    m_Groups = {&m_RangeGroup};
    m_Statics = {&m_StartLabel, &m_EndLabel, &m_RangeLabel};
    m_StaticsOnBase = {&m_CurrentLabel};
    m_Buttons = {&m_DownloadButton};
    ApplyColorScheme();

    if (m_List.m_hWnd) {
        // The image list is made once. The strip is only needed while Add copies its pixels, so
        // the bitmap object may go at the end of the block; if the bitmap cannot be loaded, the
        // rows simply have no images.
        if (!m_Images.GetSafeHandle() &&
            m_Images.Create(kImageSize, kImageSize, ILC_COLOR24 | ILC_MASK, kImageCount, 0)) {
            CBitmap strip;
            if (strip.Attach(::LoadBitmap(GetFetchdeskResourceHandle(), MAKEINTRESOURCE(IDB_FD_STATUS))))
                m_Images.Add(&strip, kImageMask);
        }
        m_List.SetImageList(&m_Images, LVSIL_SMALL);
        m_List.SetExtendedStyle(m_List.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
        m_List.SetTextIndent(5);
        if (m_List.GetColumnCount() == 0)
            for (int i = 0; i < static_cast<int>(std::size(kColumns)); ++i)
                m_List.InsertColumn(i, kColumns[i].heading, LVCFMT_LEFT, kColumns[i].width);
        m_List.LockColumnWidth(kColumnImage, FALSE);
    }
    // The symbol field is in none of the control lists above, so its back colour is set here by
    // hand.
    if (m_CurrentSymbol.GetSafeHwnd())
        m_CurrentSymbol.SetProperty(DISPID_BACKCOLOR, VT_UI4, m_Scheme.PaleTint);
    if (m_Progress.m_hWnd) {
        m_Progress.SetBarColors(kBarLow, kBarHigh);
        m_Progress.SetBkColor(m_Scheme.PaleTint);
    }
}

void CFetchdeskView::ShowDocumentRange()
{
    CFetchdeskDoc* doc = GetDocument();
    if (!doc) return;
    // Only the value 1 counts as switched on; the end picker's enabling below uses the same test.
    if (m_CurrentDayCheck.GetSafeHwnd())
        m_CurrentDayCheck.SetProperty(DISPID_QXCHECK_Check, VT_BOOL, doc->GetUseCurrentDay() == 1);
    if (m_StartPicker.m_hWnd) ShowTime(m_StartPicker, doc->GetRangeStart());
    if (m_EndPicker.m_hWnd) ShowTime(m_EndPicker, doc->GetRangeEnd());
    if (m_RangeCombo.m_hWnd) m_RangeCombo.SetCurSel(doc->GetDateRange());
    // The user may set the start only in the custom range, since the other ranges derive it from
    // the end. The end is locked while the current day is used.
    if (m_StartPicker.m_hWnd) m_StartPicker.EnableWindow(doc->GetDateRange() == CFetchdeskDoc::kRangeCustom);
    if (m_EndPicker.m_hWnd) m_EndPicker.EnableWindow(doc->GetUseCurrentDay() != 1);
}

// ---- the list ------------------------------------------------------------------------------------

void CFetchdeskView::AppendRow(const stSymbolEntry& entry, int image, const CString& dateText)
{
    // Rows go to the end of the list. A caller that adds a row for a new entry has to add the
    // entry to the document too, or the later indexes used by DeleteRows no longer match.
    const int row = m_List.InsertItemWithImage(m_List.GetItemCount(), "", image);
    if (row < 0) return;
    m_List.SetItemText(row, kColumnSymbol, entry.Symbol);
    m_List.SetItemText(row, kColumnLastUpdated, dateText);
    m_List.SetItemText(row, kColumnDataFileLoc, entry.DataFileLoc);
}

void CFetchdeskView::RecolorList()
{
    // A row's colour depends on its position, so after rows are added or rebuilt the whole list is
    // coloured again.
    ColorListRows(&m_List);
    m_List.Invalidate();
}

void CFetchdeskView::Refresh()
{
    CFetchdeskDoc* doc = GetDocument();
    if (!doc || !m_List.m_hWnd) return;
    m_List.DeleteAllItems();
    const CTime now = CTime::GetCurrentTime();
    // An end of range later than now is replaced by now, because no entry could have data from the
    // future. With an end of 23:59:59 today and the clock at 14:00, an entry counts as current
    // from 14:00 on; with an end of last Friday, 23:59:59 that Friday is the limit.
    const CTime cutOff = doc->GetRangeEnd() > now ? now : doc->GetRangeEnd();
    for (int i = 0; i < doc->GetEntryCount(); ++i) {
        const stSymbolEntry& entry = *doc->GetEntry(i);
        AppendRow(entry, entry.LastUpdated >= cutOff ? kImageCurrent : kImageNotCurrent,
                  FormatLastUpdated(entry.LastUpdated));
    }
    RecolorList();
}

void CFetchdeskView::TakeEntriesFromList()
{
    CFetchdeskDoc* doc = GetDocument();
    if (!doc) return;
    // Emptying and refilling the document may touch its modified flag, so the flag is kept here
    // and put back at the end. Whether the change counts as an edit is left to the caller; OnAdd
    // sets the flag afterwards.
    const BOOL modified = doc->IsModified();
    doc->DeleteAllEntries();
    for (int row = 0; row < m_List.GetItemCount(); ++row) {
        stSymbolEntry entry;
        entry.Symbol = m_List.GetItemText(row, kColumnSymbol);
        // The date comes back from the cell's text, so an entry keeps no more of its time than
        // that text shows.
        entry.LastUpdated = ParseLastUpdated(m_List.GetItemText(row, kColumnLastUpdated));
        entry.DataFileLoc = m_List.GetItemText(row, kColumnDataFileLoc);
        doc->AddEntry(entry);
    }
    doc->SetModifiedFlag(modified);
}

void CFetchdeskView::DeleteRows(const std::vector<int>& rows)
{
    CFetchdeskDoc* doc = GetDocument();
    // Going backwards keeps the remaining indexes valid. For rows {1, 3}, row 3 goes first and row
    // 1 is still row 1; the other way round, row 3 would have become row 2 by its turn.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        m_List.DeleteItem(*it);
        if (doc) doc->DeleteEntry(*it);
    }
}

void CFetchdeskView::OnAdd()
{
    // The dialog works on the list itself, so the row count tells whether anything was added. If
    // it is the same, the document is left alone and not marked as modified.
    const int before = m_List.GetItemCount();
    CNewStockSymbol dialog(&m_List, this);
    dialog.DoModal();
    if (m_List.GetItemCount() == before) return;
    TakeEntriesFromList();
    if (CFetchdeskDoc* doc = GetDocument()) doc->SetModifiedFlag();
    RecolorList();
}

void CFetchdeskView::OnDelete()
{
    std::vector<int> rows;
    for (int row = 0; row < m_List.GetItemCount(); ++row)
        if (m_List.IsItemSelected(row)) rows.push_back(row);
    if (rows.empty()) {
        AfxMessageBox(kSelectToDelete, MB_OK);
        return;
    }
    // The Delete key calls this method directly, past the enabling done in OnUpdateDelete, so the
    // running download has to be tested here as well.
    if (const CFetchdeskDoc* doc = GetDocument(); doc && doc->IsDownloading()) {
        AfxMessageBox(kStopBeforeDeleting, MB_OK);
        return;
    }
    DeleteRows(rows);
}

void CFetchdeskView::OnClean()
{
    std::vector<int> rows;
    // Picks the rows whose date cell shows the mark for an unknown date. Walking upwards gives the
    // ascending order DeleteRows expects.
    for (int row = 0; row < m_List.GetItemCount(); ++row)
        if (m_List.GetItemText(row, kColumnLastUpdated) == kUnknownDateMark) rows.push_back(row);
    DeleteRows(rows);
}

void CFetchdeskView::OnDeleteAll()
{
    if (AfxMessageBox(kConfirmDeleteAll, MB_YESNO) == IDNO) return;
    if (CFetchdeskDoc* doc = GetDocument()) doc->DeleteAllEntries();
    m_List.DeleteAllItems();
}

void CFetchdeskView::OnListKeyDown(NMHDR* header, LRESULT* result)
{
    if (reinterpret_cast<NMLVKEYDOWN*>(header)->wVKey == kDeleteKey) OnDelete();
    *result = 0;
}

LRESULT CFetchdeskView::OnListColumnClick(WPARAM wParam, LPARAM lParam)
{
    // A cell being edited in place would lose its row under it.
    if (wParam != static_cast<WPARAM>(m_List.GetListId()) || m_List.IsEditing() || !lParam) return 0;
    CFetchdeskDoc* doc = GetDocument();
    if (!doc) return 0;
    // The document is sorted, not the list, and the rows are then rebuilt from it. Sorting the
    // rows alone would break the match between row and entry indexes.
    doc->SortByColumn(reinterpret_cast<const NMLISTVIEW*>(lParam)->iSubItem);
    Refresh();
    return 0;
}

// ---- file commands -------------------------------------------------------------------------------

void CFetchdeskView::OnFileOpen()
{
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, kOpenFilter);
    if (dialog.DoModal() != IDOK) return;
    const CString path = dialog.GetPathName();
    CFetchdeskDoc* doc = GetDocument();
    // A portfolio is read into the document already open, while any other file goes through the
    // application's normal way of opening a document.
    if (doc && CFetchdeskDoc::IsPortfolioFile(path)) {
        CFile file;
        // A portfolio that cannot be opened is passed over without a message.
        if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite)) return;
        // Declared after the file so that it is destroyed before it, while the file is still open.
        CArchive ar(&file, CArchive::load, 4096);
        doc->ImportPortfolio(ar);
        return;
    }
    if (CWinApp* app = AfxGetApp()) app->OpenDocumentFile(path);
}

void CFetchdeskView::OnFileSaveAs()
{
    // By MFC's convention a null path makes DoSave ask for the file name.
    if (CFetchdeskDoc* doc = GetDocument()) doc->DoSave(nullptr);
}

void CFetchdeskView::OnExportFile()
{
    if (CFetchdeskDoc* doc = GetDocument()) doc->ExportTextFileCommand();
}

void CFetchdeskView::OnImportFile()
{
    // The list is rebuilt whether or not the import took place, so the rows show whatever the
    // document holds afterwards.
    if (CFetchdeskDoc* doc = GetDocument()) doc->ImportTextFileCommand();
    Refresh();
}

void CFetchdeskView::OnTrayRestore()
{
    // Posted, not sent, so this command handler returns before the main window handles the
    // restore.
    if (CWnd* main = GetMainWindow()) main->PostMessage(UM_TRAYRESTORE, 0, 0);
}

void CFetchdeskView::OnViewToolbar()
{
    CFrameWnd* frame = GetParentFrame();
    // The program's own frame keeps the tool bar's shown state itself; under any other frame the
    // standard control bar is switched. OnUpdateViewToolbar makes the same distinction, so the
    // check mark follows the same state.
    if (auto* main = dynamic_cast<CFetchdeskFrame*>(frame)) {
        main->ShowToolBar(!main->IsToolBarShown());
        return;
    }
    if (CControlBar* bar = frame ? frame->GetControlBar(AFX_IDW_TOOLBAR) : nullptr)
        frame->ShowControlBar(bar, !bar->IsWindowVisible(), FALSE);
}

CWnd* CFetchdeskView::GetMainWindow() const
{
    // May still return null when there is neither a main window nor a parent frame; callers test
    // for it.
    if (CWinApp* app = AfxGetApp(); app && app->GetMainWnd()) return app->GetMainWnd();
    return GetParentFrame();
}

// ---- command enabling ----------------------------------------------------------------------------

void CFetchdeskView::OnUpdateIdle(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(!IsBusy());
}

void CFetchdeskView::OnUpdateSave(CCmdUI* pCmdUI)
{
    CFetchdeskDoc* doc = GetDocument();
    pCmdUI->Enable(doc && doc->IsModified() && !IsBusy());
}

void CFetchdeskView::OnUpdateLocate(CCmdUI* pCmdUI)
{
    const CFetchdeskDoc* doc = GetDocument();
    // Stays enabled while a search runs, because choosing the command again is how the user stops
    // the search.
    pCmdUI->Enable(!(doc && doc->IsDownloading()));
}

void CFetchdeskView::OnUpdateFoundFiles(CCmdUI* pCmdUI)
{
    // The busy test comes first on purpose: the found files belong to the search thread until it
    // has ended, and the short circuit keeps them from being read before that. What counts here is
    // the last search's result, not the number of rows.
    pCmdUI->Enable(!IsBusy() && !m_Search.GetFoundFiles().empty());
}

void CFetchdeskView::OnUpdateDelete(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(!IsBusy() && m_List.m_hWnd && m_List.GetSelectedCount() > 0);
}

void CFetchdeskView::OnUpdateViewToolbar(CCmdUI* pCmdUI)
{
    CFrameWnd* frame = GetParentFrame();
    pCmdUI->Enable(TRUE);
    if (const auto* main = dynamic_cast<CFetchdeskFrame*>(frame)) {
        pCmdUI->SetCheck(main->IsToolBarShown());
        return;
    }
    CControlBar* bar = frame ? frame->GetControlBar(AFX_IDW_TOOLBAR) : nullptr;
    pCmdUI->SetCheck(bar && bar->IsWindowVisible());
}

// ---- the date controls ---------------------------------------------------------------------------

CTime CFetchdeskView::ReadPicker(const CDateTimeCtrl& picker, BOOL start) const
{
    SYSTEMTIME st{};
    if (picker.GetTime(&st) != GDT_VALID) return CTime::GetCurrentTime();
    // Clamps the year alone: 12 May 1975 becomes 12 May 1980. As 1980 is a leap year, 29 February
    // remains a valid date.
    if (st.wYear < kFirstYear) st.wYear = kFirstYear;
    // Noon lies well inside the day, so an hour's shift for daylight saving cannot move it into a
    // neighbouring day before GetPeriodBoundary goes to the day's first or last second.
    const CTime day(st.wYear, st.wMonth, st.wDay, 12, 0, 0);
    // Catches a date that CTime could not represent. Like the unreadable picker above, it yields
    // the present moment, not a day's boundary.
    if (day.GetTime() <= 0) return CTime::GetCurrentTime();
    return GetPeriodBoundary(day, start ? kBoundaryStart : kBoundaryEnd, kUnitDay);
}

void CFetchdeskView::ShowTime(CDateTimeCtrl& picker, CTime time)
{
    SYSTEMTIME st{};
    // A time that is unset or cannot be converted leaves the picker as it was.
    if (time.GetTime() > 0 && time.GetAsSystemTime(st)) picker.SetTime(&st);
}

void CFetchdeskView::OnStartDateChange(NMHDR*, LRESULT* result)
{
    *result = 0;
    CFetchdeskDoc* doc = GetDocument();
    if (!doc) return;
    const CTime start = ReadPicker(m_StartPicker, TRUE);
    // Written back because ReadPicker may have changed the year or fallen back to the present.
    ShowTime(m_StartPicker, start);
    doc->SetRangeStart(start);
    // Keeps the start from passing the end by moving the end along. With an end of the 10th and a
    // new start of the 20th, both hold the 20th at 00:00:00; OnClickDownload reads the picker
    // again and so passes 23:59:59 of that day as the end.
    if (start > doc->GetRangeEnd()) {
        doc->SetRangeEnd(start);
        ShowTime(m_EndPicker, start);
    }
}

void CFetchdeskView::OnEndDateChange(NMHDR*, LRESULT* result)
{
    *result = 0;
    CFetchdeskDoc* doc = GetDocument();
    if (!doc) return;
    const CTime end = ReadPicker(m_EndPicker, FALSE);
    ShowTime(m_EndPicker, end);
    doc->SetRangeEnd(end);
    if (end < doc->GetRangeStart()) {
        doc->SetRangeStart(end);
        ShowTime(m_StartPicker, end);
    }
    const int code = doc->GetDateRange();
    // In a preset range the start follows the end by a fixed number of days, replacing any start
    // set just above. The bounds test also keeps the code inside the kRangeDays table.
    if (code > CFetchdeskDoc::kRangeCustom && code < CFetchdeskDoc::kRangeCount) {
        const CTime start = end - CTimeSpan(CFetchdeskDoc::kRangeDays[code], 0, 0, 0);
        doc->SetRangeStart(start);
        ShowTime(m_StartPicker, start);
    }
}

void CFetchdeskView::OnRangeChange()
{
    CFetchdeskDoc* doc = GetDocument();
    const int index = m_RangeCombo.GetCurSel();
    if (!doc || index < 0) return;
    // Has to come first: the start shown next is read back from the document after it has taken
    // the new range. An index below 0 means the combo has no selection.
    doc->SetDateRange(index);
    ShowTime(m_StartPicker, doc->GetRangeStart());
    m_StartPicker.EnableWindow(index == CFetchdeskDoc::kRangeCustom);
}

void CFetchdeskView::OnClickCurrentDay()
{
    CFetchdeskDoc* doc = GetDocument();
    if (!doc) return;
    // Stays FALSE if the property cannot be read, which then counts as unchecked.
    BOOL checked = FALSE;
    m_CurrentDayCheck.GetProperty(DISPID_QXCHECK_Check, VT_BOOL, &checked);
    if (checked) {
        const CTime today = GetPeriodBoundary(CTime::GetCurrentTime(), kBoundaryEnd, kUnitDay);
        ShowTime(m_EndPicker, today);
        m_EndPicker.EnableWindow(FALSE);
        doc->SetRangeEnd(today);
    } else {
        // Unchecking only unlocks the picker; the date it shows and the document's end stay as
        // they are.
        m_EndPicker.EnableWindow(TRUE);
    }
    doc->SetUseCurrentDay(checked ? 1 : 0);
}

// ---- the download --------------------------------------------------------------------------------

void CFetchdeskView::SetDownloadCaption(const char* caption)
{
    if (m_DownloadButton.GetSafeHwnd()) SetQXControlCaption(&m_DownloadButton, caption);
}

void CFetchdeskView::OnClickDownload()
{
    CFetchdeskDoc* doc = GetDocument();
    if (!doc) return;
    if (doc->IsDownloading()) {
        // The caption changes once the download has ended.
        doc->StopDownload();
        return;
    }
    // The pickers are read afresh, so the download gets whole days: the start at 00:00:00 and the
    // end at 23:59:59.
    const CTime start = ReadPicker(m_StartPicker, TRUE);
    const CTime end = ReadPicker(m_EndPicker, FALSE);
    // The view hands itself over as the report object, so it must outlive the download; OnDestroy
    // waits for that reason. If the start fails, the caption stays as it was and the next click
    // tries again.
    if (!doc->StartDownload(this, start, end)) return;
    SetDownloadCaption(kStopCaption);
    ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
}

LRESULT CFetchdeskView::OnDownloadDone(WPARAM wParam, LPARAM lParam)
{
    CFetchdeskDoc* doc = GetDocument();
    // The document counts as changed only when both values are 1; the caption and cursor are reset
    // however the download ended.
    if (doc && wParam == 1 && lParam == 1) doc->SetModifiedFlag();
    SetDownloadCaption(kDownloadCaption);
    ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
    return 0;
}

LRESULT CFetchdeskView::OnSetCursorMessage(WPARAM, LPARAM)
{
    // Windows sends this message whenever the mouse moves over the window, so a wait cursor set
    // once would soon be replaced. Returning TRUE ends the handling and keeps it.
    if (IsBusy()) {
        ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
        return TRUE;
    }
    return Default();
}

LRESULT CFetchdeskView::OnFileClosing(WPARAM, LPARAM)
{
    CFetchdeskDoc* doc = GetDocument();
    // Without a feed client there is nothing to close and the sender gets 0.
    if (!doc || !doc->HasIQFeedClient()) return 0;
    doc->GetController().DisconnectIQFeed(FALSE);
    return kClientClosing;
}

void CFetchdeskView::OnViewThread(const std::function<void()>& f)
{
    // Without a window there is no thread to run on, so the call is dropped without a word to the
    // caller.
    if (!m_hWnd) return;
    // The lambdas capture by reference, which holds only because this call waits until f has run.
    // While a worker waits here, the view's thread has to keep serving sent messages, or both
    // would stand still.
    QxRunOnWindowThread(m_hWnd, [&] {
        f();
        return LRESULT{0};
    });
}

void CFetchdeskView::SetRowText(int row, int column, const CString& text)
{
    OnViewThread([&] { m_List.SetItemText(row, column, text); });
}

void CFetchdeskView::SetRowImage(int row, int image)
{
    // The list draws the image its first cell holds.
    OnViewThread([&] { m_List.SetCellImage(row, kColumnImage, image); });
}

void CFetchdeskView::ScrollToRow(int row)
{
    OnViewThread([&] {
        // Scroll takes pixels, so the distance in rows is multiplied by the first row's height.
        // For row 30 the target is 19; with row 5 on top and rows 17 high, the list moves (19 - 5)
        // * 17 = 238 pixels. Rows 0 to 11 give target 0, a negative distance scrolls back up, and
        // an empty list has no first row to measure and is left alone.
        const int top = m_List.GetTopIndex();
        const int target = std::max(0, row - kScrollLinesAbove);
        if (target == top) return;
        CRect first;
        if (!m_List.GetItemRect(0, &first, LVIR_BOUNDS)) return;
        m_List.Scroll(CSize(0, (target - top) * first.Height()));
    });
}

void CFetchdeskView::SetProgressRange(int low, int high)
{
    OnViewThread([&] { m_Progress.SetRange(low, high); });
}

void CFetchdeskView::SetProgressPos(int pos)
{
    OnViewThread([&] { m_Progress.SetPos(pos); });
}

void CFetchdeskView::SetStatusCaption(const CString& text)
{
    OnViewThread([&] {
        if (!m_CurrentSymbol.GetSafeHwnd()) return;
        m_CurrentSymbol.SetCaption(text);
        // Paints the new caption at once instead of waiting for the next paint message.
        m_CurrentSymbol.UpdateWindow();
    });
}

int CFetchdeskView::ShowMessage(const CString& text, UINT type)
{
    // The answer is 0, which is no button's value, when the window is gone and no box could be
    // shown.
    int answer = 0;
    OnViewThread([&] { answer = AfxMessageBox(text, type); });
    return answer;
}

// ---- the data-file search ------------------------------------------------------------------------

void CFetchdeskView::OnLocate()
{
    // The same command starts and stops the search. Stopping only asks for the end; the files
    // found are taken over in OnSearchDone.
    if (m_Search.IsRunning()) {
        m_Search.Stop();
        return;
    }
    const CString start = GetProfileString(kSettingsSection, kLastDataFileDirValue, GetMyDocumentsFolder());
    int status = 0;
    const CString folder = BrowseForFolder(&status, this, "Select Directory to Search", start, 0);
    if (status != BROWSE_FOLDER_CHOSEN || folder.IsEmpty()) return;
    // Remembered only once a folder was really chosen, so cancelling keeps the earlier starting
    // point.
    WriteProfileString(kSettingsSection, kLastDataFileDirValue, folder);
    CWnd* main = GetMainWindow();
    m_Search.Start(folder, main ? main->m_hWnd : nullptr, m_hWnd);
}

LRESULT CFetchdeskView::OnSearchDone(WPARAM, LPARAM)
{
    // The thread posts this as its last word; it ends without touching the found files again.
    m_Search.Wait();
    CFetchdeskDoc* doc = GetDocument();
    if (!doc) return 0;
    for (const stSymbolEntry& entry : CDataFileSearch::MakeEntries(m_Search.GetFoundFiles())) {
        // Set inside the loop, so a search that yields no entries leaves the document unmodified.
        doc->SetModifiedFlag();
        AppendRow(entry, kImageNotCurrent, FormatLastUpdated(entry.LastUpdated));
        const int row = m_List.GetItemCount() - 1;
        // Only the new row is coloured, cell by cell, since earlier rows keep their positions and
        // colours; the list is redrawn once after the loop.
        for (int column = 0; column < m_List.GetColumnCount(); ++column)
            m_List.SetCellBkColor(row, column, GetRowColor(row));
        doc->AddEntry(entry);
    }
    m_List.Invalidate();
    return 0;
}

// ---- document notices ----------------------------------------------------------------------------

LRESULT CFetchdeskView::OnNewDocument(WPARAM, LPARAM)
{
    m_List.DeleteAllItems();
    return 0;
}

LRESULT CFetchdeskView::OnFileLoaded(WPARAM, LPARAM)
{
    Refresh();
    ShowDocumentRange();
    // Clears the symbol left from a download of the previous list.
    if (m_CurrentSymbol.GetSafeHwnd()) m_CurrentSymbol.SetCaption("");
    CFetchdeskDoc* doc = GetDocument();
    if (auto* frame = dynamic_cast<CFetchdeskFrame*>(GetParentFrame()); frame && doc) {
        frame->ShowListPath(doc->GetPathName());
        frame->OnUpdateFrameTitle(TRUE);
    }
    return 0;
}

// ---- window messages -----------------------------------------------------------------------------

LRESULT CFetchdeskView::OnSizeMessage(WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = Default();
    const CSize size(LOWORD(lParam), HIWORD(lParam));
    // Sizes that arrive before the first layout is finished have no starting size to compare with,
    // and an unchanged size needs no work.
    if (m_bFirstUpdate || !m_bClientSizeStored || size == m_ClientSize || !m_List.m_hWnd) return result;
    CRect rect;
    m_List.GetWindowRect(&rect);
    // GetWindowRect gives screen coordinates, while a child window is placed in its parent's
    // client coordinates.
    ScreenToClient(&rect);
    // The list takes up the whole change of the view. When the client area grows from 600 by 400
    // to 700 by 450, a list of 300 by 250 becomes 400 by 300. Shrinking by 100 would give 200, so
    // the minimum of 232 applies.
    const int width = std::max(kMinListWidth, rect.Width() + size.cx - m_ClientSize.cx);
    const int height = std::max(0, rect.Height() + size.cy - m_ClientSize.cy);
    m_List.SetWindowPos(nullptr, rect.left, rect.top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    m_ClientSize = size;
    (void)wParam;
    return result;
}

LRESULT CFetchdeskView::OnPaintMessage(WPARAM, LPARAM)
{
    // One pass over the whole client area: the form's background and every control with it.
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
    // Has to follow the invalidation: painting in here validates the enlarged area again, whereas
    // invalidating afterwards would ask for another paint without end.
    return Default();
}

void CFetchdeskView::OnContextMenu(CWnd*, CPoint pos)
{
    // Windows passes -1, -1 when the menu is opened from the keyboard. It is then placed 5 pixels
    // inside the view's top left corner, in screen coordinates as TrackPopupMenu expects.
    if (pos.x == -1 && pos.y == -1) {
        pos = CPoint(0, 0);
        ClientToScreen(&pos);
        pos.Offset(kKeyboardMenuOffset, kKeyboardMenuOffset);
    }
    FillMenuStyle(&m_MenuStyle);
    CMenuExt menu(&m_MenuStyle, TRUE);
    const HMENU loaded = ::LoadMenu(GetFetchdeskResourceHandle(), MAKEINTRESOURCE(IDR_FD_CONTEXT_MENU));
    if (!loaded) return;
    // Until Attach succeeds the loaded handle is still this method's to destroy.
    if (!menu.Attach(loaded)) {
        ::DestroyMenu(loaded);
        return;
    }
    menu.MakeOwnerDraw(TRUE);
    // The resource is a menu bar, and its first submenu is the popup to show. The chosen command
    // reaches this window as WM_COMMAND and so runs through the message map above.
    CMenuExt* popup = menu.GetSubMenu(0);
    if (!popup) return;
    // The main frame's tool bar lends its buttons' images to the same commands.
    CWinApp* app = AfxGetApp();
    if (auto* frame = dynamic_cast<CFrameWnd*>(app ? app->GetMainWnd() : nullptr))
        if (auto* bar = dynamic_cast<CToolBar*>(frame->GetControlBar(AFX_IDW_TOOLBAR)))
            popup->AddToolBarImages(bar);
    ::TrackPopupMenu(popup->GetSafeHmenu(), TPM_RIGHTBUTTON, pos.x, pos.y, 0, m_hWnd, nullptr);
}

void CFetchdeskView::OnDestroy()
{
    CFetchdeskDoc* doc = GetDocument();
    // Both jobs are stopped while the window handle still exists, because the download reports
    // through this window and would otherwise call a view that is being taken down.
    if (m_Search.IsRunning() || (doc && doc->IsDownloading())) {
        m_Search.Stop();
        // Serves the worker's last sends while it finishes its entry.
        if (doc) doc->GetController().StopAndWait();
    }
    // Outside the test on purpose: a search thread that has already finished still has to be
    // waited for before its object is destroyed.
    m_Search.Wait();
    if (doc) {
        doc->GetController().DisconnectIQFeed(FALSE);
        // The document's window is cleared only if it is still this one, so another view's
        // registration is not undone.
        if (doc->GetViewWindow() == m_hWnd) doc->SetViewWindow(nullptr);
    }
    CQXFormView::OnDestroy();
}
