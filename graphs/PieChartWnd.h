// A pie chart, flat or three-dimensional, with a legend box beside it, each slice's percentage
// written on it and an optional title of centred lines above. The reports view shows its
// allocation reports in one; slices that do not fit in the legend are grouped as "Other...".
#pragma once

#include <vector>

#include "platform/core/String.h"
#include "uilib/GraphicsWnd.h"

struct stPieSlice {
    int nIndex = -1;
    double dShare = 0.0; // 0..1
    double dValue = 0.0;
    double dStartAngle = 0.0; // radians, set when drawn
    double dEndAngle = 0.0;
    COLORREF crColor = RGB(255, 255, 255);
    CString strLabel;
    int bShareGiven = 1; // the number added was a share, not a value
    int bShowValue = 1;  // the legend shows the slice's number
};

// Angles grow counter-clockwise from the positive x axis.
POINT PointOnEllipse(double angle, const RECT& rect);

// Where the legend's parts go: the text height h, the label width W, the value width V, the
// shown rows, and the box.
struct stPieLegendLayout {
    int h = 0;
    int W = 0;
    int V = 0;
    int nRows = 0;
    BOOL bAnyValue = FALSE;
    RECT box{};
    // The swatch, label cell and value cell of a row.
    void GetRow(int row, RECT* swatch, RECT* label, RECT* value) const;
};

class CPieChartWnd : public CGraphicsWnd {
public:
    CPieChartWnd();
    ~CPieChartWnd() override;

    stPieSlice* AddSlice(double number, COLORREF color, const CString& label, int shareGiven);
    void ClearSlices();
    // By the slices' index fields, ascending.
    void SortSlices();
    void SharesFromValues();
    void NormalizeShares();
    // 1.0 for shares summing to 0 when there are slices.
    double GetTotalShare() const;
    double GetTotalValue() const;
    void SetLegendColour(COLORREF color) { m_crLegendBack = color; }
    void SetLabelFonts(int height, int weight, LPCSTR face);
    void SetTitleFont(int height, int weight, LPCSTR face);
    void Layout(int titleArea, int legend);
    void Redraw();

    // Flags: 16 the label ring, 1 the exploded pie's room.
    RECT GetPieRect(int flags) const;
    int GetLegendWidth();
    // The legend of the slices shown now, measured in the label font.
    stPieLegendLayout LayoutLegend();
    double Correct3DLabelAngle(double angle, const RECT& rect, POINT anchor) const;

    COLORREF m_crLegendText = RGB(0, 0, 0);
    COLORREF m_crLegendBack = RGB(255, 255, 255);
    COLORREF m_crEdge = RGB(0, 0, 0);
    COLORREF m_crTitle = RGB(127, 0, 0);
    int m_nOutlineWidth = 1;
    CFont* m_pLabelFont = nullptr;
    CFont* m_pBoldLabelFont = nullptr;
    CFont* m_pTitleFont = nullptr;
    CString m_strTitle;
    CString m_strValueFormat = "%0.2f";
    double m_dTotalShare = 0.0;
    double m_dTotalValue = 0.0;
    double m_dStartAngle = 1.5707963267948966;
    double m_dMargin = 0.025;
    int m_bLegendBeside = 1;
    int m_bShowLegend = 1;
    int m_bShowLabels = 1;
    int m_bExploded = 0;
    int m_bLayer = 0;
    int m_b3D = 0;
    int m_bGroupSmall = 1;
    int m_bThousands = 0;
    int m_n3DDepth = 20;
    int m_nOtherStart = -1;
    int m_nPieWidth = 0;
    int m_nPieHeight = 0;
    int m_nPieX = 0;
    int m_nPieY = 0;
    stPieSlice m_Other;
    std::vector<stPieSlice*> m_Slices;

protected:
    void BuildOtherSlice(int rows);
    // The slices drawn one by one, then "Other..." when grouping is in force.
    std::vector<stPieSlice*> DrawnSlices();
    void DrawSlices();
    void DrawSlice(stPieSlice& slice, RECT rect, POINT from, POINT to);
    void DrawSliceLabel(const stPieSlice& slice);
    void DrawLegend();
    void DrawTitle();
    CString ValueText(const stPieSlice& slice) const;
    SIZE MeasureLabel(const CString& text);
};
