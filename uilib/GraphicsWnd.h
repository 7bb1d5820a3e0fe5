// The base of every window that draws itself off screen: derived classes draw into a memory DC as
// large as the client area (or larger when the window is scaled and scrolled), and each WM_PAINT is
// one block copy of the visible part. The base also paints the background, shows the popup menu in
// the scheme's colours, prints the picture and saves it as a .bmp file.
#pragma once

#include <atomic>
#include <functional>

#include "platform/core/Wnd.h"
#include "platform/gui/DC.h"
#include "uilib/MenuExtStyle.h"

class CGraphicsWnd : public CWnd {
public:
    explicit CGraphicsWnd(BOOL bCreateOnPaint);
    ~CGraphicsWnd() override;

    // Registers the class once (CS_DBLCLKS, the default procedure, the arrow unless a cursor is
    // given, a brush of m_crBack); answers and keeps in *registered whether it is registered.
    BOOL RegisterWindowClass(HINSTANCE instance, LPCSTR className, BOOL* registered, HCURSOR* cursor);
    // The client rectangle, its right and bottom edges scaled by m_dHScale and m_dVScale when asked.
    void GetScaledClientRect(RECT* rect, BOOL scaleWidth, BOOL scaleHeight) const;
    void ResizeMemoryDC(BOOL repaint);
    void ResizeMemoryDC() { ResizeMemoryDC(FALSE); }
    void PaintBackground(BOOL repaint);
    // -1: m_crBack.
    void FillBackground(BOOL repaint, COLORREF color);
    void ClearToBackground(BOOL repaint) { FillBackground(repaint, CLR_INVALID); }
    void SetBackgroundColors(COLORREF from, COLORREF to);
    // A one-pixel frame round the picture's client area, then a repaint.
    void FrameClientRect(COLORREF color);
    // Line from (left, top) to (right, bottom).
    void DrawLine(const RECT& ends, COLORREF color, int penStyle, int penWidth);
    BOOL GetTextExtent(const CString& text, SIZE* size) const;
    void SetPopupMenu(BOOL popupMenu, UINT menuId, CWnd* notifyWnd);

    COLORREF SetBkColor(COLORREF color);
    COLORREF SetTextColor(COLORREF color);
    // Waits in 5 ms steps while a paint runs: at most `count` steps, or without limit when negative.
    // TRUE once no paint runs.
    BOOL WaitWhileGraphBusy(int count) const;
    // The drawing flag that serialises redraws: TRUE when it was clear and is now set by the
    // caller, FALSE while another redraw holds it.
    BOOL TryBeginDrawing() { return m_bDrawing.exchange(TRUE) ? FALSE : TRUE; }
    void EndDrawing() { m_bDrawing = FALSE; }
    BOOL IsDrawing() const { return m_bDrawing.load(); }

    void Print(const CString& title, BOOL stretch, CGraphicsWnd* second);
    void SaveAsBitmap(WORD bitsPerPixel, BOOL openAfterwards);
    void SaveBitmapFile(const CString& path, WORD bitsPerPixel, BOOL openAfterwards);

    // Where Print draws: the printer opened by its device name (null when it cannot be), handed
    // back when the page is done. Tests print into page images.
    struct PrintTarget {
        std::function<HDC(const CString& device)> open;
        std::function<void(HDC)> close;
    };
    static PrintTarget SetPrintTarget(PrintTarget target);
    // The pause of WaitWhileGraphBusy; answers the previous one.
    static std::function<void(DWORD)> SetBusyWaitSleep(std::function<void(DWORD)> sleep);

    CDC m_MemDC;
    int m_nColorKind = 0;
    LONGLONG m_nMenuCookie; // process-unique; sent whole with UM_PREPAREPOPUPMENU
    int m_nVScrollPos = 0;
    int m_nHScrollPos = 0;
    int m_nHScrollMax = 0;
    double m_dVScale = 1.0;
    double m_dHScale = 1.0;
    RECT m_rcClient{};
    COLORREF m_crText = RGB(0, 0, 0);
    COLORREF m_crBack = RGB(0, 0, 0);
    COLORREF m_crGradientFrom = RGB(255, 255, 255);
    COLORREF m_crGradientTo = RGB(0, 212, 255);
    COLORREF m_crTransparent = RGB(255, 0, 255);
    CBitmap* m_pBitmap = nullptr;
    CGdiObject* m_pGdiObject = nullptr;
    CFont* m_pFonts[2] = {nullptr, nullptr};
    BOOL m_bMemDCCreated = FALSE;
    BOOL m_bCreateOnPaint;
    BOOL m_bPaintSuspended = FALSE;
    std::atomic<BOOL> m_bPainting{FALSE}; // read by workers before they change what is drawn
    std::atomic<BOOL> m_bDrawing{FALSE};  // a redraw into the memory DC runs
    BOOL m_bGradient = FALSE;
    BOOL m_bTransparent = FALSE;
    int m_nGradientMode = 1;
    // What the DC held before, as a handle: the wrapper SelectObject answers is temporary.
    HGDIOBJ m_hOldBitmap = nullptr;
    HGDIOBJ m_hOldBrush = nullptr;
    CWnd* m_pParent = nullptr;
    BOOL m_bPopupMenu = FALSE;
    BOOL m_bSchemeMenu = TRUE;
    UINT m_nMenuID = 0;
    stMenuExtStyle m_MenuStyle;
    CWnd* m_pNotifyWnd = nullptr;

protected:
    // Fills the menu style from the window's colour scheme, when the window uses the scheme.
    void PrepareMenuStyle();
    // Posts UM_CONTROLMOUSEMOVE to `to` with wParam the control id and lParam an owned copy of the
    // point, so that a late receiver reads it whether or not this window still exists.
    void PostMousePosition(CWnd* to, CPoint point);
    // Shows the first pop-up of the menu resource at a screen point (the keyboard's (-1, -1): the
    // client's top-left corner and 5 pixels), after sending `prepare` UM_PREPAREPOPUPMENU with the
    // menu and prepareParam; the chosen command is posted to `target`.
    void TrackMenuResource(UINT menuId, CPoint point, CWnd* prepare, LPARAM prepareParam, CWnd* target);
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg LRESULT OnMeasureItem(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnDrawItem(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void CreateMemoryDC(const SIZE& scaled);
    void ReplaceBitmap(const SIZE& scaled);
    void ShowScrollBarAt(int bar, int range, int& position);
    void KeepScrollProportion(int bar, int range, int& position);
    // Draws the memory bitmap at the band's top-left; answers the drawn height.
    int PrintPicture(CDC& printer, const RECT& band, BOOL stretch);

    CFont* m_pSchemeMenuFont = nullptr;
};
