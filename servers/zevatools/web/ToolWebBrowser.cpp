/*
 * Runs a small web browser with an address box, a history and a timed refresh. Addresses from the
 * box, the buttons and the home page all go through Navigate, which queues them while the browser
 * is busy; OnDocumentComplete records the finished page and sends the next one waiting. m_History
 * runs from oldest to newest while the address box lists the newest first, so the two must change
 * together. m_nHistoryPosition marks the current page and decides which buttons are enabled. The
 * refresh timer acts only while the tool is shown, and ShowTool catches up on a refresh that fell
 * due in the meantime.
 */
#include "servers/zevatools/web/ToolWebBrowser.h"

#include <algorithm>

#include "foundation/base/SafeArray.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "interfaces/IWebBrowser.h"
#include "platform/core/WinMessages.h"
#include "platform/gui/DispatchMap.h"
#include "servers/zevatools/ZEVAToolsResource.h"
#include "servers/zevatools/web/Explorer.h"
#include "uilib/ToolBarExt.h"
#include "uilib/WindowLayout.h"

namespace {

// The tool bar sits a little outside the dialog's corner, as its flat buttons want.
constexpr int kToolBarX = -5;
constexpr int kToolBarY = -3;
constexpr int kBrowserGap = 1;

} // namespace

BEGIN_MESSAGE_MAP(CToolWebBrowser, CToolsBase)
ON_WM_TIMER()
ON_WM_DESTROY()
ON_WM_PAINT()
ON_WM_SYSCOLORCHANGE()
ON_CONTROL(CBN_EDITCHANGE, IDC_WEB_ADDRESS, &CToolWebBrowser::OnAddressEditChange)
ON_CONTROL(CBN_CLOSEUP, IDC_WEB_ADDRESS, &CToolWebBrowser::OnAddressCloseUp)
ON_MESSAGE(UM_COMBODROPSTATE, &CToolWebBrowser::OnAddressEnter)
ON_COMMAND(ID_WEB_BACK, &CToolWebBrowser::OnBack)
ON_COMMAND(ID_WEB_NEXT, &CToolWebBrowser::OnNext)
ON_COMMAND(ID_WEB_HOME, &CToolWebBrowser::OnHome)
ON_COMMAND(ID_WEB_REFRESH, &CToolWebBrowser::OnRefresh)
ON_COMMAND(ID_WEB_STOP, &CToolWebBrowser::OnStop)
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CToolWebBrowser, CToolsBase)
ON_EVENT(CToolWebBrowser, IDC_WEB_BROWSER, DISPID_WEBBROWSER_DocumentComplete, OnDocumentComplete,
         VTS_DISPATCH VTS_PVARIANT)
ON_EVENT(CToolWebBrowser, IDC_WEB_BROWSER, DISPID_WEBBROWSER_ProgressChange, OnProgressChange, VTS_I4 VTS_I4)
ON_EVENT(CToolWebBrowser, IDC_WEB_BROWSER, DISPID_WEBBROWSER_NewWindow2, OnNewWindow2,
         VTS_PDISPATCH VTS_PBOOL)
END_EVENTSINK_MAP()

CToolWebBrowser::CToolWebBrowser() : CToolsBase(IDD_TOOL_WEB_BROWSER, kWebBrowserKind, nullptr)
{
    m_bContextMenuEnabled = 0;
}

CToolWebBrowser::~CToolWebBrowser()
{
    DestroyToolBrowser(m_pBrowser);
    SafeDelete(m_pToolBar);
}

void CToolWebBrowser::DoDataExchange(CDataExchange* pDX)
{
    CToolsBase::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_WEB_ADDRESS, m_AddressBox);
    DDX_Control(pDX, IDC_WEB_PROGRESS, m_Progress);
}

int CToolWebBrowser::Create(CWnd* parent, CWnd* viewCtrl, CPortfolio* portfolio, CZEVAProgMngr* progMngr,
                            CCOMContainer* container, RECT* clientRect)
{
    // A second call changes nothing and leaves clientRect unfilled.
    if (m_bInitialized == 1) return 1;
    CRect client;
    if (CToolsBase::Create(parent, viewCtrl, portfolio, progMngr, container, &client) != 1) return 0;
    if (clientRect) *clientRect = client;
    if (progMngr) {
        // Read before the end of Create, where the flag decides whether the timer starts.
        m_bAutoRefresh = progMngr->m_bAutoRefreshWebBrowser;
        m_nRefreshInterval = progMngr->m_nAutoRefreshWebBrowserInterval;
    }
    CreateToolBar();
    CRect progress;
    m_Progress.GetWindowRect(&progress);
    ScreenToClient(&progress);
    CreateToolBrowser(m_pBrowser, this,
                      CRect(client.left, progress.bottom + kBrowserGap, client.right, client.bottom), "");
    // The controls stand where the dialog template put them; this growth fits them to the client
    // area the base class reported.
    const CSize grow = ClientGrowth(*this, client);
    ResizeTool(grow.cx, grow.cy, FALSE);
    m_bInitialized = 1;
    // Without a program manager the address is empty, and Navigate falls back to the default home
    // page.
    if (m_pBrowser) Navigate(progMngr ? progMngr->GetWebBrowserHomePage() : CString());
    if (m_bAutoRefresh == 1) ScheduleRefresh();
    return 1;
}

void CToolWebBrowser::CreateToolBar()
{
    if (!SafeNew(m_pToolBar)) return;
    // If either step fails the bar is removed and the tool works without it, which is why other
    // methods test m_pToolBar first.
    if (!m_pToolBar->CreateEx(this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOOLTIPS) ||
        !m_pToolBar->LoadToolBar(IDR_WEB_BROWSER_BAR)) {
        if (m_pToolBar->GetSafeHwnd()) m_pToolBar->DestroyWindow();
        SafeDelete(m_pToolBar);
        return;
    }
    CRect last;
    // The last button's right and bottom edges give the size of the whole bar.
    m_pToolBar->GetItemRect(m_pToolBar->GetCount() - 1, &last);
    m_pToolBar->MoveWindow(kToolBarX, kToolBarY, last.right, last.bottom, FALSE);
    // No page has been visited yet, so there is nowhere to go; UpdateHistoryButtons enables the
    // two later.
    m_pToolBar->SendMessage(TB_ENABLEBUTTON, ID_WEB_BACK, MAKELPARAM(FALSE, 0));
    m_pToolBar->SendMessage(TB_ENABLEBUTTON, ID_WEB_NEXT, MAKELPARAM(FALSE, 0));
    m_pToolBar->SetBkColor(GetScheme().Lightest);
}

void CToolWebBrowser::ResizeTool(int dx, int dy, BOOL repaint)
{
    // Create passes FALSE to fit just the tool's own controls; the base class takes part in a real
    // resize.
    if (repaint) CToolsBase::ResizeTool(dx, dy, repaint);
    if (m_pBrowser) GrowChildWindow(this, m_pBrowser, dx, dy, TRUE, TRUE);
    GrowChildWindow(this, &m_AddressBox, dx, dy, TRUE, FALSE);
    GrowChildWindow(this, &m_Progress, dx, dy, TRUE, FALSE);
}

// ---- navigation ---------------------------------------------------------------------------------------

void CToolWebBrowser::Navigate(const CString& url)
{
    if (!m_pBrowser) return;
    CString address = CString(url).Trim();
    if (address.IsEmpty()) address = CZEVAProgMngr::GetDefaultHomePage();
    // A typed address without its scheme ("www.example.com", "127.0.0.1:8080/x") is a web page.
    if (address.Find("://") < 0) address = "http://" + address;
    try {
        if (m_pBrowser->GetBusy()) {
            // Kept in order of arrival. Each completed document releases one address, so a page
            // still loading is not cut off by the next.
            m_Pending.push_back(address);
            return;
        }
        m_pBrowser->Navigate(address);
    } catch (...) {
        // A control that cannot be reached opens nothing; the tool carries on.
    }
}

void CToolWebBrowser::SetHomePage(const CString& url)
{
    if (CZEVAProgMngr* progMngr = GetProgMngr()) progMngr->SetWebBrowserHomePage(url);
}

void CToolWebBrowser::SetAutoRefresh(int autoRefresh)
{
    m_bAutoRefresh = autoRefresh;
    if (CZEVAProgMngr* progMngr = GetProgMngr()) progMngr->SetAutoRefreshWebBrowser(autoRefresh);
    // Only the value 1 turns the refresh on. The window may not exist yet, so the timer is stopped
    // only when there is a handle.
    if (autoRefresh == 1)
        ScheduleRefresh();
    else if (GetSafeHwnd())
        KillTimer(kRefreshTimer);
}

void CToolWebBrowser::SetAutoRefreshInterval(int milliseconds)
{
    m_nRefreshInterval = milliseconds;
    if (CZEVAProgMngr* progMngr = GetProgMngr()) progMngr->SetAutoRefreshWebBrowserInterval(milliseconds);
    // The timer is started even when the refresh is off; OnTimer then ignores its ticks.
    ScheduleRefresh();
}

void CToolWebBrowser::Back()
{
    // The position moves before the page has loaded. When it completes, AddToHistory finds the
    // address already known and keeps the newer pages, so Next still works.
    if (m_nHistoryPosition > 0) OpenHistoryEntry(--m_nHistoryPosition);
}

void CToolWebBrowser::Next()
{
    const int last = static_cast<int>(m_History.size()) - 1;
    // From no page the newest is shown; from any page the next newer one, never past the newest.
    const int next = m_nHistoryPosition < 0 ? last : m_nHistoryPosition + 1;
    if (next < 0) return;
    // Already at the newest page: the position is held there and nothing is loaded again.
    if (next > last) {
        m_nHistoryPosition = last;
        return;
    }
    m_nHistoryPosition = next;
    OpenHistoryEntry(next);
}

void CToolWebBrowser::Home()
{
    CZEVAProgMngr* progMngr = GetProgMngr();
    Navigate(progMngr ? progMngr->GetWebBrowserHomePage() : CString());
}

void CToolWebBrowser::OpenHistoryEntry(int position)
{
    if (position >= 0 && position < static_cast<int>(m_History.size())) Navigate(m_History[position]);
}

void CToolWebBrowser::OnRefresh()
{
    try {
        if (m_pBrowser) m_pBrowser->Refresh();
    } catch (...) {
    }
}

void CToolWebBrowser::OnStop()
{
    try {
        if (m_pBrowser) m_pBrowser->Stop();
    } catch (...) {
    }
}

// ---- the address box -------------------------------------------------------------------------------------

void CToolWebBrowser::OnAddressEditChange()
{
    // Kept because OnAddressEnter opens this text and does not read the box itself.
    m_AddressBox.GetWindowText(m_strTyped);
}

void CToolWebBrowser::OnAddressCloseUp()
{
    const int row = m_AddressBox.GetCurSel();
    if (row < 0 || row >= static_cast<int>(m_History.size())) return;
    // Rows and history run in opposite directions: with 5 pages, row 0 is the newest and stands
    // for history entry 4.
    m_nHistoryPosition = BoxRowOf(row);
    CString text;
    m_AddressBox.GetLBText(row, text);
    if (!text.IsEmpty()) Navigate(text);
}

LRESULT CToolWebBrowser::OnAddressEnter(WPARAM, LPARAM)
{
    Navigate(m_strTyped);
    return 0;
}

// Catches Enter before the dialog can treat it as its default button. The focus is usually in the
// edit field inside the combo box, so child windows of the box count too; returning TRUE ends the
// handling of the key.
BOOL CToolWebBrowser::PreTranslateMessage(MSG* pMsg)
{
    const HWND box = m_AddressBox.GetSafeHwnd();
    if (pMsg && pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN && box &&
        (pMsg->hwnd == box || ::IsChild(box, pMsg->hwnd))) {
        CString typed;
        m_AddressBox.GetWindowText(typed);
        m_strTyped = typed;
        Navigate(typed);
        return TRUE;
    }
    return CToolsBase::PreTranslateMessage(pMsg);
}

// ---- the browser's events
// -----------------------------------------------------------------------------------

void CToolWebBrowser::OnDocumentComplete(IDispatch*, VARIANT*)
{
    if (!m_pBrowser) return;
    CString current;
    try {
        current = m_pBrowser->GetLocationURL();
    } catch (...) {
        return;
    }
    // The event can come several times for one page, once for each frame. The address is that of
    // the whole page, so the repeats find it already known and add nothing.
    AddToHistory(current);
    if (!m_Pending.empty()) {
        // Taken off the queue before it is opened, since Navigate may put it back at the end if
        // the browser is busy again.
        const CString next = m_Pending.front();
        m_Pending.erase(m_Pending.begin());
        Navigate(next);
    }
}

// Keeps the list, the box and the position in step, with each address held once regardless of
// case. With pages A, B and C and the position on A, a new page D removes C and then B, leaving A
// and D with the position at 1.
void CToolWebBrowser::AddToHistory(const CString& current)
{
    const auto known = std::find_if(m_History.begin(), m_History.end(),
                                    [&](const CString& entry) { return entry.CompareNoCase(current) == 0; });
    if (known == m_History.end()) {
        // A new page after going back drops the newer pages.
        while (static_cast<int>(m_History.size()) > m_nHistoryPosition + 1) {
            m_History.pop_back();
            // The newest page is the last history entry but the first row of the box, so both lose
            // the same page.
            if (m_AddressBox.GetSafeHwnd()) m_AddressBox.DeleteString(0);
        }
        if (m_AddressBox.GetSafeHwnd()) m_AddressBox.InsertString(0, current);
        m_History.push_back(current);
        m_nHistoryPosition = static_cast<int>(m_History.size()) - 1;
    } else {
        // A known page keeps its place and the newer ones stay; only the position moves.
        m_nHistoryPosition = static_cast<int>(known - m_History.begin());
    }
    if (m_AddressBox.GetSafeHwnd()) m_AddressBox.SetCurSel(m_AddressBox.FindStringExact(-1, current));
    const int excess = static_cast<int>(m_History.size()) - kMaxHistory;
    if (excess > 0) {
        // The oldest pages go from the front of the list and from the bottom of the box. The
        // position shifts with them: with one page too many, 20 becomes 19, and it stops at 0 if
        // its own page was dropped.
        m_History.erase(m_History.begin(), m_History.begin() + excess);
        m_nHistoryPosition = std::max(m_nHistoryPosition - excess, 0);
        for (int i = 0; i < excess && m_AddressBox.GetSafeHwnd(); ++i)
            m_AddressBox.DeleteString(m_AddressBox.GetCount() - 1);
    }
    UpdateHistoryButtons();
}

void CToolWebBrowser::UpdateHistoryButtons()
{
    if (!m_pToolBar || !m_pToolBar->GetSafeHwnd()) return;
    const int count = static_cast<int>(m_History.size());
    // Back needs an older page and Next a newer one: with 3 pages and the position at 1 both are
    // enabled, at 2 only Back.
    const BOOL back = count >= 2 && m_nHistoryPosition > 0;
    const BOOL next = m_nHistoryPosition < count - 1;
    m_pToolBar->SendMessage(TB_ENABLEBUTTON, ID_WEB_BACK, MAKELPARAM(back, 0));
    m_pToolBar->SendMessage(TB_ENABLEBUTTON, ID_WEB_NEXT, MAKELPARAM(next, 0));
}

void CToolWebBrowser::OnProgressChange(LONG progress, LONG progressMax)
{
    ShowBrowserProgress(m_Progress, progress, progressMax);
}

void CToolWebBrowser::OnNewWindow2(IDispatch**, VARIANT_BOOL* cancel)
{
    CZEVAProgMngr* progMngr = GetProgMngr();
    // Only a setting of 1 blocks pop-ups; without a program manager they are not blocked.
    BlockPopupWindow(progMngr, progMngr && progMngr->m_bBlockPopups == 1, cancel);
}

// ---- automatic refresh
// -------------------------------------------------------------------------------------

void CToolWebBrowser::ScheduleRefresh()
{
    // CTimeSpan counts seconds and the interval is in milliseconds, so 90500 becomes 90 seconds
    // here while the timer keeps the full value.
    m_NextRefresh = CTime::GetCurrentTime() + CTimeSpan(m_nRefreshInterval / 1000);
    // Setting a timer under the same id replaces the running one, so repeated calls do not pile
    // up. A negative interval is raised to 0 before the cast, which would otherwise make it a huge
    // number.
    if (GetSafeHwnd()) SetTimer(kRefreshTimer, static_cast<UINT>(std::max(m_nRefreshInterval, 0)), nullptr);
}

// Callers must have checked m_pBrowser. The next time is set first, so a refresh that fails also
// waits a full interval.
void CToolWebBrowser::RefreshPage()
{
    m_NextRefresh = CTime::GetCurrentTime() + CTimeSpan(m_nRefreshInterval / 1000);
    try {
        m_pBrowser->Refresh();
    } catch (...) {
    }
}

BOOL CToolWebBrowser::ShowTool(int nCmdShow)
{
    // Ticks are ignored while the tool is hidden, so an overdue page is reloaded as the tool
    // reappears. If the time has not come yet, the page is shown as it was.
    if (m_nShown != SW_SHOW && nCmdShow == SW_SHOW && m_bAutoRefresh == 1 && m_pBrowser &&
        m_bInitialized == 1 && CTime::GetCurrentTime() > m_NextRefresh)
        RefreshPage();
    return CToolsBase::ShowTool(nCmdShow);
}

void CToolWebBrowser::OnTimer(UINT_PTR id)
{
    if (id != kRefreshTimer) {
        // Timers with other ids belong to someone else and get the default handling.
        Default();
        return;
    }
    if (m_bAutoRefresh == 1 && m_nShown == SW_SHOW && m_pBrowser) RefreshPage();
}

// ---- window
// ---------------------------------------------------------------------------------------------------

void CToolWebBrowser::OnPaint()
{
    // Widens the update area to the whole window before the default handling paints, so the order
    // matters: the default handling ends by clearing that area. The tool bar is a window of its
    // own and has to be asked separately.
    Invalidate(FALSE);
    if (m_pToolBar && m_pToolBar->GetSafeHwnd()) m_pToolBar->Invalidate();
    Default();
}

void CToolWebBrowser::OnSysColorChange()
{
    CToolsBase::OnSysColorChange();
    // The bar keeps its own copy of the colour, which has to be set again from the scheme after
    // the base class has handled the change.
    if (m_pToolBar && m_pToolBar->GetSafeHwnd()) m_pToolBar->SetBkColor(GetScheme().Lightest);
}

void CToolWebBrowser::OnDestroy()
{
    // The timer stops first so that no tick reaches a browser being taken down. The child windows
    // follow while their parent still exists, and the base class comes last.
    KillTimer(kRefreshTimer);
    DestroyToolBrowser(m_pBrowser);
    if (m_pToolBar && m_pToolBar->GetSafeHwnd()) m_pToolBar->DestroyWindow();
    SafeDelete(m_pToolBar);
    CToolsBase::OnDestroy();
}
