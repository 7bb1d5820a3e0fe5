// A Tickerbook in a test: real Data and Ingestor objects and a recording network data set in
// the in-process factory table, a program manager whose main view is a recording window, and
// price files written into a temporary data folder.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "foundation/market/NewsArticle.h"
#include "foundation/market/SpecialSymbols.h"
#include "foundation/market/TLevelIIQuote.h"
#include "foundation/programs/BaseProgMgr.h"
#include "foundation/system/COMContainer.h"
#include "foundation/system/MessageBoxAsync.h"
#include "foundation/system/RegistryAccess.h"
#include "foundation/system/tests/EngineStubs.h"
#include "foundation/system/tests/RecordingWnd.h"
#include "foundation/trading/TTupleInfo.h"
#include "platform/core/Bstr.h"
#include "platform/core/ComModule.h"
#include "platform/core/DesktopEntry.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/Time.h"
#include "platform/core/tests/ComTestSupport.h"
#include "servers/ingestor/Data.h"
#include "servers/ingestor/Ingestor.h"
#include "servers/tickerbook/Tickerbook.h"
#include "servers/tickerbook/TickerbookImp.h"
#include "servers/tickerbook/TickerbookModule.h"

namespace tbtest {

// The network data set's side of the calls, recorded.
class FakeSynaptorData : public enginestubs::StubSynaptorData<CComObjectBase<ISynaptorData>> {
public:
    // The book creates its data set itself through the factory table, so a test has no other hold
    // on the instance than this note of the newest one.
    FakeSynaptorData() { Last() = this; }
    ~FakeSynaptorData() override
    {
        // Cleared only if no newer instance has taken the place, so destroying an older data set
        // does not lose the current one.
        if (Last() == this) Last() = nullptr;
    }
    // Returns a reference so that the constructor and destructor can assign through it. The
    // pointer owns nothing and is null while no instance has been noted.
    static FakeSynaptorData*& Last()
    {
        static FakeSynaptorData* last = nullptr;
        return last;
    }

    STDMETHODIMP SetDataType(int type) override
    {
        dataType = type;
        return S_OK;
    }
    STDMETHODIMP put_IndicatorSet(int type, void* set) override
    {
        // Types other than 0 and 1 are accepted and leave no trace.
        if (type == 0) inputSet = set;
        if (type == 1) outputSet = set;
        return S_OK;
    }
    STDMETHODIMP put_Lock(int code) override
    {
        // Codes are kept in call order, so a test can check that each 1 is followed by its 0.
        locks.push_back(code);
        return S_OK;
    }
    STDMETHODIMP InitializeData(CCOMContainer* container) override
    {
        ++initializations;
        // Asks the book in the container for its count while the call is running. That captures
        // what a real data set would see at this moment, not what the book holds later.
        if (container && container->m_pTickerbook) container->m_pTickerbook->get_Entries(&entriesSeen);
        return S_OK;
    }
    STDMETHODIMP put_TrainingEntries(int n) override
    {
        trainingEntries = n;
        return S_OK;
    }
    STDMETHODIMP put_OutputScaler(int position, const void* scaler) override
    {
        // The index is checked against the five slots, and an outside position is ignored with
        // success. Only the address is kept, so the scaler must still exist if a test reads
        // through it.
        if (position >= 0 && position < 5) scalers[position] = scaler;
        return S_OK;
    }
    STDMETHODIMP put_InputScaleRange(const void* p) override
    {
        // The pointer is read at once with the element type set by SetDataType, so that call has
        // to come first. A float read as a double would take eight bytes where four were given.
        inputScaleRange = ScaleRange(p);
        return S_OK;
    }
    STDMETHODIMP put_OutputScaleRange(const void* p) override
    {
        outputScaleRange = ScaleRange(p);
        return S_OK;
    }
    STDMETHODIMP put_DataFileLoc(BSTR path) override
    {
        // A null path is stored as an empty string, since a std::string cannot be built from a
        // null pointer.
        dataFileLoc = path ? path : "";
        return S_OK;
    }
    STDMETHODIMP put_ScalingMethod(int method) override
    {
        scalingMethod = method;
        return S_OK;
    }
    STDMETHODIMP SetTo(CCOMContainer*) override
    {
        ++copies;
        return S_OK;
    }

    // A scale range in the element type of the data set's type.
    float ScaleRange(const void* p) const
    {
        return dataType == DATA_TYPE_DOUBLE ? static_cast<float>(*static_cast<const double*>(p))
                                            : *static_cast<const float*>(p);
    }

    int dataType = 0;
    void* inputSet = nullptr;
    void* outputSet = nullptr;
    std::vector<int> locks;
    int initializations = 0;
    // The -1 here and in trainingEntries means that the call has not come, which a count of 0
    // could not tell apart.
    int entriesSeen = -1;
    int trainingEntries = -1;
    const void* scalers[5] = {};
    float inputScaleRange = 0, outputScaleRange = 0;
    std::string dataFileLoc;
    int scalingMethod = -1;
    int copies = 0;
};

// Weekday bars ending on `last` (a local date), oldest first.
struct Bar {
    CTime date;
    double open, high, low, close, volume;
};

// Walks back from the last date and turns the list round at the end. For three bars ending on
// Monday 6 January 2020 it collects the 6th, the 3rd and the 2nd, and returns them from the 2nd
// on. A count of zero or less gives an empty list.
inline std::vector<Bar> WeekdayBars(int count, CTime last, bool wave = true)
{
    std::vector<Bar> bars;
    CTime day = last;
    while (static_cast<int>(bars.size()) < count) {
        const int weekday = day.GetDayOfWeek();
        // GetDayOfWeek counts from Sunday as 1, so 1 and 7 are the weekend. Holidays are not left
        // out.
        if (weekday != 1 && weekday != 7) {
            // The bar's position counted from the oldest as 1. The newest bar is collected first
            // and gets the full count, so with three bars the volumes run 1001, 1002, 1003 in the
            // returned order.
            const double i = static_cast<double>(count - static_cast<int>(bars.size()));
            // The wave swings by 10 around 100 on a slow rise of 0.02 a bar, which adds 20 over
            // 1000 bars. Without it each close is 100.
            const double close = wave ? 100 + 10 * std::sin(i * 0.07) + 0.02 * i : 100;
            // Open and low are set below the close and the high above it, so each bar is
            // consistent in itself.
            bars.push_back({day, close - 0.5, close + 1, close - 1, close, 1000 + i});
        }
        day -= CTimeSpan(1, 0, 0, 0);
    }
    return std::vector<Bar>(bars.rbegin(), bars.rend());
}

inline void WritePriceFile(const std::string& path, const std::vector<Bar>& bars, bool withVolume = true)
{
    // Binary mode keeps the written line ends exactly as \r\n on every platform.
    std::ofstream out(path, std::ios::binary);
    out << (withVolume ? "Date,Open,High,Low,Close,Volume\r\n" : "Date,Open,High,Low,Close\r\n");
    char line[200];
    for (const Bar& b : bars) {
        // Held in a local so that the text passed to snprintf stays valid during the call.
        const CString date = b.date.Format("%Y-%m-%d");
        if (withVolume)
            std::snprintf(line, sizeof(line), "%s,%.4f,%.4f,%.4f,%.4f,%.0f\r\n", date.GetString(), b.open,
                          b.high, b.low, b.close, b.volume);
        else
            std::snprintf(line, sizeof(line), "%s,%.4f,%.4f,%.4f,%.4f\r\n", date.GetString(), b.open, b.high,
                          b.low, b.close);
        out << line;
    }
}

// Builds the surroundings a Tickerbook expects and takes them down in a fixed order. Tests create
// the object themselves, since some must change the settings or factories first.
class TickerbookFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before any object is created, so that whatever looks up the data folder finds the
        // temporary one.
        setenv("QX_DATA_DIR", m_dataDir.Path().c_str(), 1);
        ResetSpecialSymbolsForTesting();
        Register(CLSID_Data, new CComClassFactoryT<CData>());
        Register(CLSID_Ingestor, new CComClassFactoryT<CIngestor>());
        Register(CLSID_SynaptorData, new CComClassFactoryT<FakeSynaptorData>());
        // Only this factory is tied to the Tickerbook module, whose lock count a test compares
        // around a failed creation.
        Register(CLSID_Tickerbook, new CComClassFactory(&CreateTickerbook, &GetTickerbookModule()));
        m_manager = std::make_unique<CBaseProgMgr>("Software\\Quarvex Tech\\ZEVA\\", 30);
        m_view.SetHandler([this](UINT message, WPARAM w, LPARAM l) { return OnMainView(message, w, l); });
        m_manager->SetMainView(&m_view);
    }
    void TearDown() override
    {
        // Boxes still on their way reach the main view through the program manager.
        EXPECT_TRUE(CRecordingWnd::WaitFor([] { return GetPendingMessageBoxCount() == 0; }));
        // The book goes before the manager, because it was attached to it by a plain pointer.
        // Messages left in the queue are then pumped while the view and its handler still exist.
        m_book.reset();
        m_manager.reset();
        PumpUntilIdle();
        for (const CLSID* clsid : {&CLSID_Data, &CLSID_Ingestor, &CLSID_SynaptorData, &CLSID_Tickerbook})
            RevokeInprocFactory(*clsid);
        ResetSpecialSymbolsForTesting();
        unsetenv("QX_DATA_DIR");
    }

    void Register(REFCLSID clsid, IClassFactory* factory)
    {
        // This reference holds the factory during the registration; after the Release below, the
        // table's own reference keeps it.
        factory->AddRef();
        ASSERT_EQ(RegisterInprocFactory(clsid, factory), S_OK);
        factory->Release();
    }

    // A new Tickerbook with the program manager attached.
    ITickerbook* Create(bool attach = true)
    {
        ITickerbook* book = nullptr;
        EXPECT_EQ(CoCreateInstance(CLSID_Tickerbook, nullptr, CLSCTX_ALL, IID_ITickerbook,
                                   reinterpret_cast<void**>(&book)),
                  S_OK);
        // m_book takes over the creation reference, so the returned pointer is borrowed and must
        // not be released by the caller. A second Create releases the object before it.
        m_book.reset(book);
        // Read straight after the creation, before another object's data set can take the place of
        // the newest.
        m_synaptorData = FakeSynaptorData::Last();
        if (book && attach) book->AttachProgramManager(m_manager.get());
        return book;
    }
    TTickerbookImp& Imp()
    {
        // Needs a book in m_book; the returned reference is good only as long as that book lives.
        void* base = nullptr;
        m_book->GetBaseClassPtr(&base);
        return *static_cast<TTickerbookImp*>(base);
    }
    std::string PriceFile(const std::string& name, int count, CTime last = CTime(2020, 1, 3, 0, 0, 0),
                          bool withVolume = true)
    {
        // A name used before in the same test is overwritten with the new bars.
        const std::string path = m_dataDir.File(name);
        WritePriceFile(path, WeekdayBars(count, last), withVolume);
        return path;
    }
    int Load(const std::string& path, int requested = 750)
    {
        m_book->put_DataFileLoc(CComBSTR(path.c_str()));
        m_book->put_RequestedEntries(requested);
        // Starts at -1 so that a code which was never written is not mistaken for an answer.
        int code = -1;
        EXPECT_EQ(m_book->LoadData(DATA_TYPE_FLOAT, nullptr, &code), S_OK);
        return code;
    }
    int GetInt(HRESULT (ITickerbook::*get)(int*))
    {
        // An unlikely start value makes a getter that writes nothing fail the comparison, where 0
        // could pass by chance.
        int v = -12345;
        (m_book.get()->*get)(&v);
        return v;
    }
    std::vector<RecordedMessage> Loaded() { return Posted(UM_DATALOADED); }
    std::vector<RecordedMessage> Posted(UINT message)
    {
        // Posted messages wait in the queue and reach the view only when pumped, so the record
        // would be incomplete without this.
        PumpUntilIdle();
        return m_view.Messages(message);
    }

    // The main view's answers: busy when asked to, the messages it was asked to show.
    LRESULT OnMainView(UINT message, WPARAM w, LPARAM l)
    {
        if (message == UM_DATARELOADQUERY) {
            // Once: a handler that loads again must not meet itself.
            auto once = std::move(m_onReloadQuery);
            // A moved-from std::function is left in an unspecified state, so it is emptied
            // explicitly before the hook can cause another query.
            m_onReloadQuery = nullptr;
            if (once) once();
            return m_busy ? static_cast<LRESULT>(UM_ANSWER_BUSY) : 0;
        }
        if (message == UM_SHOWMESSAGEONCE) {
            std::lock_guard lk(m_shownLock);
            // Copied into a string at once, so the list does not depend on how long the sender
            // keeps its text.
            m_shown.emplace_back(reinterpret_cast<const char*>(w));
        }
        if (message == UM_QUERYSTATE && w == 1) *reinterpret_cast<int*>(l) = 0;
        return 0;
    }
    std::vector<std::string> Shown()
    {
        // Returns a copy made under the lock, so a caller can index it while further messages
        // arrive. It does not pump, which is why tests poll it through WaitFor.
        std::lock_guard lk(m_shownLock);
        return m_shown;
    }

    struct Releaser {
        // A COM object is given up with Release; the default deleter would destroy it while others
        // still hold references.
        void operator()(ITickerbook* p) const
        {
            if (p) p->Release();
        }
    };

    comtest::TempRegistry m_registry;
    // Members are destroyed in reverse order, so the COM scope outlasts the view, the manager and
    // the book declared after it.
    comtest::ComScope m_com;
    comtest::TempDir m_dataDir;
    ScopedMessageBoxRecorder m_boxes;
    CRecordingWnd m_view;
    std::unique_ptr<CBaseProgMgr> m_manager;
    std::unique_ptr<ITickerbook, Releaser> m_book;
    // Borrowed from the book, which keeps the data set alive; not to be used once that book has
    // been released.
    FakeSynaptorData* m_synaptorData = nullptr;
    bool m_busy = false;
    std::function<void()> m_onReloadQuery;
    std::mutex m_shownLock;
    std::vector<std::string> m_shown;
};

// The IQFeed program is the stand-in that only notes its arguments in argsFile; the fake program's
// ports are in the settings.
inline void UseIQConnectStandin(const std::string& argsFile)
{
    CRegKeyExt(HKEY_CURRENT_USER)
        .WriteString(
            "Software\\Quarvex Tech\\Globals\\", "IQFeedClientCommand",
            QuoteExecLine({"/usr/bin/python3", ZEVA_SOURCE_DIR "/iqfeed/testing/iqconnect_standin.py",
                           argsFile.c_str()}),
            TRUE);
}

// A Tickerbook whose main view copies what it is lent, as the program's does, and notes whether
// a quote record was still lent to it while it was handled.
class TickerbookStreamFixture : public TickerbookFixture {
protected:
    void SetUp() override
    {
        TickerbookFixture::SetUp();
        // Stops the setup when creation fails, because the lines below go through m_book.
        ASSERT_NE(Create(), nullptr);
        // Shared ownership of both stores is taken now, so they can still be asked about a record
        // after the book is gone.
        m_quoteStore = Imp().QuoteStore;
        m_level1Records = Imp().Level1Queue.Records;
        // Replaces the handler set by the base class, so it has to pass each message on to
        // OnMainView to keep the busy answer, the hook and the shown texts working.
        m_view.SetHandler([this](UINT message, WPARAM w, LPARAM l) {
            {
                // The lock covers only the copying. It is released before OnMainView, which may
                // run a hook that brings further messages to this handler.
                std::lock_guard lk(m_copiesLock);
                if (message == UM_LEVEL1QUOTE) {
                    const auto* q = reinterpret_cast<const TFinancialQuote*>(w);
                    // Copied by value because the record is only lent; the address is kept beside
                    // it for comparison, not for reading later.
                    m_quotes.push_back(*q);
                    m_quoteAddresses.push_back(q);
                    m_lentWhileHandled.push_back(IsLentRecord(q));
                }
                if (message == UM_LEVEL2QUOTE) m_depth.push_back(*reinterpret_cast<const TLevelIIQuote*>(w));
                if (message == UM_NEWSITEM) m_news.push_back(*reinterpret_cast<const CNewsArticle*>(w));
                // A request may come without a text, and the null is then noted as (none) so that
                // it still counts as an entry.
                if (message == UM_QUEUEVIEWREQUEST)
                    m_requests.emplace_back(w ? reinterpret_cast<const CString*>(w)->GetString() : "(none)");
            }
            return OnMainView(message, w, l);
        });
    }
    void TearDown() override
    {
        // The provider is logged out while the book and the manager still exist. The check on
        // m_book covers a setup that stopped at the failed creation.
        if (m_book) Imp().LogoutDataProvider(kIQFeedProvider, FALSE);
        TickerbookFixture::TearDown();
    }
    // Asked of the stores themselves: messages still queued when the object has gone are served
    // with records that outlive it.
    bool IsLentRecord(const TFinancialQuote* q)
    {
        // An address is looked up slot by slot in both stores. One that belongs to neither counts
        // as not lent, and a missing store is passed over.
        const CLentSlots* stores[] = {m_quoteStore.get(), m_level1Records.get()};
        for (const CLentSlots* store : stores)
            for (int i = 0; store && i < store->GetCount(); ++i)
                if (store->RecordAddress(i) == q) return store->IsLent(i);
        return false;
    }
    std::vector<TFinancialQuote> Quotes()
    {
        PumpUntilIdle();
        std::lock_guard lk(m_copiesLock);
        return m_quotes;
    }
    // Logs in against the fake program; false when the login did not come up.
    bool LogIn()
    {
        int result = -1;
        // Success needs both S_OK and a result of 0, as the call reports the login's outcome
        // separately from its own.
        if (m_book->LoginDataProvider(kIQFeedProvider, nullptr, nullptr, 0, &result) != S_OK || result != 0)
            return false;
        // The connection comes up after the login call has returned, so its state is polled until
        // it shows or the wait runs out.
        return CRecordingWnd::WaitFor([&] { return Imp().IsProviderConnected(kIQFeedProvider) != FALSE; });
    }
    static std::string SymbolOf(const TFinancialQuote& q) { return std::string(q.Symbol.GetString()); }

    std::shared_ptr<TLentRecords<TFinancialQuote>> m_quoteStore;
    std::shared_ptr<CLentSlots> m_level1Records;
    std::mutex m_copiesLock;
    std::vector<TFinancialQuote> m_quotes;
    std::vector<const TFinancialQuote*> m_quoteAddresses;
    std::vector<bool> m_lentWhileHandled;
    std::vector<TLevelIIQuote> m_depth;
    std::vector<CNewsArticle> m_news;
    std::vector<std::string> m_requests;
};

} // namespace tbtest
