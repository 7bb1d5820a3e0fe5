// The forward pass of a float layer in lanes: the net inputs of a row block and the two activations.
//
// Every path (the scalar reference, SSE2, AVX2) computes exactly the same operations, so the bits
// do not depend on the processor:
//   - a net input keeps eight partial sums, lane k taking products k, k + 8, k + 16 ... of a row
//     padded with zeros to a multiple of eight, combined as ((s0 + s4) + (s2 + s6)) + ((s1 + s5) +
//     (s3 + s7)) and then added to the bias;
//   - the exponential is our own (Cody-Waite reduction, a degree-six polynomial, the power of two
//     put in by its bits), the tangent its odd polynomial near zero and 1 - 2 / (e^2x + 1) beyond,
//     the logistic 1 / (1 + e^-x); selections are masks, never branches on a lane.
// No fused multiply-add anywhere: it would round once where the reference rounds twice.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>

enum class ELanePath { Scalar = 0, SSE2 = 1, AVX2 = 2 };

inline constexpr int kLaneWidth = 8;

// n rounded up to whole blocks of eight lanes.
inline constexpr int LanePadded(int n)
{
    return (n + kLaneWidth - 1) & ~(kLaneWidth - 1);
}

struct TLaneKernels {
    // net[j] = b[j] + (row j . x) for j < n; rows are `stride` floats apart (a multiple of eight)
    // and x holds `stride` values, zeros past the inputs.
    void (*netInputs)(const float* w, const float* b, const float* x, float* net, int n, int stride);
    // out[j] = tanh(gain net[j]) and 1 / (1 + exp(-gain net[j])) for j < n.
    void (*tangent)(const float* net, float* out, int n, float gain);
    void (*logistic)(const float* net, float* out, int n, float gain);
    // A layer's whole pass: the net inputs of every row into net (as netInputs), then out[j] = the
    // activation (logistic or tangent) of net[j] for every j before the first neuron whose net
    // input reaches +-limit. Answers that neuron (n when none does); out[] from it on up to n is
    // left as it was. net and out hold n rounded up to whole lanes: the lanes past n may be written,
    // net's with anything and out's with zeros (the next layer's padding).
    int (*forward)(const float* w, const float* b, const float* x, float* net, float* out, int n, int stride,
                   float gain, float limit, bool logistic);
};

// The kernels of a path; a path the processor lacks answers the scalar reference.
const TLaneKernels& GetLaneKernels(ELanePath path);
bool IsLanePathAvailable(ELanePath path);
// The path the layers use: the widest the processor has, unless one was forced (for tests);
// forcing a path the processor lacks fails and changes nothing.
ELanePath GetActiveLanePath();
bool ForceLanePath(ELanePath path);
namespace lanes {
extern std::atomic<const TLaneKernels*> g_ActiveKernels;
const TLaneKernels& ChooseWidestKernels();
} // namespace lanes
// Read by every layer of every pass: one load once the path is chosen.
inline const TLaneKernels& GetActiveLaneKernels()
{
    const TLaneKernels* k = lanes::g_ActiveKernels.load(std::memory_order_relaxed);
    return k ? *k : lanes::ChooseWidestKernels();
}

// ---- the scalar reference, also used by the floors that measure the loops ---------------------

namespace lanes {

inline constexpr float kExpHigh = 88.0f;
inline constexpr float kExpLow = -87.0f;
inline constexpr float kLog2e = 1.44269504088896341f;
inline constexpr float kRoundMagic = 12582912.0f; // 1.5 * 2^23: adding it rounds to an integer
inline constexpr std::uint32_t kRoundMagicBits = 0x4B400000u;
inline constexpr float kLn2High = 0.693359375f;
inline constexpr float kLn2Low = -2.12194440e-4f;
inline constexpr float kExpP0 = 1.9875691500e-4f;
inline constexpr float kExpP1 = 1.3981999507e-3f;
inline constexpr float kExpP2 = 8.3334519073e-3f;
inline constexpr float kExpP3 = 4.1665795894e-2f;
inline constexpr float kExpP4 = 1.6666665459e-1f;
inline constexpr float kExpP5 = 5.0000001201e-1f;
inline constexpr float kTanhSmall = 0.625f;
inline constexpr float kTanhP0 = -5.70498872745e-3f;
inline constexpr float kTanhP1 = 2.06390887954e-2f;
inline constexpr float kTanhP2 = -5.37397155531e-2f;
inline constexpr float kTanhP3 = 1.33314422036e-1f;
inline constexpr float kTanhP4 = -3.33332819422e-1f;
inline constexpr std::uint32_t kSignBit = 0x80000000u;

inline std::uint32_t Bits(float v)
{
    std::uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}
inline float FromBits(std::uint32_t b)
{
    float v;
    std::memcpy(&v, &b, sizeof v);
    return v;
}
// As minps and maxps with the constant first: a NaN in y comes through.
inline float MinConst(float c, float y)
{
    return c < y ? c : y;
}
inline float MaxConst(float c, float y)
{
    return c > y ? c : y;
}

inline float Exp(float y)
{
    y = MaxConst(kExpLow, MinConst(kExpHigh, y));
    const float t = y * kLog2e + kRoundMagic;
    const float n = t - kRoundMagic;
    float r = y - n * kLn2High;
    r = r - n * kLn2Low;
    const float z = r * r;
    float p = kExpP0;
    p = p * r + kExpP1;
    p = p * r + kExpP2;
    p = p * r + kExpP3;
    p = p * r + kExpP4;
    p = p * r + kExpP5;
    p = p * z + r + 1.0f;
    // t's low bits hold n: the biased exponent of 2^n is n + 127.
    const std::uint32_t scale = (Bits(t) - kRoundMagicBits + 127u) << 23;
    return p * FromBits(scale);
}

inline float Tangent(float net, float gain)
{
    const float x = net * gain;
    const std::uint32_t sign = Bits(x) & kSignBit;
    const float a = FromBits(Bits(x) & ~kSignBit);
    const float z = a * a;
    float p = kTanhP0;
    p = p * z + kTanhP1;
    p = p * z + kTanhP2;
    p = p * z + kTanhP3;
    p = p * z + kTanhP4;
    const float small = p * z * a + a;
    const float e = Exp(a + a);
    const float large = 1.0f - 2.0f / (e + 1.0f);
    const float magnitude = a < kTanhSmall ? small : large;
    return FromBits(Bits(magnitude) | sign);
}

inline float Logistic(float net, float gain)
{
    const float x = net * gain;
    return 1.0f / (1.0f + Exp(-x));
}

// For float and for the double layers, which keep the same order.
template <class T> inline T NetInput(const T* row, T bias, const T* x, int stride)
{
    T s[kLaneWidth] = {};
    for (int i = 0; i < stride; i += kLaneWidth)
        for (int k = 0; k < kLaneWidth; ++k)
            s[k] = s[k] + row[i + k] * x[i + k];
    return bias + (((s[0] + s[4]) + (s[2] + s[6])) + ((s[1] + s[5]) + (s[3] + s[7])));
}

} // namespace lanes
