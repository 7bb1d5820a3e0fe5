// The tool bar of the programs' main frames: the framework's flat, transparent tool bar with its own
// background (solid or a two-band gradient, also under the parent's uncovered client area), a
// hot-tracking highlight for the hovered and the pressed button, an optional border and gripper
// line, and a button bitmap rebuilt so that the buttons' own background blends into the bar.
#pragma once

#include "platform/gui/Frame.h"
#include "uilib/MenuExtStyle.h"

class CQXBitmap;

class CCustToolBar : public CToolBar {
public:
    explicit CCustToolBar(int creationValue = 0);
    ~CCustToolBar() override;

    // Remembers the resource (also the id of the button bitmap) and loads the calling module's
    // tool-bar resource.
    BOOL LoadToolBar(UINT resource);
    // Answers the previous colour; a new one rebuilds the button bitmap and repaints the bar.
    COLORREF SetBkColor(COLORREF color);
    // -1 for a gradient colour: its fill colour halfway toward white; -1 for the frame: the hot
    // colour a tenth of the way toward black.
    void SetHotColors(COLORREF hot, COLORREF pressed, COLORREF hotGradient = CLR_INVALID,
                      COLORREF pressedGradient = CLR_INVALID, COLORREF frame = CLR_INVALID);
    COLORREF SetBorderColor(COLORREF color);
    // Solid, or the gradient cut at the rectangle's vertical middle.
    void FillBackground(CDC* dc, const RECT& rect);

    void DrawBorders(CDC* pDC, CRect& rect) override;
    void DrawGripper(CDC* pDC, const CRect& rect) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    static constexpr UINT_PTR kResumeTimer = 12;
    static constexpr UINT kResumeDelay = 1000;

    int m_nReserved = 0;
    UINT m_nToolBarID = 0;
    int m_nCreationValue;
    CString m_strBitmapName; // empty: the bitmap of the tool-bar resource's id
    CQXBitmap* m_pButtonBitmap = nullptr;
    stMenuExtStyle m_MenuStyle;
    COLORREF m_crBackground;
    COLORREF m_crGradientMiddle = CLR_INVALID; // -1: the background halfway toward white
    COLORREF m_crHot = CLR_INVALID;            // -1: no highlight
    COLORREF m_crPressed = CLR_INVALID;
    COLORREF m_crHotGradient = CLR_INVALID;
    COLORREF m_crPressedGradient = CLR_INVALID;
    COLORREF m_crHotFrame = CLR_INVALID;
    int m_nHotButton = -1;
    BOOL m_bPressed = FALSE;
    BOOL m_bHotTrackingPaused = FALSE;
    COLORREF m_crBorder = 0;
    int m_nBorderWidth = 1;
    CGdiObject* m_pSpareObject = nullptr;
    BOOL m_bRebuildImages = TRUE;
    BOOL m_bBorderOn = FALSE;
    BOOL m_bGradientBackground = FALSE;
    BOOL m_bPaintParent = TRUE;
    CRect m_rcHot;

protected:
    void RebuildButtonBitmap();
    void DrawHotHighlight(CDC* dc);
    BOOL OnEraseBackground(CDC* dc);
    void OnMouseMoveTracking(CPoint point);
    void OnButtonUp();
    void PaintNonClient();
    void PaintParentArea();
    // The hot state ends: capture released, the old rectangle repainted.
    void ClearHot();
};
