// What the program's small dialogs share: long texts break at word ends within their control, a
// band is filled with its own colour instead of showing the face through, and a row the dialog
// does not need is taken out.
#pragma once

#include <initializer_list>

#include "interfaces/_DQXStatic.h"
#include "platform/core/Wnd.h"
#include "uilib/Guarded.h"
#include "uilib/WindowLayout.h"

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

// The label and its edit go; the controls below move up by the edit's height and a gap, and the
// dialog becomes as much shorter.
inline void RemoveRow(CWnd& dialog, CWnd& label, CWnd& edit, std::initializer_list<CWnd*> below, int gap = 5)
{
    label.ShowWindow(SW_HIDE);
    edit.ShowWindow(SW_HIDE);
    CRect r;
    edit.GetWindowRect(&r);
    const int d = r.Height() + gap;
    for (CWnd* control : below)
        OffsetChildWindow(&dialog, control, 0, -d, FALSE, TRUE);
    GrowChildWindow(nullptr, &dialog, 0, -d, FALSE, TRUE);
}
