/*
 * Gives an analysis view its window, its size tracking and its way to close. CreateDialogWindow
 * stores the host's pointers, creates the dialog, fits it to the view area and registers it. After
 * that a docked view learns of a new size through CheckViewAreaSize and a floating one through
 * OnSize, and both pass the change in pixels to OnViewAreaResized. While the busy flag is set,
 * OnSize passes nothing on and OnClose waits. The request queue has a lock of its own, so a worker
 * can use it from its thread.
 */
#include "servers/zevaadvviews/AdvViewsBase.h"

#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/COMContainer.h"
#include "interfaces/ITickerbook.h"
#include "platform/core/Bstr.h"
#include "platform/core/Messages.h"
#include "platform/core/WinMessages.h"
#include "platform/gui/ImageList.h"
#include "portfolio/PortfolioInvestment.h"
#include "servers/zevaadvviews/ZEVAAdvViewsModule.h"
#include "uilib/WindowLayout.h"

namespace {

constexpr int kRefitHeight = 10000;
constexpr DWORD kBusyWaitStepMs = 100;

// The position is the type number, so a new name goes at the end or the numbers of those after it
// shift.
const char* const kAdvViewClassNames[] = {
    "CZEVAAdvViewsImp",
    "CViewPredictionGraph",
    "CViewErrorCorrelation",
    "CViewVisualNet",
    "CViewEvaluateInputs",
    "CViewInputPeriodHistogram",
    "CViewPredictionPeriodHistogram",
    "CViewEpochsHistogram",
    "CViewNetsWeightsHistogram",
    "CView2DNetsWeights",
    "CView3DNetsWeights",
    "CViewSolutionExporter",
};

} // namespace

const char* GetAdvViewClassName(int typeNumber)
{
    // With 12 names, 11 gives "CViewSolutionExporter", while -1 and 12 give the fallback.
    constexpr int count = static_cast<int>(std::size(kAdvViewClassNames));
    return typeNumber >= 0 && typeNumber < count ? kAdvViewClassNames[typeNumber] : "Unknown ZEVAAdvView";
}

BEGIN_MESSAGE_MAP(CAdvViewsBase, CQXDynamicDialog)
ON_WM_SIZE()
ON_WM_GETMINMAXINFO()
ON_WM_WINDOWPOSCHANGED()
ON_WM_MOUSEMOVE()
ON_WM_CLOSE()
ON_WM_DESTROY()
ON_MESSAGE(UM_FILEINITIALIZED, &CAdvViewsBase::OnFileInitialized)
ON_MESSAGE(UM_FILECLEARED, &CAdvViewsBase::OnFileCleared)
ON_COMMAND(ID_ADVVIEW_PRINT_GRAPH, &CAdvViewsBase::OnPrintGraph)
ON_COMMAND(ID_ADVVIEW_SAVE_TO_FILE, &CAdvViewsBase::OnSaveToFile)
END_MESSAGE_MAP()

CAdvViewsBase::CAdvViewsBase(int typeNumber, UINT templateId, int group, int index, int minWidth,
                             int minHeight, CWnd* parent)
    : CQXDynamicDialog(GetAdvViewClassName(typeNumber), templateId, parent), m_nTypeNumber(typeNumber),
      m_nViewTemplateId(templateId), m_nGroup(group), m_nIndex(index), m_nMinWidth(minWidth),
      m_nMinHeight(minHeight)
{}

CAdvViewsBase::~CAdvViewsBase()
{
    // Destroying the window here runs OnDestroy while the members it uses still exist.
    if (GetSafeHwnd()) DestroyWindow();
}

DWORD CAdvViewsBase::GetViewId() const
{
    return AdvViewId(static_cast<WORD>(m_nGroup), static_cast<WORD>(m_nIndex));
}

void CAdvViewsBase::SetMaximumSize(int width, int height)
{
    m_nMaxWidth = width;
    m_nMaxHeight = height;
}

// ---- creation -----------------------------------------------------------------------------------------

BOOL CAdvViewsBase::CreateView(const TAdvViewArgs& args)
{
    if (!CreateDialogWindow(args.parent, args.viewArea, args.container, args.progMngr, nullptr)) return FALSE;
    // Set only after the window is complete: OnSize hands this flag to OnViewAreaResized, so sizes
    // that arrive during creation are passed on with 0.
    m_bViewCreated.store(1);
    return TRUE;
}

BOOL CAdvViewsBase::CreateDialogWindow(CWnd* parent, CWnd* viewArea, CCOMContainer* container,
                                       CZEVAProgMngr* progMngr, RECT* clientRectOut)
{
    m_pViewArea = viewArea;
    m_pOwner = parent;
    m_pCOMContainer = container;
    m_pProgMngr = progMngr;
    // The pointers above are stored before this test, so a second call on an existing window still
    // updates them, and before Create, whose messages already reach the handlers that read them.
    if (GetSafeHwnd()) return TRUE;
    if (!Create(m_nViewTemplateId, parent)) return FALSE;
    CRect client;
    GetClientRect(&client);
    // This size is the base from which the later changes, dx and dy, are counted.
    m_nCurrentWidth = client.Width();
    m_nCurrentHeight = client.Height();
    if (clientRectOut) *clientRectOut = client;
    FitToViewArea();
    if (m_pProgMngr) m_bRegistered = m_pProgMngr->RegisterWindow(this, m_strDialogName);
    QueryInvestment();
    return TRUE;
}

void CAdvViewsBase::QueryInvestment()
{
    m_hInvestment = QueryOpenInvestment(m_pProgMngr);
    m_bInvestmentFormat = m_hInvestment != 0 && m_pProgMngr && m_pProgMngr->m_bUseDataFeedPriceFormat == 1;
}

void CAdvViewsBase::PlaceFloating(LPCSTR placementEntry, int defaultWidth, int defaultHeight, UINT iconId,
                                  const CString& title)
{
    if (IsDocked() || !GetSafeHwnd()) return;
    // OnDestroy stores the placement under this same entry; with an empty entry it is neither
    // restored nor stored.
    m_strPlacementEntry = placementEntry ? placementEntry : "";
    if (!m_strPlacementEntry.IsEmpty())
        RestoreWindowPlacement(this, m_strPlacementEntry, CRect(0, 0, defaultWidth, defaultHeight),
                               kAdvViewsSettings, SW_SHOW);
    if (iconId != 0)
        if (HICON icon = ::LoadIcon(AfxFindResourceHandle(), MAKEINTRESOURCE(iconId)))
            SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    SetTitle(title);
}

// ---- caption, showing, sizing ---------------------------------------------------------------------------

void CAdvViewsBase::SetTitle(const CString& title)
{
    if (!GetSafeHwnd()) return;
    const CString symbol = m_pCOMContainer ? m_pCOMContainer->GetSymbol() : CString();
    CString name;
    if (ITickerbook* book = m_pCOMContainer ? m_pCOMContainer->m_pTickerbook : nullptr) {
        // The caller owns the returned string, so it is freed even when the call failed or the
        // name is not used; SysFreeString accepts null.
        BSTR text = nullptr;
        if (SUCCEEDED(book->get_SecuritysName(&text)) && text) name = text;
        SysFreeString(text);
    }
    SetWindowText(name.IsEmpty() ? symbol + "'s " + title : symbol + ", " + name + "'s " + title);
}

BOOL CAdvViewsBase::ShowView(int nCmdShow)
{
    // Remembered even when there is no window yet, so that GetLastShowCommand can still report it.
    m_nLastShowCmd = nCmdShow;
    if (!GetSafeHwnd()) return FALSE;
    ShowWindow(nCmdShow);
    return TRUE;
}

void CAdvViewsBase::FitToViewArea()
{
    if (!GetSafeHwnd() || !m_pViewArea || !m_pViewArea->GetSafeHwnd()) return;
    CRect area;
    m_pViewArea->GetWindowRect(&area);
    if (IsDocked()) {
        if (!m_pOwner || !m_pOwner->GetSafeHwnd()) return;
        // A docked view is a child, and SetWindowPos places a child in its parent's client
        // coordinates, not the screen's.
        m_pOwner->ScreenToClient(&area);
    } else {
        CRect window, client;
        GetWindowRect(&window);
        GetClientRect(&client);
        // SetWindowPos takes the outer height. A window 330 high with a client height of 300 gets
        // 30 added, so its client area becomes as high as the view area.
        area.bottom += window.Height() - client.Height();
    }
    SetWindowPos(nullptr, area.left, area.top, area.Width(), area.Height(), SWP_NOZORDER | SWP_NOCOPYBITS);
}

BOOL CAdvViewsBase::CheckViewAreaSize()
{
    if (!m_bSizeTracking || !m_pViewArea || !m_pViewArea->GetSafeHwnd()) return FALSE;
    CRect area;
    m_pViewArea->GetWindowRect(&area);
    // An empty area is no size to draw in, so it is ignored and the last real size stays as the
    // base for the next change.
    if (area.IsRectEmpty() || (area.Width() == m_nCurrentWidth && area.Height() == m_nCurrentHeight))
        return FALSE;
    // Going from 400 x 300 to 450 x 280 gives dx 50 and dy -20. The new size is stored before the
    // call, so a nested check finds no change.
    const int dx = area.Width() - m_nCurrentWidth, dy = area.Height() - m_nCurrentHeight;
    m_nCurrentWidth = area.Width();
    m_nCurrentHeight = area.Height();
    OnViewAreaResized(dx, dy, 0);
    return TRUE;
}

void CAdvViewsBase::OnViewAreaResized(int, int, int) {}

BOOL CAdvViewsBase::ResizeBy(CSize& delta)
{
    if (!m_pOwner) return FALSE;
    if (delta.cy == kRefitHeight) {
        FitToViewArea();
        delta.cy = 0;
        return TRUE;
    }
    GrowChildWindow(IsDocked() ? m_pOwner : nullptr, this, delta.cx, delta.cy, TRUE, TRUE);
    return TRUE;
}

void CAdvViewsBase::OnSize(UINT nType, int cx, int cy)
{
    CQXDynamicDialog::OnSize(nType, cx, cy);
    // Docked views get their size changes from CheckViewAreaSize instead; handling them here too
    // would count them twice.
    if (IsDocked()) return;
    // While the worker is busy the stored size is left as it was, so the next size message handled
    // after that carries the whole change since then.
    if (IsBusy()) {
        if (nType == SIZE_RESTORED && m_bMaximized) {
            // Cleared first, because SetWindowPos sends another WM_SIZE, which must not enter this
            // branch again.
            m_bMaximized = FALSE;
            CRect window, client;
            GetWindowRect(&window);
            GetClientRect(&client);
            // The saved size is a client size, so the frame is added: 400 saved, with a window 416
            // wide around a client of 400, asks for 416.
            SetWindowPos(nullptr, 0, 0, m_nSavedWidth + window.Width() - client.Width(),
                         m_nSavedHeight + window.Height() - client.Height(),
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW);
        }
        return;
    }
    if (nType == SIZE_MAXIMIZED && !m_bMaximized) {
        // The size is saved before the block below overwrites it with the maximized one.
        m_bMaximized = TRUE;
        m_nSavedWidth = m_nCurrentWidth;
        m_nSavedHeight = m_nCurrentHeight;
    }
    // Minimizing reports 0 x 0, which is not passed on as a size change.
    if (m_bSizeTracking && (cx != 0 || cy != 0) && (cx != m_nCurrentWidth || cy != m_nCurrentHeight)) {
        const int dx = cx - m_nCurrentWidth, dy = cy - m_nCurrentHeight;
        m_nCurrentWidth = cx;
        m_nCurrentHeight = cy;
        OnViewAreaResized(dx, dy, m_bViewCreated.load());
    }
}

void CAdvViewsBase::OnGetMinMaxInfo(MINMAXINFO* lpMMI)
{
    // The layer's default fills in the system's limits, so it comes first.
    CQXDynamicDialog::OnGetMinMaxInfo(lpMMI);
    lpMMI->ptMinTrackSize.x = m_nMinWidth;
    lpMMI->ptMinTrackSize.y = m_nMinHeight;
    // A maximum of 0 or less sets no limit of its own, and a maximum below the minimum is raised
    // to it: minimum 300 and maximum 200 give 300.
    if (m_nMaxWidth > 0) lpMMI->ptMaxTrackSize.x = std::max(m_nMaxWidth, m_nMinWidth);
    if (m_nMaxHeight > 0) lpMMI->ptMaxTrackSize.y = std::max(m_nMaxHeight, m_nMinHeight);
}

void CAdvViewsBase::OnWindowPosChanged(WINDOWPOS* lpwndpos)
{
    CQXDynamicDialog::OnWindowPosChanged(lpwndpos);
    // The rectangle is kept in the view's own client coordinates, so the top of a captioned window
    // is negative.
    GetWindowRect(&m_rcWindow);
    ScreenToClient(&m_rcWindow);
}

void CAdvViewsBase::OnMouseMove(UINT nFlags, CPoint point)
{
    // The owner gets the moves made over the view in its own client coordinates, as if the view
    // were not there. They are posted, so this handler does not wait for the owner.
    if (m_pOwner && m_pOwner->GetSafeHwnd()) {
        CPoint atOwner = point;
        ClientToScreen(&atOwner);
        m_pOwner->ScreenToClient(&atOwner);
        m_pOwner->PostMessage(WM_MOUSEMOVE, nFlags, MAKELPARAM(atOwner.x, atOwner.y));
    }
    CQXDynamicDialog::OnMouseMove(nFlags, point);
}

// ---- closing --------------------------------------------------------------------------------------------

void CAdvViewsBase::UnregisterFromBroker()
{
    // OnClose, Escape and OnDestroy can all come here for one view; the flag lets only the first
    // call reach the broker.
    if (m_bRegistered && m_pProgMngr) m_pProgMngr->UnregisterWindow(this, m_strDialogName);
    m_bRegistered = FALSE;
}

void CAdvViewsBase::TellOwnerClosed()
{
    // Posted, not sent, because the manager deletes the view in answer, and the handler now
    // running on the view must return first.
    if (m_pOwner && m_pOwner->GetSafeHwnd())
        m_pOwner->PostMessage(UM_ADVVIEWCLOSED, static_cast<WPARAM>(m_nGroup), static_cast<LPARAM>(m_nIndex));
}

void CAdvViewsBase::OnClose()
{
    // The worker finishes its step first; sent messages are served meanwhile, so it cannot be
    // held up by a call into this thread.
    WaitServingSentMessages([this] { return !IsBusy(); }, kBusyWaitStepMs, INFINITE);
    // The steps after this one need no registration, and TellOwnerClosed reads only the owner, the
    // group and the index, not this view's window.
    UnregisterFromBroker();
    Default();
    TellOwnerClosed();
}

void CAdvViewsBase::OnDestroy()
{
    // The window still exists during WM_DESTROY, so its placement can still be read here.
    if (!IsDocked() && !m_strPlacementEntry.IsEmpty())
        SaveWindowPlacement(this, m_strPlacementEntry, kAdvViewsSettings);
    UnregisterFromBroker();
    CQXDynamicDialog::OnDestroy();
}

BOOL CAdvViewsBase::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE) {
        // Escape does not pass through OnClose: the window stays until the owner acts on the
        // notice. Returning TRUE in both cases keeps the key from the dialog's own handling, which
        // would cancel the dialog.
        if (!IsDocked()) {
            UnregisterFromBroker();
            TellOwnerClosed();
        }
        return TRUE;
    }
    // The program's Ctrl keys (Ctrl+S saves) work from a view as from anywhere in the window.
    if (OfferCtrlKeyToTopLevel(pMsg)) return TRUE;
    return CQXDynamicDialog::PreTranslateMessage(pMsg);
}

LRESULT CAdvViewsBase::OnFileInitialized(WPARAM, LPARAM)
{
    QueryInvestment();
    return 0;
}

LRESULT CAdvViewsBase::OnFileCleared(WPARAM, LPARAM)
{
    // Both values go together, so that no price is formatted for an investment whose file is gone.
    m_hInvestment = 0;
    m_bInvestmentFormat = FALSE;
    return 0;
}

void CAdvViewsBase::OnPrintGraph()
{
    PrintView();
}

void CAdvViewsBase::OnSaveToFile()
{
    SaveToFile();
}

// ---- the request queue ----------------------------------------------------------------------------------

int CAdvViewsBase::PushRequest(int key, int flag)
{
    std::lock_guard lock(m_RequestLock);
    // Used entries are packed at the front, so the first empty one ends the search and no
    // duplicate can lie behind it. With (5, 0) and (7, 0) queued, pushing (5, 1) raises the first
    // flag to 1 and returns 0, while pushing (9, 0) fills the third entry and returns 1. A flag is
    // not lowered again.
    for (TAdvViewRequest& entry : m_Requests) {
        if (entry.key == key) {
            if (entry.flag == 0 && flag == 1) entry.flag = 1;
            return 0;
        }
        if (entry.key == -1) {
            entry = {key, flag};
            return 1;
        }
    }
    return 0;
}

int CAdvViewsBase::PopRequest(TAdvViewRequest& out)
{
    std::lock_guard lock(m_RequestLock);
    out = {};
    if (m_Requests[0].key == -1) return 0;
    out = m_Requests[0];
    // Keeps the entries packed, as PushRequest needs. With keys 5, 7 and 9, 5 goes out, 7 and 9
    // move up, and last ends at 2, the entry to empty. In a full queue it ends at the last slot.
    int last = 0;
    while (last + 1 < kRequestSlots && m_Requests[last + 1].key != -1) {
        m_Requests[last] = m_Requests[last + 1];
        ++last;
    }
    m_Requests[last] = {};
    return 1;
}

void CAdvViewsBase::ReportInterfaceError(const CString& name)
{
    CString text;
    if (name.IsEmpty())
        text = "Error Acquiring Interface Ptr";
    else
        text.Format("Error Acquiring %s Interface Ptr", name.GetString());
    ShowAdvViewsMessage(text, MB_OK | MB_ICONEXCLAMATION);
}
