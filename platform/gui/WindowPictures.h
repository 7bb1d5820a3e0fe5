// Pictures of windows for people and tools: what the layer's surfaces hold, or what the screen shows.
#pragma once

#include "platform/gui/Gdi.h"

// Writes a PNG of the window (its frame and visible children): composed from the retained surfaces,
// or, with `fromScreen`, grabbed from the screen once the window shows there. FALSE when the window
// is not a visible window or the file cannot be written.
QXGUI_API BOOL QxWriteWindowPng(HWND hwnd, LPCSTR path, BOOL fromScreen);
