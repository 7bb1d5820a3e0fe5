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
// Handles everything waiting in the calling thread's queue and in Qt's; answers how many messages.
QXGUI_API int QxPumpGuiUntilIdle();
