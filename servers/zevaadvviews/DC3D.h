// CDC3D: the software 3D renderer of the advanced views. A DC over the owner's memory image that
// maps a world box onto it with a fixed oblique projection of two view angles, draws the box with
// its edges, floor, walls and grid, labels the three axes and draws 3D polylines. In gradient mode
// a polyline takes its colour pixel by pixel from a vertical gradient plane at its depth, so that a
// surface drawn row by row, back to front, is coloured by height. There is no depth buffer.
#pragma once

#include <memory>
#include <vector>

#include "platform/core/String.h"
#include "platform/gui/DC.h"

struct C3DPoint {
    double x = 0;
    double y = 0;
    double z = 0;

    C3DPoint() = default;
    C3DPoint(double px, double py, double pz) : x(px), y(py), z(pz) {}
    void Clear() { x = y = z = 0; }
    void Set(double px, double py, double pz)
    {
        x = px;
        y = py;
        z = pz;
    }
};

class CDC3D : public CDC {
public:
    static constexpr double kNoPlane = -10000;

    CDC3D();
    ~CDC3D() override;
    CDC3D(const CDC3D&) = delete;
    CDC3D& operator=(const CDC3D&) = delete;

    // Degrees; the label fonts rotate with the angles.
    void SetViewAngles(double angleA, double angleB);
    // Call after SetViewAngles. An empty axis is widened to [minimum, minimum + 1].
    void SetAxesRange(double xMin, double xMax, double yMin, double yMax, double zMin, double zMax,
                      const RECT* output);
    POINT Project(const C3DPoint& p) const;
    void DrawBox();
    void DrawAxisLabels();
    // FALSE for fewer than two points and when there is nothing to draw in.
    BOOL Polyline3D(const C3DPoint* points, int count);

    void DrawLine3D(const C3DPoint& from, const C3DPoint& to, COLORREF color, int width, int penStyle);
    void FillQuad3D(const C3DPoint& a, const C3DPoint& b, const C3DPoint& c, const C3DPoint& d,
                    COLORREF color);
    // z = -1 means Z minimum; a plane already built at z is kept.
    void BuildGradientPlane(double z, COLORREF top, COLORREF bottom);
    void GradientFillQuad(TRIVERTEX* vertices, COLORREF top, COLORREF bottom);
    void BlitThroughPlane(const POINT* points, int count);
    void CreateFonts();
    void CreateBuffers(BOOL recreate);
    void CalcPlotRect();

    // The clears of the gradient and the mask are limited to what the plane and the polyline
    // touch; FALSE clears the whole output each time (same image, slower).
    void SetClipToPlane(BOOL clip) { m_bClipToPlane = clip; }
    const RECT& GetPlotRect() const { return m_rcPlot; }
    const RECT& GetOutputRect() const { return m_rcOutput; }
    double GetDepthScale() const { return m_dDepthScale; }
    int GetFontBuildCount() const { return m_nFontBuilds; }
    int GetGradientBuildCount() const { return m_nGradientBuilds; }
    CFont* GetLabelFont(int index) const { return m_pFonts[index].get(); }
    CDC& GetGradientDC() { return m_GradientDC; }
    CDC& GetMaskDC() { return m_MaskDC; }

    int m_nXTicks = 10;
    int m_nYTicks = 10;
    int m_nZTicks = 10;
    int m_nMaskPenWidth = 2;
    double m_dMarginDivisor = 10.0;
    COLORREF m_crAxis = 0xC8C8C8;
    COLORREF m_crText = 0xC8C8C8;
    COLORREF m_crWall = 0x414141;
    COLORREF m_crBlend = 0x414141;
    COLORREF m_crGradientTop = 0x00FF00;
    COLORREF m_crGradientBottom = 0x0000F5;
    CString m_strXTitle = "X";
    CString m_strYTitle = "Y";
    CString m_strZTitle = "Z";
    BOOL m_bReverseXLabels = FALSE;
    BOOL m_bReverseYLabels = FALSE;
    BOOL m_bReverseZLabels = FALSE;
    BOOL m_bGradientMode = FALSE;
    BOOL m_bIntegerLabels = FALSE;
    BOOL m_bXEdges = TRUE;
    BOOL m_bYEdges = TRUE;
    BOOL m_bZEdges = TRUE;
    BOOL m_bFillFloor = FALSE;
    BOOL m_bFillWalls = FALSE;
    BOOL m_bZGrid = FALSE;
    BOOL m_bXGrid = FALSE;
    double m_dPlaneDepth = kNoPlane;

private:
    enum { kVerticalFont, kXTitleFont, kZTitleFont, kYTickFont, kFontCount };
    enum class Axis { X, Y, Z };

    bool HasOutput() const;
    CString TickText(Axis axis, double value) const;
    void DrawTicks(Axis axis, int count, double low, double high);
    void ClearMask(const RECT& r);
    static void CreateBufferDC(CDC& dc, CDC* compatible, std::unique_ptr<CBitmap>& bitmap, HGDIOBJ& previous,
                               int width, int height, bool monochrome, BOOL recreate);

    CDC m_GradientDC;
    CDC m_MaskDC;
    std::unique_ptr<CRgn> m_pPlaneRegion;
    std::unique_ptr<CBitmap> m_pGradientBitmap;
    std::unique_ptr<CBitmap> m_pMaskBitmap;
    HGDIOBJ m_hOldGradientBitmap = nullptr;
    HGDIOBJ m_hOldMaskBitmap = nullptr;
    double m_dAngleA = -30;
    double m_dAngleB = 30;
    double m_dCosA = 0, m_dCosB = 0, m_dSinA = 0, m_dSinB = 0;
    double m_dUnitsPerPixelX = 0;
    double m_dUnitsPerPixelY = 0;
    double m_dDepthScale = 0;
    double m_dAspect = 0;
    double m_dXLow = -10, m_dXHigh = 10, m_dYLow = -10, m_dYHigh = 10;
    double m_dXMin = 0, m_dXMax = 0, m_dYMin = 0, m_dYMax = 0, m_dZMin = 0, m_dZMax = 0;
    std::unique_ptr<CFont> m_pFonts[kFontCount];
    RECT m_rcOutput{};
    RECT m_rcPlot{};
    TRIVERTEX m_Vertices[4]{};
    std::vector<POINT> m_Projected; // reused by every polyline
    RECT m_rcMaskDirty{};           // mask pixels a polyline left white, cleared before the next one
    bool m_bMaskClean = false;
    BOOL m_bClipToPlane = TRUE;
    int m_nFontBuilds = 0;
    int m_nGradientBuilds = 0;
};
