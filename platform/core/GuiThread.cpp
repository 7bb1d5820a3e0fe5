// The process's GUI thread and the message-only window through which other threads run work on it.
#include <atomic>
#include <mutex>

#include "platform/core/Messages.h"
#include "platform/core/WndLayer.h"

namespace {

constexpr const char* kHostClass = "QxGuiThreadHost";

std::mutex g_mutex;
std::atomic<DWORD> g_guiThread{0};
std::atomic<HWND> g_host{nullptr};

bool IsHostOf(HWND host, DWORD thread)
{
    return host && IsWindow(host) && GetWindowThreadProcessId(host, nullptr) == thread;
}

} // namespace

// Must run on the thread that is to become the GUI thread, because a window belongs to the thread
// that creates it; a repeat call there keeps the live host.
void QxSetGuiThread()
{
    const DWORD self = QxCurrentThreadId();
    std::lock_guard lk(g_mutex);
    if (IsHostOf(g_host.load(), self)) {
        g_guiThread = self;
        return;
    }
    WNDCLASSEX wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &DefWindowProc;
    wc.lpszClassName = kHostClass;
    RegisterClassEx(&wc); // idempotent
    const HWND host =
        CreateWindowEx(0, kHostClass, nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    // The host is stored before the thread id, so a caller that sees the new id also finds its
    // window.
    g_host = host;
    g_guiThread = self;
}

DWORD QxGuiThreadId()
{
    return g_guiThread.load();
}

LRESULT QxRunOnGuiThread(const std::function<LRESULT()>& f)
{
    const DWORD gui = g_guiThread.load();
    // Before any GUI thread is set, or on that thread itself, f runs directly.
    if (gui == 0 || QxCurrentThreadId() == gui) return f();
    return QxRunOnWindowThread(g_host.load(), f);
}
