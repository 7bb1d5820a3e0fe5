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
// By command (MF_BYCOMMAND) these four find the item in the menu or, depth first, in any of its
// pop-ups; by position (MF_BYPOSITION) only in the menu itself.
// Answers the previous MF_GRAYED | MF_DISABLED state, or -1 when there is no such item.
QXGUI_API BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags);
QXGUI_API DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags);
// The item's flags, or 0xFFFFFFFF when there is no such item.
QXGUI_API UINT GetMenuState(HMENU menu, UINT item, UINT flags);
QXGUI_API int GetMenuItemCount(HMENU menu);
QXGUI_API UINT GetMenuItemID(HMENU menu, int position);
QXGUI_API int GetMenuString(HMENU menu, UINT item, LPSTR text, int maxCount, UINT flags);

// With MF_OWNERDRAW the text argument is the item's data, handed to its owner in WM_MEASUREITEM and
// WM_DRAWITEM. `position` is 0xFFFFFFFF (with MF_BYPOSITION) for the end.
QXGUI_API BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR id, LPCSTR text);
QXGUI_API BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR id, LPCSTR text);
// RemoveMenu keeps a popup's submenu alive; DeleteMenu destroys it.
QXGUI_API BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);
QXGUI_API BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
QXGUI_API HMENU GetSubMenu(HMENU menu, int position);
// A top-level window's menu bar, shown in its frame's menu band.
QXGUI_API HMENU GetMenu(HWND hwnd);
QXGUI_API BOOL SetMenu(HWND hwnd, HMENU menu);
QXGUI_API BOOL DrawMenuBar(HWND hwnd);
// A pop-up menu at a screen point: a modal loop until an item is picked or the menu is dismissed.
// Owner-drawn items are measured (WM_MEASUREITEM) and drawn (WM_DRAWITEM) by `owner`. With
// TPM_RETURNCMD answers the picked command (0 for none); otherwise posts it as WM_COMMAND to the
// owner and answers TRUE.
QXGUI_API BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* ignored);
// The screen rectangle of an item of the open pop-up `menu` or of `hwnd`'s menu bar.
QXGUI_API BOOL GetMenuItemRect(HWND hwnd, HMENU menu, UINT position, LPRECT rect);
// A window that paints its own menu bar (an owner-drawn bar in a custom frame) says where an item
// went, in window coordinates; tracking and GetMenuItemRect then use that place. A null or empty
// rectangle hands the item back to the layer's own layout.
QXGUI_API BOOL QxSetMenuBarItemRect(HMENU menu, UINT position, const RECT* rect);
// MF_HILITE (0x0080) with MF_BYCOMMAND or MF_BYPOSITION highlights a bar item, without it the
// highlight goes; the bar's item being tracked is highlighted while its menu is open.
QXGUI_API BOOL HiliteMenuItem(HWND hwnd, HMENU menu, UINT item, UINT flags);
// The position of the item at a screen point, or -1.
QXGUI_API int MenuItemFromPoint(HWND hwnd, HMENU menu, POINT screen);
