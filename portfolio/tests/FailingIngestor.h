// Test helper: a loader that cannot load anything, for the callers' failure paths.
#pragma once

#include "interfaces/IIngestor.h"
#include "portfolio/tests/TestDispatch.h"

// Only GetFinancialData reports E_FAIL, a load that was tried and failed. The other methods answer
// E_NOTIMPL. No method writes its output pointers, so callers keep whatever values they had set
// before the call.
class CFailingIngestor : public TestDispatch<IIngestor> {
public:
    STDMETHOD(GetFinancialData)(int, CCOMContainer*, stConnectionParams*, CIQFeedData*, SHORT) override
    {
        return E_FAIL;
    }
    STDMETHOD(get_Version)(double*) override { return E_NOTIMPL; }
    STDMETHOD(get_dllFilePath)(BSTR*) override { return E_NOTIMPL; }
    STDMETHOD(get_IsMetaStockData)(LONG*) override { return E_NOTIMPL; }
    STDMETHOD(get_UsingAdjClose)(LONG*) override { return E_NOTIMPL; }
    STDMETHOD(put_ShowMessages)(LONG) override { return E_NOTIMPL; }
    STDMETHOD(put_ValidateData)(LONG) override { return E_NOTIMPL; }
};
