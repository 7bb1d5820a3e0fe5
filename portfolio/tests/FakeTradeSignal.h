// Test helper: a trade signal object whose methods all answer E_NOTIMPL. The portfolio drives
// signals through its installable signal classes, so tests need only the object's identity and
// reference count.
#pragma once

#include "interfaces/ITradeSignalBase.h"
#include "portfolio/tests/TestDispatch.h"

class FakeSignal : public TestDispatch<ITradeSignalBase> {
public:
    STDMETHOD(Serialize)(CArchive*) override { return E_NOTIMPL; }
    STDMETHOD(IsSame)(CCOMContainer*, INT*) override { return E_NOTIMPL; }
    STDMETHOD(GetBaseClass)(void**) override { return E_NOTIMPL; }
    STDMETHOD(Reset)() override { return E_NOTIMPL; }
    STDMETHOD(ComputeProfit)(TComputeProfitParams*) override { return E_NOTIMPL; }
    STDMETHOD(SetTo)(CCOMContainer*) override { return E_NOTIMPL; }
    STDMETHOD(get_ProfitAndLoss)(INT, TProfitAndLoss**) override { return E_NOTIMPL; }
    STDMETHOD(get_NumberOfTrades)(INT*) override { return E_NOTIMPL; }
    STDMETHOD(get_Profit)(DOUBLE*) override { return E_NOTIMPL; }
    STDMETHOD(get_LossThreshold)(float**) override { return E_NOTIMPL; }
    STDMETHOD(put_LossThreshold)(INT*) override { return E_NOTIMPL; }
    STDMETHOD(GetDetails)(void*) override { return E_NOTIMPL; }
    STDMETHOD(Initialize)(TTradeSysData<float>*) override { return E_NOTIMPL; }
    STDMETHOD(Randomize)() override { return E_NOTIMPL; }
    STDMETHOD(Mutate)(TNNMutationParams*) override { return E_NOTIMPL; }
    STDMETHOD(Crossover)(CCOMContainer*, CCOMContainer*, DOUBLE) override { return E_NOTIMPL; }
    STDMETHOD(get_GenerationsSurvived)(INT*) override { return E_NOTIMPL; }
    STDMETHOD(put_GenerationsSurvived)(INT) override { return E_NOTIMPL; }
    STDMETHOD(get_Rank)(INT, INT*) override { return E_NOTIMPL; }
    STDMETHOD(put_Rank)(INT, INT) override { return E_NOTIMPL; }
    STDMETHOD(IncrementGenerationsSurvived)(INT*) override { return E_NOTIMPL; }
    STDMETHOD(NULLDataPointers)() override { return E_NOTIMPL; }
    STDMETHOD(get_Transactions)(INT, TTransactionsGroup**) override { return E_NOTIMPL; }
    STDMETHOD(get_ProfitFactor)(DOUBLE*) override { return E_NOTIMPL; }
    STDMETHOD(get_InitState)(INT*) override { return E_NOTIMPL; }
};
