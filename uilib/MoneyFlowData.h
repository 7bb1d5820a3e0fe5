// The plot style with which a graph line is drawn: where, by which renderer, with which bar depth
// and colours, over which value and x ranges; and the horizontal bar renderer of the money-flow
// window and the mini chart. The tech chart uses the double form of the record.
#pragma once

#include <cmath>

#include "platform/gui/DC.h"
#include "uilib/TGraphLine.h"

template <class T> struct TMoneyFlowData {
    CDC* pDC = nullptr;
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int nFamily = 0; // 2: bars
    int nStyle = 0;  // within the family; 1: horizontal bars from a baseline. The vertical bar
                     // routines read it as their colour rule: 1 bar to bar, 2 open to close
    int bCandles = 0;
    int b3DDepth = 0;
    double dDepthFraction = 0.25; // of the bar thickness
    int nTrailing = 0;
    int nBarCount = 0; // bar positions when the line has x values; 0: its point count
    COLORREF crBrushBelow = kLineColor;
    COLORREF crBrushAbove = kLineColor; // at or above the baseline
    COLORREF crPenBelow = kLineColor;
    COLORREF crPenAbove = kLineColor;
    T* pClose = nullptr; // the current series of the bar colour rule
    T* pOpen = nullptr;  // its reference series
    T* pHigh = nullptr;
    T* pLow = nullptr;
    T minValue = 0; // both 0: the line's own range
    T maxValue = 0;
    double xFirst = 0; // both 0: the line's own x range, smallest first
    double xSecond = 0;
    double baseline = 0;
    RECT* pBarRects = nullptr;      // when set, the bar routines write each bar's rectangle here
    COLORREF* pBarColors = nullptr; // when set, DrawBars fills bar i in colour i

    RECT GetRect() const { return RECT{left, top, right, bottom}; }
    void SetRect(const RECT& r)
    {
        left = r.left;
        top = r.top;
        right = r.right;
        bottom = r.bottom;
    }
};

using stMoneyFlowData = TMoneyFlowData<float>;

// Where the bars of a line go in a style's rectangle: the bar positions, the first and last
// position pixel, and the bar thickness before it is clamped.
struct stBarLayout {
    int nPositions;
    int p0;
    int p1;
    int nThickness;
};
template <class T> stBarLayout GetBarLayout(const TGraphLine<T>& line, const TMoneyFlowData<T>& style)
{
    stBarLayout l{};
    l.nPositions = line.m_pSecondValues && style.nBarCount != 0 ? style.nBarCount : line.m_nCount;
    if (l.nPositions < 1) return l;
    const double n = l.nPositions;
    const double half = (style.bottom - style.top) / n / 2;
    l.p0 = static_cast<int>(style.top + half);
    l.p1 = static_cast<int>(style.bottom - half);
    l.nThickness = static_cast<int>((l.p1 - l.p0 - n) / n);
    return l;
}

template <class T> int TGraphLine<T>::GetBarDepth(const TMoneyFlowData<T>& style) const
{
    const stBarLayout l = GetBarLayout(*this, style);
    if (l.nPositions < 1) return 1;
    const int t = std::min(l.nThickness, 50);
    if (t <= 4 || style.b3DDepth == 0) return 1;
    return static_cast<int>(t * style.dDepthFraction);
}

// Fills in the missing ranges and draws the line with the style's renderer; FALSE without values,
// or for a family or style that has no renderer.
BOOL DrawGraphLineStyled(TGraphLine<float>* line, stMoneyFlowData* style);
// Horizontal bars from the baseline, positions running down the rectangle; FALSE without a style,
// a device context or values, or with fewer than 2 points.
BOOL DrawGraphBars(const TGraphLine<float>* line, const stMoneyFlowData* style);

// y0 when x1 = x0.
double InterpolateToInt(double x, int x0, int x1, int y0, int y1);
double InterpolateByTime(LONGLONG t, LONGLONG t0, LONGLONG t1, double y0, double y1);
