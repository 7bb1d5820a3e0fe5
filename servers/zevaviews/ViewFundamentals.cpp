/*
 * Shows one company's fundamental figures in a fixed table of rows and can export that table.
 * RequestUpdate asks the data object for new figures, and the answer comes later as a window
 * message to OnDataRetrieved, which fills or clears the value cells. Between the two,
 * m_bRetrieving is set, the buttons are disabled and the wait cursor shows. A busy data object is
 * asked again from a timer, up to a limit. In manual mode nothing is fetched until the update
 * button is clicked.
 */
#include "servers/zevaviews/ViewFundamentals.h"

#include <algorithm>

#include "foundation/analysis/StockAnalysis.h"
#include "foundation/files/FileTypes.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/COMContainer.h"
#include "interfaces/IFundamentalData.h"
#include "interfaces/ITickerbook.h"
#include "platform/core/Clock.h"
#include "platform/core/StockDispIds.h"
#include "platform/core/WinMessages.h"
#include "servers/zevaviews/ViewControls.h"
#include "servers/zevaviews/ZEVAViewsResource.h"
#include "uilib/FileDialogExt.h"
#include "uilib/WindowLayout.h"

namespace {

constexpr char kFundExportFilter[] =
    "Web Page (*.htm;*.html)|*.htm|CSV (Comma Delimited)(*.csv)|*.csv|Text (Tab Delimited)(*.txt)|*.txt||";
constexpr int kFundValueColumn = 1;
constexpr int kFundRemarkColumn = 2;
constexpr int kFundHeadingRow = 10;
// Last row whose Information text ClearValues leaves in place.
constexpr int kFundLastScoreRow = 8;

} // namespace

BEGIN_MESSAGE_MAP(CViewFundamentals, CViewsBase)
ON_WM_SETCURSOR()
ON_WM_TIMER()
ON_MESSAGE(UM_FILEINITIALIZED, &CViewFundamentals::OnFileOpened)
ON_MESSAGE(UM_FUNDAMENTALDATARETRIEVED, &CViewFundamentals::OnDataRetrieved)
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CViewFundamentals, CViewsBase)
ON_EVENT(CViewFundamentals, IDC_FUNDAMENTALS_EXPORT, DISPID_CLICK, OnExport, VTS_NONE)
ON_EVENT(CViewFundamentals, IDC_FUNDAMENTALS_MANUAL, DISPID_CLICK, OnManualUpdateClick, VTS_NONE)
ON_EVENT(CViewFundamentals, IDC_FUNDAMENTALS_UPDATE, DISPID_CLICK, OnUpdateNow, VTS_NONE)
END_EVENTSINK_MAP()

CViewFundamentals::CViewFundamentals() : CViewsBase("CViewFundamentals", IDD_VIEW_FUNDAMENTALS)
{
    // A shared system cursor, so it is never destroyed.
    m_hWaitCursor = ::LoadCursor(nullptr, IDC_WAIT);
    m_ExportOptions.nHeadingFontSize = 4;
    m_ExportOptions.nHeaderFontSize = 3;
    m_ExportOptions.nBodyFontSize = 2;
}

CViewFundamentals::~CViewFundamentals()
{
    // Closes the window while the control members are still alive, as they are destroyed before
    // the base class part.
    if (GetSafeHwnd()) DestroyWindow();
}

std::unique_ptr<CViewsBase> CViewFundamentals::MakeView(const TViewCreateArgs& args)
{
    auto view = std::make_unique<CViewFundamentals>();
    if (!view->Create(args.parent, args.viewArea, args.container, args.progMngr)) return nullptr;
    return view;
}

void CViewFundamentals::DoDataExchange(CDataExchange* pDX)
{
    CViewsBase::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_FUNDAMENTALS_LIST, m_List);
    DDX_Control(pDX, IDC_FUNDAMENTALS_UPDATE, m_Update);
    DDX_Control(pDX, IDC_FUNDAMENTALS_MANUAL, m_Manual);
    DDX_Control(pDX, IDC_FUNDAMENTALS_EXPORT, m_Export);
}

BOOL CViewFundamentals::Create(CWnd* parent, CWnd* viewArea, CCOMContainer* container,
                               CZEVAProgMngr* progMngr)
{
    if (m_bCreated) return TRUE;
    CRect designed;
    if (!CViewsBase::Create(parent, viewArea, container, progMngr, &designed)) return FALSE;
    // The controls are registered with the base class lists before ApplyColorScheme so that the
    // scheme can reach them.
    m_Buttons1.push_back(&m_Update);
    m_Buttons1.push_back(&m_Export);
    m_ChecksOnPanel.push_back(&m_Manual);
    m_OtherLists.push_back(&m_List);
    ApplyColorScheme();
    m_List.SetExtendedStyle(m_List.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    SetupList();
    // The mode must be known before UpdateButtons and the first request below, as both depend on
    // it.
    m_bManual = progMngr && progMngr->m_bManuallyUpdateFunData ? TRUE : FALSE;
    SetCheckValue(m_Manual, m_bManual);
    UpdateButtons();
    CRect now;
    GetClientRect(&now);
    // The controls still sit where the dialog template put them, so they are moved by the
    // difference between the real and the designed client size.
    ResizeControls(now.Width() - designed.Width(), now.Height() - designed.Height());
    m_bCreated = TRUE;
    if (!Symbol().IsEmpty()) {
        // Automatic mode requests at once. ShowValues runs here only when no request went out, in
        // manual mode or with a busy data object, so figures already held appear meanwhile. A
        // request that fails outright shows them itself.
        if (m_bManual || !RequestUpdate(FALSE)) ShowValues();
    }
    return TRUE;
}

// Rows are created once and never removed; later code only rewrites cells. A row number therefore
// means the same entry in the descriptions, the information texts and the result of
// FundamentalsRows.
void CViewFundamentals::SetupList()
{
    m_List.InsertColumn(0, "Description", LVCFMT_RIGHT, 150);
    m_List.InsertColumn(1, "Value", LVCFMT_RIGHT, 95);
    m_List.InsertColumn(2, "Information", LVCFMT_LEFT, 288);
    m_List.LockColumnWidth(0, FALSE);
    for (int row = 0; row < kFundamentalsRows; ++row) {
        m_List.InsertItem(row, kFundamentalsDescriptions[row]);
        m_List.SetItemTextWithColors(row, kFundRemarkColumn, kFundamentalsInformation[row],
                                     kFundamentalsBlack, GetRowColor(row));
        m_List.SetRowBkColor(row, GetRowColor(row));
    }
    m_List.SetCellBold(0, 0, TRUE);
    m_List.SetCellBold(0, 1, TRUE);
    m_List.SetCellBold(kFundHeadingRow, 0, TRUE);
}

CString CViewFundamentals::Symbol() const
{
    CString symbol;
    if (m_pCOMContainer) m_pCOMContainer->ReadSymbol(symbol);
    return symbol;
}

// Gives null when there is no data object or it has no results, so every caller has to test the
// pointer.
CStockAnalysis* CViewFundamentals::Analysis() const
{
    IFundamentalData* data = m_pCOMContainer ? m_pCOMContainer->m_pFundamentalData : nullptr;
    CStockAnalysis* analysis = nullptr;
    if (!data || FAILED(data->get_AnalysisResults(&analysis))) return nullptr;
    return analysis;
}

// Derives the button states from the mode, the symbol and m_bRetrieving. Callers that end a
// request must clear m_bRetrieving first, or the manual check box stays disabled.
void CViewFundamentals::UpdateButtons()
{
    const BOOL hasSymbol = Symbol().IsEmpty() ? FALSE : TRUE;
    SetControlEnabled(m_Update, m_bManual && hasSymbol);
    SetControlEnabled(m_Export, hasSymbol);
    SetControlEnabled(m_Manual, !m_bRetrieving);
}

// Returns FALSE when nothing was started: no symbol, no data object, an unforced call in manual
// mode, or a busy data object. TRUE also covers a request that failed at once, because the stored
// values have then been shown here.
BOOL CViewFundamentals::RequestUpdate(BOOL force)
{
    const CString symbol = Symbol();
    IFundamentalData* data = m_pCOMContainer ? m_pCOMContainer->m_pFundamentalData : nullptr;
    if (symbol.IsEmpty() || !data || (m_bManual && !force)) {
        UpdateButtons();
        return FALSE;
    }
    // Set before the call, so that an answer arriving while UpdateData runs clears the flag and is
    // not overwritten afterwards.
    m_bRetrieving = TRUE;
    // A total cash of 0 means the record was never filled.
    if (CStockAnalysis* analysis = Analysis(); analysis && analysis->TotalCash == 0.0) force = TRUE;
    SetControlEnabled(m_Update, FALSE);
    SetControlEnabled(m_Export, FALSE);
    SetControlEnabled(m_Manual, FALSE);
    // Starts as a failure, so a call that returns without setting the code is treated as failed.
    int code = eFDEFailed;
    CZEVAProgMngr* progMngr = GetProgMngr();
    data->UpdateData(CComBSTR(symbol.GetString()), m_pCOMContainer,
                     progMngr ? &progMngr->m_ProxySettings : nullptr, force ? 1 : 0, &code);
    // Busy is temporary: the controls are released and the timer repeats the request. m_bForce
    // keeps the force value, including one raised above for an empty record, for that repeat.
    if (code == eFDEBusy) {
        m_bRetrieving = FALSE;
        UpdateButtons();
        ++m_nRetries;
        m_bForce = force;
        SetTimer(kRetryTimer, kRetryMs, nullptr);
        return FALSE;
    }
    KillTimer(kRetryTimer);
    m_nRetries = 0;
    // On success the flag and the disabled buttons are left as they are until OnDataRetrieved ends
    // the wait.
    if (code != eFDESucceeded) {
        m_bRetrieving = FALSE;
        UpdateButtons();
        ShowValues();
    }
    return TRUE;
}

void CViewFundamentals::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kRetryTimer) {
        CViewsBase::OnTimer(nIDEvent);
        return;
    }
    // The timer works as a single shot. RequestUpdate sets it again if the data object is still
    // busy.
    KillTimer(kRetryTimer);
    // A tick queued before the retries ended asks nothing.
    if (m_nRetries == 0) return;
    // The count includes the first request, so a data object that stays busy is asked kMaxRetries
    // times in all before the view gives up and leaves the list as it is.
    if (m_nRetries >= kMaxRetries) {
        m_nRetries = 0;
        return;
    }
    RequestUpdate(m_bForce);
}

BOOL CViewFundamentals::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    if (m_bRetrieving && m_hWaitCursor) {
        ::SetCursor(m_hWaitCursor);
        // TRUE ends the cursor handling; otherwise default processing would put the normal cursor
        // back.
        return TRUE;
    }
    return CViewsBase::OnSetCursor(pWnd, nHitTest, message);
}

void CViewFundamentals::ShowValues()
{
    IFundamentalData* data = m_pCOMContainer ? m_pCOMContainer->m_pFundamentalData : nullptr;
    CStockAnalysis* analysis = Analysis();
    if (!data || !analysis || !m_List.GetSafeHwnd()) return;
    // The getters' results are not checked, so these zeros are what a failed call leaves to be
    // shown.
    double pe = 0, currentToBook = 0;
    LONGLONG updated = 0;
    data->get_PERatio(&pe);
    data->get_CurrentToBookRatio(&currentToBook);
    data->get_LastUpdate(&updated);
    const auto rows = FundamentalsRows(FundamentalsFigures(*analysis, pe, currentToBook, updated));
    for (int row = 0; row < kFundamentalsRows; ++row) {
        const TFundamentalsRow& r = rows[static_cast<size_t>(row)];
        const COLORREF back = GetRowColor(row);
        // A row without a value or remark keeps what its cell held before.
        if (r.hasValue)
            m_List.SetItemTextWithColors(row, kFundValueColumn, r.value.text, r.value.colour, back);
        if (r.hasRemark)
            m_List.SetItemTextWithColors(row, kFundRemarkColumn, r.remark.text, r.remark.colour, back);
    }
    m_List.Invalidate();
    SetControlEnabled(m_Export, TRUE);
}

// Empties the value column but spares the Information text of rows 0 to 8; from row 9 on that text
// goes too.
void CViewFundamentals::ClearValues()
{
    for (int row = 0; row < kFundamentalsRows; ++row) {
        m_List.SetItemText(row, kFundValueColumn, "");
        if (row > kFundLastScoreRow) m_List.SetItemText(row, kFundRemarkColumn, "");
    }
    m_List.Invalidate();
}

LRESULT CViewFundamentals::OnFileOpened(WPARAM, LPARAM)
{
    ShowValues();
    return 0;
}

LRESULT CViewFundamentals::OnDataRetrieved(WPARAM wParam, LPARAM lParam)
{
    m_bRetrieving = FALSE;
    // A wParam of 1 brings new figures. Otherwise an lParam of 1 asks for the old ones to be
    // cleared, and any other answer leaves them on display.
    if (wParam == 1)
        ShowValues();
    else if (lParam == 1)
        ClearValues();
    UpdateButtons();
    return 0;
}

void CViewFundamentals::OnManualUpdateClick()
{
    // If the check box cannot be read, the current mode stays. Switching to automatic does not
    // itself start a request.
    m_bManual = GetCheckValue(m_Manual, m_bManual);
    if (CZEVAProgMngr* progMngr = GetProgMngr()) progMngr->SetManuallyUpdateFunData(m_bManual ? 1 : 0);
    UpdateButtons();
}

void CViewFundamentals::OnUpdateNow()
{
    // The force is needed: this button is enabled in manual mode, where RequestUpdate turns down
    // unforced calls.
    RequestUpdate(TRUE);
}

CString CViewFundamentals::ExportTitle() const
{
    const CStockAnalysis* analysis = Analysis();
    return FundamentalsExportTitle(analysis ? analysis->CompanyName : CString(), Symbol());
}

void CViewFundamentals::OnExport()
{
    CFileDialogExt dialog(FALSE, "csv", ExportTitle(), OFN_OVERWRITEPROMPT, kFundExportFilter, nullptr);
    if (dialog.DoModal() != IDOK) return;
    ExportToPath(dialog.GetPathName());
}

// Writes the list to the path in the format its extension selects. It is separate from OnExport,
// so it runs without the file dialog, though a failure still shows a message box.
BOOL CViewFundamentals::ExportToPath(const CString& path)
{
    const CString title = ExportTitle();
    // The clock is read once, so the title and the heading cannot fall on different days around
    // midnight.
    const CTime today(QxNow());
    m_ExportOptions.nFormat = GetFileTypeFromExtension(path, TRUE);
    m_ExportOptions.strTitle.Format("%s on %s", title.GetString(), today.Format("%m-%d-%y").GetString());
    m_ExportOptions.strHeading.Format("%s on %s", title.GetString(), today.Format("%b %d, %Y").GetString());
    m_ExportOptions.bOpen = m_bOpenExport;
    BOOL written = FALSE;
    try {
        written = m_List.ExportText(path, &m_ExportOptions);
    } catch (CException* e) {
        // MFC exceptions are caught by pointer and must be deleted by the handler. Written is
        // still FALSE then, so the message below appears.
        e->Delete();
    } catch (...) {
    }
    if (!written) AfxMessageBox("Failed to Export the Fundamentals", MB_OK);
    return written;
}

// Export follows the bottom right corner, the two update controls move only down, and the list
// grows both ways. The Information column takes all the extra width: 40 pixels more turn 288 into
// 328, while the other columns keep theirs.
void CViewFundamentals::ResizeControls(int nXDif, int nYDif)
{
    if (nXDif == 0 && nYDif == 0) return;
    OffsetChildWindow(this, &m_Export, nXDif, nYDif, TRUE, TRUE);
    OffsetChildWindow(this, &m_Update, 0, nYDif, FALSE, TRUE);
    OffsetChildWindow(this, &m_Manual, 0, nYDif, FALSE, TRUE);
    GrowChildWindow(this, &m_List, nXDif, nYDif, TRUE, TRUE);
    if (m_List.GetSafeHwnd())
        m_List.SetColumnWidth(kFundRemarkColumn, m_List.GetColumnWidth(kFundRemarkColumn) + nXDif);
}

BOOL CViewFundamentals::ResizeView(int nXDif, int nYDif, BOOL bRedraw)
{
    if (bRedraw) CViewsBase::Resize(nXDif, nYDif);
    ResizeControls(nXDif, nYDif);
    return TRUE;
}
