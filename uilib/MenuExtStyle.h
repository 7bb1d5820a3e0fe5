// The style record of the owner-drawn menus: colours, fonts and margins, owned by the window that
// shows the menus. The constructor fills the system colours.
#pragma once

#include "platform/gui/DC.h"

class CWnd;

struct stMenuExtStyle {
    stMenuExtStyle();

    BOOL TextShadowOn;
    CFont* ItemFont;
    COLORREF MenuColor;
    COLORREF GrayTextColor;
    COLORREF TextColor;
    COLORREF TextShadowColor;
    int TextMargins[4];           // left, top, right, bottom
    int ShadowDirection;          // 0 up-right, 1 up-left, 2 down-right, 3 down-left
    COLORREF IconColumnColors[3]; // gradient start, end, separator line
    COLORREF HighlightFrameColor;
    COLORREF HighlightColor;
    COLORREF DisabledHighlightColor;
    BOOL HighlightDisabled;
    CWnd* Owner;
    int IconSize[2];
    int IconMargins[2];
    BOOL BarShadowOn;
    BOOL BarOutlineOn;
    BOOL BarTransparent;
    BOOL BarRoundHighlight;
    BOOL BarHotTracking;
    int BarOutlineWidth;
    CFont* BarFont;
    COLORREF BarColor;
    COLORREF BarHighlightColor; // -1: MenuColor
    COLORREF BarTextColor;
    COLORREF BarTextShadowColor;
    COLORREF BarOutlineColor; // -1: no outline
    int BarItemMargins[4];
    int BarHotTextOffset[2];
    int BarShadowDirection;
};
