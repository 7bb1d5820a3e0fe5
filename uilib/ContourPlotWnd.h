// A two-dimensional grid of values drawn as coloured cells, blended from a low to a high colour
// (through an optional middle colour), with the cell under the mouse reported to the parent.
#pragma once

#include "interfaces/TRange.h"
#include "uilib/GraphicsWnd.h"

// The cell under the mouse; owners keep its address and read it on UM_CONTROLMOUSEMOVE.
struct stContourHover {
    int nColumn = 0;
    int nRow = 0;
    int nIndex = 0; // column + columns × row
    double dValue = 0;
};

class CContourPlotWnd : public CGraphicsWnd {
public:
    CContourPlotWnd();
    ~CContourPlotWnd() override;

    // Values row after row, the column index fastest. 0 (and an empty plot) for a count below 1.
    BOOL SetData(const double* values, int count, int columns, int rows, BOOL redraw);
    BOOL SetData(const float* values, int count, int columns, int rows, BOOL redraw);
    void SetMargins(int right, int left, int top, int bottom, BOOL redraw);
    void Draw(BOOL redraw);
    // The colour of a value scaled onto 0..255.
    COLORREF ValueColour(double scaled) const;

    BOOL m_bSymmetric = TRUE;
    BOOL m_bAutoScale = TRUE;
    int m_nMarginRight = 0;
    int m_nMarginLeft = 0;
    int m_nMarginTop = 0;
    int m_nMarginBottom = 0;
    COLORREF m_crLow = RGB(255, 0, 0);
    COLORREF m_crHigh = RGB(0, 255, 0);
    COLORREF m_crMiddle = CLR_INVALID; // none
    TRange<double> m_Range;
    double m_dReserved = 0;
    RECT m_rcPlot{};
    int m_nCount = 0;
    int m_nColumns = 0;
    int m_nRows = 0;
    int m_nFontHeight = 12;
    double m_dCellWidth = 0; // of the last drawing
    double m_dCellHeight = 0;
    double m_dScaleMin = 0; // used when the automatic scale is off and they are not both 0
    double m_dScaleMax = 0;
    CFont m_Font;
    double* m_pValues = nullptr;
    int m_nCapacity = 0;
    stContourHover m_Hover;

protected:
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    // Makes room for count values; FALSE when it cannot.
    BOOL Reserve(int count);
    void PrepareDC();
    BOOL m_bPrepared = FALSE;
};
