// The clipboard: text, shared with the desktop's clipboard. Call from the window layer's thread.
#pragma once

#include "platform/gui/Gdi.h"

#define CF_TEXT 1
#define CF_UNICODETEXT 13

// One window (or null, for the calling thread) has the clipboard open at a time.
QXGUI_API BOOL OpenClipboard(HWND hWndNewOwner);
QXGUI_API BOOL CloseClipboard();
// Clears the clipboard; only while it is open.
QXGUI_API BOOL EmptyClipboard();
// CF_TEXT: a global block holding text ending in a zero byte, which the clipboard then owns.
// Null (and the block left to the caller) for other formats or when the clipboard is not open.
QXGUI_API HANDLE SetClipboardData(UINT uFormat, HANDLE hMem);
// CF_TEXT: a block the clipboard owns until it is next closed; null when there is no text.
QXGUI_API HANDLE GetClipboardData(UINT uFormat);
QXGUI_API BOOL IsClipboardFormatAvailable(UINT format);
