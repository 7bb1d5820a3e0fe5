#include "foundation/analysis/MovingAverages.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <vector>

#include "foundation/analysis/IndicatorSupport.h"
#include "foundation/analysis/SeriesStats.h"

using indicator_support::HasHistory;
using indicator_support::kBlock;
using indicator_support::MakeTemp;
using indicator_support::TScratch;

// The window formulas take and return vector lanes inside this file only, so the note that 32-byte
// vectors pass differently without AVX concerns no interface.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace {

constexpr int kMaxPeriod = 500;

int ClampPeriod(int period)
{
    return std::clamp(period, 1, kMaxPeriod);
}

// The exponential average of one series, bar by bar, with its simple average's running sum kept
// alongside: First() gives output 0, each Next() the following one. The arithmetic is the
// routines' own (the sum in T, the average and the blend in double), so the values are theirs.
template <class T> class TExpStream {
public:
    // p is already clamped; the history was checked by the caller.
    TExpStream(const T* src, int n, int nOut, int p)
        : m_src(src), m_t(n - nOut), m_p(p), m_alpha(2.0 / (p + 1))
    {
    }
    T First()
    {
        for (int i = m_t - m_p + 1; i <= m_t; ++i)
            m_sum += m_src[i];
        m_average = static_cast<T>(static_cast<double>(m_sum) / m_p);
        return m_average;
    }
    T Next()
    {
        const int t = ++m_t;
        const T out = static_cast<T>(m_average * (1.0 - m_alpha) + m_src[t] * m_alpha);
        m_sum += m_src[t];
        m_sum -= m_src[t - m_p];
        m_average = static_cast<T>(static_cast<double>(m_sum) / m_p);
        return out;
    }

private:
    const T* m_src;
    int m_t;
    int m_p;
    double m_alpha;
    T m_sum = 0;
    T m_average = 0;
};

// The conditions under which the exponential average of nOut outputs can be formed.
bool ExpAvgFits(int n, int nOut, int period)
{
    return HasHistory(n, nOut, ClampPeriod(period));
}

bool MacdLineFits(int n, int nOut, int fastPeriod, int slowPeriod)
{
    return HasHistory(n, nOut, fastPeriod) && ExpAvgFits(n, nOut, fastPeriod) && ExpAvgFits(n, nOut, slowPeriod);
}

// The MACD line of nOut outputs: the difference of the two exponential averages, side by side.
template <class T> void MacdLine(const T* src, int n, T* out, int nOut, int fastPeriod, int slowPeriod)
{
    if (nOut == 0) return;
    TExpStream<T> fast(src, n, nOut, ClampPeriod(fastPeriod));
    TExpStream<T> slow(src, n, nOut, ClampPeriod(slowPeriod));
    out[0] = fast.First() - slow.First();
    for (int k = 1; k < nOut; ++k)
        out[k] = fast.Next() - slow.Next();
}

// Two or three exponential averages' outputs k .. k + count - 1 formed in one pass and combined:
// out[i] = (a - b) - c, or a - b without c, each as TExpBlock::Blend forms it from its averages
// (avg[1 .. count] filled; avg[0] is set to the one before the block).
template <class T, int Bytes, bool Three>
[[gnu::always_inline]] inline void
BlendCombined(indicator_support::TExpBlock<T>& a, T* avgA, indicator_support::TExpBlock<T>& b, T* avgB,
              indicator_support::TExpBlock<T>* c, T* avgC, int k, int count, T* out)
{
    using D = indicator_support::TLanes<double, Bytes>;
    using V = typename D::Vec;
    constexpr int W = D::kWidth;
    typedef T Source __attribute__((vector_size(W * sizeof(T))));
    avgA[0] = a.average;
    avgB[0] = b.average;
    const T* xa = a.src + a.base + k;
    const T* xb = b.src + b.base + k;
    const T* xc = nullptr;
    double keepC = 0, alphaC = 0;
    if constexpr (Three) {
        avgC[0] = c->average;
        xc = c->src + c->base + k;
        keepC = c->keep;
        alphaC = c->alpha;
    }
    auto blend = [](const T* avg, const T* x, const V& keep, const V& alpha) __attribute__((always_inline))
    {
        Source p, q;
        std::memcpy(&p, avg, sizeof p);
        std::memcpy(&q, x, sizeof q);
        return __builtin_convertvector(
            __builtin_convertvector(p, V) * keep + __builtin_convertvector(q, V) * alpha, Source);
    };
    const V ka = V{} + a.keep, aa = V{} + a.alpha, kb = V{} + b.keep, ab = V{} + b.alpha;
    const V kc = V{} + keepC, ac = V{} + alphaC;
    int i = 0;
    for (; i + W <= count; i += W) {
        Source r = blend(avgA + i, xa + i, ka, aa) - blend(avgB + i, xb + i, kb, ab);
        if constexpr (Three) r = r - blend(avgC + i, xc + i, kc, ac);
        std::memcpy(out + i, &r, sizeof r);
    }
    for (; i < count; ++i) {
        T r = static_cast<T>(avgA[i] * a.keep + xa[i] * a.alpha) -
              static_cast<T>(avgB[i] * b.keep + xb[i] * b.alpha);
        if constexpr (Three) r = r - static_cast<T>(avgC[i] * keepC + xc[i] * alphaC);
        out[i] = r;
    }
    a.average = avgA[count];
    b.average = avgB[count];
    if constexpr (Three) c->average = avgC[count];
}

// The MACD histogram of nOut >= 1 outputs (periods clamped; signalPeriod is the caller's, pg its
// clamp): the MACD line over nLine = nOut + signalPeriod bars feeds the signal line's average,
// and the line of the nOut outputs is formed again, its running sums starting at its own window.
// Five recursions: the running sums of a block's outputs and those of the long line one block
// ahead are stepped in one loop, in locals, so their chains run side by side; the divisions and
// blends, which no chain waits for, then go a block at a time in vector lanes.
template <class T, int Bytes>
[[gnu::always_inline]] inline void MacdHistogram(const T* src, int n, T* out, int nOut, int pf, int ps,
                                                 int signalPeriod, int pg, T* line)
{
    using indicator_support::TExpBlock;
    const int nLine = nOut + signalPeriod;
    TExpBlock<T> fastLong(src, n, nLine, pf), slowLong(src, n, nLine, ps);
    T sumsA[kBlock], sumsB[kBlock], sumsC[kBlock], sumsD[kBlock], sumsE[kBlock];
    T averages[kBlock + 1], f[kBlock], s[kBlock];
    line[0] = fastLong.First() - slowLong.First();
    int made = 1; // line entries formed so far
    // The long line's entries made .. made + count - 1 from the sums in sumsD and sumsE.
    auto formLong = [&](int count) {
        fastLong.template Form<Bytes>(sumsD, made, count, averages, f);
        slowLong.template Form<Bytes>(sumsE, made, count, averages, s);
        for (int i = 0; i < count; ++i)
            line[made + i] = f[i] - s[i];
        made += count;
    };
    // One step of a running sum kept in a local: the bar t in, the bar t - p out.
    auto advance = [](T& sum, const T* x, int t, int p) __attribute__((always_inline)) {
        sum += x[t];
        sum -= x[t - p];
        return sum;
    };
    // The long line's running sums for the i-th entry after `made`, in the caller's locals.
    auto longStep = [&](int i, T& a, T& b) {
        const int t = fastLong.base + made + i;
        sumsD[i] = advance(a, src, t, pf);
        sumsE[i] = advance(b, src, t, ps);
    };
    auto stepLong = [&](int from, int to) {
        T a = fastLong.sum, b = slowLong.sum;
        for (int i = from; i < to; ++i)
            longStep(i, a, b);
        fastLong.sum = a;
        slowLong.sum = b;
    };
    // The signal's first output reads entries 0 .. signalPeriod, its first block up to
    // signalPeriod + count.
    const int target = signalPeriod + 1 + std::min(kBlock, nOut - 1);
    while (made < target) { // formLong moves made on
        const int count = std::min(kBlock, target - made);
        stepLong(0, count);
        formLong(count);
    }
    TExpBlock<T> fast(src, n, nOut, pf), slow(src, n, nOut, ps), signal(line, nLine, nOut, pg);
    out[0] = (fast.First() - slow.First()) - signal.First();
    // Each stream's averages of the block (entry 0 the one before it), divided while the running
    // sums of later entries are stepped, so that the divider works beside the chains.
    T avgA[kBlock + 1], avgB[kBlock + 1], avgC[kBlock + 1], avgD[kBlock + 1], avgE[kBlock + 1];
    constexpr int W = indicator_support::TLanes<double, Bytes>::kWidth;
    using indicator_support::AveragesLanes;
    for (int k = 1; k < nOut;) {
        const int count = std::min(kBlock, nOut - k);
        const int ahead = std::min(kBlock, nLine - made);
        const int both = std::min(count, ahead);
        T a = fast.sum, b = slow.sum, c = signal.sum;
        auto stepShort = [&](int i) {
            const int t = fast.base + k + i;
            sumsA[i] = advance(a, src, t, pf);
            sumsB[i] = advance(b, src, t, ps);
            sumsC[i] = advance(c, line, signal.base + k + i, pg);
        };
        int divided = 0; // entries of all five streams whose averages are formed
        {
            T d = fastLong.sum, e = slowLong.sum;
            for (int i = 0; i < both; ++i) {
                stepShort(i);
                longStep(i, d, e);
                // The lanes of the group two before the last one stepped, whose sums have left the
                // store queue by now.
                if ((i & (W - 1)) == W - 1 && i >= 3 * W - 1) {
                    const int j = i + 1 - 3 * W;
                    AveragesLanes<T, Bytes>(sumsA + j, W, pf, avgA + 1 + j);
                    AveragesLanes<T, Bytes>(sumsB + j, W, ps, avgB + 1 + j);
                    AveragesLanes<T, Bytes>(sumsC + j, W, pg, avgC + 1 + j);
                    AveragesLanes<T, Bytes>(sumsD + j, W, pf, avgD + 1 + j);
                    AveragesLanes<T, Bytes>(sumsE + j, W, ps, avgE + 1 + j);
                    divided = j + W;
                }
            }
            fastLong.sum = d;
            slowLong.sum = e;
        }
        for (int i = both; i < count; ++i)
            stepShort(i);
        fast.sum = a;
        slow.sum = b;
        signal.sum = c;
        stepLong(both, ahead);
        AveragesLanes<T, Bytes>(sumsA + divided, count - divided, pf, avgA + 1 + divided);
        AveragesLanes<T, Bytes>(sumsB + divided, count - divided, ps, avgB + 1 + divided);
        AveragesLanes<T, Bytes>(sumsC + divided, count - divided, pg, avgC + 1 + divided);
        BlendCombined<T, Bytes, true>(fast, avgA, slow, avgB, &signal, avgC, k, count, out + k);
        if (ahead > 0) {
            AveragesLanes<T, Bytes>(sumsD + divided, ahead - divided, pf, avgD + 1 + divided);
            AveragesLanes<T, Bytes>(sumsE + divided, ahead - divided, ps, avgE + 1 + divided);
            BlendCombined<T, Bytes, false>(fastLong, avgD, slowLong, avgE, nullptr, nullptr, made, ahead,
                                           line + made);
            made += ahead;
        }
        k += count;
    }
}

#if ZEVA_INDICATOR_AVX2
template <class T>
ZEVA_TARGET_AVX2 void MacdHistogramAvx2(const T* src, int n, T* out, int nOut, int pf, int ps, int signalPeriod,
                                        int pg, T* line)
{
    MacdHistogram<T, 32>(src, n, out, nOut, pf, ps, signalPeriod, pg, line);
}
#endif

} // namespace

template <class T> BOOL CalcSimpleMovingAvg(const T* src, int n, T* out, int nOut, int period)
{
    if (!ArePointersValid(2, src, out)) return FALSE;
    const int p = ClampPeriod(period);
    if (!HasHistory(n, nOut, p - 1)) return FALSE;
    indicator_support::RunningAverages(src, n, nOut, p, 0, out);
    return TRUE;
}

template <class T> BOOL CalcExpMovingAvg(const T* src, int n, T* out, int nOut, int period)
{
    if (!ArePointersValid(2, src, out)) return FALSE;
    if (!ExpAvgFits(n, nOut, period)) return FALSE;
    if (nOut == 0) return TRUE;
    TExpStream<T> stream(src, n, nOut, ClampPeriod(period));
    out[0] = stream.First();
    for (int k = 1; k < nOut; ++k)
        out[k] = stream.Next();
    return TRUE;
}

template <class T> BOOL CalcRateOfChange(const T* src, int n, T* out, int nOut, int lag)
{
    if (!ArePointersValid(2, src, out) || lag < 0 || !HasHistory(n, nOut, lag)) return FALSE;
    const int base = n - nOut;
    for (int k = 0; k < nOut; ++k) {
        const int t = base + k;
        const T before = src[t - lag];
        out[k] = before == 0 ? T(0) : (src[t] - before) / before;
    }
    return TRUE;
}

template <class T> BOOL CalcRSI(const T* src, int n, T* out, int nOut, int period)
{
    if (!ArePointersValid(2, src, out)) return FALSE;
    const int p = period <= 1 ? 1 : period;
    if (!HasHistory(n, nOut, p == 1 ? 2 : p + 1)) return FALSE;
    if (nOut == 0) return TRUE;
    const int base = n - nOut;
    // The rise and the fall of every bar the windows cover, once; a bar that did not rise
    // (or fall) adds 0, which leaves a window's sum as it was.
    const int first = base - p + 1;
    const int bars = nOut + p - 1;
    TScratch<T> rise(bars);
    TScratch<T> fall(bars);
    if (!rise.Data() || !fall.Data()) return FALSE;
    using L = indicator_support::TLanes<T>;
    using V = typename L::Vec;
    int i = 0;
    for (; i + L::kWidth <= bars; i += L::kWidth) {
        const V now = L::Load(src + first + i);
        const V before = L::Load(src + first + i - 1);
        const V zero = {};
        L::Store(rise.Data() + i, now > before ? now - before : zero);
        L::Store(fall.Data() + i, before > now ? before - now : zero);
    }
    for (; i < bars; ++i) {
        const T now = src[first + i];
        const T before = src[first + i - 1];
        rise[i] = now > before ? now - before : T(0);
        fall[i] = before > now ? before - now : T(0);
    }
    const T floor = static_cast<T>(1e-10);
    const T periodT = static_cast<T>(p);
    indicator_support::PairedWindows(
        rise.Data(), fall.Data(), nOut, p, out, [floor, periodT](const auto& rises, const auto& falls) __attribute__((always_inline)) {
            using V = std::remove_cvref_t<decltype(rises)>;
            const V up = rises == 0 ? V{} + floor : rises;
            const V down = falls == 0 ? V{} + floor : falls;
            const V rs = (up / periodT) / (down / periodT);
            return V{} + T(100) - T(100) / (rs + T(1));
        });
    return TRUE;
}

template <class T> BOOL CalcMACDLine(const T* src, int n, T* out, int nOut, int fastPeriod, int slowPeriod)
{
    if (!ArePointersValid(2, src, out) || !MacdLineFits(n, nOut, fastPeriod, slowPeriod)) return FALSE;
    MacdLine(src, n, out, nOut, fastPeriod, slowPeriod);
    return TRUE;
}

template <class T>
BOOL CalcMACDHistogram(const T* src, int n, T* out, int nOut, int fastPeriod, int slowPeriod,
                       int signalPeriod)
{
    if (!ArePointersValid(2, src, out)) return FALSE;
    if (!HasHistory(n, nOut, fastPeriod) || !HasHistory(n, nOut, signalPeriod)) return FALSE;
    const int nLine = nOut + signalPeriod;
    if (!MacdLineFits(n, nLine, fastPeriod, slowPeriod) || !MacdLineFits(n, nOut, fastPeriod, slowPeriod) ||
        !ExpAvgFits(nLine, nOut, signalPeriod))
        return FALSE;
    if (nOut == 0) return TRUE;
    TScratch<T> longLine(nLine);
    if (!longLine.Data()) return FALSE;
#if ZEVA_INDICATOR_AVX2
    if (indicator_support::HasAvx2()) {
        MacdHistogramAvx2(src, n, out, nOut, ClampPeriod(fastPeriod), ClampPeriod(slowPeriod), signalPeriod,
                          ClampPeriod(signalPeriod), longLine.Data());
        return TRUE;
    }
#endif
    MacdHistogram<T, 16>(src, n, out, nOut, ClampPeriod(fastPeriod), ClampPeriod(slowPeriod), signalPeriod,
                         ClampPeriod(signalPeriod), longLine.Data());
    return TRUE;
}

namespace {

// %K of the nOut newest bars, the window's lowest low and highest high carried from bar to bar
// and sought again only when the bar that held one leaves the window. The extremes are those a
// scan of each window finds, so the values are the same.
template <class T>
void StochasticK(const T* close, const T* low, const T* high, int n, T* out, int nOut, int period)
{
    const int base = n - nOut;
    int lowAt = -1;
    int highAt = -1;
    T lowest = 0;
    T highest = 0;
    for (int k = 0; k < nOut; ++k) {
        const int t = base + k;
        const int from = t - period + 1;
        if (lowAt < from) {
            lowAt = from;
            for (int j = from + 1; j <= t; ++j)
                if (low[j] < low[lowAt]) lowAt = j;
            lowest = low[lowAt];
        } else if (low[t] < lowest) {
            lowAt = t;
            lowest = low[t];
        }
        if (highAt < from) {
            highAt = from;
            for (int j = from + 1; j <= t; ++j)
                if (high[j] > high[highAt]) highAt = j;
            highest = high[highAt];
        } else if (high[t] > highest) {
            highAt = t;
            highest = high[t];
        }
        out[k] = highest == lowest ? T(0) : (close[t] - lowest) / (highest - lowest) * T(100);
    }
}

} // namespace

template <class T>
BOOL CalcStochasticK(const T* close, const T* low, const T* high, int n, T* out, int nOut, int period)
{
    if (!ArePointersValid(4, close, low, high, out) || period < 1 || n - period < nOut) return FALSE;
    if (nOut < 1) return TRUE;
    StochasticK(close, low, high, n, out, nOut, period);
    return TRUE;
}

template <class T>
BOOL CalcStochasticD(const T* close, const T* low, const T* high, int n, T* out, int nOut, int kPeriod,
                     int dPeriod)
{
    if (!ArePointersValid(4, close, low, high, out) || n - kPeriod - dPeriod < nOut) return FALSE;
    const int nK = nOut + dPeriod;
    if (nK < 0) return FALSE;
    TScratch<T> percentK(nK);
    if (!percentK.Data()) return FALSE;
    if (!CalcStochasticK(close, low, high, n, percentK.Data(), nK, kPeriod)) return FALSE;
    return CalcSimpleMovingAvg(percentK.Data(), nK, out, nOut, dPeriod);
}

template <class T>
BOOL CalcStochasticOsc(const T* close, const T* low, const T* high, int n, T* out, int nOut, int kPeriod,
                       int dPeriod)
{
    if (!ArePointersValid(4, close, low, high, out) || nOut < 0 || n - kPeriod - dPeriod < nOut) return FALSE;
    // %K of the last nOut bars is the tail of the %K that %D averages: formed once.
    const int nK = nOut + dPeriod;
    if (nK < 0 || kPeriod < 1) return FALSE;
    TScratch<T> percentK(nK);
    if (!percentK.Data()) return FALSE;
    if (nK >= 1) StochasticK(close, low, high, n, percentK.Data(), nK, kPeriod);
    if (!CalcSimpleMovingAvg(percentK.Data(), nK, out, nOut, dPeriod)) return FALSE;
    for (int k = 0; k < nOut; ++k)
        out[k] = percentK[dPeriod + k] - out[k];
    return TRUE;
}

template <class T>
BOOL CalcAroonOscillator(const T* src, int n, T* out, int nOut, int period, T* pBarsSinceHigh,
                         T* pBarsSinceLow)
{
    if (!ArePointersValid(2, src, out)) return FALSE;
    const int p = period < 2 ? 1 : period;
    if (nOut < 0 || n - p < nOut) return FALSE;
    const int base = n - nOut;
    for (int k = 0; k < nOut; ++k) {
        const int t = base + k;
        T highest = src[t];
        T lowest = src[t];
        int sinceHigh = 0;
        int sinceLow = 0;
        for (int i = 1; i < p; ++i) {
            const T v = src[t - i];
            if (v > highest) {
                highest = v;
                sinceHigh = i;
            }
            if (v < lowest) {
                lowest = v;
                sinceLow = i;
            }
        }
        const T highFigure = static_cast<T>(static_cast<double>(sinceHigh) / p * 100);
        const T lowFigure = static_cast<T>(static_cast<double>(sinceLow) / p * 100);
        if (pBarsSinceHigh) pBarsSinceHigh[k] = highFigure;
        if (pBarsSinceLow) pBarsSinceLow[k] = lowFigure;
        out[k] = lowFigure - highFigure;
    }
    return TRUE;
}

template <class T>
BOOL CalcDirectionalMovement(const T* close, const T* low, const T* high, int n, T* out, int nOut, int period,
                             T* pDX, T* pPlusDI, T* pMinusDI)
{
    if (!ArePointersValid(4, close, low, high, out) || nOut < 0 || n - period - 2 < nOut) return FALSE;
    // The m bars that end at the last bar; the first of them reads the bar before it.
    const int m = nOut + period + 1;
    const int first = n - m;
    TScratch<T> upMove(m);
    TScratch<T> lowMove(m);
    TScratch<T> trueRange(m);
    if (!upMove.Data() || !lowMove.Data() || !trueRange.Data()) return FALSE;
    for (int i = 0; i < m; ++i) {
        const int t = first + i;
        T up = high[t] - high[t - 1];
        T down = low[t] - low[t - 1];
        const T span = high[t] - low[t];
        const T gapHigh = std::fabs(high[t] - close[t - 1]);
        const T gapLow = std::fabs(low[t] - close[t - 1]);
        if (up < 0 && down > 0) {
            up = 0;
            down = 0;
        } else if (down > up) {
            up = 0;
        } else if (down < up) {
            down = 0;
        }
        upMove[i] = up;
        lowMove[i] = down;
        trueRange[i] = std::max(std::max(span, gapHigh), gapLow);
    }
    TScratch<T> plus(nOut);
    TScratch<T> minus(nOut);
    TScratch<T> range(nOut);
    if (!plus.Data() || !minus.Data() || !range.Data()) return FALSE;
    if (!CalcExpMovingAvg(upMove.Data(), m, plus.Data(), nOut, period) ||
        !CalcExpMovingAvg(lowMove.Data(), m, minus.Data(), nOut, period) ||
        !CalcExpMovingAvg(trueRange.Data(), m, range.Data(), nOut, period))
        return FALSE;
    for (int k = 0; k < nOut; ++k) {
        const T r = range[k];
        const T plusDI = r == 0 ? T(0) : plus[k] / r;
        const T minusDI = r == 0 ? T(0) : minus[k] / r;
        const T sum = plusDI + minusDI;
        out[k] = plusDI - minusDI;
        if (pDX) pDX[k] = sum == 0 ? T(0) : std::fabs(plusDI - minusDI) / sum * T(100);
        if (pPlusDI) pPlusDI[k] = plusDI;
        if (pMinusDI) pMinusDI[k] = minusDI;
    }
    return TRUE;
}

template <class T> BOOL CalcDetrendedPriceOsc(const T* close, int n, T* out, int nOut, int period)
{
    if (!ArePointersValid(2, close, out) || period < 1 || !HasHistory(n, nOut, period)) return FALSE;
    if (nOut == 0) return TRUE;
    // The average for output k ends half a period before its bar, so the averages reach back
    // half a period further than the outputs.
    const int half = period / 2;
    TScratch<T> average(nOut + half);
    if (!average.Data() || !CalcSimpleMovingAvg(close, n, average.Data(), nOut + half, period)) return FALSE;
    const int base = n - nOut;
    for (int k = 0; k < nOut; ++k)
        out[k] = close[base + k] - average[k];
    return TRUE;
}

namespace {
constexpr int kMaxVariablePeriod = 200;
constexpr int kMaxCentredPeriod = 499;
// The variable average's reference filter value lies this many bars before its first output.
constexpr int kVariableReferenceLag = 12;
} // namespace

template <class T> BOOL CalcWeightedMovingAvg(const T* src, int n, T* out, int nOut, int period)
{
    if (!ArePointersValid(2, src, out)) return FALSE;
    const int p = ClampPeriod(period);
    if (!HasHistory(n, nOut, p)) return FALSE;
    const double divisor = p * (p + 1) / 2.0;
    const int base = n - nOut;
    for (int k = 0; k < nOut; ++k) {
        double sum = 0;
        for (int i = 0; i < p; ++i)
            sum += static_cast<double>(p - i) * static_cast<double>(src[base + k - i]);
        out[k] = static_cast<T>(sum / divisor);
    }
    return TRUE;
}

template <class T> BOOL CalcTriangularMovingAvg(const T* src, int n, T* out, int nOut, int period)
{
    if (!ArePointersValid(2, src, out)) return FALSE;
    const int p = ClampPeriod(period);
    if (!HasHistory(n, nOut, p + 2)) return FALSE;
    const int h = (p + 2) / 2;
    std::vector<T> first;
    if (!MakeTemp(first, nOut + h) || !CalcSimpleMovingAvg(src, n, first.data(), nOut + h, h)) return FALSE;
    return CalcSimpleMovingAvg(first.data(), nOut + h, out, nOut, h);
}

template <class T> BOOL CalcVerticalHorizontalFilter(const T* src, int n, T* out, int nOut, int period)
{
    if (!ArePointersValid(2, src, out) || period < 1 || !HasHistory(n, nOut, period + 1)) return FALSE;
    const int base = n - nOut;
    for (int k = 0; k < nOut; ++k) {
        const int t = base + k;
        T hi = src[t];
        T lo = src[t];
        T changes = 0;
        for (int i = 0; i < period; ++i) {
            hi = std::max(hi, src[t - i]);
            lo = std::min(lo, src[t - i]);
            changes += static_cast<T>(
                std::fabs(static_cast<double>(src[t - i]) - static_cast<double>(src[t - i - 1])));
        }
        if (changes == 0)
            out[k] = k == 0 ? T(0) : out[k - 1];
        else
            out[k] = static_cast<T>(std::fabs(static_cast<double>(hi) - lo) / changes);
    }
    return TRUE;
}

template <class T> BOOL CalcVariableMovingAvg(const T* src, int n, T* out, int nOut, int period)
{
    if (!ArePointersValid(2, src, out)) return FALSE;
    const int p = std::clamp(period, 1, kMaxVariablePeriod);
    if (!HasHistory(n, nOut, p + kVariableReferenceLag)) return FALSE;
    if (nOut == 0) return TRUE;
    std::vector<T> filter;
    const int nFilter = nOut + kVariableReferenceLag;
    if (!MakeTemp(filter, nFilter) || !CalcVerticalHorizontalFilter(src, n, filter.data(), nFilter, p))
        return FALSE;
    const double alpha = 2.0 / (p + 1);
    const T reference = filter[0];
    const int base = n - nOut;
    out[0] = src[base];
    for (int k = 1; k < nOut; ++k) {
        const double factor =
            reference == 0 ? alpha
                           : alpha * (filter[static_cast<size_t>(kVariableReferenceLag + k)] / reference);
        out[k] = static_cast<T>(factor * src[base + k] + (1 - factor) * out[k - 1]);
    }
    return TRUE;
}

template <class T> BOOL CalcCenteredMovingAvg(const T* src, int n, T* out, int nOut, int period)
{
    if (!ArePointersValid(2, src, out)) return FALSE;
    const int p = std::clamp(period % 2 == 0 ? period + 1 : period, 1, kMaxCentredPeriod);
    const int h = p / 2;
    if (!HasHistory(n, nOut, p - 1) || nOut - h < 1) return FALSE;
    std::vector<T> average;
    if (!MakeTemp(average, nOut) || !CalcSimpleMovingAvg(src, n, average.data(), nOut, p)) return FALSE;
    for (int k = 0; k < nOut - h; ++k)
        out[k] = average[static_cast<size_t>(k + h)];
    out[nOut - 1] = src[n - 1];
    return TRUE;
}

template <class T> BOOL CalcMovingAvg(const T* src, int n, T* out, int nOut, int period, unsigned kind)
{
    switch (kind) {
    case kMovingAvgExponential: return CalcExpMovingAvg(src, n, out, nOut, period);
    case kMovingAvgWeighted: return CalcWeightedMovingAvg(src, n, out, nOut, period);
    case kMovingAvgTriangular: return CalcTriangularMovingAvg(src, n, out, nOut, period);
    case kMovingAvgVariable: return CalcVariableMovingAvg(src, n, out, nOut, period);
    case kMovingAvgDifference: return CalcRateOfChange(src, n, out, nOut, period);
    case kMovingAvgCentred: return CalcCenteredMovingAvg(src, n, out, nOut, period);
    default: return CalcSimpleMovingAvg(src, n, out, nOut, period);
    }
}

template <class T>
BOOL CalcMovingAvgDifference(const T* src, int n, T* out, int nOut, unsigned firstKind, int firstPeriod,
                             unsigned secondKind, int secondPeriod)
{
    if (!ArePointersValid(2, src, out) || !HasHistory(n, nOut, std::max(firstPeriod, secondPeriod)))
        return FALSE;
    const bool firstShorter = firstPeriod <= secondPeriod;
    std::vector<T> longer;
    if (!MakeTemp(longer, nOut)) return FALSE;
    std::vector<T> shorter;
    if (!MakeTemp(shorter, nOut)) return FALSE;
    if (!CalcMovingAvg(src, n, shorter.data(), nOut, firstShorter ? firstPeriod : secondPeriod,
                       firstShorter ? firstKind : secondKind) ||
        !CalcMovingAvg(src, n, longer.data(), nOut, firstShorter ? secondPeriod : firstPeriod,
                       firstShorter ? secondKind : firstKind))
        return FALSE;
    for (int k = 0; k < nOut; ++k)
        out[k] = shorter[static_cast<size_t>(k)] - longer[static_cast<size_t>(k)];
    return TRUE;
}

#define ZEVA_INSTANTIATE_BOTH(T)                                                                             \
    template BOOL CalcSimpleMovingAvg<T>(const T*, int, T*, int, int);                                       \
    template BOOL CalcDetrendedPriceOsc<T>(const T*, int, T*, int, int);                                     \
    template BOOL CalcMovingAvg<T>(const T*, int, T*, int, int, unsigned);                                   \
    template BOOL CalcWeightedMovingAvg<T>(const T*, int, T*, int, int);                                     \
    template BOOL CalcTriangularMovingAvg<T>(const T*, int, T*, int, int);                                   \
    template BOOL CalcVerticalHorizontalFilter<T>(const T*, int, T*, int, int);                              \
    template BOOL CalcVariableMovingAvg<T>(const T*, int, T*, int, int);                                     \
    template BOOL CalcCenteredMovingAvg<T>(const T*, int, T*, int, int);                                     \
    template BOOL CalcMovingAvgDifference<T>(const T*, int, T*, int, unsigned, int, unsigned, int);          \
    template BOOL CalcExpMovingAvg<T>(const T*, int, T*, int, int);                                          \
    template BOOL CalcRateOfChange<T>(const T*, int, T*, int, int);                                          \
    template BOOL CalcRSI<T>(const T*, int, T*, int, int);                                                   \
    template BOOL CalcMACDLine<T>(const T*, int, T*, int, int, int);                                         \
    template BOOL CalcMACDHistogram<T>(const T*, int, T*, int, int, int, int);                               \
    template BOOL CalcStochasticK<T>(const T*, const T*, const T*, int, T*, int, int);                       \
    template BOOL CalcStochasticD<T>(const T*, const T*, const T*, int, T*, int, int, int);                  \
    template BOOL CalcStochasticOsc<T>(const T*, const T*, const T*, int, T*, int, int, int);
ZEVA_INSTANTIATE_BOTH(float)
ZEVA_INSTANTIATE_BOTH(double)
#undef ZEVA_INSTANTIATE_BOTH

template BOOL CalcAroonOscillator<float>(const float*, int, float*, int, int, float*, float*);
template BOOL CalcAroonOscillator<double>(const double*, int, double*, int, int, double*, double*);
template BOOL CalcDirectionalMovement<float>(const float*, const float*, const float*, int, float*, int, int,
                                             float*, float*, float*);
template BOOL CalcDirectionalMovement<double>(const double*, const double*, const double*, int, double*, int,
                                              int, double*, double*, double*);
