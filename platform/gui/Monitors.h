// The monitors of the desktop: each screen with its whole area and its work area (what panels and
// docks leave free), in the windows' own coordinates, which are Qt's device-independent pixels, so
// a desktop scaled by 2 offers half as many each way. Unlike the pinned metrics table these are
// the real screens. Without a Qt application there is one monitor, the metrics table's screen and
// work area. Called on the GUI thread.
#pragma once

#include "platform/gui/Gdi.h"

QX_DECLARE_HANDLE(HMONITOR);

#define MONITOR_DEFAULTTONULL 0x00000000
#define MONITOR_DEFAULTTOPRIMARY 0x00000001
#define MONITOR_DEFAULTTONEAREST 0x00000002
#define MONITORINFOF_PRIMARY 0x00000001

struct MONITORINFO {
    DWORD cbSize;
    RECT rcMonitor;
    RECT rcWork;
    DWORD dwFlags;
};
using LPMONITORINFO = MONITORINFO*;

// The monitor the rectangle overlaps most; one it does not overlap at all as the flags say (none,
// the primary or the nearest).
QXGUI_API HMONITOR MonitorFromRect(LPCRECT rect, DWORD flags);
// The monitor of the window's rectangle, as MonitorFromRect.
QXGUI_API HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags);
// The monitor's areas; FALSE for an unknown monitor or a record whose cbSize is not its size.
QXGUI_API BOOL GetMonitorInfo(HMONITOR monitor, LPMONITORINFO info);
