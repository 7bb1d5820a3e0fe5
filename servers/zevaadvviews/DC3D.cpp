/*
 * Projects points of a three-dimensional box onto a device context and draws the box, its labels
 * and lines inside it. SetAxesRange comes first: it derives the plot rectangle, the world units
 * per pixel and the depth scale that Project works with, and without a usable output DrawBox,
 * DrawAxisLabels and Polyline3D draw nothing. Polyline3D draws its projected points directly or,
 * in gradient mode, as a white line on a mask through which a prepared gradient plane is copied.
 * That plane is cached by its depth, so successive lines at one depth build it once.
 */
#include "servers/zevaadvviews/DC3D.h"

#include <algorithm>
#include <cmath>

#include "platform/gui/DialogStyles.h"
#include "platform/gui/Surface.h"
#include "uilib/ColorScheme.h"

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr int kLabelPoints = 7;
constexpr int kLabelCharPoints = 4;
constexpr int kPlaneOverhang = 2;
constexpr double kIntLimit = 1 << 30;

// Truncation toward zero, kept inside int for points far outside the picture.
int Trunc(double v)
{
    return static_cast<int>(std::clamp(v, -kIntLimit, kIntLimit));
}

COLOR16 VertexChannel(BYTE value)
{
    // GDI takes gradient channels as 16 bits with the colour in the high byte: 255 becomes 65280
    // (0xFF00).
    return static_cast<COLOR16>(value << 8);
}

RECT BoundingBox(const POINT* points, int count)
{
    // Needs at least one point, which seeds the box. Right and bottom are the largest coordinates
    // themselves: (2, 3) and (7, 5) give right 7 and bottom 5, so a caller that must cover those
    // pixels adds 1.
    RECT r{points[0].x, points[0].y, points[0].x, points[0].y};
    for (int i = 1; i < count; ++i) {
        r.left = std::min(r.left, points[i].x);
        r.top = std::min(r.top, points[i].y);
        r.right = std::max(r.right, points[i].x);
        r.bottom = std::max(r.bottom, points[i].y);
    }
    return r;
}

} // namespace

CDC3D::CDC3D()
{
    m_dCosA = std::cos(m_dAngleA * kRadiansPerDegree);
    m_dCosB = std::cos(m_dAngleB * kRadiansPerDegree);
    m_dSinA = std::sin(m_dAngleA * kRadiansPerDegree);
    m_dSinB = std::sin(m_dAngleB * kRadiansPerDegree);
    CreateFonts();
    m_pGradientBitmap = std::make_unique<CBitmap>();
    m_pMaskBitmap = std::make_unique<CBitmap>();
}

CDC3D::~CDC3D()
{
    // GDI does not delete a bitmap that is still selected into a device context, so the first
    // bitmaps go back before the members holding ours are destroyed.
    if (m_GradientDC.GetSafeHdc() && m_hOldGradientBitmap) m_GradientDC.SelectObject(m_hOldGradientBitmap);
    if (m_MaskDC.GetSafeHdc() && m_hOldMaskBitmap) m_MaskDC.SelectObject(m_hOldMaskBitmap);
    m_GradientDC.DeleteDC();
    m_MaskDC.DeleteDC();
}

void CDC3D::SetViewAngles(double angleA, double angleB)
{
    // The axis ranges, plot rectangle and depth scale also depend on the angles but are not
    // renewed here; the next SetAxesRange does that, so it has to follow a change of angle.
    if (angleA == m_dAngleA && angleB == m_dAngleB) return;
    m_dAngleA = angleA;
    m_dAngleB = angleB;
    m_dCosA = std::cos(angleA * kRadiansPerDegree);
    m_dCosB = std::cos(angleB * kRadiansPerDegree);
    m_dSinA = std::sin(angleA * kRadiansPerDegree);
    m_dSinB = std::sin(angleB * kRadiansPerDegree);
    CreateFonts();
}

void CDC3D::SetAxesRange(double xMin, double xMax, double yMin, double yMax, double zMin, double zMax,
                         const RECT* output)
{
    // One column or one row still projects: an empty axis gets a unit's width.
    if (xMax == xMin) xMax = xMin + 1;
    if (yMax == yMin) yMax = yMin + 1;
    if (zMax == zMin) zMax = zMin + 1;
    const RECT r = output ? *output : RECT{};
    const bool changed = !CRect(r).EqualRect(&m_rcOutput);
    if (changed) m_rcOutput = r;
    // A changed output rectangle replaces the buffers; otherwise only missing ones are made.
    CreateBuffers(changed ? TRUE : FALSE);

    // The ranges are widened so that the slanted axes fit. With x from 0 to 10 and a cosine of
    // 0.5, the high end becomes 10 + 10 = 20; with y from 0 to 100 and a sine of 0.5, y runs from
    // -100 to 200. CalcPlotRect divides these ranges by the pixel size, so they must be set before
    // it is called.
    m_dXLow = xMin;
    m_dXHigh = xMax + std::fabs(2 * (xMax - xMin) * m_dCosA);
    m_dYLow = yMin - (yMax - yMin);
    m_dYHigh = yMax + std::fabs(2 * (yMax - yMin) * m_dSinA);
    CalcPlotRect();
    // Scales z so that the full depth moves a point sideways as far as the full width does. With
    // an x span of 10, a z span of 4, cosine A 0.5 and cosine B 0.25, the scale is 5 / 1 = 5; the
    // full depth then gives 4 * 5 * 0.25 = 5, the same as 10 * 0.5. A zero divisor gives scale 0,
    // which flattens the depth.
    const double depthBase = m_dCosB * (zMax - zMin);
    m_dDepthScale = depthBase == 0 ? 0 : std::fabs((xMax - xMin) * m_dCosA / depthBase);
    m_dXMin = xMin;
    m_dXMax = xMax;
    m_dYMin = yMin;
    m_dYMax = yMax;
    m_dZMin = zMin;
    m_dZMax = zMax;
}

void CDC3D::CalcPlotRect()
{
    const int w = m_rcOutput.right - m_rcOutput.left;
    const int h = m_rcOutput.bottom - m_rcOutput.top;
    // The sign of the divisor decides whether the margins shrink or widen the rectangle. An output
    // from 0 to 500 with a divisor of -10 gives mw -50, so left is -25, right is 350 and the width
    // is 375; the shift of 375 / 5 + 10 = 85 then places it from 60 to 435.
    const int mw = Trunc(w / m_dMarginDivisor);
    const int mh = Trunc(h / m_dMarginDivisor);
    CRect r(m_rcOutput);
    r.left += Trunc(0.5 * mw);
    r.top -= mh;
    r.right += Trunc(3.0 * mw);
    r.bottom += Trunc(2.5 * mh);
    // Large margins can turn the rectangle inside out; swapping keeps width and height from being
    // negative.
    if (r.left > r.right) std::swap(r.left, r.right);
    if (r.top > r.bottom) std::swap(r.top, r.bottom);
    const int w2 = r.right - r.left;
    const int h2 = r.bottom - r.top;
    r.OffsetRect(w2 / 5 + 10, (h - h2) / 2 + 25);
    m_rcPlot = r;
    // Zero marks a plot without extent; HasOutput and Project test for it before anything is
    // divided by these values.
    m_dUnitsPerPixelX = w2 > 0 ? (m_dXHigh - m_dXLow) / w2 : 0;
    m_dUnitsPerPixelY = h2 > 0 ? (m_dYHigh - m_dYLow) / h2 : 0;
    m_dAspect = m_dUnitsPerPixelX != 0 ? m_dUnitsPerPixelY / m_dUnitsPerPixelX : 0;
}

bool CDC3D::HasOutput() const
{
    return m_hDC && !CRect(m_rcOutput).IsRectEmpty() && m_dUnitsPerPixelX > 0 && m_dUnitsPerPixelY > 0;
}

POINT CDC3D::Project(const C3DPoint& p) const
{
    // Without a usable scale every point falls on the plot's lower left corner instead of dividing
    // by zero.
    if (m_dUnitsPerPixelX <= 0 || m_dUnitsPerPixelY <= 0) return POINT{m_rcPlot.left, m_rcPlot.bottom};
    const double dx = p.x - m_dXMin;
    const double dy = p.y - m_dYMin;
    const double zs = m_dDepthScale * (p.z - m_dZMin);
    // Whole world units before the pixel mapping.
    const double u = std::trunc(m_dCosB * zs + m_dCosA * dx);
    // The slanted part is in x units, and m_dAspect turns it into y units, so that a slope keeps
    // its angle on the screen when the axes have different scales. dy is in y units already.
    const double v = std::trunc((m_dSinB * zs + m_dSinA * dx) * m_dAspect + dy);
    const int x = Trunc(u / m_dUnitsPerPixelX + 0.5);
    // The y range added here lifts the box above the plot's bottom, into the room SetAxesRange
    // made below yMin. With y from 0 to 100 and 0.5 units per pixel, the minimum corner lies 200
    // pixels above the bottom, on the plot's left edge. Screen y grows downward, hence the
    // subtraction below.
    const int y = Trunc((v + m_dYMax - m_dYMin) / m_dUnitsPerPixelY + 0.5);
    return POINT{m_rcPlot.left + x, m_rcPlot.bottom - y};
}

void CDC3D::DrawLine3D(const C3DPoint& from, const C3DPoint& to, COLORREF color, int width, int penStyle)
{
    CPen pen(penStyle, width, color);
    CPen* old = SelectObject(&pen);
    MoveTo(Project(from));
    LineTo(Project(to));
    // The pen is a local object, so it must leave the device context before its destructor deletes
    // it.
    SelectObject(old);
}

void CDC3D::FillQuad3D(const C3DPoint& a, const C3DPoint& b, const C3DPoint& c, const C3DPoint& d,
                       COLORREF color)
{
    // The corners must come in order around the edge, since two swapped ones would make the
    // outline cross itself. The first is repeated to close it.
    const POINT points[5] = {Project(a), Project(b), Project(c), Project(d), Project(a)};
    CRgn region;
    if (!region.CreatePolygonRgn(points, 5, WINDING)) return;
    CBrush brush(color);
    FillRgn(&region, &brush);
}

void CDC3D::DrawBox()
{
    if (!HasOutput()) return;
    const double x0 = m_dXMin, x1 = m_dXMax, y0 = m_dYMin, y1 = m_dYMax, z0 = m_dZMin, z1 = m_dZMax;
    // Grid lines take the place of the floor fill, even when both are switched on. They stand at
    // whole units and stop before the end: 0 to 5 draws 0, 1, 2, 3 and 4.
    if (m_bXGrid || m_bZGrid) {
        if (m_bXGrid)
            for (int i = Trunc(x0); i < Trunc(x1); ++i)
                DrawLine3D({double(i), y0, z0}, {double(i), y0, z1}, m_crAxis, 1, PS_DOT);
        if (m_bZGrid)
            for (int i = Trunc(z0); i < Trunc(z1); ++i)
                DrawLine3D({x0, y0, double(i)}, {x1, y0, double(i)}, m_crAxis, 1, PS_DOT);
    } else if (m_bFillFloor) {
        FillQuad3D({x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}, m_crWall);
    }
    // The walls are filled before the edges are drawn, because the fill would cover the lines.
    if (m_bFillWalls) {
        FillQuad3D({x0, y0, z0}, {x0, y1, z0}, {x0, y1, z1}, {x0, y0, z1}, m_crWall);
        FillQuad3D({x0, y0, z1}, {x0, y1, z1}, {x1, y1, z1}, {x1, y0, z1}, m_crWall);
    }
    // One edge of each group of three is drawn dotted in this mixed colour, so that it recedes
    // behind the solid ones.
    const COLORREF hidden = BlendColors(m_crAxis, m_crBlend, 0.5);
    struct Edge {
        C3DPoint from, to;
        bool dotted;
    };
    const auto drawEdges = [&](const Edge(&edges)[3]) {
        for (const Edge& e : edges)
            DrawLine3D(e.from, e.to, e.dotted ? hidden : m_crAxis, 1, e.dotted ? PS_DOT : PS_SOLID);
    };
    if (m_bXEdges)
        drawEdges({{{x0, y0, z0}, {x1, y0, z0}, false},
                   {{x0, y0, z1}, {x1, y0, z1}, true},
                   {{x0, y1, z1}, {x1, y1, z1}, false}});
    if (m_bYEdges)
        drawEdges({{{x0, y0, z0}, {x0, y1, z0}, false},
                   {{x0, y0, z1}, {x0, y1, z1}, true},
                   {{x1, y0, z1}, {x1, y1, z1}, false}});
    if (m_bZEdges)
        drawEdges({{{x0, y1, z0}, {x0, y1, z1}, false},
                   {{x0, y0, z0}, {x0, y0, z1}, true},
                   {{x1, y0, z0}, {x1, y0, z1}, false}});
}

CString CDC3D::TickText(Axis axis, double value) const
{
    const bool reverse = axis == Axis::X   ? m_bReverseXLabels
                         : axis == Axis::Y ? m_bReverseYLabels
                                           : m_bReverseZLabels;
    const double low = axis == Axis::X ? m_dXMin : axis == Axis::Y ? m_dYMin : m_dZMin;
    const double high = axis == Axis::X ? m_dXMax : axis == Axis::Y ? m_dYMax : m_dZMax;
    // Reversing mirrors the value inside its range: from 1 to 5, a tick at 2 is labelled 5 - 2 + 1
    // = 4. The tick itself does not move.
    const double shown = reverse ? high - value + low : value;
    CString text;
    if (m_bIntegerLabels)
        text.Format("%i", Trunc(shown));
    else
        text.Format(axis == Axis::Z ? "%0.1f" : "%5.1f", shown);
    return text;
}

void CDC3D::DrawTicks(Axis axis, int count, double low, double high)
{
    // One tick sits at the minimum.
    const double step = count > 1 ? (high - low) / (count - 1) : 0;
    // Both ends get a tick: 5 ticks from 0 to 10 are 2.5 apart and stand at 0, 2.5, 5, 7.5 and 10.
    // A count of 0 draws none.
    for (int i = 0; i < count; ++i) {
        const double value = low + i * step;
        const CString text = TickText(axis, value);
        SIZE size{};
        ::GetTextExtentPoint32(m_hAttribDC, text, text.GetLength(), &size);
        POINT p{};
        // The offsets rely on the TA_RIGHT alignment that DrawAxisLabels sets, where x is the
        // right end of the text. On the Z axis, p.x + size.cx + 2 therefore starts unrotated text
        // 2 pixels to the right of its point.
        switch (axis) {
        case Axis::X:
            p = Project({value, m_dYMin, m_dZMin});
            TextOut(p.x - size.cx / 2, p.y + 5, text);
            break;
        case Axis::Y:
            p = Project({m_dXMin, value, m_dZMin});
            TextOut(p.x - 5, p.y - size.cy / 2, text);
            break;
        case Axis::Z:
            p = Project({m_dXMax, m_dYMin, value});
            TextOut(p.x + size.cx + 2, p.y + size.cy / 2, text);
            break;
        }
    }
}

void CDC3D::DrawAxisLabels()
{
    if (!HasOutput()) return;
    // Mode, alignment, colour and font are all put back at the end, so the caller's device context
    // keeps its settings.
    const int oldMode = SetBkMode(TRANSPARENT);
    const UINT oldAlign = SetTextAlign(TA_RIGHT | TA_TOP);
    const COLORREF oldColor = SetTextColor(m_crText);
    CFont* oldFont = GetCurrentFont();
    const auto extent = [this](const CString& text) {
        SIZE size{};
        ::GetTextExtentPoint32(m_hAttribDC, text, text.GetLength(), &size);
        return size;
    };
    const double xMid = (m_dXMin + m_dXMax) / 2, yMid = (m_dYMin + m_dYMax) / 2;
    const double zMid = (m_dZMin + m_dZMax) / 2;

    SelectObject(m_pFonts[kXTitleFont].get());
    // The title stands a quarter of the z range before zMin, outside the box, which leaves the
    // space between for the tick labels.
    POINT p = Project({xMid, m_dYMin, m_dZMin - 0.25 * (m_dZMax - m_dZMin)});
    TextOut(p.x, p.y, m_strXTitle);
    SelectObject(m_pFonts[kZTitleFont].get());
    DrawTicks(Axis::X, m_nXTicks, m_dXMin, m_dXMax);

    SelectObject(m_pFonts[kVerticalFont].get());
    // The extent is measured in the selected font, so the font has to be selected first. The title
    // runs vertically, so half its length, cx, is taken from y and half its height, cy, from x.
    SIZE size = extent(m_strYTitle);
    p = Project({m_dXMin, yMid, m_dZMin});
    TextOut(p.x - size.cy / 2 - 50, p.y - size.cx / 2, m_strYTitle);
    SelectObject(m_pFonts[kYTickFont].get());
    DrawTicks(Axis::Y, m_nYTicks, m_dYMin, m_dYMax);

    SelectObject(m_pFonts[kZTitleFont].get());
    size = extent(m_strZTitle);
    p = Project({m_dXMax + (m_dXMax - m_dXMin) / 5, m_dYMin, zMid});
    TextOut(p.x + size.cx / 2, p.y - size.cy / 2, m_strZTitle);
    SelectObject(m_pFonts[kXTitleFont].get());
    DrawTicks(Axis::Z, m_nZTicks, m_dZMin, m_dZMax);

    if (oldFont) SelectObject(oldFont);
    SetTextColor(oldColor);
    SetTextAlign(oldAlign);
    SetBkMode(oldMode);
}

void CDC3D::CreateFonts()
{
    const HDC screen = ::GetDC(nullptr);
    const int dpiX = screen ? ::GetDeviceCaps(screen, LOGPIXELSX) : 96;
    const int dpiY = screen ? ::GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen) ::ReleaseDC(nullptr, screen);
    // A negative height asks GDI for the height of the characters without internal leading. At 96
    // dpi the height is -9 and the average width 5.
    const int height = -MulDiv(kLabelPoints, dpiY, 72);
    const int width = MulDiv(kLabelCharPoints, dpiX, 72);
    // Escapements are tenths of a degree, so 900 is vertical text. The place of the Trunc matters:
    // 10 * Trunc(12.7) gives 120, while Trunc(10 * 12.7) keeps the fraction and gives 127.
    const int escapements[kFontCount] = {900, 10 * Trunc(m_dAngleA), Trunc(10 * m_dAngleB),
                                         10 * Trunc(m_dAngleA)};
    for (int i = 0; i < kFontCount; ++i) {
        auto font = std::make_unique<CFont>();
        font->CreateFont(height, width, escapements[i], escapements[i], FW_DONTCARE, 0, 0, 0, ANSI_CHARSET,
                         OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "Arial");
        // A font still selected goes only after its successor took its place.
        if (m_hDC && m_pFonts[i] && GetCurrentFont() &&
            GetCurrentFont()->GetSafeHandle() == m_pFonts[i]->GetSafeHandle())
            SelectObject(font.get());
        m_pFonts[i] = std::move(font);
    }
    ++m_nFontBuilds;
}

void CDC3D::CreateBufferDC(CDC& dc, CDC* compatible, std::unique_ptr<CBitmap>& bitmap, HGDIOBJ& previous,
                           int width, int height, bool monochrome, BOOL recreate)
{
    const bool fresh = !dc.GetSafeHdc();
    if (!fresh && !recreate) return;
    if (fresh && !dc.CreateCompatibleDC(compatible)) return;
    auto made = std::make_unique<CBitmap>();
    const BOOL ok = monochrome ? made->CreateBitmap(width, height, 1, 1, nullptr)
                               : made->CreateCompatibleBitmap(compatible, width, height);
    if (!ok) return;
    // The new bitmap is selected before the old one is released by the move below, since a
    // selected bitmap cannot be deleted. Only the first bitmap displaced is kept in previous, as
    // that is the one the destructor puts back; later ones are our own.
    const HGDIOBJ old = dc.SelectObject(made->GetSafeHandle());
    if (fresh || !previous) previous = old;
    bitmap = std::move(made);
}

void CDC3D::CreateBuffers(BOOL recreate)
{
    if (!m_hDC) return;
    // Sized to the output's far corner, so that an output off the origin still fits.
    const int w = std::max<int>(m_rcOutput.right, 1);
    const int h = std::max<int>(m_rcOutput.bottom, 1);
    const bool hadMask = m_MaskDC.GetSafeHdc() != nullptr;
    CreateBufferDC(m_GradientDC, this, m_pGradientBitmap, m_hOldGradientBitmap, w, h, false, recreate);
    CreateBufferDC(m_MaskDC, this, m_pMaskBitmap, m_hOldMaskBitmap, w, h, true, recreate);
    // New bitmaps have no defined content, so the mask must be cleared whole and the plane built
    // again, whatever its depth.
    if (!hadMask || recreate) {
        m_bMaskClean = false;
        m_dPlaneDepth = kNoPlane;
    }
}

void CDC3D::GradientFillQuad(TRIVERTEX* vertices, COLORREF top, COLORREF bottom)
{
    // Vertices: bottom left, top left, bottom right, top right.
    for (int i = 0; i < 4; ++i) {
        const COLORREF c = (i == 1 || i == 3) ? top : bottom;
        vertices[i].Red = VertexChannel(GetRValue(c));
        vertices[i].Green = VertexChannel(GetGValue(c));
        vertices[i].Blue = VertexChannel(GetBValue(c));
        vertices[i].Alpha = 0;
    }
    // The two triangles share the diagonal from top right (3) to bottom left (0) and together
    // cover the quad.
    GRADIENT_TRIANGLE triangles[2] = {{3, 1, 0}, {3, 2, 0}};
    m_GradientDC.GradientFill(vertices, 4, triangles, 2, GRADIENT_FILL_TRIANGLE);
}

void CDC3D::BuildGradientPlane(double z, COLORREF top, COLORREF bottom)
{
    // A depth of -1 stands for the front plane at zMin. The cached plane is recognized by its
    // depth alone, and CreateBuffers resets that depth when the buffers are replaced.
    if (z == -1) z = m_dZMin;
    if (z == m_dPlaneDepth || !m_GradientDC.GetSafeHdc()) return;
    m_dPlaneDepth = z;
    POINT corners[4] = {Project({m_dXMin, m_dYMin, z}), Project({m_dXMin, m_dYMax, z}),
                        Project({m_dXMax, m_dYMin, z}), Project({m_dXMax, m_dYMax, z})};
    // Screen y grows downward, so the bottom corners move down and the top ones up. A line lying
    // exactly on yMin or yMax then keeps more of its pen width inside the plane.
    corners[0].y += kPlaneOverhang;
    corners[1].y -= kPlaneOverhang;
    corners[2].y += kPlaneOverhang;
    corners[3].y -= kPlaneOverhang;
    for (int i = 0; i < 4; ++i) {
        m_Vertices[i].x = corners[i].x;
        m_Vertices[i].y = corners[i].y;
    }
    if (m_bClipToPlane) {
        // Only the box the blit reads from needs the clear.
        const RECT box = BoundingBox(corners, 4);
        m_GradientDC.PatBlt(box.left, box.top, box.right - box.left + 1, box.bottom - box.top + 1, BLACKNESS);
    } else {
        m_GradientDC.PatBlt(0, 0, m_rcOutput.right, m_rcOutput.bottom, BLACKNESS);
    }
    GradientFillQuad(m_Vertices, top, bottom);
    // The corners are stored as bottom left, top left, bottom right, top right; this order walks
    // around the edge, while the stored order would cross itself.
    const POINT outline[5] = {corners[0], corners[2], corners[3], corners[1], corners[0]};
    auto region = std::make_unique<CRgn>();
    if (region->CreatePolygonRgn(outline, 5, WINDING)) m_pPlaneRegion = std::move(region);
    ++m_nGradientBuilds;
}

void CDC3D::ClearMask(const RECT& r)
{
    m_MaskDC.PatBlt(r.left, r.top, r.right - r.left, r.bottom - r.top, BLACKNESS);
}

void CDC3D::BlitThroughPlane(const POINT* points, int count)
{
    if (!m_pPlaneRegion || !m_MaskDC.GetSafeHdc() || count < 1) return;
    const RECT whole{0, 0, m_rcOutput.right, m_rcOutput.bottom};
    // With clipping on, the whole mask is cleared once and after that only the box around the
    // previous line, which is all that was drawn since.
    if (!m_bClipToPlane || !m_bMaskClean) {
        ClearMask(whole);
        m_bMaskClean = true;
    } else {
        ClearMask(m_rcMaskDirty);
    }
    // White sets the mask's bits and black leaves them clear, so only the line's own pixels are
    // marked.
    CPen pen(PS_SOLID, m_nMaskPenWidth, RGB(255, 255, 255));
    CPen* oldPen = m_MaskDC.SelectObject(&pen);
    m_MaskDC.Polyline(points, count);
    m_MaskDC.SelectObject(oldPen);
    CRect dirty(BoundingBox(points, count));
    // The pen reaches beyond the points it joins, so the box is widened; otherwise remains of this
    // line would show up in the next one.
    dirty.InflateRect(m_nMaskPenWidth + 2, m_nMaskPenWidth + 2);
    m_rcMaskDirty = dirty;

    RECT box{};
    m_pPlaneRegion->GetRgnBox(&box);
    CGdiObject* oldBrush = SelectStockObject(BLACK_BRUSH);
    // Where the line set the mask, SRCCOPY brings over the gradient; the second operation applies
    // to the remaining pixels of the box. Destination, source and mask share the same coordinates,
    // which works because the buffers reach to the output's far corner.
    MaskBlt(box.left, box.top, box.right - box.left, box.bottom - box.top, &m_GradientDC, box.left, box.top,
            *m_pMaskBitmap, box.left, box.top, MAKEROP4(SRCCOPY, 0x5A0000));
    if (oldBrush) SelectObject(oldBrush);
}

BOOL CDC3D::Polyline3D(const C3DPoint* points, int count)
{
    if (!points || count < 2 || !HasOutput()) return FALSE;
    // The first point's depth decides the plane, so in gradient mode all points of a line should
    // share one z.
    if (m_bGradientMode) BuildGradientPlane(points[0].z, m_crGradientTop, m_crGradientBottom);
    // The buffer only grows and is used again by later calls, so count, not its size, tells how
    // many points are valid.
    if (static_cast<int>(m_Projected.size()) < count) m_Projected.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        m_Projected[static_cast<size_t>(i)] = Project(points[i]);
    if (m_bGradientMode) {
        BlitThroughPlane(m_Projected.data(), count);
        return TRUE;
    }
    return Polyline(m_Projected.data(), count);
}
