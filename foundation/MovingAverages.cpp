#include "foundation/MovingAverages.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/IndicatorSupport.h"
#include "foundation/SeriesStats.h"

using indicator_support::HasHistory;
using indicator_support::MakeTemp;

namespace {

constexpr int kMaxPeriod = 500;

int ClampPeriod(int period)
{
    return std::clamp(period, 1, kMaxPeriod);
}

} // namespace

template <class T> BOOL CalcSimpleMovingAvg(const T* src, int n, T* out, int nOut, int period)
{
    if (!ArePointersValid(2, src, out)) return FALSE;
    const int p = ClampPeriod(period);
    if (!HasHistory(n, nOut, p - 1)) return FALSE;
    if (nOut == 0) return TRUE;
    const int base = n - nOut;
    T sum = 0;
    for (int i = base - p + 1; i <= base; ++i)
        sum += src[i];
    out[0] = static_cast<T>(static_cast<double>(sum) / p);
    for (int k = 1; k < nOut; ++k) {
        const int t = base + k;
        sum += src[t];
        sum -= src[t - p];
        out[k] = static_cast<T>(static_cast<double>(sum) / p);
    }
    return TRUE;
}

template <class T> BOOL CalcExpMovingAvg(const T* src, int n, T* out, int nOut, int period)
{
    if (!ArePointersValid(2, src, out)) return FALSE;
    const int p = ClampPeriod(period);
    if (!HasHistory(n, nOut, p)) return FALSE;
    if (nOut == 0) return TRUE;
    std::vector<T> sma;
    if (!MakeTemp(sma, nOut) || !CalcSimpleMovingAvg(src, n, sma.data(), nOut, p)) return FALSE;
    const double alpha = 2.0 / (p + 1);
    const int base = n - nOut;
    out[0] = sma[0];
    for (int k = 1; k < nOut; ++k)
        out[k] = static_cast<T>(sma[static_cast<size_t>(k - 1)] * (1.0 - alpha) + src[base + k] * alpha);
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
    const int base = n - nOut;
    const T floor = static_cast<T>(1e-10);
    for (int k = 0; k < nOut; ++k) {
        const int t = base + k;
        T rises = 0;
        T falls = 0;
        for (int j = t - p + 1; j <= t; ++j) {
            if (src[j] > src[j - 1]) rises += src[j] - src[j - 1];
            if (src[j - 1] > src[j]) falls += src[j - 1] - src[j];
        }
        if (rises == 0) rises = floor;
        if (falls == 0) falls = floor;
        const T rs = (rises / p) / (falls / p);
        out[k] = T(100) - T(100) / (rs + T(1));
    }
    return TRUE;
}

template <class T> BOOL CalcMACDLine(const T* src, int n, T* out, int nOut, int fastPeriod, int slowPeriod)
{
    if (!ArePointersValid(2, src, out) || !HasHistory(n, nOut, fastPeriod)) return FALSE;
    std::vector<T> fast;
    std::vector<T> slow;
    if (!MakeTemp(fast, nOut) || !MakeTemp(slow, nOut)) return FALSE;
    if (!CalcExpMovingAvg(src, n, fast.data(), nOut, fastPeriod)) return FALSE;
    if (!CalcExpMovingAvg(src, n, slow.data(), nOut, slowPeriod)) return FALSE;
    for (int k = 0; k < nOut; ++k)
        out[k] = fast[static_cast<size_t>(k)] - slow[static_cast<size_t>(k)];
    return TRUE;
}

template <class T>
BOOL CalcMACDHistogram(const T* src, int n, T* out, int nOut, int fastPeriod, int slowPeriod,
                       int signalPeriod)
{
    if (!ArePointersValid(2, src, out)) return FALSE;
    if (!HasHistory(n, nOut, fastPeriod) || !HasHistory(n, nOut, signalPeriod)) return FALSE;
    const int nLine = nOut + signalPeriod;
    std::vector<T> longLine;
    std::vector<T> line;
    std::vector<T> signal;
    if (!MakeTemp(longLine, nLine) || !MakeTemp(line, nOut) || !MakeTemp(signal, nOut)) return FALSE;
    if (!CalcMACDLine(src, n, longLine.data(), nLine, fastPeriod, slowPeriod)) return FALSE;
    // The line's own running sums start at its own window, so it is computed again for nOut.
    if (!CalcMACDLine(src, n, line.data(), nOut, fastPeriod, slowPeriod)) return FALSE;
    if (!CalcExpMovingAvg(longLine.data(), nLine, signal.data(), nOut, signalPeriod)) return FALSE;
    for (int k = 0; k < nOut; ++k)
        out[k] = line[static_cast<size_t>(k)] - signal[static_cast<size_t>(k)];
    return TRUE;
}

template <class T>
BOOL CalcStochasticK(const T* close, const T* low, const T* high, int n, T* out, int nOut, int period)
{
    if (!ArePointersValid(4, close, low, high, out) || period < 1 || n - period < nOut) return FALSE;
    if (nOut < 1) return TRUE;
    const int base = n - nOut;
    for (int k = 0; k < nOut; ++k) {
        const int t = base + k;
        T lowest = low[t - period + 1];
        T highest = high[t - period + 1];
        for (int j = t - period + 2; j <= t; ++j) {
            if (low[j] < lowest) lowest = low[j];
            if (high[j] > highest) highest = high[j];
        }
        out[k] = highest == lowest ? T(0) : (close[t] - lowest) / (highest - lowest) * T(100);
    }
    return TRUE;
}

template <class T>
BOOL CalcStochasticD(const T* close, const T* low, const T* high, int n, T* out, int nOut, int kPeriod,
                     int dPeriod)
{
    if (!ArePointersValid(4, close, low, high, out) || n - kPeriod - dPeriod < nOut) return FALSE;
    const int nK = nOut + dPeriod;
    std::vector<T> percentK;
    if (!MakeTemp(percentK, nK)) return FALSE;
    if (!CalcStochasticK(close, low, high, n, percentK.data(), nK, kPeriod)) return FALSE;
    return CalcSimpleMovingAvg(percentK.data(), nK, out, nOut, dPeriod);
}

template <class T>
BOOL CalcStochasticOsc(const T* close, const T* low, const T* high, int n, T* out, int nOut, int kPeriod,
                       int dPeriod)
{
    if (!ArePointersValid(4, close, low, high, out) || nOut < 0 || n - kPeriod - dPeriod < nOut) return FALSE;
    std::vector<T> percentK;
    std::vector<T> percentD;
    if (!MakeTemp(percentK, nOut) || !MakeTemp(percentD, nOut)) return FALSE;
    if (!CalcStochasticK(close, low, high, n, percentK.data(), nOut, kPeriod)) return FALSE;
    if (!CalcStochasticD(close, low, high, n, percentD.data(), nOut, kPeriod, dPeriod)) return FALSE;
    for (int k = 0; k < nOut; ++k)
        out[k] = percentK[static_cast<size_t>(k)] - percentD[static_cast<size_t>(k)];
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
    std::vector<T> upMove;
    std::vector<T> lowMove;
    std::vector<T> trueRange;
    if (!MakeTemp(upMove, m) || !MakeTemp(lowMove, m) || !MakeTemp(trueRange, m)) return FALSE;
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
        upMove[static_cast<size_t>(i)] = up;
        lowMove[static_cast<size_t>(i)] = down;
        trueRange[static_cast<size_t>(i)] = std::max(std::max(span, gapHigh), gapLow);
    }
    std::vector<T> plus;
    std::vector<T> minus;
    std::vector<T> range;
    if (!MakeTemp(plus, nOut) || !MakeTemp(minus, nOut) || !MakeTemp(range, nOut)) return FALSE;
    if (!CalcExpMovingAvg(upMove.data(), m, plus.data(), nOut, period) ||
        !CalcExpMovingAvg(lowMove.data(), m, minus.data(), nOut, period) ||
        !CalcExpMovingAvg(trueRange.data(), m, range.data(), nOut, period))
        return FALSE;
    for (int k = 0; k < nOut; ++k) {
        const size_t i = static_cast<size_t>(k);
        const T r = range[i];
        const T plusDI = r == 0 ? T(0) : plus[i] / r;
        const T minusDI = r == 0 ? T(0) : minus[i] / r;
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
    std::vector<T> average;
    if (!MakeTemp(average, nOut + half) ||
        !CalcSimpleMovingAvg(close, n, average.data(), nOut + half, period))
        return FALSE;
    const int base = n - nOut;
    for (int k = 0; k < nOut; ++k)
        out[k] = close[base + k] - average[static_cast<size_t>(k)];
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

template BOOL CalcAroonOscillator<double>(const double*, int, double*, int, int, double*, double*);
template BOOL CalcDirectionalMovement<float>(const float*, const float*, const float*, int, float*, int, int,
                                             float*, float*, float*);
template BOOL CalcDirectionalMovement<double>(const double*, const double*, const double*, int, double*, int,
                                              int, double*, double*, double*);
