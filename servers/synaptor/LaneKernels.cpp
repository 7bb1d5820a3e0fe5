#include "servers/synaptor/LaneKernels.h"

#include <immintrin.h>

#include <algorithm>
#include <atomic>

namespace {

using namespace lanes;

// ---- scalar -------------------------------------------------------------------------------------

void ScalarNetInputs(const float* w, const float* b, const float* x, float* net, int n, int stride)
{
    for (int j = 0; j < n; ++j)
        net[j] = NetInput(w + std::size_t(j) * stride, b[j], x, stride);
}

void ScalarTangent(const float* net, float* out, int n, float gain)
{
    for (int j = 0; j < n; ++j)
        out[j] = Tangent(net[j], gain);
}

void ScalarLogistic(const float* net, float* out, int n, float gain)
{
    for (int j = 0; j < n; ++j)
        out[j] = Logistic(net[j], gain);
}

// The first j whose net input reaches +-limit (n when none does); a NaN never does.
int ScalarFirstReaching(const float* net, int n, float limit)
{
    for (int j = 0; j < n; ++j)
        if (net[j] <= -limit || net[j] >= limit) return j;
    return n;
}

void ScalarActivations(const float* net, float* out, int n, float gain, bool logistic)
{
    (logistic ? ScalarLogistic : ScalarTangent)(net, out, n, gain);
}

// A pass from its parts: all the net inputs, the scan, then the activations before the first
// saturated neuron.
template <auto NetInputs, auto FirstReaching, auto Activations>
int ForwardInParts(const float* w, const float* b, const float* x, float* net, float* out, int n, int stride,
                   float gain, float limit, bool logistic)
{
    NetInputs(w, b, x, net, n, stride);
    const int valid = FirstReaching(net, n, limit);
    Activations(net, out, valid, gain, logistic);
    return valid;
}

// ---- SSE2 (every x86-64 has it) ----------------------------------------------------------------

// Four rows' lane pairs (s_k + s_k+4 in lane k) to their four nets: the transposed columns give
// (t0 + t2) + (t1 + t3) for each row at once.
inline __m128 ReduceFour(__m128 v0, __m128 v1, __m128 v2, __m128 v3)
{
    _MM_TRANSPOSE4_PS(v0, v1, v2, v3);
    return _mm_add_ps(_mm_add_ps(v0, v2), _mm_add_ps(v1, v3));
}

// One row's lane pairs to its net in lane 0, in the same tree.
inline float ReduceOne(__m128 v)
{
    const __m128 h = _mm_add_ps(v, _mm_movehl_ps(v, v)); // t0 + t2, t1 + t3
    return _mm_cvtss_f32(_mm_add_ss(h, _mm_shuffle_ps(h, h, _MM_SHUFFLE(1, 1, 1, 1))));
}

inline __m128 Sse2RowPairs(const float* row, const float* x, int stride)
{
    __m128 lo = _mm_setzero_ps(), hi = _mm_setzero_ps();
    for (int i = 0; i < stride; i += kLaneWidth) {
        lo = _mm_add_ps(lo, _mm_mul_ps(_mm_load_ps(row + i), _mm_load_ps(x + i)));
        hi = _mm_add_ps(hi, _mm_mul_ps(_mm_load_ps(row + i + 4), _mm_load_ps(x + i + 4)));
    }
    return _mm_add_ps(lo, hi);
}

void Sse2NetInputs(const float* w, const float* b, const float* x, float* net, int n, int stride)
{
    int j = 0;
    for (; j + 4 <= n; j += 4) {
        const float* r = w + std::size_t(j) * stride;
        __m128 lo0 = _mm_setzero_ps(), hi0 = lo0, lo1 = lo0, hi1 = lo0, lo2 = lo0, hi2 = lo0, lo3 = lo0,
               hi3 = lo0;
        for (int i = 0; i < stride; i += kLaneWidth) {
            const __m128 xl = _mm_load_ps(x + i), xh = _mm_load_ps(x + i + 4);
            lo0 = _mm_add_ps(lo0, _mm_mul_ps(_mm_load_ps(r + i), xl));
            hi0 = _mm_add_ps(hi0, _mm_mul_ps(_mm_load_ps(r + i + 4), xh));
            lo1 = _mm_add_ps(lo1, _mm_mul_ps(_mm_load_ps(r + stride + i), xl));
            hi1 = _mm_add_ps(hi1, _mm_mul_ps(_mm_load_ps(r + stride + i + 4), xh));
            lo2 = _mm_add_ps(lo2, _mm_mul_ps(_mm_load_ps(r + 2 * stride + i), xl));
            hi2 = _mm_add_ps(hi2, _mm_mul_ps(_mm_load_ps(r + 2 * stride + i + 4), xh));
            lo3 = _mm_add_ps(lo3, _mm_mul_ps(_mm_load_ps(r + 3 * stride + i), xl));
            hi3 = _mm_add_ps(hi3, _mm_mul_ps(_mm_load_ps(r + 3 * stride + i + 4), xh));
        }
        const __m128 sums = ReduceFour(_mm_add_ps(lo0, hi0), _mm_add_ps(lo1, hi1), _mm_add_ps(lo2, hi2),
                                       _mm_add_ps(lo3, hi3));
        _mm_storeu_ps(net + j, _mm_add_ps(_mm_loadu_ps(b + j), sums));
    }
    for (; j < n; ++j)
        net[j] = b[j] + ReduceOne(Sse2RowPairs(w + std::size_t(j) * stride, x, stride));
}

struct TSse2 {
    using V = __m128;
    using I = __m128i;
    static V Set(float v) { return _mm_set1_ps(v); }
    static V Load(const float* p) { return _mm_loadu_ps(p); }
    static void Store(float* p, V v) { _mm_storeu_ps(p, v); }
    static V Add(V a, V b) { return _mm_add_ps(a, b); }
    static V Sub(V a, V b) { return _mm_sub_ps(a, b); }
    static V Mul(V a, V b) { return _mm_mul_ps(a, b); }
    static V Div(V a, V b) { return _mm_div_ps(a, b); }
    static V Min(V a, V b) { return _mm_min_ps(a, b); }
    static V Max(V a, V b) { return _mm_max_ps(a, b); }
    static V Less(V a, V b) { return _mm_cmplt_ps(a, b); }
    static V Select(V mask, V a, V b) { return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b)); }
    static V And(V a, V b) { return _mm_and_ps(a, b); }
    static V AndNot(V a, V b) { return _mm_andnot_ps(a, b); }
    static V Or(V a, V b) { return _mm_or_ps(a, b); }
    static V Xor(V a, V b) { return _mm_xor_ps(a, b); }
    static V PowerOfTwo(V t)
    {
        const I n = _mm_sub_epi32(_mm_castps_si128(t), _mm_set1_epi32(int(kRoundMagicBits - 127u)));
        return _mm_castsi128_ps(_mm_slli_epi32(n, 23));
    }
};

// The activations over SSE2 lanes.
#include "servers/synaptor/LaneMath.inc"

void Sse2Tangent(const float* net, float* out, int n, float gain)
{
    const __m128 g = _mm_set1_ps(gain);
    int j = 0;
    for (; j + 4 <= n; j += 4)
        TSse2::Store(out + j, VecTangent<TSse2>(TSse2::Load(net + j), g));
    for (; j < n; ++j)
        out[j] = Tangent(net[j], gain);
}

void Sse2Logistic(const float* net, float* out, int n, float gain)
{
    const __m128 g = _mm_set1_ps(gain);
    int j = 0;
    for (; j + 4 <= n; j += 4)
        TSse2::Store(out + j, VecLogistic<TSse2>(TSse2::Load(net + j), g));
    for (; j < n; ++j)
        out[j] = Logistic(net[j], gain);
}

void Sse2Activations(const float* net, float* out, int n, float gain, bool logistic)
{
    (logistic ? Sse2Logistic : Sse2Tangent)(net, out, n, gain);
}

// The scan four at a time: |net| >= limit holds exactly where one of the two comparisons does,
// and is false for a NaN as both are.
int Sse2FirstReaching(const float* net, int n, float limit)
{
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff)), bound = _mm_set1_ps(limit);
    int j = 0;
    for (; j + 4 <= n; j += 4) {
        const int reached =
            _mm_movemask_ps(_mm_cmpge_ps(_mm_and_ps(_mm_loadu_ps(net + j), magnitude), bound));
        if (reached) return j + __builtin_ctz(unsigned(reached));
    }
    return j + ScalarFirstReaching(net + j, n - j, limit);
}

// ---- AVX2 (chosen at run time) -----------------------------------------------------------------
// Everything from here to the pop is compiled for AVX2 (without FMA) and only ever called when the
// processor has it.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace avx2 {
#include "servers/synaptor/LaneMath.inc"
} // namespace avx2

struct TAvx2 {
    using V = __m256;
    using I = __m256i;
    static V Set(float v) { return _mm256_set1_ps(v); }
    static V Load(const float* p) { return _mm256_loadu_ps(p); }
    static void Store(float* p, V v) { _mm256_storeu_ps(p, v); }
    static V Add(V a, V b) { return _mm256_add_ps(a, b); }
    static V Sub(V a, V b) { return _mm256_sub_ps(a, b); }
    static V Mul(V a, V b) { return _mm256_mul_ps(a, b); }
    static V Div(V a, V b) { return _mm256_div_ps(a, b); }
    static V Min(V a, V b) { return _mm256_min_ps(a, b); }
    static V Max(V a, V b) { return _mm256_max_ps(a, b); }
    static V Less(V a, V b) { return _mm256_cmp_ps(a, b, _CMP_LT_OQ); }
    static V Select(V mask, V a, V b) { return _mm256_blendv_ps(b, a, mask); }
    static V And(V a, V b) { return _mm256_and_ps(a, b); }
    static V AndNot(V a, V b) { return _mm256_andnot_ps(a, b); }
    static V Or(V a, V b) { return _mm256_or_ps(a, b); }
    static V Xor(V a, V b) { return _mm256_xor_ps(a, b); }
    static V PowerOfTwo(V t)
    {
        const I n = _mm256_sub_epi32(_mm256_castps_si256(t), _mm256_set1_epi32(int(kRoundMagicBits - 127u)));
        return _mm256_castsi256_ps(_mm256_slli_epi32(n, 23));
    }
};

inline __m128 Avx2Pairs(__m256 s)
{
    return _mm_add_ps(_mm256_castps256_ps128(s), _mm256_extractf128_ps(s, 1));
}

// [pairs of a | pairs of b]: the same additions as Avx2Pairs on each.
inline __m256 Avx2PairsOfTwo(__m256 a, __m256 b)
{
    return _mm256_add_ps(_mm256_permute2f128_ps(a, b, 0x20), _mm256_permute2f128_ps(a, b, 0x31));
}

// Eight rows' sums in one vector, row k in lane k: rows k and k + 4 share one vector of lane pairs,
// each half reduced as Avx2Pairs then ReduceFour does (the same tree), then the biases added.
inline __m256 Avx2ReduceEight(const __m256* s, __m256 bias)
{
    const __m256 v0 = Avx2PairsOfTwo(s[0], s[4]), v1 = Avx2PairsOfTwo(s[1], s[5]);
    const __m256 v2 = Avx2PairsOfTwo(s[2], s[6]), v3 = Avx2PairsOfTwo(s[3], s[7]);
    const __m256 t0 = _mm256_unpacklo_ps(v0, v1), t1 = _mm256_unpackhi_ps(v0, v1);
    const __m256 t2 = _mm256_unpacklo_ps(v2, v3), t3 = _mm256_unpackhi_ps(v2, v3);
    const __m256 r0 = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(1, 0, 1, 0));
    const __m256 r1 = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(3, 2, 3, 2));
    const __m256 r2 = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(1, 0, 1, 0));
    const __m256 r3 = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(3, 2, 3, 2));
    return _mm256_add_ps(bias, _mm256_add_ps(_mm256_add_ps(r0, r2), _mm256_add_ps(r1, r3)));
}

// R rows at once (R independent chains of additions: eight keep both adders busy where fewer wait
// on the add latency). Each row still adds its own products in its own order, and its lane pairs
// in the same tree, whatever R is: the same bits as one row alone.
template <int R> inline void Avx2Rows(const float* r, const float* b, const float* x, float* net, int stride)
{
    const std::size_t st = std::size_t(stride);
    __m256 s[R];
    for (int k = 0; k < R; ++k)
        s[k] = _mm256_setzero_ps();
    for (int i = 0; i < stride; i += kLaneWidth) {
        const __m256 xi = _mm256_load_ps(x + i);
        for (int k = 0; k < R; ++k)
            s[k] = _mm256_add_ps(s[k], _mm256_mul_ps(_mm256_load_ps(r + k * st + i), xi));
    }
    if constexpr (R == 8) {
        _mm256_storeu_ps(net, Avx2ReduceEight(s, _mm256_loadu_ps(b)));
        return;
    }
    int k = 0;
    for (; k + 4 <= R; k += 4) {
        const __m128 sums =
            ReduceFour(Avx2Pairs(s[k]), Avx2Pairs(s[k + 1]), Avx2Pairs(s[k + 2]), Avx2Pairs(s[k + 3]));
        _mm_storeu_ps(net + k, _mm_add_ps(_mm_loadu_ps(b + k), sums));
    }
    for (; k < R; ++k)
        net[k] = b[k] + ReduceOne(Avx2Pairs(s[k]));
}

void Avx2NetInputs(const float* w, const float* b, const float* x, float* net, int n, int stride)
{
    int j = 0;
    for (; j + 8 <= n; j += 8)
        Avx2Rows<8>(w + std::size_t(j) * stride, b + j, x, net + j, stride);
    const float* r = w + std::size_t(j) * stride;
    switch (n - j) {
    case 7: Avx2Rows<7>(r, b + j, x, net + j, stride); break;
    case 6: Avx2Rows<6>(r, b + j, x, net + j, stride); break;
    case 5: Avx2Rows<5>(r, b + j, x, net + j, stride); break;
    case 4: Avx2Rows<4>(r, b + j, x, net + j, stride); break;
    case 3: Avx2Rows<3>(r, b + j, x, net + j, stride); break;
    case 2: Avx2Rows<2>(r, b + j, x, net + j, stride); break;
    case 1: Avx2Rows<1>(r, b + j, x, net + j, stride); break;
    default: break;
    }
}

// The lanes of the last count (< 8) values: loads and stores through it touch nothing past them.
inline __m256i Avx2TailMask(int count)
{
    return _mm256_cmpgt_epi32(_mm256_set1_epi32(count), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}

// The lanes of v at or beyond +-limit, as bits: |net| >= limit holds exactly where one of the two
// comparisons does, and is false for a NaN as both are.
inline unsigned Avx2Reaching(__m256 v, __m256 bound)
{
    const __m256 magnitude = _mm256_castsi256_ps(_mm256_set1_epi32(0x7fffffff));
    return unsigned(_mm256_movemask_ps(_mm256_cmp_ps(_mm256_and_ps(v, magnitude), bound, _CMP_GE_OQ)));
}

// count (1 to 8 K) activations in K vectors side by side, the last one's lanes past count masked.
template <bool Logistic, int K>
inline void Avx2ActivationBlock(const float* net, float* out, int count, __m256 g)
{
    __m256 v[K];
    for (int k = 0; k < K; ++k)
        v[k] = 8 * k + 8 <= count ? _mm256_loadu_ps(net + 8 * k)
                                  : _mm256_maskload_ps(net + 8 * k, Avx2TailMask(count - 8 * k));
    if constexpr (Logistic)
        avx2::VecLogistic<TAvx2, K>(v, g);
    else
        avx2::VecTangent<TAvx2, K>(v, g);
    for (int k = 0; k < K; ++k) {
        if (8 * k + 8 <= count)
            _mm256_storeu_ps(out + 8 * k, v[k]);
        else
            _mm256_maskstore_ps(out + 8 * k, Avx2TailMask(count - 8 * k), v[k]);
    }
}

// Four vectors at a time (sixteen registers hold their chains), the rest in one block.
template <bool Logistic> void Avx2Activations(const float* net, float* out, int n, float gain)
{
    const __m256 g = _mm256_set1_ps(gain);
    int j = 0;
    for (; j + 32 <= n; j += 32)
        Avx2ActivationBlock<Logistic, 4>(net + j, out + j, 32, g);
    const int rest = n - j;
    switch ((rest + 7) / 8) {
    case 4: Avx2ActivationBlock<Logistic, 4>(net + j, out + j, rest, g); break;
    case 3: Avx2ActivationBlock<Logistic, 3>(net + j, out + j, rest, g); break;
    case 2: Avx2ActivationBlock<Logistic, 2>(net + j, out + j, rest, g); break;
    case 1: Avx2ActivationBlock<Logistic, 1>(net + j, out + j, rest, g); break;
    default: break;
    }
}

void Avx2Tangent(const float* net, float* out, int n, float gain)
{
    Avx2Activations<false>(net, out, n, gain);
}

void Avx2Logistic(const float* net, float* out, int n, float gain)
{
    Avx2Activations<true>(net, out, n, gain);
}

// R rows' (1 to 8) net inputs in the lanes of one vector, row k in lane k and zeros past R: the
// same products, partial sums and tree for each row as Avx2Rows (the rows past R sum to zero).
template <int R> inline __m256 Avx2Nets(const float* r, const float* b, const float* x, int stride)
{
    const std::size_t st = std::size_t(stride);
    __m256 s[8];
    for (int k = 0; k < 8; ++k)
        s[k] = _mm256_setzero_ps();
    for (int i = 0; i < stride; i += kLaneWidth) {
        const __m256 xi = _mm256_load_ps(x + i);
        for (int k = 0; k < R; ++k)
            s[k] = _mm256_add_ps(s[k], _mm256_mul_ps(_mm256_load_ps(r + k * st + i), xi));
    }
    const __m256 bias = R == 8 ? _mm256_loadu_ps(b) : _mm256_maskload_ps(b, Avx2TailMask(R));
    return Avx2ReduceEight(s, bias);
}

// Inlined into the block, so that no call in the middle of it sends the other vectors to memory.
__attribute__((always_inline)) inline __m256 Avx2SomeNets(int rows, const float* r, const float* b,
                                                          const float* x, int stride)
{
    switch (rows) {
    case 7: return Avx2Nets<7>(r, b, x, stride);
    case 6: return Avx2Nets<6>(r, b, x, stride);
    case 5: return Avx2Nets<5>(r, b, x, stride);
    case 4: return Avx2Nets<4>(r, b, x, stride);
    case 3: return Avx2Nets<3>(r, b, x, stride);
    case 2: return Avx2Nets<2>(r, b, x, stride);
    case 1: return Avx2Nets<1>(r, b, x, stride);
    default: return Avx2Nets<8>(r, b, x, stride);
    }
}

// One block of `rows` (more than 8 (K - 1), up to 8 K) neurons kept in K vectors from the products
// to the outputs: every vector but the last is eight whole rows, and the loops over the vectors
// are unrolled, so that the vectors stay in registers. Nets and outputs go out as whole vectors
// (the arrays hold whole lanes; lanes past the neurons are zero either way), so the next layer's
// loads take them straight from the stores. Answers the first saturated neuron of the block (rows
// when none is).
template <bool Logistic, int K>
int Avx2ForwardBlock(const float* w, const float* b, const float* x, float* net, float* out, int rows,
                     int stride, __m256 g, __m256 bound)
{
    __m256 v[K];
    unsigned reached = 0;
#pragma GCC unroll 4
    for (int k = 0; k < K; ++k) {
        const int here = k + 1 < K ? 8 : rows - 8 * k;
        const float* r = w + std::size_t(8 * k) * stride;
        v[k] = k + 1 < K ? Avx2Nets<8>(r, b + 8 * k, x, stride) : Avx2SomeNets(here, r, b + 8 * k, x, stride);
        _mm256_storeu_ps(net + 8 * k, v[k]);
        reached |= (Avx2Reaching(v[k], bound) & ((1u << here) - 1)) << (8 * k);
    }
    if (Logistic)
        avx2::VecLogistic<TAvx2, K>(v, g);
    else
        avx2::VecTangent<TAvx2, K>(v, g);
    const int valid = reached ? __builtin_ctz(reached) : rows;
#pragma GCC unroll 4
    for (int k = 0; k < K; ++k) {
        if (valid >= 8 * k + 8)
            _mm256_storeu_ps(out + 8 * k, v[k]);
        else if (valid == rows)
            _mm256_storeu_ps(out + 8 * k,
                             _mm256_and_ps(v[k], _mm256_castsi256_ps(Avx2TailMask(rows - 8 * k))));
        else if (valid > 8 * k)
            _mm256_maskstore_ps(out + 8 * k, Avx2TailMask(valid - 8 * k), v[k]);
    }
    return valid;
}

// Blocks of four vectors (32 neurons) and the rest: the activation chains of a block run side by
// side, which their latency needs more than anything else.
template <bool Logistic>
int Avx2ForwardRows(const float* w, const float* b, const float* x, float* net, float* out, int n, int stride,
                    float gain, float limit)
{
    const __m256 g = _mm256_set1_ps(gain), bound = _mm256_set1_ps(limit);
    const int vectors = (n + 7) / 8;
    int j = 0;
    while (j < n) {
        const int k = std::min(4, vectors - j / 8);
        const int rows = std::min(8 * k, n - j);
        const float* r = w + std::size_t(j) * stride;
        int valid = 0;
        switch (k) {
        case 4:
            valid = Avx2ForwardBlock<Logistic, 4>(r, b + j, x, net + j, out + j, rows, stride, g, bound);
            break;
        case 3:
            valid = Avx2ForwardBlock<Logistic, 3>(r, b + j, x, net + j, out + j, rows, stride, g, bound);
            break;
        case 2:
            valid = Avx2ForwardBlock<Logistic, 2>(r, b + j, x, net + j, out + j, rows, stride, g, bound);
            break;
        default:
            valid = Avx2ForwardBlock<Logistic, 1>(r, b + j, x, net + j, out + j, rows, stride, g, bound);
            break;
        }
        if (valid < rows) {
            // The nets of the rest still come out; none of their outputs does.
            Avx2NetInputs(r + std::size_t(rows) * stride, b + j + rows, x, net + j + rows, n - j - rows,
                          stride);
            return j + valid;
        }
        j += rows;
    }
    return n;
}

int Avx2Forward(const float* w, const float* b, const float* x, float* net, float* out, int n, int stride,
                float gain, float limit, bool logistic)
{
    return logistic ? Avx2ForwardRows<true>(w, b, x, net, out, n, stride, gain, limit)
                    : Avx2ForwardRows<false>(w, b, x, net, out, n, stride, gain, limit);
}

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

constexpr TLaneKernels kKernels[] = {
    {ScalarNetInputs, ScalarTangent, ScalarLogistic,
     ForwardInParts<ScalarNetInputs, ScalarFirstReaching, ScalarActivations>},
    {Sse2NetInputs, Sse2Tangent, Sse2Logistic,
     ForwardInParts<Sse2NetInputs, Sse2FirstReaching, Sse2Activations>},
    {Avx2NetInputs, Avx2Tangent, Avx2Logistic, Avx2Forward},
};

bool HasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

ELanePath WidestPath()
{
    return HasAvx2() ? ELanePath::AVX2 : ELanePath::SSE2;
}

} // namespace

// Null until the first pass chooses the widest path (or a path is forced).
std::atomic<const TLaneKernels*> lanes::g_ActiveKernels{nullptr};

const TLaneKernels& lanes::ChooseWidestKernels()
{
    const TLaneKernels* none = nullptr;
    g_ActiveKernels.compare_exchange_strong(none, &kKernels[int(WidestPath())], std::memory_order_relaxed);
    return *g_ActiveKernels.load(std::memory_order_relaxed);
}

bool IsLanePathAvailable(ELanePath path)
{
    return path != ELanePath::AVX2 || HasAvx2();
}

const TLaneKernels& GetLaneKernels(ELanePath path)
{
    return kKernels[IsLanePathAvailable(path) ? int(path) : int(ELanePath::Scalar)];
}

ELanePath GetActiveLanePath()
{
    return ELanePath(&GetActiveLaneKernels() - kKernels);
}

bool ForceLanePath(ELanePath path)
{
    if (!IsLanePathAvailable(path)) return false;
    lanes::g_ActiveKernels.store(&kKernels[int(path)], std::memory_order_relaxed);
    return true;
}
