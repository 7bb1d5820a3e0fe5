// The base network's archive record and its binary form.
#include <algorithm>

#include "foundation/files/FileHeader.h"
#include "platform/core/Archive.h"
#include "platform/core/ArchiveException.h"
#include "platform/core/File.h"
#include "servers/cognitor/NNImp.h"
#include "servers/synaptor/SynaptorArchive.h"

namespace {

constexpr int kThrow = 1;
constexpr int kRecordVersion = 2;
// Inclusive bound for one weighted layer: a count of 500 loads, 501 is refused.
constexpr int kMaxRecordNeurons = 500;
// Version 1 keeps this many bytes between its pass counters and its hidden sizes; they are read
// past and dropped.
constexpr int kVersion1ReservedBytes = 12;
constexpr double kBinaryVersion = 3.0;
const TRange<int> kRecordVersions(1, kRecordVersion);

constexpr const char* kNetworkTag = "TNNImp";
constexpr const char* kLayerTag = "TLayer";
constexpr const char* kBadLayerArgs = "TLayer Invalid Args";

template <class T> const char* CreateFailureText()
{
    return std::is_same_v<T, float> ? "TNNImp<float> Create" : "TNNImp<double> Create";
}

// Takes the next value off the archive. The order of these calls is the record layout, so each
// goes in a statement of its own: as arguments of one call they could run in any order.
template <class V> V Read(CArchive& ar)
{
    V v{};
    ar >> v;
    return v;
}

[[noreturn]] void ThrowBadLayer()
{
    AfxThrowArchiveException(CArchiveException::badSchema, kBadLayerArgs);
}

// Storing and loading both filter the layers with this test, so they skip the same ones. On
// loading it looks at the activation the build gave the layer, before LoadLayer replaces it with
// the stored one.
template <class T> bool IsWeighted(const TLayer<T>& layer)
{
    return layer.GetActivation() == kTangentActivation || layer.GetActivation() == kLogisticActivation;
}

// Layer record: version, neuron count, activation, scaling method, then one neuron record per
// neuron. The layer's lock is held to the end, so code that also takes that lock cannot change the
// layer halfway through the record.
template <class T> void StoreLayer(CArchive& ar, TLayer<T>& layer)
{
    CSingleLock lock(&layer.GetLock(), TRUE);
    int version = kRecordVersion;
    SerializeRangedInt(ar, version, kRecordVersions, kThrow, kLayerTag);
    ar << layer.GetNeurons() << layer.GetActivation() << layer.m_nScalingMethod;
    for (int j = 0; j < layer.GetNeurons(); ++j)
        SerializeNeuronRecord(ar, layer, j, layer.GetWidth());
}

// The stored layer must be the one the record's sizes built: the next layer reads its outputs.
template <class T> void LoadLayer(CArchive& ar, TLayer<T>& layer)
{
    CSingleLock lock(&layer.GetLock(), TRUE);
    int version = 0;
    SerializeRangedInt(ar, version, kRecordVersions, kThrow, kLayerTag);
    const int n = Read<int>(ar);
    const int kind = Read<int>(ar);
    const int scaling = Read<int>(ar);
    // The count must equal the built one: a record of 4 neurons for a layer built with 3 is
    // refused before any neuron is read. The kind need not match the built layer's; tangent or
    // logistic is accepted and replaces it.
    if (n < 1 || n > kMaxRecordNeurons || n != layer.GetNeurons() ||
        (kind != kTangentActivation && kind != kLogisticActivation))
        ThrowBadLayer();
    layer.m_nActivation = kind;
    layer.m_nScalingMethod = scaling;
    for (int j = 0; j < n; ++j)
        SerializeNeuronRecord(ar, layer, j, layer.GetWidth());
}

// A version 1 layer: a first neuron record that is not used, then one per neuron.
template <class T> void LoadLayerV1(CArchive& ar, TLayer<T>& layer)
{
    CSingleLock lock(&layer.GetLock(), TRUE);
    const int n = layer.GetNeurons();
    // A version 1 layer record carries no neuron count, so the count built from the network's
    // sizes decides how many records are read.
    if (n < 1 || n > kMaxRecordNeurons) ThrowBadLayer();
    // Read into the first neuron, which its own record then overwrites.
    LoadNeuronRecordV1(ar, layer, 0, layer.GetWidth());
    for (int j = 0; j < n; ++j)
        LoadNeuronRecordV1(ar, layer, j, layer.GetWidth());
}

} // namespace

// Builds without random weights, since the neuron records that follow supply them, and turns a
// FALSE from Create into an archive exception.
template <class T> void TNNImp<T>::CreateForLoad(int inputs, const int* hiddenSizes, int outputs, int layers)
{
    if (!Create(inputs, hiddenSizes, outputs, layers, FALSE))
        AfxThrowArchiveException(CArchiveException::genericException, CreateFailureText<T>());
}

// Reads the stored hidden sizes of a record with `layers` layers; the count is checked first.
template <class T> static void ReadHiddenSizes(CArchive& ar, int layers, int (&sizes)[3])
{
    // Create would clamp a bad count, but by then the sizes would have been read: 6 layers would
    // put a fourth size past the end of the array. 5 layers fill all three places, 3 layers only
    // the first.
    if (layers < TNNImp<T>::kMinLayers || layers > TNNImp<T>::kMaxLayers)
        AfxThrowArchiveException(CArchiveException::genericException, CreateFailureText<T>());
    for (int h = 0; h < layers - 2; ++h)
        sizes[h] = Read<int>(ar);
}

// Reads the fields in the order Serialize writes them, which differs from version 1: the best pass
// comes first and the layer count third.
template <class T> void TNNImp<T>::LoadVersion2(CArchive& ar)
{
    const int bestPass = Read<int>(ar);
    const int inputs = Read<int>(ar);
    const int layers = Read<int>(ar);
    const int outputs = Read<int>(ar);
    const int trainPass = Read<int>(ar);
    // The stored momentum is read only to keep the archive in step; this version always loads with
    // the factor below. It is stored as T, so it takes 4 bytes for float and 8 for double.
    Read<T>(ar);
    MomentumFactor = T(0.25);
    // A network that was never built is stored as such and stays so.
    if (layers == 0 && inputs == 0 && outputs == 0) {
        // No hidden sizes follow in this case, because Serialize writes none for 0 layers.
        FreeLayers();
        return;
    }
    int hidden[kMaxHiddenLayers] = {};
    ReadHiddenSizes<T>(ar, layers, hidden);
    CreateForLoad(inputs, hidden, outputs, layers);
    // Set after the build, so the stored counters stand whatever Create does to them.
    TrainPass = trainPass;
    BestPass = bestPass;
    for (auto& layer : m_Layers)
        if (IsWeighted(*layer)) LoadLayer(ar, *layer);
}

template <class T> void TNNImp<T>::LoadVersion1(CArchive& ar)
{
    const int layers = Read<int>(ar);
    const int inputs = Read<int>(ar);
    const int outputs = Read<int>(ar);
    // A double for both element types, narrowed to T below; unlike in version 2, the stored value
    // is kept.
    const double momentum = Read<double>(ar);
    const int trainPass = Read<int>(ar);
    const int bestPass = Read<int>(ar);
    BYTE reserved[kVersion1ReservedBytes];
    if (ar.Read(reserved, sizeof reserved) != sizeof reserved)
        AfxThrowArchiveException(CArchiveException::endOfFile, kNetworkTag);
    int hidden[kMaxHiddenLayers] = {};
    ReadHiddenSizes<T>(ar, layers, hidden);
    CreateForLoad(inputs, hidden, outputs, layers);
    MomentumFactor = T(momentum);
    TrainPass = trainPass;
    BestPass = bestPass;
    for (auto& layer : m_Layers)
        if (IsWeighted(*layer)) LoadLayerV1(ar, *layer);
}

template <class T> void TNNImp<T>::Serialize(CArchive& ar)
{
    int version = kRecordVersion;
    // The same call serves both directions: the version goes out as 2 when storing, and on loading
    // the variable receives the stored one, which picks the reader.
    SerializeRangedInt(ar, version, kRecordVersions, kThrow, kNetworkTag);
    if (!ar.IsStoring()) {
        if (version == 1)
            LoadVersion1(ar);
        else
            LoadVersion2(ar);
        return;
    }
    ar << BestPass << InputNeurons << Layers << OutputNeurons << TrainPass << MomentumFactor;
    // The bound is negative for a network without layers, so nothing is written; 3 layers write
    // one size and 5 write three.
    for (int h = 0; h < Layers - 2; ++h)
        ar << HiddenNeurons[h];
    for (auto& layer : m_Layers)
        if (IsWeighted(*layer)) StoreLayer(ar, *layer);
}

template <class T> BOOL TNNImp<T>::BinarySerialize(CFile& file, BOOL store)
{
    try {
        double version = kBinaryVersion;
        if (store) {
            file.Write(&version, sizeof version);
            return TRUE;
        }
        // A short read gives FALSE, and so does a version below 3.0; 3.0 itself and anything
        // higher pass. The network is not touched.
        return file.Read(&version, sizeof version) == sizeof version && version >= kBinaryVersion;
    } catch (const CException&) {
        return FALSE;
    }
}

// The template bodies are in this source file, so other sources can link to them only for the
// types instantiated here.
template void TNNImp<float>::Serialize(CArchive&);
template void TNNImp<double>::Serialize(CArchive&);
template BOOL TNNImp<float>::BinarySerialize(CFile&, BOOL);
template BOOL TNNImp<double>::BinarySerialize(CFile&, BOOL);
