#include "platform/core/Wnd.h"

#include <mutex>
#include <unordered_map>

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

LRESULT AfxCallWndProc(CWnd* pWnd, HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    const MSG msg{hWnd, message, wParam, lParam, 0, POINT{0, 0}};
    LRESULT result;
    {
        CurrentMessage current(&msg);
        result = pWnd->WindowProc(message, wParam, lParam);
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

CWnd::~CWnd()
{
    const HWND hWnd = m_hWnd;
    if (!hWnd || LookupPermanent(hWnd) != this) return;
    if (::GetWindowThreadProcessId(hWnd, nullptr) == QxCurrentThreadId()) ::DestroyWindow(hWnd);
    if (m_hWnd) Detach();
}

void CWnd::CreateHook(HWND hWnd, void* context)
{
    auto* self = static_cast<CWnd*>(context);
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
    QxSetCreateWindowHook(&CWnd::CreateHook, this);
    const HWND hWnd =
        ::CreateWindowEx(cs.dwExStyle, cs.lpszClass, cs.lpszName, static_cast<DWORD>(cs.style), cs.x, cs.y,
                         cs.cx, cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
    QxSetCreateWindowHook(nullptr, nullptr);
    return hWnd ? TRUE : FALSE;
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

CWnd* CWnd::FromHandle(HWND hWnd)
{
    return FromHandlePermanent(hWnd);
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

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM)
{
    return OnCmdMsg(LOWORD(wParam), HIWORD(wParam), nullptr, nullptr);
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
