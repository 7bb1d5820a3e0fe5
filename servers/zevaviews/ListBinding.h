// Binding a template's list to its CListCtrlExt member.
#pragma once

#include "platform/gui/Dialog.h"
#include "uilib/ListCtrlExt.h"

// Like DDX_Control, but through the list's own subclassing, so that its header and cell tip are
// wired before the colours are applied.
inline void DDX_ListCtrlExt(CDataExchange* pDX, int id, CListCtrlExt& list)
{
    if (list.GetSafeHwnd()) return;
    const HWND h = pDX->PrepareCtrl(id);
    if (!h || !list.SubclassWindow(h)) AfxThrowNotSupportedException();
}
