#include "servers/cuewright/TradeSignalGN.h"

#include "foundation/COMContainer.h"

CTradeSignalGNImp* FindGNSignal(CCOMContainer* container)
{
    if (!container) return nullptr;
    if (!container->m_pTradeSignalGN && container->m_pTradeSignalBase)
        container->m_pTradeSignalBase->QueryInterface(IID_ITradeSignalGN,
                                                      reinterpret_cast<void**>(&container->m_pTradeSignalGN));
    return GetSignalImp<CTradeSignalGNImp>(container->m_pTradeSignalGN);
}

CTradeSignalGN::CTradeSignalGN(std::unique_ptr<CTradeSignalGNImp> imp) : m_Imp(std::move(imp)) {}

CTradeSignalGN::~CTradeSignalGN() = default;

HRESULT CTradeSignalGN::Create(CComServerModule* module, IUnknown* outer, REFIID iid, void** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    std::unique_ptr<CTradeSignalGNImp> imp(new (std::nothrow) CTradeSignalGNImp());
    if (!imp) return E_OUTOFMEMORY;
    if (FAILED(imp->CreationResult())) return imp->CreationResult();
    CTradeSignalGN* object = new (std::nothrow) CTradeSignalGN(std::move(imp));
    if (!object) return E_OUTOFMEMORY;
    object->AttachModule(module);
    object->AddRef();
    const HRESULT hr = object->QueryInterface(iid, out);
    object->Release();
    return hr;
}

void* CTradeSignalGN::QueryExtraInterface(REFIID iid)
{
    if (iid == IID_ITradeSignalBase) return static_cast<ITradeSignalBase*>(this);
    return nullptr;
}

STDMETHODIMP CTradeSignalGN::Serialize(CArchive* pArchive)
{
    if (!pArchive) return E_POINTER;
    m_Imp->Serialize(*pArchive);
    return S_OK;
}

STDMETHODIMP CTradeSignalGN::IsSame(CCOMContainer* pOther, INT* pIsSame)
{
    if (pIsSame) *pIsSame = 0;
    CTradeSignalGNImp* other = FindGNSignal(pOther);
    if (!other) return S_FALSE;
    return ComBoundary([&] {
        const BOOL same = m_Imp->IsSame(*other);
        if (pIsSame) *pIsSame = same;
        return S_OK;
    });
}

STDMETHODIMP CTradeSignalGN::GetBaseClass(void** ppBaseClass)
{
    if (!ppBaseClass) return E_POINTER;
    *ppBaseClass = static_cast<CTradeSignalBaseImp*>(m_Imp.get());
    return S_OK;
}

STDMETHODIMP CTradeSignalGN::Reset()
{
    return ComBoundary([&] {
        m_Imp->Reset();
        return S_OK;
    });
}

STDMETHODIMP CTradeSignalGN::ComputeProfit(TComputeProfitParams* pParams)
{
    return m_Imp->ComputeProfit(pParams) == 1 ? S_OK : S_FALSE;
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

STDMETHODIMP CTradeSignalGN::get_ProfitAndLoss(INT nPNLType, TProfitAndLoss** pp)
{
    if (!pp) return E_POINTER;
    *pp = m_Imp->GetProfitAndLoss(nPNLType);
    return S_OK;
}

STDMETHODIMP CTradeSignalGN::get_NumberOfTrades(INT* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_Imp->m_NumberOfTrades;
    return S_OK;
}

STDMETHODIMP CTradeSignalGN::get_Profit(DOUBLE* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_Imp->m_Profit;
    return S_OK;
}

STDMETHODIMP CTradeSignalGN::get_LossThreshold(float** pp)
{
    if (!pp) return E_POINTER;
    *pp = &m_Imp->m_LossThreshold;
    return S_OK;
}

STDMETHODIMP CTradeSignalGN::put_LossThreshold(INT* pNewVal)
{
    if (!pNewVal) return E_POINTER;
    m_Imp->m_LossThreshold = static_cast<float>(*pNewVal);
    return S_OK;
}

STDMETHODIMP CTradeSignalGN::GetDetails(void* pDetails)
{
    if (!pDetails) return S_FALSE;
    m_Imp->GetDetails(static_cast<TTradeSignalGNDetails*>(pDetails));
    return S_OK;
}

STDMETHODIMP CTradeSignalGN::Initialize(TTradeSysData<float>* pData)
{
    m_Imp->Initialize(pData);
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

STDMETHODIMP CTradeSignalGN::get_GenerationsSurvived(INT* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_Imp->m_GenerationsSurvived;
    return S_OK;
}

STDMETHODIMP CTradeSignalGN::put_GenerationsSurvived(INT newVal)
{
    m_Imp->m_GenerationsSurvived = newVal;
    return S_OK;
}

STDMETHODIMP CTradeSignalGN::get_Rank(INT nRankType, INT* pVal)
{
    if (!pVal) return E_POINTER;
    if (static_cast<unsigned>(nRankType) < kSignalRankCount) *pVal = m_Imp->GetRank(nRankType);
    return S_OK;
}

STDMETHODIMP CTradeSignalGN::put_Rank(INT nRankType, INT newVal)
{
    if (static_cast<unsigned>(nRankType) < kSignalRankCount) m_Imp->SetRank(nRankType, newVal);
    return S_OK;
}

STDMETHODIMP CTradeSignalGN::IncrementGenerationsSurvived(INT* pNew)
{
    const int count = ++m_Imp->m_GenerationsSurvived;
    if (pNew) *pNew = count;
    return S_OK;
}

STDMETHODIMP CTradeSignalGN::NULLDataPointers()
{
    m_Imp->NULLDataPointers();
    return S_OK;
}

STDMETHODIMP CTradeSignalGN::get_Transactions(INT nPNLType, TTransactionsGroup** pp)
{
    if (!pp) return E_POINTER;
    *pp = m_Imp->GetTransactions(nPNLType);
    return S_OK;
}

STDMETHODIMP CTradeSignalGN::get_ProfitFactor(DOUBLE* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_Imp->m_ProfitFactor;
    return S_OK;
}

STDMETHODIMP CTradeSignalGN::get_InitState(INT* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_Imp->GetInitState();
    return S_OK;
}
