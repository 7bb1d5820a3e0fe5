/*
 * Shows the forum's pages in a browser control below a progress bar. Create builds the dialog and
 * the browser, stores how much the controls have to grow and posts a message to itself; OnLayOut
 * then applies that growth once the dialog has been placed. The browser's events keep the current
 * address and the progress bar up to date. Calls into the browser may throw, so they are wrapped
 * and a failure leaves the tool running.
 */
#include "servers/zevatools/web/ToolForum.h"

#include "foundation/net/ServiceHosts.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "interfaces/IWebBrowser.h"
#include "platform/gui/DispatchMap.h"
#include "servers/zevatools/ZEVAToolsResource.h"
#include "servers/zevatools/web/Explorer.h"
#include "uilib/WindowLayout.h"

namespace {

// Posted to itself once the dialog is placed: the layout runs after the placement settled.
constexpr UINT kLayOutMessage = WM_APP + 0x3710;
constexpr int kForumBrowserGap = 1;

} // namespace

CString GetMakerForumAddress()
{
    const CString host = GetServiceHost(HOST_MAKER);
    return host.IsEmpty() ? CString() : host + "/forum/";
}

BEGIN_MESSAGE_MAP(CToolForum, CToolsBase)
ON_MESSAGE(kLayOutMessage, &CToolForum::OnLayOut)
ON_WM_DESTROY()
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CToolForum, CToolsBase)
ON_EVENT(CToolForum, IDC_WEB_BROWSER, DISPID_WEBBROWSER_DocumentComplete, OnDocumentComplete,
         VTS_DISPATCH VTS_PVARIANT)
ON_EVENT(CToolForum, IDC_WEB_BROWSER, DISPID_WEBBROWSER_ProgressChange, OnProgressChange, VTS_I4 VTS_I4)
ON_EVENT(CToolForum, IDC_WEB_BROWSER, DISPID_WEBBROWSER_NewWindow2, OnNewWindow2, VTS_PDISPATCH VTS_PBOOL)
END_EVENTSINK_MAP()

CToolForum::CToolForum() : CToolsBase(IDD_TOOL_FORUM, kForumKind, nullptr)
{
    m_bContextMenuEnabled = 0;
}

CToolForum::~CToolForum()
{
    DestroyToolBrowser(m_pBrowser);
}

void CToolForum::DoDataExchange(CDataExchange* pDX)
{
    CToolsBase::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_WEB_PROGRESS, m_Progress);
}

int CToolForum::Create(CWnd* parent, CWnd* viewCtrl, CPortfolio* portfolio, CZEVAProgMngr* progMngr,
                       CCOMContainer* container, RECT* clientRect)
{
    // A second call changes nothing and leaves clientRect unfilled.
    if (m_bInitialized == 1) return 1;
    CRect client;
    if (CToolsBase::Create(parent, viewCtrl, portfolio, progMngr, container, &client) != 1) return 0;
    if (clientRect) *clientRect = client;
    CRect progress;
    m_Progress.GetWindowRect(&progress);
    ScreenToClient(&progress);
    const CString forum = GetMakerForumAddress();
    // Without a forum address the browser is still created, with the notice as its text, and no
    // page is opened.
    CreateToolBrowser(m_pBrowser, this,
                      CRect(client.left, progress.bottom + kForumBrowserGap, client.right, client.bottom),
                      forum.IsEmpty() ? kNoForumText : "");
    m_PendingGrow = ClientGrowth(*this, client);
    PostMessage(kLayOutMessage);
    if (m_pBrowser && !forum.IsEmpty()) ForumNavigate(forum);
    m_bInitialized = 1;
    return 1;
}

LRESULT CToolForum::OnLayOut(WPARAM, LPARAM)
{
    // Taken and cleared first: growth is relative, so a repeated message must add nothing.
    const CSize grow = m_PendingGrow;
    m_PendingGrow = CSize(0, 0);
    ResizeTool(grow.cx, grow.cy, FALSE);
    return 0;
}

void CToolForum::ResizeTool(int dx, int dy, BOOL repaint)
{
    // The layout call from OnLayOut passes FALSE and moves just the tool's own controls; the base
    // class takes part in a real resize.
    if (repaint) CToolsBase::ResizeTool(dx, dy, repaint);
    GrowChildWindow(this, &m_Progress, dx, dy, TRUE, FALSE);
    if (!m_pBrowser || !m_pBrowser->GetSafeHwnd()) return;
    GrowChildWindow(this, m_pBrowser, dx, dy, TRUE, TRUE);
    m_pBrowser->Invalidate();
    m_pBrowser->UpdateWindow();
}

void CToolForum::ForumNavigate(const CString& url)
{
    if (!m_pBrowser) return;
    // Works on a copy, since the caller's string is const.
    CString address = CString(url).Trim();
    if (address.IsEmpty()) address = GetMakerForumAddress();
    if (address.IsEmpty()) return;
    try {
        m_pBrowser->Navigate(address);
    } catch (...) {
        // A control that cannot be reached opens nothing.
    }
}

BOOL CToolForum::ShowTool(int nCmdShow)
{
    // Refreshes on the change from hidden to shown, not when the tool is already visible.
    if (m_nShown != SW_SHOW && nCmdShow == SW_SHOW && m_pBrowser && m_bInitialized == 1) {
        try {
            m_pBrowser->Refresh();
        } catch (...) {
        }
    }
    return CToolsBase::ShowTool(nCmdShow);
}

void CToolForum::OnDocumentComplete(IDispatch*, VARIANT*)
{
    try {
        // Asks the browser for its address, because the event's own arguments are not used.
        if (m_pBrowser) m_strCurrent = m_pBrowser->GetLocationURL();
    } catch (...) {
    }
}

void CToolForum::OnProgressChange(LONG progress, LONG progressMax)
{
    ShowBrowserProgress(m_Progress, progress, progressMax);
}

void CToolForum::OnNewWindow2(IDispatch**, VARIANT_BOOL* cancel)
{
    CZEVAProgMngr* progMngr = GetProgMngr();
    BlockPopupWindow(progMngr, progMngr && progMngr->m_bBlockPopups != 0, cancel);
}

void CToolForum::OnDestroy()
{
    // The browser goes while its parent window still exists. The destructor makes the same call
    // for a dialog that never received WM_DESTROY.
    DestroyToolBrowser(m_pBrowser);
    CToolsBase::OnDestroy();
}
