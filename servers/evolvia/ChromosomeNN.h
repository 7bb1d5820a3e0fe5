// The chromosome of a network solution: the network's shape, training length, prediction
// distance, momentum and, when the indicators are optimised, the indicator selection. It only
// holds and varies genes; its genome copies them into the network.
#pragma once

#include "foundation/trading/TTupleInfo.h"
#include "interfaces/IChromosome.h"
#include "interfaces/IChromosomeNN.h"
#include "interfaces/TRange.h"
#include "platform/core/Sync.h"
#include "servers/evolvia/EvolviaObject.h"

class CCOMContainer;

inline constexpr int kChromosomeMaxLayers = 5;
inline constexpr int kChromosomeMaxHidden = kChromosomeMaxLayers - 2;
// The network builds no layer larger than this.
inline constexpr int kChromosomeMaxNeurons = 1000;

class CChromosomeNN
    : public CEvolviaEventSource<IID_IChromosomeNN, DIID__IChromosomeNNEvents, IChromosomeNN, IChromosome> {
public:
    CChromosomeNN() = default;

    // IChromosome
    STDMETHODIMP Crossover(CCOMContainer* pParent1, CCOMContainer* pParent2, double dCrossoverRate) override;
    STDMETHODIMP IsSame(CCOMContainer* pOther, int* pIsSame) override;
    STDMETHODIMP Mutate(double dMutationRate) override;
    STDMETHODIMP Randomize() override;
    STDMETHODIMP Reset() override;
    STDMETHODIMP Serialize(CArchive* pArchive) override;
    STDMETHODIMP SetTo(CCOMContainer* pOther) override;

    // IChromosomeNN
    STDMETHODIMP GetBaseClass(void** ppBaseClass) override;
    STDMETHODIMP SetAvailableSet(WORD wAvailableSet) override;
    STDMETHODIMP get_ComplexityLevel(double* pVal) override;
    STDMETHODIMP put_ComplexityLevel(double newVal) override;
    STDMETHODIMP put_ComplexityLevelRange(TRange<double>* newVal) override;
    STDMETHODIMP get_DaysPrediction(int* pVal) override;
    STDMETHODIMP put_DaysPrediction(int newVal) override;
    STDMETHODIMP get_Epochs(int* pVal) override;
    STDMETHODIMP put_Epochs(int newVal) override;
    STDMETHODIMP put_EpochsRange(TRange<int>* newVal) override;
    STDMETHODIMP get_HiddenNeurons(int nLayer, int* pVal) override;
    STDMETHODIMP put_HiddenNeurons(int nLayer, int newVal) override;
    STDMETHODIMP get_InputNeurons(int* pVal) override;
    STDMETHODIMP put_InputNeurons(int newVal) override;
    STDMETHODIMP put_InputPeriodRange(TRange<int>* newVal) override;
    STDMETHODIMP get_Layers(int* pVal) override;
    STDMETHODIMP put_Layers(int newVal) override;
    STDMETHODIMP put_LayersRange(TRange<int>* newVal) override;
    STDMETHODIMP get_MomentumFactor(float* pVal) override;
    STDMETHODIMP put_MomentumFactor(const float* newVal) override;
    STDMETHODIMP put_MomentumFactorRange(TRange<float>* newVal) override;
    STDMETHODIMP get_NetsInputPeriod(int* pVal) override;
    STDMETHODIMP get_OptimizeIndicators(BOOL* pVal) override;
    STDMETHODIMP put_OptimizeIndicators(BOOL newVal) override;
    STDMETHODIMP get_OutputNeurons(int* pVal) override;
    STDMETHODIMP put_OutputNeurons(int newVal) override;
    STDMETHODIMP put_PredictionRange(TRange<int>* newVal) override;
    STDMETHODIMP get_TupleInfoPtr(TTupleInfo<float>** pVal) override;
    STDMETHODIMP put_TupleInfoPtr(TTupleInfo<float>* newVal) override;

    // The genes, read in place by peers of this server.
    int Epochs = 3;
    int InputNeurons = 0;
    int Layers = 3;
    int OutputNeurons = 0;
    int DaysPrediction = 1;
    int HiddenNeurons[kChromosomeMaxHidden] = {};
    int NeuronsPerLayer[kChromosomeMaxLayers] = {};
    float MomentumFactor = 0.5f;
    // Hidden neurons per input neuron of the last sized hidden layer.
    double ComplexityLevel = 0.0;
    TRange<int>* EpochsRange = nullptr;
    TRange<int>* InputPeriodRange = nullptr;
    // Must be present for Randomize; it does not bound Layers.
    TRange<int>* LayersRange = nullptr;
    TRange<int>* PredictionRange = nullptr;
    TRange<double>* ComplexityLevelRange = nullptr;
    TRange<float>* MomentumFactorRange = nullptr;
    TIndicatorSettings* TupleInfoPtr = nullptr;
    // The price fields of the series: bit 0 close, 1 open, 2 high, 3 low, 4 volume.
    WORD AvailableSet = 0;
    BOOL OptimizeIndicators = FALSE;

    // The hidden-layer size for layer i from InputNeurons and ComplexityLevel, kept within the
    // complexity range; ComplexityLevel becomes the size actually given per input neuron.
    void SizeHiddenLayer(int i);
    // Writes the mask into the record and makes it a valid selection for the available fields;
    // the mask comes back as the record holds it.
    void ApplyIndicatorMask(TIndicatorMask& mask);
    // The record's network inputs per period (close's second set selected first); 0 without one.
    int InputCount();
    // The selected price fields among 110..114: the network's outputs.
    int OutputCount() const;

private:
    struct TBounds {
        int lower;
        int upper;
    };

    BOOL HasRanges() const;
    TBounds InputNeuronBounds(int inputCount) const;
    void ResolveExclusiveGroups();
    void CopyGenes(const CChromosomeNN& other);
    void MakeChild(const CChromosomeNN& parent1, const CChromosomeNN& parent2);
    TIndicatorMask Mask() const;
    template <class Archive> void LoadVersion(Archive& ar, int version);

    CCriticalSection m_Lock;
};
