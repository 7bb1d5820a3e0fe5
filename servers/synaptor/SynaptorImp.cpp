/*
 * Builds a layered network, feeds it entries from a data set and trains it, on the caller's thread
 * or on a background one. Create sizes the layers, the sequence setters say which codes fill the
 * inputs and targets, and LinkSynaptorData or CreateDataMemory supplies the data; presenting is
 * refused until all of these are in place. Each presentation gathers inputs into the input layer,
 * runs forward, corrects the low and high outputs, and then measures the error or updates the
 * weights. Training passes and error measurements share the layers and the error fields, so they
 * run under the object lock, with the data set's lock taken inside it.
 */
#include "servers/synaptor/SynaptorImp.h"

#include <algorithm>
#include <cmath>

#include "foundation/system/ExceptionExt.h"
#include "foundation/system/ThreadPool.h"
#include "foundation/trading/TTupleInfo.h"
#include "servers/synaptor/SynaptorData.h"

namespace {

constexpr const char* kTrainingTaskName = "Synaptor.dll (Network Training)";
constexpr double kPassShare = 0.05;            // of the training window presented per pass
// An empty window sums to 0, which this floor keeps from being taken for a very good network.
constexpr double kSmallestTestError = 0.00001; // a test error at or below it is no result
constexpr double kLargestEvalErrorMax = 25.0;  // the worst evaluation error kept
constexpr double kLargestInitialBound = 0.9;
// Only an upper limit, applied by RescaleThrottle; a smaller interval is kept.
constexpr int kDefaultThrottleInterval = 5;

// The unused second parameter is the context pointer a replacement sleeper receives.
void SleepFor(DWORD milliseconds, void*)
{
    Sleep(milliseconds);
}

// The output positions in numbering order with their flags and the prices' indicator codes.
constexpr BYTE kPositionFlags[OutputPositionCount] = {kOutputLow, kOutputHigh, kOutputOpen, kOutputVolume,
                                                      kOutputClose};
// Must stay in step with kPositionFlags, as SetOutputSequence reads both tables at the same index.
constexpr int kPositionCodes[OutputPositionCount] = {IND_LOW, IND_HIGH, IND_OPEN, IND_VOLUME, IND_CLOSE};

// The indicators whose parameters travel with their code: the low byte in bits 16..23, the high
// byte (0 for a one-parameter indicator) in bits 24..31.
enum : int { kCodePercentB = 13, kCodeFirstMa = 44, kCodeSecondMa = 45, kCodeStdDev = 85 };

// Code 44 with low 10 and high 2 becomes 0x020A002C. A low parameter whose last byte is 0, such as
// 0 or 256, returns the code as it came, whatever the high one is.
int PackParameters(int code, int low, int high)
{
    const int lowByte = low & 0xFF;
    if (lowByte == 0) return code;
    return (code & 0xFFFF) | (lowByte << 16) | ((high & 0xFF) << 24);
}

} // namespace

// This can change the caller's set, by selecting the second close input. It works one way only:
// the second input is not deselected when the close is off.
int CountSelectedInputs(TNetworkSet& set)
{
    // The second close-derived input goes with the close.
    if (set.IsSelected(IND_CLOSE) && !set.IsSelected(IND_CLOSE_SECOND)) set.Select(IND_CLOSE_SECOND, TRUE);
    // Counted after the selection above, so that InputCount includes the added input.
    set.CountInputs();
    return set.InputCount;
}

// Matching on the low 16 bits lets a code that already carries parameters be recognised, and
// PackParameters then replaces them with the set's current ones. Codes not listed pass through
// unchanged.
int WithParameterBytes(const TNetworkSet& set, int code)
{
    switch (code & 0xFFFF) {
    case kCodePercentB: return PackParameters(code, set.BBPeriod, 0);
    case kCodeFirstMa: return PackParameters(code, set.MA1Period, set.MA1Type);
    case kCodeSecondMa: return PackParameters(code, set.MA2Period, set.MA2Type);
    case kCodeStdDev: return PackParameters(code, set.SDPeriod, 0);
    case IND_CLOSE_SECOND: return PackParameters(code, set.SmoothingPeriod, set.SmoothingType);
    default: return code;
    }
}

// A default sleeper is installed from the start, so Throttle can call it without a null test.
template <class T>
TSynaptorImp<T>::TSynaptorImp() : m_Settings(GetModuleMathThresholds()), m_pSleeper(SleepFor)
{}

template <class T> TSynaptorImp<T>::~TSynaptorImp()
{
    // The order matters: the training thread uses the layers, so it is told to stop and waited for
    // before they are freed.
    StopTraining();
    WaitForTrainingThread();
    FreeLayers();
}

// ---- the model ---------------------------------------------------------------------------------

template <class T> void TSynaptorImp<T>::FreeLayers()
{
    // m_Layers owns the layers and the other pointers only borrow from it, so they are cleared
    // together.
    m_Layers.clear();
    m_pInputLayer = m_pFirstHidden = m_pOutputLayer = nullptr;
    m_pInputVector = m_pOutputVector = nullptr;
}

template <class T> void TSynaptorImp<T>::RelinkLayerPointers()
{
    // Has to run whenever the list of layers is rebuilt. The first hidden layer is simply layer 1,
    // which in a two-layer network is the output layer too.
    const int n = static_cast<int>(m_Layers.size());
    m_pInputLayer = n > 0 ? m_Layers[0].get() : nullptr;
    m_pFirstHidden = n > 1 ? m_Layers[1].get() : nullptr;
    m_pOutputLayer = n > 0 ? m_Layers[n - 1].get() : nullptr;
}

template <class T> BOOL TSynaptorImp<T>::BuildLayers()
{
    // Layers are built in ascending order because each is given the one before it. With three
    // layers these are an input layer, a tangent layer of HiddenNeurons[0] neurons and a logistic
    // output layer. A failure leaves the layers before it already rebuilt.
    const int last = Layers - 1;
    for (int i = 0; i <= last; ++i) {
        TLayer<T>* previous = i > 0 ? m_Layers[i - 1].get() : nullptr;
        const int kind = i == 0 ? kInputActivation : i == last ? kLogisticActivation : kTangentActivation;
        const int neurons = i == 0 ? InputNeurons : i == last ? OutputNeurons : HiddenNeurons[i - 1];
        if (!m_Layers[i]->Build(i, kind, previous, neurons, ScalingMethod, &m_Settings)) return FALSE;
        // The size is read back from the layer, and GetTotConnections counts from these values.
        LayerSizes[i] = m_Layers[i]->GetNeurons();
    }
    return TRUE;
}

template <class T> void TSynaptorImp<T>::RescaleThrottle(int oldConnections)
{
    // Keeps the pause in proportion to the size of the network. A factor of 10 going from 100 to
    // 250 connections becomes 25.
    const int newConnections = GetTotConnections();
    if (ThrottleFactor > 0 && oldConnections > 0 && newConnections > 0) {
        ThrottleFactor = static_cast<int>(double(newConnections) / double(oldConnections) * ThrottleFactor);
        // A result that truncates to 0 would switch throttling off, so it is raised to 1: factor
        // 10 going from 1000 to 50 connections gives 0.5, hence 1. Only then, or when there is
        // nothing to scale, is the interval capped.
        if (ThrottleFactor != 0) return;
        ThrottleFactor = 1;
    } else {
        ThrottleFactor = 0;
    }
    ThrottleInterval = std::min(ThrottleInterval, kDefaultThrottleInterval);
}

// A neuron count of 0 or less means "keep the present one", so a network can be resized in part.
// Returns 1 on success and 0 on failure; the two early refusals happen before anything is changed.
template <class T>
int TSynaptorImp<T>::Create(int inputNeurons, const int* hiddenSizes, int outputNeurons, int layers)
{
    CSingleLock lock(&m_ObjectLock, TRUE);
    layers = std::clamp(layers, kMinLayers, kMaxLayers);
    if (inputNeurons == 0 && outputNeurons == 0 && InputNeurons == 0 && OutputNeurons == 0) return 0;
    // A network needs inputs and outputs: a weighted layer of no neurons has no state to set up.
    if ((inputNeurons > 0 ? inputNeurons : InputNeurons) <= 0 ||
        (outputNeurons > 0 ? outputNeurons : OutputNeurons) <= 0)
        return 0;
    // Must be read before the sizes below change, since RescaleThrottle compares the old count
    // with the new.
    const int oldConnections = GetTotConnections();
    if (inputNeurons > 0) InputNeurons = LayerSizes[0] = inputNeurons;
    const int hidden = layers - 2;
    // One zero among the needed sizes rejects the whole list. The array must hold layers - 2
    // entries, counted after layers has been clamped.
    const bool given =
        hiddenSizes && std::all_of(hiddenSizes, hiddenSizes + hidden, [](int s) { return s != 0; });
    if (given) {
        std::copy_n(hiddenSizes, hidden, LayerSizes + 1);
        std::copy_n(hiddenSizes, hidden, HiddenNeurons);
    } else if (std::any_of(HiddenNeurons, HiddenNeurons + hidden, [](int s) { return s == 0; })) {
        // Without a usable list the stored hidden sizes are used, and if one of them is 0 they are
        // all taken from the present layer sizes.
        std::copy_n(LayerSizes + 1, hidden, HiddenNeurons);
    }
    if (outputNeurons > 0) OutputNeurons = LayerSizes[layers - 1] = outputNeurons;
    // With an unchanged number of layers the layer objects are reused and only rebuilt in place,
    // so pointers to them stay valid.
    if (m_Layers.empty() || layers != Layers) {
        FreeLayers();
        for (int i = 0; i < layers; ++i)
            m_Layers.push_back(std::make_unique<TLayer<T>>());
        Layers = layers;
        RelinkLayerPointers();
    }
    if (!BuildLayers()) return 0;
    // Taken after BuildLayers, so that both vectors refer to the outputs of the layers as built. A
    // null input vector makes CanPresent refuse.
    m_pInputVector = m_pInputLayer->GetActivation() == kInputActivation ? m_pInputLayer->m_pOutputs : nullptr;
    m_pOutputVector = m_pOutputLayer->m_pOutputs;
    RescaleThrottle(oldConnections);
    return 1;
}

template <class T> void TSynaptorImp<T>::SetHiddenNeurons(int index, int size)
{
    // Only records the size; the layers keep theirs until the next Create that is given no usable
    // list. An index out of range is ignored.
    if (index >= 0 && index < kMaxHiddenLayers) HiddenNeurons[index] = size;
}

template <class T> int TSynaptorImp<T>::GetHiddenNeurons(int index) const
{
    return index >= 0 && index < kMaxHiddenLayers ? HiddenNeurons[index] : 0;
}

template <class T> BOOL TSynaptorImp<T>::LinkUpNeuronsInput()
{
    if (m_Layers.size() < 2) return FALSE;
    BOOL ok = TRUE;
    // Starts at 1 because the input layer has no layer before it to link to.
    for (std::size_t i = 1; i < m_Layers.size(); ++i) {
        CSingleLock lock(&m_Layers[i]->GetLock(), TRUE);
        // The call stands left of the && so that the remaining layers are still linked after one
        // has failed.
        ok = m_Layers[i]->LinkInputs() && ok;
    }
    return ok;
}

template <class T> void TSynaptorImp<T>::RandomizeWeights(BOOL setBest)
{
    for (std::size_t i = 1; i < m_Layers.size(); ++i) {
        TLayer<T>& layer = *m_Layers[i];
        const int m = m_Layers[i - 1]->GetNeurons();
        // The range narrows as the inputs to a neuron grow, which keeps their weighted sum
        // moderate: 100 inputs give 0.1 and 4 give 0.5. A single input would give 1.0 and is
        // capped at 0.9.
        const T r = T(std::min(1.0 / std::sqrt(double(m)), kLargestInitialBound));
        CSingleLock lock(&layer.GetLock(), TRUE);
        layer.Randomize(-r, r, setBest);
    }
    if (setBest == 1) BestPass = 0;
}

template <class T> void TSynaptorImp<T>::SaveWeightsBest()
{
    for (std::size_t i = 1; i < m_Layers.size(); ++i)
        m_Layers[i]->SaveWeightsBest();
}

template <class T> void TSynaptorImp<T>::InitializeNN()
{
    RandomizeWeights(TRUE);
    SaveWeightsBest();
    // The minimums start high and the maximums at 0, so that the first measured error below 100
    // becomes the minimum and one above 0 the maximum.
    TestError = TestErrorMin = LowError = TrainError = EvalError = EvalErrorMin = T(100);
    HighError = TestErrorMax = EvalErrorMax = T(0);
    TrainCount = 0;
    // Set after RandomizeWeights, which puts BestPass to 0; -1 shows that no best pass has been
    // found yet.
    BestPass = -1;
    PredCorrelationCoef = EvalCorrelationCoef = 0;
    PredValueDeviationAvg = ValueDeviationAvg = 1000.0;
}

// Runs from layer 1 upwards since each layer works on the outputs of the one before. After a
// failure the later layers still hold the outputs of an earlier pass.
template <class T> BOOL TSynaptorImp<T>::ForwardPass(int weightSet)
{
    const std::size_t n = m_Layers.size();
    if (n < 2) return FALSE;
    for (std::size_t i = 1; i < n; ++i)
        if (!m_Layers[i]->Forward(weightSet)) return FALSE;
    return TRUE;
}

template <class T> int TSynaptorImp<T>::GetLayersNumWeights(int layer) const
{
    const TLayer<T>* l = GetLayerPtr(layer);
    return l ? l->GetNeurons() * l->GetWidth() : 0;
}

// Can be called twice: first with a null buffer to learn the size through *count, which returns
// FALSE, then with a buffer of that size. The weights copied are the best ones, not those in
// training.
template <class T> BOOL TSynaptorImp<T>::GetLayersWeights(int layer, T* buffer, int* count) const
{
    TLayer<T>* l = GetLayerPtr(layer);
    if (!l || !count) return FALSE;
    const int width = l->GetWidth();
    const int needed = l->GetNeurons() * width;
    // Decided before *count is overwritten, because it needs the caller's capacity.
    const bool fits = *count >= needed && buffer && l->m_pBestWeights;
    *count = needed;
    if (!fits) return FALSE;
    // Rows are copied one at a time because they lie a stride apart in the layer but are packed in
    // the buffer. With width 5 and stride 8, row 2 is read from offset 16 and written at offset
    // 10.
    for (int j = 0; j < l->GetNeurons(); ++j)
        std::copy_n(l->m_pBestWeights + std::size_t(j) * l->GetStride(), width,
                    buffer + std::size_t(j) * width);
    return TRUE;
}

// The pointer is borrowed and goes stale when Create replaces the layers.
template <class T> TLayer<T>* TSynaptorImp<T>::GetLayerPtr(int layer) const
{
    return layer >= 0 && layer < static_cast<int>(m_Layers.size()) ? m_Layers[layer].get() : nullptr;
}

// Sums the products of neighbouring sizes: layers of 10, 5 and 1 neurons give 50 + 5 = 55.
template <class T> int TSynaptorImp<T>::GetTotConnections() const
{
    int total = 0;
    for (int i = 0; i + 1 < Layers; ++i)
        total += LayerSizes[i] * LayerSizes[i + 1];
    return total;
}

template <class T> BOOL TSynaptorImp<T>::SetTo(const TSynaptorImp& other)
{
    if (&other == this) return TRUE;
    // Create takes the same lock again, so this relies on the lock being re-entrant for one
    // thread.
    CSingleLock lock(&m_ObjectLock, TRUE);
    std::copy_n(other.HiddenNeurons, kMaxHiddenLayers, HiddenNeurons);
    if (!Create(other.InputNeurons, other.HiddenNeurons, other.OutputNeurons, other.Layers)) return FALSE;
    // Copied after Create, which rescales the throttle and would otherwise alter the copied
    // values.
    ThrottleFactor = other.ThrottleFactor;
    ThrottleInterval = other.ThrottleInterval;
    for (std::size_t i = 0; i < m_Layers.size() && i < other.m_Layers.size(); ++i)
        m_Layers[i]->CopyFrom(*other.m_Layers[i]);
    LinkUpNeuronsInput();
    m_InputSequence = other.m_InputSequence;
    std::copy_n(other.m_TargetSequence, kTargetSlots, m_TargetSequence);
    ICreatedNNDataPtr = other.ICreatedNNDataPtr;
    OptimizedTraining = other.OptimizedTraining;
    PredCorrelationCoef = other.PredCorrelationCoef;
    PredValueDeviationAvg = other.PredValueDeviationAvg;
    EvalCorrelationCoef = other.EvalCorrelationCoef;
    ValueDeviationAvg = other.ValueDeviationAvg;
    StdDev = other.StdDev;
    ScalingMethod = other.ScalingMethod;
    BestPass = other.BestPass;
    Epoch = other.Epoch;
    TrainCount = other.TrainCount;
    InputSet = other.InputSet;
    OutputSet = other.OutputSet;
    std::copy_n(other.m_OutputPositions, OutputPositionCount, m_OutputPositions);
    m_PresentationError = other.m_PresentationError;
    HighError = other.HighError;
    LowError = other.LowError;
    TrainError = other.TrainError;
    TestError = other.TestError;
    TestErrorMin = other.TestErrorMin;
    TestErrorMax = other.TestErrorMax;
    EvalError = other.EvalError;
    EvalErrorMin = other.EvalErrorMin;
    EvalErrorMax = other.EvalErrorMax;
    MomentumFactor = other.MomentumFactor;
    LastTrainedDate = other.LastTrainedDate;
    TrainingDataPtr = other.TrainingDataPtr;
    TestingDataPtr = other.TestingDataPtr;
    EvaluationDataPtr = other.EvaluationDataPtr;
    // Only the addresses are copied: both networks then use the same selection sets, which must
    // outlive them both.
    m_pInputSet = other.m_pInputSet;
    m_pOutputSet = other.m_pOutputSet;
    return TRUE;
}

// ---- sequences ---------------------------------------------------------------------------------

template <class T> BOOL TSynaptorImp<T>::SetInputSequence(int count, const int* codes, TNetworkSet* inputSet)
{
    // The arguments are checked before anything is changed, so a refused call keeps the earlier
    // sequence. A count of 0 is accepted and stores an empty one.
    if (!codes || !inputSet || count < 0) return FALSE;
    m_pInputSet = inputSet;
    InputSet = CountSelectedInputs(*inputSet);
    m_InputSequence.assign(codes, codes + count);
    return TRUE;
}

template <class T> BOOL TSynaptorImp<T>::GetInputSequence(int count, int* codes) const
{
    if (!codes || count <= 0 || count > InputNeurons || count > static_cast<int>(m_InputSequence.size()))
        return FALSE;
    // The parameters are merged in at reading time, so the codes reflect the set's present periods
    // even if these changed after SetInputSequence.
    for (int i = 0; i < count; ++i)
        codes[i] = m_pInputSet ? WithParameterBytes(*m_pInputSet, m_InputSequence[i]) : m_InputSequence[i];
    return TRUE;
}

template <class T>
BOOL TSynaptorImp<T>::SetOutputSequence(int count, const int* codes, TNetworkSet* outputSet)
{
    if (!codes || !outputSet || count < 0) {
        // With every position at -1 no output is mapped, and ApplyLowHighRule then does nothing.
        std::fill_n(m_OutputPositions, OutputPositionCount, -1);
        return FALSE;
    }
    m_pOutputSet = outputSet;
    // The target sequence holds five codes; a longer list would run past it.
    std::copy_n(codes, std::min(count, kTargetSlots), m_TargetSequence);
    // Selected outputs are numbered in table order without gaps. With low, high and close selected
    // they get 0, 1 and 2, open and volume get -1, and OutputSet is 3. The target codes are stored
    // in the caller's order and are not rearranged to match.
    int next = 0;
    OutputFlags = 0;
    for (int p = 0; p < OutputPositionCount; ++p) {
        const bool selected = outputSet->IsSelected(kPositionCodes[p]) != FALSE;
        m_OutputPositions[p] = selected ? next++ : -1;
        if (selected) OutputFlags = static_cast<BYTE>(OutputFlags | kPositionFlags[p]);
    }
    OutputSet = next;
    return TRUE;
}

template <class T> BOOL TSynaptorImp<T>::GetOutputSequence(int count, int* codes) const
{
    if (!codes || count <= 0 || count > OutputNeurons || count > kTargetSlots) return FALSE;
    std::copy_n(m_TargetSequence, count, codes);
    return TRUE;
}

// ---- the data set ------------------------------------------------------------------------------

template <class T> BOOL TSynaptorImp<T>::LinkSynaptorData(const CCOMContainer* container)
{
    // A network that made its own data set with CreateDataMemory keeps it and refuses another.
    if (ICreatedNNDataPtr == 1 || !container) return FALSE;
    ISynaptorData* incoming = container->m_pSynaptorData;
    ISynaptorData*& slot = m_Container.m_pSynaptorData;
    if (incoming == slot) return TRUE;
    // The new reference is taken before the old one is dropped, so the incoming object cannot
    // disappear as a result of the release. A container without a data set unlinks the present
    // one.
    if (incoming) incoming->AddRef();
    if (slot) slot->Release();
    slot = incoming;
    // The implementation object is asked for at each pass: the data set may take its form later.
    m_pData = nullptr;
    return TRUE;
}

// If a data set is already linked it is kept as it is, and dataType is not looked at.
template <class T> BOOL TSynaptorImp<T>::CreateDataMemory(int dataType)
{
    if (m_Container.m_pSynaptorData) return TRUE;
    ISynaptorData* data = nullptr;
    const HRESULT hr = CoCreateInstance(CLSID_SynaptorData, nullptr, CLSCTX_INPROC_SERVER, IID_ISynaptorData,
                                        reinterpret_cast<void**>(&data));
    if (FAILED(hr) || !data) return FALSE;
    // A new data set holds no form until it is told the network's.
    if (data->SetDataType(dataType) != S_OK) {
        // Not stored yet, so the reference must be given back here.
        data->Release();
        return FALSE;
    }
    // The reference obtained from CoCreateInstance moves into the container, so no AddRef is
    // needed.
    m_Container.m_pSynaptorData = data;
    m_pData = nullptr;
    ICreatedNNDataPtr = 1;
    return TRUE;
}

template <class T> TTrainingData<T>* TSynaptorImp<T>::ReadyToPresent()
{
    // Links the layers on first use, so callers need not do it after Create.
    if (m_pFirstHidden && !m_pFirstHidden->m_pInputs && !LinkUpNeuronsInput()) return nullptr;
    // Comes before CanPresent, which tests the m_pData set here.
    ResolveData();
    return CanPresent() ? m_pData : nullptr;
}

template <class T> TTrainingData<T>* TSynaptorImp<T>::ResolveData()
{
    ISynaptorData* dataSet = m_Container.m_pSynaptorData;
    // Without a COM object the pointer already held is kept.
    if (!dataSet) return m_pData;
    void* base = nullptr;
    if (dataSet->GetBaseClass(&base) != S_OK) base = nullptr;
    // GetBaseClass gives the address of a TSynaptorDataImp as void*, so it must be cast to exactly
    // that type before becoming a TTrainingData pointer. The data set's form must match T.
    m_pData = static_cast<TSynaptorDataImp<T>*>(base);
    return m_pData;
}

// ---- presenting entries ------------------------------------------------------------------------

template <class T> BOOL TSynaptorImp<T>::CanPresent() const
{
    if (!m_pFirstHidden || !m_pOutputLayer || !m_pData || !m_pInputSet || !m_pOutputSet || !m_pInputVector)
        return FALSE;
    // Every slot a presentation fills must exist: one code per input, one target per output.
    if (static_cast<int>(m_InputSequence.size()) < InputNeurons || OutputNeurons > kTargetSlots) return FALSE;
    // Unselected outputs are -1 and pass. Three selected outputs on a network with two output
    // neurons include position 2, so the presentation is refused rather than reading past the
    // output vector.
    return std::all_of(m_OutputPositions, m_OutputPositions + OutputPositionCount,
                       [this](int p) { return p < OutputNeurons; });
}

// Widens the predicted low and high so that they enclose the open and the close. Outputs of low
// 0.6, high 0.5, open 0.4 and close 0.7 become low 0.4 and high 0.7.
template <class T> void TSynaptorImp<T>::ApplyLowHighRule()
{
    const int low = m_OutputPositions[OutputLow];
    const int high = m_OutputPositions[OutputHigh];
    const int close = m_OutputPositions[OutputClose];
    if (low < 0 || high < 0 || close < 0) return;
    const int open = m_OutputPositions[OutputOpen];
    T* o = m_pOutputVector;
    // Without an open output the close stands in for it, which leaves the comparisons below
    // unaffected.
    const T x = open >= 0 ? o[open] : o[close];
    const T y = o[close];
    const T least = std::min(std::min(o[low], o[high]), std::min(x, y));
    const T most = std::max(o[high], std::max(x, y));
    o[low] = least;
    o[high] = most;
}

template <class T> BOOL TSynaptorImp<T>::UpdateWeights()
{
    const int last = static_cast<int>(m_Layers.size()) - 1;
    // The error is passed down through all layers before any weight changes, because it has to be
    // computed with the weights that produced the outputs. The loop stops at 2 since layer 1 is
    // fed by the input layer, which has no weights to train.
    for (int l = last; l >= 2; --l)
        if (!m_Layers[l]->BackPropagate()) return FALSE;
    for (int l = 1; l <= last; ++l)
        if (!m_Layers[l]->StepWeights()) return FALSE;
    return TRUE;
}

template <class T>
BOOL TSynaptorImp<T>::PredictFrom(TTrainingData<T>& data, int entry, int weightSet, bool withTargets)
{
    // Inputs are read PredictionSpread entries before the targets: with a spread of 1, entry 100
    // is predicted from entry 99. They go straight into the input layer's output vector, where the
    // first weighted layer finds them.
    if (!data.GatherInputs(entry - PredictionSpread, InputNeurons, m_InputSequence.data(), m_pInputVector))
        return FALSE;
    if (withTargets && !data.GatherTargets(entry, OutputNeurons, m_TargetSequence, m_TargetValues))
        return FALSE;
    // Zeroed after gathering, which would otherwise overwrite it. With 10 inputs, 3 groups and
    // group 1 the inputs 8, 5 and 2 are cleared. A negative group turns this off, and the lower
    // limit of 1 on the step keeps the loop from standing still.
    if (InputGroup >= 0) {
        // The analysed group: every input i with (InputNeurons - i - 1) mod groups = group.
        for (int i = InputNeurons - 1 - InputGroup; i >= 0; i -= std::max(m_nInputGroups, 1))
            m_pInputVector[i] = T(0);
    }
    if (!ForwardPass(weightSet)) return FALSE;
    // Applied before any error is taken, so the error is measured on the corrected outputs.
    ApplyLowHighRule();
    return TRUE;
}

template <class T>
BOOL TSynaptorImp<T>::PresentEntry(TTrainingData<T>& data, int weightSet, int entry, bool update, bool error)
{
    if (!PredictFrom(data, entry, weightSet, true)) return FALSE;
    // In batch mode an entry only adds to the output deltas; TrainBatch decides when the weights
    // move. Measuring calls, with update false, go on to the branch below in either mode.
    if (BatchTraining == 1 && update)
        return m_pOutputLayer->OutputError(m_TargetValues, &m_PresentationError, true);
    if ((update || error) && !m_pOutputLayer->OutputError(m_TargetValues, &m_PresentationError, false))
        return FALSE;
    return update ? UpdateWeights() : TRUE;
}

// ---- training ----------------------------------------------------------------------------------

template <class T> void TSynaptorImp<T>::SetSleeper(TSleeper sleeper, void* context)
{
    // A null sleeper brings back the default one and drops the context with it.
    m_pSleeper = sleeper ? sleeper : SleepFor;
    m_pSleeperContext = sleeper ? context : nullptr;
}

template <class T> void TSynaptorImp<T>::Throttle(int i)
{
    // An interval of 0 switches throttling off rather than dividing by it.
    if (GetTrainingFlag() != 1 || ThrottleFactor <= 0 || ThrottleInterval <= 0) return;
    // With interval 5 and factor 20 the thread sleeps 20 ms at i = 5, 10 and so on, and also at 0
    // in TrainOnline, which counts from 0.
    if (i % ThrottleInterval == 0) m_pSleeper(static_cast<DWORD>(ThrottleFactor), m_pSleeperContext);
}

template <class T> BOOL TSynaptorImp<T>::TrainOnline(TTrainingData<T>& data, int presentations)
{
    // The flag is read before each entry, so a stop takes effect within a pass. A pass cut short
    // this way still returns TRUE.
    for (int i = 0; i < presentations && GetTrainingFlag() == 1; ++i) {
        if (!PresentEntry(data, 0, data.DrawTrainEntry(), true, true)) return FALSE;
        Throttle(i);
    }
    return TRUE;
}

template <class T> BOOL TSynaptorImp<T>::TrainBatch(TTrainingData<T>& data, int presentations)
{
    // An epoch of 0 updates after every entry, as an epoch of 1 does.
    const int epoch = std::max(Epoch, 1);
    TLayer<T>& output = *m_pOutputLayer;
    // Counts from 1 so that i % epoch is 0 after exactly epoch entries.
    for (int i = 1; i <= presentations && GetTrainingFlag() != 0; ++i) {
        if (!PresentEntry(data, 0, data.DrawTrainEntry(), true, true)) return FALSE;
        Throttle(i);
        // While TrainCount is below 2 the weights move after every entry, without averaging; from
        // then on only at the end of each epoch.
        if (TrainCount >= 2) {
            if (i % epoch != 0) continue;
            output.AverageDeltas();
        }
        if (!UpdateWeights()) return FALSE;
        // Each epoch must start from zero, or the deltas already applied would count again.
        output.ZeroDeltas();
    }
    // Applies the incomplete last epoch. In an averaging pass, 50 presentations with an epoch of 8
    // make six full updates, and the remaining 2 entries are used here.
    if (GetTrainingFlag() == 1 && presentations % epoch != 0) {
        output.AverageDeltas();
        if (!UpdateWeights()) return FALSE;
    }
    return TRUE;
}

template <class T> int TSynaptorImp<T>::Train()
{
    CSingleLock lock(&m_ObjectLock, TRUE);
    TTrainingData<T>* ready = ReadyToPresent();
    if (!ready) return 0;
    TTrainingData<T>& data = *ready;
    CSingleLock dataLock(&data.GetDataLock(), TRUE);
    // The update after an incomplete epoch leaves its deltas in place, so each batch pass clears
    // them first.
    if (BatchTraining == 1) m_pOutputLayer->ZeroDeltas();
    // Truncated: 1000 training entries give 50 presentations, while fewer than 20 give none.
    const int presentations = static_cast<int>(kPassShare * data.TrainEntries);
    const BOOL ok = BatchTraining == 1 ? TrainBatch(data, presentations) : TrainOnline(data, presentations);
    if (!ok) return 0;
    ++TrainCount;
    return 1;
}

// Leaves in *error the sum over the window, not the average, so windows of different length are
// not comparable. The upper bound is excluded: 100 to 103 covers three entries. After a failure
// *error holds the sum so far.
template <class T>
BOOL TSynaptorImp<T>::ComputeWindowError(TTrainingData<T>& data, int lower, int upper, int weightSet,
                                         T* error)
{
    CSingleLock dataLock(&data.GetDataLock(), TRUE);
    *error = 0;
    for (int e = lower; e < upper; ++e) {
        if (!PresentEntry(data, weightSet, e, false, true)) return FALSE;
        *error += m_PresentationError;
    }
    return TRUE;
}

template <class T> BOOL TSynaptorImp<T>::ComputeTestError(int weightSet)
{
    CSingleLock lock(&m_ObjectLock, TRUE);
    TTrainingData<T>* data = ReadyToPresent();
    if (!data) return FALSE;
    // The maximum is raised only by a complete measurement, not by the partial sum a failure
    // leaves.
    const BOOL ok = ComputeWindowError(*data, data->TestLWB, data->TestUPB, weightSet, &TestError);
    if (ok) TestErrorMax = std::max(TestErrorMax, TestError);
    return ok;
}

template <class T> BOOL TSynaptorImp<T>::ComputeEvalError(int weightSet)
{
    CSingleLock lock(&m_ObjectLock, TRUE);
    TTrainingData<T>* data = ReadyToPresent();
    if (!data) return FALSE;
    const BOOL ok = ComputeWindowError(*data, data->EvalLWB, data->EvalUPB, weightSet, &EvalError);
    if (ok) EvalErrorMax = std::max(EvalErrorMax, EvalError);
    return ok;
}

template <class T> BOOL TSynaptorImp<T>::TestForLowError(int* newLowTest, int* newLowEval, int* newHighEval)
{
    CSingleLock lock(&m_ObjectLock, TRUE);
    const BOOL ok = ComputeTestError(0);
    *newLowTest = *newLowEval = *newHighEval = 0;
    if (LowError > TestError && TestError > kSmallestTestError) LowError = TestError;
    if (HighError < TestError) HighError = TestError;
    // The evaluation window is measured only when the test error reaches a new minimum. Otherwise
    // the comparisons below work with the EvalError of an earlier measurement.
    if (TestErrorMin > TestError) {
        TestErrorMin = TestError;
        SaveWeightsBest();
        *newLowTest = 1;
        BestPass = TrainCount;
        // Measured without the routine's own maximum, so that the worst evaluation error is
        // raised (and capped) by the rule below and its flag reports it.
        if (ok) ComputeWindowError(*m_pData, m_pData->EvalLWB, m_pData->EvalUPB, 0, &EvalError);
    }
    if (EvalErrorMax < EvalError) {
        // An evaluation error of 40 is kept as 25.
        EvalErrorMax = std::min(EvalError, T(kLargestEvalErrorMax));
        *newHighEval = 1;
    }
    if (EvalErrorMin > EvalError) {
        EvalErrorMin = EvalError;
        *newLowEval = 1;
    }
    return ok;
}

template <class T> void TSynaptorImp<T>::SumOutputWeights(int weightSet, int layer, T* sums) const
{
    if (!sums || layer < 0 || layer >= static_cast<int>(m_Layers.size())) return;
    const int n = m_Layers[layer]->GetNeurons();
    // Cleared before the remaining checks, so the output layer or an unknown weight set yields
    // zeros. The caller's array needs one slot per neuron of the layer.
    std::fill_n(sums, n, T(0));
    if (weightSet < 0 || weightSet > 1 || layer + 1 >= static_cast<int>(m_Layers.size())) return;
    const TLayer<T>& next = *m_Layers[layer + 1];
    const T* matrix = weightSet == 1 ? next.m_pBestWeights : next.m_pWeights;
    if (!matrix) return;
    const int width = std::min(n, next.GetWidth());
    // Row k holds the weights leading into neuron k of the next layer, so adding up column i gives
    // the total weight leaving neuron i. Rows {1, 2} and {3, 4} give the sums 4 and 6.
    for (int k = 0; k < next.GetNeurons(); ++k) {
        const T* row = matrix + std::size_t(k) * next.GetStride();
        for (int i = 0; i < width; ++i)
            sums[i] += row[i];
    }
}

template <class T> BOOL TSynaptorImp<T>::ComputeTrainError(int weightSet)
{
    CSingleLock lock(&m_ObjectLock, TRUE);
    TTrainingData<T>* data = ReadyToPresent();
    if (!data) return FALSE;
    return ComputeWindowError(*data, data->TrainLWB, data->TrainUPB, weightSet, &TrainError);
}

// ---- the training thread -----------------------------------------------------------------------

template <class T> void TSynaptorImp<T>::PerformTraining(HWND messageWindow, int maxPasses, T cutOut)
{
    if (m_ThreadRunning.load(std::memory_order_acquire) == 1) return;
    // A thread that finished by itself still has its thread object, which must be freed before
    // m_pThread is replaced.
    WaitForTrainingThread();
    m_hMessageWindow = messageWindow;
    MaxPasses = maxPasses;
    // The limit is per output: a cut-out of 0.5 with three outputs becomes 1.5. It is compared
    // with the test error, which is a sum over the whole test window.
    TrainingCutOut = T(OutputNeurons) * cutOut;
    // Set before the thread is resumed. Set afterwards, it could overwrite the 0 of a thread that
    // had already finished, and training could not be started again.
    m_ThreadRunning.store(1, std::memory_order_release);
    SetTrainingFlag(1);
    CWinThread* thread = BeginThreadWithAffinity(TrainingThreadProc, this, THREAD_PRIORITY_LOWEST, TRUE);
    if (!thread) {
        m_ThreadRunning.store(0, std::memory_order_release);
        return;
    }
    // Must be set before the thread runs: a thread object that deleted itself on exit would leave
    // WaitForTrainingThread with a dangling pointer.
    thread->m_bAutoDelete = FALSE;
    m_pThread = thread;
    ResumeThreadObject(thread);
}

template <class T> UINT TSynaptorImp<T>::TrainingThreadProc(LPVOID self)
{
    InstallExceptionTranslator(kTrainingTaskName);
    static_cast<TSynaptorImp*>(self)->RunTrainingThread();
    return 0;
}

template <class T> void TSynaptorImp<T>::RunTrainingThread()
{
    while (GetTrainingFlag() == 1) {
        // Taken anew for each pass, which gives other threads a chance at the object between
        // passes.
        CSingleLock lock(&m_ObjectLock, TRUE);
        Train(); // a failed pass does not end the thread
        ComputeTestError(0);
        ++TrainCount;
        if (TrainCount >= MaxPasses) break;
        // A test error at or below the floor does not count as reaching the cut-out.
        if (TrainingCutOut > TestError && TestError > kSmallestTestError) break;
    }
    // Pairs with the acquiring load in PerformTraining, so whoever sees the 0 also sees what the
    // thread wrote.
    m_ThreadRunning.store(0, std::memory_order_release);
}

template <class T> void TSynaptorImp<T>::WaitForTrainingThread()
{
    // Only waits and does not ask the thread to stop. It must not be called with the object lock
    // held, because the thread needs that lock for every pass and the wait would not end.
    if (!m_pThread) return;
    WaitForSingleObject(m_pThread->m_hThread, INFINITE);
    delete m_pThread;
    m_pThread = nullptr;
}

// ---- cascade neurons ---------------------------------------------------------------------------

template <class T> BOOL TSynaptorImp<T>::SetCascadeNeuron(int n)
{
    // With cascade training off the call succeeds without recording n.
    if (CascadeTraining == 0) return TRUE;
    if (!m_pFirstHidden) {
        // Remembered although there is no layer yet; put_CascadeTraining(1) passes it on once
        // there is one.
        CascadeNeuron = n;
        return FALSE;
    }
    const BOOL ok = m_pFirstHidden->SetCascadeNeuron(n);
    CascadeNeuron = n;
    return ok;
}

template <class T> void TSynaptorImp<T>::put_CascadeTraining(int mode)
{
    if (mode == 1) {
        CascadeTraining = 1;
        int n = CascadeNeuron;
        if (m_pFirstHidden) m_pFirstHidden->SetCascadeNeuron(n);
        CascadeNeuron = n;
        return;
    }
    // Leaving cascade mode sends -1 to the layer but keeps CascadeNeuron, so turning the mode on
    // again restores the same neuron.
    if (CascadeTraining && m_pFirstHidden) {
        int all = -1;
        m_pFirstHidden->SetCascadeNeuron(all);
    }
    CascadeTraining = mode;
}

// The method bodies are in this .cpp, so other sources can link only against the element types
// instantiated here.
template class TSynaptorImp<float>;
template class TSynaptorImp<double>;
