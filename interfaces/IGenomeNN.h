// IGenomeNN: one network solution of the optimiser: its chromosome, its network and its ranks.
// Containers receive the chromosome at slot 4 and the network at slot 7; LinkNetsData reads the
// shared network data set at slot 8. Rank properties hold -1 while the solution is not ranked.
#pragma once

#include "platform/core/Dispatch.h"

inline constexpr IID IID_IGenomeNN = QX_GUID("{80642AB8-8B45-42A7-8685-07E4F88E36E9}");
inline constexpr CLSID CLSID_GenomeNN = QX_GUID("{73D733FB-7211-4774-9A96-ACBD830BDF04}");
inline constexpr IID DIID__IGenomeNNEvents = QX_GUID("{D7C26E19-B940-4BA6-8F20-30AD236E0FB7}");

class CCOMContainer;
template <class T> struct TRange;
template <class T> struct TTupleInfo;
template <class T> struct TNNSet;

struct IGenomeNN : IDispatch {
    QX_INTERFACE_IID(IID_IGenomeNN)
    STDMETHOD(CheckDataSync)(int* pInSync) PURE;
    STDMETHOD(GetBaseClass)(void** ppBaseClass) PURE;
    STDMETHOD(LinkNetsData)(CCOMContainer* pContainer) PURE;
    STDMETHOD(RandomizeNetsWeights)() PURE;
    STDMETHOD(SetAvailableSet)(WORD wAvailableSet) PURE;
    STDMETHOD(SetNNInputSet)(TNNSet<float>* pNNInputSet) PURE;
    STDMETHOD(SetNNOutputSet)(TNNSet<float>* pNNOutputSet) PURE;
    STDMETHOD(SetThrottleFactor)(int nThrottleFactor, int nThrottleInterval) PURE;
    STDMETHOD(SyncNetValues)() PURE;
    STDMETHOD(get_BatchTraining)(BOOL* pVal) PURE;
    STDMETHOD(put_BatchTraining)(BOOL newVal) PURE;
    STDMETHOD(get_CascadeNeuron)(int* pVal) PURE;
    STDMETHOD(put_CascadeNeuron)(int newVal) PURE;
    STDMETHOD(get_CascadeTraining)(BOOL* pVal) PURE;
    STDMETHOD(put_CascadeTraining)(BOOL newVal) PURE;
    STDMETHOD(get_ChromosomesInterface)(CCOMContainer* pContainer) PURE;
    STDMETHOD(put_ComplexityLevelRange)(TRange<double>* newVal) PURE;
    STDMETHOD(get_ConnectionsFitness)(int* pVal) PURE;
    STDMETHOD(put_ConnectionsFitness)(int newVal) PURE;
    STDMETHOD(get_DiversityFitness)(int* pVal) PURE;
    STDMETHOD(put_DiversityFitness)(int newVal) PURE;
    STDMETHOD(put_EpochsRange)(TRange<int>* newVal) PURE;
    STDMETHOD(get_EvalCorrelationCoefFitness)(int* pVal) PURE;
    STDMETHOD(put_EvalCorrelationCoefFitness)(int newVal) PURE;
    STDMETHOD(get_EvalErrorFitness)(int* pVal) PURE;
    STDMETHOD(put_EvalErrorFitness)(int newVal) PURE;
    STDMETHOD(get_GenerationsSurvived)(int* pVal) PURE;
    STDMETHOD(put_GenerationsSurvived)(int newVal) PURE;
    STDMETHOD(get_ID)(int* pVal) PURE;
    STDMETHOD(put_ID)(int newVal) PURE;
    STDMETHOD(put_InputPeriodRange)(TRange<int>* newVal) PURE;
    STDMETHOD(put_LayersRange)(TRange<int>* newVal) PURE;
    STDMETHOD(get_MinimizedInputsFitness)(int* pVal) PURE;
    STDMETHOD(put_MinimizedInputsFitness)(int newVal) PURE;
    STDMETHOD(put_MomentumFactorRange)(TRange<float>* newVal) PURE;
    STDMETHOD(get_NetsComplexityLevel)(double* pVal) PURE;
    STDMETHOD(get_NetsEpochs)(int* pVal) PURE;
    STDMETHOD(put_NetsEpochs)(int newVal) PURE;
    STDMETHOD(get_NetsInputPeriod)(int* pVal) PURE;
    STDMETHOD(get_NetsInterface)(CCOMContainer* pContainer) PURE;
    STDMETHOD(get_NetsPredictionPeriod)(int* pVal) PURE;
    STDMETHOD(put_NetsPredictionPeriod)(int newVal) PURE;
    STDMETHOD(get_OptimizeIndicators)(BOOL* pVal) PURE;
    STDMETHOD(put_OptimizeIndicators)(BOOL newVal) PURE;
    STDMETHOD(put_OptimizedTraining)(BOOL newVal) PURE;
    STDMETHOD(get_PredCorrelationCoefFitness)(int* pVal) PURE;
    STDMETHOD(put_PredCorrelationCoefFitness)(int newVal) PURE;
    STDMETHOD(get_PredValueDeviationFitness)(int* pVal) PURE;
    STDMETHOD(put_PredValueDeviationFitness)(int newVal) PURE;
    STDMETHOD(put_PredictionRange)(TRange<int>* newVal) PURE;
    STDMETHOD(get_ScalingMethod)(int* pVal) PURE;
    STDMETHOD(put_ScalingMethod)(int newVal) PURE;
    STDMETHOD(get_StdDevFitness)(int* pVal) PURE;
    STDMETHOD(put_StdDevFitness)(int newVal) PURE;
    STDMETHOD(get_TestErrorFitness)(int* pVal) PURE;
    STDMETHOD(put_TestErrorFitness)(int newVal) PURE;
    STDMETHOD(get_TupleInfo)(TTupleInfo<float>** pVal) PURE;
    // Copies the record and rebuilds the sequences, unless the indicators are optimised.
    STDMETHOD(put_TupleInfo)(TTupleInfo<float>* newVal) PURE;
    STDMETHOD(get_ValueDeviationFitness)(int* pVal) PURE;
    STDMETHOD(put_ValueDeviationFitness)(int newVal) PURE;
};
