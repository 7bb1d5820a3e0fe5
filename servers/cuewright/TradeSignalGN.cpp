/*
 * Passes the COM calls on a network trade signal to its implementation object. Methods that take
 * another signal first resolve its container with FindGNSignal and return S_FALSE, leaving this
 * signal unchanged, when no network signal is found there. Calls that may reach the networks run
 * inside ComBoundary, because the implementation throws when a network call fails.
 */
#include "servers/cuewright/TradeSignalGN.h"

#include "foundation/system/COMContainer.h"

CTradeSignalGNImp* FindGNSignal(CCOMContainer* container)
{
    if (!container) return nullptr;
    // The queried pointer stays in the container, so the next lookup skips the query. A failed
    // query leaves it null, which GetSignalImp turns into a null result.
    if (!container->m_pTradeSignalGN && container->m_pTradeSignalBase)
        container->m_pTradeSignalBase->QueryInterface(IID_ITradeSignalGN,
                                                      reinterpret_cast<void**>(&container->m_pTradeSignalGN));
    return GetSignalImp<CTradeSignalGNImp>(container->m_pTradeSignalGN);
}

CTradeSignalGN::CTradeSignalGN(std::unique_ptr<CTradeSignalGNImp> imp) : TTradeSignalObject(std::move(imp)) {}

CTradeSignalGN::~CTradeSignalGN() = default;

HRESULT CTradeSignalGN::Create(CComServerModule* module, IUnknown* outer, REFIID iid, void** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    std::unique_ptr<CTradeSignalGNImp> imp(new (std::nothrow) CTradeSignalGNImp());
    if (!imp) return E_OUTOFMEMORY;
    // A constructor cannot return a code, so it leaves one here; returning lets the unique_ptr
    // free the incomplete implementation.
    if (FAILED(imp->CreationResult())) return imp->CreationResult();
    CTradeSignalGN* object = new (std::nothrow) CTradeSignalGN(std::move(imp));
    if (!object) return E_OUTOFMEMORY;
    object->AttachModule(module);
    // This reference holds the object through the query; after the Release the caller's reference
    // from QueryInterface keeps it.
    object->AddRef();
    const HRESULT hr = object->QueryInterface(iid, out);
    object->Release();
    return hr;
}

STDMETHODIMP CTradeSignalGN::IsSame(CCOMContainer* pOther, INT* pIsSame)
{
    // Cleared first, so an early S_FALSE still leaves a defined answer.
    if (pIsSame) *pIsSame = 0;
    CTradeSignalGNImp* other = FindGNSignal(pOther);
    if (!other) return S_FALSE;
    return ComBoundary([&] {
        const BOOL same = m_Imp->IsSame(*other);
        if (pIsSame) *pIsSame = same;
        return S_OK;
    });
}

STDMETHODIMP CTradeSignalGN::Reset()
{
    return ComBoundary([&] {
        m_Imp->Reset();
        return S_OK;
    });
}

STDMETHODIMP CTradeSignalGN::SetTo(CCOMContainer* pOther)
{
    CTradeSignalGNImp* other = FindGNSignal(pOther);
    if (!other) return S_FALSE;
    return ComBoundary([&] {
        m_Imp->SetTo(*other);
        return S_OK;
    });
}

STDMETHODIMP CTradeSignalGN::GetDetails(void* pDetails)
{
    if (!pDetails) return S_FALSE;
    m_Imp->GetDetails(static_cast<TTradeSignalGNDetails*>(pDetails));
    return S_OK;
}

STDMETHODIMP CTradeSignalGN::Randomize()
{
    return ComBoundary([&] {
        m_Imp->Randomize();
        return S_OK;
    });
}

STDMETHODIMP CTradeSignalGN::Mutate(TNNMutationParams* pParams)
{
    if (!pParams) return S_FALSE;
    // S_FALSE also means that nothing changed. SUCCEEDED accepts both codes, so a caller has to
    // compare with S_OK.
    return ComBoundary([&] { return m_Imp->Mutate(*pParams) == 1 ? S_OK : S_FALSE; });
}

STDMETHODIMP CTradeSignalGN::Crossover(CCOMContainer* pParent1, CCOMContainer* pParent2, DOUBLE dRate)
{
    CTradeSignalGNImp* p1 = FindGNSignal(pParent1);
    CTradeSignalGNImp* p2 = FindGNSignal(pParent2);
    if (!p1 || !p2) return S_FALSE;
    return ComBoundary([&] {
        m_Imp->Crossover(p1, p2, dRate);
        return S_OK;
    });
}
