// An empty drawing surface that a tool paints into, with an optional context menu of its own and
// the mouse position reported to a notify window.
#pragma once

#include "uilib/GraphicsWnd.h"

class CSimpleGraphWnd : public CGraphicsWnd {
public:
    CSimpleGraphWnd();
    ~CSimpleGraphWnd() override;

    BOOL m_bOwnMenu = FALSE; // FALSE leaves the context menu to CGraphicsWnd
    UINT m_nContextMenuID = 0;
    CWnd* m_pCommandWnd = nullptr;     // null: the parent
    CWnd* m_pMouseNotifyWnd = nullptr; // receives UM_CONTROLMOUSEMOVE
    CPoint m_ptMouse;

protected:
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()
};
