// The base network: a small feed-forward network (an input layer, one to three tangent hidden
// layers, a logistic output layer) that its client drives one pattern at a time, and that
// populations evolve by crossover and mutation. It is built from the network engine's layers, so
// its forward pass, output error, hidden deltas, weight step and neuron records are the engine's.
// T is float (data type 10) or double (11).
#pragma once

#include <memory>
#include <type_traits>
#include <vector>

#include "foundation/analysis/MathThresholds.h"
#include "interfaces/IBaseNN.h"
#include "servers/synaptor/Layer.h"

class CArchive;
class CFile;
class CRandomGenerator;
struct TNNMutationParams;

template <class T> class TNNImp : public CBaseNNImp {
public:
    using ElementType = T;
    static constexpr int kDataType = std::is_same_v<T, float> ? 10 : 11;
    static constexpr int kMinLayers = 3;
    static constexpr int kMaxLayers = 5;
    static constexpr int kMaxHiddenLayers = kMaxLayers - 2;
    // A hidden layer holds at least kMinHidden and fewer than kHiddenLimit neurons.
    static constexpr int kMinHidden = 2;
    static constexpr int kHiddenLimit = 500;
    static constexpr double kLargestDynamicBound = 0.9;

    TNNImp();
    ~TNNImp() override;
    TNNImp(const TNNImp&) = delete;
    TNNImp& operator=(const TNNImp&) = delete;

    int GetDataType() const override { return kDataType; }
    bool HasFiniteWeights() const override;

    // Builds the layers (layers clamped to 3..5); inputs and outputs of 0 keep the current
    // counts. FALSE for missing or out-of-range sizes (a network without inputs or outputs
    // included) or a failed build.
    BOOL Create(int inputs, const int* hiddenSizes, int outputs, int layers, BOOL randomize);
    // One presentation with weight set 0 (current) or 1 (best). A target gives Error; learning
    // needs the target and then takes one weight step. FALSE on any failure.
    BOOL Analyze(int weightSet, BOOL learning, const T* input, T* output, const T* target);
    void RandomizeWeights(BOOL setBest);
    void Reset();
    void SaveWeightsBest();
    // Writes the flag into the decay word of every weight and bias state.
    void UseWeightDecay(int flag);
    // The bounds of random weights of weighted layer i.
    void GetWeightInitRange(int layer, T& low, T& high) const;

    // This network becomes the child of two parents of one structure; each value's parent is drawn
    // from the stream when one is given, else from the server's generator.
    BOOL Crossover(TNNImp& parent1, TNNImp& parent2, CRandomGenerator* stream = nullptr);
    // Mutates biases and weights by the record (whose value range becomes each layer's
    // weight-init range); TRUE when any value changed.
    BOOL Mutate(TNNMutationParams& params);
    BOOL IsSame(TNNImp& other);
    BOOL SetTo(TNNImp& other);

    // The archive record (version 2 written, 1 and 2 read); raises CArchiveException.
    void Serialize(CArchive& ar);
    // The binary form holds only its version double; FALSE on a failed transfer or an older
    // version.
    BOOL BinarySerialize(CFile& file, BOOL store);

    BOOL HasLayers() const { return !m_Layers.empty(); }
    TLayer<T>* GetLayer(int i) const;
    int GetHiddenNeurons(int index) const;
    BOOL SameStructure(const TNNImp& other) const;
    // The decay word of weight `input` of neuron j of layer i; input = width for the bias.
    int& DecayWord(int layer, int j, int input);

    int Layers = 0;
    int InputNeurons = 0;
    int HiddenNeurons[kMaxHiddenLayers] = {};
    int OutputNeurons = 0;
    int TrainPass = 0;
    int BestPass = 0;
    T Error = T(10);
    T MomentumFactor = T(0.25);
    int BatchFlag = 0;
    int UseDynamicWeightInit = 0;
    T WeightInitLow = T(-0.9);
    T WeightInitHigh = T(0.9);

private:
    static CRandomGenerator& LayerCrossoverRandom();
    BOOL BuildLayers();
    // Back to a network without layers.
    void FreeLayers();
    BOOL LinkLayers();
    void SizeDecayWords();
    BOOL CrossLayer(int i, TNNImp& parent1, TNNImp& parent2, CRandomGenerator& random);
    BOOL MutateLayer(int i, TNNMutationParams& params);
    BOOL SameLayer(int i, TNNImp& other);
    void LoadVersion1(CArchive& ar);
    void LoadVersion2(CArchive& ar);
    void CreateForLoad(int inputs, const int* hiddenSizes, int outputs, int layers);

    CMathThresholds m_Settings;
    std::vector<std::unique_ptr<TLayer<T>>> m_Layers;
    TLayer<T>* m_pInputLayer = nullptr;
    TLayer<T>* m_pFirstHidden = nullptr;
    TLayer<T>* m_pOutputLayer = nullptr;
    // Per layer: the weights' decay words row by row (width per neuron), then one per bias.
    std::vector<std::vector<int>> m_DecayWords;
};
