/*
 * Runs the life of an investment's real-time dialog, from giving it an identity to posting its
 * close message, and turns shared menu commands into posted messages, web links or shell launches.
 * A command arrives through the message map, is looked up in a constant table and is carried out
 * by RunSharedCommand. Worker threads are started here but stopped by the derived class in
 * StopWorkers, which must accept repeated calls because closing can reach it by several routes.
 * Those routes share two atomic flags: one marks closing, the other keeps the close message to a
 * single post.
 */
#include "graphs/RealTimeDlgBase.h"

#include <memory>

#include "foundation/base/CircularQueue.h"
#include "foundation/files/FileTypes.h"
#include "foundation/programs/TViewRequest.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/ProcessLaunch.h"
#include "foundation/system/ThreadPool.h"
#include "graphs/GraphsResource.h"
#include "platform/core/Messages.h"
#include "platform/core/Shell.h"
#include "platform/core/WinMessages.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/ImageList.h"
#include "platform/gui/Windows.h"
#include "platform/module/ModuleState.h"
#include "platform/module/Profile.h"
#include "portfolio/PortfolioInvestment.h"
#include "uilib/ListCtrlExt.h"
#include "uilib/WindowLayout.h"

namespace {

// Counting starts at 1, so 0 can stand for no dialog, and the atomic increment gives dialogs built
// on different threads different numbers.
std::atomic<std::uint64_t> g_nextIdentity{1};

using A = ERealTimeAction;
using P = ERealTimeParam;

constexpr int kNewsOpenedCode = 25;
constexpr int kChartLink = 6;
constexpr int kPortfolioChecksumDigits = 3;
// The tree group of the analysis tools in a view request.
constexpr DWORD kToolsGroup = 7;

// The commands every real-time dialog serves, and the three ranges and two graph commands only the
// graph dialogs serve.
constexpr TRealTimeCommand kCommands[] = {
    {ID_RT_ALWAYSONTOP, A::kTopmost, 0, P::kValue, 0, P::kValue, 0, 0, false},
    {ID_RT_BRINGMAINTOTOP, A::kPost, UM_BRINGMAINTOTOP, P::kValue, 0, P::kValue, 0, 0, false},
    {ID_RT_ADVANCEDGRAPH, A::kPost, UM_ADVGRAPHOPTION, P::kValue, 0, P::kInvestment, 0, 0, false},
    {ID_RT_TECHCHART, A::kPost, UM_ADVGRAPHOPTION, P::kValue, 1, P::kInvestment, 0, 0, false},
    {ID_RT_LASTSALE, A::kPost, UM_ADVGRAPHOPTION, P::kValue, 7, P::kInvestment, 0, 0, false},
    {ID_RT_LEVELII, A::kPost, UM_ADVGRAPHOPTION, P::kValue, 8, P::kInvestment, 0, 0, false},
    {ID_RT_MONEYFLOW, A::kPost, UM_ADVGRAPHOPTION, P::kValue, 9, P::kInvestment, 0, 0, false},
    {ID_RT_DISPLAY_ALL, A::kPost, UM_ADVGRAPHOPTION, P::kValue, 22, P::kValue, 1, 0, true},
    {ID_RT_DISPLAY_DAY, A::kPost, UM_ADVGRAPHOPTION, P::kValue, 23, P::kValue, 1, 0, true},
    {ID_RT_DISPLAY_MARKETHOURS, A::kPost, UM_ADVGRAPHOPTION, P::kValue, 24, P::kValue, 1, 0, true},
    {ID_RT_EDITALERTS, A::kPost, UM_OPENINVESTMENTEDITOR, P::kValue, 0, P::kInvestment, 0, 0, false},
    {ID_RT_EDITTRADES, A::kPost, UM_EDITTRADES, P::kValue, 0, P::kInvestment, 0, 0, false},
    {ID_RT_CLOSEALL, A::kPost, UM_CLOSEALLADVDLGS, P::kKind, 0, P::kValue, 0, 0, false},
    {ID_RT_BUY, A::kPost, UM_PLACEORDER, P::kInvestment, 0, P::kValue, 0, 0, false},
    {ID_RT_SELL, A::kPost, UM_PLACEORDER, P::kInvestment, 0, P::kValue, 1, 0, false},
    {ID_RT_SHORT, A::kPost, UM_PLACEORDER, P::kInvestment, 0, P::kValue, 2, 0, false},
    {ID_RT_COVER, A::kPost, UM_PLACEORDER, P::kInvestment, 0, P::kValue, 3, 0, false},
    {ID_RT_TOOL_CHARTING, A::kTool, 0, P::kValue, 0, P::kValue, 0, 2, false},
    {ID_RT_TOOL_AUTOCORRELATION, A::kTool, 0, P::kValue, 0, P::kValue, 0, 10, false},
    {ID_RT_TOOL_CROSSCORRELATION, A::kTool, 0, P::kValue, 0, P::kValue, 0, 11, false},
    {ID_RT_TOOL_CYCLES, A::kTool, 0, P::kValue, 0, P::kValue, 0, 13, false},
    {ID_RT_TOOL_DRAWDOWN, A::kTool, 0, P::kValue, 0, P::kValue, 0, 7, false},
    {ID_RT_TOOL_PRICEDIFFERENCE, A::kTool, 0, P::kValue, 0, P::kValue, 0, 9, false},
    {ID_RT_TOOL_PROFITLOSS, A::kTool, 0, P::kValue, 0, P::kValue, 0, 6, false},
    {ID_RT_TOOL_QUICKANALYSIS, A::kTool, 0, P::kValue, 0, P::kValue, 0, 3, false},
    {ID_RT_TOOL_STOPS, A::kTool, 0, P::kValue, 0, P::kValue, 0, 8, false},
    {ID_RT_TOOL_VOLATILITY, A::kTool, 0, P::kValue, 0, P::kValue, 0, 12, false},
    {ID_RT_LINK_ESTIMATES, A::kLink, 0, P::kValue, 0, P::kValue, 0, 0, false},
    {ID_RT_LINK_OPINION, A::kLink, 0, P::kValue, 0, P::kValue, 0, 1, false},
    {ID_RT_LINK_CHART, A::kChart, 0, P::kValue, 0, P::kValue, 0, kChartLink, false},
    {ID_RT_LINK_WEBSITE, A::kWebsite, 0, P::kValue, 0, P::kValue, 0, 0, false},
    {ID_RT_LINK_COMPETITORS, A::kLink, 0, P::kValue, 0, P::kValue, 0, 7, false},
    {ID_RT_LINK_EMAIL, A::kEmail, 0, P::kValue, 0, P::kValue, 0, 0, false},
    {ID_RT_LINK_INCOME, A::kLink, 0, P::kValue, 0, P::kValue, 0, 11, false},
    {ID_RT_LINK_INSIDERS, A::kLink, 0, P::kValue, 0, P::kValue, 0, 13, false},
    {ID_RT_LINK_STATISTICS, A::kLink, 0, P::kValue, 0, P::kValue, 0, 14, false},
    {ID_RT_LINK_HOLDERS, A::kLink, 0, P::kValue, 0, P::kValue, 0, 15, false},
    {ID_RT_LINK_MESSAGES, A::kLink, 0, P::kValue, 0, P::kValue, 0, 17, false},
    {ID_RT_LINK_NEWS, A::kNews, 0, P::kValue, 0, P::kValue, 0, 22, false},
    {ID_RT_LINK_PROFILE, A::kLink, 0, P::kValue, 0, P::kValue, 0, 23, false},
    {ID_RT_LINK_FILINGS, A::kLink, 0, P::kValue, 0, P::kValue, 0, 25, false},
    {ID_RT_PRINTGRAPH, A::kPrint, 0, P::kValue, 0, P::kValue, 0, 0, true},
    {ID_RT_SAVETOFILE, A::kSave, 0, P::kValue, 0, P::kValue, 0, 0, true},
};

} // namespace

// Scans the table in order and returns a pointer into it, so the result stays valid for the whole
// run. It ignores graphsOnly; RunSharedCommand applies that test.
const TRealTimeCommand* FindRealTimeCommand(UINT id)
{
    for (const TRealTimeCommand& c : kCommands)
        if (c.id == id) return &c;
    return nullptr;
}

CString MakeRealTimePositionKey(LPCSTR format, const CString& symbol, const CString& portfolioName)
{
    CString key;
    // An empty key switches the placement memory off: SavePlacement then stores nothing, and
    // RestoreOrShow hides the window when asked to restore.
    if (portfolioName.IsEmpty() || !format) return key;
    // The format has to take a string and then an int, in that order. The portfolio enters as a
    // short checksum, so names with equal checksums share one stored placement.
    key.Format(format, symbol.GetString(),
               static_cast<int>(GetTextHash(portfolioName, kPortfolioChecksumDigits)));
    return key;
}

BOOL CRealTimeDlgBase::s_bMenuShown = FALSE;

// The two command ranges rely on the numeric order of the resource ids. An id inside a range but
// absent from the table still counts as handled here, because OnSharedCommand returns nothing; a
// derived class that wants such an id must map it itself, as its map is searched first.
BEGIN_MESSAGE_MAP(CRealTimeDlgBase, CQXDialog)
ON_WM_SIZING()
ON_WM_WINDOWPOSCHANGED()
ON_WM_DESTROY()
ON_MESSAGE(WM_DRAWITEM, &CRealTimeDlgBase::OnDrawItem)
ON_COMMAND_RANGE(ID_RT_EDITALERTS, ID_RT_EDITTRADES, &CRealTimeDlgBase::OnSharedCommand)
ON_COMMAND_RANGE(ID_RT_PRINTGRAPH, ID_RT_SHORT, &CRealTimeDlgBase::OnSharedCommand)
END_MESSAGE_MAP()

CRealTimeDlgBase::CRealTimeDlgBase(int kind, const CString& name, const CString& title, UINT templateId,
                                   UINT closeMessage, CZEVAProgMngr* programManager,
                                   CZEVAPortfolioInvestment* investment, CWnd* parent, int minWidth,
                                   int minHeight)
    : CQXDialog(name, templateId, parent, programManager, 0), m_nIdentity(g_nextIdentity.fetch_add(1)),
      m_nKind(kind), m_strTitle(title), m_pParent(parent), m_pProgMngr(programManager),
      m_pInvestment(investment), m_strSymbol(investment ? investment->GetSymbol() : CString()),
      m_nCloseMessage(closeMessage), m_nMinWidth(minWidth), m_nMinHeight(minHeight)
{}

CRealTimeDlgBase::~CRealTimeDlgBase() = default;

std::uint64_t CRealTimeDlgBase::InvestmentHandle() const
{
    return m_pInvestment ? m_pInvestment->GetHandle() : 0;
}

// The queue is activated before the thread exists, so a worker that tests it at once finds it
// active. The caller has to keep the returned pointer and pass it to JoinWorker, which frees it.
CWinThread* CRealTimeDlgBase::StartWorker(CCircularQueue& queue, AFX_THREADPROC proc)
{
    queue.SetActive(TRUE);
    CWinThread* worker = BeginThreadWithAffinity(proc, this, THREAD_PRIORITY_NORMAL, TRUE);
    if (!worker) {
        queue.SetActive(FALSE);
        return nullptr;
    }
    // The thread is still suspended here. With auto-delete left on, a worker that ended quickly
    // would free its own object, and JoinWorker would then wait on and delete a dangling pointer.
    worker->m_bAutoDelete = FALSE;
    ResumeThreadObject(worker);
    return worker;
}

// Has to be called from the destructor of a class that implements StopWorkers: by the time this
// class's own destructor runs, that virtual call would resolve to the pure one. The workers end
// before the window goes, since they may still be sending messages to it.
void CRealTimeDlgBase::CloseOnDestruction()
{
    m_bClosing = TRUE;
    StopWorkers(TRUE);
    if (::IsWindow(m_hWnd)) DestroyWindow();
    NotifyClosed();
}

void CRealTimeDlgBase::JoinWorker(CWinThread*& worker)
{
    if (!worker) return;
    const HANDLE thread = worker->m_hThread;
    // A plain blocking wait could deadlock: a worker inside SendMessage to one of this thread's
    // windows cannot end until this thread serves the message. There is no time limit, so the
    // worker must notice that it was told to stop.
    WaitServingSentMessages([thread] { return WaitForSingleObject(thread, 0) == WAIT_OBJECT_0; }, 5,
                            INFINITE);
    delete worker;
    // The caller's own pointer is cleared through the reference, so a second join returns at once.
    worker = nullptr;
}

std::unique_ptr<CImageList> CRealTimeDlgBase::MakeMaskedImageList(UINT bitmapId, int width, int height)
{
    auto list = std::make_unique<CImageList>();
    if (!list->Create(width, height, ILC_COLOR24 | ILC_MASK, 0, 1)) return nullptr;
    CBitmap bitmap;
    bitmap.Attach(::LoadBitmap(AfxFindResourceHandle(), MAKEINTRESOURCE(bitmapId)));
    // Add copies the pixels into the list and turns the magenta ones into the mask, so the bitmap
    // can be deleted right after. A bitmap that failed to load takes the same -1 path as a failed
    // Add.
    const int added = bitmap.GetSafeHandle() ? list->Add(&bitmap, RGB(255, 0, 255)) : -1;
    bitmap.DeleteObject();
    if (added == -1) return nullptr;
    return list;
}

void CRealTimeDlgBase::BindListControl(CListCtrlExt& list, int id)
{
    // A list object can be attached to one window at a time, so a repeated call must stop here
    // instead of subclassing again.
    if (list.GetSafeHwnd()) return;
    if (HWND control = ::GetDlgItem(m_hWnd, id)) list.SubclassWindow(control);
}

void CRealTimeDlgBase::ApplyRealTimeCaption()
{
    SetCaptionButtonHeightRatio(0.5);
    SetCloseButtonWidth(32);
    SetCaptionButtonWidth(19);
}

// Posts rather than sends, so the caller goes on before the parent has acted. OpenTool depends on
// the result to know whether the parent took over its request.
BOOL CRealTimeDlgBase::PostToParent(UINT message, WPARAM wParam, LPARAM lParam) const
{
    if (!m_pParent || !::IsWindow(m_pParent->GetSafeHwnd())) return FALSE;
    return ::PostMessage(m_pParent->GetSafeHwnd(), message, wParam, lParam);
}

void CRealTimeDlgBase::NotifyClosed()
{
    // The exchange tests and sets in one step, so OnCancel, OnDestroy and CloseOnDestruction can
    // all call this and the parent still gets one message.
    if (m_bCloseNotified.exchange(TRUE)) return;
    PostToParent(m_nCloseMessage, static_cast<WPARAM>(m_nIdentity), 0);
}

void CRealTimeDlgBase::CreationFailed()
{
    m_bClosing = TRUE;
    NotifyClosed();
}

void CRealTimeDlgBase::BuildPositionKey(LPCSTR format)
{
    m_strPositionKey =
        MakeRealTimePositionKey(format, m_strSymbol, GetProfileString("Open", "PortfolioName", ""));
}

void CRealTimeDlgBase::SavePlacement()
{
    // Position changes that arrive before BuildPositionKey has run find an empty key and store
    // nothing, so the moves made while the window is being created do not overwrite the remembered
    // placement.
    if (!m_strPositionKey.IsEmpty() && ::IsWindow(m_hWnd))
        SaveWindowPlacement(this, m_strPositionKey, kPlacementSection);
}

void CRealTimeDlgBase::RestoreOrShow(int placementFlag)
{
    if (placementFlag != 1) {
        ShowWindow(SW_SHOW);
        return;
    }
    if (m_strPositionKey.IsEmpty()) {
        ShowWindow(SW_HIDE);
        return;
    }
    CRect rect;
    GetWindowRect(&rect);
    RestoreWindowPlacement(this, m_strPositionKey, rect, kPlacementSection, -1);
}

void CRealTimeDlgBase::RecordInitialClientSize()
{
    CRect client;
    GetClientRect(&client);
    m_nInitialClientWidth = client.Width();
    m_nInitialClientHeight = client.Height();
    m_nClientWidth = m_nInitialClientWidth;
    m_nClientHeight = m_nInitialClientHeight;
    // Until this is set FollowClientSize ignores size changes, because it would otherwise measure
    // them from 0 x 0 and grow the child by the whole client area.
    m_bSizeRecorded = TRUE;
}

// Works with differences, not absolute sizes. If the last followed size is 400 x 300 and the new
// one 450 x 280, the child is grown by dx = 50 and dy = -20. Minimising leaves the stored 400 x
// 300 alone, so restoring to that size gives a difference of zero and moves nothing.
BOOL CRealTimeDlgBase::FollowClientSize(CWnd& child, int cx, int cy)
{
    if (!m_bSizeRecorded || (cx == 0 && cy == 0) || !child.GetSafeHwnd()) return FALSE;
    const int dx = cx - m_nClientWidth, dy = cy - m_nClientHeight;
    if (dx == 0 && dy == 0) return FALSE;
    // Stored before the child is moved, so a nested call with the same size finds no difference.
    m_nClientWidth = cx;
    m_nClientHeight = cy;
    GrowChildWindow(this, &child, dx, dy, TRUE, TRUE);
    return TRUE;
}

int CRealTimeDlgBase::OnlineBrokerage() const
{
    return m_pProgMngr ? m_pProgMngr->m_nOnlineBrokerage : 0;
}

int CRealTimeDlgBase::DataFeedPriceFormat() const
{
    return m_pProgMngr ? m_pProgMngr->m_bUseDataFeedPriceFormat : 1;
}

// The order matters: the closing flag goes up first, the workers are joined while the window they
// send messages to still exists, and the placement is read from the window before it is destroyed.
BOOL CRealTimeDlgBase::DestroyWindow()
{
    m_bClosing = TRUE;
    StopWorkers(TRUE);
    SavePlacement();
    return CQXDialog::DestroyWindow();
}

void CRealTimeDlgBase::OnCancel()
{
    m_bClosing = TRUE;
    StopWorkers(TRUE);
    // For a modeless dialog this merely hides the window, so DestroyWindow has to follow. The
    // object must outlive that call, because NotifyClosed still reads its members; a derived class
    // must not delete itself while its window is being destroyed.
    CDialog::OnCancel();
    DestroyWindow();
    NotifyClosed();
}

void CRealTimeDlgBase::OnDestroy()
{
    m_bClosing = TRUE;
    // The window can also be destroyed from outside, for instance along with its parent, without
    // DestroyWindow of this class having run. The workers are therefore told to stop here, without
    // waiting; joining them is left to the paths that pass TRUE.
    StopWorkers(FALSE);
    CQXDialog::OnDestroy();
    NotifyClosed();
}

void CRealTimeDlgBase::OnSizing(UINT side, LPRECT rect)
{
    // Only -1 in both fields means no minimum.
    if (m_nMinWidth == -1 && m_nMinHeight == -1) return;
    ClampSizingRect(side, rect, m_nMinWidth, m_nMinHeight, -1, -1);
}

void CRealTimeDlgBase::OnWindowPosChanged(WINDOWPOS* pos)
{
    // The default handling of this message is what sends WM_SIZE and WM_MOVE. Without it the size
    // handlers would not run and a hosted child would stop following the dialog.
    Default();
    (void)pos;
    SavePlacement();
}

LRESULT CRealTimeDlgBase::OnDrawItem(WPARAM, LPARAM lParam)
{
    auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
    // Owner-drawn menu items are painted by the window that owns the menu, so they are handled
    // here; other owner-drawn items go on to the default handling.
    if (dis && dis->CtlType == ODT_MENU) return CMenuExt::DrawMenuItem(dis) ? TRUE : FALSE;
    return Default();
}

void CRealTimeDlgBase::OnSharedCommand(UINT id)
{
    RunSharedCommand(id);
}

// TRUE means that the dialog serves the id, not that the action succeeded: a post without a parent
// window or a missing mail address still returns TRUE.
BOOL CRealTimeDlgBase::RunSharedCommand(UINT id)
{
    const TRealTimeCommand* c = FindRealTimeCommand(id);
    if (!c || (c->graphsOnly && !m_bGraphCommands)) return FALSE;
    // Fills a message parameter from the source named in the table. For ID_RT_SELL, wParam becomes
    // the investment's handle and lParam stays 1; for ID_RT_TECHCHART, wParam stays 1 and lParam
    // becomes the handle. The kind is widened as a signed number first, so a negative kind keeps
    // its sign.
    const auto param = [this](ERealTimeParam from, std::uint64_t value) -> std::uint64_t {
        switch (from) {
        case ERealTimeParam::kInvestment: return InvestmentHandle();
        case ERealTimeParam::kKind: return static_cast<std::uint64_t>(static_cast<std::int64_t>(m_nKind));
        default: return value;
        }
    };
    switch (c->action) {
    case A::kTopmost:
        // PrepareSharedMenu reads this flag for the check mark, so it has to change together with
        // the window's real state.
        m_bAlwaysOnTop = !m_bAlwaysOnTop;
        ::SetWindowPos(m_hWnd, m_bAlwaysOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        break;
    case A::kPost:
        PostToParent(c->message, static_cast<WPARAM>(param(c->wFrom, c->wValue)),
                     static_cast<LPARAM>(param(c->lFrom, static_cast<std::uint64_t>(c->lValue))));
        break;
    case A::kTool: OpenTool(c->number); break;
    case A::kLink: OpenWebLink(c->number); break;
    case A::kNews:
        OpenWebLink(c->number);
        PostToParent(UM_ADVGRAPHOPTION, kNewsOpenedCode, static_cast<LPARAM>(InvestmentHandle()));
        break;
    case A::kChart: {
        // Builds the query by hand instead of calling OpenWebLink, so the program manager's
        // foreign link setting is not applied to the chart link.
        TWebLinkQuery query;
        ResetWebLinkQuery(&query);
        query.m_strSymbol = m_strSymbol;
        SetWebLinkQueryLink(&query, c->number, 1);
        OpenLinkQuery(query);
        break;
    }
    case A::kWebsite:
    case A::kEmail: {
        CString address;
        if (m_pInvestment) {
            // The text is copied under the investment's lock, and the lock is released at the end
            // of this block, so it is not held while a browser or mail program starts.
            CSingleLock lock(&m_pInvestment->Lock, TRUE);
            address =
                c->action == A::kWebsite ? m_pInvestment->Contact.Website : m_pInvestment->Contact.EMail;
        }
        address.Trim();
        if (address.IsEmpty()) break;
        // The addresses come from a downloaded profile: only a web address, or a plain mail address.
        if (c->action == A::kWebsite) {
            if (IsWebAddress(address)) LaunchAddress(address, FALSE);
        } else if (IsPlainMailAddress(address)) {
            LaunchAddress("mailto:" + address, TRUE);
        }
        break;
    }
    case A::kPrint: OnPrintGraph(); break;
    case A::kSave: OnSaveGraph(); break;
    }
    return TRUE;
}

void CRealTimeDlgBase::OpenTool(int n)
{
    auto request = std::make_unique<TViewRequest>();
    // The tool number goes into the high word and the group into the low word: tool 2 gives 2 *
    // 65536 + 7 = 131079.
    request->dwView = static_cast<DWORD>(n) * 65536u + kToolsGroup;
    request->Text = m_strSymbol;
    // The receiver owns a request it was given; one that could not be posted is ours to free.
    if (PostToParent(UM_SHOWVIEWREQUEST, reinterpret_cast<WPARAM>(request.get()),
                     static_cast<LPARAM>(InvestmentHandle())))
        request.release();
    // Posted after the request, so the parent handles the view first and then comes to the top.
    PostToParent(UM_BRINGMAINTOTOP, 0, 0);
}

void CRealTimeDlgBase::OpenWebLink(int n)
{
    TWebLinkQuery query;
    SetWebLinkQuery(&query, m_strSymbol, n, 1);
    query.m_nFlag = m_pProgMngr ? m_pProgMngr->m_nForeignLinksResolution : 1;
    OpenLinkQuery(query);
}

void CRealTimeDlgBase::OpenLinkQuery(TWebLinkQuery& query)
{
    m_WebLinks.GetLinkURL(query);
}

void CRealTimeDlgBase::LaunchAddress(const CString& address, BOOL mail)
{
    if (mail)
        ShellExecute(nullptr, "open", address, nullptr, nullptr, SW_SHOWNORMAL);
    else
        OpenWebPage(address);
}

void CRealTimeDlgBase::PrepareSharedMenu(CMenuExt& popup) const
{
    popup.RemoveMenu(ID_RT_LEVELIIGRAPH, MF_BYCOMMAND);
    // The check mark is only ever set, not cleared, which works because TrackContextMenu loads a
    // fresh menu for each opening.
    if (m_bAlwaysOnTop) ::CheckMenuItem(popup.GetSafeHmenu(), ID_RT_ALWAYSONTOP, MF_BYCOMMAND | MF_CHECKED);
}

BOOL CRealTimeDlgBase::TrackContextMenu(CPoint point, const std::function<void(CMenuExt& popup)>& prepare)
{
    if (!m_bContextMenu || m_nContextMenuId <= 0 || !m_bCreated) return FALSE;
    ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
    ::ReleaseCapture();
    // A context menu opened from the keyboard reports the point (-1, -1). It is placed just inside
    // the client area instead: with the client origin at screen position (200, 150), the menu
    // opens at (205, 155).
    if (point.x == -1 && point.y == -1) {
        point = CPoint(0, 0);
        ClientToScreen(&point);
        point.Offset(kKeyboardMenuOffset, kKeyboardMenuOffset);
    }
    InitMenuStyle(&m_MenuStyle);
    CMenuExt menu(&m_MenuStyle, TRUE);
    if (!menu.LoadMenu(static_cast<UINT>(m_nContextMenuId))) return FALSE;
    CMenuExt* popup = menu.GetSubMenu(0);
    if (!popup) return FALSE;
    PrepareSharedMenu(*popup);
    // Runs after the shared adjustments, so a dialog can override them for its own popup.
    if (prepare) prepare(*popup);
    // Stays TRUE after the menu has closed, until SetMenuShown(FALSE) is called.
    s_bMenuShown = TRUE;
    m_pTrackedMenu = popup;
    ::TrackPopupMenu(popup->GetSafeHmenu(), TPM_RIGHTBUTTON, point.x, point.y, 0, m_hWnd, nullptr);
    // The popup belongs to the local menu object, so the pointer has to be cleared before that
    // object is destroyed on return. The chosen command reaches this window as a WM_COMMAND
    // message, not as a result of the call.
    m_pTrackedMenu = nullptr;
    return TRUE;
}
