// C3DGraphicsWnd: a child window drawing everything into its 3D context's off-screen buffer and
// only copying the buffer on paint (scrolled when the buffer is zoomed larger than the window); it
// prints and saves the buffer. C3DContourPlotWnd, window class "C3DContourPlotWnd", draws a grid
// of values as a 3D surface: one polyline per row across the columns, the rows standing one behind
// the other, coloured by height through the context's gradient.
//
// Workers may plot while the user-interface thread paints: drawing and the paint's copy hold the
// buffer lock, and a paint that finds it held leaves the copy to the repaint that ends the drawing.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "platform/core/Wnd.h"
#include "servers/zevaadvviews/DC3D.h"
#include "uilib/MenuExtStyle.h"

inline constexpr const char* k3DContourPlotWndClass = "C3DContourPlotWnd";

// The height of a value in the surface's Y range 1 … 256; 1 for a grid without spread.
double SurfaceHeight(double value, double minimum, double maximum);
// The value range of the first count values; symmetric makes it -M … M about zero.
void SurfaceRange(const double* values, int count, BOOL symmetric, double* minimum, double* maximum);
// Frames and draws the surface of the grid (values row after row, count = columns × rows) into the
// context over plotRect; rowPoints is the caller's scratch row, grown once.
void PlotSurface(CDC3D& dc, const double* values, int columns, int rows, const RECT& plotRect, BOOL symmetric,
                 std::vector<C3DPoint>& rowPoints);

class C3DGraphicsWnd : public CWnd {
public:
    explicit C3DGraphicsWnd(BOOL createOnPaint);
    ~C3DGraphicsWnd() override;
    C3DGraphicsWnd(const C3DGraphicsWnd&) = delete;
    C3DGraphicsWnd& operator=(const C3DGraphicsWnd&) = delete;

    void CreateBuffer();
    void ClearBackground(BOOL repaint) { FillBackground(repaint, CLR_INVALID); }
    // CLR_INVALID: the background colour.
    void FillBackground(BOOL repaint, COLORREF color);
    void GetPlotRect(RECT* rect, BOOL useHorizontalZoom, BOOL useVerticalZoom) const;
    // Asks for the printer, then prints the title and the picture (and a second window's below).
    void Print(const CString& title, BOOL fitToPage, C3DGraphicsWnd* second);
    // Prints on the printer of that name; a name the system does not know is reported.
    BOOL PrintToDevice(const CString& device, const CString& title, BOOL fitToPage, C3DGraphicsWnd* second);
    // One page on an open printer: the title band at the margin and the pictures below.
    void PrintPage(CDC& printer, const CString& title, BOOL fitToPage, C3DGraphicsWnd* second);
    // Asks for the file, then writes the buffer at that depth.
    void SaveBitmap(int bitsPerPixel);
    BOOL SaveBitmapFile(const CString& path, int bitsPerPixel);
    void Repaint();

    std::unique_lock<std::recursive_mutex> LockBuffer() { return std::unique_lock(m_BufferLock); }
    CDC3D& GetDC3D() { return m_DC; }
    CBitmap* GetBufferBitmap() const { return m_pBitmap.get(); }
    BOOL IsBufferCreated() const { return m_bBufferCreated; }

    int m_nVScrollPos = 0;
    int m_nHScrollPos = 0;
    double m_dVZoom = 1.0;
    double m_dHZoom = 1.0;
    COLORREF m_crBack = 0;

protected:
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg LRESULT OnMeasureItem(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    CDC3D m_DC;
    std::unique_ptr<CBitmap> m_pBitmap;
    HGDIOBJ m_hOldBitmap = nullptr;
    BOOL m_bBufferCreated = FALSE;
    BOOL m_bCreateOnPaint;
    CWnd* m_pParent = nullptr;
    std::recursive_mutex m_BufferLock;

private:
    int PrintPicture(CDC& printer, const RECT& band, BOOL fitToPage);
};

class C3DContourPlotWnd : public C3DGraphicsWnd {
public:
    C3DContourPlotWnd();
    ~C3DContourPlotWnd() override;
    static BOOL RegisterWindowClass();

    // FALSE, keeping the picture, for no values, an empty grid or fewer values than the grid has.
    BOOL SetData(const float* values, int count, int columns, int rows);
    void Plot();
    void SetAxisTitle(int index, const CString& title);
    void SetContextMenu(BOOL enabled, int menuId);

    int GetCapacity() const { return m_nCapacity; }
    int GetColumns() const { return m_nColumns; }
    int GetRows() const { return m_nRows; }
    const std::vector<double>& GetValues() const { return m_Values; }

    BOOL m_bContextMenu = FALSE;
    BOOL m_bSymmetricRange = TRUE;
    stMenuExtStyle m_MenuStyle;
    int m_nMargin = 0;
    LONGLONG m_nMenuCookie; // process-unique; sent whole with UM_PREPAREPOPUPMENU

protected:
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    RECT m_rcPlot{};
    int m_nCount = 0;
    int m_nColumns = 0;
    int m_nRows = 0;
    int m_nMenuId = 0;
    CFont m_Font;
    HGDIOBJ m_hOldFont = nullptr;
    std::vector<double> m_Values;
    int m_nCapacity = 0;
    std::vector<C3DPoint> m_RowPoints;
};
