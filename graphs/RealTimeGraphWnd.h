// CRealTimeGraphWnd: the base of the graph windows the real-time graph dialogs host (bid/ask/trade,
// money flow). It knows the host dialog and the lock of the host's quote buffer, serialises the
// redraws behind the drawing flag (a redraw asked for while one runs is dropped), hands double
// clicks to the dialog and runs the idle cursor: a mouse move reaches the host and restarts the
// idle timer, whose end hides the cursor while hiding is on. Each kind of window keeps its own
// hiding and idle flags, shared by all its windows.
#pragma once

#include <atomic>

#include "platform/core/Sync.h"
#include "uilib/GraphicsWnd.h"

class CAdvGraphsBase;

class CRealTimeGraphWnd : public CGraphicsWnd {
public:
    static constexpr UINT kCursorTimer = 100;
    static constexpr UINT kCursorIdleMs = 15000;
    static constexpr int kBusyWaitCount = 100;

    // The lock under which the host inserts quotes and grows its buffer.
    void SetBufferLock(CCriticalSection* lock) { m_pBufferLock = lock; }
    // The dialog that is asked for a larger buffer and hears the mouse.
    void SetHost(CAdvGraphsBase* host) { m_pHost = host; }

    void Redraw();

protected:
    // hideCursor and cursorIdle: the flags of the window's kind.
    CRealTimeGraphWnd(std::atomic<int>& hideCursor, std::atomic<int>& cursorIdle);

    // The redraw itself, behind the drawing flag once the graph is not busy.
    virtual void DrawGraph() = 0;
    // Stores the value and redraws when it changes.
    void SetField(int& field, int value);

    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT hitTest, UINT message);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()

    CAdvGraphsBase* m_pHost = nullptr;
    CCriticalSection* m_pBufferLock = nullptr;

private:
    std::atomic<int>& m_bHideCursor;
    std::atomic<int>& m_bCursorIdle;
};
