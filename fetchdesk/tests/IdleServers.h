// Idle stand-ins for the download servers that the list document makes as it is made, for the
// programs that make documents without downloading anything (the list file's fuzz target, the
// showcase): none of their members is called.
#pragma once

#include "fetchdesk/FetchdeskDoc.h"
#include "foundation/system/tests/EngineStubs.h"
#include "platform/core/ComModule.h"

namespace fdidle {

class IdleFetchlink : public enginestubs::StubFetchlink<CComObjectBase<IFetchlink>> {};

class IdleIngestor : public enginestubs::StubDispatch<CComObjectBase<IIngestor>> {
public:
    STDMETHODIMP GetFinancialData(int, CCOMContainer*, stConnectionParams*, CIQFeedData*, SHORT) override
    {
        return E_NOTIMPL;
    }
    STDMETHODIMP get_Version(double*) override { return E_NOTIMPL; }
    STDMETHODIMP get_dllFilePath(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP get_IsMetaStockData(LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP get_UsingAdjClose(LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP put_ShowMessages(LONG) override { return E_NOTIMPL; }
    STDMETHODIMP put_ValidateData(LONG) override { return E_NOTIMPL; }
};

inline void PutFactory(REFCLSID clsid, IClassFactory* factory)
{
    factory->AddRef();
    RegisterInprocFactory(clsid, factory);
    factory->Release();
}

// Puts both in the in-process factory table.
inline void InstallIdleServers()
{
    PutFactory(CLSID_Fetchlink, new CComClassFactoryT<IdleFetchlink>());
    PutFactory(CLSID_Ingestor, new CComClassFactoryT<IdleIngestor>());
}

inline void RemoveIdleServers()
{
    RevokeInprocFactory(CLSID_Fetchlink);
    RevokeInprocFactory(CLSID_Ingestor);
}

} // namespace fdidle
