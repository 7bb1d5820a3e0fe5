// A retrieval server served in process for one test: it records what the loader asked and writes
// the file it was told to.
#pragma once

#include <string>

#include "foundation/net/FetchlinkUpdateParams.h"
#include "foundation/system/tests/EngineStubs.h"
#include "interfaces/IFetchlink.h"
#include "platform/core/ComModule.h"
#include "platform/core/ComPtr.h"
#include "platform/core/tests/ComTestSupport.h"
#include "platform/core/tests/FileTestSupport.h"

namespace loadertest {

// What the fake retrieval server was asked and what it answers.
struct FetchlinkScript {
    HRESULT createResult = S_OK; // the first creation's failure, S_OK to create at once
    int creations = 0;
    HRESULT updateResult = S_OK;
    int updateOutcome = UPDATE_DONE;
    std::string fileText; // written at the record's path when not empty
    int attachCalls = 0;
    SHORT attachedProvider = -1;
    CIQFeedData* attachedPtr = reinterpret_cast<CIQFeedData*>(1);
    int updateCalls = 0;
    stFetchlinkUpdateParams seen; // copies of the record's fields at the call
    stFetchlinkUpdateParams* seenRecord = nullptr;
};

inline FetchlinkScript* g_fetchlink = nullptr;

class CFakeFetchlink : public enginestubs::StubFetchlink<CComObjectBase<IFetchlink>> {
public:
    STDMETHODIMP AttachDataProviderPtr(SHORT provider, CIQFeedData* ptr) override
    {
        ++g_fetchlink->attachCalls;
        g_fetchlink->attachedProvider = provider;
        g_fetchlink->attachedPtr = ptr;
        return S_OK;
    }
    STDMETHODIMP AutoUpdateDataFile(stFetchlinkUpdateParams* p) override
    {
        FetchlinkScript& s = *g_fetchlink;
        ++s.updateCalls;
        s.seenRecord = p;
        s.seen.m_bRunInline = p->m_bRunInline;
        s.seen.m_strDataFilePath = p->m_strDataFilePath;
        s.seen.m_strSymbol = p->m_strSymbol;
        s.seen.m_BarInterval = p->m_BarInterval;
        s.seen.m_bIntraday = p->m_bIntraday;
        s.seen.m_pConnectionParams = p->m_pConnectionParams;
        if (!s.fileText.empty()) qxtest::WriteBytes(static_cast<LPCSTR>(p->m_strDataFilePath), s.fileText);
        p->m_nResult = s.updateOutcome;
        return s.updateResult;
    }
};

inline HRESULT CreateFakeFetchlink(CComServerModule* module, IUnknown* outer, REFIID iid, void** out)
{
    if (g_fetchlink->creations++ == 0 && FAILED(g_fetchlink->createResult)) {
        *out = nullptr;
        return g_fetchlink->createResult;
    }
    return CreateComObject<CFakeFetchlink>(module, outer, iid, out);
}

// Serves Fetchlink in process for one test.
class FakeFetchlink {
public:
    FakeFetchlink()
    {
        g_fetchlink = &script;
        ComPtr<IClassFactory> factory(new CComClassFactory(&CreateFakeFetchlink));
        EXPECT_EQ(RegisterInprocFactory(CLSID_Fetchlink, factory.Get()), S_OK);
    }
    ~FakeFetchlink()
    {
        RevokeInprocFactory(CLSID_Fetchlink);
        g_fetchlink = nullptr;
    }
    FetchlinkScript script;

private:
    comtest::ComScope m_com;
};

} // namespace loadertest
