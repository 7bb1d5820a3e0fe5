// Small pieces shared by the indicator routines' implementations.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace indicator_support {

// A zero-filled temporary; never empty, so that its data pointer is valid even for no outputs.
template <class T> bool MakeTemp(std::vector<T>& v, int count)
{
    if (count < 0) return false;
    try {
        v.assign(static_cast<size_t>(std::max(count, 1)), T(0));
    } catch (...) {
        return false;
    }
    return true;
}

// Shape of the output window: nOut newest bars of n, with at least `history` bars before it.
inline bool HasHistory(int n, int nOut, int history)
{
    return nOut >= 0 && n >= nOut && n - nOut >= history;
}

// Outputs are worked on in blocks of this many bars, small enough for the stack and for L1.
constexpr int kBlock = 256;

// An intermediate series from the calling thread's scratch: the buffers only grow, so a routine
// called again on the same thread allocates nothing. Arrays are taken and given back in stack
// order (nested routines take the next buffers), and their contents are undefined until written.
// Data() is null when the memory could not be had.
template <class T> class TScratch {
public:
    explicit TScratch(int count)
    {
        Pool& pool = ThreadPool();
        m_depth = pool.depth++;
        if (count < 0) return;
        try {
            if (static_cast<int>(pool.buffers.size()) <= m_depth) pool.buffers.resize(static_cast<size_t>(m_depth) + 1);
            std::vector<T>& buffer = pool.buffers[static_cast<size_t>(m_depth)];
            const size_t need = static_cast<size_t>(std::max(count, 1));
            if (buffer.size() < need) buffer.resize(std::max(need, buffer.size() * 2));
            m_data = buffer.data();
        } catch (const std::bad_alloc&) {
            m_data = nullptr;
        } catch (const std::length_error&) {
            m_data = nullptr;
        }
    }
    ~TScratch() { --ThreadPool().depth; }
    TScratch(const TScratch&) = delete;
    TScratch& operator=(const TScratch&) = delete;

    T* Data() const { return m_data; }
    T& operator[](int i) const { return m_data[i]; }

private:
    struct Pool {
        std::vector<std::vector<T>> buffers;
        int depth = 0;
    };
    static Pool& ThreadPool()
    {
        thread_local Pool pool;
        return pool;
    }

    T* m_data = nullptr;
    int m_depth = 0;
};

// Neighbouring outputs side by side: vectors of Bytes bytes, kChains of them held in registers
// across a whole window. Each lane does its own output's arithmetic in its own order, so a lane's
// result is the one a scalar loop over that output's window gives, whatever the vector width: the
// 16-byte form runs on every x86-64 (and elsewhere as plain code), the 32-byte one where the
// processor has AVX2 and FMA (chosen at run time). No product is ever fused with an addition; a
// multiply-add by exactly 1 (ExactAdd) is an addition rounded once, run on the multiply units.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
template <class T, int Bytes = 16> struct TLanes {
    typedef T Vec __attribute__((vector_size(Bytes)));
    static constexpr int kWidth = static_cast<int>(Bytes / sizeof(T));
    static constexpr int kChains = 8;
    static constexpr int kSpan = kWidth * kChains;
    [[gnu::always_inline]] static Vec Load(const T* p)
    {
        Vec v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    [[gnu::always_inline]] static void Store(T* p, const Vec& v) { std::memcpy(p, &v, sizeof v); }
};

#if defined(__x86_64__) || defined(__i386__)
#define ZEVA_INDICATOR_AVX2 1
// Tests set this to run the 16-byte form on a processor that has AVX2.
inline std::atomic<bool> g_BaselineLanesOnly{false};
inline bool HasAvx2()
{
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0 && __builtin_cpu_supports("fma") != 0;
    }();
    return has && !g_BaselineLanesOnly.load(std::memory_order_relaxed);
}
#define ZEVA_TARGET_AVX2 [[gnu::target("avx2,fma")]]
#else
#define ZEVA_INDICATOR_AVX2 0
#endif

template <class T, int Bytes>
[[gnu::always_inline]] inline void WindowSumsLanes(const T* __restrict terms, int count, int width,
                                                   T* __restrict sums)
{
    using L = TLanes<T, Bytes>;
    using V = typename L::Vec;
    int k = 0;
    for (; k + L::kSpan <= count; k += L::kSpan) {
        V a[L::kChains] = {};
        const T* p = terms + k;
        for (int i = 0; i < width; ++i, ++p) {
#pragma GCC unroll 8
            for (int c = 0; c < L::kChains; ++c)
                a[c] = a[c] + L::Load(p + c * L::kWidth);
        }
#pragma GCC unroll 8
        for (int c = 0; c < L::kChains; ++c)
            L::Store(sums + k + c * L::kWidth, a[c]);
    }
    for (; k < count; ++k) {
        T a = 0;
        for (int i = 0; i < width; ++i)
            a = a + terms[k + i];
        sums[k] = a;
    }
}

#if ZEVA_INDICATOR_AVX2
template <class T> ZEVA_TARGET_AVX2 void WindowSumsAvx2(const T* terms, int count, int width, T* sums)
{
    WindowSumsLanes<T, 32>(terms, count, width, sums);
}
#endif

// Bars of a window summed across a block of outputs at once: sums[k] = terms[k] + ... +
// terms[k + width - 1], each sum formed from 0 in that order, so every sum equals the one a loop
// over its own window gives, while the loops run across bars.
template <class T> void WindowSums(const T* terms, int count, int width, T* sums)
{
#if ZEVA_INDICATOR_AVX2
    if (HasAvx2()) return WindowSumsAvx2(terms, count, width, sums);
#endif
    WindowSumsLanes<T, 16>(terms, count, width, sums);
}
// Two window sums per output and a formula of them: out[k] = formula(the sum of a's window k, the
// sum of b's window k), windows as in WindowSums, a block of outputs at a time. The formula is
// generic: it is called on lanes of sums (a vector type, where ?: selects lane by lane) and on
// single sums, and must do the same arithmetic on both.
template <class T, int Bytes, class F>
[[gnu::always_inline]] inline void PairedWindowsLanes(const T* a, const T* b, int nOut, int width, T* out,
                                                      const F& formula)
{
    T sa[kBlock];
    T sb[kBlock];
    for (int k0 = 0; k0 < nOut; k0 += kBlock) {
        const int count = std::min(kBlock, nOut - k0);
        WindowSumsLanes<T, Bytes>(a + k0, count, width, sa);
        WindowSumsLanes<T, Bytes>(b + k0, count, width, sb);
        using L = TLanes<T, Bytes>;
        int k = 0;
        for (; k + L::kWidth <= count; k += L::kWidth)
            L::Store(out + k0 + k, formula(L::Load(sa + k), L::Load(sb + k)));
        for (; k < count; ++k)
            out[k0 + k] = formula(sa[k], sb[k]);
    }
}

#if ZEVA_INDICATOR_AVX2
template <class T, class F>
ZEVA_TARGET_AVX2 void PairedWindowsAvx2(const T* a, const T* b, int nOut, int width, T* out, const F& formula)
{
    PairedWindowsLanes<T, 32>(a, b, nOut, width, out, formula);
}
#endif

template <class T, class F> void PairedWindows(const T* a, const T* b, int nOut, int width, T* out, const F& formula)
{
#if ZEVA_INDICATOR_AVX2
    if (HasAvx2()) return PairedWindowsAvx2(a, b, nOut, width, out, formula);
#endif
    PairedWindowsLanes<T, 16>(a, b, nOut, width, out, formula);
}
#pragma GCC diagnostic pop

// Simple averages over p bars (p already clamped) of the nAll newest bars of src from one running
// sum started at the first of them, of which the first `skip` are passed over: out receives the
// nAll - skip that follow. The sum is kept in T and divided in double.
template <class T> void RunningAverages(const T* src, int n, int nAll, int p, int skip, T* out)
{
    if (nAll <= 0) return;
    const int base = n - nAll;
    T sum = 0;
    for (int i = base - p + 1; i <= base; ++i)
        sum += src[i];
    if (skip == 0) out[0] = static_cast<T>(static_cast<double>(sum) / p);
    for (int k = 1; k < nAll; ++k) {
        const int t = base + k;
        sum += src[t];
        sum -= src[t - p];
        if (k >= skip) out[k - skip] = static_cast<T>(static_cast<double>(sum) / p);
    }
}


#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
// out[i] = T(double(sums[i]) / p): the averages of running sums, several at a time.
template <class T, int Bytes>
[[gnu::always_inline]] inline void AveragesLanes(const T* sums, int count, int p, T* out)
{
    using D = TLanes<double, Bytes>;
    using V = typename D::Vec;
    constexpr int W = D::kWidth;
    typedef T Source __attribute__((vector_size(W * sizeof(T))));
    const V divisor = V{} + static_cast<double>(p);
    int i = 0;
    for (; i + W <= count; i += W) {
        Source x;
        std::memcpy(&x, sums + i, sizeof x);
        const Source r = __builtin_convertvector(__builtin_convertvector(x, V) / divisor, Source);
        std::memcpy(out + i, &r, sizeof r);
    }
    for (; i < count; ++i)
        out[i] = static_cast<T>(static_cast<double>(sums[i]) / p);
}

// out[i] = T(previous[i] * keep + src[i] * alpha), formed in double: the exponential blend.
template <class T, int Bytes>
[[gnu::always_inline]] inline void BlendLanes(const T* previous, const T* src, int count, double keep,
                                              double alpha, T* out)
{
    using D = TLanes<double, Bytes>;
    using V = typename D::Vec;
    constexpr int W = D::kWidth;
    typedef T Source __attribute__((vector_size(W * sizeof(T))));
    const V k = V{} + keep;
    const V a = V{} + alpha;
    int i = 0;
    for (; i + W <= count; i += W) {
        Source x, y;
        std::memcpy(&x, previous + i, sizeof x);
        std::memcpy(&y, src + i, sizeof y);
        const V blend = __builtin_convertvector(x, V) * k + __builtin_convertvector(y, V) * a;
        const Source r = __builtin_convertvector(blend, Source);
        std::memcpy(out + i, &r, sizeof r);
    }
    for (; i < count; ++i)
        out[i] = static_cast<T>(previous[i] * keep + src[i] * alpha);
}
#pragma GCC diagnostic pop

// One exponential average worked a block of outputs at a time: out[0] = S[0], out[k] = S[k - 1] *
// (1 - a) + src[t] * a, S the simple average from a running sum. The caller steps the running sum
// (sum += src[t], sum -= src[t - p], t = base + k) for the block's outputs into sums, keeping it in
// a local so that several streams' chains run side by side, then calls Form.
template <class T> struct TExpBlock {
    TExpBlock(const T* source, int n, int nOut, int period)
        : src(source), base(n - nOut), p(period), alpha(2.0 / (period + 1)), keep(1.0 - alpha)
    {
    }
    T First()
    {
        for (int i = base - p + 1; i <= base; ++i)
            sum += src[i];
        average = static_cast<T>(static_cast<double>(sum) / p);
        return average;
    }
    // Outputs k .. k + count - 1 from their running sums; averages has room for count + 1.
    template <int Bytes> [[gnu::always_inline]] void Form(const T* sums, int k, int count, T* averages, T* out)
    {
        AveragesLanes<T, Bytes>(sums, count, p, averages + 1);
        Blend<Bytes>(k, count, averages, out);
    }
    // The same with the averages of the running sums already in averages[1 .. count].
    template <int Bytes> [[gnu::always_inline]] void Blend(int k, int count, T* averages, T* out)
    {
        averages[0] = average;
        BlendLanes<T, Bytes>(averages, src + base + k, count, keep, alpha, out);
        average = averages[count];
    }

    const T* src;
    int base;
    int p;
    double alpha;
    double keep;
    T sum = 0;
    T average = 0; // of the output before the next block
};

} // namespace indicator_support
