// The status bar every skinned frame embeds: the framework's status bar with its own colours (bar,
// pane background, pane text), per-pane text margins and alignment, and one small image per pane
// from a bitmap strip, drawn right of the pane's text. Owner-drawn panes are painted here; the gaps
// between panes take the bar's background colour.
#pragma once

#include <vector>

#include "platform/gui/Frame.h"

class CQXBitmap;

struct TStatusPaneInfo {
    UINT nFormat = 0; // DrawText alignment bits added to DT_VCENTER | DT_SINGLELINE
    int nPane = 0;
    int nImage = -1; // index into the image strip; -1: no image
    int nLeftMargin = 0;
    int nTopMargin = 0;
    int nRightMargin = 0;
    int nBottomMargin = 0;
};

class CCustStatusBar : public CStatusBar {
public:
    CCustStatusBar();
    ~CCustStatusBar() override;

    // With the no-grip flag set, a WS_THICKFRAME parent loses that style while the bar is made, so
    // that the bar has no size grip; the parent gets it back at once.
    virtual BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM,
                        UINT nID = AFX_IDW_STATUS_BAR);
    virtual BOOL CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle = 0,
                          DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, UINT nID = AFX_IDW_STATUS_BAR);
    // The framework's rule: an unchanged text with no update pending does nothing; without update
    // the pane is only marked; with it the control gets the text (none for a disabled pane).
    BOOL SetPaneText(int pane, LPCSTR text, BOOL update = TRUE);
    COLORREF SetBackgroundColor(COLORREF color);
    // Answers the control's previous colour; the current colour again sends nothing.
    COLORREF SetPaneBkColor(COLORREF color);
    COLORREF SetPaneTextColor(COLORREF color);
    // A resource that cannot be loaded leaves no strip (resource -1).
    void LoadImageStrip(UINT resource);
    void SetPaneImage(int pane, int image);
    // Top and bottom margins are always kept at 0.
    void SetPaneMargins(int pane, int left, int top, int right, int bottom);
    // The pane's record, made (format 0, image -1, margins 0) when it has none.
    TStatusPaneInfo* GetPaneRecord(int pane);
    // The text's width in the measuring font plus the pane's margins, the bar's outer border (first
    // or last pane) and the image; -1 before the first pane paint or without a DC.
    int CalcPaneWidth(int pane, const CString& text);

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    COLORREF m_crBackground;
    BOOL m_bOwnErase = TRUE;
    COLORREF m_crPaneBackground = CLR_INVALID;
    COLORREF m_crPaneText = 0;
    CFont* m_pMeasuringFont = nullptr;
    UINT m_nImageStrip = static_cast<UINT>(-1);
    BOOL m_bNoSizeGrip = FALSE;
    CQXBitmap* m_pImageStrip = nullptr;
    std::vector<TStatusPaneInfo> m_PaneInfo;

protected:
    // The pane rectangles as painted: the first starts after the left border, the last ends before
    // the right one.
    CRect PaneRect(int pane) const;
    BOOL EraseGaps(CDC* dc);

private:
    std::vector<bool> m_updatePending;
};
