// CZoomWnd: the graph views' magnifier, a borderless child window of class "CZoomWnd" that shows
// an enlarged piece of a graph's off-screen picture beside the mouse pointer during a drag. The
// enlargement is drawn into the window's own buffer by StretchDrawHQ; painting copies the buffer.
#pragma once

#include "platform/core/Wnd.h"
#include "platform/gui/DC.h"

inline constexpr const char* kZoomWndClass = "CZoomWnd";
inline constexpr COLORREF kZoomBackground = 0xDCFFFF;
inline constexpr COLORREF kZoomTextColour = 0x414141;

class CZoomWnd : public CWnd {
public:
    // Registers the window class (once per process) and starts the smooth stretch for the window.
    CZoomWnd();
    ~CZoomWnd() override;
    CZoomWnd(const CZoomWnd&) = delete;
    CZoomWnd& operator=(const CZoomWnd&) = delete;

    // The buffer for the current client size; the views call it once their dialog exists.
    void CreateBuffer();
    // Draws the enlargement of source around (centreX, centreY) and moves the window a quarter of
    // its width right of the anchor, centred on it vertically (the parent's client coordinates).
    void UpdateZoom(CDC* source, int anchorX, int anchorY, int centreX, int centreY, double zoom, BOOL border,
                    int borderWidth, COLORREF borderColour);

    CDC& GetBuffer() { return m_MemDC; }
    ULONG_PTR GetToken() const { return m_Token; }
    static BOOL IsClassRegistered();

protected:
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnPaint();
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    DECLARE_MESSAGE_MAP()

private:
    CBitmap m_Bitmap;
    CDC m_MemDC;
    HGDIOBJ m_hOldBitmap = nullptr;
    ULONG_PTR m_Token = 0;
    HCURSOR m_hCursor = nullptr;
    COLORREF m_crBackground = kZoomBackground;
};
