/*
 * Turns raw arrays into summary numbers, percent changes, bit selections and series prepared for a
 * spectrum. The statistics build on one another: variance, correlation and centring start from
 * CalcMean, and the standard deviation is the root of CalcVariance. The percent-change overloads
 * share one template, and IncompleteBeta joins a log-gamma factor to a continued fraction. The
 * series transforms overwrite their input, so a caller that still needs the raw values passes a
 * copy. Apart from the mask's words, no state is kept between calls.
 */
#include "foundation/analysis/SeriesStats.h"

#include <cmath>
#include <limits>
#include <vector>

#include "foundation/analysis/MathHelpers.h"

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

// A caller that already has the mean passes it to save a pass over the data. A true mean of 0
// looks the same as no mean and is simply computed again.
template <class T> BOOL CalcVariance(const T* data, int n, double* out, double mean)
{
    if (!out) return FALSE;
    *out = 0;
    // One value would make the divisor n - 1 zero.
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
    // A single value passes this test but fails in CalcVariance, so the answer is FALSE with *out
    // at 0.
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

template <class T> BOOL CalcMedian(const T* data, int n, double* out)
{
    if (!out) return FALSE;
    *out = 0;
    if (!data || n < 1) return FALSE;
    std::vector<T> sorted;
    try {
        sorted.assign(data, data + n);
    } catch (...) {
        return FALSE;
    }
    const auto middle = sorted.begin() + n / 2;
    // Only the element at n / 2 has to land in its sorted place, which spares a full sort: {4, 1,
    // 3, 2} has n / 2 = 2 and gives 3.
    std::nth_element(sorted.begin(), middle, sorted.end());
    *out = static_cast<double>(*middle);
    return TRUE;
}

// The template bodies are not in the header, so other sources can link only to the float and
// double forms made here.
template BOOL CalcMean<float>(const float*, int, double*);
template BOOL CalcMean<double>(const double*, int, double*);
template BOOL CalcVariance<float>(const float*, int, double*, double);
template BOOL CalcVariance<double>(const double*, int, double*, double);
template BOOL CalcStdDev<float>(const float*, int, double*, double);
template BOOL CalcStdDev<double>(const double*, int, double*, double);
template BOOL CalcCorrelationCoef<float>(const float*, const float*, int, double*);
template BOOL CalcCorrelationCoef<double>(const double*, const double*, int, double*);
template BOOL CalcMedian<float>(const float*, int, double*);
template BOOL CalcMedian<double>(const double*, int, double*);

namespace {

// With src {50, 100, 110, 90}, nOut 3 and the marker base, first is 1, the base is 100 and out
// becomes {0, 10, -10}.
template <class T> BOOL PercentChange(T* src, int n, T* out, int nOut, T base, T noBase)
{
    if (!out) {
        out = src;
        nOut = n;
    }
    if (!src || nOut < 0 || n < nOut) return FALSE;
    const int first = n - nOut;
    if (base == noBase) {
        // With no output bars src[first] would be src[n], one past the end.
        if (nOut == 0) return FALSE;
        // The base is copied before the loop, so a conversion in place can overwrite that value
        // without changing later results.
        base = src[first];
    }
    if (base == 0) return FALSE;
    for (int k = 0; k < nOut; ++k)
        out[k] = (src[first + k] - base) / base * 100;
    return TRUE;
}

} // namespace

BOOL ConvertToPercentChange(double* src, int n, double* out, int nOut, double base)
{
    return PercentChange(src, n, out, nOut, base, kNoPercentBase);
}

BOOL ConvertToPercentChange(float* src, int n, float* out, int nOut, float base)
{
    return PercentChange(src, n, out, nOut, base, std::numeric_limits<float>::max());
}

namespace {
constexpr int kMaskBits = 128;
}

BOOL TIndicatorMask::IsBitSet(int bit) const
{
    if (bit < 0 || bit >= kMaskBits) return FALSE;
    // Bit 37, for example, is bit 5 of word 1.
    return (m_Words[bit / 32] >> (bit % 32)) & 1u ? TRUE : FALSE;
}

void TIndicatorMask::SetBit(int bit)
{
    if (bit < 0 || bit >= kMaskBits) return;
    m_Words[bit / 32] |= 1u << (bit % 32);
}

void TIndicatorMask::ClearBit(int bit)
{
    if (bit < 0 || bit >= kMaskBits) return;
    m_Words[bit / 32] &= ~(1u << (bit % 32));
}

namespace {

double LogGamma(double x)
{
    static const double kCoefficients[6] = {76.18009172947146,  -86.50532032941677,    24.01409824083091,
                                            -1.231739572450155, 0.1208650973866179e-2, -0.5395239384953e-5};
    double y = x;
    double tmp = x + 5.5;
    tmp -= (x + 0.5) * std::log(tmp);
    double series = 1.000000000190015;
    // y grows before each division, so the six divisors are x + 1 to x + 6.
    for (double c : kCoefficients)
        series += c / ++y;
    return -tmp + std::log(2.5066282746310007 * series / x);
}

// The continued fraction of the incomplete beta function (modified Lentz).
double BetaFraction(double a, double b, double x)
{
    constexpr int kMaxRounds = 100;
    constexpr double kEpsilon = 3e-7;
    constexpr double kTiny = 1e-30;
    const double qab = a + b, qap = a + 1, qam = a - 1;
    double c = 1, d = 1 - qab * x / qap;
    // The method divides by c and d in turn, so a value near zero is replaced by a tiny one to
    // keep the fraction finite.
    if (std::fabs(d) < kTiny) d = kTiny;
    d = 1 / d;
    double h = d;
    for (int m = 1; m <= kMaxRounds; ++m) {
        const int m2 = 2 * m;
        // Each round applies two coefficients of the fraction, the even one here and the odd one
        // below.
        double aa = m * (b - m) * x / ((qam + m2) * (a + m2));
        d = 1 + aa * d;
        if (std::fabs(d) < kTiny) d = kTiny;
        c = 1 + aa / c;
        if (std::fabs(c) < kTiny) c = kTiny;
        d = 1 / d;
        h *= d * c;
        aa = -(a + m) * (qab + m) * x / ((a + m2) * (qap + m2));
        d = 1 + aa * d;
        if (std::fabs(d) < kTiny) d = kTiny;
        c = 1 + aa / c;
        if (std::fabs(c) < kTiny) c = kTiny;
        d = 1 / d;
        const double del = d * c;
        h *= del;
        if (std::fabs(del - 1) < kEpsilon) break;
    }
    return h;
}

} // namespace

double IncompleteBeta(double a, double b, double x)
{
    if (x < 0 || x > 1) return 0;
    // The two ends are handled apart because log(x) or log(1 - x) would be infinite there.
    const double front =
        x == 0 || x == 1
            ? 0.0
            : std::exp(LogGamma(a + b) - LogGamma(a) - LogGamma(b) + a * std::log(x) + b * std::log(1 - x));
    if (x < (a + 1) / (a + b + 2)) return front * BetaFraction(a, b, x) / a;
    return 1 - front * BetaFraction(b, a, 1 - x) / b;
}

double CalcCorrelationThreshold(int n, double alpha)
{
    return IncompleteBeta((n - 3) / 2.0, 0.5, 1 - alpha);
}

BOOL ApplyLogTransform(double* x, int n)
{
    if (!x || n < 1) return FALSE;
    SafeLogValues(x, n, FALSE);
    return TRUE;
}

BOOL ApplyLinearDetrend(double* x, int n)
{
    if (!x || n < 1) return FALSE;
    if (n == 1) return TRUE;
    // Both numbers of the line are taken before the loop, which overwrites x[0] first. {2, 5, 6}
    // has slope 2 and becomes {0, 1, 0}.
    const double a = x[0];
    const double slope = (x[n - 1] - a) / (n - 1);
    for (int i = 0; i < n; ++i)
        x[i] = x[i] - a - slope * i;
    return TRUE;
}

BOOL ApplyDifferenceDetrend(double* x, int n, int k)
{
    if (!x || n < 1) return FALSE;
    if (k < 1 || k >= n) return FALSE;
    // Backwards, so each difference reads the value k places earlier before it is replaced.
    for (int i = n - 1; i >= k; --i)
        x[i] -= x[i - k];
    // These go last because the loop above still reads them as earlier values.
    for (int i = 0; i < k; ++i)
        x[i] = 0;
    return TRUE;
}

BOOL ApplyCentering(double* x, int n)
{
    if (!x || n < 1) return FALSE;
    double mean = 0;
    if (!CalcMean(x, n, &mean)) return FALSE;
    return AddToArray(x, n, -mean);
}

BOOL ApplyDataWindow(double* x, int n)
{
    if (!x || n < 1) return FALSE;
    // With one value c is 0 and the division below would be 0 / 0.
    if (n == 1) return TRUE;
    const double c = (n - 1) / 2.0;
    for (int i = 0; i < n; ++i) {
        // r runs from -1 to 1, so five values get the weights 0, 0.75, 1, 0.75 and 0.
        const double r = (i - c) / c;
        x[i] *= 1.0 - r * r;
    }
    return TRUE;
}

BOOL AddToRange(double* first, double* last, double v)
{
    if (!first) return FALSE;
    for (double* p = first; p < last; ++p)
        *p += v;
    return TRUE;
}

BOOL AddToArray(double* x, int n, double v)
{
    if (n < 0) return FALSE;
    return AddToRange(x, x + n, v);
}
