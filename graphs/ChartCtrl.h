// A small line chart: a few series of their most recent values, each drawn as a polyline that
// ends at the right edge, with an optional horizontal grid. The document keeps one for the
// training curves and stores its lines in the prediction file.
#pragma once

#include <vector>

#include "interfaces/TRange.h"
#include "platform/core/Archive.h"
#include "uilib/GraphicsWnd.h"

class CChartLine {
public:
    CChartLine(COLORREF color, double minimum, double maximum, int capacity);

    // Appends a value; a full line drops its oldest.
    void AddValue(double value);
    void ClearValues();
    // Draws only with more than one value (and a capacity of at least 2).
    void Draw(CDC* dc, const RECT& rect);
    // One "CChartLine" record: version, count, colour, capacity, the values, the range.
    void Serialize(CArchive& ar);
    // The low and high ends the values are drawn between.
    void GetDrawnRange(double* low, double* high) const;

    COLORREF m_crColor;
    TRange<double> m_Range; // -1 to -1: scaled to the values
    int m_nCapacity;
    int m_nCount = 0;
    std::vector<double> m_Values; // oldest first
    std::vector<POINT> m_Points;  // grows with the values up to the capacity, reused by Draw
    int m_nPenWidth = 1;
};

class CChartCtrl : public CGraphicsWnd {
public:
    CChartCtrl();
    ~CChartCtrl() override;

    // The new line's index.
    int AddLine(COLORREF color, double minimum, double maximum, int capacity);
    BOOL RemoveLine(int index);
    // Clamped to 1..5 and given to every line; answers the previous width.
    int SetLineWidth(int width);
    void ShowLine(int index, BOOL show, BOOL redraw);
    void AddValue(int index, double value);
    void ClearValues(BOOL redraw);
    void Redraw();
    virtual void Serialize(CArchive& ar);

    std::vector<CChartLine> m_Lines;
    std::vector<int> m_Shown;
    int m_nLineCount = 0;
    int m_nPenWidth = 1;
    int m_nGridLines = 3;
    int m_nGridStyle = PS_DOT;
    BOOL m_bShowGrid = FALSE;
    COLORREF m_crGrid = RGB(127, 127, 127);

protected:
    void DrawGrid(CDC* dc, const RECT& rect);
};
