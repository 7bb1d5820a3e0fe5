// Help: the compiled help of the Windows form is not readable here, so a help file stands for a
// folder of local pages beside it. For "/dir/Name.chm" the pages are "/dir/Name/": context n opens
// "n.html" (or "n.htm"), falling back to "index.html"; a topic opens the named page inside the
// folder. Pages are opened with the user's program through ShellExecute.
#pragma once

#include "platform/core/String.h"
#include "platform/gui/Gdi.h"

#define HH_DISPLAY_TOPIC 0x0000
#define HH_HELP_FINDER 0x0000
#define HH_DISPLAY_TOC 0x0001
#define HH_DISPLAY_INDEX 0x0002
#define HH_DISPLAY_SEARCH 0x0003
#define HH_CLOSE_ALL 0x0012
#define HH_HELP_CONTEXT 0x000F

// WM_HELP's lParam: what help was asked for (F1 on a window or in a menu).
#define HELPINFO_WINDOW 0x0001
#define HELPINFO_MENUITEM 0x0002
struct HELPINFO {
    UINT cbSize;
    int iContextType;
    int iCtrlId;
    HANDLE hItemHandle;
    DWORD_PTR dwContextId;
    POINT MousePos;
};
using LPHELPINFO = HELPINFO*;

// The page a help request opens; empty when the help file's folder has no page for it.
// HH_DISPLAY_TOPIC takes dwData as a page name relative to the folder (or null for the index);
// a name that leaves the folder is refused. HH_HELP_CONTEXT takes the context id.
QXGUI_API CString QxHelpPage(LPCSTR helpFile, UINT command, DWORD_PTR dwData);
// Opens the page: the caller back when the opener started (so null for a null caller), else
// null. HH_CLOSE_ALL does nothing (the pages belong to the user's program) and answers null.
QXGUI_API HWND HtmlHelp(HWND hwndCaller, LPCSTR helpFile, UINT command, DWORD_PTR dwData);
