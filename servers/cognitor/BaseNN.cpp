/*
 * Forwards the calls of one COM object to a neural network held as TNNImp<float> or
 * TNNImp<double>. ChooseType settles which form exists; apart from Serialize, methods that serve
 * either form pass a generic lambda to WithNet or WithNetLocked, which pick the live network and
 * turn an exception into S_FALSE. The methods with F or D in their names address one form and
 * answer S_FALSE when the object holds the other. Crossover, IsSame and SetTo reach a second
 * object's network through its GetBaseNN, and both objects must have the same form.
 */
#include "servers/cognitor/BaseNN.h"

#include <algorithm>
#include <new>

#include "foundation/analysis/RandomDraws.h"
#include "platform/module/ModuleState.h"
#include "servers/cognitor/CognitorRandom.h"

namespace {

// S_FALSE is a success code, so SUCCEEDED accepts both answers; a caller that needs the outcome
// must compare with S_OK, as PeerNetwork does.
HRESULT Result(BOOL ok)
{
    return ok ? S_OK : S_FALSE;
}

// Inside a generic lambda decltype(n) is a reference such as TNNImp<float>&, which has no member
// types, so the reference is stripped first.
template <class Net> using Element = typename std::remove_reference_t<Net>::ElementType;

// T follows from the network pointer and the buffers together, so a float buffer can only reach
// the float network. A null net means that the object has no network of that form.
template <class T>
HRESULT AnalyzeWith(CCriticalSection& lock, TNNImp<T>* net, int weightSet, int learning, const T* input,
                    T* output, const T* target)
{
    if (!net) return S_FALSE;
    CSingleLock hold(&lock, TRUE);
    try {
        return Result(net->Analyze(weightSet, learning, input, output, target));
    } catch (...) {
        return S_FALSE;
    }
}

template <class T> HRESULT SetRange(CCriticalSection& lock, TNNImp<T>* net, T low, T high)
{
    if (!net) return S_FALSE;
    CSingleLock hold(&lock, TRUE);
    // This changes no existing weight: the range counts at the next randomisation or mutation, and
    // GetWeightInitRange may replace it by a bound derived from the layer below.
    net->WeightInitLow = low;
    net->WeightInitHigh = high;
    return S_OK;
}

} // namespace

// Both branches are compiled for each f, so a lambda passed here must be valid for the float and
// the double network alike.
template <class F> HRESULT CBaseNN::WithNet(F f)
{
    try {
        if (m_nDataType == kBaseNNFloat && m_pFloat) return f(*m_pFloat);
        if (m_nDataType == kBaseNNDouble && m_pDouble) return f(*m_pDouble);
    } catch (...) {
        return S_FALSE;
    }
    return S_FALSE;
}

template <class F> HRESULT CBaseNN::WithNetLocked(F f)
{
    // The lock comes before WithNet looks at the form, so a Create on another thread cannot
    // replace the network between the test and the call.
    CSingleLock lock(&m_Lock, TRUE);
    return WithNet(f);
}

template <class T> TNNImp<T>* CBaseNN::PeerNetwork(IBaseNN* const* ppOther)
{
    if (!ppOther || !*ppOther) return nullptr;
    // GetBaseNN stores a CBaseNNImp pointer in the void pointer, so it must be cast back to
    // exactly that type before the step down to TNNImp<T>. The data type is compared first because
    // static_cast checks nothing at run time.
    void* network = nullptr;
    if ((*ppOther)->GetBaseNN(&network) != S_OK || !network) return nullptr;
    auto* base = static_cast<CBaseNNImp*>(network);
    if (base->GetDataType() != TNNImp<T>::kDataType) return nullptr;
    return static_cast<TNNImp<T>*>(base);
}

BOOL CBaseNN::ChooseType(int nDataType)
{
    // A repeated call with the same type keeps the network and its weights; only a change of type
    // drops them.
    if (nDataType != m_nDataType) {
        m_pFloat.reset();
        m_pDouble.reset();
    }
    // An unsupported type is stored as well, after both networks are gone, so later calls find no
    // network and answer S_FALSE.
    m_nDataType = nDataType;
    if (nDataType == kBaseNNFloat) {
        // A failed allocation leaves the pointer null and still answers TRUE; Create then gets
        // S_FALSE from WithNet, and CreateType reports 0 in pSuccess.
        if (!m_pFloat) m_pFloat.reset(new (std::nothrow) TNNImp<float>());
        return TRUE;
    }
    if (nDataType == kBaseNNDouble) {
        if (!m_pDouble) m_pDouble.reset(new (std::nothrow) TNNImp<double>());
        return TRUE;
    }
    return FALSE;
}

// ---- building and storing -----------------------------------------------------------------------------

STDMETHODIMP CBaseNN::Create(int nDataType, int nInputs, const int* pHiddenUnits, int nOutputs, int nLayers,
                             int* pSuccess)
{
    if (!pSuccess) return E_POINTER;
    *pSuccess = 0;
    CSingleLock lock(&m_Lock, TRUE);
    if (!ChooseType(nDataType)) return S_FALSE;
    // S_OK only says that a network took the call. Sizes it refuses show up as 0 in pSuccess,
    // which was cleared beforehand so that the early exits report 0 too.
    return WithNet([&](auto& n) {
        *pSuccess = n.Create(nInputs, pHiddenUnits, nOutputs, nLayers, TRUE);
        return S_OK;
    });
}

STDMETHODIMP CBaseNN::CreateType(int nDataType, int* pSuccess)
{
    if (!pSuccess) return E_POINTER;
    *pSuccess = 0;
    CSingleLock lock(&m_Lock, TRUE);
    if (!ChooseType(nDataType)) return S_FALSE;
    *pSuccess = (nDataType == kBaseNNFloat ? m_pFloat != nullptr : m_pDouble != nullptr) ? 1 : 0;
    return S_OK;
}

// Archive errors reach the caller, which names the section that failed; the lock is released
// on the way.
STDMETHODIMP CBaseNN::Serialize(CArchive* pArchive)
{
    if (!pArchive) return E_POINTER;
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    CSingleLock lock(&m_Lock, TRUE);
    // The form is tested here instead of through WithNet, whose catch-all would swallow the
    // archive's exception.
    if (m_nDataType == kBaseNNFloat && m_pFloat) {
        m_pFloat->Serialize(*pArchive);
        return S_OK;
    }
    if (m_nDataType == kBaseNNDouble && m_pDouble) {
        m_pDouble->Serialize(*pArchive);
        return S_OK;
    }
    return S_FALSE;
}

STDMETHODIMP CBaseNN::BinarySerialize(CFile* pFile, int bStore, int* pSuccess)
{
    if (!pFile || !pSuccess) return E_POINTER;
    *pSuccess = 0;
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return WithNetLocked([&](auto& n) {
        *pSuccess = n.BinarySerialize(*pFile, bStore);
        return S_OK;
    });
}

// ---- presentations and weights ------------------------------------------------------------------------

STDMETHODIMP CBaseNN::AnalyzeF(int nNeuronWeightType, int bLearning, const float* pInput, float* pOutput,
                               const float* pTarget)
{
    return AnalyzeWith(m_Lock, m_pFloat.get(), nNeuronWeightType, bLearning, pInput, pOutput, pTarget);
}

STDMETHODIMP CBaseNN::AnalyzeD(int nNeuronWeightType, int bLearning, const double* pInput, double* pOutput,
                               const double* pTarget)
{
    return AnalyzeWith(m_Lock, m_pDouble.get(), nNeuronWeightType, bLearning, pInput, pOutput, pTarget);
}

STDMETHODIMP CBaseNN::RandomizeWeights(int bRandomizeBestAlso)
{
    // The object lock is held across all layers, so another locked call on this object cannot see
    // some layers randomised and others not.
    return WithNetLocked([&](auto& n) {
        n.RandomizeWeights(bRandomizeBestAlso);
        return S_OK;
    });
}

STDMETHODIMP CBaseNN::SaveWeightsBest()
{
    return WithNetLocked([](auto& n) {
        n.SaveWeightsBest();
        return S_OK;
    });
}

STDMETHODIMP CBaseNN::Reset()
{
    return WithNet([](auto& n) {
        n.Reset();
        return S_OK;
    });
}

STDMETHODIMP CBaseNN::put_UseWeightDecay(int newVal)
{
    return WithNet([&](auto& n) {
        n.UseWeightDecay(newVal);
        return S_OK;
    });
}

STDMETHODIMP CBaseNN::get_UseDynamicWeightInit(int* pVal)
{
    if (!pVal) return E_POINTER;
    return WithNetLocked([&](auto& n) { return GiveValue(pVal, n.UseDynamicWeightInit); });
}

STDMETHODIMP CBaseNN::put_UseDynamicWeightInit(int newVal)
{
    return WithNetLocked([&](auto& n) {
        n.UseDynamicWeightInit = newVal;
        return S_OK;
    });
}

STDMETHODIMP CBaseNN::SetFWeightInitRange(float fLow, float fHigh)
{
    return SetRange(m_Lock, m_pFloat.get(), fLow, fHigh);
}

STDMETHODIMP CBaseNN::SetDWeightInitRange(double dLow, double dHigh)
{
    return SetRange(m_Lock, m_pDouble.get(), dLow, dHigh);
}

// ---- properties ---------------------------------------------------------------------------------------

STDMETHODIMP CBaseNN::get_InputNeurons(int* pVal)
{
    if (!pVal) return E_POINTER;
    return WithNet([&](auto& n) { return GiveValue(pVal, n.InputNeurons); });
}

STDMETHODIMP CBaseNN::get_OutputNeurons(int* pVal)
{
    if (!pVal) return E_POINTER;
    return WithNet([&](auto& n) { return GiveValue(pVal, n.OutputNeurons); });
}

STDMETHODIMP CBaseNN::get_HiddenNeurons(int nIndex, int* pVal)
{
    if (!pVal) return E_POINTER;
    return WithNet([&](auto& n) {
        // Without layers there is no hidden layer to clamp to, and Layers - 3 would be negative,
        // which std::clamp does not allow as an upper bound below 0.
        if (!n.HasLayers()) return GiveValue(pVal, 0);
        // An index out of range answers the nearest hidden layer: with 5 layers the valid indexes
        // are 0 to 2, so 7 gives layer 2 and -1 gives layer 0.
        return GiveValue(pVal, n.GetHiddenNeurons(std::clamp(nIndex, 0, n.Layers - 3)));
    });
}

STDMETHODIMP CBaseNN::get_Error(double* pVal)
{
    if (!pVal) return E_POINTER;
    return WithNet([&](auto& n) { return GiveValue(pVal, n.Error); });
}

STDMETHODIMP CBaseNN::get_TrainPass(int* pVal)
{
    if (!pVal) return E_POINTER;
    return WithNet([&](auto& n) { return GiveValue(pVal, n.TrainPass); });
}

STDMETHODIMP CBaseNN::get_BestPass(int* pVal)
{
    if (!pVal) return E_POINTER;
    return WithNet([&](auto& n) { return GiveValue(pVal, n.BestPass); });
}

STDMETHODIMP CBaseNN::put_BestPass(int newVal)
{
    return WithNet([&](auto& n) {
        n.BestPass = newVal;
        return S_OK;
    });
}

STDMETHODIMP CBaseNN::get_Layers(int* pVal)
{
    if (!pVal) return E_POINTER;
    return WithNet([&](auto& n) { return GiveValue(pVal, n.Layers); });
}

// ---- populations --------------------------------------------------------------------------------------

STDMETHODIMP CBaseNN::GetBaseNN(void** ppNetwork)
{
    if (!ppNetwork) return E_POINTER;
    *ppNetwork = nullptr;
    // No object lock is taken here. PeerNetwork calls this while its own object is locked, so
    // locking here would let two objects that use each other as peers wait for each other for
    // good. The pointer handed out still belongs to this object and ends with its network.
    return WithNet([&](auto& n) {
        *ppNetwork = static_cast<CBaseNNImp*>(&n);
        return S_OK;
    });
}

STDMETHODIMP CBaseNN::Crossover(IBaseNN* const* ppParent1, IBaseNN* const* ppParent2, double dCrossoverRate)
{
    return CrossoverWith(ppParent1, ppParent2, dCrossoverRate, nullptr);
}

STDMETHODIMP CBaseNN::CrossoverWith(IBaseNN* const* ppParent1, IBaseNN* const* ppParent2,
                                    double dCrossoverRate, CRandomGenerator* pStream)
{
    CRandomGenerator& rate = pStream ? *pStream : GetCognitorRandom().m_CrossoverRate;
    // A rate of 1 or more always crosses and draws nothing, which keeps the stream's sequence
    // unchanged. A draw that fails answers S_OK with this network untouched, before the parents
    // are even looked at.
    if (dCrossoverRate < 1.0 && !RandomChance(rate, dCrossoverRate)) return S_OK;
    if (!ppParent1 || !ppParent2 || !*ppParent1 || !*ppParent2) return S_FALSE;
    return WithNetLocked([&](auto& n) {
        using T = Element<decltype(n)>;
        TNNImp<T>* a = PeerNetwork<T>(ppParent1);
        TNNImp<T>* b = PeerNetwork<T>(ppParent2);
        // S_FALSE covers a parent that cannot be reached, a parent of the other form, and a
        // crossover that did not succeed in every layer.
        return Result(a && b && n.Crossover(*a, *b, pStream));
    });
}

STDMETHODIMP CBaseNN::Mutate(TNNMutationParams* pNNMutationParams, int* pMutated)
{
    if (!pMutated) return E_POINTER;
    *pMutated = 0;
    if (!pNNMutationParams) return S_FALSE;
    return WithNetLocked([&](auto& n) {
        // A network made by CreateType alone has no layers yet, so it answers S_FALSE, whereas a
        // mutation that happened to change nothing answers S_OK with 0 in pMutated.
        if (!n.HasLayers()) return S_FALSE;
        *pMutated = n.Mutate(*pNNMutationParams);
        return S_OK;
    });
}

STDMETHODIMP CBaseNN::IsSame(IBaseNN* const* ppOther, int* pIsSame)
{
    if (!pIsSame) return E_POINTER;
    *pIsSame = 0;
    if (!ppOther || !*ppOther) return S_FALSE;
    return WithNetLocked([&](auto& n) {
        using T = Element<decltype(n)>;
        TNNImp<T>* other = PeerNetwork<T>(ppOther);
        // S_FALSE means that no comparison took place; networks that were compared and differ give
        // S_OK with 0 in pIsSame.
        if (!other) return S_FALSE;
        *pIsSame = n.IsSame(*other);
        return S_OK;
    });
}

STDMETHODIMP CBaseNN::SetTo(IBaseNN* const* ppOther)
{
    if (!ppOther || !*ppOther) return S_FALSE;
    return WithNetLocked([&](auto& n) {
        using T = Element<decltype(n)>;
        TNNImp<T>* other = PeerNetwork<T>(ppOther);
        return Result(other && n.SetTo(*other));
    });
}
