// The window layer: what shows windows on a screen. qxcore keeps every window's record (rectangles,
// show state, z-order, focus, capture); the layer that qxgui installs at start gives windows their
// pixels and input. Without a layer every window is message-only and the visible functions fail.
#pragma once

#include <functional>

#include "platform/core/Messages.h"

class QxWindowLayer {
public:
    virtual ~QxWindowLayer() = default;

    // Whether windows the calling thread creates now are visible windows (the GUI thread's are).
    virtual bool MakesVisibleWindows() = 0;
    // A visible window's record exists with its first rectangles; its first message follows.
    virtual void Created(HWND hwnd) = 0;
    // The window has a new parent (SetParent); its rectangle is in the new parent's coordinates.
    virtual void Reparented(HWND hwnd) = 0;
    // The window had its last message; its handle is released next.
    virtual void Destroyed(HWND hwnd) = 0;
    // Rectangles, visibility, z-order or frame changed (SWP_ flags of what did not change).
    virtual void Placed(HWND hwnd, UINT swpFlags) = 0;
    // The layer's default handling of a visible window's message; false leaves it to the core's.
    virtual bool DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) = 0;
    // Adds to or removes from the update region; rect in client coordinates (null: all of it).
    virtual BOOL Redraw(HWND hwnd, const RECT* rect, HRGN region, UINT rdwFlags) = 0;
    // The update region's bounds in client coordinates; false when it is empty.
    virtual bool UpdateBounds(HWND hwnd, RECT* rect) = 0;
    // The widths of the frame a window of these styles has around its client area.
    virtual RECT FrameInsets(DWORD style, DWORD exStyle, bool menu) = 0;
    // The area maximised top-level windows fill.
    virtual RECT WorkArea() = 0;
    // The focus, capture or active window changed (any may be null).
    virtual void FocusChanged(HWND focus) = 0;
    virtual void CaptureChanged(HWND capture) = 0;
    virtual void ActiveChanged(HWND active) = 0;
    // The characters the key of a WM_KEYDOWN or WM_SYSKEYDOWN made, as UTF-8; empty for none.
    virtual std::string KeyText(const MSG& keyDown) = 0;
    // Printing for code that reaches the windows only through here (the application object): the
    // print setup dialog, and the printer the print dialogs start with. Without windows, nothing.
    virtual void PrintSetup(HWND /*owner*/) {}
    virtual void SetDefaultPrinter(const char* /*name*/) {}
    // Where the pointer is on the desktop when the layer knows better than the last mouse message
    // (the pointer over another program, a tray icon); false leaves GetCursorPos to that message.
    virtual bool PointerNow(POINT* /*screen*/) { return false; }
};

// Installs the layer (null removes it). Windows that exist keep what they are.
void QxSetWindowLayer(QxWindowLayer* layer);
QxWindowLayer* QxWindowLayerInstalled();
// Whether a window is a visible window (not message-only).
BOOL QxIsVisibleWindow(HWND hwnd);
// Runs f on the window's thread: directly there, as a sent message from any other thread (the
// caller waits, serving messages sent to it). 0 without f running when the window is gone.
LRESULT QxRunOnWindowThread(HWND hwnd, const std::function<LRESULT()>& f);

// The thread whose windows are visible: the layer names it when it installs, on that thread, and
// gets a message-only window of that thread through which other threads reach it.
void QxSetGuiThread();
// 0 until a layer named its thread.
DWORD QxGuiThreadId();
// Runs f on the GUI thread and waits for its answer: directly when this is that thread or when no
// layer named one, else as a message sent to that thread (the caller keeps serving messages sent
// to it). 0 without f running when the GUI thread's window is gone. Every module reaches the same
// thread through it, whatever copies of the libraries above the core it links.
LRESULT QxRunOnGuiThread(const std::function<LRESULT()>& f);

// Called, from any thread, whenever the calling thread's queue receives work (a post, a sent
// message, a paint mark, a timer change), so an event loop of another kind can wake and pump it.
using QxQueueWakeHook = void (*)(void* context);
void QxSetQueueWakeHook(QxQueueWakeHook hook, void* context);
// Milliseconds until the calling thread's earliest timer falls due (0: due now; INFINITE: none).
DWORD QxNextTimerDelay();

// The key state GetKeyState answers: the layer records each key going down or up.
void QxSetKeyDown(int vk, bool down);

// The layer reports where the pointer is (screen coordinates), for GetCursorPos.
void QxNoteCursorPos(POINT screen);
// The TME_ flags TrackMouseEvent left on a window; clear ends the tracking (it fires once).
DWORD QxTrackedMouseFlags(HWND hwnd, bool clear);

// Another event loop's pump for the calling thread: PumpUntilIdle runs it instead of the plain one,
// so pending events of that loop run too.
using QxPumpHook = int (*)();
void QxSetPumpHook(QxPumpHook hook);

// The calling thread's message loop with idle work, until WM_QUIT; answers its exit code. Each time
// the queue runs dry, idle(context, count) runs with count 0, 1, 2 … while it answers TRUE; a message
// other than painting, the system timer or a mouse move that did not move starts the count again.
using QxIdleProc = BOOL (*)(void* context, LONG count);
int QxRunMessageLoop(QxIdleProc idle, void* context);
// Whether a message starts the idle work again once the queue runs dry.
bool QxIsIdleMessage(const MSG& msg);
// Another event loop's run for the calling thread (the window layer's): QxRunMessageLoop runs it
// instead of the plain GetMessage loop.
using QxRunLoopHook = int (*)(QxIdleProc idle, void* context);
void QxSetRunLoopHook(QxRunLoopHook hook);
// The idle update of the windows' command user interface (frames' menus and bars) that the window
// layer installs; QxIdleUpdate does nothing without one.
using QxIdleUpdateHook = void (*)();
void QxSetIdleUpdateHook(QxIdleUpdateHook hook);
void QxIdleUpdate();
