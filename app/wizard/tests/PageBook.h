// A security-data object for the wizard's pages: it keeps what the pages write and answers the
// IQFeed questions as told; everything else answers E_NOTIMPL.
#pragma once

#include "foundation/system/tests/EngineStubs.h"
#include "foundation/trading/TTupleInfo.h"
#include "platform/core/Bstr.h"
#include "platform/core/ComModule.h"

class CPageBook : public enginestubs::StubTickerbook<CComObjectBase<ITickerbook>> {
public:
    STDMETHODIMP get_SecurityType(SHORT* v) override { return *v = type, S_OK; }
    STDMETHODIMP put_SecurityType(SHORT v) override { return type = v, S_OK; }
    STDMETHODIMP get_StockSymbol(BSTR* v) override { return *v = SysAllocString(symbol), S_OK; }
    STDMETHODIMP put_StockSymbol(BSTR v) override { return symbol = CString(v), S_OK; }
    STDMETHODIMP get_SecuritysName(BSTR* v) override { return *v = SysAllocString(name), S_OK; }
    STDMETHODIMP put_SecuritysName(BSTR v) override { return name = CString(v), S_OK; }
    STDMETHODIMP get_Notes(BSTR* v) override { return *v = SysAllocString(notes), S_OK; }
    STDMETHODIMP put_Notes(BSTR v) override { return notes = CString(v), S_OK; }
    STDMETHODIMP get_IsIntradayData(LONG* v) override { return *v = intraday, S_OK; }
    STDMETHODIMP put_IsIntradayData(LONG v) override { return intraday = v, S_OK; }
    STDMETHODIMP get_IntradayInterval(INT* v) override { return *v = interval, S_OK; }
    STDMETHODIMP put_IntradayInterval(INT v) override { return interval = v, S_OK; }
    STDMETHODIMP get_DataProvider(int* v) override { return *v = provider, S_OK; }
    STDMETHODIMP put_DataProvider(int v) override { return provider = v, S_OK; }
    STDMETHODIMP get_DataProviderAvailable(int, LONG* v) override { return *v = available, S_OK; }
    STDMETHODIMP get_IsDataProviderLoggedIn(int, LONG* v) override
    {
        ++signInQuestions;
        if (SUCCEEDED(signInAnswer)) *v = signedIn;
        return signInAnswer;
    }
    STDMETHODIMP LoginDataProvider(int, BSTR, BSTR, LONG, int* result) override
    {
        ++logins;
        if (result) *result = 0;
        signedIn = signsIn ? 1 : 0;
        return S_OK;
    }
    STDMETHODIMP LinkDataProvider(int, int, CCOMContainer* c) override { return linked = c, S_OK; }
    STDMETHODIMP GetIndicatorSet(LONG input, TNNSet<float>** set) override
    {
        return *set = input ? &inputSet : &outputSet, S_OK;
    }

    SHORT type = 0;
    CString symbol, name, notes;
    LONG intraday = 0;
    INT interval = 0;
    int provider = 0;
    LONG available = 0;
    HRESULT signInAnswer = S_OK;
    LONG signedIn = 0;
    BOOL signsIn = FALSE;
    int signInQuestions = 0;
    int logins = 0;
    CCOMContainer* linked = nullptr;
    TNNSet<float> inputSet, outputSet;
};
