// The network's record in the prediction file: statistics, settings and layer sizes, then, once
// the network has been trained, every weighted layer with each neuron's weights and learning
// state. Version 2 is written; version 1 (all values double) is still read. Every count is
// checked before anything is allocated; every failure raises CArchiveException.
#pragma once

#include "platform/core/Archive.h"
#include "servers/synaptor/SynaptorImp.h"

inline constexpr int kNetworkRecordVersion = 2;
inline constexpr int kArchiveMaxNeurons = 500;

// Stores when the archive is storing, else loads (rebuilding the layers from the stored sizes).
template <class T> void SerializeSynaptor(CArchive& ar, TSynaptorImp<T>& net);

// One neuron's record (version 2 in either direction, version 1 read only) for the networks of
// other servers built from the same layers: neuron j of the layer, with `width` inputs.
template <class T> void SerializeNeuronRecord(CArchive& ar, TLayer<T>& layer, int j, int width);
template <class T> void LoadNeuronRecordV1(CArchive& ar, TLayer<T>& layer, int j, int width);
