// How the program's dialogs set up their suite statics: long texts break at word ends within
// their control, and a band is filled with its own colour instead of showing the face through.
#pragma once

#include "interfaces/_DQXStatic.h"
#include "platform/core/Wnd.h"
#include "uilib/Guarded.h"

inline void WrapStaticText(CWnd& text)
{
    if (text.GetSafeHwnd() && text.m_pCtrlSite)
        RunGuarded([&] { text.SetProperty(DISPID_QXSTATIC_Multiline, VT_BOOL, TRUE); });
}

inline void FillStatic(CWnd& band, COLORREF colour)
{
    if (!band.GetSafeHwnd() || !band.m_pCtrlSite) return;
    RunGuarded([&] {
        band.SetProperty(DISPID_QXSTATIC_Transparent, VT_BOOL, FALSE);
        band.SetProperty(DISPID_QXSTATIC_TransparentCenter, VT_BOOL, FALSE);
        band.SetProperty(DISPID_QXSTATIC_ColorInterior, VT_UI4, static_cast<ULONG>(colour));
        band.SetProperty(DISPID_BACKCOLOR, VT_UI4, static_cast<ULONG>(colour));
    });
}
