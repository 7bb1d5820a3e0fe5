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

#define ZEVA_INSTANTIATE_BOTH(T)                                                                             \
    template BOOL CalcSimpleMovingAvg<T>(const T*, int, T*, int, int);                                       \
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
