/*
 * Writes a network to an archive in the version 2 layout and reads it back from version 1 or 2.
 * SerializeSynaptor passes the version first and picks the path: the network's fields come next,
 * then the layer sizes, then one record per weighted layer with its neurons inside. On loading,
 * the sizes are checked and the network is rebuilt before any layer record is read, because those
 * records fill arrays that must already exist. The archive carries no field names, so each read
 * must follow the write order exactly. Bad counts or kinds end in an archive exception, which can
 * leave the network partly loaded.
 */
#include "servers/synaptor/SynaptorArchive.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/files/FileHeader.h"

namespace {

constexpr int kThrow = 1;
// Loading accepts every version up to the current one, while the version 1 records inside an old
// archive must say exactly 1.
const TRange<int> kNetworkVersions(1, kNetworkRecordVersion);
const TRange<int> kVersionOne(1, 1);
const TRange<int> kArchiveNeurons(1, kArchiveMaxNeurons);
const TRange<int> kArchiveLayers(kMinLayers, kMaxLayers);

constexpr const char* kNetworkTag = "TSynaptorImp";
constexpr const char* kNetworkTagV1 = "TSynaptorImpV1";
constexpr const char* kLayerTag = "TLayer";
constexpr const char* kLayerTagV1 = "TLayer Cascade Implementation V1";
constexpr const char* kNeuronTag = "TNeuron";
constexpr const char* kNeuronTagV1 = "TNeuronV1";
constexpr const char* kBadCascadeCount = "TLayer Invalid Cascade Neurons Count";
constexpr const char* kBadLayerArgs = "TLayer Invalid Args";
constexpr const char* kBadNeuronArgs = "TNeuron Invalid Args";

// Marked noreturn so that the code after a failed check can rely on the condition it tested.
[[noreturn]] void ThrowSchema(const char* text)
{
    AfxThrowArchiveException(CArchiveException::badSchema, text);
}

// Reads one value of a stated type. V decides how many bytes are consumed, so Read<double> in the
// version 1 code must stay double even for a float network. Calls whose result is dropped still
// move the archive on.
template <class V> V Read(CArchive& ar)
{
    V v{};
    ar >> v;
    return v;
}

// Needs lo <= hi, as std::clamp does. With limits -2 and 2, a value of 5 becomes 2 and -1 stays as
// it is.
template <class T> void Limit(T& v, T lo, T hi)
{
    v = std::clamp(v, lo, hi);
}

// The values of one state that the record carries, limited as they are written and read.
template <class T> void LimitState(const TStateArrays<T>& s, std::size_t k)
{
    Limit(s.change[k], s.weightLow[k], s.weightHigh[k]);
    Limit(s.rate[k], s.gradientLow[k], s.gradientHigh[k]);
}

// Runs before storing as well as after loading, so saving can itself change the biases of the
// network in memory.
template <class T> void LimitBiases(TLayer<T>& layer, int j)
{
    const TStateArrays<T>& s = layer.m_BiasStates;
    Limit(layer.m_pBiases[j], s.weightLow[j], s.weightHigh[j]);
    Limit(layer.m_pBestBiases[j], s.weightLow[j], s.weightHigh[j]);
    LimitState(s, std::size_t(j));
}

// A width of 0, which a layer without a previous layer gets, fails here before any weight is
// touched.
template <class T> void CheckNeuron(const TLayer<T>& layer, int width)
{
    if (!layer.m_pWeights || !kArchiveNeurons.Contains(layer.GetWidth()) || !kArchiveNeurons.Contains(width))
        ThrowSchema(kBadNeuronArgs);
}

// ---- version 2 -------------------------------------------------------------------------------

template <class T> void SerializeNeuron(CArchive& ar, TLayer<T>& layer, int j, int width)
{
    int version = kNetworkRecordVersion;
    SerializeRangedInt(ar, version, kNetworkVersions, kThrow, kNeuronTag);
    CheckNeuron(layer, width);
    // Weights lie in rows of GetStride() elements, which need not equal the width: with a stride
    // of 8, neuron 2 starts at element 16.
    const std::size_t row = std::size_t(j) * layer.GetStride();
    T* weights = layer.m_pWeights + row;
    T* best = layer.m_pBestWeights + row;
    // All width weights are recorded, but their training states only as far as the layer's own
    // width reaches.
    const int k = std::min(width, layer.GetWidth());
    const TStateArrays<T>& ws = layer.m_WeightStates;
    const TStateArrays<T>& bs = layer.m_BiasStates;
    if (ar.IsStoring()) {
        LimitBiases(layer, j);
        for (int i = 0; i < width; ++i)
            ar << weights[i];
        for (int i = 0; i < width; ++i)
            ar << best[i];
        ar << layer.m_pBestBiases[j] << layer.m_pBiases[j] << bs.change[j] << bs.rate[j];
        for (int i = 0; i < k; ++i) {
            LimitState(ws, row + i);
            ar << ws.change[row + i] << ws.rate[row + i];
        }
        return;
    }
    // Tests for the whole rest of the record before the first value is overwritten. It holds two
    // weight rows, four bias values and two states per k: width 3 and k 3 give 6 + 4 + 6 = 16
    // values, or 64 bytes for float.
    ar.CheckAvailable(ULONGLONG(2 * width + 4 + 2 * k), sizeof(T));
    for (int i = 0; i < width; ++i)
        ar >> weights[i];
    for (int i = 0; i < width; ++i)
        ar >> best[i];
    ar >> layer.m_pBestBiases[j] >> layer.m_pBiases[j] >> bs.change[j] >> bs.rate[j];
    LimitBiases(layer, j);
    // The previous change is not in the record, so it starts out equal to the limited current
    // change; the weight states below do the same.
    bs.previousChange[j] = bs.change[j];
    for (int i = 0; i < k; ++i) {
        ar >> ws.change[row + i] >> ws.rate[row + i];
        LimitState(ws, row + i);
        ws.previousChange[row + i] = ws.change[row + i];
    }
}

// The neuron records a layer carries: for a tangent layer at least 2, never more than it holds.
template <class T> int RecordedNeurons(const TLayer<T>& layer, int expected)
{
    if (layer.GetActivation() != kTangentActivation) return expected;
    return std::min(std::max(expected, 2), layer.GetNeurons());
}

template <class T> void SerializeLayer(CArchive& ar, TLayer<T>& layer, int expected)
{
    // Held for the whole record, so the layer cannot be resized or trained under this lock between
    // two neurons.
    CSingleLock lock(&layer.GetLock(), TRUE);
    if (!kArchiveNeurons.Contains(expected)) ThrowSchema(kBadCascadeCount);
    // Each neuron has one weight per neuron of the previous layer.
    const int width = layer.m_pPrevious ? layer.m_pPrevious->GetNeurons() : 0;
    int version = kNetworkRecordVersion;
    SerializeRangedInt(ar, version, kNetworkVersions, kThrow, kLayerTag);
    if (ar.IsStoring()) {
        ar << layer.GetNeurons() << layer.GetActivation() << layer.m_nScalingMethod;
    } else {
        // Read into locals and checked first; the layer is altered only once the values have
        // passed.
        const int n = Read<int>(ar);
        const int kind = Read<int>(ar);
        const int scaling = Read<int>(ar);
        const bool weighted = kind == kTangentActivation || kind == kLogisticActivation;
        // A logistic layer reads every expected record: it may not hold fewer neurons.
        if (!kArchiveNeurons.Contains(n) || !weighted || (kind == kLogisticActivation && expected > n))
            ThrowSchema(kBadLayerArgs);
        layer.m_nActivation = kind;
        layer.m_nScalingMethod = scaling;
        // Allocate has to come before LinkInputs and the neuron loop, since both work on the new
        // arrays.
        if (!layer.Allocate(n, width, FALSE)) ThrowSchema(kBadLayerArgs);
        layer.LinkInputs();
    }
    // Counted after the load branch, because the activation and the number of neurons may just
    // have changed.
    const int count = RecordedNeurons(layer, expected);
    for (int j = 0; j < count; ++j)
        SerializeNeuron(ar, layer, j, width);
}

// Values of the network's number type are streamed at their own width, so a version 2 record must
// be read by the same form that wrote it. The layer count goes to a separate variable on loading,
// because it is still unchecked and net.Layers should change only through Create.
template <class T> void SerializeFields(CArchive& ar, TSynaptorImp<T>& net, int& layers)
{
    if (ar.IsStoring()) {
        ar << net.LowError << net.HighError << net.TestErrorMin << net.TestErrorMax << net.EvalErrorMax
           << net.EvalErrorMin << net.Layers << net.MomentumFactor << net.Epoch << net.TrainCount
           << net.EvalCorrelationCoef << net.ValueDeviationAvg << net.PredCorrelationCoef
           << net.PredValueDeviationAvg << net.StdDev << net.CascadeNeuron << net.CascadeTraining
           << net.PredictionSpread << net.BestPass << net.LastTrainedDate;
        return;
    }
    ar >> net.LowError >> net.HighError >> net.TestErrorMin >> net.TestErrorMax >> net.EvalErrorMax >>
        net.EvalErrorMin >> layers >> net.MomentumFactor >> net.Epoch >> net.TrainCount >>
        net.EvalCorrelationCoef >> net.ValueDeviationAvg >> net.PredCorrelationCoef >>
        net.PredValueDeviationAvg >> net.StdDev >> net.CascadeNeuron >> net.CascadeTraining >>
        net.PredictionSpread >> net.BestPass >> net.LastTrainedDate;
}

// Reads the layer sizes (checked before anything is built) and rebuilds the network from them.
template <class T> void LoadSizesAndCreate(CArchive& ar, TSynaptorImp<T>& net, int layers, const char* tag)
{
    if (!kArchiveLayers.Contains(layers)) ThrowSchema(kBadLayerArgs);
    // Fixed room for kMaxLayers sizes, which is why the layer count is checked before the loop.
    int sizes[kMaxLayers] = {};
    for (int i = 0; i < layers; ++i) {
        sizes[i] = Read<int>(ar);
        if (!kArchiveNeurons.Contains(sizes[i])) ThrowSchema(kBadLayerArgs);
    }
    // Sizes 10, 6, 1 with 3 layers become 10 inputs, hidden sizes starting at 6, and 1 output.
    if (!net.Create(sizes[0], sizes + 1, sizes[layers - 1], layers))
        AfxThrowArchiveException(CArchiveException::genericException, tag);
    // The throttle settings are not part of the record, so a loaded network gets these fixed
    // values whatever it had before.
    net.ThrottleFactor = 0;
    net.ThrottleInterval = 5;
}

template <class T> bool IsWeighted(const TLayer<T>& layer)
{
    return layer.GetActivation() == kTangentActivation || layer.GetActivation() == kLogisticActivation;
}

template <class T> void StoreV2(CArchive& ar, TSynaptorImp<T>& net)
{
    int layers = net.Layers;
    SerializeFields(ar, net, layers);
    for (int i = 0; i < net.Layers; ++i)
        ar << net.LayerSizes[i];
    // An untrained network ends after its sizes. LoadV2 makes the same test, and the two must
    // agree or the reader would run into whatever follows.
    if (net.TrainCount == 0) return;
    for (int i = 0; i < net.Layers; ++i) {
        TLayer<T>* layer = net.GetLayerPtr(i);
        if (layer && IsWeighted(*layer)) SerializeLayer(ar, *layer, layer->GetNeurons());
    }
}

// Walks the rebuilt layers for both versions, with read as the record reader. The expected count
// is the neuron number Create gave the layer, taken before the reader can replace it.
template <class T>
void LoadLayers(CArchive& ar, TSynaptorImp<T>& net, void (*read)(CArchive&, TLayer<T>&, int))
{
    for (int i = 0; i < net.Layers; ++i) {
        TLayer<T>* layer = net.GetLayerPtr(i);
        if (layer && IsWeighted(*layer)) read(ar, *layer, layer->GetNeurons());
    }
}

template <class T> void LoadV2(CArchive& ar, TSynaptorImp<T>& net)
{
    int layers = 0;
    SerializeFields(ar, net, layers);
    LoadSizesAndCreate(ar, net, layers, kNetworkTag);
    // Tests the count read from the archive after Create has run, so loading depends on Create
    // leaving the loaded fields as they are.
    if (net.TrainCount != 0) LoadLayers<T>(ar, net, SerializeLayer<T>);
}

// ---- version 1 (read only) ---------------------------------------------------------------------

template <class T> void LoadNeuronV1(CArchive& ar, TLayer<T>& layer, int j, int width)
{
    int version = 0;
    SerializeRangedInt(ar, version, kVersionOne, kThrow, kNeuronTagV1);
    CheckNeuron(layer, width);
    const int k = std::min(width, layer.GetWidth());
    // Old records hold doubles in either form: four bias values and four per weight, so k 3 gives
    // 16 values or 128 bytes.
    ar.CheckAvailable(ULONGLONG(4 + 4 * k), sizeof(double));
    const TStateArrays<T>& bs = layer.m_BiasStates;
    layer.m_pBestBiases[j] = T(Read<double>(ar));
    layer.m_pBiases[j] = T(Read<double>(ar));
    bs.change[j] = T(Read<double>(ar));
    bs.rate[j] = T(Read<double>(ar));
    LimitBiases(layer, j);
    bs.previousChange[j] = bs.change[j];
    const std::size_t row = std::size_t(j) * layer.GetStride();
    const TStateArrays<T>& ws = layer.m_WeightStates;
    // Here the four values of each weight stand together, best before current, whereas version 2
    // writes whole rows with the current weights first.
    for (int i = 0; i < k; ++i) {
        layer.m_pBestWeights[row + i] = T(Read<double>(ar));
        layer.m_pWeights[row + i] = T(Read<double>(ar));
        ws.change[row + i] = T(Read<double>(ar));
        ws.rate[row + i] = T(Read<double>(ar));
        LimitState(ws, row + i);
        ws.previousChange[row + i] = ws.change[row + i];
    }
}

template <class T> void LoadLayerV1(CArchive& ar, TLayer<T>& layer, int expected)
{
    CSingleLock lock(&layer.GetLock(), TRUE);
    int version = 0;
    SerializeRangedInt(ar, version, kVersionOne, kThrow, kLayerTagV1);
    // These two values are read only to move past them; without the calls the neuron records would
    // start at the wrong place.
    Read<double>(ar);
    Read<int>(ar);
    const int width = layer.m_pPrevious ? layer.m_pPrevious->GetNeurons() : 0;
    // No Allocate here: the old record gives no new shape, so the layer keeps the one Create
    // built.
    const int count = RecordedNeurons(layer, expected);
    for (int j = 0; j < count; ++j)
        LoadNeuronV1(ar, layer, j, width);
}

// The old record kept its date as a double: one that no 64-bit time holds (NaN, huge) is unknown.
LONGLONG DateFromDouble(double date)
{
    constexpr double kTimeLimit = 9223372036854775808.0; // 2^63
    // Both bounds are exclusive and tested before the cast, because converting an out-of-range
    // double to an integer is undefined. A date of 1e30 gives 0, and 2.9 is cut to 2.
    return std::isfinite(date) && date > -kTimeLimit && date < kTimeLimit ? static_cast<LONGLONG>(date) : 0;
}

template <class T> void LoadV1(CArchive& ar, TSynaptorImp<T>& net)
{
    // The array order is the archive order, with EvalErrorMax ahead of EvalErrorMin. Each double
    // is narrowed to the network's type.
    T* errors[] = {&net.LowError,     &net.HighError,    &net.TestErrorMin,
                   &net.TestErrorMax, &net.EvalErrorMax, &net.EvalErrorMin};
    for (T* e : errors)
        *e = T(Read<double>(ar));
    const int layers = Read<int>(ar);
    net.MomentumFactor = T(Read<double>(ar));
    net.LastTrainedDate = DateFromDouble(Read<double>(ar));
    ar >> net.Epoch >> net.TrainCount >> net.EvalCorrelationCoef >> net.ValueDeviationAvg >>
        net.PredCorrelationCoef >> net.PredValueDeviationAvg >> net.StdDev >> net.CascadeNeuron >>
        net.CascadeTraining >> net.PredictionSpread >> net.BestPass;
    // Two doubles and two ints that have no field here are skipped, so that the sizes are read
    // from the right position.
    Read<double>(ar);
    Read<double>(ar);
    Read<int>(ar);
    Read<int>(ar);
    LoadSizesAndCreate(ar, net, layers, kNetworkTagV1);
    if (net.TrainCount > 0) LoadLayers<T>(ar, net, LoadLayerV1<T>);
}

} // namespace

template <class T> void SerializeSynaptor(CArchive& ar, TSynaptorImp<T>& net)
{
    // Taken before the version is passed, so the whole record is stored from, or loaded into, one
    // locked network.
    CSingleLock lock(&net.GetObjectLock(), TRUE);
    int version = kNetworkRecordVersion;
    SerializeRangedInt(ar, version, kNetworkVersions, kThrow, kNetworkTag);
    // When storing, version is always the current one; when loading, SerializeRangedInt has
    // replaced it with the archived number, which selects the reader.
    if (ar.IsStoring())
        StoreV2(ar, net);
    else if (version == 1)
        LoadV1(ar, net);
    else
        LoadV2(ar, net);
}

// The template body lives in this source file, so other files can link only the forms instantiated
// here.
template void SerializeSynaptor<float>(CArchive&, TSynaptorImp<float>&);
template void SerializeSynaptor<double>(CArchive&, TSynaptorImp<double>&);

// Gives outside callers the single-neuron step from the unnamed namespace. Unlike SerializeLayer
// it takes no layer lock, so locking is up to the caller.
template <class T> void SerializeNeuronRecord(CArchive& ar, TLayer<T>& layer, int j, int width)
{
    SerializeNeuron(ar, layer, j, width);
}

// Reads only; the archive must be a loading one, positioned at the neuron's version number.
template <class T> void LoadNeuronRecordV1(CArchive& ar, TLayer<T>& layer, int j, int width)
{
    LoadNeuronV1(ar, layer, j, width);
}

template void SerializeNeuronRecord<float>(CArchive&, TLayer<float>&, int, int);
template void SerializeNeuronRecord<double>(CArchive&, TLayer<double>&, int, int);
template void LoadNeuronRecordV1<float>(CArchive&, TLayer<float>&, int, int);
template void LoadNeuronRecordV1<double>(CArchive&, TLayer<double>&, int, int);
