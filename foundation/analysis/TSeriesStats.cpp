/*
 * Maps a series onto a target range, linearly or after a cube-root, tanh or logarithmic transform,
 * and keeps what is needed to repeat or undo the mapping for single values. ScaleData overwrites
 * the array and records the method, centre, gain and both ranges; ScaleValue and UnscaleValue only
 * read that record, so they follow the latest ScaleData or SetSourceRange call. After ScaleData
 * the source bounds are those of the transformed data, not of the raw values.
 */
#include "interfaces/TSeriesStats.h"

#include <cmath>

#include "foundation/analysis/MathHelpers.h"

namespace {

constexpr int kLastMethod = 5;

double Reciprocal(double width)
{
    return width == 0 ? 0.0 : 1.0 / width;
}

} // namespace

template <class T> TSeriesStats<T>& TSeriesStats<T>::operator=(const TSeriesStats& other)
{
    if (this == &other) return *this;
    // Whether the centre is computed is the target's own setting and survives the assignment.
    const int keepCompute = m_ComputeCentre;
    m_ValueRange = other.m_ValueRange;
    m_TargetRange = other.m_TargetRange;
    m_Method = other.m_Method;
    m_LogBase = other.m_LogBase;
    m_Centre = other.m_Centre;
    m_Gain = other.m_Gain;
    m_TargetA = other.m_TargetA;
    m_TargetB = other.m_TargetB;
    m_TargetWidth = other.m_TargetWidth;
    m_TargetRecip = other.m_TargetRecip;
    m_SourceMin = other.m_SourceMin;
    m_SourceMax = other.m_SourceMax;
    m_SourceWidth = other.m_SourceWidth;
    m_SourceRecip = other.m_SourceRecip;
    m_ComputeCentre = keepCompute;
    return *this;
}

template <class T> void TSeriesStats<T>::SetSourceRange(T a, T b)
{
    m_ValueRange.SetRange(a, b);
    m_SourceMin = a;
    m_SourceMax = b;
    m_SourceWidth = static_cast<double>(b) - static_cast<double>(a);
    m_SourceRecip = Reciprocal(m_SourceWidth);
}

template <class T> BOOL TSeriesStats<T>::ScaleData(T* data, int count, int method, double A, double B)
{
    m_TargetRange.SetRange(A, B);
    m_TargetA = A;
    m_TargetB = B;
    m_Method = method;
    if (!data || count < 0) return FALSE;

    // Negative methods count as large ones: they leave the data alone.
    if (static_cast<unsigned>(method) <= static_cast<unsigned>(kLastMethod)) {
        // A reference, so bounds measured or transformed below persist in m_ValueRange; measure is
        // taken before the switch because the cases fill the range in.
        TRange<T>& range = m_ValueRange;
        const bool measure = range.IsUnset();
        switch (method) {
        case 0:
        case 1:
            if (measure) CalcDataRange(data, count, &range, FALSE);
            break;
        case 3:
            TanhScaleArray(data, count, &m_Gain, &m_Centre, m_ComputeCentre);
            range.m_Scale = m_Gain;
            range.m_Value = m_Centre;
            // The centre is not subtracted from preset bounds.
            if (measure)
                CalcDataRange(data, count, &range, FALSE);
            else
                range.SetRange(static_cast<T>(std::tanh(range.m_Min * m_Gain)),
                               static_cast<T>(std::tanh(range.m_Max * m_Gain)));
            break;
        case 4:
            SafeLogValues(data, count, m_LogBase);
            if (measure) {
                CalcDataRange(data, count, &range, FALSE);
            } else {
                range.m_Min = SafeLog(range.m_Min, m_LogBase);
                range.m_Max = SafeLog(range.m_Max, m_LogBase);
            }
            break;
        // Method 5 takes the natural logarithm whatever m_LogBase says, then continues with the
        // cubic step of method 2; ScaleValue and UnscaleValue use the natural base for it too.
        case 5:
            // Preset bounds are taken to be in the logarithmic domain already.
            SafeLogValues(data, count, FALSE);
            [[fallthrough]];
        case 2:
            CubicScaleArray(data, count, &m_Centre, m_ComputeCentre);
            range.m_Value = m_Centre;
            if (measure)
                CalcDataRange(data, count, &range, FALSE);
            else
                range.SetRange(CubicScaleValue(range.m_Min, &m_Centre),
                               CubicScaleValue(range.m_Max, &m_Centre));
            break;
        default: break;
        }
        m_SourceMin = range.m_Min;
        m_SourceMax = range.m_Max;
        ScaleArrayToRange(data, count, A, B, m_SourceMin, m_SourceMax, TRUE, method <= 1 ? TRUE : FALSE);
    }

    // Reached for an out-of-range method as well: the source bounds then remain those set earlier
    // and the data is unchanged, yet the result is TRUE.
    m_TargetWidth = m_TargetB - m_TargetA;
    m_TargetRecip = Reciprocal(m_TargetWidth);
    m_SourceWidth = static_cast<double>(m_SourceMax) - static_cast<double>(m_SourceMin);
    m_SourceRecip = Reciprocal(m_SourceWidth);
    return TRUE;
}

template <class T> T TSeriesStats<T>::ScaleValue(T value) const
{
    // There is no width to interpolate over: with method 0, source 5 to 5 and target 0 to 10, the
    // value 5 gives the midpoint 5, a smaller one 0 and a larger one 10.
    if (m_SourceWidth == 0) {
        if (value == m_SourceMin) return static_cast<T>(m_TargetA + m_TargetWidth / 2);
        return static_cast<T>(value < m_SourceMin ? m_TargetA : m_TargetB);
    }
    T t = value;
    switch (m_Method) {
    case 0:
    case 1: break;
    case 2: t = CubicScaleValue(value, &m_Centre); break;
    case 3: t = static_cast<T>(std::tanh(value * m_Gain) - m_Centre); break;
    case 4: t = SafeLog(value, m_LogBase); break;
    case 5: t = CubicScaleValue(SafeLog(value, FALSE), &m_Centre); break;
    default: return 0;
    }
    // Source 10 to 20 and target -1 to 1 take 15 to 5 * 0.1 * 2 - 1 = 0. Nothing is clamped: 25
    // gives 2.
    return static_cast<T>((t - m_SourceMin) * m_SourceRecip * m_TargetWidth + m_TargetA);
}

template <class T> T TSeriesStats<T>::UnscaleValue(T value) const
{
    if (m_TargetWidth == 0) {
        // Compared in the record's precision, so that a stored bound is met exactly.
        const T lower = static_cast<T>(m_TargetA);
        if (value == lower) return static_cast<T>(m_SourceMin + m_SourceWidth / 2);
        return value < lower ? m_SourceMin : m_SourceMax;
    }
    // The linear step is inverted first, which gives a value in the transformed domain; the switch
    // then undoes the transform. Source 10 to 20 and target -1 to 1 take 0 back to 1 * 0.5 * 10 +
    // 10 = 15.
    const T v = static_cast<T>((value - m_TargetA) * m_TargetRecip * m_SourceWidth + m_SourceMin);
    switch (m_Method) {
    case 0:
    case 1: return v;
    case 2: return (v + m_Centre) * (v + m_Centre) * (v + m_Centre);
    // atanh is finite only while v + m_Centre lies strictly between -1 and 1; a zero gain cannot
    // be divided out, so it yields 0.
    case 3: return m_Gain == 0 ? T(0) : static_cast<T>(std::atanh(v + m_Centre) / m_Gain);
    case 4:
        if (!(v > 0)) return 0;
        return static_cast<T>(m_LogBase ? std::pow(10.0, v) : std::exp(static_cast<double>(v)));
    case 5: {
        const T c = (v + m_Centre) * (v + m_Centre) * (v + m_Centre);
        return static_cast<T>(std::exp(static_cast<double>(c)));
    }
    default: return 0;
    }
}

template struct TSeriesStats<float>;
template struct TSeriesStats<double>;
