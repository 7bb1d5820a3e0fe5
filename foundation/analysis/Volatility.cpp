#include "foundation/analysis/Volatility.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "foundation/analysis/IndicatorSupport.h"
#include "foundation/analysis/MathHelpers.h"
#include "foundation/analysis/MovingAverages.h"
#include "foundation/analysis/SeriesStats.h"

using indicator_support::HasHistory;
using indicator_support::kBlock;
using indicator_support::TScratch;

// The window formulas take and return vector lanes inside this file only, so the note that 32-byte
// vectors pass differently without AVX concerns no interface.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace {

constexpr double kBandFloor = 1e-10;
constexpr int kBandDecimals = 4;
constexpr int kMaxPeriod = 500;

// The middle band's running sum over p bars, kept in T, one bar at a time: each step writes the
// sum, which the band loop divides (in double) later, off the chain. The deviation loops advance
// it as they go, so its chain of dependent additions runs beside their work instead of in a pass
// of its own.
template <class T> struct TRunningMean {
    const T* src;
    T* out;
    int t; // the bar the next step adds
    int p;
    int k; // the output the next step writes
    T sum;
    [[gnu::always_inline]] void Step()
    {
        sum += src[t];
        sum -= src[t - p];
        out[k++] = sum;
        ++t;
    }
    void StepTo(int end)
    {
        while (k < end)
            Step();
    }
};

// For the routines without a middle band.
struct TNoRunningMean {
    static constexpr int k = std::numeric_limits<int>::max(); // never behind
    void Step() {}
    void StepTo(int) {}
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
// Chains x W windows from k on: their sums in T lanes, the means and the sums of squared
// deviations in double lanes. The middle band (a local copy, whose fields no store through
// its output pointer can touch, stays in registers) takes the bars of these outputs spread over
// both sweeps, one every other step of the sums and one every step of the deviations, so that its
// chain of additions keeps pace with their work; what remains follows.
template <class T, int Bytes, int Chains, class M>
[[gnu::always_inline]] inline void DeviationChunk(const T* src, int k, int period, double* sd, M& middle,
                                                  int end)
{
    using L = indicator_support::TLanes<double, Bytes>;
    using V = typename L::Vec;
    constexpr int W = L::kWidth;
    typedef T Source __attribute__((vector_size(W * sizeof(T))));
    M local = middle;
    Source sums[Chains] = {};
    const T* p = src + k;
    for (int i = 0; i < period; ++i, ++p) {
        if ((i & 1) == 0 && local.k < end) local.Step();
#pragma GCC unroll 8
        for (int c = 0; c < Chains; ++c) {
            Source x;
            std::memcpy(&x, p + c * W, sizeof x);
            sums[c] = sums[c] + x;
        }
    }
    V m[Chains];
    V a[Chains] = {};
    const V divisor = V{} + static_cast<double>(period);
#pragma GCC unroll 8
    for (int c = 0; c < Chains; ++c)
        m[c] = __builtin_convertvector(sums[c], V) / divisor;
    p = src + k;
    for (int i = 0; i < period; ++i, ++p) {
        if (local.k < end) local.Step();
#pragma GCC unroll 8
        for (int c = 0; c < Chains; ++c) {
            Source x;
            std::memcpy(&x, p + c * W, sizeof x);
            const V d = __builtin_convertvector(x, V) - m[c];
            a[c] = a[c] + d * d;
        }
    }
    local.StepTo(end);
    middle = local;
#pragma GCC unroll 8
    for (int c = 0; c < Chains; ++c)
        L::Store(sd + k + c * W, a[c]);
}

// The sums of squared deviations of count <= kBlock windows of `period` >= 2 values, window k
// being src[k .. k + period - 1]: the sum in T, the mean and the squared deviations in double, each
// window in its own order, as CalcStdDev forms them, with the loops running across windows (six
// chains of lanes, then narrower ones for the rest, the last few one at a time). `middle` is
// advanced to output first + count on the way (its outputs first .. first + count - 1).
template <class T, int Bytes, class M>
[[gnu::always_inline]] inline void SquaredDeviations(const T* src, int count, int period, double* sd,
                                                     M& middle, int first)
{
    constexpr int W = indicator_support::TLanes<double, Bytes>::kWidth;
    int k = 0;
    for (; k + 6 * W <= count; k += 6 * W)
        DeviationChunk<T, Bytes, 6>(src, k, period, sd, middle, first + k + 6 * W);
    for (; k + 2 * W <= count; k += 2 * W)
        DeviationChunk<T, Bytes, 2>(src, k, period, sd, middle, first + k + 2 * W);
    for (; k + W <= count; k += W)
        DeviationChunk<T, Bytes, 1>(src, k, period, sd, middle, first + k + W);
    for (; k < count; ++k) {
        middle.StepTo(first + k + 1);
        T sum = 0;
        for (int i = 0; i < period; ++i)
            sum = sum + src[k + i];
        const double mean = static_cast<double>(sum) / period;
        double a = 0;
        for (int i = 0; i < period; ++i) {
            const double d = src[k + i] - mean;
            a = a + d * d;
        }
        sd[k] = a;
    }
}

// sd[k] = sqrt(sd[k] / (period - 1)) from k on; below, the same two or four at a time: sqrtpd
// rounds as std::sqrt does, and the sums of squares are never negative.
inline void Roots(int k, int count, int period, double* sd)
{
    for (; k < count; ++k)
        sd[k] = std::sqrt(sd[k] / (period - 1));
}

#if ZEVA_INDICATOR_AVX2
// Four values of T in the register type the multiply-add takes.
template <class T> struct TNative;
template <> struct TNative<double> {
    using Type = __m256d;
};
template <> struct TNative<float> {
    using Type = __m128;
};

// Four window sums in T lanes: sum + x rounded once, formed as the multiply-add x * 1 + sum (the
// product is exact) so that it runs on the multiply units while the adders take the deviations.
ZEVA_TARGET_AVX2 [[gnu::always_inline]] inline __m256d ExactAdd(__m256d sum, __m256d x, __m256d one)
{
    return _mm256_fmadd_pd(x, one, sum);
}
ZEVA_TARGET_AVX2 [[gnu::always_inline]] inline __m128 ExactAdd(__m128 sum, __m128 x, __m128 one)
{
    return _mm_fmadd_ps(x, one, sum);
}

// p[0 .. 3] = sqrt(p[0 .. 3] / divisor), as Roots takes them.
ZEVA_TARGET_AVX2 [[gnu::always_inline]] inline void Root(double* p, __m256d divisor)
{
    _mm256_storeu_pd(p, _mm256_sqrt_pd(_mm256_div_pd(_mm256_loadu_pd(p), divisor)));
}

// Sample deviations of the windows in groups of 16 (four vectors of four lanes), pipelined: while
// the squared deviations of one group are summed, the window sums of the next are formed, so that
// the adders and the multiply units share the work. Each window's sum and squared deviations keep
// their own order, as in SquaredDeviations (mean - x is the deviation's negative, whose square is
// the same), so the bits are those. `middle` steps as there. Returns the windows done, a multiple
// of 16; sd receives their deviations.
//
// The deviations read the values from values, src's as they are or already in double.
template <class T, class X, class M>
ZEVA_TARGET_AVX2 int FusedDeviations(const T* src, const X* values, int count, int period, double* sd,
                                     M& middle, int first)
{
    using V = indicator_support::TLanes<double, 32>::Vec;
    constexpr int W = 4;
    constexpr int C = 4;
    constexpr int G = W * C;
    typedef T Source __attribute__((vector_size(W * sizeof(T))));
    using Native = typename TNative<T>::Type;
    const int groups = count / G;
    if (groups == 0) return 0;
    Native one = reinterpret_cast<Native>(Source{} + T(1));
    asm("" : "+x"(one)); // kept opaque, so that the multiply-add by 1 stays one
    auto load = [](const T* p) __attribute__((always_inline))
    {
        Source x;
        std::memcpy(&x, p, sizeof x);
        return reinterpret_cast<Native>(x);
    };
    const V divisor = V{} + static_cast<double>(period);
    const __m256d rootDivisor = _mm256_set1_pd(static_cast<double>(period - 1));
    V m[C];
    {
        Native s[C] = {};
        for (int i = 0; i < period; ++i) {
#pragma GCC unroll 4
            for (int c = 0; c < C; ++c)
                s[c] = ExactAdd(s[c], load(src + i + c * W), one);
        }
#pragma GCC unroll 4
        for (int c = 0; c < C; ++c)
            m[c] = __builtin_convertvector(reinterpret_cast<Source>(s[c]), V) / divisor;
    }
    // The roots of a group's lanes are taken one at a time in the sweeps of the next, so that the
    // divider works beside the other units; sd holds the sums of squares until then.
    int rooted = 0; // the vectors of sd rooted so far
    M local = middle;
    for (int g = 0; g < groups; ++g) {
        const T* x = src + g * G;
        const X* v = values + g * G;
        typedef X Value __attribute__((vector_size(W * sizeof(X))));
        auto value = [v](int at) __attribute__((always_inline))
        {
            Value r;
            std::memcpy(&r, v + at, sizeof r);
            return __builtin_convertvector(r, V);
        };
        const int end = first + (g + 1) * G;
        V a[C] = {};
        if (g + 1 < groups) {
            const T* y = x + G;
            Native s[C] = {};
            for (int i = 0; i < period; ++i) {
                if (local.k < end) local.Step();
                if ((i & 3) == 3 && rooted < g * C) Root(sd + W * rooted++, rootDivisor);
#pragma GCC unroll 4
                for (int c = 0; c < C; ++c) {
                    s[c] = ExactAdd(s[c], load(y + i + c * W), one);
                    const V d = m[c] - value(i + c * W);
                    a[c] = a[c] + d * d;
                }
            }
#pragma GCC unroll 4
            for (int c = 0; c < C; ++c)
                m[c] = __builtin_convertvector(reinterpret_cast<Source>(s[c]), V) / divisor;
        } else {
            for (int i = 0; i < period; ++i) {
                if (local.k < end) local.Step();
                if ((i & 3) == 3 && rooted < g * C) Root(sd + W * rooted++, rootDivisor);
#pragma GCC unroll 4
                for (int c = 0; c < C; ++c) {
                    const V d = m[c] - value(i + c * W);
                    a[c] = a[c] + d * d;
                }
            }
        }
        local.StepTo(end);
        while (rooted < g * C)
            Root(sd + W * rooted++, rootDivisor);
#pragma GCC unroll 4
        for (int c = 0; c < C; ++c)
            indicator_support::TLanes<double, 32>::Store(sd + g * G + c * W, a[c]);
    }
    while (rooted < groups * C)
        Root(sd + W * rooted++, rootDivisor);
    middle = local;
    return groups * G;
}

template <class T, class M>
ZEVA_TARGET_AVX2 void DeviationsAvx2(const T* src, int count, int period, double* sd, M& middle, int first)
{
    int done = 0;
    if constexpr (std::is_same_v<T, float>) {
        // The windows' values in double once, not once for each window they are in.
        constexpr int kMostConverted = kBlock + 512;
        const int span = count + period - 1;
        if (span <= kMostConverted) {
            double values[kMostConverted];
            int i = 0;
            for (; i + 4 <= span; i += 4)
                _mm256_storeu_pd(values + i, _mm256_cvtps_pd(_mm_loadu_ps(src + i)));
            for (; i < span; ++i)
                values[i] = src[i];
            done = FusedDeviations(src, values, count, period, sd, middle, first);
        } else {
            done = FusedDeviations(src, src, count, period, sd, middle, first);
        }
    } else {
        done = FusedDeviations(src, src, count, period, sd, middle, first);
    }
    SquaredDeviations<T, 32>(src + done, count - done, period, sd + done, middle, first + done);
    const __m256d divisor = _mm256_set1_pd(static_cast<double>(period - 1));
    int k = done;
    for (; k + 4 <= count; k += 4)
        _mm256_storeu_pd(sd + k, _mm256_sqrt_pd(_mm256_div_pd(_mm256_loadu_pd(sd + k), divisor)));
    Roots(k, count, period, sd);
}
#endif
#pragma GCC diagnostic pop

// Sample standard deviations of the windows, as SquaredDeviations takes them.
template <class T, class M>
void WindowDeviations(const T* src, int count, int period, double* sd, M& middle, int first)
{
#if ZEVA_INDICATOR_AVX2
    if (indicator_support::HasAvx2()) return DeviationsAvx2(src, count, period, sd, middle, first);
#endif
    SquaredDeviations<T, 16>(src, count, period, sd, middle, first);
    int k = 0;
#if defined(__SSE2__)
    const __m128d divisor = _mm_set1_pd(static_cast<double>(period - 1));
    for (; k + 2 <= count; k += 2)
        _mm_storeu_pd(sd + k, _mm_sqrt_pd(_mm_div_pd(_mm_loadu_pd(sd + k), divisor)));
#endif
    Roots(k, count, period, sd);
}

// The bands of count outputs from their deviations and, in upper, the middle band's running
// sums over p bars: middle = T(sum / p); upper/lower = T(middle +/- width * deviation), the
// deviation 1e-10 where it is 0.
template <class T, int Bytes>
[[gnu::always_inline]] inline void BandsLanes(const double* sd, int count, int p, double width, T* upper,
                                              T* lower)
{
    using D = indicator_support::TLanes<double, Bytes>;
    using V = typename D::Vec;
    constexpr int W = D::kWidth;
    typedef T Source __attribute__((vector_size(W * sizeof(T))));
    const V divisor = V{} + static_cast<double>(p);
    const V widths = V{} + width;
    const V floor = V{} + kBandFloor;
    int k = 0;
    for (; k + W <= count; k += W) {
        const V d = D::Load(sd + k);
        const V deviation = d == 0 ? floor : d;
        Source sum;
        std::memcpy(&sum, upper + k, sizeof sum);
        const Source mid = __builtin_convertvector(__builtin_convertvector(sum, V) / divisor, Source);
        const V middle = __builtin_convertvector(mid, V);
        const Source up = __builtin_convertvector(middle + widths * deviation, Source);
        const Source down = __builtin_convertvector(middle - widths * deviation, Source);
        std::memcpy(upper + k, &up, sizeof up);
        std::memcpy(lower + k, &down, sizeof down);
    }
    for (; k < count; ++k) {
        const double deviation = sd[k] == 0 ? kBandFloor : sd[k];
        const T mid = static_cast<T>(static_cast<double>(upper[k]) / p);
        upper[k] = static_cast<T>(mid + width * deviation);
        lower[k] = static_cast<T>(mid - width * deviation);
    }
}

#if ZEVA_INDICATOR_AVX2
template <class T>
ZEVA_TARGET_AVX2 void BandsAvx2(const double* sd, int count, int p, double width, T* upper, T* lower)
{
    BandsLanes<T, 32>(sd, count, p, width, upper, lower);
}
#endif

template <class T> void Bands(const double* sd, int count, int p, double width, T* upper, T* lower)
{
#if ZEVA_INDICATOR_AVX2
    if (indicator_support::HasAvx2()) return BandsAvx2(sd, count, p, width, upper, lower);
#endif
    BandsLanes<T, 16>(sd, count, p, width, upper, lower);
}

} // namespace

template <class T> BOOL CalcMovingStdDev(const T* src, int n, T* out, int nOut, int period)
{
    if (!ArePointersValid(2, src, out)) return FALSE;
    if (nOut < 1) return n - nOut >= period ? TRUE : FALSE;
    if (!HasHistory(n, nOut, period)) return FALSE;
    const int base = n - nOut;
    if (period < 2) {
        std::fill(out, out + nOut, T(0));
        return TRUE;
    }
    double sd[kBlock];
    for (int k0 = 0; k0 < nOut; k0 += kBlock) {
        const int count = std::min(kBlock, nOut - k0);
        TNoRunningMean none;
        WindowDeviations(src + base + k0 - period, count, period, sd, none, 0);
        for (int k = 0; k < count; ++k)
            out[k0 + k] = static_cast<T>(sd[k]);
    }
    return TRUE;
}

template <class T>
BOOL CalcBollingerBands(const T* src, int n, T* upper, T* lower, int nOut, int period, double width)
{
    if (!ArePointersValid(3, src, upper, lower) || period < 1) return FALSE;
    if (!HasHistory(n, nOut, 2 * period)) return FALSE;
    if (nOut == 0) return TRUE;
    // The middle band's running sum starts a period before the first output, at bar start, over
    // p bars; it steps through the period bars before the first output without writing them.
    const int p = std::min(period, kMaxPeriod);
    const int start = n - nOut - period;
    TRunningMean<T> middle{src, upper, start + 1, p, 0, T(0)};
    for (int i = start - p + 1; i <= start; ++i)
        middle.sum += src[i];
    for (int i = 1; i < period; ++i) {
        middle.sum += src[middle.t];
        middle.sum -= src[middle.t - p];
        ++middle.t;
    }
    const int base = n - nOut;
    double sd[kBlock];
    for (int k0 = 0; k0 < nOut; k0 += kBlock) {
        const int count = std::min(kBlock, nOut - k0);
        if (period < 2) {
            std::fill(sd, sd + count, 0.0);
            middle.StepTo(k0 + count);
        } else {
            WindowDeviations(src + base + k0 - period, count, period, sd, middle, k0);
        }
        Bands(sd, count, p, width, upper + k0, lower + k0);
    }
    return TRUE;
}

template <class T> BOOL CalcPercentOfRange(const T* src, int n, T* out, int nOut, int period, double width)
{
    if (!ArePointersValid(2, src, out) || nOut < 0) return FALSE;
    TScratch<T> upper(nOut);
    TScratch<T> lower(nOut);
    if (!upper.Data() || !lower.Data()) return FALSE;
    if (!CalcBollingerBands(src, n, upper.Data(), lower.Data(), nOut, period, width)) return FALSE;
    const int base = n - nOut;
    for (int k = 0; k < nOut; ++k) {
        const T range = RoundToDecimals(upper[k], kBandDecimals) - RoundToDecimals(lower[k], kBandDecimals);
        out[k] = range == 0 ? T(0) : (src[base + k] - lower[k]) / range;
    }
    return TRUE;
}

template <class T>
BOOL CalcAvgTrueRange(const T* close, const T* low, const T* high, int n, T* out, int nOut, int period)
{
    if (!ArePointersValid(4, close, low, high, out) || nOut < 0 || n - nOut - period < 1) return FALSE;
    const int m = nOut + period;
    const int first = n - m;
    TScratch<T> trueRange(m);
    if (!trueRange.Data()) return FALSE;
    for (int i = 0; i < m; ++i) {
        const int t = first + i;
        const T span = high[t] - low[t];
        const T gapHigh = std::fabs(close[t - 1] - high[t]);
        const T gapLow = std::fabs(close[t - 1] - low[t]);
        trueRange[i] = std::max(std::max(span, gapHigh), gapLow);
    }
    return CalcSimpleMovingAvg(trueRange.Data(), m, out, nOut, period);
}

template <class T>
BOOL CalcMassIndex(const T* low, const T* high, int n, T* out, int nOut, int sumPeriod, int smoothPeriod)
{
    if (!ArePointersValid(3, low, high, out) || !HasHistory(n, nOut, sumPeriod + 2 * smoothPeriod))
        return FALSE;
    if (sumPeriod < 1) return TRUE;
    const int m = nOut + sumPeriod + 2 * smoothPeriod;
    const int nFirst = nOut + sumPeriod + smoothPeriod;
    const int nRatios = nOut + sumPeriod;
    const int first = n - m;
    TScratch<T> span(m);
    TScratch<T> ema1(nFirst);
    TScratch<T> ema2(nRatios);
    TScratch<T> ratio(nRatios);
    if (!span.Data() || !ema1.Data() || !ema2.Data() || !ratio.Data()) return FALSE;
    for (int i = 0; i < m; ++i)
        span[i] = high[first + i] - low[first + i];
    if (!CalcExpMovingAvg(span.Data(), m, ema1.Data(), nFirst, smoothPeriod)) return FALSE;
    if (!CalcExpMovingAvg(ema1.Data(), nFirst, ema2.Data(), nRatios, smoothPeriod)) return FALSE;
    // ema1 reaches smoothPeriod bars further back than ema2; align them on the last nRatios bars.
    for (int i = 0; i < nRatios; ++i) {
        const T divisor = ema2[i];
        ratio[i] = divisor == 0 ? T(0) : ema1[smoothPeriod + i] / divisor;
    }
    // Ratio i belongs to bar n - nRatios + i, so output k sums ratios k .. k + sumPeriod - 1,
    // the window that ends one bar before its own.
    for (int k = 0; k < nOut; ++k) {
        T sum = 0;
        for (int i = k; i < k + sumPeriod; ++i)
            sum += ratio[i];
        out[k] = sum;
    }
    return TRUE;
}

template <class T>
BOOL CalcChaikinVolatility(const T* low, const T* high, int n, T* out, int nOut, int smoothPeriod, int lag)
{
    if (!ArePointersValid(3, low, high, out) || nOut < 0 || lag < 0 || n - smoothPeriod - lag < nOut)
        return FALSE;
    const int m = nOut + smoothPeriod + lag;
    const int nAvg = nOut + lag;
    const int first = n - m;
    TScratch<T> span(m);
    TScratch<T> avg(nAvg);
    if (!span.Data() || !avg.Data()) return FALSE;
    for (int i = 0; i < m; ++i)
        span[i] = high[first + i] - low[first + i];
    if (!CalcExpMovingAvg(span.Data(), m, avg.Data(), nAvg, smoothPeriod)) return FALSE;
    for (int k = 0; k < nOut; ++k) {
        const T before = avg[k];
        const T now = avg[k + lag];
        out[k] = before == 0 ? T(0) : (now - before) / before * T(100);
    }
    return TRUE;
}

template <class T>
BOOL CalcMoneyFlowIndex(const T* high, const T* low, const T* close, const T* volume, int n, T* out, int nOut,
                        int period, BOOL ratioOnly)
{
    if (!ArePointersValid(5, high, low, close, volume, out) || !HasHistory(n, nOut, period)) return FALSE;
    if (nOut == 0) return TRUE;
    const int base = n - nOut;
    auto flow = [&](int j) { return (high[j] + low[j] + close[j]) / T(3) * volume[j]; };
    // Every bar the windows cover, once, as a positive and a negative flow, one of them 0 (which
    // leaves a window's sum as it was).
    const int width = std::max(period, 0);
    const int first = base - width + 1;
    const int bars = nOut + width - 1;
    TScratch<T> flows(bars + 1);
    TScratch<T> positive(bars);
    TScratch<T> negative(bars);
    if (!flows.Data() || !positive.Data() || !negative.Data()) return FALSE;
    using L = indicator_support::TLanes<T>;
    using V = typename L::Vec;
    if (bars > 0) {
        // flows[i] is the flow of bar first - 1 + i.
        const int from = first - 1;
        int i = 0;
        for (; i + L::kWidth <= bars + 1; i += L::kWidth) {
            const V three = V{} + T(3);
            const V typical =
                (L::Load(high + from + i) + L::Load(low + from + i) + L::Load(close + from + i)) / three;
            L::Store(flows.Data() + i, typical * L::Load(volume + from + i));
        }
        for (; i < bars + 1; ++i)
            flows[i] = flow(from + i);
        i = 0;
        for (; i + L::kWidth <= bars; i += L::kWidth) {
            const V before = L::Load(flows.Data() + i);
            const V mf = L::Load(flows.Data() + i + 1);
            const V zero = {};
            L::Store(positive.Data() + i, before < mf ? mf : zero);
            L::Store(negative.Data() + i, before < mf ? zero : mf);
        }
        for (; i < bars; ++i) {
            const T mf = flows[i + 1];
            const bool rose = flows[i] < mf;
            positive[i] = rose ? mf : T(0);
            negative[i] = rose ? T(0) : mf;
        }
    }
    // Divided before the test (a zero divisor's quotient is dropped), lane by lane.
    auto ratio = [](const auto& positives, const auto& negatives) __attribute__((always_inline))
    {
        using V = std::remove_cvref_t<decltype(positives)>;
        const V quotient = positives / negatives;
        return negatives == 0 ? V{} : quotient;
    };
    if (ratioOnly == 1)
        indicator_support::PairedWindows(positive.Data(), negative.Data(), nOut, width, out, ratio);
    else
        indicator_support::PairedWindows(
            positive.Data(), negative.Data(), nOut, width,
            out, [ratio](const auto& positives, const auto& negatives) __attribute__((always_inline)) {
                using V = std::remove_cvref_t<decltype(positives)>;
                return V{} + T(100) - T(100) / (T(1) + ratio(positives, negatives));
            });
    return TRUE;
}

template <class T>
BOOL CalcPriceVolumeTrend(const T* close, const T* volume, int n, T* out, int nOut, T start)
{
    if (!ArePointersValid(3, close, volume, out) || !HasHistory(n, nOut, nOut == 1 ? 1 : 0)) return FALSE;
    const int base = n - nOut;
    auto contribution = [&](int t) {
        const T before = close[t - 1];
        return before == 0 ? T(0) : (close[t] - before) / before * volume[t];
    };
    if (nOut == 1) {
        out[0] = start + contribution(base);
        return TRUE;
    }
    if (nOut < 1) return TRUE;
    out[0] = start;
    for (int k = 1; k < nOut; ++k)
        out[k] = out[k - 1] + contribution(base + k);
    return TRUE;
}

template <class T>
BOOL CalcAccumDist(const T* close, const T* low, const T* high, const T* volume, int n, T* out, int nOut,
                   T seed)
{
    if (!ArePointersValid(5, close, low, high, volume, out) || !HasHistory(n, nOut, 1)) return FALSE;
    const int base = n - nOut;
    // Volume that is not positive has no logarithm: such a bar counts as one without volume.
    auto value = [&](int t, T previous) {
        if (high[t] == low[t] || !(volume[t] > 0)) return previous;
        const double ln = std::log(static_cast<double>(volume[t]));
        return static_cast<T>(ln * static_cast<double>((close[t] - low[t]) - (high[t] - close[t])) /
                              static_cast<double>(high[t] - low[t]));
    };
    if (nOut == 1) {
        out[0] = value(base, seed);
        return TRUE;
    }
    if (nOut < 1) return TRUE;
    out[0] = seed;
    for (int k = 1; k < nOut; ++k)
        out[k] = value(base + k, out[k - 1]);
    return TRUE;
}

template <class T>
BOOL CalcAccumDistLine(const T* close, const T* low, const T* high, const T* volume, int n, T* out, int nOut,
                       T start)
{
    if (!ArePointersValid(5, close, low, high, volume, out) || nOut < 1 || nOut > n - 1) return FALSE;
    const int base = n - nOut;
    auto part = [&](int t) {
        if (high[t] == low[t] || volume[t] == 0) return 0.0;
        return static_cast<double>(volume[t]) * static_cast<double>((close[t] - low[t]) - (high[t] - close[t])) /
               static_cast<double>(high[t] - low[t]);
    };
    if (nOut == 1) {
        out[0] = static_cast<T>(static_cast<double>(start) + part(base));
        return TRUE;
    }
    out[0] = start;
    for (int k = 1; k < nOut; ++k)
        out[k] = static_cast<T>(static_cast<double>(out[k - 1]) + part(base + k));
    return TRUE;
}

#define ZEVA_INSTANTIATE_BOTH(T)                                                                             \
    template BOOL CalcAccumDistLine<T>(const T*, const T*, const T*, const T*, int, T*, int, T); \
    template BOOL CalcAccumDist<T>(const T*, const T*, const T*, const T*, int, T*, int, T);                 \
    template BOOL CalcMovingStdDev<T>(const T*, int, T*, int, int);                                          \
    template BOOL CalcBollingerBands<T>(const T*, int, T*, T*, int, int, double);                            \
    template BOOL CalcPercentOfRange<T>(const T*, int, T*, int, int, double);                                \
    template BOOL CalcPriceVolumeTrend<T>(const T*, const T*, int, T*, int, T);                              \
    template BOOL CalcAvgTrueRange<T>(const T*, const T*, const T*, int, T*, int, int);                      \
    template BOOL CalcMassIndex<T>(const T*, const T*, int, T*, int, int, int);                              \
    template BOOL CalcChaikinVolatility<T>(const T*, const T*, int, T*, int, int, int);                      \
    template BOOL CalcMoneyFlowIndex<T>(const T*, const T*, const T*, const T*, int, T*, int, int, BOOL);
ZEVA_INSTANTIATE_BOTH(float)
ZEVA_INSTANTIATE_BOTH(double)
#undef ZEVA_INSTANTIATE_BOTH
