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
    STDMETHODIMP InterfaceSupportsErrorInfo(REFIID iid) override
    {
        return iid == DefaultIid ? S_OK : S_FALSE;
    }
    STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints** out) override
    {
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP FindConnectionPoint(REFIID iid, IConnectionPoint** out) override
    {
        CConnectionPoint* points[] = {&m_Events};
        return FindConnectionPointIn(points, 1, iid, out);
    }

private:
    CConnectionPoint m_Events{this, EventsIid};
};

class CTradeSignalMA
    : public CCuewrightObject<IID_ITradeSignalMA, DIID__ITradeSignalMAEvents, ITradeSignalMA> {
public:
    CTradeSignalMA();
    ~CTradeSignalMA() override;

    STDMETHODIMP Serialize(CArchive* pArchive) override;
    STDMETHODIMP IsSame(CCOMContainer* pOther, INT* pIsSame) override;
    STDMETHODIMP GetBaseClass(void** ppBaseClass) override;
    STDMETHODIMP Reset() override;
    STDMETHODIMP ComputeProfit(TComputeProfitParams* pParams) override;
    STDMETHODIMP SetTo(CCOMContainer* pOther) override;
    STDMETHODIMP get_ProfitAndLoss(INT nPNLType, TProfitAndLoss** pp) override;
    STDMETHODIMP get_NumberOfTrades(INT* pVal) override;
    STDMETHODIMP get_Profit(DOUBLE* pVal) override;
    STDMETHODIMP get_LossThreshold(float** pp) override;
    STDMETHODIMP put_LossThreshold(INT* pNewVal) override;
    STDMETHODIMP GetDetails(void* pDetails) override;
    STDMETHODIMP Initialize(TTradeSysData<float>* pData) override;
    STDMETHODIMP Randomize() override;
    STDMETHODIMP Mutate(TNNMutationParams* pParams) override;
    STDMETHODIMP Crossover(CCOMContainer* pParent1, CCOMContainer* pParent2, DOUBLE dRate) override;
    STDMETHODIMP get_GenerationsSurvived(INT* pVal) override;
    STDMETHODIMP put_GenerationsSurvived(INT newVal) override;
    STDMETHODIMP get_Rank(INT nRankType, INT* pVal) override;
    STDMETHODIMP put_Rank(INT nRankType, INT newVal) override;
    STDMETHODIMP IncrementGenerationsSurvived(INT* pNew) override;
    STDMETHODIMP NULLDataPointers() override;
    STDMETHODIMP get_Transactions(INT nPNLType, TTransactionsGroup** pp) override;
    STDMETHODIMP get_ProfitFactor(DOUBLE* pVal) override;
    STDMETHODIMP get_InitState(INT* pVal) override;

protected:
    void* QueryExtraInterface(REFIID iid) override;

private:
    std::unique_ptr<CTradeSignalMAImp> m_Imp;
};

// The moving-average implementation of the other signal in its container, after looking its
// ITradeSignalMA up in slot 14 (filled from slot 12 when empty); null for a signal of another kind.
CTradeSignalMAImp* FindMASignal(CCOMContainer* container);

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
