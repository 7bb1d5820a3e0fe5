// The COM object of the network trade signal: a thin shell over its implementation object.
// Its creation fails, with the creation error, when the networks cannot be created or set up.
#pragma once

#include <memory>

#include "interfaces/ITradeSignalGN.h"
#include "servers/cuewright/TradeSignal.h"
#include "servers/cuewright/TradeSignalGNImp.h"

class CTradeSignalGN
    : public CCuewrightObject<IID_ITradeSignalGN, DIID__ITradeSignalGNEvents, ITradeSignalGN> {
public:
    explicit CTradeSignalGN(std::unique_ptr<CTradeSignalGNImp> imp);
    ~CTradeSignalGN() override;

    // The class table's creation function.
    static HRESULT Create(CComServerModule* module, IUnknown* outer, REFIID iid, void** out);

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
    std::unique_ptr<CTradeSignalGNImp> m_Imp;
};

// The network implementation of the other signal in its container, after looking its
// ITradeSignalGN up in slot 13 (filled from slot 12 when empty); null for a signal of another kind.
CTradeSignalGNImp* FindGNSignal(CCOMContainer* container);
