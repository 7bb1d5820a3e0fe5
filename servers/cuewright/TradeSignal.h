// The COM objects of the trade signals: thin shells whose methods forward to the one
// implementation object each owns. TradeSignalBase is creatable but does nothing.
#pragma once

#include <memory>

#include "interfaces/ITradeSignalMA.h"
#include "platform/core/ComConnectionPoint.h"
#include "platform/core/ComModule.h"
#include "servers/cuewright/TradeSignalMAImp.h"

// Error information for the default interface and a connection point for an event interface
// that declares no events.
template <const IID& DefaultIid, const IID& EventsIid, class... Interfaces>
class CCuewrightObject
    : public CComEarlyBoundObject<Interfaces..., ISupportErrorInfo, IConnectionPointContainer> {
public:
    // COM clients ask this before they trust the thread's error object; just the default interface
    // is vouched for.
    STDMETHODIMP InterfaceSupportsErrorInfo(REFIID iid) override
    {
        return iid == DefaultIid ? S_OK : S_FALSE;
    }
    STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints** out) override
    {
        // Cleared although the call fails, so that a caller never releases a stale pointer.
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP FindConnectionPoint(REFIID iid, IConnectionPoint** out) override
    {
        // The list of points searched holds the single event interface; a second one would need an
        // entry here and a count of 2.
        CConnectionPoint* points[] = {&m_Events};
        return FindConnectionPointIn(points, 1, iid, out);
    }

private:
    // Lives inside the object and points back to it, so it needs no release of its own.
    CConnectionPoint m_Events{this, EventsIid};
};

// The members both kinds of signal forward alike to their implementation object.
template <class Imp, const IID& DefaultIid, const IID& EventsIid, class Interface>
class TTradeSignalObject : public CCuewrightObject<DefaultIid, EventsIid, Interface> {
public:
    // Takes ownership. The other methods use m_Imp without a null test, so imp must not be null.
    explicit TTradeSignalObject(std::unique_ptr<Imp> imp) : m_Imp(std::move(imp)) {}

    STDMETHODIMP Serialize(CArchive* pArchive) override
    {
        if (!pArchive) return E_POINTER;
        m_Imp->Serialize(*pArchive);
        return S_OK;
    }
    // Hands out a plain pointer to the implementation, which stays owned by this object and is
    // gone with it. The cast comes before the conversion to void*, so the receiver must cast back
    // to exactly CTradeSignalBaseImp*, whose address may differ from that of Imp.
    STDMETHODIMP GetBaseClass(void** ppBaseClass) override
    {
        if (!ppBaseClass) return E_POINTER;
        *ppBaseClass = static_cast<CTradeSignalBaseImp*>(m_Imp.get());
        return S_OK;
    }
    // Turns the implementation's 1 into S_OK and any other result into S_FALSE. SUCCEEDED is true
    // for both, so callers must compare with S_OK to learn whether a profit was computed.
    STDMETHODIMP ComputeProfit(TComputeProfitParams* pParams) override
    {
        return m_Imp->ComputeProfit(pParams) == 1 ? S_OK : S_FALSE;
    }
    // The record remains a member of the implementation: the caller must not delete it or keep it
    // beyond this object. With CTradeSignalBaseImp's lookup an unknown type gives null, still with
    // S_OK.
    STDMETHODIMP get_ProfitAndLoss(INT nPNLType, TProfitAndLoss** pp) override
    {
        if (!pp) return E_POINTER;
        *pp = m_Imp->GetProfitAndLoss(nPNLType);
        return S_OK;
    }
    STDMETHODIMP get_NumberOfTrades(INT* pVal) override { return Give(pVal, m_Imp->m_NumberOfTrades); }
    STDMETHODIMP get_Profit(DOUBLE* pVal) override { return Give(pVal, static_cast<DOUBLE>(m_Imp->m_Profit)); }
    // Gives the address of the field itself, not a copy, so a write through the pointer changes
    // the signal's threshold at once and a later reset shows through it.
    STDMETHODIMP get_LossThreshold(float** pp) override { return Give(pp, &m_Imp->m_LossThreshold); }
    STDMETHODIMP put_LossThreshold(INT* pNewVal) override
    {
        if (!pNewVal) return E_POINTER;
        m_Imp->m_LossThreshold = static_cast<float>(*pNewVal);
        return S_OK;
    }
    STDMETHODIMP Initialize(TTradeSysData<float>* pData) override
    {
        m_Imp->Initialize(pData);
        return S_OK;
    }
    STDMETHODIMP get_GenerationsSurvived(INT* pVal) override { return Give(pVal, m_Imp->m_GenerationsSurvived); }
    STDMETHODIMP put_GenerationsSurvived(INT newVal) override
    {
        m_Imp->m_GenerationsSurvived = newVal;
        return S_OK;
    }
    STDMETHODIMP get_Rank(INT nRankType, INT* pVal) override
    {
        if (!pVal) return E_POINTER;
        // The cast turns a negative type into a huge unsigned number, so one comparison rejects
        // both ends: -1 becomes 4294967295. For a rejected type *pVal keeps its old value and the
        // call still returns S_OK, so callers should set it beforehand.
        if (static_cast<unsigned>(nRankType) < kSignalRankCount) *pVal = m_Imp->GetRank(nRankType);
        return S_OK;
    }
    STDMETHODIMP put_Rank(INT nRankType, INT newVal) override
    {
        // An unknown type is ignored without an error. The test is needed because the base
        // implementation's SetRank indexes its array unchecked.
        if (static_cast<unsigned>(nRankType) < kSignalRankCount) m_Imp->SetRank(nRankType, newVal);
        return S_OK;
    }
    STDMETHODIMP IncrementGenerationsSurvived(INT* pNew) override
    {
        // Counts also when the caller passes null because it does not want the new value.
        const int count = ++m_Imp->m_GenerationsSurvived;
        if (pNew) *pNew = count;
        return S_OK;
    }
    STDMETHODIMP NULLDataPointers() override
    {
        m_Imp->NULLDataPointers();
        return S_OK;
    }
    // The list belongs to the implementation, as the record of get_ProfitAndLoss does; VarianceKey
    // in the rankings reads it through this call.
    STDMETHODIMP get_Transactions(INT nPNLType, TTransactionsGroup** pp) override
    {
        if (!pp) return E_POINTER;
        *pp = m_Imp->GetTransactions(nPNLType);
        return S_OK;
    }
    STDMETHODIMP get_ProfitFactor(DOUBLE* pVal) override
    {
        return Give(pVal, static_cast<DOUBLE>(m_Imp->m_ProfitFactor));
    }
    STDMETHODIMP get_InitState(INT* pVal) override { return Give(pVal, m_Imp->GetInitState()); }

protected:
    // Answers for the base interface, which the signal's own interface derives from. The cast
    // through ITradeSignalBase yields the right part of the object before the type is lost in
    // void*.
    void* QueryExtraInterface(REFIID iid) override
    {
        if (iid == IID_ITradeSignalBase) return static_cast<ITradeSignalBase*>(this);
        return nullptr;
    }
    // T is deduced from both arguments, which must therefore agree exactly; that is why the
    // getters above cast float fields to DOUBLE first.
    template <class T> static HRESULT Give(T* out, T value)
    {
        if (!out) return E_POINTER;
        *out = value;
        return S_OK;
    }

    // The one implementation object, created with the shell and destroyed with it. Pointers given
    // out by GetBaseClass, get_ProfitAndLoss, get_Transactions and get_LossThreshold are valid no
    // longer than this.
    std::unique_ptr<Imp> m_Imp;
};

// The creatable moving-average signal. It adds the calls that need the concrete implementation
// type, above all those that take another signal from a container; the rest comes from
// TTradeSignalObject.
class CTradeSignalMA : public TTradeSignalObject<CTradeSignalMAImp, IID_ITradeSignalMA, DIID__ITradeSignalMAEvents,
                                                 ITradeSignalMA> {
public:
    CTradeSignalMA();
    ~CTradeSignalMA() override;

    STDMETHODIMP IsSame(CCOMContainer* pOther, INT* pIsSame) override;
    STDMETHODIMP Reset() override;
    STDMETHODIMP SetTo(CCOMContainer* pOther) override;
    STDMETHODIMP GetDetails(void* pDetails) override;
    STDMETHODIMP Randomize() override;
    STDMETHODIMP Mutate(TNNMutationParams* pParams) override;
    STDMETHODIMP Crossover(CCOMContainer* pParent1, CCOMContainer* pParent2, DOUBLE dRate) override;
};

// The moving-average implementation of the other signal in its container, after looking its
// ITradeSignalMA up in slot 14 (filled from slot 12 when empty); null for a signal of another kind.
CTradeSignalMAImp* FindMASignal(CCOMContainer* container);

// Answers S_OK everywhere and leaves output arguments untouched, so a caller that has not set them
// first reads garbage. A ranking that asks it for transactions keeps its null group and treats the
// member as one without trades.
class CTradeSignalBase
    : public CCuewrightObject<IID_ITradeSignalBase, DIID__ITradeSignalBaseEvents, ITradeSignalBase> {
public:
    STDMETHODIMP Serialize(CArchive*) override { return S_OK; }
    STDMETHODIMP IsSame(CCOMContainer*, INT*) override { return S_OK; }
    STDMETHODIMP GetBaseClass(void**) override { return S_OK; }
    STDMETHODIMP Reset() override { return S_OK; }
    STDMETHODIMP ComputeProfit(TComputeProfitParams*) override { return S_OK; }
    STDMETHODIMP SetTo(CCOMContainer*) override { return S_OK; }
    STDMETHODIMP get_ProfitAndLoss(INT, TProfitAndLoss**) override { return S_OK; }
    STDMETHODIMP get_NumberOfTrades(INT*) override { return S_OK; }
    STDMETHODIMP get_Profit(DOUBLE*) override { return S_OK; }
    STDMETHODIMP get_LossThreshold(float**) override { return S_OK; }
    STDMETHODIMP put_LossThreshold(INT*) override { return S_OK; }
    STDMETHODIMP GetDetails(void*) override { return S_OK; }
    STDMETHODIMP Initialize(TTradeSysData<float>*) override { return S_OK; }
    STDMETHODIMP Randomize() override { return S_OK; }
    STDMETHODIMP Mutate(TNNMutationParams*) override { return S_OK; }
    STDMETHODIMP Crossover(CCOMContainer*, CCOMContainer*, DOUBLE) override { return S_OK; }
    STDMETHODIMP get_GenerationsSurvived(INT*) override { return S_OK; }
    STDMETHODIMP put_GenerationsSurvived(INT) override { return S_OK; }
    STDMETHODIMP get_Rank(INT, INT*) override { return S_OK; }
    STDMETHODIMP put_Rank(INT, INT) override { return S_OK; }
    STDMETHODIMP IncrementGenerationsSurvived(INT*) override { return S_OK; }
    STDMETHODIMP NULLDataPointers() override { return S_OK; }
    STDMETHODIMP get_Transactions(INT, TTransactionsGroup**) override { return S_OK; }
    STDMETHODIMP get_ProfitFactor(DOUBLE*) override { return S_OK; }
    STDMETHODIMP get_InitState(INT*) override { return S_OK; }
};
