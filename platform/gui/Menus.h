// Menus as records: items with ids, texts and states behind validated handles. The system menu of
// a window is one of them; its SC_CLOSE state greys the caption's close button.
#pragma once

#include "platform/gui/Gdi.h"

#define MF_BYCOMMAND 0x0000u
#define MF_BYPOSITION 0x0400u
#define MF_ENABLED 0x0000u
#define MF_GRAYED 0x0001u
#define MF_DISABLED 0x0002u
#define MF_UNCHECKED 0x0000u
#define MF_CHECKED 0x0008u
#define MF_STRING 0x0000u
#define MF_POPUP 0x0010u
#define MF_SEPARATOR 0x0800u

QXGUI_API HMENU CreateMenu();
QXGUI_API HMENU CreatePopupMenu();
QXGUI_API BOOL DestroyMenu(HMENU menu);
QXGUI_API BOOL IsMenu(HMENU menu);
// With MF_POPUP the id is the submenu's handle.
QXGUI_API BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR id, LPCSTR text);
// Answers the previous MF_GRAYED | MF_DISABLED state, or -1 when there is no such item.
QXGUI_API BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags);
QXGUI_API DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags);
// The item's flags, or 0xFFFFFFFF when there is no such item.
QXGUI_API UINT GetMenuState(HMENU menu, UINT item, UINT flags);
QXGUI_API int GetMenuItemCount(HMENU menu);
QXGUI_API UINT GetMenuItemID(HMENU menu, int position);
QXGUI_API int GetMenuString(HMENU menu, UINT item, LPSTR text, int maxCount, UINT flags);
