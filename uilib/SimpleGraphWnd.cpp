/*
 * Lets a drawing surface use its own context menu and pass mouse positions to another window. Each
 * handler falls back to CGraphicsWnd when its option is not set up.
 */
#include "uilib/SimpleGraphWnd.h"

#include <memory>

#include "platform/core/Messages.h"
#include "platform/core/WinMessages.h"

namespace {

// One flag for the class, not per window: every constructor hands its address to
// RegisterWindowClass.
BOOL g_bSimpleGraphRegistered = FALSE;

} // namespace

BEGIN_MESSAGE_MAP(CSimpleGraphWnd, CGraphicsWnd)
ON_WM_CONTEXTMENU()
ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

CSimpleGraphWnd::CSimpleGraphWnd() : CGraphicsWnd(TRUE)
{
    RegisterWindowClass(nullptr, "CSimpleGraphWnd", &g_bSimpleGraphRegistered, nullptr);
}

CSimpleGraphWnd::~CSimpleGraphWnd() = default;

void CSimpleGraphWnd::OnContextMenu(CWnd* pWnd, CPoint point)
{
    if (!m_bOwnMenu) {
        CGraphicsWnd::OnContextMenu(pWnd, point);
        return;
    }
    CWnd* parent = GetParent();
    TrackMenuResource(m_nContextMenuID, point, parent, static_cast<LPARAM>(GetDlgCtrlID()),
                      m_pCommandWnd ? m_pCommandWnd : parent);
}

void CSimpleGraphWnd::OnMouseMove(UINT nFlags, CPoint point)
{
    if (!m_pMouseNotifyWnd || !m_pMouseNotifyWnd->GetSafeHwnd()) {
        CGraphicsWnd::OnMouseMove(nFlags, point);
        return;
    }
    // Stored only while a notify window exists; otherwise m_ptMouse keeps its last value.
    m_ptMouse = point;
    PostMousePosition(m_pMouseNotifyWnd, point);
}
