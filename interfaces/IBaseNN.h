// IBaseNN: a small feed-forward network that its client drives one pattern at a time, in the
// float form (data type 10) or the double form (11). Unless a method says otherwise it answers
// S_FALSE and does nothing while no network of the chosen form exists.
//
// A method that takes another network receives the address of a variable holding that network's
// IBaseNN pointer (slot 0 of a CCOMContainer is such a variable). The server reaches the other
// network in place through GetBaseNN, so both objects live in this process and share one form.
#pragma once

#include "platform/core/Dispatch.h"

inline constexpr IID IID_IBaseNN = QX_GUID("{7E2EEF05-A168-42DE-9C6B-573E74378EF5}");
inline constexpr CLSID CLSID_BaseNN = QX_GUID("{5998FF3F-0B80-4BDF-AF4C-9E3F84D6E504}");
inline constexpr IID DIID__IBaseNNEvents = QX_GUID("{C8EFCDC4-53AF-4EEA-829E-8EE680C7DD97}");
inline constexpr GUID LIBID_COGNITORCOMLib = QX_GUID("{9959CDDA-4E91-4DC4-AB0F-69FDB1AB087C}");

inline constexpr int kBaseNNFloat = 10;
inline constexpr int kBaseNNDouble = 11;

class CArchive;
class CFile;
class CRandomGenerator;
struct TNNMutationParams;

// What GetBaseNN hands out: the network of either form, which a peer checks before it works on
// it in place.
class CBaseNNImp {
public:
    virtual ~CBaseNNImp() = default;
    virtual int GetDataType() const = 0;
    // Every weight and bias of both sets is a finite number (a network read from a file that
    // holds anything else cannot give a usable output).
    virtual bool HasFiniteWeights() const = 0;
};

struct IBaseNN : IDispatch {
    QX_INTERFACE_IID(IID_IBaseNN)
    // Chooses the form (a new form drops both networks) and builds the layers with fresh
    // weights; *pSuccess is the build's result. A form other than 10 or 11 answers S_FALSE.
    STDMETHOD(Create)
    (int nDataType, int nInputs, const int* pHiddenUnits, int nOutputs, int nLayers, int* pSuccess) PURE;
    // Chooses the form without building; *pSuccess tells whether its network exists.
    STDMETHOD(CreateType)(int nDataType, int* pSuccess) PURE;
    // The network's record in the caller's archive; archive errors are raised.
    STDMETHOD(Serialize)(CArchive* pArchive) PURE;
    // The network's binary form: a version double only.
    STDMETHOD(BinarySerialize)(CFile* pFile, int bStore, int* pSuccess) PURE;
    // One presentation: weight type 0 current, 1 best; a target gives the error, and learning
    // (which needs the target) takes one weight step.
    STDMETHOD(AnalyzeF)
    (int nNeuronWeightType, int bLearning, const float* pInput, float* pOutput, const float* pTarget) PURE;
    STDMETHOD(AnalyzeD)
    (int nNeuronWeightType, int bLearning, const double* pInput, double* pOutput, const double* pTarget) PURE;
    STDMETHOD(RandomizeWeights)(int bRandomizeBestAlso) PURE;
    STDMETHOD(SaveWeightsBest)() PURE;
    STDMETHOD(get_InputNeurons)(int* pVal) PURE;
    STDMETHOD(get_OutputNeurons)(int* pVal) PURE;
    // The size of hidden layer nIndex, the index limited to the layers there are.
    STDMETHOD(get_HiddenNeurons)(int nIndex, int* pVal) PURE;
    STDMETHOD(get_Error)(double* pVal) PURE;
    STDMETHOD(get_TrainPass)(int* pVal) PURE;
    STDMETHOD(put_UseWeightDecay)(int newVal) PURE;
    STDMETHOD(get_BestPass)(int* pVal) PURE;
    STDMETHOD(put_BestPass)(int newVal) PURE;
    // Fresh current and best weights; the pass counts start again.
    STDMETHOD(Reset)() PURE;
    // Makes this network the child of two parents of one structure. Below a rate of 1 a draw at
    // or above the rate answers S_OK and changes nothing.
    STDMETHOD(Crossover)(IBaseNN* const* ppParent1, IBaseNN* const* ppParent2, double dCrossoverRate) PURE;
    // The in-process address of the network of the current form, a CBaseNNImp.
    STDMETHOD(GetBaseNN)(void** ppNetwork) PURE;
    // Mutates weights and biases by the record; *pMutated is 1 when any changed.
    STDMETHOD(Mutate)(TNNMutationParams* pNNMutationParams, int* pMutated) PURE;
    STDMETHOD(get_UseDynamicWeightInit)(int* pVal) PURE;
    STDMETHOD(put_UseDynamicWeightInit)(int newVal) PURE;
    // The range of random weights, stored as given.
    STDMETHOD(SetFWeightInitRange)(float fLow, float fHigh) PURE;
    STDMETHOD(SetDWeightInitRange)(double dLow, double dHigh) PURE;
    STDMETHOD(IsSame)(IBaseNN* const* ppOther, int* pIsSame) PURE;
    STDMETHOD(SetTo)(IBaseNN* const* ppOther) PURE;
    STDMETHOD(get_Layers)(int* pVal) PURE;
    // Crossover with every draw, the rate's and each value's parent, from the caller's stream
    // (the member being bred's); a null stream draws from the server's generators, as Crossover.
    STDMETHOD(CrossoverWith)
    (IBaseNN* const* ppParent1, IBaseNN* const* ppParent2, double dCrossoverRate,
     CRandomGenerator* pStream) PURE;
};
