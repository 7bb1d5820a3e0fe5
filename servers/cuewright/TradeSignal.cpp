#include "servers/cuewright/TradeSignal.h"

#include "foundation/COMContainer.h"

CTradeSignalMAImp* FindMASignal(CCOMContainer* container)
{
    if (!container) return nullptr;
    if (!container->m_pTradeSignalMA && container->m_pTradeSignalBase)
        container->m_pTradeSignalBase->QueryInterface(IID_ITradeSignalMA,
                                                      reinterpret_cast<void**>(&container->m_pTradeSignalMA));
    return GetSignalImp<CTradeSignalMAImp>(container->m_pTradeSignalMA);
}

CTradeSignalMA::CTradeSignalMA() : m_Imp(std::make_unique<CTradeSignalMAImp>()) {}

CTradeSignalMA::~CTradeSignalMA() = default;

void* CTradeSignalMA::QueryExtraInterface(REFIID iid)
{
    if (iid == IID_ITradeSignalBase) return static_cast<ITradeSignalBase*>(this);
    return nullptr;
}

STDMETHODIMP CTradeSignalMA::Serialize(CArchive* pArchive)
{
    if (!pArchive) return E_POINTER;
    m_Imp->Serialize(*pArchive);
    return S_OK;
}

STDMETHODIMP CTradeSignalMA::IsSame(CCOMContainer* pOther, INT* pIsSame)
{
    if (pIsSame) *pIsSame = 0;
    const CTradeSignalMAImp* other = FindMASignal(pOther);
    if (!other) return S_FALSE;
    CSingleLock lock(&m_Imp->m_Lock, TRUE);
    if (pIsSame) *pIsSame = m_Imp->IsSame(*other);
    return S_OK;
}

STDMETHODIMP CTradeSignalMA::GetBaseClass(void** ppBaseClass)
{
    if (!ppBaseClass) return E_POINTER;
    *ppBaseClass = static_cast<CTradeSignalBaseImp*>(m_Imp.get());
    return S_OK;
}

STDMETHODIMP CTradeSignalMA::Reset()
{
    CSingleLock lock(&m_Imp->m_Lock, TRUE);
    m_Imp->Reset();
    return S_OK;
}

STDMETHODIMP CTradeSignalMA::ComputeProfit(TComputeProfitParams* pParams)
{
    return m_Imp->ComputeProfit(pParams) == 1 ? S_OK : S_FALSE;
}

STDMETHODIMP CTradeSignalMA::SetTo(CCOMContainer* pOther)
{
    const CTradeSignalMAImp* other = FindMASignal(pOther);
    if (!other) return S_FALSE;
    m_Imp->SetTo(*other);
    return S_OK;
}

STDMETHODIMP CTradeSignalMA::get_ProfitAndLoss(INT nPNLType, TProfitAndLoss** pp)
{
    if (!pp) return E_POINTER;
    *pp = m_Imp->GetProfitAndLoss(nPNLType);
    return S_OK;
}

STDMETHODIMP CTradeSignalMA::get_NumberOfTrades(INT* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_Imp->m_NumberOfTrades;
    return S_OK;
}

STDMETHODIMP CTradeSignalMA::get_Profit(DOUBLE* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_Imp->m_Profit;
    return S_OK;
}

STDMETHODIMP CTradeSignalMA::get_LossThreshold(float** pp)
{
    if (!pp) return E_POINTER;
    *pp = &m_Imp->m_LossThreshold;
    return S_OK;
}

STDMETHODIMP CTradeSignalMA::put_LossThreshold(INT* pNewVal)
{
    if (!pNewVal) return E_POINTER;
    m_Imp->m_LossThreshold = static_cast<float>(*pNewVal);
    return S_OK;
}

STDMETHODIMP CTradeSignalMA::GetDetails(void* pDetails)
{
    if (!pDetails) return S_FALSE;
    m_Imp->GetDetails(static_cast<TTradeSignalMADetails*>(pDetails));
    return S_OK;
}

STDMETHODIMP CTradeSignalMA::Initialize(TTradeSysData<float>* pData)
{
    m_Imp->Initialize(pData);
    return S_OK;
}

STDMETHODIMP CTradeSignalMA::Randomize()
{
    CSingleLock lock(&m_Imp->m_Lock, TRUE);
    m_Imp->Randomize();
    return S_OK;
}

STDMETHODIMP CTradeSignalMA::Mutate(TNNMutationParams* pParams)
{
    if (!pParams) return S_FALSE;
    CSingleLock lock(&m_Imp->m_Lock, TRUE);
    return m_Imp->Mutate(*pParams) == 1 ? S_OK : S_FALSE;
}

STDMETHODIMP CTradeSignalMA::Crossover(CCOMContainer* pParent1, CCOMContainer* pParent2, DOUBLE dRate)
{
    const CTradeSignalMAImp* p1 = FindMASignal(pParent1);
    const CTradeSignalMAImp* p2 = FindMASignal(pParent2);
    if (!p1 || !p2) return S_FALSE;
    CSingleLock lock(&m_Imp->m_Lock, TRUE);
    m_Imp->Crossover(p1, p2, dRate);
    return S_OK;
}

STDMETHODIMP CTradeSignalMA::get_GenerationsSurvived(INT* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_Imp->m_GenerationsSurvived;
    return S_OK;
}

STDMETHODIMP CTradeSignalMA::put_GenerationsSurvived(INT newVal)
{
    m_Imp->m_GenerationsSurvived = newVal;
    return S_OK;
}

STDMETHODIMP CTradeSignalMA::get_Rank(INT nRankType, INT* pVal)
{
    if (!pVal) return E_POINTER;
    if (static_cast<unsigned>(nRankType) < kSignalRankCount) *pVal = m_Imp->GetRank(nRankType);
    return S_OK;
}

STDMETHODIMP CTradeSignalMA::put_Rank(INT nRankType, INT newVal)
{
    if (static_cast<unsigned>(nRankType) < kSignalRankCount) m_Imp->SetRank(nRankType, newVal);
    return S_OK;
}

STDMETHODIMP CTradeSignalMA::IncrementGenerationsSurvived(INT* pNew)
{
    const int count = ++m_Imp->m_GenerationsSurvived;
    if (pNew) *pNew = count;
    return S_OK;
}

STDMETHODIMP CTradeSignalMA::NULLDataPointers()
{
    m_Imp->NULLDataPointers();
    return S_OK;
}

STDMETHODIMP CTradeSignalMA::get_Transactions(INT nPNLType, TTransactionsGroup** pp)
{
    if (!pp) return E_POINTER;
    *pp = m_Imp->GetTransactions(nPNLType);
    return S_OK;
}

STDMETHODIMP CTradeSignalMA::get_ProfitFactor(DOUBLE* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_Imp->m_ProfitFactor;
    return S_OK;
}

STDMETHODIMP CTradeSignalMA::get_InitState(INT* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_Imp->GetInitState();
    return S_OK;
}
