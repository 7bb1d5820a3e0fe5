// A value range: minimum, maximum, a carried value of the same type and a carried double.
// Archive readers keep their accepted versions in one; scaling records keep a centre in the
// carried value and a gain in the carried double.
#pragma once

#include "platform/core/wintypes.h"

template <class T> struct TRange {
    T m_Min{};
    T m_Max{};
    T m_Value{};
    double m_Scale = 1.0;

    TRange() = default;
    // The smaller bound becomes the minimum; the carried values keep their defaults.
    TRange(T a, T b) { SetRange(a, b); }
    TRange(const TRange&) = default;
    TRange& operator=(const TRange&) = default;
    virtual ~TRange() = default;

    // Stores the pair ordered, minimum first.
    void SetRange(T a, T b)
    {
        if (a > b) {
            m_Min = b;
            m_Max = a;
        } else {
            m_Min = a;
            m_Max = b;
        }
    }
    // Both ends belong to the range.
    BOOL IsInRange(T v) const { return m_Min <= v && v <= m_Max ? TRUE : FALSE; }
    BOOL Contains(T v) const { return IsInRange(v); }
    void Clamp(T* pValue) const
    {
        if (!pValue) return;
        if (*pValue < m_Min) *pValue = m_Min;
        if (*pValue > m_Max) *pValue = m_Max;
    }
    // (0, 0) marks a range that has not been measured yet.
    bool IsUnset() const { return m_Min == T{} && m_Max == T{}; }
};
