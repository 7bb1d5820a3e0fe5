// The engine stand-ins the view servers' tests and the showcase put into a container: the
// security data with its entry count and symbol, the trade system with its training state.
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
    int entries = 0;
    std::string stockSymbol;
};

class TradeSystem : public enginestubs::StubTradeSystemBase<CComObjectBase<ITradeSystemBase>> {
public:
    STDMETHODIMP get_CanTrain(LONG* v) override { return *v = canTrain, S_OK; }
    STDMETHODIMP get_IsTraining(LONG* v) override { return *v = isTraining, S_OK; }
    LONG canTrain = 0;
    LONG isTraining = 0;
};

} // namespace viewtest
