// The drawing state every fill and frame of the controls reads, and the operations over it:
// multi-colour gradients, rectangular and curved frames, ellipses and triangles. A painter is
// filled from a colour set just before it draws and points into the set's arrays only meanwhile.
#pragma once

#include "interfaces/_DQXCommon.h"
#include "platform/gui/DC.h"

class CShapePainter {
public:
    enum Corner { TopLeft = 0, TopRight = 1, BottomLeft = 2, BottomRight = 3 };

    CShapePainter() = default;
    CShapePainter(const CShapePainter&) = delete;
    CShapePainter& operator=(const CShapePainter&) = delete;

    // The colour of v in lo..hi over the colours (and positions); the fill colour without colours.
    COLORREF GetColorAtPos(double v, double lo, double hi) const;
    // Gradient fill of m_rect by m_direction.
    void FillGradient();
    // Frames of m_rect m_nBorderWidth wide; with m_bRegionWanted they leave the interior region.
    void DrawRectFrame();
    void DrawCurvedFrame();
    void DrawEllipse();
    // The triangle of m_pPoints (three points).
    void DrawTriangle();

    // The corner's radii for ring a with the extra inset b, scaled, never below 0.
    void GetCornerRadii(int corner, int a, int b, int* rx, int* ry) const;
    // The rounded region of rect for ring e; FALSE when no rounded region could be made (rgn then
    // holds the plain rectangle for an inverted one, else nothing).
    BOOL CreateRoundedRegion(CRgn* rgn, const RECT& rect, int e) const;

    // Drops the region a frame left; the caller does this when its drawing is done.
    void DeleteRegion();

    CDC* m_pDC = nullptr;
    COLORREF m_crBorder = 0;
    COLORREF m_crFill = CLR_INVALID;
    const COLORREF* m_pColors = nullptr;
    const double* m_pPositions = nullptr; // null: evenly spread
    int m_nCount = 0;
    double m_dScale = 1.0;
    eQXColorDirection m_eDirection = QXCOLORDIRECTION_LEFTTORIGHT;
    const POINT* m_pPoints = nullptr;
    int m_nPoints = 0;
    CRect m_rect;
    int m_nRadiusX = -1; // all corners; -1: not set
    int m_nRadiusY = -1;
    int m_nDefaultRadius = 9;
    int m_nPenStyle = 0; // PS_SOLID
    int m_nBorderWidth = 1;
    int m_nCornerRadiusX[4] = {-1, -1, -1, -1};
    int m_nCornerRadiusY[4] = {-1, -1, -1, -1};
    BOOL m_bConcentric = FALSE;
    BOOL m_bRegionWanted = FALSE;
    BOOL m_bRegionMade = FALSE;
    CRgn m_rgnClip;

private:
    void FillLinear(bool vertical, bool reversed, const double* positions);
    void FillCorner();
    // Positions for a fill of more than two colours: the painter's, clamped, or evenly spread.
    void FillPositions(double* out) const;
    void TraceCurvedRing(const CRect& r, int ring, COLORREF color);
};

// The pen style of a border line style: dashed, dotted, inside-frame for groove and inset, solid
// for double, outset, ridge and solid, -1 for hidden and none (and for unknown values).
int PenStyleFromBorderStyle(LONG borderStyle);
