// Windows on Qt: painting, layered windows, cursors and the layer's start. The window records and
// the visible functions (ShowWindow, SetWindowPos, InvalidateRect …) are in platform/core/Messages.h;
// qxgui gives them pixels and input.
#pragma once

#include "platform/core/Messages.h"
#include "platform/gui/Gdi.h"

// ---- painting -------------------------------------------------------------------------------------
// Sends WM_NCPAINT and WM_ERASEBKGND where they are due, validates the update region and answers a
// DC clipped to it (client coordinates).
QXGUI_API HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT paint);
QXGUI_API BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint);
QXGUI_API BOOL InvalidateRgn(HWND hwnd, HRGN region, BOOL erase);
QXGUI_API BOOL ValidateRgn(HWND hwnd, HRGN region);
// Copies the client pixels (or those of `scroll`) by (dx, dy) and invalidates what was uncovered.
QXGUI_API BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip);

// ---- layered windows ------------------------------------------------------------------------------
// A colour key becomes the window's mask, alpha its opacity (recorded where the platform has neither).
QXGUI_API BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF key, BYTE alpha, DWORD flags);
QXGUI_API BOOL GetLayeredWindowAttributes(HWND hwnd, COLORREF* key, BYTE* alpha, DWORD* flags);
// Whether the desktop blends top-level windows over what lies behind them (a compositing window
// manager, or Wayland). Tests set the answer (1 or 0; -1 asks the desktop again).
QXGUI_API BOOL QxHasCompositor();
QXGUI_API void QxSetCompositorForTests(int present);
// A top-level window whose frame (all but its client area) shows at `alpha` over what lies behind
// it, its client area opaque; 255 makes the frame opaque again. FALSE, changing nothing, without a
// compositor or for a child window.
QXGUI_API BOOL QxSetFrameTranslucency(HWND hwnd, BYTE alpha);
// The frame's alpha: 255 for an opaque frame.
QXGUI_API BYTE QxGetFrameTranslucency(HWND hwnd);

// ---- cursors ---------------------------------------------------------------------------------------
#define IDC_ARROW (reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(32512)))
#define IDC_IBEAM (reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(32513)))
#define IDC_WAIT (reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(32514)))
#define IDC_CROSS (reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(32515)))
#define IDC_UPARROW (reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(32516)))
#define IDC_SIZENWSE (reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(32642)))
#define IDC_SIZENESW (reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(32643)))
#define IDC_SIZEWE (reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(32644)))
#define IDC_SIZENS (reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(32645)))
#define IDC_SIZEALL (reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(32646)))
#define IDC_NO (reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(32648)))
#define IDC_HAND (reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(32649)))
// The system cursors only; a cursor is its id.
QXGUI_API HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name);
// Shows the cursor over the window under the pointer; null hides it. Answers the previous one.
QXGUI_API HCURSOR SetCursor(HCURSOR cursor);
QXGUI_API HCURSOR GetCursor();

// ---- the layer --------------------------------------------------------------------------------------
// Installs the window layer for the calling thread (the application does it on the GUI thread).
QXGUI_API void QxInstallWindowLayer();
// The session is ending: every top-level window is asked (WM_QUERYENDSESSION); when all agree they
// hear WM_ENDSESSION TRUE, else FALSE. Answers whether the session may end. The layer runs it when
// the desktop's session manager asks.
QXGUI_API BOOL QxQueryEndSession();
// Handles everything waiting in the calling thread's queue and in Qt's; answers how many messages.
QXGUI_API int QxPumpGuiUntilIdle();
// A top-level window that paints its own caption names itself to the desktop (task bar, window
// list) by the text it paints, whatever its window text; null names it by its window text again.
QXGUI_API void QxSetDesktopTitle(HWND hwnd, LPCSTR title);

// ---- scroll bars: a window's frame bars and scroll-bar controls ("ScrollBar" class) ---------------
#define SB_HORZ 0
#define SB_VERT 1
#define SB_CTL 2
#define SB_BOTH 3
#define SB_LINEUP 0
#define SB_LINELEFT 0
#define SB_LINEDOWN 1
#define SB_LINERIGHT 1
#define SB_PAGEUP 2
#define SB_PAGELEFT 2
#define SB_PAGEDOWN 3
#define SB_PAGERIGHT 3
#define SB_THUMBPOSITION 4
#define SB_THUMBTRACK 5
#define SB_TOP 6
#define SB_LEFT 6
#define SB_BOTTOM 7
#define SB_RIGHT 7
#define SB_ENDSCROLL 8
#define SIF_RANGE 0x0001u
#define SIF_PAGE 0x0002u
#define SIF_POS 0x0004u
#define SIF_DISABLENOSCROLL 0x0008u
#define SIF_TRACKPOS 0x0010u
#define SIF_ALL (SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS)
#define ESB_ENABLE_BOTH 0x0000u
#define ESB_DISABLE_BOTH 0x0003u
// Scroll-bar control styles.
#define SBS_HORZ 0x0000L
#define SBS_VERT 0x0001L

struct SCROLLINFO {
    UINT cbSize;
    UINT fMask;
    int nMin;
    int nMax;
    UINT nPage;
    int nPos;
    int nTrackPos;
};
using LPSCROLLINFO = SCROLLINFO*;
using LPCSCROLLINFO = const SCROLLINFO*;

// SB_HORZ and SB_VERT: the bars of the window's frame. A bar shows while its range can scroll
// (or always with SIF_DISABLENOSCROLL). SB_CTL: the scroll-bar control `hwnd` itself, through its
// SBM_ messages. Answers the new position.
QXGUI_API int SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO info, BOOL redraw);
QXGUI_API BOOL GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO info);
QXGUI_API int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw);
QXGUI_API int GetScrollPos(HWND hwnd, int bar);
QXGUI_API BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw);
QXGUI_API BOOL GetScrollRange(HWND hwnd, int bar, LPINT minPos, LPINT maxPos);
QXGUI_API BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show);
QXGUI_API BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows);

// A window that draws caption buttons of its own tells where they are when asked with the message
// registered under this name (assistive technology finds them so): wParam SC_CLOSE, SC_MAXIMIZE or
// SC_MINIMIZE, lParam a RECT* to fill in window coordinates; TRUE when it has that button.
#define QX_CAPTION_BUTTON_RECT_MESSAGE "QxCaptionButtonRect"

// ---- the system menu ---------------------------------------------------------------------------------
// The window's system menu: its commands and their states. Greying SC_CLOSE greys the caption's
// close button and refuses SC_CLOSE. `revert` restores the default menu and answers null.
QXGUI_API HMENU GetSystemMenu(HWND hwnd, BOOL revert);
