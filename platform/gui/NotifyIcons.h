// The notification-area icons. Every icon a program shows is kept in a record of this process
// (what a test or a desktop integration reads); mouse events on an icon reach its window as the
// icon's callback message, wParam the icon's id and lParam the mouse message.
#pragma once

#include <vector>

#include "platform/core/String.h"
#include "platform/gui/Gdi.h"

#define NIM_ADD 0x00000000u
#define NIM_MODIFY 0x00000001u
#define NIM_DELETE 0x00000002u
#define NIM_SETFOCUS 0x00000003u
#define NIM_SETVERSION 0x00000004u
#define NIF_MESSAGE 0x00000001u
#define NIF_ICON 0x00000002u
#define NIF_TIP 0x00000004u
#define NIF_STATE 0x00000008u
#define NIF_INFO 0x00000010u

struct NOTIFYICONDATA {
    DWORD cbSize;
    HWND hWnd;
    UINT uID;
    UINT uFlags;
    UINT uCallbackMessage;
    HICON hIcon;
    CHAR szTip[128];
    DWORD dwState;
    DWORD dwStateMask;
    CHAR szInfo[256];
    UINT uVersion;
    CHAR szInfoTitle[64];
    DWORD dwInfoFlags;
};
using NOTIFYICONDATAA = NOTIFYICONDATA;
using PNOTIFYICONDATA = NOTIFYICONDATA*;

// NIM_ADD fails for an icon (window, id) already shown; NIM_MODIFY and NIM_DELETE for one not shown.
QXGUI_API BOOL Shell_NotifyIcon(DWORD dwMessage, PNOTIFYICONDATA lpData);

// ---- the record ---------------------------------------------------------------------------------------
struct QxNotifyIconState {
    HWND window = nullptr;
    UINT id = 0;
    UINT callbackMessage = 0;
    HICON icon = nullptr;
    CString tip;
};
struct QxNotifyIconEvent {
    DWORD message; // NIM_ADD, NIM_MODIFY or NIM_DELETE
    QxNotifyIconState state;
};
// The icons shown now, in the order they were added.
QXGUI_API std::vector<QxNotifyIconState> QxNotifyIcons();
// Every accepted add, modify and delete since the record was last cleared.
QXGUI_API std::vector<QxNotifyIconEvent> QxNotifyIconEvents();
QXGUI_API void QxClearNotifyIconEvents();
// A mouse event (WM_LBUTTONDOWN, WM_RBUTTONUP …) on a shown icon: posted to its window as the
// callback message. FALSE when no such icon is shown or it has no callback message.
QXGUI_API BOOL QxNotifyIconMouse(HWND window, UINT id, UINT mouseMessage);
