// One drawn series of a chart: values with a colour and pen width, drawn as a polyline scaled
// between a given or measured minimum and maximum, optionally on a log scale, scrolled or shifted.
#pragma once

#include <cmath>

#include "foundation/analysis/MathHelpers.h"
#include "foundation/base/NumberFormat.h"
#include "foundation/base/SafeArray.h"
#include "platform/gui/DC.h"

template <class T> struct TMoneyFlowData;

template <class T> class TGraphLine {
public:
    TGraphLine() = default;
    virtual ~TGraphLine()
    {
        SafeDeleteArray(m_pValues);
        SafeDeleteArray(m_pSecondValues);
        SafeDeleteArray(m_pPoints);
        SafeDeleteArray(m_pWork);
    }
    TGraphLine(const TGraphLine&) = delete;
    TGraphLine& operator=(const TGraphLine&) = delete;

    // Keeps larger arrays when shrinking; growing starts from zeroed arrays. Values are copied
    // from the first index on when copyCount (-1: count) of them fit.
    void SetSize(const T* values, int count, COLORREF color, int copyCount = -1, int firstIndex = 0)
    {
        const bool keep = m_nCount >= count && m_pValues && m_pWork && m_pPoints;
        if (!keep) {
            SafeDeleteArray(m_pValues);
            SafeDeleteArray(m_pWork);
            SafeDeleteArray(m_pPoints);
            if (count > 0) {
                SafeAllocArray(m_pValues, count, 0);
                SafeAllocArray(m_pWork, count, 0);
                SafeAllocArray(m_pPoints, count, 0);
            }
        }
        m_nCount = m_nShown = count;
        m_crColor = color;
        const int n = copyCount < 0 ? count : copyCount;
        if (values && m_pValues && firstIndex >= 0 && n <= count - firstIndex)
            SafeCopyArray(m_pValues + firstIndex, values, n);
    }

    BOOL Draw(CDC* dc, RECT rect, T minimum, T maximum, int shift, int reserved, int mode)
    {
        if (!dc || !m_pValues || m_nCount < 2) return FALSE;
        CPen pen(PS_SOLID, m_nPenWidth, m_crColor);
        CPen* old = dc->SelectObject(&pen);
        int s = shift;
        if (s < 0) {
            s = -s;
            mode = 1;
        } else if (s == 0 && m_nCount != m_nShown) {
            s = m_nCount - m_nShown;
        }
        const int n = m_nCount - s - reserved;
        if (n < 2) {
            dc->SelectObject(old);
            return FALSE;
        }
        const bool scroll = mode == 1 && s > 0;
        SafeCopyArray(m_pWork, m_pValues + (scroll ? s : 0), scroll ? n : m_nCount);
        if (minimum == 0 && maximum == 0) {
            minimum = maximum = m_pWork[0];
            GetMinMax(m_pWork, m_pWork + n, &minimum, &maximum, -1);
        }
        if (m_bLogScale) {
            minimum = minimum > 0 ? static_cast<T>(std::log10(minimum)) : 0;
            if (maximum > 0) maximum = static_cast<T>(std::log10(maximum));
            LogTransformValues(m_pWork, n, 1);
        }
        const int positions = mode == 1 ? n : s + n + reserved;
        const int first = mode == 1 ? 0 : s;
        const double half = static_cast<double>(rect.right - rect.left) / positions / 2;
        const int x0 = static_cast<int>(rect.left + half);
        const int x1 = static_cast<int>(rect.right - half);
        for (int i = 0; i < n; ++i) {
            const int p = first + i;
            const int x = positions == 1
                              ? x0
                              : static_cast<int>(x0 + static_cast<double>(p) / (positions - 1) * (x1 - x0));
            const double range = static_cast<double>(maximum) - minimum;
            const int y = range == 0 ? rect.bottom
                                     : static_cast<int>(rect.bottom + (m_pWork[i] - minimum) / range *
                                                                          (rect.top - rect.bottom));
            m_pPoints[i] = POINT{x, y};
        }
        dc->Polyline(m_pPoints, n);
        dc->SelectObject(old);
        return TRUE;
    }

    // The x value of every point, owned; the bar renderer places points by them when present.
    void ResetXValues()
    {
        SafeDeleteArray(m_pSecondValues);
        if (m_nCount > 0) SafeAllocArray(m_pSecondValues, m_nCount, 0);
    }

    // The 3-D depth in pixels of the bars the bar renderer draws in the style's rectangle.
    int GetBarDepth(const TMoneyFlowData<T>& style) const;

    int m_nPenWidth = 1;
    T* m_pValues = nullptr;
    double* m_pSecondValues = nullptr; // x values
    COLORREF m_crColor = 0;
    COLORREF m_crOutline = 0;
    COLORREF m_crBaseline = 0;
    BOOL m_bLogScale = FALSE;
    int m_nCount = 0;
    int m_nShown = 0;
    POINT* m_pPoints = nullptr;
    T* m_pWork = nullptr;
};
