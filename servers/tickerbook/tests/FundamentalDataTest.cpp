#include "servers/tickerbook/FundamentalData.h"
#include "platform/core/tests/HangGuard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "foundation/analysis/tests/KeyStatisticsPage.h"
#include "foundation/files/tests/ArchiveBytes.h"
#include "foundation/files/tests/ByteWriter.h"
#include "foundation/net/tests/WebTestSupport.h"
#include "foundation/system/COMContainer.h"
#include "foundation/system/tests/EngineStubs.h"
#include "platform/core/Bstr.h"
#include "platform/core/Clock.h"
#include "servers/tickerbook/TickerbookModule.h"

namespace {

// An upper bound, not a delay: the waits end as soon as their condition holds, so its full length
// is spent only when a test fails.
constexpr auto kEventWait = qxtest::kHangGuard;

// The security data object of the container: its symbol and name, and quotes that can be held
// back until the test lets them go.
class FakeTickerbook : public enginestubs::StubTickerbook<CComObjectBase<ITickerbook>> {
public:
    STDMETHODIMP get_StockSymbol(BSTR* out) override
    {
        // The worker reads the symbol on its own thread while GetQuote may replace it, hence the
        // lock.
        std::lock_guard lk(mu);
        *out = SysAllocString(symbol.GetString());
        return S_OK;
    }
    STDMETHODIMP get_SecuritysName(BSTR* out) override
    {
        *out = SysAllocString("Alpha Incorporated");
        return S_OK;
    }
    STDMETHODIMP GetQuote(int provider, stConnectionParams*, TFinancialQuote* q) override
    {
        // A unique_lock because the wait below has to release mu; otherwise SetOpen could not get
        // in to open the gate.
        std::unique_lock lk(mu);
        // The call is recorded and announced before the gate. WaitForQuoteCalls can thus return
        // while the quote is still held back, which tells a test that the worker is inside
        // GetQuote.
        providers.push_back(provider);
        ++quoteCalls;
        cv.notify_all();
        cv.wait(lk, [&] { return open; });
        // The symbol changes after the update was accepted but before the quote returns, so a
        // comparison made afterwards meets another security.
        if (symbolDuringQuote) symbol = symbolDuringQuote;
        if (!quoteResult) return E_FAIL;
        q->Last = last;
        q->FundamentalsFlag = fundamentalsFlag;
        q->Beta = beta;
        // An unknown average with a known second one, for the test that expects 3000 in the stored
        // quote.
        q->AvgVolume = -1;
        q->AvgVolume2 = 3000;
        return S_OK;
    }

    // Closing must come before the update is started; a quote that has already passed the gate is
    // not called back.
    void SetOpen(bool value)
    {
        std::lock_guard lk(mu);
        open = value;
        cv.notify_all();
    }
    bool WaitForQuoteCalls(int n)
    {
        std::unique_lock lk(mu);
        return cv.wait_for(lk, kEventWait, [&] { return quoteCalls >= n; });
    }

    // Guards the fields GetQuote uses. Tests write most of them directly without it, so they do
    // that before starting an update.
    std::mutex mu;
    std::condition_variable cv;
    CString symbol = "ABC";
    const char* symbolDuringQuote = nullptr;
    bool open = true;
    bool quoteResult = true;
    float last = 25;
    int fundamentalsFlag = 0;
    float beta = 0;
    int quoteCalls = 0;
    std::vector<int> providers;
};

// A sink of DataRetrieved, called through IDispatch::Invoke.
class RecordingSink : public CComObjectBase<IDispatch> {
public:
    // A copy of what the tests compare, since the DISPPARAMS belong to the caller and last only
    // for the length of Invoke.
    struct Call {
        DISPID id;
        IID iid;
        LCID locale;
        WORD flags;
        UINT args;
        VARTYPE vt;
        int value;
    };

    STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params, VARIANT*,
                        EXCEPINFO*, UINT*) override
    {
        // A call without arguments is recorded as VT_EMPTY and -1, so rgvarg is not read when it
        // has no element.
        const Call call{id,
                        iid,
                        locale,
                        flags,
                        params->cArgs,
                        params->cArgs ? params->rgvarg[0].vt : VARTYPE(VT_EMPTY),
                        params->cArgs ? params->rgvarg[0].lVal : -1};
        // The callback runs before the call is recorded and outside the lock. Once WaitForCalls
        // returns, the callback of that event has finished and what it wrote can be read; the
        // callback itself may take its time without blocking Calls.
        if (onEvent) onEvent(call);
        std::lock_guard lk(mu);
        calls.push_back(call);
        cv.notify_all();
        return S_OK;
    }

    bool WaitForCalls(size_t n)
    {
        std::unique_lock lk(mu);
        return cv.wait_for(lk, kEventWait, [&] { return calls.size() >= n; });
    }
    std::vector<Call> Calls()
    {
        std::lock_guard lk(mu);
        return calls;
    }

    // Runs on the thread that fires the event. Tests set it before the update starts or while the
    // quote is held back, so it does not change under a running call.
    std::function<void(const Call&)> onEvent;

protected:
    // Advise asks the sink for the event interface. That is a dispinterface, called through
    // IDispatch, so the same pointer serves for both.
    void* QueryExtraInterface(REFIID iid) override
    {
        return iid == DIID__IFundamentalDataEvents ? static_cast<IDispatch*>(this) : nullptr;
    }

private:
    std::mutex mu;
    std::condition_variable cv;
    std::vector<Call> calls;
};

// Builds one data object per test, connected to the fake security data object through the
// container and to the sink through its connection point. The module's lock count at the start is
// the mark for noticing objects that outlive a test.
class FundamentalDataTest : public WebTest {
protected:
    void SetUp() override
    {
        WebTest::SetUp();
        // Retries follow each other without a pause in these tests. The wait function is static
        // and so shared by the whole process, which is why the former one is kept and put back.
        m_previousWait = CStockAnalysis::SetRetryWait([](DWORD) {});
        book = new FakeTickerbook;
        book->AddRef();
        container.m_pTickerbook = book;
        sink = new RecordingSink;
        sink->AddRef();
        // Taken just before the object is created, so that only what the test makes from here on
        // counts as left over.
        baseline = GetTickerbookModule().GetLockCount();
        ASSERT_EQ(CreateFundamentalData(&GetTickerbookModule(), nullptr, IID_IFundamentalData,
                                        reinterpret_cast<void**>(&data)),
                  S_OK);
        ComPtr<IConnectionPointContainer> points;
        ASSERT_EQ(data->QueryInterface(IID_IConnectionPointContainer, points.GetVoidAddressOf()), S_OK);
        ComPtr<IConnectionPoint> point;
        ASSERT_EQ(points->FindConnectionPoint(DIID__IFundamentalDataEvents, point.GetAddressOf()), S_OK);
        // The cookie is not kept: no test unadvises, and the connection lasts as long as the
        // object does.
        DWORD cookie = 0;
        ASSERT_EQ(point->Advise(sink, &cookie), S_OK);
    }
    void TearDown() override
    {
        // Tests that give their reference away set data to null, so it is not released twice.
        if (data) data->Release();
        // Must come before the sink is released and the retry wait restored, because a worker may
        // still be using both.
        WaitUntilFreed();
        sink->Release();
        CStockAnalysis::SetRetryWait(m_previousWait);
        WebTest::TearDown();
    }

    // The update's answer, with what it wrote to pSuccess.
    std::pair<HRESULT, int> Update(const char* symbol, LONG force = 0)
    {
        // Starts at -1, a value no test expects, so an update that left pSuccess unwritten shows
        // up.
        int success = -1;
        CComBSTR text(symbol);
        const HRESULT hr = data->UpdateData(text, &container, &proxy, force, &success);
        return {hr, success};
    }
    // Starts an update and waits for its event; the event's argument.
    int UpdateAndWait(LONG force = 0)
    {
        // The count before the start is also the index of this update's event, so events of
        // earlier updates in the same test are not mistaken for it.
        const size_t before = sink->Calls().size();
        EXPECT_EQ(Update("ABC", force), std::make_pair(S_OK, 1));
        EXPECT_TRUE(sink->WaitForCalls(before + 1));
        const auto calls = sink->Calls();
        // -1 stands for no event in time and differs from the event arguments 0 and 1.
        return calls.size() > before ? calls[before].value : -1;
    }
    // Every object of the module made by the test is gone; the last goes on the worker's thread.
    void WaitUntilFreed()
    {
        // The event fires while the worker still holds its reference, so the count may drop a
        // little later. It is polled up to the limit, and the check after the loop decides.
        const auto until = std::chrono::steady_clock::now() + kEventWait;
        while (GetTickerbookModule().GetLockCount() > baseline && std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
        EXPECT_EQ(GetTickerbookModule().GetLockCount(), baseline);
    }
    CStockAnalysis& Analysis()
    {
        CStockAnalysis* a = nullptr;
        EXPECT_EQ(data->get_AnalysisResults(&a), S_OK);
        return *a;
    }
    // Takes any of the getters for a double by member pointer. The -99 shows through if the getter
    // writes nothing.
    double Ratio(HRESULT (IFundamentalData::*get)(double*))
    {
        double v = -99;
        (data->*get)(&v);
        return v;
    }
    LONGLONG LastUpdate()
    {
        LONGLONG v = -99;
        data->get_LastUpdate(&v);
        return v;
    }

    CCOMContainer container;
    stConnectionParams proxy;
    FakeTickerbook* book = nullptr;
    RecordingSink* sink = nullptr;
    IFundamentalData* data = nullptr;
    LONG baseline = 0;
    CStockAnalysis::RetryWait m_previousWait;
};

// Availability follows the time of the last update: 0 means unavailable, and even -1 counts as
// available. ClearValues has to reset the time, both ratios and the analysis record together.
TEST_F(FundamentalDataTest, NewObjectAndPlainValues)
{
    LONG available = -1;
    data->get_IsAvailable(&available);
    EXPECT_EQ(available, 0);
    EXPECT_EQ(Ratio(&IFundamentalData::get_PERatio), 0.0);
    EXPECT_EQ(static_cast<CFundamentalData*>(data)->GetUpdateStatus(), 1);

    data->put_LastUpdate(-1);
    EXPECT_EQ(LastUpdate(), -1);
    data->get_IsAvailable(&available);
    EXPECT_EQ(available, 1);

    data->put_PERatio(12.5);
    data->put_CurrentToBookRatio(2.5);
    Analysis().MarketCap = 5;
    EXPECT_EQ(data->ClearValues(), S_OK);
    data->get_IsAvailable(&available);
    EXPECT_EQ(available, 0);
    EXPECT_EQ(Ratio(&IFundamentalData::get_PERatio), 0.0);
    EXPECT_EQ(Ratio(&IFundamentalData::get_CurrentToBookRatio), 0.0);
    EXPECT_EQ(Analysis().MarketCap, 0.0);

    // Late-bound: the 64-bit time crosses as VT_I8.
    data->put_LastUpdate(4102444800LL);
    VARIANT result;
    VariantInit(&result);
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    ASSERT_EQ(data->Invoke(DISPID_FUNDAMENTALDATA_LastUpdate, IID_NULL, 0, DISPATCH_PROPERTYGET, &none,
                           &result, nullptr, nullptr),
              S_OK);
    EXPECT_EQ(result.vt, VT_I8);
    // The value lies above 2147483647, so it would not survive a detour through a 32-bit integer.
    EXPECT_EQ(result.llVal, 4102444800LL);

    // Passing an outer object asks for aggregation, which the class refuses.
    IUnknown* inner = nullptr;
    EXPECT_EQ(CreateFundamentalData(nullptr, data, IID_IUnknown, reinterpret_cast<void**>(&inner)),
              CLASS_E_NOAGGREGATION);
}

// Each row fails one test and passes those before it. The forced rows show that force overrides
// neither a wrong symbol nor the offline state; only the last row, unforced, is stopped by the
// time of the last update.
TEST_F(FundamentalDataTest, RefusedUpdatesInTheOrderOfTheirTests)
{
    keystats::Portal portal;
    const __time64_t now = QxNow();
    const struct {
        const char* what;
        const char* symbol;
        DWORD offline;
        LONGLONG lastUpdate;
        LONG force;
        int success;
    } cases[] = {
        {"empty symbol", "", 0, 0, 0, eFDENotAvailable},
        {"symbol differing in case", "abc", 0, 0, 0, eFDENotAvailable},
        {"another symbol", "ABD", 0, 0, 1, eFDENotAvailable},
        {"offline", "ABC", 1, 0, 1, eFDENotAvailable},
        {"updated today", "ABC", 0, now, 0, eFDEAlreadyUpToDate},
    };
    for (const auto& c : cases) {
        SetOfflineValue(c.offline);
        data->put_LastUpdate(c.lastUpdate);
        EXPECT_EQ(Update(c.symbol, c.force), std::make_pair(S_FALSE, c.success)) << c.what;
    }
    // The last row left the offline value at 0, and force rules out the once-a-day test, so the
    // missing container alone decides here.
    int success = -1;
    EXPECT_EQ(data->UpdateData(CComBSTR("ABC"), nullptr, &proxy, 1, &success), S_FALSE);
    EXPECT_EQ(success, eFDEFailed);
    // A refusal comes before any work: no page request, no quote and no event.
    EXPECT_EQ(portal.Requests(), 0u);
    EXPECT_EQ(book->quoteCalls, 0);
    EXPECT_TRUE(sink->Calls().empty());
}

TEST_F(FundamentalDataTest, UpdateCommitsTheRecordAndTheRatios)
{
    keystats::Portal portal;
    EXPECT_EQ(UpdateAndWait(), 1);
    const auto call = sink->Calls().at(0);
    // The identifier, the null IID, the locale (0x400, the user's default) and the method flag are
    // what a late-bound sink receives, so they are part of the contract and are checked one by
    // one.
    EXPECT_EQ(call.id, 1);
    EXPECT_EQ(call.iid, IID_NULL);
    EXPECT_EQ(call.locale, 1024u);
    EXPECT_EQ(call.flags, DISPATCH_METHOD);
    EXPECT_EQ(call.args, 1u);
    EXPECT_EQ(call.vt, VT_I4);

    EXPECT_EQ(book->providers, std::vector<int>{1});
    // The quote's last price is 25. With a book value of 10.00 and earnings of 2.00 per share on
    // the page this gives 25 / 10 = 2.5 and 25 / 2 = 12.5.
    EXPECT_EQ(Ratio(&IFundamentalData::get_CurrentToBookRatio), 2.5);
    EXPECT_EQ(Ratio(&IFundamentalData::get_PERatio), 12.5);
    EXPECT_GE(LastUpdate(), QxNow() - 60);
    EXPECT_EQ(Analysis().Symbol, CString("ABC"));
    EXPECT_EQ(Analysis().CompanyName, CString("Alpha Inc"));
    EXPECT_EQ(Analysis().MarketCap, 1.5e9);
    EXPECT_EQ(Analysis().Beta, 1.25);
    EXPECT_EQ(+Analysis().Quote.AvgVolume, 3000) << "an unknown average volume takes the second one";
    EXPECT_EQ(static_cast<CFundamentalData*>(data)->GetUpdateStatus(), 1);

    // Once a day unless forced.
    EXPECT_EQ(Update("ABC"), std::make_pair(S_FALSE, int(eFDEAlreadyUpToDate)));
    EXPECT_EQ(UpdateAndWait(1), 1);
    // The refused update in between did not reach the page: two completed updates, two requests.
    EXPECT_EQ(portal.Requests(), 2u);
}

// The rows change one source at a time. Zero earnings give a price/earnings ratio of -1, while a
// zero book value gives 0. The page's beta wins over the feed's, which is used only if the page
// has none and the quote carries the fundamentals flag. A failed quote still lets the page's
// record be stored.
TEST_F(FundamentalDataTest, WhatTheQuoteAndThePageDecide)
{
    const struct {
        const char* what;
        std::string page;
        bool quoteResult;
        int fundamentalsFlag;
        double bookRatio, peRatio, beta;
        int betaValid;
    } cases[] = {
        {"earnings per share 0", keystats::PageWith(">2.00<", ">0.00<"), true, 0, 2.5, -1.0, 1.25, 1},
        {"book value 0", keystats::PageWith(">10.00<", ">0.00<"), true, 0, 0.0, 12.5, 1.25, 1},
        {"no beta on the page, the feed's", keystats::PageWith(">1.25<", ">NA<"), true, 1, 2.5, 12.5, 1.75,
         1},
        {"no beta anywhere", keystats::PageWith(">1.25<", ">NA<"), true, 0, 2.5, 12.5, 0, 0},
        {"failed quote keeps the ratios", keystats::Page(), false, 1, 7.0, 8.0, 1.25, 1},
    };
    for (const auto& c : cases) {
        keystats::Portal portal(c.page);
        // 7 and 8 come out of no successful row, so finding them afterwards proves that the ratios
        // were left alone.
        data->put_CurrentToBookRatio(7);
        data->put_PERatio(8);
        // Without this the second row would be refused as already updated today, since the updates
        // are not forced.
        data->put_LastUpdate(0);
        Analysis().MarketCap = 0;
        book->quoteResult = c.quoteResult;
        book->fundamentalsFlag = c.fundamentalsFlag;
        // Differs from the 1.25 on the page, so the result tells which source was used. Both are
        // exact in binary, which permits comparing a float with a double for equality.
        book->beta = 1.75f;
        EXPECT_EQ(UpdateAndWait(), 1) << c.what;
        EXPECT_EQ(Ratio(&IFundamentalData::get_CurrentToBookRatio), c.bookRatio) << c.what;
        EXPECT_EQ(Ratio(&IFundamentalData::get_PERatio), c.peRatio) << c.what;
        EXPECT_EQ(Analysis().Beta, c.beta) << c.what;
        EXPECT_EQ(Analysis().BetaValid, c.betaValid) << c.what;
        EXPECT_EQ(Analysis().MarketCap, 1.5e9) << c.what;
        EXPECT_GT(LastUpdate(), 0) << c.what;
    }
}

// The event still arrives, but with argument 0, and time, ratios and record stay as they were. The
// update status tells the two causes apart: it stays 1 when the security changed and becomes 0
// when the page had no statistics.
TEST_F(FundamentalDataTest, UpdatesThatStoreNothing)
{
    const struct {
        const char* what;
        std::string page;
        const char* symbolDuringQuote;
        int updateStatus;
    } cases[] = {
        {"the loaded security changed", keystats::Page(), "XYZ", 1},
        {"no key statistics", keystats::Page() + "There is no data", nullptr, 0},
    };
    for (const auto& c : cases) {
        keystats::Portal portal(c.page);
        // The first row leaves XYZ behind, which would make the next update be refused for its
        // symbol.
        book->symbol = "ABC";
        book->symbolDuringQuote = c.symbolDuringQuote;
        data->put_PERatio(8);
        EXPECT_EQ(UpdateAndWait(), 0) << c.what;
        EXPECT_EQ(LastUpdate(), 0) << c.what;
        EXPECT_EQ(Ratio(&IFundamentalData::get_PERatio), 8.0) << c.what;
        EXPECT_EQ(Analysis().MarketCap, 0.0) << c.what;
        EXPECT_EQ(static_cast<CFundamentalData*>(data)->GetUpdateStatus(), c.updateStatus) << c.what;
    }
}

TEST_F(FundamentalDataTest, WithoutASecurityDataObjectTheUpdateStoresWhatItRetrieved)
{
    // Nothing is loaded to compare the symbol with: the page alone decides.
    container.m_pTickerbook = nullptr;
    {
        keystats::Portal portal;
        EXPECT_EQ(UpdateAndWait(), 1);
        EXPECT_EQ(Analysis().MarketCap, 1.5e9);
        EXPECT_GT(LastUpdate(), 0);
        EXPECT_TRUE(book->providers.empty()) << "the security data object is not asked";
    }
    // Puts the object back to never updated, so the second unforced update is accepted and
    // anything it stored would be noticed.
    data->put_LastUpdate(0);
    Analysis().MarketCap = 0;
    keystats::Portal empty(keystats::Page() + "There is no data");
    EXPECT_EQ(UpdateAndWait(), 0);
    EXPECT_EQ(LastUpdate(), 0);
    EXPECT_EQ(Analysis().MarketCap, 0.0);
}

TEST_F(FundamentalDataTest, BusyUntilTheWorkerEndsAndFreeInsideTheEvent)
{
    keystats::Portal portal;
    // Closed before the start, so the worker is sure to stop inside GetQuote and the object stays
    // busy for the checks below.
    book->SetOpen(false);
    EXPECT_EQ(Update("ABC"), std::make_pair(S_OK, 1));
    ASSERT_TRUE(book->WaitForQuoteCalls(1));
    EXPECT_EQ(Update("ABC", 1), std::make_pair(S_FALSE, int(eFDEBusy)));
    // The busy test comes after the offline one.
    SetOfflineValue(1);
    // One day back, so the time alone would not refuse the update.
    data->put_LastUpdate(QxNow() - 86400);
    EXPECT_EQ(Update("ABC"), std::make_pair(S_FALSE, int(eFDENotAvailable)));
    SetOfflineValue(0);
    data->put_LastUpdate(0);

    // From inside the event a forced update starts the next worker.
    std::vector<std::pair<HRESULT, int>> fromEvent;
    sink->onEvent = [&](const RecordingSink::Call&) {
        // Only the first event starts another update; otherwise each event would start the next
        // without end. Force is needed because the first update has just been stored with today's
        // time.
        if (fromEvent.empty()) fromEvent.push_back(Update("ABC", 1));
    };
    book->SetOpen(true);
    // The second event belongs to the worker started inside the first, so the object must already
    // have stopped being busy when it fires its event.
    ASSERT_TRUE(sink->WaitForCalls(2));
    ASSERT_EQ(fromEvent.size(), 1u);
    EXPECT_EQ(fromEvent[0], std::make_pair(S_OK, 1));
    EXPECT_EQ(book->quoteCalls, 2);
}

TEST_F(FundamentalDataTest, ReleasedDuringAnUpdateLivesUntilTheEventIsFired)
{
    keystats::Portal portal;
    book->SetOpen(false);
    EXPECT_EQ(Update("ABC"), std::make_pair(S_OK, 1));
    ASSERT_TRUE(book->WaitForQuoteCalls(1));
    // The fixture's pointer is emptied so that TearDown does not release again. The raw pointer
    // stays usable only as long as the worker holds its own reference.
    IFundamentalData* const object = std::exchange(data, nullptr);
    object->Release(); // returns at once: the worker still holds the object
    EXPECT_GT(GetTickerbookModule().GetLockCount(), baseline);
    LONG availableInEvent = -1;
    // Set while the quote is held back, so the worker cannot be firing yet.
    sink->onEvent = [&](const RecordingSink::Call&) { object->get_IsAvailable(&availableInEvent); };
    book->SetOpen(true);
    ASSERT_TRUE(sink->WaitForCalls(1));
    // The results are stored before the event is fired: a client asking from inside it already
    // finds them available.
    EXPECT_EQ(availableInEvent, 1);
    WaitUntilFreed();
}

TEST_F(FundamentalDataTest, SinkReleasesTheObjectFromInsideTheEvent)
{
    keystats::Portal portal;
    IFundamentalData* const object = std::exchange(data, nullptr);
    // This gives up the client's only reference in the middle of the event. The worker's own
    // reference must carry the object until the call returns, and the wait at the end checks that
    // this one goes as well.
    sink->onEvent = [&](const RecordingSink::Call&) { object->Release(); };
    int success = -1;
    EXPECT_EQ(object->UpdateData(CComBSTR("ABC"), &container, &proxy, 0, &success), S_OK);
    ASSERT_TRUE(sink->WaitForCalls(1));
    WaitUntilFreed();
}

// ---- the section of the prediction file ----------------------------------------------------------

std::vector<BYTE> RecordBytes(CStockAnalysis& a)
{
    // The record writes itself here, so the section test below does not repeat the record's layout
    // and checks only what the section puts before it.
    return StoredBytes([&](CArchive& ar) { a.Serialize(ar); });
}

TEST_F(FundamentalDataTest, SectionStoresVersionFourBeforeTheRecord)
{
    data->put_CurrentToBookRatio(2.5);
    data->put_PERatio(12.5);
    data->put_LastUpdate(1700000000);
    Analysis().Symbol = "ABC";
    Analysis().MarketCap = 1.5e9;
    const auto bytes = StoredBytes([&](CArchive& ar) { EXPECT_EQ(data->Serialize(&ar), S_OK); });
    ByteWriter expected;
    // The order is the file format: version, the two ratios, the time, the update status (1 for a
    // new object), then three doubles and five integers of 0, and the record last.
    expected.I(4)
        .D(2.5)
        .D(12.5)
        .T(1700000000)
        .I(1)
        .D(0)
        .D(0)
        .D(0)
        .I(0)
        .I(0)
        .I(0)
        .I(0)
        .I(0)
        .Raw(RecordBytes(Analysis()));
    // Compared as hex text, so a failure shows which bytes differ.
    EXPECT_EQ(ToHex(bytes), ToHex(expected.Bytes()));

    IFundamentalData* other = nullptr;
    ASSERT_EQ(CreateFundamentalData(nullptr, nullptr, IID_IFundamentalData, reinterpret_cast<void**>(&other)),
              S_OK);
    LoadingArchive ar(bytes);
    EXPECT_EQ(other->Serialize(&*ar), S_OK);
    // Nothing left over means loading read exactly what storing wrote; one byte too few or too
    // many would shift whatever follows the section in a file.
    EXPECT_EQ(ar.Remaining(), 0u);
    LONGLONG last = 0;
    other->get_LastUpdate(&last);
    EXPECT_EQ(last, 1700000000);
    CStockAnalysis* loaded = nullptr;
    other->get_AnalysisResults(&loaded);
    EXPECT_EQ(loaded->MarketCap, 1.5e9);
    other->Release();
}

TEST_F(FundamentalDataTest, NewObjectStoredAndLoadedStaysUnavailable)
{
    const auto bytes = StoredBytes([&](CArchive& ar) { data->Serialize(&ar); });
    IFundamentalData* other = nullptr;
    ASSERT_EQ(CreateFundamentalData(nullptr, nullptr, IID_IFundamentalData, reinterpret_cast<void**>(&other)),
              S_OK);
    // Makes the second object available first, so the test passes only if loading really
    // overwrites the time with the stored 0.
    other->put_LastUpdate(55);
    LoadingArchive ar(bytes);
    other->Serialize(&*ar);
    LONG available = -1;
    other->get_IsAvailable(&available);
    EXPECT_EQ(available, 0);
    other->Release();
}

// Builds an older section by hand: the quote stands after the record instead of inside it, and
// loading has to move it into the record.
TEST_F(FundamentalDataTest, VersionThreeTakesTheQuoteAfterTheRecord)
{
    TFinancialQuote quote;
    quote.Symbol = CString("QQQ");
    quote.Last = 44;
    const auto quoteBytes = StoredBytes([&](CArchive& ar) { quote.Serialize(ar); });
    ByteWriter section;
    // The fields match those of version four. The 0 after the time is the update status checked
    // below, and the 9s stand where version four writes zeros.
    section.I(3).D(1.5).D(-1).T(1600000000).I(0).D(9).D(9).D(9).I(9).I(9).I(9).I(9).I(9);
    // A version-1 record: no symbol and no quote of its own.
    section.I(1).S("Old Co");
    // The numbers of doubles, times and integers have to fit a version-1 record exactly. One field
    // more or less and the quote would be read from the wrong place.
    for (int i = 0; i < 35; ++i)
        section.D(0);
    section.T(0).T(0).T(0);
    for (int i = 0; i < 22; ++i)
        section.I(0);
    section.Raw(quoteBytes);

    LoadingArchive ar(section);
    ASSERT_EQ(data->Serialize(&*ar), S_OK);
    EXPECT_EQ(ar.Remaining(), 0u);
    EXPECT_EQ(Ratio(&IFundamentalData::get_CurrentToBookRatio), 1.5);
    EXPECT_EQ(Ratio(&IFundamentalData::get_PERatio), -1.0);
    EXPECT_EQ(LastUpdate(), 1600000000);
    EXPECT_EQ(static_cast<CFundamentalData*>(data)->GetUpdateStatus(), 0);
    EXPECT_EQ(Analysis().CompanyName, CString("Old Co"));
    // The record brought no symbol, so the one from the quote is taken.
    EXPECT_EQ(Analysis().Symbol, CString("QQQ"));
    EXPECT_EQ(+Analysis().Quote.Last, 44.0f);
}

TEST_F(FundamentalDataTest, OtherSectionVersionsAreRefusedAndShortSectionsKeepWhatWasRead)
{
    for (int version : {2, 5}) {
        // The nearest versions outside 3 and 4. The 200 zero bytes provide data to read on, so the
        // exception comes from the version and not from the end of the archive.
        LoadingArchive ar(ByteWriter().I(version).Zeros(200));
        const auto e = CatchArchive([&] { data->Serialize(&*ar); });
        EXPECT_EQ(e.m_cause, CArchiveException::badSchema) << version;
        EXPECT_NE(e.m_strFileName.Find("CFundamentalData v3 thru v4"), -1) << e.m_strFileName.GetString();
    }
    // Ends right after the time, where the update status should follow. What was read up to there
    // is already in the object and stays, although Serialize throws.
    LoadingArchive ar(ByteWriter().I(4).D(3.25).D(4.5).T(1600000000));
    EXPECT_EQ(CatchArchive([&] { data->Serialize(&*ar); }).m_cause, CArchiveException::endOfFile);
    EXPECT_EQ(Ratio(&IFundamentalData::get_CurrentToBookRatio), 3.25);
    EXPECT_EQ(LastUpdate(), 1600000000);
    // The lock was let go on the way out: an update can commit.
    keystats::Portal portal;
    data->put_LastUpdate(0);
    EXPECT_EQ(UpdateAndWait(), 1);
}

} // namespace
