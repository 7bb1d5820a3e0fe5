/*
 * Implements a layered feed-forward network over TLayer<T> objects: layer 0 holds the inputs,
 * tangent layers follow and a logistic layer gives the outputs. Create builds the layers, Analyze
 * runs a pattern forward and, when learning, sends the error back and steps the weights.
 * Crossover, Mutate, IsSame and SetTo treat whole networks as members of a population, working
 * layer by layer. The decay words live beside the layers in m_DecayWords, so code that sizes,
 * copies or compares weights must handle them too. The weight loops start at layer 1, since the
 * input layer has no weights.
 */
#include "servers/cognitor/NNImp.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <utility>

#include "foundation/analysis/RandomDraws.h"
#include "foundation/analysis/TNNMutationParams.h"
#include "servers/cognitor/CognitorRandom.h"

namespace {

constexpr int kScalingMethod = 5;
// The value that decay words take when a layer is first sized or changes size; UseWeightDecay
// overwrites it.
constexpr int kDefaultDecayWord = 1;
// Limits the result of a step mutation to -1 .. 1; mirrored and freshly drawn values are not
// clamped.
constexpr double kPerturbationLimit = 1.0;

template <class T> bool IsWeighted(const TLayer<T>& layer)
{
    return layer.GetActivation() == kTangentActivation || layer.GetActivation() == kLogisticActivation;
}

// The fields of one weight (or bias) state that travel with it in a crossover.
template <class T>
void CopyCrossedState(const TStateArrays<T>& from, std::size_t k, const TStateArrays<T>& to, std::size_t m)
{
    // The source and target indexes are separate because the two layers may have different
    // strides.
    to.change[m] = from.change[k];
    to.previousChange[m] = from.previousChange[k];
    to.firstStep[m] = from.firstStep[k];
    to.rate[m] = from.rate[k];
    to.largestDifference[m] = from.largestDifference[k];
}

// The fields of one state that two equal networks share.
template <class T>
bool SameState(const TStateArrays<T>& a, std::size_t k, const TStateArrays<T>& b, std::size_t m)
{
    // previousChange and firstStep travel in a crossover but are not compared, so networks that
    // differ only there count as equal.
    return a.change[k] == b.change[m] && a.rate[k] == b.rate[m] &&
           a.largestDifference[k] == b.largestDifference[m];
}

} // namespace

template <class T> TNNImp<T>::TNNImp() : m_Settings(GetModuleMathThresholds()) {}

template <class T> TNNImp<T>::~TNNImp() = default;

// Each form has a generator of its own, so crossing float networks does not advance the sequence
// that double networks draw from.
template <class T> CRandomGenerator& TNNImp<T>::LayerCrossoverRandom()
{
    TCognitorRandom& random = GetCognitorRandom();
    if constexpr (std::is_same_v<T, float>)
        return random.m_FloatLayerCrossover;
    else
        return random.m_DoubleLayerCrossover;
}

// ---- building --------------------------------------------------------------------------------------

template <class T> TLayer<T>* TNNImp<T>::GetLayer(int i) const
{
    // Out-of-range indexes give null, which GetWeightInitRange relies on when it asks for the
    // layer below layer 0.
    return i >= 0 && i < static_cast<int>(m_Layers.size()) ? m_Layers[i].get() : nullptr;
}

template <class T> int TNNImp<T>::GetHiddenNeurons(int index) const
{
    // The bound is the capacity of the array and not the number of hidden layers in use, so
    // callers limit the index to Layers - 3 themselves.
    return index >= 0 && index < kMaxHiddenLayers ? HiddenNeurons[index] : 0;
}

template <class T> BOOL TNNImp<T>::SameStructure(const TNNImp& other) const
{
    if (Layers != other.Layers || InputNeurons != other.InputNeurons || OutputNeurons != other.OutputNeurons)
        return FALSE;
    // Only the entries in use are compared: 2 of them for 4 layers. The clamp also turns the -2 of
    // a network without layers into 0.
    const int hidden = std::clamp(Layers - 2, 0, kMaxHiddenLayers);
    return std::equal(HiddenNeurons, HiddenNeurons + hidden, other.HiddenNeurons) ? TRUE : FALSE;
}

template <class T> void TNNImp<T>::FreeLayers()
{
    // The decay words go together with the layers because both are indexed by layer number.
    m_Layers.clear();
    m_DecayWords.clear();
    m_pInputLayer = m_pFirstHidden = m_pOutputLayer = nullptr;
    Layers = InputNeurons = OutputNeurons = 0;
}

template <class T> BOOL TNNImp<T>::BuildLayers()
{
    const int last = Layers - 1;
    // Layers are built upwards because each one is given the layer below it. With 4 inputs, hidden
    // sizes 6 and 3, and 2 outputs, layers 0 to 3 get 4, 6, 3 and 2 neurons, and the kinds are
    // input, tangent, tangent and logistic.
    for (int i = 0; i <= last; ++i) {
        TLayer<T>* previous = i > 0 ? m_Layers[i - 1].get() : nullptr;
        const int kind = i == 0 ? kInputActivation : i == last ? kLogisticActivation : kTangentActivation;
        const int neurons = i == 0 ? InputNeurons : i == last ? OutputNeurons : HiddenNeurons[i - 1];
        if (!m_Layers[i]->Build(i, kind, previous, neurons, kScalingMethod, &m_Settings)) return FALSE;
    }
    return TRUE;
}

template <class T> void TNNImp<T>::SizeDecayWords()
{
    m_DecayWords.resize(m_Layers.size());
    for (std::size_t i = 0; i < m_Layers.size(); ++i) {
        const TLayer<T>& layer = *m_Layers[i];
        // One word for each weight and one for each bias: 3 neurons over 4 inputs need 3 * (4 + 1)
        // = 15. The unweighted input layer gets an empty list, which keeps the indexes aligned.
        const std::size_t words =
            IsWeighted(layer) ? std::size_t(layer.GetNeurons()) * (std::size_t(layer.GetWidth()) + 1) : 0;
        // Words are reset only when their number changes, so flags set by UseWeightDecay survive a
        // rebuild to the same size.
        if (m_DecayWords[i].size() != words) m_DecayWords[i].assign(words, kDefaultDecayWord);
    }
}

// Weight words come first, row by row, then the bias words; passing the width as input selects the
// bias. With 3 neurons and width 4, neuron 1 has input 2 at 1 * 4 + 2 = 6 and its bias at 3 * 4 +
// 1 = 13. Rows are packed by width, so this index is not the stride-based one of the weight
// arrays. Nothing is range-checked.
template <class T> int& TNNImp<T>::DecayWord(int layer, int j, int input)
{
    const TLayer<T>& l = *m_Layers[layer];
    const std::size_t width = std::size_t(l.GetWidth());
    const std::size_t k =
        input < l.GetWidth() ? std::size_t(j) * width + input : std::size_t(l.GetNeurons()) * width + j;
    return m_DecayWords[layer][k];
}

// The arguments are checked before any member changes, so a refused call leaves the network as it
// was; a failure in BuildLayers comes after the sizes have been replaced. A count of inputs or
// outputs that is not positive keeps the present one. The layer count is clamped first, and
// hiddenSizes must hold the clamped count less two entries.
template <class T>
BOOL TNNImp<T>::Create(int inputs, const int* hiddenSizes, int outputs, int layers, BOOL randomize)
{
    layers = std::clamp(layers, kMinLayers, kMaxLayers);
    if (!hiddenSizes) return FALSE;
    // Every layer has neurons: a weighted layer over an empty one has nothing to weigh.
    if ((inputs > 0 ? inputs : InputNeurons) < 1 || (outputs > 0 ? outputs : OutputNeurons) < 1) return FALSE;
    const int hidden = layers - 2;
    if (!std::all_of(hiddenSizes, hiddenSizes + hidden,
                     [](int s) { return s >= kMinHidden && s < kHiddenLimit; }))
        return FALSE;
    // The layers hold at most this many neurons; a larger count would not fit their arrays.
    if (inputs > TLayer<T>::kMaxNeurons || outputs > TLayer<T>::kMaxNeurons) return FALSE;
    std::copy_n(hiddenSizes, hidden, HiddenNeurons);
    if (inputs > 0) InputNeurons = inputs;
    if (outputs > 0) OutputNeurons = outputs;
    TrainPass = 0;
    BestPass = 0;
    // With an unchanged layer count the layer objects are kept and built again, so the three
    // cached pointers stay valid. Otherwise all are replaced and the pointers are taken anew.
    if (m_Layers.empty() || layers != Layers) {
        m_Layers.clear();
        m_DecayWords.clear();
        for (int i = 0; i < layers; ++i)
            m_Layers.push_back(std::make_unique<TLayer<T>>());
        m_pInputLayer = m_Layers.front().get();
        m_pFirstHidden = m_Layers[1].get();
        m_pOutputLayer = m_Layers.back().get();
    }
    Layers = layers;
    if (!BuildLayers()) return FALSE;
    // This has to follow BuildLayers, because the number of words comes from each layer's neurons,
    // width and activation.
    SizeDecayWords();
    if (randomize) RandomizeWeights(TRUE);
    return TRUE;
}

template <class T> BOOL TNNImp<T>::LinkLayers()
{
    if (m_Layers.size() < 2) return FALSE;
    BOOL ok = TRUE;
    for (std::size_t i = 1; i < m_Layers.size(); ++i) {
        CSingleLock lock(&m_Layers[i]->GetLock(), TRUE);
        // LinkInputs stands before ok so that the remaining layers are still linked after one has
        // failed.
        ok = m_Layers[i]->LinkInputs() && ok;
    }
    return ok;
}

// ---- weights -----------------------------------------------------------------------------------------

template <class T> void TNNImp<T>::GetWeightInitRange(int layer, T& low, T& high) const
{
    low = WeightInitLow;
    high = WeightInitHigh;
    const TLayer<T>* previous = GetLayer(layer - 1);
    // The fixed range set above stands unless the dynamic mode is on and the layer below has
    // neurons.
    if (UseDynamicWeightInit != 1 || !previous || previous->GetNeurons() <= 0) return;
    // The range narrows as the fan-in grows: 16 neurons below give 1 / sqrt(16) = 0.25, hence
    // -0.25 .. 0.25, unless kLargestDynamicBound is smaller.
    const double bound = 1.0 / std::sqrt(static_cast<double>(previous->GetNeurons()));
    high = T(std::min(bound, kLargestDynamicBound));
    low = T(std::max(-bound, -kLargestDynamicBound));
}

// Only TrainPass restarts here; BestPass keeps its value unless the caller goes through Reset.
template <class T> void TNNImp<T>::RandomizeWeights(BOOL setBest)
{
    TrainPass = 0;
    for (std::size_t i = 1; i < m_Layers.size(); ++i) {
        TLayer<T>& layer = *m_Layers[i];
        T low, high;
        GetWeightInitRange(static_cast<int>(i), low, high);
        CSingleLock lock(&layer.GetLock(), TRUE);
        layer.Randomize(low, high, setBest);
    }
}

template <class T> void TNNImp<T>::Reset()
{
    RandomizeWeights(TRUE);
    BestPass = 0;
    TrainPass = 0;
}

template <class T> void TNNImp<T>::SaveWeightsBest()
{
    for (std::size_t i = 1; i < m_Layers.size(); ++i)
        m_Layers[i]->SaveWeightsBest();
}

template <class T> void TNNImp<T>::UseWeightDecay(int flag)
{
    for (std::size_t i = 0; i < m_Layers.size(); ++i) {
        // CrossLayer and SameLayer use the decay words under the layer locks, so the fill takes
        // the same lock.
        CSingleLock lock(&m_Layers[i]->GetLock(), TRUE);
        std::fill(m_DecayWords[i].begin(), m_DecayWords[i].end(), flag);
    }
}

// ---- a presentation ------------------------------------------------------------------------------------

template <class T>
BOOL TNNImp<T>::Analyze(int weightSet, BOOL learning, const T* input, T* output, const T* target)
{
    if (m_Layers.size() < 2 || !input || !output) return FALSE;
    // Linking is put off until the first presentation; a null m_pInputs in the first hidden layer
    // stands for the whole network not being linked yet.
    if (!m_pFirstHidden->m_pInputs && !LinkLayers()) return FALSE;
    std::copy_n(input, InputNeurons, m_pInputLayer->m_pOutputs);
    for (std::size_t i = 1; i < m_Layers.size(); ++i)
        if (!m_Layers[i]->Forward(weightSet)) return FALSE;
    // The outputs are handed over before any error or learning step, so the caller has them even
    // if a later step answers FALSE.
    std::copy_n(m_pOutputLayer->m_pOutputs, OutputNeurons, output);
    // Error changes only when a target is given; a presentation without one leaves the previous
    // value.
    if (target && !m_pOutputLayer->OutputError(target, &Error, BatchFlag == 1)) return FALSE;
    if (!learning) return TRUE;
    // The weight step needs this presentation's output deltas.
    if (!target) return FALSE;
    ++TrainPass;
    const int last = static_cast<int>(m_Layers.size()) - 1;
    // The error runs from the output layer down and stops at layer 2, since layer 1 has only the
    // input layer below it. With 4 layers the calls are for 3 and then 2.
    for (int l = last; l >= 2; --l)
        if (!m_Layers[l]->BackPropagate()) return FALSE;
    // No weight moves until every delta is known, because the backward pass must see the same
    // weights as the forward pass.
    for (int l = 1; l <= last; ++l)
        if (!m_Layers[l]->StepWeights()) return FALSE;
    return TRUE;
}

// ---- crossover ----------------------------------------------------------------------------------------

template <class T>
BOOL TNNImp<T>::CrossLayer(int i, TNNImp& parent1, TNNImp& parent2, CRandomGenerator& random)
{
    TLayer<T>& child = *m_Layers[i];
    TLayer<T>& a = *parent1.m_Layers[i];
    TLayer<T>& b = *parent2.m_Layers[i];
    // Crossover workers of one batch may share parents in either order, and a parent of one batch is
    // a child in a later one: the three layers are locked in one global order (their addresses).
    CCriticalSection* locks[] = {&child.GetLock(), &a.GetLock(), &b.GetLock()};
    // std::less gives a total order even for pointers to unrelated objects, which the plain
    // operator does not promise. If one network plays two roles, its lock appears twice; the same
    // thread may enter a critical section again.
    std::sort(std::begin(locks), std::end(locks), std::less<>());
    CSingleLock lock0(locks[0], TRUE);
    CSingleLock lock1(locks[1], TRUE);
    CSingleLock lock2(locks[2], TRUE);
    const int n = child.GetNeurons();
    const int width = child.GetWidth();
    // A mismatch is found before anything is written, so this layer of the child stays as it was.
    if (a.GetNeurons() != n || b.GetNeurons() != n || !IsWeighted(child) || width <= 0 ||
        a.GetWidth() != width || b.GetWidth() != width || !child.m_pWeights || !a.m_pWeights || !b.m_pWeights)
        return FALSE;
    for (int j = 0; j < n; ++j) {
        for (int w = 0; w < width; ++w) {
            // Each weight picks its parent by a draw of its own, and its best value, training
            // state and decay word come from that same parent. With the bias draw below, a layer
            // of 3 neurons and width 4 uses 15 draws; changing their order changes the result for
            // a given seed.
            const bool first = RandomBool(random);
            TLayer<T>& from = first ? a : b;
            TNNImp& owner = first ? parent1 : parent2;
            // Rows are a stride apart, which may exceed the width: with stride 8, weight 3 of
            // neuron 2 is at 2 * 8 + 3 = 19.
            const std::size_t k = std::size_t(j) * from.GetStride() + w;
            const std::size_t m = std::size_t(j) * child.GetStride() + w;
            child.m_pWeights[m] = from.m_pWeights[k];
            child.m_pBestWeights[m] = from.m_pBestWeights[k];
            CopyCrossedState(from.m_WeightStates, k, child.m_WeightStates, m);
            DecayWord(i, j, w) = owner.DecayWord(i, j, w);
        }
        const bool first = RandomBool(random);
        TLayer<T>& from = first ? a : b;
        TNNImp& owner = first ? parent1 : parent2;
        CopyCrossedState(from.m_BiasStates, std::size_t(j), child.m_BiasStates, std::size_t(j));
        DecayWord(i, j, width) = owner.DecayWord(i, j, width);
        child.m_pBiases[j] = from.m_pBiases[j];
        child.m_pBestBiases[j] = from.m_pBestBiases[j];
    }
    return TRUE;
}

template <class T> BOOL TNNImp<T>::Crossover(TNNImp& parent1, TNNImp& parent2, CRandomGenerator* stream)
{
    // The parents must match each other, while a child of another shape is simply rebuilt to match
    // them. The random weights that Create gives it are replaced by the crossing below.
    if (!parent1.SameStructure(parent2) || !parent1.HasLayers() || !parent2.HasLayers()) return FALSE;
    if ((!SameStructure(parent1) || !HasLayers()) &&
        !Create(parent1.InputNeurons, parent1.HiddenNeurons, parent1.OutputNeurons, parent1.Layers, TRUE))
        return FALSE;
    BOOL ok = TRUE;
    for (int i = 1; i < Layers; ++i)
        ok = CrossLayer(i, parent1, parent2, stream ? *stream : LayerCrossoverRandom()) && ok;
    return ok;
}

// ---- mutation -------------------------------------------------------------------------------------------

template <class T> BOOL TNNImp<T>::MutateLayer(int i, TNNMutationParams& params)
{
    TLayer<T>& layer = *m_Layers[i];
    CSingleLock lock(&layer.GetLock(), TRUE);
    if (!IsWeighted(layer) || !layer.m_pWeights) return FALSE;
    // A record with the stream of the member being bred draws everything from it; one without a
    // generator of its own draws its selections from the server's.
    CRandomGenerator& values = params.StreamOr(GetCognitorRandom().m_Mutation);
    CRandomGenerator& select = params.StreamOr(params.m_pGenerator ? *params.m_pGenerator : values);
    BOOL changed = FALSE;
    const auto mutate = [&](T& value, T& best) {
        // The chance is drawn from select, while the kind and the new value come from values, so
        // the two may advance separate sequences.
        if (!RandomChance(select, params.m_Rate)) return;
        double v = value;
        switch (ChooseMutationKind(params, &values)) {
        case kMutationStep:
            // A step from 0.95 by 0.2 ends at 1.0. The clamp applies to the result, so a weight
            // that was already outside the limits, say 3.0, is pulled to 1.0 as well.
            v = std::clamp(v + RandomBetween(values, -params.m_Step, params.m_Step), -kPerturbationLimit,
                           kPerturbationLimit);
            break;
        case kMutationMirror: v = -v; break;
        case kMutationFresh: v = RandomBetween(values, params.m_Low, params.m_High); break;
        }
        // The best copy is overwritten too, so a mutated place does not keep its parent's best
        // value.
        value = best = T(v);
        changed = TRUE;
    };
    const int n = layer.GetNeurons();
    // Biases are mutated before weights; this order fixes which draw belongs to which value for a
    // given seed.
    for (int j = 0; j < n; ++j)
        mutate(layer.m_pBiases[j], layer.m_pBestBiases[j]);
    for (int j = 0; j < n; ++j) {
        const std::size_t row = std::size_t(j) * layer.GetStride();
        // The loop ends at the width, so the unused cells up to the stride are neither changed nor
        // given a draw.
        for (int w = 0; w < layer.GetWidth(); ++w)
            mutate(layer.m_pWeights[row + w], layer.m_pBestWeights[row + w]);
    }
    return changed;
}

template <class T> BOOL TNNImp<T>::Mutate(TNNMutationParams& params)
{
    BOOL changed = FALSE;
    for (int i = 1; i < static_cast<int>(m_Layers.size()); ++i) {
        T low, high;
        // Fresh values are drawn from the layer's own initial range, so the record is rewritten
        // for each layer and leaves here with the range of the last one.
        GetWeightInitRange(i, low, high);
        params.m_Low = low;
        params.m_High = high;
        if (MutateLayer(i, params)) changed = TRUE;
    }
    return changed;
}

// ---- comparing and copying ----------------------------------------------------------------------------

template <class T> BOOL TNNImp<T>::SameLayer(int i, TNNImp& other)
{
    TLayer<T>& a = *m_Layers[i];
    TLayer<T>& b = *other.m_Layers[i];
    // In the one global order of the crossover's locks (their addresses).
    CCriticalSection* locks[] = {&a.GetLock(), &b.GetLock()};
    if (std::less<>()(locks[1], locks[0])) std::swap(locks[0], locks[1]);
    CSingleLock lock0(locks[0], TRUE);
    CSingleLock lock1(locks[1], TRUE);
    if (a.GetNeurons() != b.GetNeurons() || a.GetActivation() != b.GetActivation() ||
        a.GetIndex() != b.GetIndex() || (a.m_pWeights == nullptr) != (b.m_pWeights == nullptr))
        return FALSE;
    // Both pointers are null at this point, so these are two unweighted layers with nothing more
    // to compare.
    if (!a.m_pWeights) return TRUE;
    if (a.GetWidth() != b.GetWidth()) return FALSE;
    const int width = a.GetWidth();
    for (int j = 0; j < a.GetNeurons(); ++j) {
        // Values are compared exactly, without a tolerance. A NaN is unequal even to itself, so a
        // layer that holds one differs from its own copy.
        if (a.m_pBiases[j] != b.m_pBiases[j] || a.m_pBestBiases[j] != b.m_pBestBiases[j] ||
            !SameState(a.m_BiasStates, std::size_t(j), b.m_BiasStates, std::size_t(j)) ||
            DecayWord(i, j, width) != other.DecayWord(i, j, width))
            return FALSE;
        for (int w = 0; w < width; ++w) {
            const std::size_t k = std::size_t(j) * a.GetStride() + w;
            const std::size_t m = std::size_t(j) * b.GetStride() + w;
            if (a.m_pWeights[k] != b.m_pWeights[m] || a.m_pBestWeights[k] != b.m_pBestWeights[m] ||
                !SameState(a.m_WeightStates, k, b.m_WeightStates, m) ||
                DecayWord(i, j, w) != other.DecayWord(i, j, w))
                return FALSE;
        }
    }
    return TRUE;
}

template <class T> bool TNNImp<T>::HasFiniteWeights() const
{
    // A missing array counts as finite.
    const auto finite = [](const T* values, std::size_t n) {
        return !values || std::all_of(values, values + n, [](T v) { return std::isfinite(v); });
    };
    for (const auto& owned : m_Layers) {
        TLayer<T>& layer = *owned;
        CSingleLock lock(&layer.GetLock(), TRUE);
        if (!layer.m_pWeights) continue;
        const auto neurons = static_cast<std::size_t>(layer.GetNeurons());
        if (!finite(layer.m_pBiases, neurons) || !finite(layer.m_pBestBiases, neurons)) return false;
        // Weights are tested row by row so that the cells between the width and the stride cannot
        // affect the answer.
        for (std::size_t j = 0; j < neurons; ++j) {
            const std::size_t row = j * static_cast<std::size_t>(layer.GetStride());
            const auto width = static_cast<std::size_t>(layer.GetWidth());
            if (!finite(layer.m_pWeights + row, width) ||
                (layer.m_pBestWeights && !finite(layer.m_pBestWeights + row, width)))
                return false;
        }
    }
    return true;
}

template <class T> BOOL TNNImp<T>::IsSame(TNNImp& other)
{
    // Besides saving work, this makes a network equal to itself even when it holds a NaN.
    if (&other == this) return TRUE;
    if (!SameStructure(other) || m_Layers.size() != other.m_Layers.size()) return FALSE;
    // The input layer needs no pass of its own, as SameStructure has compared its size. Counters
    // such as TrainPass and settings such as the initial range are not part of the comparison.
    for (int i = 1; i < static_cast<int>(m_Layers.size()); ++i)
        if (!SameLayer(i, other)) return FALSE;
    return TRUE;
}

template <class T> BOOL TNNImp<T>::SetTo(TNNImp& other)
{
    if (&other == this) return TRUE;
    std::copy_n(other.HiddenNeurons, kMaxHiddenLayers, HiddenNeurons);
    // Weights are drawn only when the source has no layers to copy from; otherwise the loop below
    // replaces them.
    if (!Create(other.InputNeurons, other.HiddenNeurons, other.OutputNeurons, other.Layers,
                !other.HasLayers()))
        return FALSE;
    for (std::size_t i = 0; i < m_Layers.size() && i < other.m_Layers.size(); ++i) {
        TLayer<T>& layer = *m_Layers[i];
        TLayer<T>& source = *other.m_Layers[i];
        {
            CSingleLock lock(&layer.GetLock(), TRUE);
            layer.m_nActivation = source.GetActivation();
            layer.m_nIndex = source.GetIndex();
        }
        if (!layer.CopyFrom(source)) return FALSE;
        m_DecayWords[i] = other.m_DecayWords[i];
    }
    // The result is not needed here, since Analyze links again if the first hidden layer still has
    // no inputs.
    LinkLayers();
    // The counters are copied after Create, which sets both to 0.
    TrainPass = other.TrainPass;
    BestPass = other.BestPass;
    Error = other.Error;
    MomentumFactor = other.MomentumFactor;
    BatchFlag = other.BatchFlag;
    UseDynamicWeightInit = other.UseDynamicWeightInit;
    WeightInitLow = other.WeightInitLow;
    WeightInitHigh = other.WeightInitHigh;
    return TRUE;
}

// The member definitions are visible only in this file, so other files can link against just these
// two forms.
template class TNNImp<float>;
template class TNNImp<double>;
