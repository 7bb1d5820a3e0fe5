// A text label drawn off screen on the graphics window base: lines in its own font with an optional
// one-pixel shadow, centring, rotation, the base's background, and a numeric mode that shows
// negative numbers in red.
#pragma once

#include "uilib/GraphicsWnd.h"

class CStaticExt : public CGraphicsWnd {
public:
    // -1: the system button-face colour.
    explicit CStaticExt(COLORREF background = CLR_INVALID);
    ~CStaticExt() override;

    // Owners call it once the window exists.
    void PrepareMemoryDC();
    void Redraw();

    void SetText(const CString& text);
    void SetNumber(LPCSTR format, double value);
    COLORREF SetBkColor(COLORREF color);
    COLORREF SetTextColor(COLORREF color);
    BOOL SetShadow(BOOL shadow);
    COLORREF SetShadowColor(COLORREF color);
    void SetCentered(BOOL centered);
    void SetDrawFlags(UINT flags);
    void SetFollowSysColor(BOOL follow) { m_bFollowSysColor = follow; }
    int SetFontHeight(int height);
    int SetFontWeight(int weight);
    CString SetFontFace(const CString& face);
    // Above 360 the angle is taken modulo 360; 360 and negative angles stay.
    int SetAngle(int degrees);
    void RecreateFont(const LOGFONT& font);
    // Keeps the top-left corner in the parent and grows the window by (dx, dy).
    void ResizeBy(CWnd* parent, int dx, int dy);

    CFont* m_pFont = nullptr;
    // What the DC held before, as a handle: the wrapper SelectObject answers is temporary.
    HGDIOBJ m_hOldFont = nullptr;
    LOGFONT m_lf{};
    COLORREF m_crShadow = RGB(0, 0, 0);
    CBrush m_brBack;
    CString m_strText;
    CString m_strFontFace = "MS Sans Serif";
    BOOL m_bKeepBackground = FALSE;
    BOOL m_bUnderline = FALSE;
    BOOL m_bItalic = FALSE;
    BOOL m_bKeepMinus = FALSE;
    BOOL m_bColorBySign = FALSE;
    BOOL m_bFollowSysColor = TRUE;
    BOOL m_bCentered = FALSE;
    BOOL m_bShadow = FALSE;
    int m_nShadowDir = 2; // 0 upper right, 1 upper left, 2 lower right, 3 lower left
    int m_nFontWeight = 550;
    int m_nFontHeight = 15;
    int m_nAngle = 0;
    int m_nBkMode = TRANSPARENT;
    UINT m_nDrawFlags = 0;

protected:
    afx_msg void OnSysColorChange();
    // The window's text is the text it draws, for whoever reads it (a screen reader, the label
    // rule of the edit after it); a label never given one keeps its window's own.
    afx_msg LRESULT OnGetText(WPARAM size, LPARAM buffer);
    afx_msg LRESULT OnGetTextLength(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    void SelectDrawingObjects();
    // Reads the font into m_lf; FALSE when it cannot.
    BOOL ReadFont();
};
