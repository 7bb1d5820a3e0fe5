// Test double of the retrieval server for the portfolio tests.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "foundation/net/FetchlinkUpdateParams.h"
#include "foundation/system/COMContainer.h"
#include "portfolio/tests/TestDispatch.h"

// A retrieval server that answers GetQuote from a prepared quote, runs a data-file update
// through a test's function, and counts the calls.
class FakeFetchlink : public TestDispatch<IFetchlink> {
public:
    // Copied out whole by GetQuote, so a test fills it before the code under test asks for a
    // quote.
    TFinancialQuote Answer;
    // A failure code here makes GetQuote fail without touching the caller's quote.
    HRESULT Result = S_OK;
    int Calls = 0;
    int Updates = 0;
    // Stays empty unless a test sets it, and AutoUpdateDataFile then answers E_NOTIMPL. The
    // function gets the caller's own job pointer, so it can write files or results as a real
    // update would.
    std::function<HRESULT(stFetchlinkUpdateParams*)> OnUpdate;

    STDMETHOD(get_StockSymbol)(BSTR*) override { return E_NOTIMPL; }
    STDMETHOD(put_StockSymbol)(BSTR) override { return E_NOTIMPL; }
    STDMETHOD(get_FilePath)(BSTR*) override { return E_NOTIMPL; }
    STDMETHOD(put_FilePath)(BSTR) override { return E_NOTIMPL; }
    STDMETHOD(get_RetrieveEntries)(SHORT*) override { return E_NOTIMPL; }
    STDMETHOD(put_RetrieveEntries)(SHORT) override { return E_NOTIMPL; }
    STDMETHOD(Initialize)(CWnd*, LONG, SHORT, BSTR, stFetchlinkUpdateParams*) override { return E_NOTIMPL; }
    STDMETHOD(RetrieveData)() override { return E_NOTIMPL; }
    STDMETHOD(get_Initialized)(LONG*) override { return E_NOTIMPL; }
    STDMETHOD(get_MaxThreads)(SHORT*) override { return E_NOTIMPL; }
    STDMETHOD(put_MaxThreads)(SHORT) override { return E_NOTIMPL; }
    STDMETHOD(get_DataProvider)(SHORT*) override { return E_NOTIMPL; }
    STDMETHOD(put_DataProvider)(SHORT) override { return E_NOTIMPL; }
    STDMETHOD(RetrieveDataNow)() override { return E_NOTIMPL; }
    STDMETHOD(put_UseProgressDlg)(LONG) override { return E_NOTIMPL; }
    STDMETHOD(get_Version)(double*) override { return E_NOTIMPL; }
    STDMETHOD(get_dllFilePath)(BSTR*) override { return E_NOTIMPL; }
    STDMETHOD(GetDataProviders)(SHORT, CWnd*) override { return E_NOTIMPL; }
    STDMETHOD(MergeDataFiles)(CCOMContainer*, BSTR, LONG*) override { return E_NOTIMPL; }
    STDMETHOD(GetIntradayData)(TFinancialQuote*) override { return E_NOTIMPL; }
    // The call is counted before anything else, so failed requests count too. A provider other
    // than 2 is reported as a test failure, but the call still goes on and returns Result. The
    // quote pointer is dereferenced without a check and must be valid whenever Result is a
    // success.
    STDMETHOD(GetQuote)(SHORT provider, stConnectionParams*, TFinancialQuote* quote) override
    {
        ++Calls;
        EXPECT_EQ(provider, 2);
        if (SUCCEEDED(Result)) *quote = Answer;
        return Result;
    }
    STDMETHOD(get_InvalidSymbol)(LONG*) override { return E_NOTIMPL; }
    STDMETHOD(AttachDataProviderPtr)(SHORT, CIQFeedData*) override { return E_NOTIMPL; }
    STDMETHOD(AutoUpdateDataFile)(stFetchlinkUpdateParams* job) override
    {
        // Counted even when no function is set, so a test can tell an update that was refused from
        // one never requested.
        ++Updates;
        return OnUpdate ? OnUpdate(job) : E_NOTIMPL;
    }
    STDMETHOD(DoesDataNeedUpdating)(stFetchlinkUpdateParams*) override { return E_NOTIMPL; }
};

