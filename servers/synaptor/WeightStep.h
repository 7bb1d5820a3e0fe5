// The numerics of one presentation, shared by the layers' loops: the activation pairs, the fifth
// power of the weight decay and the step of one weight or bias with its learning state.
//
// Rounding points: a T variable or field rounds at every assignment; the constants are doubles,
// so an expression that holds one is evaluated in double before it is stored. The activations and
// their derivatives are evaluated wholly in T.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

// Activation kinds of a layer.
inline constexpr int kInputActivation = 0;
inline constexpr int kTangentActivation = 1;
inline constexpr int kLogisticActivation = 2;

template <class T> inline T Logistic(T net, T gain)
{
    const T scaled = net * gain;
    return T(1) / (T(1) + std::exp(-scaled));
}
template <class T> inline T LogisticDerivative(T out, T)
{
    return out * (T(1) - out);
}
template <class T> inline T Tangent(T net, T gain)
{
    return std::tanh(net * gain);
}
template <class T> inline T TangentDerivative(T out, T gain)
{
    return (T(1) - out * out) * gain;
}

// Bounds of the fast fifth power: the range over which it has been checked against pow.
inline constexpr float kPow5CheckedLimit = 1.5f;

// (float)pow((double)w, 5.0) for every float w. Inside the checked range the product w^2 w^2 w is
// taken when it lies far enough from a float rounding boundary that pow's last bits cannot move
// the rounding; pow answers everything else.
inline float Pow5RoundedToFloat(float w)
{
    const double x = w;
    if (x >= -kPow5CheckedLimit && x <= kPow5CheckedLimit) {
        const double x2 = x * x;
        const double d = x2 * x2 * x;
        std::uint64_t bits;
        std::memcpy(&bits, &d, sizeof bits);
        constexpr std::uint64_t kDroppedMask = (std::uint64_t(1) << 29) - 1; // below float's last bit
        constexpr std::uint64_t kHalfway = std::uint64_t(1) << 28;
        constexpr std::uint64_t kMargin = 64;
        constexpr std::uint64_t kSmallestNormalExponent = 1023 - 126;
        const std::uint64_t dropped = bits & kDroppedMask;
        const std::uint64_t exponent = (bits >> 52) & 0x7FF;
        if (exponent >= kSmallestNormalExponent &&
            (dropped > kHalfway + kMargin || dropped < kHalfway - kMargin))
            return static_cast<float>(d);
    }
    return static_cast<float>(std::pow(x, 5.0));
}

template <class T> inline T DecayPower(T w);
template <> inline float DecayPower<float>(float w)
{
    return Pow5RoundedToFloat(w);
}
template <> inline double DecayPower<double>(double w)
{
    return std::pow(w, 5.0);
}

// The learning state of every weight (or every bias) of a layer, one array per field.
template <class T> struct TStateArrays {
    T* change = nullptr;
    T* previousChange = nullptr;
    int* firstStep = nullptr;
    T* rate = nullptr;
    T* lastDifference = nullptr;
    T* largestDifference = nullptr;
    T* lastFactor = nullptr;
    T* dampingScale = nullptr;
    T* gradientLow = nullptr;
    T* gradientHigh = nullptr;
    T* weightLow = nullptr;
    T* weightHigh = nullptr;
};

inline constexpr double kDecayFactor = 0.00035;
inline constexpr double kChangeBlend = 0.6666;
inline constexpr double kPreviousBlend = 0.3333;
inline constexpr double kDampingShare = 0.75;
inline constexpr double kAdaptationGain = 0.15;
inline constexpr double kRateLow = 0.05;
inline constexpr double kRateHigh = 1.0;
inline constexpr double kInitialRate = 0.075;
inline constexpr double kInitialChange = 1e-10;
inline constexpr double kGradientLimit = 10.0;
inline constexpr double kWeightLimit = 1.5;

// The step of weight w with gradient g and state k; false (w unchanged) when g leaves its range.
template <class T>
[[gnu::always_inline]] inline bool StepWeight(T g, T& w, const TStateArrays<T>& s, std::size_t k)
{
    if (g < s.gradientLow[k] || g > s.gradientHigh[k]) return false;
    const T lo = s.weightLow[k];
    const T hi = s.weightHigh[k];
    T decay = kDecayFactor * DecayPower<T>(w);
    if (decay < lo || decay > hi) decay = 0;
    const T old = s.change[k];
    s.previousChange[k] = old;
    const T step = g * s.rate[k];
    if (s.firstStep[k] == 1) {
        s.firstStep[k] = 0;
    } else {
        const T diff = std::abs(old) - std::abs(step);
        s.lastDifference[k] = diff;
        if (diff >= s.largestDifference[k]) s.largestDifference[k] = diff;
        const T damping = kDampingShare * s.largestDifference[k];
        s.dampingScale[k] = damping;
        const T f = damping == T(0) ? T(0) : T(kAdaptationGain * std::tanh(diff / damping));
        const T factor = f > T(0) ? T(1.0 / (1.0 - f)) : T(1.0 + f);
        s.lastFactor[k] = factor;
        T rate = s.rate[k] * factor;
        if (rate < kRateLow) rate = T(kRateLow);
        if (rate > kRateHigh) rate = T(kRateHigh);
        s.rate[k] = rate;
    }
    T change = step;
    if (change < lo || change > hi) change = 0;
    s.change[k] = change;
    T next = w + T(static_cast<float>(kChangeBlend * change + kPreviousBlend * old - decay));
    if (next < lo) next = lo;
    if (next > hi) next = hi;
    w = next;
    return true;
}
