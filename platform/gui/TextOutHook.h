// Records every piece of text the GDI draws, so tests check labels (text, place, format) without
// looking at glyph pixels.
#pragma once

#include <functional>

#include "platform/core/String.h"
#include "platform/gui/Gdi.h"

struct QxTextOutRecord {
    HDC dc = nullptr;
    CString text;    // as drawn: prefixes removed, tabs and ellipses applied, one record per line
    RECT rect{};     // DrawText: the formatting rectangle; ExtTextOut: its rectangle or the text box
    RECT bounds{};   // where the text landed (logical coordinates, before rotation)
    UINT format = 0; // DrawText's format, or ExtTextOut's options with the DC's alignment above them
    COLORREF color = 0;
    bool drawText = false;
};
using QxTextOutHook = std::function<void(const QxTextOutRecord&)>;

// One hook for the process; an empty function removes it. Answers the previous hook.
QXGUI_API QxTextOutHook QxSetTextOutHook(QxTextOutHook hook);
