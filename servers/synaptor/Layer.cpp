/*
 * Builds a layer's storage and weights, then runs its forward pass, error, back-propagation and
 * weight steps over plain arrays. Build calls Allocate, which sizes and places the arrays through
 * LayOut, draws the weights and links the inputs to the outputs of the layer below. A training
 * presentation goes up with Forward, takes the deltas of the top layer from OutputError, passes
 * them down with BackPropagate and changes the weights with StepWeights. BackPropagate reads the
 * weights that StepWeights changes, so it goes first on a layer. For a batch, ZeroDeltas comes
 * before the accumulating OutputError calls and AverageDeltas after them.
 */
#include "servers/synaptor/Layer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <type_traits>
#include <utility>

#include "servers/synaptor/LaneKernels.h"
#include "servers/synaptor/SynaptorRandom.h"

namespace {

// Must stay a power of two, since AlignUp rounds with a mask.
constexpr std::size_t kArrayAlignment = 64;

// Rounds up to a multiple of 64: 100 gives 128, and 64 stays 64.
std::size_t AlignUp(std::size_t n)
{
    return (n + kArrayAlignment - 1) & ~(kArrayAlignment - 1);
}

// Hands out aligned pieces of one block; with a null base it only counts.
class CCarver {
public:
    explicit CCarver(char* base) : m_base(base) {}
    // The start is rounded up, not the end: taking 10 floats and then 3 puts them at bytes 0 and
    // 64 and leaves m_used at 76. Offsets depend on the order and sizes of the calls alone, so a
    // counting run and a placing run agree when both make the same calls.
    template <class U> U* Take(std::size_t count)
    {
        const std::size_t at = AlignUp(m_used);
        m_used = at + count * sizeof(U);
        return m_base ? reinterpret_cast<U*>(m_base + at) : nullptr;
    }
    // The total is rounded too (76 becomes 128), because aligned_alloc expects a size that is a
    // multiple of the alignment.
    std::size_t Used() const { return AlignUp(m_used); }

private:
    char* m_base;
    std::size_t m_used = 0;
};

// Calls f with the same field of both records, for every field.
template <class T, class F> void ForEachStatePair(TStateArrays<T>& a, TStateArrays<T>& b, F f)
{
    // TakeStates and CopyStates both rely on this list: a field left out would get no storage and
    // would not be copied. The order also sets the place of the fields in the block.
    f(a.change, b.change);
    f(a.previousChange, b.previousChange);
    f(a.firstStep, b.firstStep);
    f(a.rate, b.rate);
    f(a.lastDifference, b.lastDifference);
    f(a.largestDifference, b.largestDifference);
    f(a.lastFactor, b.lastFactor);
    f(a.dampingScale, b.dampingScale);
    f(a.gradientLow, b.gradientLow);
    f(a.gradientHigh, b.gradientHigh);
    f(a.weightLow, b.weightLow);
    f(a.weightHigh, b.weightHigh);
}

template <class T> void TakeStates(CCarver& c, TStateArrays<T>& s, std::size_t n)
{
    // The record is paired with itself and the second reference ignored. The element type comes
    // from each field's pointer, so firstStep gets ints and the others their own type.
    ForEachStatePair(
        s, s, [&](auto*& field, auto*&) { field = c.Take<std::remove_reference_t<decltype(*field)>>(n); });
}

// n states from index `from` of one record to index `to` of another.
template <class T>
void CopyStates(TStateArrays<T> source, std::size_t from, TStateArrays<T> target, std::size_t to,
                std::size_t n)
{
    // The records come in by value, which copies their pointers and gives ForEachStatePair the
    // non-const lvalues it binds to; the elements written are still those of the target layer.
    ForEachStatePair(source, target, [&](auto*& a, auto*& b) { std::copy_n(a + from, n, b + to); });
}

// Puts one state back to the start of learning. The gradient and weight limits are left alone, so
// they outlive a new randomisation.
template <class T> void ResetState(const TStateArrays<T>& s, std::size_t k)
{
    s.change[k] = T(kInitialChange);
    s.previousChange[k] = T(kInitialChange);
    s.firstStep[k] = 1;
    s.rate[k] = T(kInitialRate);
    s.largestDifference[k] = 0;
}

// The first neuron whose net input reaches +-limit (n when none does).
template <class T> int FirstSaturated(const T* net, int n, T limit)
{
    // The bound itself counts as saturated: with 10 inputs the caller passes 40, so 39.9 passes
    // while 40 and -40 stop the scan.
    for (int j = 0; j < n; ++j)
        if (net[j] <= -limit || net[j] >= limit) return j;
    return n;
}

// The net inputs of every row into `net`, then the activation of those before the first
// saturated one; FALSE when one saturated (the neurons from it on keep their outputs).
BOOL ForwardRows(const TLaneKernels& k, const float* w, const float* b, const float* x, float* net,
                 float* out, int n, int m, int stride, float gain, bool logistic)
{
    // The kernel answers the index of the first saturated neuron, so only an answer of n means
    // that the whole layer was computed. The limit grows with the real input count m, not with the
    // padded stride.
    return k.forward(w, b, x, net, out, n, stride, gain, float(4 * m), logistic) == n;
}

// The double layers take no lane kernels, but follow the same contract: net inputs for every row,
// outputs only before the first saturated neuron.
BOOL ForwardRows(const TLaneKernels&, const double* w, const double* b, const double* x, double* net,
                 double* out, int n, int m, int stride, double gain, bool logistic)
{
    for (int j = 0; j < n; ++j)
        net[j] = lanes::NetInput(w + std::size_t(j) * stride, b[j], x, stride);
    const int valid = FirstSaturated(net, n, double(4 * m));
    for (int j = 0; j < valid; ++j)
        out[j] = logistic ? Logistic(net[j], gain) : Tangent(net[j], gain);
    return valid == n;
}

} // namespace

// ---- TNeuron -----------------------------------------------------------------------------------

template <class T> T& TNeuron<T>::Bias() const
{
    // A reference into the layer's block, with no check of the index. It dangles once Allocate
    // replaces the block.
    return m_l.m_pBiases[m_j];
}
template <class T> T& TNeuron<T>::BestBias() const
{
    return m_l.m_pBestBiases[m_j];
}
template <class T> T* TNeuron<T>::Weights() const
{
    // Rows are a stride apart, not a width: with 10 inputs the stride is 16 and neuron 3 starts at
    // element 48.
    return m_l.m_pWeights + std::size_t(m_j) * m_l.m_nStride;
}
template <class T> T* TNeuron<T>::BestWeights() const
{
    return m_l.m_pBestWeights + std::size_t(m_j) * m_l.m_nStride;
}
template <class T> const T* TNeuron<T>::Inputs() const
{
    return m_l.m_pInputs;
}
template <class T> int TNeuron<T>::InputCount() const
{
    return m_l.m_nWidth;
}
template <class T> TWeightState<T> TNeuron<T>::BiasState() const
{
    // The view keeps a reference to the layer's record of pointers, so it must not outlive the
    // layer.
    return TWeightState<T>(m_l.m_BiasStates, std::size_t(m_j));
}
template <class T> TWeightState<T> TNeuron<T>::WeightState(int input) const
{
    // State cells are numbered like the weight cells, so one index serves both matrices.
    return TWeightState<T>(m_l.m_WeightStates, std::size_t(m_j) * m_l.m_nStride + input);
}
template <class T> int& TNeuron<T>::Active() const
{
    return m_l.m_pActive[m_j];
}
template <class T> int& TNeuron<T>::Frozen() const
{
    return m_l.m_pFrozen[m_j];
}
template <class T> T& TNeuron<T>::InitialLow() const
{
    return m_l.m_pInitialLow[m_j];
}
template <class T> T& TNeuron<T>::InitialHigh() const
{
    return m_l.m_pInitialHigh[m_j];
}

// ---- TLayer: building ----------------------------------------------------------------------------

template <class T> void TLayer<T>::TBlockDeleter::operator()(void* p) const
{
    // The block comes from std::aligned_alloc, so it has to go back through free and not delete.
    std::free(p);
}

template <class T> TLayer<T>::TLayer() = default;
template <class T> TLayer<T>::~TLayer() = default;

template <class T> int TLayer<T>::RowStride(int width)
{
    return LanePadded(width);
}

// Runs twice per allocation, first with a null base to measure and then to place. Both runs need
// the same arguments, or the pieces would overrun the block. The measuring run sets the array
// members it visits to null, so the old block must be released before it.
template <class T> std::size_t TLayer<T>::LayOut(char* base, int n, int w, int stride)
{
    CCarver c(base);
    const std::size_t neurons = std::size_t(n);
    // Padded with zeros to whole lanes: the layer above reads them as its inputs.
    m_pOutputs = c.Take<T>(std::size_t(LanePadded(n)));
    if (w > 0) {
        const std::size_t cells = neurons * std::size_t(stride);
        // Padded like the outputs, because the float kernels may write whole lanes past the last
        // neuron.
        m_pNets = c.Take<T>(std::size_t(LanePadded(n)));
        m_pDeltas = c.Take<T>(neurons);
        m_pDeltaCounts = c.Take<int>(neurons);
        m_pBiases = c.Take<T>(neurons);
        m_pBestBiases = c.Take<T>(neurons);
        m_pWeights = c.Take<T>(cells);
        m_pBestWeights = c.Take<T>(cells);
        m_pActive = c.Take<int>(neurons);
        m_pFrozen = c.Take<int>(neurons);
        m_pInitialLow = c.Take<T>(neurons);
        m_pInitialHigh = c.Take<T>(neurons);
        TakeStates(c, m_BiasStates, neurons);
        TakeStates(c, m_WeightStates, cells);
    }
    return c.Used();
}

template <class T> void TLayer<T>::FreeArrays()
{
    m_Block.reset();
    // With width 0 this clears m_pOutputs alone, so the other pointers are cleared by hand below.
    // An array added to LayOut needs its line here too.
    LayOut(nullptr, 0, 0, 0);
    m_pNets = m_pDeltas = m_pBiases = m_pBestBiases = m_pWeights = m_pBestWeights = nullptr;
    m_pInitialLow = m_pInitialHigh = nullptr;
    m_pDeltaCounts = m_pActive = m_pFrozen = nullptr;
    m_BiasStates = TStateArrays<T>();
    m_WeightStates = TStateArrays<T>();
    m_nCapacity = 0;
    m_nMatrixSize = 0;
}

// Covers the whole capacity and every matrix cell, padding included. A later Allocate may reuse
// the block with another stride, and cells that were padding then hold real weights whose limits
// must already be set.
template <class T> void TLayer<T>::InitialiseRanges()
{
    auto ranges = [](const TStateArrays<T>& s, std::size_t n) {
        std::fill_n(s.gradientLow, n, T(-kGradientLimit));
        std::fill_n(s.gradientHigh, n, T(kGradientLimit));
        std::fill_n(s.weightLow, n, T(-kWeightLimit));
        std::fill_n(s.weightHigh, n, T(kWeightLimit));
    };
    const std::size_t n = std::size_t(m_nCapacity);
    ranges(m_BiasStates, n);
    ranges(m_WeightStates, n * std::size_t(m_nStride));
    std::fill_n(m_pActive, n, 1);
    std::fill_n(m_pInitialLow, n, T(-kInitialBound));
    std::fill_n(m_pInitialHigh, n, T(kInitialBound));
    for (std::size_t k = 0; k < n * std::size_t(m_nStride); ++k)
        ResetState(m_WeightStates, k);
    for (std::size_t k = 0; k < n; ++k)
        ResetState(m_BiasStates, k);
}

template <class T> BOOL TLayer<T>::Allocate(int n, int w, BOOL reset)
{
    // A matrix size of zero makes the next weighted Allocate with neurons and inputs take a new
    // block.
    if (m_nActivation < kInputActivation || m_nActivation > kLogisticActivation) {
        m_nWidth = m_nStride = m_nMatrixSize = 0;
        return FALSE;
    }
    const bool weighted = m_nActivation != kInputActivation;
    const int width = weighted ? w : 0;
    const int stride = RowStride(width);
    // The block is reused while it is large enough and at least half used: at a capacity of 100,
    // 50 neurons keep it and 49 replace it. A weighted layer also needs an existing matrix with
    // room for n rows of the new stride.
    const bool full = !m_pOutputs || n > m_nCapacity || n < m_nCapacity / 2 ||
                      (weighted && m_nMatrixSize < n * stride) || (weighted && !m_pWeights);
    if (full) {
        FreeArrays();
        if (n <= 0) return FALSE;
        const std::size_t bytes = LayOut(nullptr, n, width, stride);
        void* block = std::aligned_alloc(kArrayAlignment, bytes);
        if (!block) {
            FreeArrays();
            m_nNeurons = 0;
            return FALSE;
        }
        // The zeros are relied on: row and output padding must not add to a net input, and every
        // neuron starts out not frozen.
        std::memset(block, 0, bytes);
        m_Block.reset(static_cast<char*>(block));
        LayOut(m_Block.get(), n, width, stride);
        m_nCapacity = n;
        m_nWidth = width;
        m_nStride = stride;
        m_nMatrixSize = n * stride;
        m_nNeurons = n;
        if (weighted) InitialiseRanges();
        return TRUE;
    }
    // From here on the old block is kept. m_nCapacity and m_nMatrixSize go on describing the
    // block, not the layer's present size.
    m_nNeurons = n;
    if (weighted) {
        // The whole old matrix is cleared, since under a new stride old weights could land in the
        // padding of a row.
        std::fill_n(m_pWeights, m_nMatrixSize, T(0));
        std::fill_n(m_pBestWeights, m_nMatrixSize, T(0));
        m_nWidth = width;
        m_nStride = stride;
        if (reset) {
            std::fill_n(m_pBiases, m_nCapacity, T(0));
            std::fill_n(m_pBestBiases, m_nCapacity, T(0));
            std::fill_n(m_pDeltas, m_nCapacity, T(0));
            std::fill_n(m_pDeltaCounts, m_nCapacity, 0);
            // Zero bounds make each neuron draw within the bounds it already has.
            for (int j = 0; j < n; ++j)
                RandomizeNeuron(j, 0, 0, TRUE);
        }
    }
    if (reset) std::fill_n(m_pOutputs, m_nCapacity, T(0));
    // The outputs past the neurons are the next layer's zero padding, whatever this layer held.
    std::fill(m_pOutputs + std::max(n, 0), m_pOutputs + LanePadded(m_nCapacity), T(0));
    return n > 0;
}

template <class T> BOOL TLayer<T>::LinkInputs()
{
    if (!m_pPrevious || m_nActivation == kInputActivation) return FALSE;
    // A borrowed pointer into the previous layer's block: it has to be linked again whenever that
    // layer reallocates.
    m_pInputs = m_pPrevious->m_pOutputs;
    return m_pInputs != nullptr;
}

template <class T>
BOOL TLayer<T>::Build(int index, int kind, TLayer* previous, int neurons, int scalingMethod,
                      const CMathThresholds* settings)
{
    CSingleLock lock(&m_Lock, TRUE);
    neurons = std::clamp(neurons, 0, kMaxNeurons);
    m_nIndex = index;
    m_nActivation = kind;
    m_pPrevious = previous;
    m_pSettings = settings;
    m_nScalingMethod = scalingMethod;
    m_Gain = T(1);
    m_nOutputRange = kind == kLogisticActivation ? 0 : 2;
    const int width = previous ? previous->m_nNeurons : 0;
    // When sizes are unchanged the weights and learning states survive a rebuild, although the
    // gain goes back to 1.
    const bool changed =
        !m_pOutputs || neurons != m_nNeurons || (kind != kInputActivation && width != m_nWidth);
    if (changed) {
        // Allocate also answers FALSE for an empty layer, which is no failure here.
        if (!Allocate(neurons, width, FALSE) && neurons > 0) return FALSE;
        if (kind != kInputActivation)
            for (int j = 0; j < m_nNeurons; ++j)
                RandomizeNeuron(j, 0, 0, TRUE);
    }
    // Done even when nothing changed, because the previous layer may have moved its outputs.
    if (kind != kInputActivation) LinkInputs();
    return TRUE;
}

// ---- TLayer: weights -----------------------------------------------------------------------------

template <class T> void TLayer<T>::ResetStates(int j)
{
    ResetState(m_BiasStates, std::size_t(j));
    const std::size_t row = std::size_t(j) * m_nStride;
    // Stops at the width, as the padding cells are not trained.
    for (int i = 0; i < m_nWidth; ++i)
        ResetState(m_WeightStates, row + i);
}

template <class T> void TLayer<T>::RandomizeNeuron(int j, T lo, T hi, BOOL setBest)
{
    if (!m_pWeights || j < 0 || j >= m_nNeurons) return;
    // The stored bounds change only when both arguments are non-zero; a zero in either keeps both.
    if (lo != T(0) && hi != T(0)) {
        m_pInitialLow[j] = lo;
        m_pInitialHigh[j] = hi;
    }
    const T low = m_pInitialLow[j];
    const T span = m_pInitialHigh[j] - low;
    CRandomGenerator& random = GetSynaptorRandom();
    const double scale = random.GetScale();
    // With bounds -0.2 and 0.2 the span is 0.4, so a scaled random value of 0.75 gives -0.2 + 0.75
    // * 0.4 = 0.1.
    auto draw = [&] { return T(low + double(random.NextValue()) * scale * span); };
    // The bias is drawn before the weights, in input order. Another order would give different
    // weights from the same random sequence.
    m_pBiases[j] = draw();
    if (setBest) m_pBestBiases[j] = m_pBiases[j];
    T* row = m_pWeights + std::size_t(j) * m_nStride;
    T* best = m_pBestWeights + std::size_t(j) * m_nStride;
    for (int i = 0; i < m_nWidth; ++i) {
        row[i] = draw();
        if (setBest) best[i] = row[i];
    }
    // The learning history belonged to the old weights, so the bias and the row start afresh.
    ResetStates(j);
}

template <class T> void TLayer<T>::Randomize(T lo, T hi, BOOL setBest)
{
    for (int j = 0; j < m_nNeurons; ++j)
        RandomizeNeuron(j, lo, hi, setBest);
}

template <class T> void TLayer<T>::SaveWeightsBest()
{
    if (!m_pWeights) return;
    CSingleLock lock(&m_Lock, TRUE);
    std::copy_n(m_pBiases, m_nNeurons, m_pBestBiases);
    std::copy_n(m_pWeights, m_nMatrixSize, m_pBestWeights);
}

template <class T> BOOL TLayer<T>::CopyFrom(TLayer& other)
{
    // Leaves before the locking below, which would otherwise take the same lock twice.
    if (&other == this) return TRUE;
    // In the one global order of the networks' two- and three-layer locks (their addresses).
    CCriticalSection* locks[] = {&m_Lock, &other.m_Lock};
    // Two threads copying in opposite directions then lock in the same order and cannot each hold
    // what the other waits for.
    if (std::less<>()(locks[1], locks[0])) std::swap(locks[0], locks[1]);
    CSingleLock lock(locks[0], TRUE);
    CSingleLock otherLock(locks[1], TRUE);
    // Nothing is resized here: layers of different shape are refused before any member is changed.
    if (other.m_nNeurons != m_nNeurons || other.m_nWidth != m_nWidth) return FALSE;
    m_Gain = other.m_Gain;
    m_nScalingMethod = other.m_nScalingMethod;
    m_nCascadeOn = other.m_nCascadeOn;
    m_nCascadeNeurons = other.m_nCascadeNeurons;
    // Layers without weights, such as input layers, are finished once the settings are copied.
    if (!m_pWeights || !other.m_pWeights) return TRUE;
    const std::size_t n = std::size_t(m_nNeurons);
    std::copy_n(other.m_pBiases, n, m_pBiases);
    std::copy_n(other.m_pBestBiases, n, m_pBestBiases);
    std::copy_n(other.m_pActive, n, m_pActive);
    std::copy_n(other.m_pFrozen, n, m_pFrozen);
    std::copy_n(other.m_pInitialLow, n, m_pInitialLow);
    std::copy_n(other.m_pInitialHigh, n, m_pInitialHigh);
    CopyStates(other.m_BiasStates, 0, m_BiasStates, 0, n);
    for (std::size_t j = 0; j < n; ++j) {
        // Each side uses its own stride and only the real width is copied, so the target's padding
        // stays zero.
        const std::size_t from = j * other.m_nStride, to = j * m_nStride, w = std::size_t(m_nWidth);
        std::copy_n(other.m_pWeights + from, w, m_pWeights + to);
        std::copy_n(other.m_pBestWeights + from, w, m_pBestWeights + to);
        CopyStates(other.m_WeightStates, from, m_WeightStates, to, w);
    }
    return TRUE;
}

// ---- TLayer: a presentation ----------------------------------------------------------------------

template <class T> BOOL TLayer<T>::Forward(int weightSet)
{
    if (!m_pInputs || (weightSet != 0 && weightSet != 1)) return FALSE;
    const T* w = weightSet ? m_pBestWeights : m_pWeights;
    const T* b = weightSet ? m_pBestBiases : m_pBiases;
    if (!w || !b) return FALSE;
    // Every path gives the same bits; without the processor setting the scalar one is taken.
    const TLaneKernels& kernels =
        HasVectorPath() ? GetActiveLaneKernels() : GetLaneKernels(ELanePath::Scalar);
    // On FALSE the outputs from the saturated neuron on are still those of an earlier pass, so the
    // layer's result must not be used as a whole.
    return ForwardRows(kernels, w, b, m_pInputs, m_pNets, m_pOutputs, m_nNeurons, m_nWidth, m_nStride, m_Gain,
                       m_nActivation == kLogisticActivation);
}

template <class T> BOOL TLayer<T>::OutputError(const T* targets, T* error, bool accumulate)
{
    if (m_nActivation != kLogisticActivation || !m_pDeltas) return FALSE;
    const int n = m_nNeurons;
    const T* o = m_pOutputs;
    T* deltas = m_pDeltas;
    int* counts = m_pDeltaCounts;
    const T gain = m_Gain;
    T sum = 0;
    for (int j = 0; j < n; ++j) {
        const T d = targets[j] - o[j];
        m_ErrorScratch = d;
        sum += d * d;
        // Dividing by the target when the output is too low and by the output when it is too high
        // keeps r within -1 and 1 for non-negative values. Target 0.8 and output 0.6 give 0.2 /
        // 0.8 = 0.25; target 0.2 and output 0.8 give -0.6 / 0.8 = -0.75.
        const T divisor = d >= T(0) ? targets[j] : o[j];
        // A zero divisor gives no correction instead of an infinity or a NaN.
        const T r = divisor == T(0) ? T(0) : d / divisor;
        const T delta = LogisticDerivative(o[j], gain) * r;
        if (accumulate) {
            deltas[j] += delta;
            ++counts[j];
        } else {
            deltas[j] = delta;
        }
    }
    *error = sum / T(n);
    return TRUE;
}

template <class T> BOOL TLayer<T>::BackPropagate()
{
    TLayer* below = m_pPrevious;
    // An input layer laid out without weights has no deltas, so the downward chain ends here with
    // FALSE.
    if (!below || !below->m_pDeltas || !m_pWeights) return FALSE;
    const int n = m_nNeurons;
    const int m = below->m_nNeurons;
    const std::size_t stride = std::size_t(m_nStride);
    const T* deltas = m_pDeltas;
    const T* w = m_pWeights;
    // The sums are built directly in the lower layer's deltas, replacing what was there.
    T* sums = below->m_pDeltas;
    // Each sum keeps its own order (k ascending); the inputs are walked side by side.
    std::fill_n(sums, m, T(0));
    for (int k = 0; k < n; ++k) {
        const T dk = deltas[k];
        const T* row = w + k * stride;
        for (int i = 0; i < m; ++i)
            sums[i] += dk * row[i];
    }
    const T* o = below->m_pOutputs;
    const T gain = below->m_Gain;
    // The derivative is that of the lower layer, taken from its outputs and its own gain, since
    // these deltas are its own.
    if (below->m_nActivation == kLogisticActivation) {
        for (int i = 0; i < m; ++i)
            sums[i] = LogisticDerivative(o[i], gain) * sums[i];
    } else {
        for (int i = 0; i < m; ++i)
            sums[i] = TangentDerivative(o[i], gain) * sums[i];
    }
    return TRUE;
}

template <class T> BOOL TLayer<T>::StepWeights()
{
    if (!m_pWeights || !m_pInputs) return FALSE;
    const int n = m_nNeurons;
    const int m = m_nWidth;
    const std::size_t stride = std::size_t(m_nStride);
    const T* x = m_pInputs;
    const T* deltas = m_pDeltas;
    const int* frozen = m_pFrozen;
    T* biases = m_pBiases;
    const TStateArrays<T> biasStates = m_BiasStates;
    const TStateArrays<T> weightStates = m_WeightStates;
    for (int j = 0; j < n; ++j) {
        if (frozen[j]) continue;
        const T dj = deltas[j];
        // The bias acts as a weight on a constant input of 1, so its gradient is the delta itself.
        if (!StepWeight(dj, biases[j], biasStates, std::size_t(j))) return FALSE;
        T* row = m_pWeights + j * stride;
        const std::size_t first = j * stride;
        for (int i = 0; i < m; ++i) {
            // An input of 0.5 and a delta of 0.2 give a gradient of 0.1. A failing step returns at
            // once with no rollback, so earlier neurons keep their new weights.
            const T g = x[i] * dj;
            if (!StepWeight(g, row[i], weightStates, first + i)) return FALSE;
        }
    }
    return TRUE;
}

template <class T> void TLayer<T>::AverageDeltas()
{
    for (int j = 0; j < m_nNeurons; ++j)
        if (m_pDeltaCounts[j] > 0) {
            // Three accumulated deltas summing to 0.6 become 0.2.
            m_pDeltas[j] = m_pDeltas[j] / T(m_pDeltaCounts[j]);
            // With the count at 1 a second call changes nothing. Accumulating further without
            // ZeroDeltas would count the average as a single presentation.
            m_pDeltaCounts[j] = 1;
        }
}

template <class T> void TLayer<T>::ZeroDeltas()
{
    if (!m_pDeltas) return;
    std::fill_n(m_pDeltas, m_nNeurons, T(0));
    std::fill_n(m_pDeltaCounts, m_nNeurons, 0);
}

// ---- TLayer: cascade -----------------------------------------------------------------------------

template <class T> BOOL TLayer<T>::SetCascadeNeuron(int& n)
{
    CSingleLock lock(&m_Lock, TRUE);
    // Cleared first, so the refusals below also leave the cascade off.
    m_nCascadeOn = 0;
    if (m_nActivation != kTangentActivation || !m_pActive) return FALSE;
    const int count = m_nNeurons;
    // -1 ends the cascade: every neuron is active and trainable again.
    if (n == -1) {
        std::fill_n(m_pActive, count, 1);
        std::fill_n(m_pFrozen, count, 0);
        return TRUE;
    }
    if (n >= count) {
        n = count - 1;
        m_nCascadeNeurons = count - 1;
        return FALSE;
    }
    m_nCascadeOn = 1;
    // Anything below 2, apart from the -1 handled above, is raised to 2, so the first three
    // neurons form the smallest stage.
    n = std::min(std::max(n, 2), count - 1);
    for (int i = 3; i < count; ++i) {
        m_pActive[i] = i <= n ? 1 : 0;
        // Only the newest neuron and the one before it go on learning. With 8 neurons and n = 5,
        // neurons 3 to 5 are active, 4 and 5 train, and 3, 6 and 7 are frozen.
        m_pFrozen[i] = (i == n || i == n - 1) ? 0 : 1;
    }
    for (int i = 0; i < std::min(3, count); ++i)
        m_pFrozen[i] = n > 3 ? 1 : 0;
    m_nCascadeNeurons = n;
    return TRUE;
}

// The member templates are defined in this source file, so a layer of another element type would
// need its own instantiation here to link.
template class TNeuron<float>;
template class TNeuron<double>;
template class TLayer<float>;
template class TLayer<double>;
