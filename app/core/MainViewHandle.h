// The main view's window handle, published by the view once its window exists, so that the
// document, the engines and the worker threads can address the view without holding the object.
#pragma once

#include "platform/core/wintypes.h"

// The handle's one storage place; engines are given its address (they read it when they post).
HWND* MainViewHandleAddress();
inline HWND GetMainViewHandle()
{
    return *MainViewHandleAddress();
}
inline void SetMainViewHandle(HWND wnd)
{
    *MainViewHandleAddress() = wnd;
}
