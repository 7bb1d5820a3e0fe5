// The Synaptor COM object: one network in the float or the double form, chosen by CreateNet,
// with every ISynaptor method forwarded to it. Until a network of the chosen form exists every
// method answers S_FALSE and writes nothing.
#pragma once

#include <memory>

#include "interfaces/ISynaptor.h"
#include "platform/core/ComModule.h"
#include "platform/core/Sync.h"
#include "servers/synaptor/SynaptorImp.h"

// Besides being the value of get_Version, its address is used by get_dllFilePath to find the
// module, so it must remain an object with an address and not become a macro.
inline constexpr double kSynaptorVersion = 3.42;

// Owns at most one live network. Arguments are checked in the wrapper methods, and the network
// does the work. A few methods depart from the S_FALSE rule above: null output pointers often give
// E_POINTER first, GetBaseClass and SetCascadeNeuron clear their output, and get_Version and
// get_dllFilePath need no network.
class CSynaptor : public CComEarlyBoundObject<ISynaptor> {
public:
    CSynaptor() = default;

    STDMETHODIMP AdvInputAnalysis(int nWeightSet, void* pResults, int nWindowFlags) override;
    STDMETHODIMP ComputeEvalError(int nWeightSet) override;
    STDMETHODIMP ComputeTestError(int nWeightSet) override;
    STDMETHODIMP ComputeTrainError(int nWeightSet) override;
    STDMETHODIMP CreateDataMemory() override;
    // Comes first in the life of the object. Calling it again with the same type rebuilds the
    // network in place; another type replaces it.
    STDMETHODIMP CreateNet(int nDataType, int nInputNeurons, const int* pHiddenNeurons, int nOutputNeurons,
                           int nLayers) override;
    STDMETHODIMP EvaluateNet(void* pActual, void* pPredicted, int nWeightSet, int nWalkForward) override;
    // The result is a TSynaptorImp<float> or TSynaptorImp<double> behind a void pointer and stays
    // owned by this object.
    STDMETHODIMP GetBaseClass(void** ppNetwork) override;
    STDMETHODIMP GetHiddenNeurons(int nIndex, int* pSize) override;
    STDMETHODIMP GetInputSequence(int nCount, int* pCodes) override;
    STDMETHODIMP GetLayerPtr(int nLayer, void** ppLayer) override;
    STDMETHODIMP GetLayersNumWeights(int nLayer, int* pCount) override;
    STDMETHODIMP GetLayersWeights(int nLayer, void* pBuffer, int* pCount) override;
    STDMETHODIMP GetOutputSequence(int nCount, int* pCodes) override;
    STDMETHODIMP GetResults(TPredSysNNResults* pPredSysNNResultsPtr) override;
    STDMETHODIMP InitializeNN() override;
    STDMETHODIMP LinkSynaptorData(CCOMContainer* pContainer) override;
    STDMETHODIMP LinkUpNeuronsInput() override;
    STDMETHODIMP PerformTraining(HWND hMessageWindow, int nMaxPasses, const void* pCutOut) override;
    STDMETHODIMP RandomizeWeights(int nSetBest) override;
    STDMETHODIMP SaveWeightsBest() override;
    STDMETHODIMP Serialize(CArchive* pArchive) override;
    STDMETHODIMP SetCascadeNeuron(int nNeuron, int* pSuccess) override;
    STDMETHODIMP SetHiddenNeurons(int nIndex, int nSize) override;
    STDMETHODIMP SetInputSequence(int nCount, const int* pCodes, void* pInputSet) override;
    STDMETHODIMP SetOutputSequence(int nCount, const int* pCodes, void* pOutputSet) override;
    STDMETHODIMP SetThrottleFactor(int nFactor, int nInterval) override;
    // Throws on a missing container or source and answers S_FALSE when the forms differ.
    STDMETHODIMP SetTo(CCOMContainer* pContainer) override;
    // Can be called from another thread while Train or PerformTraining is running.
    STDMETHODIMP StopTraining() override;
    STDMETHODIMP SumOutputWeights(int nWeightSet, int nLayer, void* pSums) override;
    STDMETHODIMP TestForLowError(int* pNewLowTest, int* pNewLowEval, int* pNewHighEval) override;
    STDMETHODIMP Train() override;

// Declares the property methods from the shared list, so a property added to the .inc gets its
// declaration here and its body in the source file together.
#define QX_SYNAPTOR_GET(Name, Type) STDMETHODIMP get_##Name(Type* pVal) override;
#define QX_SYNAPTOR_PUT(Name, Type) STDMETHODIMP put_##Name(Type newVal) override;
#define QX_SYNAPTOR_GET_T(Name) STDMETHODIMP get_##Name(void* pVal) override;
#include "servers/synaptor/SynaptorProperties.inc"
#undef QX_SYNAPTOR_GET
#undef QX_SYNAPTOR_PUT
#undef QX_SYNAPTOR_GET_T

    STDMETHODIMP get_AvgLowError(void* pVal) override;
    STDMETHODIMP get_CascadeNeuron(int* pVal) override;
    STDMETHODIMP get_CascadeTraining(int* pVal) override;
    STDMETHODIMP put_CascadeTraining(int newVal) override;
    STDMETHODIMP get_HiddenNeurons(int** pVal) override;
    STDMETHODIMP put_LastTrainedDate(const LONGLONG* newVal) override;
    STDMETHODIMP get_MomentumFactor(void* pVal) override;
    STDMETHODIMP put_MomentumFactor(const void* newVal) override;
    STDMETHODIMP put_ScalingMethod(int newVal) override;
    STDMETHODIMP get_TotConnections(int* pVal) override;
    STDMETHODIMP put_TrainCount(int newVal) override;
    STDMETHODIMP get_Version(double* pVal) override;
    STDMETHODIMP get_dllFilePath(BSTR* pVal) override;

    // Lets SetTo compare the forms of two objects before it casts the source's network.
    int GetDataType() const
    {
        return m_nDataType;
    }

private:
    // Calls f with the network of the current form; S_FALSE when there is none.
    template <class F> HRESULT WithNet(F f);
    // The same under the object lock.
    template <class F> HRESULT WithNetLocked(F f);

    // Guards the choice of network and the longer operations on it; held throughout training.
    CCriticalSection m_Lock;
    // At most one of the two is set, since CreateNet resets both on a change of type.
    std::unique_ptr<TSynaptorImp<float>> m_pFloat;
    std::unique_ptr<TSynaptorImp<double>> m_pDouble;
    // Stays 0 until CreateNet; WithNet checks the matching pointer too, so the type alone never
    // selects a network.
    int m_nDataType = 0;
};
