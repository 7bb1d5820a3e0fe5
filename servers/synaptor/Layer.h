// One fully connected layer of a network. Every per-neuron and per-weight quantity lives in an
// array of its own (outputs, deltas, biases, weights, each field of the learning state), allocated
// in one block when the layer is built or resized and walked by pointer in the loops of a
// presentation. TNeuron and TWeightState are views onto those arrays.
#pragma once

#include <cstddef>
#include <memory>

#include "foundation/analysis/MathThresholds.h"
#include "platform/core/Sync.h"
#include "servers/synaptor/WeightStep.h"

template <class T> class TLayer;

// The learning state of one weight or bias, seen in place.
template <class T> class TWeightState {
public:
    TWeightState(const TStateArrays<T>& arrays, std::size_t index) : m_s(arrays), m_k(index) {}
    T& Change() const { return m_s.change[m_k]; }
    T& PreviousChange() const { return m_s.previousChange[m_k]; }
    int& FirstStep() const { return m_s.firstStep[m_k]; }
    T& Rate() const { return m_s.rate[m_k]; }
    T& LastDifference() const { return m_s.lastDifference[m_k]; }
    T& LargestDifference() const { return m_s.largestDifference[m_k]; }
    T& LastFactor() const { return m_s.lastFactor[m_k]; }
    T& DampingScale() const { return m_s.dampingScale[m_k]; }
    T& GradientLow() const { return m_s.gradientLow[m_k]; }
    T& GradientHigh() const { return m_s.gradientHigh[m_k]; }
    T& WeightLow() const { return m_s.weightLow[m_k]; }
    T& WeightHigh() const { return m_s.weightHigh[m_k]; }

private:
    const TStateArrays<T>& m_s;
    std::size_t m_k;
};

// One neuron of a weighted layer, seen in place.
template <class T> class TNeuron {
public:
    TNeuron(TLayer<T>& layer, int index) : m_l(layer), m_j(index) {}
    T& Bias() const;
    T& BestBias() const;
    T* Weights() const;
    T* BestWeights() const;
    const T* Inputs() const;
    int InputCount() const;
    TWeightState<T> BiasState() const;
    TWeightState<T> WeightState(int input) const;
    int& Active() const;
    int& Frozen() const;
    T& InitialLow() const;
    T& InitialHigh() const;

private:
    TLayer<T>& m_l;
    int m_j;
};

template <class T> class TLayer {
public:
    static constexpr int kMaxNeurons = 1000;
    static constexpr double kInitialBound = 0.2;

    TLayer();
    ~TLayer();
    TLayer(const TLayer&) = delete;
    TLayer& operator=(const TLayer&) = delete;

    // Builds the layer under its lock: neurons clamped to 0..1000, gain 1, arrays (re)allocated
    // when the neuron count or width changed (then every neuron is randomised within its initial
    // bounds), inputs linked. FALSE when an allocation fails with neurons to hold.
    BOOL Build(int index, int kind, TLayer* previous, int neurons, int scalingMethod,
               const CMathThresholds* settings);
    // (Re)allocates for n neurons of width w. A full reallocation frees everything first; without
    // one the matrices are zeroed and, with reset, the biases, deltas and outputs too and the
    // neurons are randomised again within their own bounds.
    BOOL Allocate(int n, int w, BOOL reset);
    // Points the inputs at the previous layer's outputs; FALSE for the input layer or none.
    BOOL LinkInputs();

    // Every neuron within [lo, hi] (non-zero bounds replace each neuron's own).
    void Randomize(T lo, T hi, BOOL setBest);
    void RandomizeNeuron(int j, T lo, T hi, BOOL setBest);
    void SaveWeightsBest();
    // Copies another layer's sizes, weights, biases, states and flags.
    BOOL CopyFrom(TLayer& other);

    // ---- a presentation: no lock, no allocation -------------------------------------------------
    // Outputs from the previous layer's outputs with weight set 0 (current) or 1 (best); fails
    // without inputs or weights, or at the first neuron whose net input reaches +-4 m.
    BOOL Forward(int weightSet);
    // Output deltas o (1 - o) r with the relative error r; accumulated (with counts) in batch
    // mode. *error receives the mean squared error. Fails unless the layer is logistic.
    BOOL OutputError(const T* targets, T* error, bool accumulate);
    // The previous layer's deltas from this layer's deltas and current weights.
    BOOL BackPropagate();
    // The weight step for every neuron that is not frozen; stops at the first failing step.
    BOOL StepWeights();
    void AverageDeltas();
    void ZeroDeltas();

    // The cascade operation on this layer; n is adjusted in place.
    BOOL SetCascadeNeuron(int& n);

    TNeuron<T> Neuron(int j) { return TNeuron<T>(*this, j); }
    CCriticalSection& GetLock() { return m_Lock; }
    // Width rounded as the rows are laid out: whole blocks of eight lanes, zeros past the width.
    static int RowStride(int width);

    int GetNeurons() const { return m_nNeurons; }
    int GetWidth() const { return m_nWidth; }
    int GetStride() const { return m_nStride; }
    int GetActivation() const { return m_nActivation; }
    int GetIndex() const { return m_nIndex; }
    // Whether the processor setting lets the forward pass use the vector lanes (the bits are the
    // same either way).
    bool HasVectorPath() const { return m_pSettings && m_pSettings->HasSSE(); }

    // ---- the arrays (views, the archive and the copies read them in place) -------------------
    T* m_pOutputs = nullptr;
    T* m_pNets = nullptr; // the net inputs of the last forward pass
    T* m_pDeltas = nullptr;
    int* m_pDeltaCounts = nullptr;
    T* m_pBiases = nullptr;
    T* m_pBestBiases = nullptr;
    T* m_pWeights = nullptr;
    T* m_pBestWeights = nullptr;
    TStateArrays<T> m_BiasStates;
    TStateArrays<T> m_WeightStates;
    int* m_pActive = nullptr;
    int* m_pFrozen = nullptr;
    T* m_pInitialLow = nullptr;
    T* m_pInitialHigh = nullptr;

    const T* m_pInputs = nullptr;
    TLayer* m_pPrevious = nullptr;
    const CMathThresholds* m_pSettings = nullptr;
    int m_nIndex = -1;
    int m_nActivation = -1;
    int m_nScalingMethod = 5;
    int m_nCascadeOn = 0;
    int m_nCascadeNeurons = -1;
    int m_nNeurons = 0;
    int m_nWidth = 0;
    int m_nStride = 0;
    int m_nMatrixSize = 0;
    int m_nCapacity = 0;
    int m_nOutputRange = 0;
    T m_ErrorScratch = 0;
    T m_Gain = T(0.5);

private:
    struct TBlockDeleter {
        void operator()(void* p) const;
    };
    // Lays the arrays out in the block (or only measures them when base is null); returns bytes.
    std::size_t LayOut(char* base, int n, int w, int stride);
    void FreeArrays();
    void ResetStates(int j);
    void InitialiseRanges();

    std::unique_ptr<char, TBlockDeleter> m_Block;
    CCriticalSection m_Lock;
};
