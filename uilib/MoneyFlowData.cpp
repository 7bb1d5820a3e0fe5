#include "uilib/MoneyFlowData.h"

#include <algorithm>

#include "foundation/analysis/MathHelpers.h"

namespace {

constexpr int kMinThickness = 2;
constexpr int kMaxThickness = 50;
constexpr int kThinBars = 4; // at most this thick, bars are drawn as lines

// The pens and brushes of one side of the baseline.
struct BarSide {
    COLORREF penColor;
    CPen pen;
    CBrush brush;
    BarSide(COLORREF penColor, COLORREF brushColor)
        : penColor(penColor), pen(PS_SOLID, 1, penColor), brush(brushColor)
    {}
};

COLORREF OrLine(COLORREF color, COLORREF line)
{
    return color == kLineColor ? line : color;
}

} // namespace

BOOL DrawGraphLineStyled(TGraphLine<float>* line, stMoneyFlowData* style)
{
    if (!line || !style || !line->m_pValues || line->m_nCount < 1) return FALSE;
    if (style->minValue == 0 && style->maxValue == 0) {
        style->minValue = style->maxValue = line->m_pValues[0];
        GetMinMax(line->m_pValues, line->m_pValues + line->m_nCount, &style->minValue, &style->maxValue, -1);
    }
    if (style->xFirst == 0 && style->xSecond == 0 && line->m_pSecondValues) {
        const double* x = line->m_pSecondValues;
        style->xFirst = style->xSecond = x[0];
        GetMinMax(x, x + line->m_nCount, &style->xFirst, &style->xSecond, -1);
    }
    if (style->nFamily == 2 && style->nStyle == 1) return DrawGraphBars(line, style);
    return FALSE;
}

BOOL DrawGraphBars(const TGraphLine<float>* line, const stMoneyFlowData* style)
{
    if (!style || !style->pDC || !line || !line->m_pValues || line->m_nCount < 2) return FALSE;
    CDC& dc = *style->pDC;
    const int saved = dc.SaveDC();
    const stBarLayout layout = GetBarLayout(*line, *style);
    const int n = layout.nPositions;
    int p0 = layout.p0;
    const int p1 = layout.p1;
    const float vmin = style->minValue, vmax = style->maxValue;
    const int base =
        static_cast<int>(ValueToPixel(static_cast<float>(style->baseline), vmin, vmax,
                                      static_cast<float>(style->left), static_cast<float>(style->right)));
    int t = std::clamp(layout.nThickness, kMinThickness, kMaxThickness);
    const bool thin = t <= kThinBars;
    const int d = !thin && style->b3DDepth ? static_cast<int>(t * style->dDepthFraction) : 1;
    float spanFrom = static_cast<float>(style->left), spanTo = static_cast<float>(style->right);
    if (style->b3DDepth == 1 && !thin) {
        spanFrom += d;
        spanTo -= d;
        p0 += d;
        t -= d;
    }
    const int h = t / 2;

    BarSide below(OrLine(style->crPenBelow, line->m_crOutline), OrLine(style->crBrushBelow, line->m_crColor));
    BarSide above(OrLine(style->crPenAbove, line->m_crOutline), OrLine(style->crBrushAbove, line->m_crColor));
    CBrush black(RGB(0, 0, 0));
    const bool depth = d > 1 && !thin;

    CPen wall(PS_SOLID, 2, line->m_crBaseline);
    dc.SelectObject(&wall);
    for (int k = 0; k < (depth ? d : 1); ++k) {
        dc.MoveTo(base + k, style->top);
        dc.LineTo(base + k, style->bottom - 1 - k);
    }

    const double* xs = line->m_pSecondValues;
    const double xSpan = style->xFirst - style->xSecond;
    for (int pass = depth ? 0 : 1; pass < 2; ++pass) {
        for (int i = 0; i < line->m_nCount; ++i) {
            const float v = line->m_pValues[i];
            if (v == style->baseline) continue;
            const bool isBelow = v < style->baseline;
            if (depth && (pass == 0) != isBelow) continue;
            BarSide& side = isBelow ? below : above;
            int vp = static_cast<int>(ValueToPixel(v, vmin, vmax, spanFrom, spanTo));
            double pos = p0;
            if (xs) {
                if (xSpan != 0) pos = p0 + (xs[i] - style->xSecond) / xSpan * (p1 - p0);
            } else if (n > 1) {
                pos = p0 + static_cast<double>(i) / (n - 1) * (p1 - p0);
            }
            int y = static_cast<int>(pos);
            if (thin) {
                CPen pen(PS_SOLID, h, side.penColor);
                dc.SelectObject(&pen);
                dc.MoveTo(vp, y);
                dc.LineTo(base, y);
                dc.SelectObject(&wall);
                continue;
            }
            if (depth) {
                y -= d;
                vp += d;
            }
            dc.SelectObject(&side.pen);
            dc.SelectObject(&side.brush);
            const int layers = depth ? d : 1;
            for (int k = 0; k < layers; ++k) {
                const int end = depth ? base + d - k : base;
                CRect r(std::min(vp, end), y - h, std::max(vp, end), y + h);
                dc.Rectangle(&r);
                dc.SetPixel(r.right - 1, r.top, RGB(0, 0, 0));
                if (k == layers - 1 && layers >= 2) dc.FrameRect(&r, &black);
                --vp;
                ++y;
            }
        }
    }
    dc.SelectObject(&wall);
    dc.MoveTo(base, style->top);
    dc.LineTo(base, style->bottom - 1);
    dc.RestoreDC(saved);
    return TRUE;
}

double InterpolateToInt(double x, int x0, int x1, int y0, int y1)
{
    if (x1 == x0) return y0;
    return y0 + (x - x0) * (y1 - y0) / (x1 - x0);
}

double InterpolateByTime(LONGLONG t, LONGLONG t0, LONGLONG t1, double y0, double y1)
{
    if (t1 == t0) return y0;
    return y0 + (y1 - y0) * static_cast<double>(t - t0) / static_cast<double>(t1 - t0);
}
