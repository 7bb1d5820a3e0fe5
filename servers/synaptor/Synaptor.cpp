/*
 * Forwards each COM call to whichever network, float or double, the object currently holds, and
 * turns the answer into an HRESULT. CreateNet picks the form and builds the network; the other
 * methods reach it through WithNet or WithNetLocked, which hand a generic lambda the typed
 * network. Untyped buffers are cast to the element type of that form, so callers must pass float
 * data to a float network and double data to a double one. Methods that change or walk the network
 * mostly hold m_Lock, while plain reads and the calls that must get through during training go
 * without it.
 */
#include "servers/synaptor/Synaptor.h"

#include <cstring>

#include "foundation/system/COMContainer.h"
#include "platform/core/Bstr.h"
#include "platform/core/Exception.h"
#include "servers/synaptor/SynaptorArchive.h"

namespace {

// Views a caller's untyped buffer as one T. The buffer must be as wide as the field written to it:
// a T field takes 4 bytes in the float form and 8 in the double form.
template <class T> T& Element(void* p)
{
    return *static_cast<T*>(p);
}

// A network call that answers FALSE becomes S_FALSE, which is still a success code: FAILED() does
// not catch it, so callers have to compare with S_OK.
HRESULT Result(BOOL ok)
{
    return ok ? S_OK : S_FALSE;
}

} // namespace

// f is a generic lambda compiled once for each form, so its body must be valid for both. The
// pointer is tested along with the type because the type is recorded even when no network could be
// allocated.
template <class F> HRESULT CSynaptor::WithNet(F f)
{
    if (m_nDataType == kSynaptorFloat && m_pFloat) return f(*m_pFloat);
    if (m_nDataType == kSynaptorDouble && m_pDouble) return f(*m_pDouble);
    return S_FALSE;
}

// The lock is held until f returns, so a long f such as training keeps every other locked method
// waiting.
template <class F> HRESULT CSynaptor::WithNetLocked(F f)
{
    CSingleLock lock(&m_Lock, TRUE);
    return WithNet(f);
}

// ---- the network ---------------------------------------------------------------------------------

STDMETHODIMP CSynaptor::CreateNet(int nDataType, int nInputNeurons, const int* pHiddenNeurons,
                                  int nOutputNeurons, int nLayers)
{
    // Held across the whole switch, so no locked method sees the type changed and the network not
    // yet built.
    CSingleLock lock(&m_Lock, TRUE);
    // A change of form drops both networks, which ends the life of pointers handed out by
    // GetBaseClass or GetLayerPtr. With the same form the object is kept and only created anew in
    // place.
    if (nDataType != m_nDataType) {
        m_pFloat.reset();
        m_pDouble.reset();
    }
    m_nDataType = nDataType;
    // Allocates only when there is no network of this form yet; nothrow new leaves the pointer
    // null on failure, and later calls then answer S_FALSE through WithNet.
    const auto create = [&](auto& net) {
        if (!net) net.reset(new (std::nothrow) std::remove_reference_t<decltype(*net)>());
        if (!net) return;
        net->Create(nInputNeurons, pHiddenNeurons, nOutputNeurons, nLayers);
        // Runs after Create because the results have to match the sizes just set.
        net->RefitResults();
    };
    if (nDataType == kSynaptorFloat) create(m_pFloat);
    if (nDataType == kSynaptorDouble) create(m_pDouble);
    return S_OK;
}

STDMETHODIMP CSynaptor::AdvInputAnalysis(int nWeightSet, void* pResults, int nWindowFlags)
{
    // The element type of the buffer is taken from LowError, a field that has the number type of
    // the network's form. The same device serves the other methods that receive void pointers to
    // numbers.
    return WithNetLocked([&](auto& n) {
        using T = std::remove_reference_t<decltype(n.LowError)>;
        return Result(n.AdvInputAnalysis(nWeightSet, static_cast<T*>(pResults), nWindowFlags));
    });
}

STDMETHODIMP CSynaptor::ComputeEvalError(int nWeightSet)
{
    return WithNetLocked([&](auto& n) { return Result(n.ComputeEvalError(nWeightSet)); });
}

STDMETHODIMP CSynaptor::ComputeTestError(int nWeightSet)
{
    return WithNetLocked([&](auto& n) { return Result(n.ComputeTestError(nWeightSet)); });
}

STDMETHODIMP CSynaptor::ComputeTrainError(int nWeightSet)
{
    return WithNetLocked([&](auto& n) { return Result(n.ComputeTrainError(nWeightSet)); });
}

STDMETHODIMP CSynaptor::CreateDataMemory()
{
    return WithNetLocked([&](auto& n) { return Result(n.CreateDataMemory(m_nDataType)); });
}

STDMETHODIMP CSynaptor::EvaluateNet(void* pActual, void* pPredicted, int nWeightSet, int nWalkForward)
{
    // Both buffers hold elements of the network's own form; pActual is only read, pPredicted is
    // the output.
    return WithNetLocked([&](auto& n) {
        using T = std::remove_reference_t<decltype(n.LowError)>;
        return Result(n.EvaluateNet(static_cast<const T*>(pActual), static_cast<T*>(pPredicted), nWeightSet,
                                    nWalkForward));
    });
}

STDMETHODIMP CSynaptor::GetBaseClass(void** ppNetwork)
{
    // The output is cleared before the lookup, so a caller who gets S_FALSE also finds a null
    // pointer. SetTo depends on this, since S_FALSE passes its FAILED test.
    if (!ppNetwork) return E_POINTER;
    *ppNetwork = nullptr;
    return WithNet([&](auto& n) {
        *ppNetwork = &n;
        return S_OK;
    });
}

// An index outside 0 to kMaxHiddenLayers - 1 leaves *pSize untouched and still gives S_OK, so
// callers should set *pSize beforehand if they need to notice it.
STDMETHODIMP CSynaptor::GetHiddenNeurons(int nIndex, int* pSize)
{
    return WithNetLocked([&](auto& n) {
        if (nIndex >= 0 && nIndex < kMaxHiddenLayers && pSize) *pSize = n.GetHiddenNeurons(nIndex);
        return S_OK;
    });
}

STDMETHODIMP CSynaptor::GetInputSequence(int nCount, int* pCodes)
{
    // The && keeps a null pCodes away from the network and turns it into S_FALSE rather than
    // E_POINTER.
    return WithNet([&](auto& n) { return Result(pCodes && n.GetInputSequence(nCount, pCodes)); });
}

STDMETHODIMP CSynaptor::GetLayerPtr(int nLayer, void** ppLayer)
{
    if (!ppLayer) return E_POINTER;
    // Hands out the network's own layer, not a copy. The pointer may be null for a layer the
    // network does not have, and put_ScalingMethod tests for that case.
    return WithNet([&](auto& n) {
        *ppLayer = n.GetLayerPtr(nLayer);
        return S_OK;
    });
}

STDMETHODIMP CSynaptor::GetLayersNumWeights(int nLayer, int* pCount)
{
    return WithNetLocked([&](auto& n) {
        if (pCount) *pCount = n.GetLayersNumWeights(nLayer);
        return S_OK;
    });
}

STDMETHODIMP CSynaptor::GetLayersWeights(int nLayer, void* pBuffer, int* pCount)
{
    return WithNetLocked([&](auto& n) {
        using T = std::remove_reference_t<decltype(n.LowError)>;
        return Result(pCount && n.GetLayersWeights(nLayer, static_cast<T*>(pBuffer), pCount));
    });
}

STDMETHODIMP CSynaptor::GetOutputSequence(int nCount, int* pCodes)
{
    return WithNet([&](auto& n) { return Result(pCodes && n.GetOutputSequence(nCount, pCodes)); });
}

STDMETHODIMP CSynaptor::GetResults(TPredSysNNResults* pPredSysNNResultsPtr)
{
    return WithNetLocked(
        [&](auto& n) { return Result(pPredSysNNResultsPtr && n.GetResults(*pPredSysNNResultsPtr)); });
}

STDMETHODIMP CSynaptor::InitializeNN()
{
    return WithNetLocked([](auto& n) {
        n.InitializeNN();
        return S_OK;
    });
}

STDMETHODIMP CSynaptor::LinkSynaptorData(CCOMContainer* pContainer)
{
    return WithNetLocked([&](auto& n) { return Result(n.LinkSynaptorData(pContainer)); });
}

STDMETHODIMP CSynaptor::LinkUpNeuronsInput()
{
    return WithNetLocked([](auto& n) { return Result(n.LinkUpNeuronsInput()); });
}

STDMETHODIMP CSynaptor::PerformTraining(HWND hMessageWindow, int nMaxPasses, const void* pCutOut)
{
    // The cut-off is read through a pointer because its type follows the network's form; a null
    // pointer means 0. The object lock is held for the whole run.
    return WithNetLocked([&](auto& n) {
        using T = std::remove_reference_t<decltype(n.LowError)>;
        n.PerformTraining(hMessageWindow, nMaxPasses, pCutOut ? *static_cast<const T*>(pCutOut) : T(0));
        return S_OK;
    });
}

STDMETHODIMP CSynaptor::RandomizeWeights(int nSetBest)
{
    return WithNetLocked([&](auto& n) {
        n.RandomizeWeights(nSetBest);
        return S_OK;
    });
}

STDMETHODIMP CSynaptor::SaveWeightsBest()
{
    return WithNetLocked([](auto& n) {
        n.SaveWeightsBest();
        return S_OK;
    });
}

STDMETHODIMP CSynaptor::Serialize(CArchive* pArchive)
{
    // Tested before the lock is taken. SerializeSynaptor then also takes the network's own lock,
    // so the order is object lock, network lock, layer lock; code that takes more than one must
    // keep to it.
    if (!pArchive) return E_POINTER;
    return WithNetLocked([&](auto& n) {
        SerializeSynaptor(*pArchive, n);
        return S_OK;
    });
}

STDMETHODIMP CSynaptor::SetCascadeNeuron(int nNeuron, int* pSuccess)
{
    // Zeroed first, so that the caller reads failure even when there is no network and the lambda
    // never runs. The HRESULT only tells whether a network was there; *pSuccess tells whether the
    // neuron was set.
    if (pSuccess) *pSuccess = 0;
    return WithNetLocked([&](auto& n) {
        const BOOL ok = n.SetCascadeNeuron(nNeuron);
        if (pSuccess) *pSuccess = ok;
        return S_OK;
    });
}

STDMETHODIMP CSynaptor::SetHiddenNeurons(int nIndex, int nSize)
{
    return WithNetLocked([&](auto& n) {
        n.SetHiddenNeurons(nIndex, nSize);
        return S_OK;
    });
}

STDMETHODIMP CSynaptor::SetInputSequence(int nCount, const int* pCodes, void* pInputSet)
{
    return WithNetLocked([&](auto& n) {
        n.SetInputSequence(nCount, pCodes, static_cast<TNetworkSet*>(pInputSet));
        return S_OK;
    });
}

STDMETHODIMP CSynaptor::SetOutputSequence(int nCount, const int* pCodes, void* pOutputSet)
{
    return WithNetLocked([&](auto& n) {
        return Result(n.SetOutputSequence(nCount, pCodes, static_cast<TNetworkSet*>(pOutputSet)));
    });
}

STDMETHODIMP CSynaptor::SetThrottleFactor(int nFactor, int nInterval)
{
    // Takes no lock, so the throttle can be changed while Train or PerformTraining holds it on
    // another thread.
    return WithNet([&](auto& n) {
        n.ThrottleFactor = nFactor;
        n.ThrottleInterval = nInterval;
        return S_OK;
    });
}

STDMETHODIMP CSynaptor::SetTo(CCOMContainer* pContainer)
{
    // Failures here are thrown as OLE exceptions, unlike the HRESULT answers of the other methods,
    // so a caller needs a handler.
    if (!pContainer || !pContainer->m_pSynaptor) AfxThrowOleException(E_POINTER);
    CSingleLock lock(&m_Lock, TRUE);
    void* other = nullptr;
    // Asks for the source's network through the interface, which works for any ISynaptor object. A
    // source that holds no network answers S_FALSE and leaves other null.
    const HRESULT hr = pContainer->m_pSynaptor->GetBaseClass(&other);
    if (FAILED(hr)) AfxThrowOleException(hr);
    // The other network must be of this form: a same-module object says which it holds.
    const auto* peer = dynamic_cast<CSynaptor*>(pContainer->m_pSynaptor);
    // The void pointer is cast to this object's own network type below, so a differing form must
    // stop here: a double network read as a float one would be misinterpreted memory.
    if (!other || (peer && peer->GetDataType() != m_nDataType)) return S_FALSE;
    // Plain WithNet, since the lock is already held from above.
    return WithNet(
        [&](auto& n) { return Result(n.SetTo(*static_cast<std::remove_reference_t<decltype(n)>*>(other))); });
}

// Must stay without the lock: a training call holds it until it ends, so a locked stop request
// from another thread would wait for the very run it is meant to end.
STDMETHODIMP CSynaptor::StopTraining()
{
    return WithNet([](auto& n) {
        n.StopTraining();
        return S_OK;
    });
}

STDMETHODIMP CSynaptor::SumOutputWeights(int nWeightSet, int nLayer, void* pSums)
{
    return WithNetLocked([&](auto& n) {
        using T = std::remove_reference_t<decltype(n.LowError)>;
        n.SumOutputWeights(nWeightSet, nLayer, static_cast<T*>(pSums));
        return S_OK;
    });
}

STDMETHODIMP CSynaptor::TestForLowError(int* pNewLowTest, int* pNewLowEval, int* pNewHighEval)
{
    // All three flags are required, and they are checked before the network is touched.
    if (!pNewLowTest || !pNewLowEval || !pNewHighEval) return E_POINTER;
    return WithNetLocked([&](auto& n) {
        n.TestForLowError(pNewLowTest, pNewLowEval, pNewHighEval);
        return S_OK;
    });
}

STDMETHODIMP CSynaptor::Train()
{
    return WithNetLocked([](auto& n) {
        // The flag is up only while Train runs and is lowered before the result is returned,
        // whether training succeeded or not.
        n.SetTrainingFlag(1);
        const int ok = n.Train();
        n.SetTrainingFlag(0);
        return Result(ok);
    });
}

// ---- properties ------------------------------------------------------------------------------------

#define QX_SYNAPTOR_GET(Name, Type)                                                                          \
    STDMETHODIMP CSynaptor::get_##Name(Type* pVal)                                                           \
    {                                                                                                        \
        if (!pVal) return E_POINTER;                                                                         \
        return WithNet([&](auto& n) {                                                                        \
            *pVal = n.Name;                                                                                  \
            return S_OK;                                                                                     \
        });                                                                                                  \
    }
// Setters take the lock and so wait for a running training call, whereas the getters above do not
// and can be polled meanwhile.
#define QX_SYNAPTOR_PUT(Name, Type)                                                                          \
    STDMETHODIMP CSynaptor::put_##Name(Type newVal)                                                          \
    {                                                                                                        \
        return WithNetLocked([&](auto& n) {                                                                  \
            n.Name = newVal;                                                                                 \
            return S_OK;                                                                                     \
        });                                                                                                  \
    }
// For fields whose type depends on the form: the interface passes void*, and the width written
// comes from the field itself. SynaptorProperties.inc expands these three macros into one method
// per property; the header includes the same list with declaring versions.
#define QX_SYNAPTOR_GET_T(Name)                                                                              \
    STDMETHODIMP CSynaptor::get_##Name(void* pVal)                                                           \
    {                                                                                                        \
        if (!pVal) return E_POINTER;                                                                         \
        return WithNet([&](auto& n) {                                                                        \
            Element<std::remove_reference_t<decltype(n.Name)>>(pVal) = n.Name;                               \
            return S_OK;                                                                                     \
        });                                                                                                  \
    }
#include "servers/synaptor/SynaptorProperties.inc"
#undef QX_SYNAPTOR_GET
#undef QX_SYNAPTOR_PUT
#undef QX_SYNAPTOR_GET_T

// Reports the same value as LowError; no separate average is kept here.
STDMETHODIMP CSynaptor::get_AvgLowError(void* pVal)
{
    return get_LowError(pVal);
}

STDMETHODIMP CSynaptor::get_CascadeNeuron(int* pVal)
{
    if (!pVal) return E_POINTER;
    return WithNetLocked([&](auto& n) {
        *pVal = n.get_CascadeNeuron();
        return S_OK;
    });
}

STDMETHODIMP CSynaptor::get_CascadeTraining(int* pVal)
{
    if (!pVal) return E_POINTER;
    return WithNetLocked([&](auto& n) {
        *pVal = n.get_CascadeTraining();
        return S_OK;
    });
}

// Goes without the lock, unlike its getter, so it does not wait for a training call in progress.
STDMETHODIMP CSynaptor::put_CascadeTraining(int newVal)
{
    return WithNet([&](auto& n) {
        n.put_CascadeTraining(newVal);
        return S_OK;
    });
}

// Gives the caller the network's own array, so the values seen there are live and the pointer must
// not outlive the network.
STDMETHODIMP CSynaptor::get_HiddenNeurons(int** pVal)
{
    if (!pVal) return E_POINTER;
    return WithNet([&](auto& n) {
        *pVal = n.HiddenNeurons;
        return S_OK;
    });
}

STDMETHODIMP CSynaptor::put_LastTrainedDate(const LONGLONG* newVal)
{
    if (!newVal) return E_POINTER;
    return WithNetLocked([&](auto& n) {
        n.LastTrainedDate = *newVal;
        return S_OK;
    });
}

STDMETHODIMP CSynaptor::get_MomentumFactor(void* pVal)
{
    if (!pVal) return E_POINTER;
    return WithNet([&](auto& n) {
        Element<std::remove_reference_t<decltype(n.MomentumFactor)>>(pVal) = n.MomentumFactor;
        return S_OK;
    });
}

// The value arrives by pointer since its width follows the form; newVal must point to a float for
// a float network and to a double for a double one.
STDMETHODIMP CSynaptor::put_MomentumFactor(const void* newVal)
{
    if (!newVal) return E_POINTER;
    return WithNet([&](auto& n) {
        using T = std::remove_reference_t<decltype(n.MomentumFactor)>;
        n.MomentumFactor = *static_cast<const T*>(newVal);
        return S_OK;
    });
}

STDMETHODIMP CSynaptor::put_ScalingMethod(int newVal)
{
    return WithNetLocked([&](auto& n) {
        n.ScalingMethod = newVal;
        // Each layer keeps its own copy of the method, and it is the layer's copy that goes into
        // the layer record of an archive. Setting only the network's field would leave the two
        // apart.
        for (int i = 0; i < n.Layers; ++i)
            if (auto* layer = n.GetLayerPtr(i)) layer->m_nScalingMethod = newVal;
        return S_OK;
    });
}

STDMETHODIMP CSynaptor::get_TotConnections(int* pVal)
{
    if (!pVal) return E_POINTER;
    return WithNet([&](auto& n) {
        *pVal = n.GetTotConnections();
        return S_OK;
    });
}

STDMETHODIMP CSynaptor::put_TrainCount(int newVal)
{
    // A negative count would make an archived network skip its layer records on reading.
    if (newVal < 0) return S_FALSE;
    return WithNet([&](auto& n) {
        n.TrainCount = newVal;
        return S_OK;
    });
}

// Needs no network, so it answers S_OK even before CreateNet.
STDMETHODIMP CSynaptor::get_Version(double* pVal)
{
    if (pVal) *pVal = kSynaptorVersion;
    return S_OK;
}

STDMETHODIMP CSynaptor::get_dllFilePath(BSTR* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = SysAllocString(GetModulePathOf(reinterpret_cast<const void*>(&kSynaptorVersion)));
    return S_OK;
}
