#include "platform/core/Wnd.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/core/Exception.h"

namespace {

// Window handles to the objects bound to them, for every thread of the process.
struct PermanentMap {
    std::mutex mu;
    std::unordered_map<HWND, CWnd*> map;
};

PermanentMap& Permanent()
{
    static PermanentMap* m = new PermanentMap; // outlives every window
    return *m;
}

CWnd* LookupPermanent(HWND hWnd)
{
    auto& p = Permanent();
    std::lock_guard lk(p.mu);
    const auto it = p.map.find(hWnd);
    return it == p.map.end() ? nullptr : it->second;
}

// The message being handled on this thread, for Default().
thread_local const MSG* t_currentMsg = nullptr;

struct CurrentMessage {
    explicit CurrentMessage(const MSG* m) : m_prev(t_currentMsg) { t_currentMsg = m; }
    ~CurrentMessage() { t_currentMsg = m_prev; }
    CurrentMessage(const CurrentMessage&) = delete;
    CurrentMessage& operator=(const CurrentMessage&) = delete;
    const MSG* m_prev;
};

} // namespace

LPCSTR AfxMessageWndClassName()
{
    static const char* const name = [] {
        static const char kName[] = "QxMessageWnd";
        WNDCLASSEX wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &AfxWndProc;
        wc.lpszClassName = kName;
        RegisterClassEx(&wc);
        return kName;
    }();
    return name;
}

namespace {
std::atomic<AfxWndProcExceptionHandler> g_wndProcExceptionHandler{nullptr};
} // namespace

AfxWndProcExceptionHandler AfxSetWndProcExceptionHandler(AfxWndProcExceptionHandler handler)
{
    return g_wndProcExceptionHandler.exchange(handler);
}

LRESULT AfxCallWndProc(CWnd* pWnd, HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    const MSG msg{hWnd, message, wParam, lParam, 0, POINT{0, 0}};
    LRESULT result;
    {
        CurrentMessage current(&msg);
        const AfxWndProcExceptionHandler handler = g_wndProcExceptionHandler.load();
        if (!handler) {
            result = pWnd->WindowProc(message, wParam, lParam);
        } else {
            try {
                result = pWnd->WindowProc(message, wParam, lParam);
            } catch (CException& e) {
                result = handler(&e, &msg);
            } catch (CException* e) {
                // Thrown by pointer (a translated fault): the handler answers, the catch frees it.
                const std::unique_ptr<CException> owned(e);
                result = handler(e, &msg);
            }
        }
    }
    // The last message: the object lets go of the window, then may delete itself.
    if (message == WM_NCDESTROY && LookupPermanent(hWnd) == pWnd) {
        pWnd->Detach();
        pWnd->m_pfnSuper = nullptr;
        pWnd->PostNcDestroy();
    }
    return result;
}

LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* pWnd = LookupPermanent(hWnd);
    if (!pWnd) return ::DefWindowProc(hWnd, message, wParam, lParam);
    return AfxCallWndProc(pWnd, hWnd, message, wParam, lParam);
}

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

CWnd::CWnd() = default;

namespace {
std::atomic<QxControlSiteReleaser> g_siteReleaser{nullptr};
} // namespace

void QxSetControlSiteReleaser(QxControlSiteReleaser releaser)
{
    g_siteReleaser.store(releaser);
}

CWnd::~CWnd()
{
    if (m_pCtrlSite)
        if (QxControlSiteReleaser release = g_siteReleaser.load()) release(this);
    const HWND hWnd = m_hWnd;
    if (!hWnd || LookupPermanent(hWnd) != this) return;
    if (::GetWindowThreadProcessId(hWnd, nullptr) == QxCurrentThreadId()) ::DestroyWindow(hWnd);
    if (m_hWnd) Detach();
}

namespace {
// What CreateEx hands its hook: the object, and whether a window was ever made for it.
struct CreateHookContext {
    CWnd* self;
    bool attached;
};
} // namespace

void CWnd::CreateHook(HWND hWnd, void* context)
{
    auto* hookContext = static_cast<CreateHookContext*>(context);
    hookContext->attached = true;
    CWnd* self = hookContext->self;
    self->Attach(hWnd);
    const auto previous = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtr(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
    self->m_pfnSuper = previous == &AfxWndProc ? nullptr : previous;
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam)
{
    if (m_hWnd) return FALSE;
    CREATESTRUCT cs{lpParam,
                    nullptr,
                    nIDorHMenu,
                    hWndParent,
                    nHeight,
                    nWidth,
                    y,
                    x,
                    static_cast<LONG>(dwStyle),
                    lpszWindowName,
                    lpszClassName,
                    dwExStyle};
    if (!PreCreateWindow(cs)) {
        PostNcDestroy();
        return FALSE;
    }
    if (!cs.lpszClass) cs.lpszClass = AfxMessageWndClassName();
    CreateHookContext hookContext{this, false};
    QxSetCreateWindowHook(&CWnd::CreateHook, &hookContext);
    const HWND hWnd =
        ::CreateWindowEx(cs.dwExStyle, cs.lpszClass, cs.lpszName, static_cast<DWORD>(cs.style), cs.x, cs.y,
                         cs.cx, cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
    QxSetCreateWindowHook(nullptr, nullptr);
    if (hWnd) return TRUE;
    // A failed creation always ends in PostNcDestroy, once: the window's own end ran it when a
    // window was made, so the object may be gone; otherwise it runs here. A caller never deletes
    // an object whose Create failed if its PostNcDestroy deletes it.
    if (!hookContext.attached) PostNcDestroy();
    return FALSE;
}

BOOL CWnd::CreateMessageWindow(LPCSTR lpszWindowName)
{
    return CreateEx(0, nullptr, lpszWindowName ? lpszWindowName : "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr);
}

BOOL CWnd::DestroyWindow()
{
    const HWND hWnd = m_hWnd;
    if (!hWnd) return FALSE;
    const BOOL ok = ::DestroyWindow(hWnd);
    // A window that was attached without its procedure never told us of its end. This object may
    // have deleted itself in PostNcDestroy, so it is touched only while the map still names it.
    if (ok && LookupPermanent(hWnd) == this) Detach();
    return ok;
}

namespace {

// Objects FromHandle made for windows that have none, per thread, until the thread is idle.
thread_local std::unordered_map<HWND, std::unique_ptr<CWnd>> t_tempMap;

std::atomic<AfxPreTranslateHook> g_preTranslate{nullptr};

// The child window a notification comes from, for the messages a parent reflects.
HWND NotifyingChild(HWND parent, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND: return reinterpret_cast<HWND>(lParam);
    case WM_NOTIFY: return lParam ? reinterpret_cast<const NMHDR*>(lParam)->hwndFrom : nullptr;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM: return reinterpret_cast<HWND>(lParam);
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_DELETEITEM:
    case WM_COMPAREITEM:
        // The item's control is found by its id: these records carry it after their type.
        return wParam ? ::GetDlgItem(parent, static_cast<int>(wParam)) : nullptr;
    case WM_PARENTNOTIFY:
        return (LOWORD(wParam) == WM_CREATE || LOWORD(wParam) == WM_DESTROY) ? reinterpret_cast<HWND>(lParam)
                                                                             : nullptr;
    default: return nullptr;
    }
}

} // namespace

CWnd* CWnd::FromHandle(HWND hWnd)
{
    if (CWnd* p = FromHandlePermanent(hWnd)) return p;
    if (!hWnd || !::IsWindow(hWnd)) return nullptr;
    auto& slot = t_tempMap[hWnd];
    if (!slot || slot->m_hWnd != hWnd) {
        slot = std::make_unique<CWnd>();
        slot->m_hWnd = hWnd;
    }
    return slot.get();
}

void CWnd::DeleteTempMap()
{
    for (auto& [hWnd, wnd] : t_tempMap)
        wnd->m_hWnd = nullptr;
    t_tempMap.clear();
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd)
{
    if (!hWnd || !::IsWindow(hWnd)) return nullptr;
    return LookupPermanent(hWnd);
}

BOOL CWnd::Attach(HWND hWndNew)
{
    if (!hWndNew || m_hWnd || !::IsWindow(hWndNew)) return FALSE;
    auto& p = Permanent();
    std::lock_guard lk(p.mu);
    if (!p.map.emplace(hWndNew, this).second) return FALSE;
    m_hWnd = hWndNew;
    return TRUE;
}

HWND CWnd::Detach()
{
    const HWND hWnd = m_hWnd;
    if (hWnd) {
        auto& p = Permanent();
        std::lock_guard lk(p.mu);
        if (auto it = p.map.find(hWnd); it != p.map.end() && it->second == this) p.map.erase(it);
    }
    m_hWnd = nullptr;
    return hWnd;
}

BOOL CWnd::SubclassWindow(HWND hWnd)
{
    if (!Attach(hWnd)) return FALSE;
    ::SetLastError(ERROR_SUCCESS);
    const auto previous = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtr(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
    if (!previous && ::GetLastError() == ERROR_ACCESS_DENIED) {
        Detach();
        return FALSE;
    }
    m_pfnSuper = previous == &AfxWndProc ? nullptr : previous;
    return TRUE;
}

HWND CWnd::UnsubclassWindow()
{
    if (!m_hWnd) return nullptr;
    ::SetWindowLongPtr(m_hWnd, GWLP_WNDPROC,
                       reinterpret_cast<LONG_PTR>(m_pfnSuper ? m_pfnSuper : &::DefWindowProc));
    m_pfnSuper = nullptr;
    return Detach();
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const
{
    return ::PostMessage(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const
{
    return ::SendMessage(m_hWnd, message, wParam, lParam);
}

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer)
{
    return ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer);
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent)
{
    return ::KillTimer(m_hWnd, nIDEvent);
}

void CWnd::SetWindowText(LPCSTR lpszString)
{
    ::SetWindowText(m_hWnd, lpszString);
}

void CWnd::GetWindowText(CString& rString) const
{
    const int n = ::GetWindowTextLength(m_hWnd);
    std::string text(static_cast<size_t>(n) + 1, '\0');
    const int got = ::GetWindowText(m_hWnd, text.data(), n + 1);
    text.resize(static_cast<size_t>(got > 0 ? got : 0));
    rString = CString(std::move(text));
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
    return result;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    LRESULT result = 0;
    BOOL handled = FALSE;
    if (const HWND child = NotifyingChild(m_hWnd, message, wParam, lParam); child && child != m_hWnd) {
        CWnd* pChild = FromHandlePermanent(child);
        if (pChild && pChild->OnChildNotify(message, wParam, lParam, &result)) {
            if (pResult) *pResult = result;
            return TRUE;
        }
    }
    if (message == WM_COMMAND) {
        handled = OnCommand(wParam, lParam);
        if (handled) result = 1;
    } else if (message == WM_NOTIFY) {
        const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
        handled = hdr && OnNotify(wParam, lParam, &result);
    } else if (const AFX_MSGMAP_ENTRY* e = FindMessageEntry(message)) {
        AFX_MSGCALL call{message, wParam, lParam, 0, nullptr, 0};
        e->pfn(this, call);
        result = call.result;
        handled = TRUE;
    }
    if (handled && pResult) *pResult = result;
    return handled;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_pfnSuper) return ::CallWindowProc(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProc(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // An accelerator's command (code 1, from no control) is routed as a menu command.
    const UINT code = lParam == 0 && HIWORD(wParam) == 1 ? CN_COMMAND : HIWORD(wParam);
    return OnCmdMsg(LOWORD(wParam), static_cast<int>(code), nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult)
{
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    AFX_NOTIFY notify{pResult, hdr};
    return OnCmdMsg(static_cast<UINT>(hdr->idFrom), MAKELONG(hdr->code, WM_NOTIFY), &notify, nullptr);
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT&)
{
    return TRUE;
}

void CWnd::PostNcDestroy() {}

LRESULT CWnd::Default()
{
    if (!t_currentMsg || t_currentMsg->hwnd != m_hWnd) return 0;
    return DefWindowProc(t_currentMsg->message, t_currentMsg->wParam, t_currentMsg->lParam);
}

void CWnd::OnTimer(UINT_PTR)
{
    Default();
}
void CWnd::OnDestroy()
{
    Default();
}
void CWnd::OnNcDestroy()
{
    Default();
}
void CWnd::OnClose()
{
    Default();
}
int CWnd::OnCreate(LPCREATESTRUCT)
{
    return static_cast<int>(Default());
}

// ---- visible windows ---------------------------------------------------------------------------------

BOOL CWnd::ShowWindow(int nCmdShow)
{
    return ::ShowWindow(m_hWnd, nCmdShow);
}

BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags)
{
    // The special places (wndTop, wndTopMost …) are CWnd objects holding HWND_TOP and its kin.
    return ::SetWindowPos(m_hWnd, pWndInsertAfter ? pWndInsertAfter->m_hWnd : nullptr, x, y, cx, cy, nFlags);
}

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint)
{
    ::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint);
}

void CWnd::MoveWindow(LPCRECT lpRect, BOOL bRepaint)
{
    if (lpRect)
        ::MoveWindow(m_hWnd, lpRect->left, lpRect->top, lpRect->right - lpRect->left,
                     lpRect->bottom - lpRect->top, bRepaint);
}

void CWnd::BringWindowToTop()
{
    ::BringWindowToTop(m_hWnd);
}

void CWnd::GetWindowRect(LPRECT lpRect) const
{
    if (lpRect && !::GetWindowRect(m_hWnd, lpRect)) *lpRect = RECT{};
}

void CWnd::GetClientRect(LPRECT lpRect) const
{
    if (lpRect && !::GetClientRect(m_hWnd, lpRect)) *lpRect = RECT{};
}

void CWnd::ClientToScreen(LPPOINT lpPoint) const
{
    ::ClientToScreen(m_hWnd, lpPoint);
}

void CWnd::ClientToScreen(LPRECT lpRect) const
{
    if (!lpRect) return;
    ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<LPPOINT>(lpRect), 2);
}

void CWnd::ScreenToClient(LPPOINT lpPoint) const
{
    ::ScreenToClient(m_hWnd, lpPoint);
}

void CWnd::ScreenToClient(LPRECT lpRect) const
{
    if (!lpRect) return;
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<LPPOINT>(lpRect), 2);
}

BOOL CWnd::GetWindowPlacement(WINDOWPLACEMENT* lpwndpl) const
{
    return ::GetWindowPlacement(m_hWnd, lpwndpl);
}

BOOL CWnd::SetWindowPlacement(const WINDOWPLACEMENT* lpwndpl)
{
    return ::SetWindowPlacement(m_hWnd, lpwndpl);
}

void CWnd::Invalidate(BOOL bErase)
{
    ::InvalidateRect(m_hWnd, nullptr, bErase);
}

void CWnd::InvalidateRect(LPCRECT lpRect, BOOL bErase)
{
    ::InvalidateRect(m_hWnd, lpRect, bErase);
}

void CWnd::ValidateRect(LPCRECT lpRect)
{
    ::ValidateRect(m_hWnd, lpRect);
}

void CWnd::UpdateWindow()
{
    ::UpdateWindow(m_hWnd);
}

BOOL CWnd::RedrawWindow(LPCRECT lpRectUpdate, HRGN hrgnUpdate, UINT flags)
{
    return ::RedrawWindow(m_hWnd, lpRectUpdate, hrgnUpdate, flags);
}

BOOL CWnd::IsWindowVisible() const
{
    return ::IsWindowVisible(m_hWnd);
}

BOOL CWnd::IsWindowEnabled() const
{
    return ::IsWindowEnabled(m_hWnd);
}

BOOL CWnd::EnableWindow(BOOL bEnable)
{
    return ::EnableWindow(m_hWnd, bEnable);
}

BOOL CWnd::IsIconic() const
{
    return ::IsIconic(m_hWnd);
}

BOOL CWnd::IsZoomed() const
{
    return ::IsZoomed(m_hWnd);
}

BOOL CWnd::IsChild(const CWnd* pWnd) const
{
    return pWnd && ::IsChild(m_hWnd, pWnd->m_hWnd);
}

CWnd* CWnd::SetFocus()
{
    return FromHandle(::SetFocus(m_hWnd));
}

CWnd* CWnd::GetFocus()
{
    return FromHandle(::GetFocus());
}

CWnd* CWnd::SetActiveWindow()
{
    return FromHandle(::SetActiveWindow(m_hWnd));
}

CWnd* CWnd::GetActiveWindow()
{
    return FromHandle(::GetActiveWindow());
}

CWnd* CWnd::SetCapture()
{
    return FromHandle(::SetCapture(m_hWnd));
}

CWnd* CWnd::GetCapture()
{
    return FromHandle(::GetCapture());
}

CWnd* CWnd::GetParent() const
{
    return FromHandle(::GetParent(m_hWnd));
}

CWnd* CWnd::SetParent(CWnd* pWndNewParent)
{
    return FromHandle(::SetParent(m_hWnd, pWndNewParent ? pWndNewParent->m_hWnd : nullptr));
}

CWnd* CWnd::GetOwner() const
{
    const HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
    return FromHandle(owner ? owner : ::GetParent(m_hWnd));
}

CWnd* CWnd::GetTopLevelParent() const
{
    const HWND root = ::GetAncestor(m_hWnd, GA_ROOT);
    return FromHandle(root ? root : m_hWnd);
}

CWnd* CWnd::GetDlgItem(int nID) const
{
    return FromHandle(::GetDlgItem(m_hWnd, nID));
}

int CWnd::GetDlgCtrlID() const
{
    return ::GetDlgCtrlID(m_hWnd);
}

CWnd* CWnd::GetWindow(UINT nCmd) const
{
    return FromHandle(::GetWindow(m_hWnd, nCmd));
}

DWORD CWnd::GetStyle() const
{
    return static_cast<DWORD>(::GetWindowLongPtr(m_hWnd, GWL_STYLE));
}

DWORD CWnd::GetExStyle() const
{
    return static_cast<DWORD>(::GetWindowLongPtr(m_hWnd, GWL_EXSTYLE));
}

namespace {

BOOL ModifyLong(HWND hWnd, int index, DWORD remove, DWORD add, UINT flags)
{
    const DWORD before = static_cast<DWORD>(::GetWindowLongPtr(hWnd, index));
    const DWORD after = (before & ~remove) | add;
    if (before == after) return FALSE;
    STYLESTRUCT ss{before, after};
    ::SendMessage(hWnd, WM_STYLECHANGING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
    ::SetWindowLongPtr(hWnd, index, static_cast<LONG_PTR>(ss.styleNew));
    ::SendMessage(hWnd, WM_STYLECHANGED, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
    if (flags)
        ::SetWindowPos(hWnd, nullptr, 0, 0, 0, 0,
                       SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
    return TRUE;
}

} // namespace

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    return ModifyLong(m_hWnd, GWL_STYLE, dwRemove, dwAdd, nFlags);
}

BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    return ModifyLong(m_hWnd, GWL_EXSTYLE, dwRemove, dwAdd, nFlags);
}

LRESULT CWnd::SendNotifyMessage(UINT message, WPARAM wParam, LPARAM lParam) const
{
    return ::SendNotifyMessage(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PreTranslateMessage(MSG*)
{
    return FALSE;
}

BOOL CWnd::WalkPreTranslateTree(HWND hWndStop, MSG* pMsg)
{
    if (!pMsg) return FALSE;
    for (HWND h = pMsg->hwnd; h; h = ::GetAncestor(h, GA_PARENT)) {
        if (CWnd* p = FromHandlePermanent(h); p && p->PreTranslateMessage(pMsg)) return TRUE;
        if (h == hWndStop) break;
    }
    return FALSE;
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (!m_pCtrlSite) return ReflectChildNotify(message, wParam, lParam, pResult);
    const LRESULT result = SendMessage(OCM__BASE + message, wParam, lParam);
    if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC && result == 0) return FALSE;
    if (pResult) *pResult = result;
    return TRUE;
}

BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    switch (message) {
    case WM_COMMAND:
        // ON_CONTROL_REFLECT entries: the notification code at the reflected WM_COMMAND.
        return OnCmdMsg(0, MAKELONG(HIWORD(wParam), WM_REFLECT_BASE + WM_COMMAND), nullptr, nullptr);
    case WM_NOTIFY: {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        AFX_NOTIFY notify{pResult, hdr};
        return OnCmdMsg(0, MAKELONG(hdr->code, WM_REFLECT_BASE + WM_NOTIFY), &notify, nullptr);
    }
    default: {
        const AFX_MSGMAP_ENTRY* e = FindMessageEntry(WM_REFLECT_BASE + message);
        if (!e) return FALSE;
        AFX_MSGCALL call{WM_REFLECT_BASE + message, wParam, lParam, 0, nullptr, 0};
        e->pfn(this, call);
        if (pResult) *pResult = call.result;
        return TRUE;
    }
    }
}

BOOL CWnd::ReflectLastMsg(HWND hWndChild, LRESULT* pResult)
{
    CWnd* pChild = FromHandlePermanent(hWndChild);
    if (!pChild || !t_currentMsg) return FALSE;
    return pChild->OnChildNotify(t_currentMsg->message, t_currentMsg->wParam, t_currentMsg->lParam, pResult);
}

BOOL AfxPreTranslateMessage(MSG* pMsg)
{
    if (!pMsg || !pMsg->hwnd) return FALSE;
    if (AfxPreTranslateHook hook = g_preTranslate.load()) return hook(pMsg);
    return CWnd::WalkPreTranslateTree(nullptr, pMsg);
}

void AfxSetPreTranslateHook(AfxPreTranslateHook hook)
{
    g_preTranslate.store(hook);
}

void CWnd::OnPaint()
{
    Default();
}
void CWnd::OnNcPaint()
{
    Default();
}
BOOL CWnd::OnEraseBkgnd(CDC*)
{
    return static_cast<BOOL>(Default());
}
void CWnd::OnSize(UINT, int, int)
{
    Default();
}
void CWnd::OnMove(int, int)
{
    Default();
}
void CWnd::OnSizing(UINT, LPRECT)
{
    Default();
}
void CWnd::OnMoving(UINT, LPRECT)
{
    Default();
}
void CWnd::OnGetMinMaxInfo(MINMAXINFO*)
{
    Default();
}
void CWnd::OnWindowPosChanging(WINDOWPOS*)
{
    Default();
}
void CWnd::OnWindowPosChanged(WINDOWPOS*)
{
    Default();
}
void CWnd::OnEnterSizeMove()
{
    Default();
}
void CWnd::OnExitSizeMove()
{
    Default();
}
void CWnd::OnShowWindow(BOOL, UINT)
{
    Default();
}
void CWnd::OnSetFocus(CWnd*)
{
    Default();
}
void CWnd::OnKillFocus(CWnd*)
{
    Default();
}
void CWnd::OnActivate(UINT, CWnd*, BOOL)
{
    Default();
}
BOOL CWnd::OnNcActivate(BOOL)
{
    return static_cast<BOOL>(Default());
}
int CWnd::OnMouseActivate(CWnd*, UINT, UINT)
{
    return static_cast<int>(Default());
}
void CWnd::OnEnable(BOOL)
{
    Default();
}
void CWnd::OnMouseMove(UINT, CPoint)
{
    Default();
}
void CWnd::OnLButtonDown(UINT, CPoint)
{
    Default();
}
void CWnd::OnLButtonUp(UINT, CPoint)
{
    Default();
}
void CWnd::OnLButtonDblClk(UINT, CPoint)
{
    Default();
}
void CWnd::OnRButtonDown(UINT, CPoint)
{
    Default();
}
void CWnd::OnRButtonUp(UINT, CPoint)
{
    Default();
}
void CWnd::OnRButtonDblClk(UINT, CPoint)
{
    Default();
}
void CWnd::OnMButtonDown(UINT, CPoint)
{
    Default();
}
void CWnd::OnMButtonUp(UINT, CPoint)
{
    Default();
}
void CWnd::OnMouseHover(UINT, CPoint)
{
    Default();
}
void CWnd::OnMouseLeave()
{
    Default();
}
void CWnd::OnNcMouseLeave()
{
    Default();
}
BOOL CWnd::OnMouseWheel(UINT, short, CPoint)
{
    return static_cast<BOOL>(Default());
}
void CWnd::OnCaptureChanged(CWnd*)
{
    Default();
}
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT)
{
    return static_cast<BOOL>(Default());
}
void CWnd::OnContextMenu(CWnd*, CPoint)
{
    Default();
}
LRESULT CWnd::OnNcHitTest(CPoint)
{
    return static_cast<LRESULT>(Default());
}
void CWnd::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS*)
{
    Default();
}
void CWnd::OnNcMouseMove(UINT, CPoint)
{
    Default();
}
void CWnd::OnNcLButtonDown(UINT, CPoint)
{
    Default();
}
void CWnd::OnNcLButtonUp(UINT, CPoint)
{
    Default();
}
void CWnd::OnNcLButtonDblClk(UINT, CPoint)
{
    Default();
}
void CWnd::OnNcRButtonDown(UINT, CPoint)
{
    Default();
}
void CWnd::OnSysCommand(UINT, LPARAM)
{
    Default();
}
void CWnd::OnKeyDown(UINT, UINT, UINT)
{
    Default();
}
void CWnd::OnKeyUp(UINT, UINT, UINT)
{
    Default();
}
void CWnd::OnChar(UINT, UINT, UINT)
{
    Default();
}
void CWnd::OnSysKeyDown(UINT, UINT, UINT)
{
    Default();
}
void CWnd::OnSysKeyUp(UINT, UINT, UINT)
{
    Default();
}
void CWnd::OnSysChar(UINT, UINT, UINT)
{
    Default();
}
UINT CWnd::OnGetDlgCode()
{
    return static_cast<UINT>(Default());
}
void CWnd::OnHScroll(UINT, UINT, CScrollBar*)
{
    Default();
}
void CWnd::OnVScroll(UINT, UINT, CScrollBar*)
{
    Default();
}
void CWnd::OnParentNotify(UINT, LPARAM)
{
    Default();
}
void CWnd::OnSysColorChange()
{
    Default();
}
