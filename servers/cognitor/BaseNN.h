// The BaseNN COM object: one base network in the float or the double form, chosen by Create or
// CreateType. Its locked methods hold the object's critical section for the call; every layer
// operation also takes the layer's own lock.
#pragma once

#include <memory>

#include "interfaces/IBaseNN.h"
#include "platform/core/Sync.h"
#include "servers/cognitor/CognitorDispatch.h"
#include "servers/cognitor/NNImp.h"

inline constexpr double kCognitorVersion = 3.27;

class CBaseNN : public CComEarlyBoundObject<IBaseNN> {
public:
    CBaseNN() = default;

    STDMETHODIMP Create(int nDataType, int nInputs, const int* pHiddenUnits, int nOutputs, int nLayers,
                        int* pSuccess) override;
    STDMETHODIMP CreateType(int nDataType, int* pSuccess) override;
    STDMETHODIMP Serialize(CArchive* pArchive) override;
    STDMETHODIMP BinarySerialize(CFile* pFile, int bStore, int* pSuccess) override;
    STDMETHODIMP AnalyzeF(int nNeuronWeightType, int bLearning, const float* pInput, float* pOutput,
                          const float* pTarget) override;
    STDMETHODIMP AnalyzeD(int nNeuronWeightType, int bLearning, const double* pInput, double* pOutput,
                          const double* pTarget) override;
    STDMETHODIMP RandomizeWeights(int bRandomizeBestAlso) override;
    STDMETHODIMP SaveWeightsBest() override;
    STDMETHODIMP get_InputNeurons(int* pVal) override;
    STDMETHODIMP get_OutputNeurons(int* pVal) override;
    STDMETHODIMP get_HiddenNeurons(int nIndex, int* pVal) override;
    STDMETHODIMP get_Error(double* pVal) override;
    STDMETHODIMP get_TrainPass(int* pVal) override;
    STDMETHODIMP put_UseWeightDecay(int newVal) override;
    STDMETHODIMP get_BestPass(int* pVal) override;
    STDMETHODIMP put_BestPass(int newVal) override;
    STDMETHODIMP Reset() override;
    STDMETHODIMP Crossover(IBaseNN* const* ppParent1, IBaseNN* const* ppParent2,
                           double dCrossoverRate) override;
    STDMETHODIMP CrossoverWith(IBaseNN* const* ppParent1, IBaseNN* const* ppParent2, double dCrossoverRate,
                               CRandomGenerator* pStream) override;
    STDMETHODIMP GetBaseNN(void** ppNetwork) override;
    STDMETHODIMP Mutate(TNNMutationParams* pNNMutationParams, int* pMutated) override;
    STDMETHODIMP get_UseDynamicWeightInit(int* pVal) override;
    STDMETHODIMP put_UseDynamicWeightInit(int newVal) override;
    STDMETHODIMP SetFWeightInitRange(float fLow, float fHigh) override;
    STDMETHODIMP SetDWeightInitRange(double dLow, double dHigh) override;
    STDMETHODIMP IsSame(IBaseNN* const* ppOther, int* pIsSame) override;
    STDMETHODIMP SetTo(IBaseNN* const* ppOther) override;
    STDMETHODIMP get_Layers(int* pVal) override;

    int GetDataType() const { return m_nDataType; }

private:
    // Calls f with the network of the current form; S_FALSE when there is none. Any exception
    // becomes S_FALSE.
    template <class F> HRESULT WithNet(F f);
    // The same under the object lock.
    template <class F> HRESULT WithNetLocked(F f);
    // Chooses the form: a new one drops both networks; the network of the form is made when
    // missing. FALSE for a form other than 10 or 11.
    BOOL ChooseType(int nDataType);
    // The other object's network of this object's form, reached through its GetBaseNN; null
    // when it cannot be reached or has another form.
    template <class T> static TNNImp<T>* PeerNetwork(IBaseNN* const* ppOther);

    CCriticalSection m_Lock;
    std::unique_ptr<TNNImp<double>> m_pDouble;
    std::unique_ptr<TNNImp<float>> m_pFloat;
    int m_nDataType = 0;
};
