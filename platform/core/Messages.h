// Window handles, message queues, sent and posted messages and timers, without any window system.
// Every window belongs to the thread that created it; each such thread has its own queue.
// The window layer builds visible windows on the same table; engines use message-only windows.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/WinMessages.h"
#include "platform/core/WndStyles.h"
#include "platform/core/wintypes.h"

using ATOM = WORD;
using LPDWORD_PTR = DWORD_PTR*;
using PDWORD_PTR = DWORD_PTR*;

using WNDPROC = LRESULT(CALLBACK*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void(CALLBACK*)(HWND, UINT, UINT_PTR, DWORD);

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};
using LPMSG = MSG*;
using PMSG = MSG*;

struct CREATESTRUCT {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
};
using LPCREATESTRUCT = CREATESTRUCT*;

struct WNDCLASS {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
};
struct WNDCLASSEX {
    UINT cbSize;
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
    HICON hIconSm;
};
using LPWNDCLASS = WNDCLASS*;
using LPWNDCLASSEX = WNDCLASSEX*;

struct NMHDR {
    HWND hwndFrom;
    UINT_PTR idFrom;
    UINT code;
};
using LPNMHDR = NMHDR*;

// ---- special handles -------------------------------------------------------------------------
#define HWND_MESSAGE (reinterpret_cast<HWND>(static_cast<intptr_t>(-3)))

// ---- PeekMessage -------------------------------------------------------------------------------
#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001
#define PM_NOYIELD 0x0002

// ---- SendMessageTimeout ------------------------------------------------------------------------
#define SMTO_NORMAL 0x0000
#define SMTO_BLOCK 0x0001
#define SMTO_ABORTIFHUNG 0x0002
// A thread that has not looked at its queue for this long counts as hung.
#define QX_HUNG_THRESHOLD_MS 5000u

// ---- timers ------------------------------------------------------------------------------------
#define USER_TIMER_MINIMUM 0x0000000Au
#define USER_TIMER_MAXIMUM 0x7FFFFFFFu

// ---- window data -------------------------------------------------------------------------------
#define GWLP_WNDPROC (-4)
#define GWLP_HINSTANCE (-6)
#define GWLP_HWNDPARENT (-8)
#define GWLP_ID (-12)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWLP_USERDATA (-21)
#define GWL_WNDPROC GWLP_WNDPROC
#define GWL_ID GWLP_ID
#define GWL_USERDATA GWLP_USERDATA

// ---- error numbers of this area ------------------------------------------------------------------
#define ERROR_CANNOT_FIND_WND_CLASS 1407L
#define ERROR_WINDOW_OF_OTHER_THREAD 1408L
#define ERROR_CLASS_HAS_WINDOWS 1412L
#define ERROR_INVALID_INDEX 1413L
#define ERROR_INVALID_THREAD_ID 1444L

// ---- windows and classes -------------------------------------------------------------------------
ATOM RegisterClass(const WNDCLASS* wc);
// Registering a name that is already registered answers the existing atom and changes nothing.
ATOM RegisterClassEx(const WNDCLASSEX* wc);
BOOL UnregisterClass(LPCSTR className, HINSTANCE instance);
BOOL GetClassInfo(HINSTANCE instance, LPCSTR className, WNDCLASS* out);
BOOL GetClassInfoEx(HINSTANCE instance, LPCSTR className, WNDCLASSEX* out);
int GetClassName(HWND hwnd, LPSTR buffer, int maxCount);
UINT RegisterWindowMessage(LPCSTR name);

// Creates a window of the calling thread: WM_NCCREATE then WM_CREATE. Without a window layer
// every window is message-only; a parent other than HWND_MESSAGE only receives its notifications.
HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
inline HWND CreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                         int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    return CreateWindowEx(0, className, windowName, style, x, y, width, height, parent, menu, instance,
                          param);
}
// Only the owning thread may destroy a window. Sends WM_DESTROY, destroys the window's children of
// the same thread, sends WM_NCDESTROY; then drops the window's queued messages and timers and
// invalidates the handle.
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
HWND GetParent(HWND hwnd);
DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD processId);
LONG_PTR GetWindowLongPtr(HWND hwnd, int index);
LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value);
LONG GetWindowLong(HWND hwnd, int index);
LONG SetWindowLong(HWND hwnd, int index, LONG value);
BOOL SetWindowText(HWND hwnd, LPCSTR text);
int GetWindowText(HWND hwnd, LPSTR buffer, int maxCount);
int GetWindowTextLength(HWND hwnd);
// The text the window record keeps, without asking the window (no WM_GETTEXT).
int InternalGetWindowText(HWND hwnd, LPSTR buffer, int maxCount);
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// ---- visible windows ----------------------------------------------------------------------------
// Window rectangles are in screen coordinates, client rectangles start at (0, 0). On a message-only
// window (or without a window layer) these fail with ERROR_INVALID_WINDOW_HANDLE or answer nothing.
// Called off the window's thread, changes run on that thread as sent messages.
BOOL ShowWindow(HWND hwnd, int cmdShow);
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
BOOL BringWindowToTop(HWND hwnd);
// A WS_CHILD window moves into the new parent (null: it becomes a top-level window); any other
// window is owned by the new parent's top-level window. Answers the previous parent.
HWND SetParent(HWND hwnd, HWND newParent);
BOOL GetWindowRect(HWND hwnd, LPRECT rect);
BOOL GetClientRect(HWND hwnd, LPRECT rect);
BOOL ClientToScreen(HWND hwnd, LPPOINT point);
BOOL ScreenToClient(HWND hwnd, LPPOINT point);
// Maps between two windows' client coordinates (null: the screen); answers the offset as
// MAKELONG(dx, dy).
int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count);
BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle);
BOOL AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu);
BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement);
BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* placement);
BOOL IsWindowVisible(HWND hwnd);
BOOL IsWindowEnabled(HWND hwnd);
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL IsIconic(HWND hwnd);
BOOL IsZoomed(HWND hwnd);
BOOL IsChild(HWND parent, HWND hwnd);
HWND GetWindow(HWND hwnd, UINT cmd);
HWND GetTopWindow(HWND hwnd);
HWND GetAncestor(HWND hwnd, UINT flags);
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND hwnd);
// The topmost visible, enabled window under a screen point (child windows included).
HWND WindowFromPoint(POINT point);
HWND ChildWindowFromPoint(HWND parent, POINT clientPoint);
// Children in z-order, topmost first; enumeration stops when the callback answers FALSE.
using WNDENUMPROC = BOOL(CALLBACK*)(HWND, LPARAM);
BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam);
BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam);
BOOL EnumThreadWindows(DWORD threadId, WNDENUMPROC proc, LPARAM lParam);

HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();
// The window owned by `owner` (directly or through other owned windows) that was active last and
// still stands visible; `owner` itself when none is, or when `owner` was active last.
HWND GetLastActivePopup(HWND owner);
BOOL SetForegroundWindow(HWND hwnd);
HWND GetForegroundWindow();
HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
HWND GetCapture();
BOOL TrackMouseEvent(LPTRACKMOUSEEVENT track);
SHORT GetKeyState(int vk);
SHORT GetAsyncKeyState(int vk);
BOOL GetCursorPos(LPPOINT point);
BOOL SetCursorPos(int x, int y);

// Update regions and painting (the painting DCs are GDI's, in qxgui).
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
BOOL ValidateRect(HWND hwnd, const RECT* rect);
BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase);
// Sends WM_PAINT now when the update region is not empty.
BOOL UpdateWindow(HWND hwnd);
BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN region, UINT flags);
// Posts the message to another thread's window, calls it directly on its own; never waits.
BOOL SendNotifyMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// ---- messages -----------------------------------------------------------------------------------
// NULL posts a thread message to the calling thread.
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Nonzero on success; 0 on a time-out (ERROR_TIMEOUT), a hung target or a stale handle.
LRESULT SendMessageTimeout(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeoutMs,
                           PDWORD_PTR result);
BOOL ReplyMessage(LRESULT result);
BOOL InSendMessage();
// 0 for WM_QUIT, -1 for an invalid argument, otherwise nonzero.
BOOL GetMessage(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax);
BOOL PeekMessage(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);
BOOL WaitMessage();
UINT_PTR SetTimer(HWND hwnd, UINT_PTR idEvent, UINT elapseMs, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT_PTR idEvent);

// ---- helpers of this layer -------------------------------------------------------------------
// An object a posted message owns. The message's lParam is Param(), which must point into the
// payload (so it names it uniquely). The queue deletes the payload once DispatchMessage has handled
// the message, or when it drops the message unhandled (DestroyWindow, the thread's end).
class QxMessagePayload {
public:
    virtual ~QxMessagePayload() = default;
    virtual LPARAM Param() const { return reinterpret_cast<LPARAM>(this); }
};
// A text as the lParam (a const char*), valid while the message is being handled.
class QxTextPayload : public QxMessagePayload {
public:
    explicit QxTextPayload(std::string text) : m_text(std::move(text)) {}
    LPARAM Param() const override { return reinterpret_cast<LPARAM>(m_text.c_str()); }
    const std::string& Text() const { return m_text; }

private:
    std::string m_text;
};
// Posts a message carrying `payload`; on failure the payload is deleted at once.
BOOL QxPostMessageWithPayload(HWND hwnd, UINT message, WPARAM wParam,
                              std::unique_ptr<QxMessagePayload> payload);
// The same with the payload's Param() as the wParam, for messages that carry their data there.
BOOL QxPostMessageWithPayloadInWParam(HWND hwnd, UINT message, std::unique_ptr<QxMessagePayload> payload,
                                      LPARAM lParam);
// One message of a batch: its payload's Param() as the wParam (0 without a payload) and lParam.
struct QxBatchedPost {
    std::unique_ptr<QxMessagePayload> payload;
    LPARAM lParam = 0;
};
// Posts `count` messages to one window in their order, all or none, and wakes its thread once
// for all of them (a stream's subscriber then handles everything waiting in one turn). The
// payloads move into the queue; on failure they stay with the caller.
BOOL QxPostMessageBatchInWParam(HWND hwnd, UINT message, QxBatchedPost* posts, std::size_t count);
// PostMessage without waking the window's thread: the message waits until the thread next looks
// at its queue. For a stream that posts a run of records and then, at the latest when the run
// ends, a message that wakes the thread (the records' owner waking it once per run, not per record).
BOOL QxPostMessageQuietly(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Batches to many windows, each window's thread woken once when Flush runs (or the object ends)
// rather than at every batch: a stream handing the same records to several windows of one thread
// wakes that thread once, after every window's batch is in. Post is QxPostMessageBatchInWParam's
// all or none; reserve room for the threads of that many windows at the start, so posting and
// flushing allocate nothing.
class QxBatchWakes {
public:
    explicit QxBatchWakes(std::size_t windows = 8);
    ~QxBatchWakes();
    QxBatchWakes(const QxBatchWakes&) = delete;
    QxBatchWakes& operator=(const QxBatchWakes&) = delete;
    BOOL Post(HWND hwnd, UINT message, QxBatchedPost* posts, std::size_t count);
    void Flush();

private:
    std::vector<std::shared_ptr<void>> m_queues; // the threads to wake, each once
};

// The id PostThreadMessage and GetWindowThreadProcessId use for the calling thread (the kernel's).
DWORD QxCurrentThreadId();
// Dispatches everything waiting on the calling thread's queue, due timers included, and answers
// how many messages were handled. A WM_QUIT stays in the queue for the loop that owns it.
int PumpUntilIdle();
// Waits until the predicate holds (checked at least every stepMs) or limitMs has passed
// (INFINITE: no limit), serving messages sent to the calling thread all the while.
bool WaitServingSentMessages(const std::function<bool()>& predicate, DWORD stepMs, DWORD limitMs);
// Marks a window as needing WM_PAINT (any thread). The mark stays, and WM_PAINT keeps coming, until
// DefWindowProc's WM_PAINT or the painting code clears it.
BOOL QxSetPaintPending(HWND hwnd, BOOL pending);

// The clock of timers, message times and hung detection, in milliseconds. Tests install their own
// and advance it; nullptr restores the monotonic clock. Answers the previous function.
using QxTimerClock = ULONGLONG (*)();
QxTimerClock QxSetTimerClockForTesting(QxTimerClock clock);
ULONGLONG QxTimerTickCount();

// Called once, on the creating thread, for the next window this thread creates, after its handle
// exists and before its first message (how class-library objects attach to their windows).
using QxCreateWindowHook = void (*)(HWND hwnd, void* context);
void QxSetCreateWindowHook(QxCreateWindowHook hook, void* context);
