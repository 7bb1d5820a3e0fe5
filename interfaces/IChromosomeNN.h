// IChromosomeNN: the network genes of a genome's chromosome. Ranges and the selection record
// belong to the caller and must outlive the chromosome.
#pragma once

#include "platform/core/Dispatch.h"

inline constexpr IID IID_IChromosomeNN = QX_GUID("{676E7909-CC7B-4E4E-AF0A-57A2F9038913}");
inline constexpr CLSID CLSID_ChromosomeNN = QX_GUID("{158374D5-C80F-409F-ABC0-0BB42BC15CEB}");
inline constexpr IID DIID__IChromosomeNNEvents = QX_GUID("{298ED271-042D-485D-B201-461B19A07897}");

// Declarations are enough here because the interface passes these types only by pointer; code that
// fills or reads them needs their definitions.
template <class T> struct TRange;
template <class T> struct TTupleInfo;

// Callers reach the methods by their position in the table, so reordering or inserting one breaks
// code built against the old order. It derives from IDispatch and not from IChromosome, so
// Crossover, Mutate and the other genetic operations are not callable through this pointer.
struct IChromosomeNN : IDispatch {
    QX_INTERFACE_IID(IID_IChromosomeNN)
    STDMETHOD(GetBaseClass)(void** ppBaseClass) PURE;
    STDMETHOD(SetAvailableSet)(WORD wAvailableSet) PURE;
    STDMETHOD(get_ComplexityLevel)(double* pVal) PURE;
    STDMETHOD(put_ComplexityLevel)(double newVal) PURE;
    // The ranges can be set but not read back through this interface, so the caller keeps its own
    // pointer to each.
    STDMETHOD(put_ComplexityLevelRange)(TRange<double>* newVal) PURE;
    STDMETHOD(get_DaysPrediction)(int* pVal) PURE;
    STDMETHOD(put_DaysPrediction)(int newVal) PURE;
    STDMETHOD(get_Epochs)(int* pVal) PURE;
    STDMETHOD(put_Epochs)(int newVal) PURE;
    STDMETHOD(put_EpochsRange)(TRange<int>* newVal) PURE;
    // Hidden layers 0 to 2; E_INVALIDARG for any other index.
    STDMETHOD(get_HiddenNeurons)(int nLayer, int* pVal) PURE;
    STDMETHOD(put_HiddenNeurons)(int nLayer, int newVal) PURE;
    STDMETHOD(get_InputNeurons)(int* pVal) PURE;
    STDMETHOD(put_InputNeurons)(int newVal) PURE;
    STDMETHOD(put_InputPeriodRange)(TRange<int>* newVal) PURE;
    STDMETHOD(get_Layers)(int* pVal) PURE;
    STDMETHOD(put_Layers)(int newVal) PURE;
    STDMETHOD(put_LayersRange)(TRange<int>* newVal) PURE;
    STDMETHOD(get_MomentumFactor)(float* pVal) PURE;
    // Takes the factor by address, unlike the complexity level, which is passed by value.
    STDMETHOD(put_MomentumFactor)(const float* newVal) PURE;
    STDMETHOD(put_MomentumFactorRange)(TRange<float>* newVal) PURE;
    // Input neurons per selected input; 0 when the selection gives none.
    STDMETHOD(get_NetsInputPeriod)(int* pVal) PURE;
    STDMETHOD(get_OptimizeIndicators)(BOOL* pVal) PURE;
    STDMETHOD(put_OptimizeIndicators)(BOOL newVal) PURE;
    STDMETHOD(get_OutputNeurons)(int* pVal) PURE;
    STDMETHOD(put_OutputNeurons)(int newVal) PURE;
    STDMETHOD(put_PredictionRange)(TRange<int>* newVal) PURE;
    // Hands out the record's address, so a change made through it alters the record itself.
    STDMETHOD(get_TupleInfoPtr)(TTupleInfo<float>** pVal) PURE;
    STDMETHOD(put_TupleInfoPtr)(TTupleInfo<float>* newVal) PURE;
};
