// The instant configurations page over the rig's engines, with a retrieval server that answers
// every update from the in-process factory table and records what it was asked. A test may hold
// the answer back to catch the download worker inside it.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/net/FetchlinkUpdateParams.h"
#include "interfaces/IFetchlink.h"
#include "platform/core/ComModule.h"
#include "platform/core/tests/HangGuard.h"
#include "servers/zevaconfig/EditInstantConfigurations.h"
#include "servers/zevaconfig/ZEVAConfigResource.h"
#include "servers/zevaconfig/tests/ConfigTestRig.h"

namespace configrig {

// One mutex guards the record, the flags and the result, because the download worker calls in on
// its own thread while the test looks on.
class FakeFetchlink : public enginestubs::StubFetchlink<CComObjectBase<IFetchlink>> {
public:
    // The strings are copied out of the caller's record, so an entry stays valid after the worker
    // has dropped it.
    struct Update {
        std::string path, symbol;
        int intraday = 0;
        int runInline = 0;
        LONGLONG intervalSeconds = 0;
        bool linkedProvider = false;
    };
    STDMETHODIMP AutoUpdateDataFile(stFetchlinkUpdateParams* record) override
    {
        std::unique_lock lock(mutex);
        // linkedProvider tells whether the record's container refers back to this very object.
        updates.push_back({record->m_strDataFilePath.GetString(), record->m_strSymbol.GetString(),
                           record->m_bIntraday, record->m_bRunInline, record->m_BarInterval.GetTotalSeconds(),
                           record->m_COMContainer.m_pFetchlink == this});
        // Set before the wait, so that a test can learn of a worker that is being held. It is not
        // reset, so WaitInside returns at once after the first update.
        inside = true;
        changed.notify_all();
        // The wait gives up the mutex while it sleeps. Otherwise Answer could not get in to end
        // the hold.
        changed.wait(lock, [this] { return !holding; });
        record->m_nResult = result;
        return S_OK;
    }
    // Has to come before the download starts, since a worker that finds the flag clear passes
    // straight through.
    void Hold()
    {
        std::lock_guard lock(mutex);
        holding = true;
    }
    void Answer()
    {
        std::lock_guard lock(mutex);
        holding = false;
        changed.notify_all();
    }
    // False means that no worker arrived within the hang guard's time.
    bool WaitInside()
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, qxtest::kHangGuard, [this] { return inside; });
    }
    std::vector<Update> Updates()
    {
        std::lock_guard lock(mutex);
        return updates;
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Update> updates;
    bool holding = false;
    bool inside = false;
    int result = UPDATE_DONE;
};

class InstantConfigTest : public PageTestBase<CEditInstantConfigurations> {
protected:
    void SetUp() override
    {
        PageTestBase::SetUp();
        Fill("bgt");
        m_book->symbol = "SPY";
        m_book->dataFile = "/data/prices/SPY.csv";
        // Static because the class factory takes a plain function, which has no fixture to reach
        // the object through.
        s_fetchlink = new FakeFetchlink;
        s_fetchlink->AddRef();
        m_factory = new CComClassFactory(&CreateFetchlink);
        m_factory->AddRef();
        ASSERT_EQ(RegisterInprocFactory(CLSID_Fetchlink, m_factory), S_OK);
        AnswerBoxes(IDYES);
    }
    void TearDown() override
    {
        // A worker still held would keep the count above zero and the wait below would run out, so
        // the answer is released first. The factory and the fake go last, once no download can use
        // them.
        s_fetchlink->Answer();
        EXPECT_TRUE(qxtest::WaitUntil([] { return CEditInstantConfigurations::RunningDownloads() == 0; }));
        PageTestBase::TearDown();
        RevokeInprocFactory(CLSID_Fetchlink);
        m_factory->Release();
        s_fetchlink->Release();
        s_fetchlink = nullptr;
    }
    static HRESULT CreateFetchlink(CComServerModule*, IUnknown*, REFIID iid, void** out)
    {
        // QueryInterface adds the reference the caller will release, so each creation hands out
        // the same recorded object.
        return s_fetchlink->QueryInterface(iid, out);
    }
    // The page on a processor of 3000 MHz.
    CEditInstantConfigurations* Make()
    {
        PageTestBase::Make();
        m_page->m_dCpuMHz = 3000;
        return m_page.get();
    }
    // The user's three choices, as the radio buttons give them.
    void Choose(UINT speed, UINT investor, UINT risk)
    {
        for (UINT id : {speed, investor, risk})
            Pick(id);
    }
    bool WaitForDownloads()
    {
        return qxtest::WaitUntil([] { return CEditInstantConfigurations::RunningDownloads() == 0; });
    }

    static inline FakeFetchlink* s_fetchlink = nullptr;
    CComClassFactory* m_factory = nullptr;
};

} // namespace configrig
