#include "foundation/SeriesStats.h"

#include <cmath>

#include "foundation/MathHelpers.h"

template <class T> BOOL CalcMean(const T* data, int n, double* out)
{
    if (!out) return FALSE;
    *out = 0;
    if (!data || n < 1) return FALSE;
    T sum = 0;
    if (!SumRange(data, data + n, &sum, TRUE)) return FALSE;
    *out = static_cast<double>(sum) / n;
    return TRUE;
}

template <class T> BOOL CalcVariance(const T* data, int n, double* out, double mean)
{
    if (!out) return FALSE;
    *out = 0;
    if (!data || n < 2) return FALSE;
    if (mean == 0 && !CalcMean(data, n, &mean)) return FALSE;
    double sum = 0;
    for (int i = 0; i < n; ++i) {
        const double d = data[i] - mean;
        sum += d * d;
    }
    *out = sum / (n - 1);
    return TRUE;
}

template <class T> BOOL CalcStdDev(const T* data, int n, double* out, double mean)
{
    if (!out) return FALSE;
    *out = 0;
    if (!data || n < 1) return FALSE;
    double variance = 0;
    if (!CalcVariance(data, n, &variance, mean)) return FALSE;
    *out = std::sqrt(variance);
    return TRUE;
}

template <class T> BOOL CalcCorrelationCoef(const T* x, const T* y, int n, double* out)
{
    if (!out) return FALSE;
    *out = 0;
    if (!x || !y || n < 2) return FALSE;
    double mx = 0;
    double my = 0;
    if (!CalcMean(x, n, &mx) || !CalcMean(y, n, &my)) return FALSE;
    double sxy = 0;
    double sxx = 0;
    double syy = 0;
    for (int i = 0; i < n; ++i) {
        const double dx = x[i] - mx;
        const double dy = y[i] - my;
        sxy += dx * dy;
        sxx += dx * dx;
        syy += dy * dy;
    }
    double product = sxx * syy;
    AvoidZeroDivisor(&product);
    *out = sxy / std::sqrt(product);
    return TRUE;
}

template BOOL CalcMean<float>(const float*, int, double*);
template BOOL CalcMean<double>(const double*, int, double*);
template BOOL CalcVariance<float>(const float*, int, double*, double);
template BOOL CalcVariance<double>(const double*, int, double*, double);
template BOOL CalcStdDev<float>(const float*, int, double*, double);
template BOOL CalcStdDev<double>(const double*, int, double*, double);
template BOOL CalcCorrelationCoef<float>(const float*, const float*, int, double*);
template BOOL CalcCorrelationCoef<double>(const double*, const double*, int, double*);

BOOL ConvertToPercentChange(double* src, int n, double* out, int nOut, double base)
{
    if (!out) {
        out = src;
        nOut = n;
    }
    if (!src || nOut < 0 || n < nOut) return FALSE;
    const int first = n - nOut;
    if (base == kNoPercentBase) {
        if (nOut == 0) return FALSE;
        base = src[first];
    }
    if (base == 0) return FALSE;
    for (int k = 0; k < nOut; ++k)
        out[k] = (src[first + k] - base) / base * 100;
    return TRUE;
}

namespace {
constexpr int kMaskBits = 128;
}

BOOL TIndicatorMask::IsBitSet(int bit) const
{
    if (bit < 0 || bit >= kMaskBits) return FALSE;
    return (m_Words[bit / 32] >> (bit % 32)) & 1u ? TRUE : FALSE;
}

void TIndicatorMask::ClearBit(int bit)
{
    if (bit < 0 || bit >= kMaskBits) return;
    m_Words[bit / 32] &= ~(1u << (bit % 32));
}
