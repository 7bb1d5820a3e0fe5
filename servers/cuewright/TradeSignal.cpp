/*
 * Carries out the moving-average signal's COM calls that involve another signal or its own rules.
 * A call that takes a container first finds the other signal's implementation through FindMASignal
 * and answers S_FALSE, changing nothing in this signal, when there is none. The work itself is
 * done by m_Imp, in several calls under its lock.
 */
#include "servers/cuewright/TradeSignal.h"

#include "foundation/system/COMContainer.h"

CTradeSignalMAImp* FindMASignal(CCOMContainer* container)
{
    if (!container) return nullptr;
    // The reference QueryInterface hands out stays in the container's slot, so later calls skip
    // the query.
    if (!container->m_pTradeSignalMA && container->m_pTradeSignalBase)
        container->m_pTradeSignalBase->QueryInterface(IID_ITradeSignalMA,
                                                      reinterpret_cast<void**>(&container->m_pTradeSignalMA));
    return GetSignalImp<CTradeSignalMAImp>(container->m_pTradeSignalMA);
}

CTradeSignalMA::CTradeSignalMA() : TTradeSignalObject(std::make_unique<CTradeSignalMAImp>()) {}

CTradeSignalMA::~CTradeSignalMA() = default;

STDMETHODIMP CTradeSignalMA::IsSame(CCOMContainer* pOther, INT* pIsSame)
{
    // Set before the lookup, so the caller reads 0 also when S_FALSE is returned.
    if (pIsSame) *pIsSame = 0;
    const CTradeSignalMAImp* other = FindMASignal(pOther);
    if (!other) return S_FALSE;
    CSingleLock lock(&m_Imp->m_Lock, TRUE);
    if (pIsSame) *pIsSame = m_Imp->IsSame(*other);
    return S_OK;
}

STDMETHODIMP CTradeSignalMA::Reset()
{
    CSingleLock lock(&m_Imp->m_Lock, TRUE);
    m_Imp->Reset();
    return S_OK;
}

STDMETHODIMP CTradeSignalMA::SetTo(CCOMContainer* pOther)
{
    const CTradeSignalMAImp* other = FindMASignal(pOther);
    if (!other) return S_FALSE;
    m_Imp->SetTo(*other);
    return S_OK;
}

STDMETHODIMP CTradeSignalMA::GetDetails(void* pDetails)
{
    if (!pDetails) return S_FALSE;
    m_Imp->GetDetails(static_cast<TTradeSignalMADetails*>(pDetails));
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
    // S_FALSE covers both missing parameters and a mutation that did not report 1.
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

