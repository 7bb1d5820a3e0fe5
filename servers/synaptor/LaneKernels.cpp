#include "servers/synaptor/LaneKernels.h"

#include <immintrin.h>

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
        // Eight rows' sums in one vector: rows k and k + 4 share one, each half reduced as above.
        const __m256 v0 = Avx2PairsOfTwo(s[0], s[4]), v1 = Avx2PairsOfTwo(s[1], s[5]);
        const __m256 v2 = Avx2PairsOfTwo(s[2], s[6]), v3 = Avx2PairsOfTwo(s[3], s[7]);
        const __m256 t0 = _mm256_unpacklo_ps(v0, v1), t1 = _mm256_unpackhi_ps(v0, v1);
        const __m256 t2 = _mm256_unpacklo_ps(v2, v3), t3 = _mm256_unpackhi_ps(v2, v3);
        const __m256 r0 = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(1, 0, 1, 0));
        const __m256 r1 = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(3, 2, 3, 2));
        const __m256 r2 = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(1, 0, 1, 0));
        const __m256 r3 = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(3, 2, 3, 2));
        const __m256 sums = _mm256_add_ps(_mm256_add_ps(r0, r2), _mm256_add_ps(r1, r3));
        _mm256_storeu_ps(net, _mm256_add_ps(_mm256_loadu_ps(b), sums));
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

void Avx2Tangent(const float* net, float* out, int n, float gain)
{
    const __m256 g = _mm256_set1_ps(gain);
    int j = 0;
    for (; j + 8 <= n; j += 8)
        TAvx2::Store(out + j, avx2::VecTangent<TAvx2>(TAvx2::Load(net + j), g));
    // The rest in one vector of masked lanes: each lane is computed alone, so the bits are the same.
    if (j < n) {
        const __m256i mask = Avx2TailMask(n - j);
        _mm256_maskstore_ps(out + j, mask, avx2::VecTangent<TAvx2>(_mm256_maskload_ps(net + j, mask), g));
    }
}

void Avx2Logistic(const float* net, float* out, int n, float gain)
{
    const __m256 g = _mm256_set1_ps(gain);
    int j = 0;
    for (; j + 8 <= n; j += 8)
        TAvx2::Store(out + j, avx2::VecLogistic<TAvx2>(TAvx2::Load(net + j), g));
    if (j < n) {
        const __m256i mask = Avx2TailMask(n - j);
        _mm256_maskstore_ps(out + j, mask, avx2::VecLogistic<TAvx2>(_mm256_maskload_ps(net + j, mask), g));
    }
}

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

constexpr TLaneKernels kKernels[] = {
    {ScalarNetInputs, ScalarTangent, ScalarLogistic},
    {Sse2NetInputs, Sse2Tangent, Sse2Logistic},
    {Avx2NetInputs, Avx2Tangent, Avx2Logistic},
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

std::atomic<int>& ActivePath()
{
    static std::atomic<int> path{int(WidestPath())};
    return path;
}

} // namespace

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
    return ELanePath(ActivePath().load(std::memory_order_relaxed));
}

bool ForceLanePath(ELanePath path)
{
    if (!IsLanePathAvailable(path)) return false;
    ActivePath().store(int(path), std::memory_order_relaxed);
    return true;
}

const TLaneKernels& GetActiveLaneKernels()
{
    return GetLaneKernels(GetActiveLanePath());
}
