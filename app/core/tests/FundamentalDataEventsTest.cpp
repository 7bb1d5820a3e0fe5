// The main view's sink of the fundamental-data events: its connections, its dispatch by id, and
// the security data server's own fundamental data firing into it from its worker thread.
#include "app/core/FundamentalDataEvents.h"

#include <gtest/gtest.h>

#include <vector>

#include "foundation/analysis/tests/KeyStatisticsPage.h"
#include "foundation/net/tests/WebTestSupport.h"
#include "foundation/system/COMContainer.h"
#include "foundation/system/tests/EngineStubs.h"
#include "interfaces/TickerbookTypeLib.h"
#include "platform/core/Bstr.h"
#include "platform/core/ComConnectionPoint.h"
#include "platform/core/ComModule.h"
#include "platform/core/Messages.h"
#include "platform/core/Thread.h"
#include "platform/core/WinMessages.h"
#include "platform/core/tests/HangGuard.h"
#include "servers/tickerbook/FundamentalData.h"
#include "servers/tickerbook/TickerbookModule.h"

namespace {

// Records the event messages and the thread they were handled on.
class EventWindow : public CWnd {
public:
    EventWindow() { CreateEx(0, nullptr, "events", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr); }
    ~EventWindow() override
    {
        if (GetSafeHwnd()) DestroyWindow();
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == UM_FUNDAMENTALDATARETRIEVED) {
            successes.push_back(static_cast<LONG>(wParam));
            threads.push_back(QxCurrentThreadId());
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    bool WaitForEvents(size_t count)
    {
        return WaitServingSentMessages(
            [&] {
                PumpUntilIdle();
                return successes.size() >= count;
            },
            5, qxtest::kHangGuardMs);
    }
    std::vector<LONG> successes;
    std::vector<DWORD> threads;
};

// A source with the one connection point of the events.
class EventSource : public CComObjectBase<IConnectionPointContainer> {
public:
    STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints**) override { return E_NOTIMPL; }
    STDMETHODIMP FindConnectionPoint(REFIID iid, IConnectionPoint** out) override
    {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!offers || iid != DIID__IFundamentalDataEvents) return CONNECT_E_NOCONNECTION;
        *out = &point;
        point.AddRef();
        return S_OK;
    }
    bool offers = true;
    CConnectionPoint point{this, DIID__IFundamentalDataEvents};
};

class FundamentalDataEvents : public WebTest {};

} // namespace

TEST_F(FundamentalDataEvents, TheLastOfTwoConnectionsEndsTheConnection)
{
    auto* source = new EventSource;
    source->AddRef();
    EventWindow window;
    _IFundamentalDataEvents* sink = nullptr;
    ASSERT_EQ(_IFundamentalDataEvents::Create(&sink), S_OK);
    sink->AddRef();
    ASSERT_EQ(sink->Connect(source, &window), S_OK);
    ASSERT_EQ(sink->Connect(source, &window), S_OK);
    EXPECT_EQ(sink->GetExtraConnections(), 1);
    EXPECT_EQ(source->point.SinkCount(), 1u) << "one Advise for both";
    sink->Disconnect();
    EXPECT_TRUE(sink->IsConnected());
    EXPECT_EQ(source->point.SinkCount(), 1u);
    sink->Disconnect();
    EXPECT_FALSE(sink->IsConnected());
    EXPECT_EQ(source->point.SinkCount(), 0u);
    EXPECT_EQ(sink->Release(), 0u) << "the connections gave back what they took";
    EXPECT_EQ(source->Release(), 0u) << "the sink let go of its source";
}

TEST_F(FundamentalDataEvents, InvokeCallsTheEventByItsIdAndPostsItsFlag)
{
    auto* source = new EventSource;
    source->AddRef();
    EventWindow window;
    _IFundamentalDataEvents* sink = nullptr;
    ASSERT_EQ(_IFundamentalDataEvents::Create(&sink), S_OK);
    ASSERT_EQ(sink->Connect(source, &window), S_OK);
    VARIANT arg;
    VariantInit(&arg);
    arg.vt = VT_I4;
    arg.lVal = 0;
    DISPPARAMS params{&arg, nullptr, 1, 0};
    EXPECT_EQ(sink->Invoke(DISPID_FUNDAMENTALDATAEVENTS_DataRetrieved, IID_NULL, 0, DISPATCH_METHOD, &params,
                           nullptr, nullptr, nullptr),
              S_OK);
    EXPECT_EQ(sink->Invoke(7, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr),
              DISP_E_MEMBERNOTFOUND);
    ASSERT_TRUE(window.WaitForEvents(1));
    EXPECT_EQ(window.successes, std::vector<LONG>{0});
    // The sink's own answers of IDispatch.
    UINT count = 9;
    EXPECT_EQ(sink->GetTypeInfoCount(&count), E_NOTIMPL);
    void* other = reinterpret_cast<void*>(1);
    EXPECT_EQ(sink->QueryInterface(IID_IConnectionPointContainer, &other), E_NOINTERFACE);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(sink->QueryInterface(DIID__IFundamentalDataEvents, nullptr), E_POINTER);
    sink->Disconnect(); // the connection point held the last reference
    EXPECT_EQ(source->Release(), 0u);
}

TEST_F(FundamentalDataEvents, ASourceWithoutTheConnectionPointLeavesTheSinkUnconnected)
{
    auto* source = new EventSource;
    source->AddRef();
    source->offers = false;
    EventWindow window;
    _IFundamentalDataEvents* sink = nullptr;
    ASSERT_EQ(_IFundamentalDataEvents::Create(&sink), S_OK);
    sink->AddRef();
    EXPECT_EQ(sink->Connect(source, &window), CONNECT_E_NOCONNECTION);
    EXPECT_FALSE(sink->IsConnected());
    sink->Disconnect(); // nothing to end
    EXPECT_EQ(sink->Release(), 0u);
    EXPECT_EQ(source->Release(), 0u) << "a failed connection keeps no source";
    EXPECT_EQ(_IFundamentalDataEvents::Create(nullptr), E_POINTER);
}

namespace {

class QuotingBook : public enginestubs::StubTickerbook<CComObjectBase<ITickerbook>> {
public:
    STDMETHODIMP get_StockSymbol(BSTR* out) override { return *out = SysAllocString("ABC"), S_OK; }
    STDMETHODIMP get_SecuritysName(BSTR* out) override { return *out = SysAllocString("Alpha Inc"), S_OK; }
    STDMETHODIMP GetQuote(int, stConnectionParams*, TFinancialQuote* q) override
    {
        q->Last = 25;
        q->AvgVolume2 = 3000;
        return S_OK;
    }
};

} // namespace

TEST_F(FundamentalDataEvents, TheServersEventFromItsWorkerArrivesOnTheWindowThread)
{
    keystats::Portal portal;
    auto* book = new QuotingBook;
    book->AddRef(); // the container's reference
    CCOMContainer container;
    container.m_pTickerbook = book;
    IFundamentalData* data = nullptr;
    ASSERT_EQ(CreateFundamentalData(&GetTickerbookModule(), nullptr, IID_IFundamentalData,
                                    reinterpret_cast<void**>(&data)),
              S_OK);
    EventWindow window;
    _IFundamentalDataEvents* sink = nullptr;
    ASSERT_EQ(_IFundamentalDataEvents::Create(&sink), S_OK);
    sink->AddRef();
    ASSERT_EQ(sink->Connect(data, &window), S_OK);

    stConnectionParams proxy;
    int success = -1;
    const LONG baseline = GetTickerbookModule().GetLockCount();
    ASSERT_EQ(data->UpdateData(CComBSTR("ABC"), &container, &proxy, 1, &success), S_OK);
    ASSERT_TRUE(window.WaitForEvents(1));
    EXPECT_EQ(window.successes, std::vector<LONG>{1});
    EXPECT_EQ(window.threads, std::vector<DWORD>{QxCurrentThreadId()});
    sink->Disconnect();
    EXPECT_FALSE(sink->IsConnected());
    sink->Release(); // the server's worker may still hold it for a moment after the event
    data->Release();
    // The worker lets the object go after the event.
    EXPECT_TRUE(qxtest::WaitUntil([&] { return GetTickerbookModule().GetLockCount() < baseline; }));
}
