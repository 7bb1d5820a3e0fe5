// Idle stand-ins for the download servers that the list document makes as it is made, for the
// programs that make documents without downloading anything (the list file's fuzz target, the
// showcase): none of their members is called; and a class that makes no object.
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

// A class that exists but never makes an object.
class FailingFactory : public CComObjectBase<IClassFactory> {
public:
    STDMETHODIMP CreateInstance(IUnknown*, REFIID, void** out) override
    {
        *out = nullptr;
        return E_FAIL;
    }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }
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

// Both in the table for a scope.
class ScopedIdleServers {
public:
    ScopedIdleServers() { InstallIdleServers(); }
    ~ScopedIdleServers() { RemoveIdleServers(); }
    ScopedIdleServers(const ScopedIdleServers&) = delete;
    ScopedIdleServers& operator=(const ScopedIdleServers&) = delete;
};

} // namespace fdidle
