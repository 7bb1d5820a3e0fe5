// The static-text control's painting: background, drop shadow, frame, interior, then the line or
// the text.
#include <algorithm>
#include <cmath>

#include "controls/common/Regions.h"
#include "controls/common/TextEffects.h"
#include "controls/static/StaticCtrl.h"
#include "uilib/DCGuards.h"
#include "uilib/DrawingHelpers.h"

namespace qxctl {

namespace {

// The radii of the corners: equal ones as the default radius, else the upper two and the lower two.
void SetRadii(CShapePainter& p, int upper, int lower)
{
    // The painter is kept between calls, so corner values left by an earlier call are overwritten
    // first; -1 stands for no value of its own, which lets the default radius count.
    for (int k = 0; k < 4; ++k)
        p.m_nCornerRadiusX[k] = p.m_nCornerRadiusY[k] = -1;
    p.m_nRadiusX = p.m_nRadiusY = -1;
    if (upper == lower) {
        p.m_nDefaultRadius = upper;
        return;
    }
    for (int k : {CShapePainter::TopLeft, CShapePainter::TopRight})
        p.m_nCornerRadiusX[k] = p.m_nCornerRadiusY[k] = upper;
    for (int k : {CShapePainter::BottomLeft, CShapePainter::BottomRight})
        p.m_nCornerRadiusX[k] = p.m_nCornerRadiusY[k] = lower;
    // Reached only with unequal radii: 10 and 5 give a default of 7, as the division drops the
    // half.
    p.m_nDefaultRadius = (upper + lower) / 2;
}

// What a system edge takes from the area: left, top, right, bottom.
CRect EdgeInsets(LONG style)
{
    // The etched edge is lopsided: an area of 0, 0 .. 100, 40 is left with 1, 1 .. 98, 37. Thin,
    // none and unknown styles take nothing.
    switch (style) {
    case QXEDGE_BUMP:
    case QXEDGE_SUNKEN: return CRect(2, 2, 2, 2);
    case QXEDGE_ETCHED: return CRect(1, 1, 2, 3);
    case QXEDGE_RAISED: return CRect(1, 1, 2, 2);
    default: return CRect(0, 0, 0, 0);
    }
}

UINT EdgeKind(LONG style)
{
    switch (style) {
    case QXEDGE_BUMP: return EDGE_BUMP;
    case QXEDGE_SUNKEN: return EDGE_SUNKEN;
    case QXEDGE_ETCHED: return EDGE_ETCHED;
    default: return EDGE_RAISED;
    }
}

bool IsSystemEdge(LONG style)
{
    // Relies on the numeric order of the QXEDGE constants: the system edges have to stay together
    // from bump to sunken, with thin and none outside. DrawFrameAndInterior asks this before it
    // calls EdgeKind, whose default would turn another style into a raised edge.
    return style >= QXEDGE_BUMP && style <= QXEDGE_SUNKEN;
}

} // namespace

// The colour of the caption and of a line without a colour list. With the custom look a disabled
// control is grey in design mode too; without it only in user mode, and the fore colour is not
// used. Grey wins over the link's blue.
COLORREF CQXStaticCtrl::TextColor()
{
    const bool webColor = m_link.m_bWebLink && !m_bOverrideWebLinkColor;
    if (Settings().CustomLook()) {
        if (!GetEnabled()) return ::GetSysColor(COLOR_GRAYTEXT);
        return webColor ? RGB(0, 0, 255) : TranslateColor(GetForeColor());
    }
    if (!GetEnabled() && AmbientUserMode()) return ::GetSysColor(COLOR_GRAYTEXT);
    return webColor ? RGB(0, 0, 255) : ::GetSysColor(COLOR_WINDOWTEXT);
}

// The invalid rectangle is ignored: each paint covers the whole control.
void CQXStaticCtrl::OnDraw(CDC* pdc, const CRect& rcBounds, const CRect&)
{
    DrawControl(pdc, rcBounds);
}

// Paints from back to front, so the order of the steps counts. The shadow and the frame narrow
// area, the frame also the radii, and the interior and the contents use what is left. The
// background, shadow, frame and coloured line share m_border's painter, so the radii are set again
// before each use.
void CQXStaticCtrl::DrawControl(CDC* dc, const CRect& bounds)
{
    if (!dc) return;
    if (m_bFirstDraw) {
        m_bFirstDraw = false;
        if (m_hWnd) EnableToolTips(TRUE);
    }
    CSavedDC saved(dc);
    int upper = m_bCurvedBorder ? m_nRadiusUpper : 0;
    int lower = m_bCurvedBorder ? m_nRadiusLower : 0;
    const bool thin = m_nBorderStyle == QXEDGE_THIN;
    const bool framed = m_nBorderStyle != QXEDGE_NONE && !m_bLine;
    CShapePainter& shape = m_border.m_painter;
    shape.m_pDC = dc;
    shape.m_dScale = m_dScale;

    // Background.
    if (!(m_bTransparent || (m_bTransparentCenter && m_nBorderStyle == QXEDGE_NONE))) {
        CSavedDC inside(dc);
        // With a transparent centre the back colour is confined to the inside of the frame, and
        // the corners outside a curved frame stay as they were. The clip ends with this block, so
        // the shadow and the frame are drawn without it.
        if (m_bTransparentCenter) {
            CRgn clip;
            if (thin) {
                SetRadii(shape, upper, lower);
                CRect inner = bounds;
                inner.DeflateRect(m_nBorderWidth, m_nBorderWidth);
                if (!shape.CreateRoundedRegion(&clip, inner, m_nBorderWidth))
                    CreateRectRegion(dc, &clip, inner);
            } else {
                const CRect in = EdgeInsets(m_nBorderStyle);
                CreateRectRegion(dc, &clip, bounds.left + in.left, bounds.top + in.top,
                                 bounds.right - in.right, bounds.bottom - in.bottom);
            }
            if (clip.GetSafeHandle()) dc->SelectClipRgn(&clip, RGN_AND);
        }
        dc->FillSolidRect(&bounds, GetControlBackColor(Settings(), TranslateColor(GetBackColor()),
                                                       TranslateColor(AmbientBackColor())));
    }

    // Drop shadow: the shape shrinks to leave it room.
    CRect area = bounds;
    if (m_shadow.m_bShown) {
        area = m_shadow.ShapeRect(bounds);
        SetRadii(shape, upper, lower);
        CRgn region;
        if (!shape.CreateRoundedRegion(&region, area, 0)) CreateRectRegion(dc, &region, area);
        // The spans of the shape run from each row's first to its last pixel, so an inner area
        // left out of the region would not change the shadow: it is drawn under the whole shape.
        if (region.GetSafeHandle()) m_shadow.Draw(dc, bounds, region);
    }

    // Frame and interior.
    CRgn frameRegion;
    // Narrows area, upper and lower in place. frameRegion gets a handle only if the frame painter
    // made a region; without one the interior and the text are not clipped.
    if (framed) DrawFrameAndInterior(dc, area, upper, lower, frameRegion);
    CSavedDC clipped(dc);
    if (frameRegion.GetSafeHandle()) dc->SelectClipRgn(&frameRegion, RGN_AND);
    if (!m_bTransparentCenter && !m_bLine) {
        CShapePainter& p = m_interior.m_painter;
        p.m_pDC = dc;
        p.m_dScale = m_dScale;
        // A disabled control drops its interior colours: without a list and with a count of 0, the
        // single fill colour is left.
        if (GetEnabled()) {
            m_interior.LoadPainter(p);
        } else {
            p.m_pColors = nullptr;
            p.m_nCount = 0;
            p.m_crFill = ::GetSysColor(COLOR_GRAYTEXT);
        }
        p.m_rect = area;
        p.FillGradient();
    }
    if (m_bLine)
        DrawLine(dc, area);
    else
        DrawCaption(dc, area, frameRegion.GetSafeHandle() ? &frameRegion : nullptr);
    shape.DeleteRegion();
}

// area, upper and lower come in as the outer shape and go out as the space inside the frame. A
// system edge changes only area; a thin frame shrinks the radii as well, and may hand its region
// to the caller.
void CQXStaticCtrl::DrawFrameAndInterior(CDC* dc, CRect& area, int& upper, int& lower, CRgn& frameRegion)
{
    CShapePainter& p = m_border.m_painter;
    if (m_nBorderLineStyle == QXBORDER_DASHED || m_nBorderLineStyle == QXBORDER_DOTTED ||
        m_nBorderLineStyle == QXBORDER_DOUBLE) {
        // The broken and double lines let the interior show between them.
        CSavedDC inside(dc);
        SetRadii(p, upper, lower);
        CRgn round;
        if (p.CreateRoundedRegion(&round, area, 0)) dc->SelectClipRgn(&round, RGN_AND);
        m_interior.m_painter.m_pDC = dc;
        m_interior.Fill(dc, area);
    }
    if (IsSystemEdge(m_nBorderStyle)) {
        CRect r = area;
        dc->DrawEdge(&r, EdgeKind(m_nBorderStyle), BF_RECT);
        const CRect in = EdgeInsets(m_nBorderStyle);
        area.DeflateRect(in.left, in.top, in.right, in.bottom);
        return;
    }
    if (m_nBorderStyle != QXEDGE_THIN) return;
    const bool isDouble = m_nBorderLineStyle == QXBORDER_DOUBLE;
    const int penStyle = PenStyleFromBorderStyle(m_nBorderLineStyle);
    // A double line is two passes, the second inside the first. With width 1 and gap 2 over x 0 ..
    // 100, the outer line is at 0 and 99; area shrinks to 1 .. 99, then to 3 .. 97, which puts the
    // inner line at 3 and 96.
    for (int pass = 0; pass < (isDouble ? 2 : 1); ++pass) {
        p.m_pDC = dc;
        p.m_dScale = m_dScale;
        // Cleared before each pass, so that the check after drawing sees only a region made by
        // this pass.
        p.m_bRegionMade = FALSE;
        p.DeleteRegion();
        // Only the outer line of an enabled control takes the border's own colours. The inner line
        // has a single colour, enabled or not.
        if (pass == 0 && GetEnabled()) {
            m_border.LoadPainter(p);
        } else {
            p.m_pColors = nullptr;
            p.m_nCount = 0;
            p.m_crFill = pass == 0 ? RGB(65, 65, 65) : TranslateColor(m_crDoubleBorderInner);
        }
        // Has to follow both branches, since each of them settles the fill colour that the border
        // copies.
        p.m_crBorder = p.m_crFill;
        p.m_nPenStyle = penStyle;
        p.m_nBorderWidth = m_nBorderWidth;
        p.m_bRegionWanted = TRUE;
        if (m_bCurvedBorder) {
            SetRadii(p, upper, lower);
            CRect r = area;
            // The two frames take different rectangles. A solid curved one reaches one past the
            // area's right and bottom; a square one ends on the last pixel, x 99 in an area 100
            // wide.
            if (penStyle == PS_SOLID) {
                r.right += 1;
                r.bottom += 1;
            }
            p.m_rect = r;
            p.DrawCurvedFrame();
        } else {
            p.m_rect = CRect(area.left, area.top, area.right - 1, area.bottom - 1);
            p.DrawRectFrame();
        }
        // The radii shrink with the area and stop at 0: a radius of 11 inside a border of 3
        // becomes 8.
        upper = std::max(upper - m_nBorderWidth, 0);
        lower = std::max(lower - m_nBorderWidth, 0);
        area.DeflateRect(m_nBorderWidth, m_nBorderWidth);
        if (p.m_bRegionMade && p.m_rgnClip.GetSafeHandle()) {
            // CopyRgn needs an existing region as its target, so an empty one is made first. It is
            // a copy because the painter's own region is deleted at the next pass and at the end
            // of DrawControl. After a double line the inner pass's region is the one that stays,
            // if it made one.
            if (!frameRegion.GetSafeHandle()) frameRegion.CreateRectRgn(0, 0, 0, 0);
            frameRegion.CopyRgn(&p.m_rgnClip);
        }
        if (isDouble && pass == 0) {
            area.DeflateRect(m_nDoubleBorderGap, m_nDoubleBorderGap);
            upper = std::max(upper - m_nDoubleBorderGap, 0);
            lower = std::max(lower - m_nDoubleBorderGap, 0);
        }
    }
}

// Without a colour list this is one stroke of a wide pen, which spreads to both sides of its
// coordinates, hence the half width h. With a list it is a row of thin strokes counted from the
// edge, so h and m are 0.
void CQXStaticCtrl::DrawLine(CDC* dc, const CRect& a)
{
    const bool list = m_border.m_bShowColors && m_border.m_nCount > 0;
    int w = m_nLineWidth;
    const int h = list ? 0 : w / 2;
    const int m = list ? 0 : w;
    const COLORREF color = TextColor();
    const int penStyle = PenStyleFromBorderStyle(m_nBorderLineStyle);
    const COLORREF shadowColor = GetTextShadowColor(GetEnabled(), TranslateColor(m_crTextShadow));
    const bool shadow = Settings().CustomLook() && GetEnabled() &&
                        ShouldDrawTextShadow(Settings(), m_nShowTextShadow, shadowColor, color);
    POINT from{}, to{}, step{};
    switch (m_nLineDirection) {
    case QXLNDIR_VERT:
        w = std::min(w, a.Width());
        from = {a.left + h, a.top};
        to = {a.left + h, a.bottom};
        step = {1, 0};
        break;
    case QXLNDIR_DIAGUP:
        // At width 1 in 100 x 40 this runs from 0, 38 to 98, 0; the other diagonal runs from 2, 0
        // to 99, 37.
        from = {a.left, a.bottom - m - 1};
        to = {a.right - m - 1, a.top};
        step = {-1, 1};
        break;
    case QXLNDIR_DIAGDOWN:
        from = {a.left + m + 1, a.top};
        to = {a.right - 1, a.bottom - m - 2};
        step = {-1, 1};
        break;
    default:
        w = std::min(w, a.Height());
        from = {a.left, a.top + h};
        to = {a.right, a.top + h};
        step = {0, 1};
        break;
    }
    // Drawn first, so that the line covers it where they meet.
    if (shadow) {
        ::DrawLine(dc, from.x + 1, from.y + 1, to.x + 1, to.y + 1, shadowColor, PS_SOLID, 1);
        to.x -= 1;
    }
    if (!list) {
        ::DrawLine(dc, from.x, from.y, to.x, to.y, color, penStyle, std::max(w, 1));
        return;
    }
    CShapePainter& p = m_border.m_painter;
    m_border.LoadPainter(p);
    const bool diagonal = m_nLineDirection == QXLNDIR_DIAGUP || m_nLineDirection == QXLNDIR_DIAGDOWN;
    const int lines = diagonal && w > 1 ? w - 2 : w;
    const int width = diagonal && w > 1 ? 2 : 1;
    // Each strip asks for its colour by its index. The range is kept at 1 or more, so a line of
    // width 1 does not ask for a position in an empty range.
    for (int i = 0; i < lines; ++i) {
        const int k = i + 1;
        ::DrawLine(dc, from.x + step.x * k, from.y + step.y * k, to.x + step.x * k, to.y + step.y * k,
                   p.GetColorAtPos(i, 0, std::max(w - 1, 1)), penStyle, width);
    }
}

// Works on its own copies of the text and the rectangle, so the stored caption keeps its typed
// escapes. Outline, shadow and text are drawn in that order, each over the last.
void CQXStaticCtrl::DrawCaption(CDC* dc, CRect r, CRgn* frameRegion)
{
    CString text = m_strCaptionCopy;
    if (text.IsEmpty()) return;
    const COLORREF color = TextColor();
    UINT format = static_cast<UINT>(m_nTextAlignment);
    text.Replace("\\n", "\n");
    if (text.Find("\\t") >= 0) {
        text.Replace("\\t", "\t");
        format |= DT_EXPANDTABS;
    }
    if (m_bMultiline) format |= DT_WORDBREAK;
    // DrawText honours vertical centring and bottom alignment only for a single line, so the flag
    // is added for them. Multiline text with vertical centring gives up both flags again and wraps
    // from the top.
    if (format & (DT_VCENTER | DT_BOTTOM)) format |= DT_SINGLELINE;
    if (m_bMultiline && (format & DT_VCENTER)) format &= ~(DT_VCENTER | DT_SINGLELINE);

    // Held for as long as m_ownFont is selected. saved is declared after the lock and so ends
    // before it: the DC lets go of the font while the lock is still held.
    std::lock_guard<std::recursive_mutex> lock(m_fontLock);
    CSavedDC saved(dc);
    dc->SelectObject(&m_ownFont);
    dc->SetBkMode(TRANSPARENT);
    const bool bottom = (m_nTextAlignment & DT_BOTTOM) != 0;
    // Read from the property and not from format, so multiline text that lost its centring above
    // is not moved up as well.
    const bool top = (m_nTextAlignment & (DT_VCENTER | DT_BOTTOM)) == 0;
    if (top) r.top -= 1;
    if (bottom) r.bottom -= 1;
    r.DeflateRect(1, 0);

    // Corner alignments of a curved frame keep clear of the rounding on their row.
    const bool corner = (m_nTextAlignment & DT_VCENTER) == 0 && (m_nTextAlignment & DT_CENTER) == 0;
    if (corner && m_bCurvedBorder && frameRegion) {
        const int row = bottom ? r.bottom - 1 : r.top + 1;
        const bool right = (m_nTextAlignment & DT_RIGHT) != 0;
        int distance = 0;
        // Walks inwards from the aligned edge to the first pixel inside the frame, at most half
        // the width. The text then moves by 0.66 of that, cut to whole pixels: 6 gives 3. If no
        // pixel is found, it stays put.
        for (int i = 0; i < r.Width() / 2; ++i) {
            POINT p{right ? r.right - 1 - i : r.left + i, row};
            // Regions are in device units, which differ from logical ones on a printer.
            if (dc->IsPrinting()) dc->LPtoDP(&p);
            if (frameRegion->PtInRegion(p)) {
                distance = i;
                break;
            }
        }
        const int move = static_cast<int>(distance * 0.66);
        if (right)
            r.right -= move;
        else
            r.left += move;
    }
    if (m_nOffsetLeft || m_nOffsetTop || m_nOffsetRight || m_nOffsetBottom) {
        r.left += m_nOffsetLeft;
        r.top += m_nOffsetTop;
        r.right -= m_nOffsetRight;
        r.bottom -= m_nOffsetBottom;
    }
    if (m_bShowTextOutline)
        DrawControlTextOutline(dc, text, r, m_nTextOutlineWidth, TranslateColor(m_crTextOutline), format);
    const COLORREF shadow = GetTextShadowColor(GetEnabled(), TranslateColor(m_crTextShadow));
    if (ShouldDrawTextShadow(Settings(), m_nShowTextShadow, shadow, color)) {
        static constexpr int kDx[] = {1, -1, 1, -1}, kDy[] = {-1, -1, 1, 1};
        // The index picks right-up, left-up, right-down or left-down for 0 to 3; other values
        // count as 2. With offset 2, direction 0 moves the shadow by 2, -2.
        const int d = m_nTextShadowDirection >= 0 && m_nTextShadowDirection < 4 ? m_nTextShadowDirection : 2;
        CRect moved = r;
        moved.OffsetRect(kDx[d] * m_nTextShadowOffset, kDy[d] * m_nTextShadowOffset);
        dc->SetTextColor(shadow);
        dc->DrawText(text, &moved, format);
    }
    dc->SetTextColor(color);
    dc->DrawText(text, &r, format);
}

} // namespace qxctl
