// A tool bar whose background is painted in a colour its owner sets, with its buttons and images
// loaded from a tool-bar resource and the bitmap of the same name in full colour.
#pragma once

#include "platform/gui/Frame.h"

class CToolBarExt : public CToolBar {
public:
    CToolBarExt();
    ~CToolBarExt() override;

    // Answers the previous colour; a new one is painted at the next erase.
    COLORREF SetBkColor(COLORREF color);
    // The buttons of the tool-bar resource (names are resource ids), their sizes and the bitmap of
    // the same name. 0 when the resource or the bitmap is missing; the buttons are set all the same
    // when only the bitmap is.
    BOOL LoadToolBar(LPCSTR name);
    BOOL LoadToolBar(UINT id) { return LoadToolBar(MAKEINTRESOURCE(id)); }
    // The bitmap resource as the bar's image strip, the 3-D greys mapped to the system colours.
    BOOL LoadToolBarBitmap(LPCSTR name);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    BOOL m_bErasePending = TRUE; // the background still has to be painted
    COLORREF m_crBackground;
    HINSTANCE m_hInstImageWell = nullptr; // where the bitmap came from, for reloading
    LPCSTR m_lpszImageWell = nullptr;

private:
    void EraseBackground(CDC* dc);
};
