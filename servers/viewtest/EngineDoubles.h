// The engine stand-ins the view servers' tests and the showcase put into a container: the
// security data with its entry count, symbol and name, the trade system with its training state,
// the genetic optimiser with its batch training, generations and id.
#pragma once

#include <string>

#include "foundation/system/tests/EngineStubs.h"
#include "platform/core/ComModule.h"

namespace viewtest {

class Tickerbook : public enginestubs::StubTickerbook<CComObjectBase<ITickerbook>> {
public:
    STDMETHODIMP get_Entries(int* n) override { return *n = entries, S_OK; }
    STDMETHODIMP get_StockSymbol(BSTR* symbol) override
    {
        *symbol = SysAllocString(stockSymbol.c_str());
        return S_OK;
    }
    STDMETHODIMP get_SecuritysName(BSTR* name) override
    {
        *name = SysAllocString(securitysName.c_str());
        return S_OK;
    }
    int entries = 0;
    std::string stockSymbol;
    std::string securitysName;
};

class TradeSystem : public enginestubs::StubTradeSystemBase<CComObjectBase<ITradeSystemBase>> {
public:
    STDMETHODIMP get_CanTrain(LONG* v) override { return *v = canTrain, S_OK; }
    STDMETHODIMP get_IsTraining(LONG* v) override { return *v = isTraining, S_OK; }
    LONG canTrain = 0;
    LONG isTraining = 0;
};

class GeneticNN : public enginestubs::StubGeneticNN<CComObjectBase<IGeneticNN>> {
public:
    STDMETHODIMP get_BatchTraining(BOOL* v) override { return *v = batchTraining, S_OK; }
    STDMETHODIMP get_Generations(int* v) override { return *v = generations, S_OK; }
    STDMETHODIMP get_ID(ULONGLONG* v) override { return *v = id, S_OK; }
    BOOL batchTraining = FALSE;
    int generations = 1;
    ULONGLONG id = 0x5150;
};

} // namespace viewtest
