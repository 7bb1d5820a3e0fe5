/*
 * Connects a hosted graph window's messages to shared helper functions and wraps the derived
 * class's DrawGraph in a claim, wait and release sequence. The mouse, timer and cursor handlers
 * work together through the two flags passed to the constructor, which are held by reference and
 * must outlive the window.
 */
#include "graphs/RealTimeGraphWnd.h"

#include "graphs/AdvGraphsBase.h"
#include "graphs/GraphHelpers.h"

BEGIN_MESSAGE_MAP(CRealTimeGraphWnd, CGraphicsWnd)
ON_WM_SETCURSOR()
ON_WM_MOUSEMOVE()
ON_WM_TIMER()
ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

CRealTimeGraphWnd::CRealTimeGraphWnd(std::atomic<int>& hideCursor, std::atomic<int>& cursorIdle)
    : CGraphicsWnd(FALSE), m_bHideCursor(hideCursor), m_bCursorIdle(cursorIdle)
{}

void CRealTimeGraphWnd::Redraw()
{
    if (!TryBeginDrawing()) return;
    // EndDrawing follows even when the wait gives up; otherwise the claim would remain and later
    // redraws would be dropped.
    if (WaitWhileGraphBusy(kBusyWaitCount)) DrawGraph();
    EndDrawing();
}

void CRealTimeGraphWnd::SetField(int& field, int value)
{
    if (field == value) return;
    // Stored before redrawing, so the new value survives even if this redraw is dropped.
    field = value;
    Redraw();
}

BOOL CRealTimeGraphWnd::OnSetCursor(CWnd* pWnd, UINT hitTest, UINT message)
{
    if (HideIdleGraphCursor(m_bCursorIdle, m_bHideCursor)) return TRUE;
    return CGraphicsWnd::OnSetCursor(pWnd, hitTest, message);
}

void CRealTimeGraphWnd::OnMouseMove(UINT flags, CPoint point)
{
    ForwardGraphMouseMove(*this, m_pHost, flags, point, m_bCursorIdle, kCursorTimer, kCursorIdleMs);
}

void CRealTimeGraphWnd::OnTimer(UINT_PTR id)
{
    if (!HandleGraphIdleTimer(*this, id, kCursorTimer, m_bCursorIdle, m_bHideCursor)) Default();
}

void CRealTimeGraphWnd::OnLButtonDblClk(UINT flags, CPoint point)
{
    CAdvGraphsBase::ForwardDoubleClick(m_pParent, flags, point);
}
