// CInteractiveGraphWnd: a graph window that tells its parent where the mouse is and offers a
// context menu the parent adjusts before it opens. The owning view draws into the off-screen
// picture and follows the mouse reports (highlighting the list row of the bar under the mouse,
// say). DrawDaySeparators marks the calendar-day boundaries on an intraday graph's time axis.
#pragma once

#include "uilib/GraphFrame.h"
#include "uilib/GraphicsWnd.h"

class CInteractiveGraphWnd : public CGraphicsWnd {
public:
    static constexpr int kNoMenu = -1;

    CInteractiveGraphWnd();
    ~CInteractiveGraphWnd() override;

    // A right click opens the first pop-up of menuId when enabled; the parent prepares it
    // (UM_PREPAREPOPUPMENU with the menu cookie) and the commands go to target, else the parent.
    void SetContextMenu(BOOL enabled, int menuId, CWnd* target);

    BOOL m_bMenuEnabled = FALSE;
    int m_nContextMenuId = kNoMenu;
    CWnd* m_pCommandTarget = nullptr;
    int m_nMouseX = 0; // last mouse position, client coordinates
    int m_nMouseY = 0;

protected:
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
    DECLARE_MESSAGE_MAP()
};

// A vertical line in the axis's grid pen wherever a bar starts a new calendar day (local time),
// at left + k / TimeCount of the width, and with ShowLabels the day of the month ("07") beside
// it at the bottom, in the axis's label font and colour. Nothing for fewer than three times.
void DrawDaySeparators(CDC* dc, int left, int top, int right, int bottom, const stGraphAxis& axis);
