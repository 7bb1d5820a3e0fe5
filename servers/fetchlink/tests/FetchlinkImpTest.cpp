/*
 * Checks the engine behind the interface: which provider serves a request, what Initialize makes
 * of an update record, and how downloads start, end and are refused. A request goes through
 * Initialize and then through RetrieveDataNow, which runs in the call, or RetrieveData, which runs
 * on a worker and reports to a window. A finished worker download uses up its initialization, so
 * the next one needs another Initialize. The engine comes from the fixture, except in one test
 * that puts its own on the stack.
 */
#include "servers/fetchlink/FetchlinkImp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/system/COMContainer.h"
#include "iqfeed/IQFeedData.h"
#include "platform/core/Bstr.h"
#include "servers/fetchlink/tests/FetchlinkTestSupport.h"

namespace {

using fltest::FetchlinkFixture;

// Adds nothing to the fixture; it gives the tests below their suite name.
class Fetchlink : public FetchlinkFixture {};

// A combo box that keeps the texts it is given.
class RecordingCombo : public CWnd {
public:
    // The engine fills the combo through window messages, so a real window has to exist to receive
    // them.
    RecordingCombo() { CreateMessageWindow("combo"); }
    ~RecordingCombo() override { DestroyWindow(); }
    std::vector<std::string> texts;
    int resets = 0;

protected:
    // Handles the two messages the tests look at and leaves the rest to CWnd. A reset clears the
    // texts but goes on counting, so several fillings of one combo can be told apart.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == CB_RESETCONTENT) {
            ++resets;
            texts.clear();
            return 0;
        }
        if (message == CB_ADDSTRING) {
            // lParam points to the sender's text, which need not live past this message, so it is
            // copied at once.
            texts.emplace_back(reinterpret_cast<const char*>(lParam));
            // Answers as a combo box does, with the index of the new entry: 0 for the first text.
            return static_cast<LRESULT>(texts.size() - 1);
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

TEST(ChooseHistoryProvider, FollowsTheSymbolTheRequestAndTheClient)
{
    // One set of arguments for ChooseHistoryProvider and the provider it must return; -1 means
    // that nobody can serve the request.
    struct Case {
        const char* symbol;
        BOOL intraday;
        int entries;
        BOOL running;
        float lastPrice;
        int provider;
    };
    // Pairs of rows that differ in one argument mark the limits. IBM with 3500 daily entries stays
    // with IQFeed and with 3501 goes to the portal; GOOGL with 3501 stays with IQFeed while the
    // client runs and changes to the portal when it does not.
    const Case cases[] = {
        // A symbol with an exchange suffix goes to the portal, whatever else holds.
        {"BMW.DE", FALSE, 100, TRUE, 50, PROVIDER_PORTAL_HISTORY},
        {"BMW.DE", TRUE, 100, TRUE, 50, PROVIDER_PORTAL_HISTORY},
        // Index, forex and composite forms stay with IQFeed while it runs.
        {"EUR.FXCM", FALSE, 100, TRUE, 1.1f, PROVIDER_IQFEED},
        {"EURUSD.COMP", FALSE, 100, TRUE, 1.1f, PROVIDER_IQFEED},
        {"VIX.XO", FALSE, 100, TRUE, 20, PROVIDER_IQFEED},
        {"II6A.Z", FALSE, 100, TRUE, 20, PROVIDER_IQFEED},
        // Long daily requests: two-decimal prices come from the portal.
        {"IBM", FALSE, 3500, TRUE, 150, PROVIDER_IQFEED},
        {"IBM", FALSE, 3501, TRUE, 150, PROVIDER_PORTAL_HISTORY},
        {"IBM", FALSE, 3501, TRUE, 0, PROVIDER_PORTAL_HISTORY}, // no quote yet counts as 1
        {"IBM", FALSE, 3501, TRUE, 0.5f, PROVIDER_IQFEED},      // four decimals below a dollar
        {"GOOGL", FALSE, 3501, TRUE, 150, PROVIDER_IQFEED},     // five letters: four decimals
        {"GOOGL", FALSE, 3501, FALSE, 150, PROVIDER_PORTAL_HISTORY},
        {"@ES#", FALSE, 3501, TRUE, 4000, PROVIDER_IQFEED}, // futures carry four decimals
        // Without a running client: daily goes to the portal, intraday cannot be served.
        {"IBM", FALSE, 100, FALSE, 150, PROVIDER_PORTAL_HISTORY},
        {"IBM", TRUE, 100, FALSE, 150, -1},
        {"IBM", TRUE, 100, TRUE, 150, PROVIDER_IQFEED},
        {"IBM", TRUE, 5000, TRUE, 150, PROVIDER_IQFEED},
        // Daily index history without an index suffix is the portal's.
        {"^DJI", FALSE, 100, TRUE, 30000, PROVIDER_PORTAL_HISTORY},
        {"^DJI", TRUE, 100, TRUE, 30000, PROVIDER_IQFEED},
        {"$SPX", FALSE, 100, TRUE, 4000, PROVIDER_PORTAL_HISTORY},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseHistoryProvider(c.symbol, c.intraday, c.entries, c.running, c.lastPrice), c.provider)
            << c.symbol << " intraday " << c.intraday << " entries " << c.entries << " running " << c.running;
}

TEST_F(Fetchlink, InitializeTakesTheUpdateRecordAndDerivesThePeriod)
{
    struct Case {
        LONGLONG intervalSeconds;
        int interval;
        int period;
    };
    // The interval is kept in minutes: 172800 seconds give 2880. The period is 0 up to one day, 1
    // from two to seven days and 2 at eight days, so 10080 minutes still give 1 and 11520 give 2.
    const Case cases[] = {
        {300, 5, 0},          {86400, 1440, 0},      {2 * 86400, 2880, 1},
        {3 * 86400, 4320, 1}, {7 * 86400, 10080, 1}, {8 * 86400, 11520, 2},
    };
    for (const Case& c : cases) {
        // Set even for intervals of several days, because a record without this flag gets interval
        // 0, as the second half of the test shows.
        m_params.m_bIntraday = 1;
        m_params.m_BarInterval = CTimeSpan(c.intervalSeconds);
        m_params.m_strSymbol = "IBM";
        ASSERT_TRUE(Engine().Initialize(nullptr, 100, PROVIDER_PORTAL_HISTORY, "x.csv", &m_params));
        EXPECT_EQ(Engine().GetInterval(), c.interval) << c.intervalSeconds;
        EXPECT_EQ(Engine().GetPeriod(), c.period) << c.intervalSeconds;
    }
    // A daily record has no interval and period 0.
    m_params.m_bIntraday = 0;
    // Three different dates, so that the request shows which field each of its ends was taken
    // from. No end time is set in this test.
    m_params.m_StartTime = CTime(fltest::Local(2024, 3, 1));
    m_params.m_LastDate = CTime(fltest::Local(2024, 2, 1));
    m_params.m_ExpectedTime = CTime(fltest::Local(2024, 4, 1));
    ASSERT_TRUE(Engine().Initialize(nullptr, 100, PROVIDER_DEFAULT, "x.csv", &m_params));
    // A copy, so the values checked here belong to this Initialize and not to a later one.
    const TFetchRequest r = Engine().GetRequest();
    EXPECT_EQ(r.m_nInterval, 0);
    EXPECT_EQ(r.m_nPeriod, 0);
    EXPECT_EQ(r.m_tStart, fltest::Local(2024, 3, 1));
    EXPECT_EQ(r.m_tEnd, fltest::Local(2024, 4, 1)) << "no end time: the expected next bar";
    EXPECT_EQ(r.m_strSymbol, "IBM");
    EXPECT_EQ(Engine().GetDataProvider(), PROVIDER_PORTAL_HISTORY) << "-1 is stored as 0";
    EXPECT_TRUE(Engine().IsInitialized());

    // An empty CTime stands for "not given"; the start then falls back to m_LastDate, 1 February.
    m_params.m_StartTime = CTime();
    ASSERT_TRUE(Engine().Initialize(nullptr, 100, PROVIDER_IQFEED, "x.csv", &m_params));
    EXPECT_EQ(Engine().GetRequest().m_tStart, fltest::Local(2024, 2, 1)) << "no start time: the last date";
    EXPECT_EQ(Engine().GetDataProvider(), PROVIDER_PORTAL_HISTORY) << "IQFeed without a client";
    EXPECT_FALSE(Engine().Initialize(nullptr, 100, 0, "x.csv", nullptr));
}

TEST_F(Fetchlink, AttachingAClientKeepsIQFeedUntilTheClientStops)
{
    // The test keeps its own reference until the last line, so the client outlives both attaching
    // and detaching.
    CIQFeedData* client = new CIQFeedData();
    EXPECT_TRUE(Engine().AttachDataProviderPtr(PROVIDER_PORTAL_QUOTE, client))
        << "other codes attach nothing";
    // Attaching under another provider code returns TRUE and yet leaves the engine without a
    // client, so the return value alone does not prove an attachment.
    EXPECT_FALSE(Engine().CheckDataProvider());
    EXPECT_TRUE(Engine().AttachDataProviderPtr(PROVIDER_IQFEED, client));
    Engine().SetDataProvider(PROVIDER_IQFEED);
    EXPECT_TRUE(Engine().CheckDataProvider());
    EXPECT_EQ(Engine().GetDataProvider(), PROVIDER_IQFEED);
    // SetDataProvider is not called again after this, so the change from IQFeed back to the portal
    // is made by the engine itself.
    EXPECT_TRUE(Engine().AttachDataProviderPtr(PROVIDER_IQFEED, nullptr)) << "null detaches";
    EXPECT_FALSE(Engine().CheckDataProvider());
    EXPECT_EQ(Engine().GetDataProvider(), PROVIDER_PORTAL_HISTORY);
    client->Release();
}

TEST_F(Fetchlink, DataProvidersAreListedByName)
{
    RecordingCombo combo;
    const std::vector<std::string> three = {" Yahoo Historical", " IQFeed", " Yahoo Intraday"};
    EXPECT_TRUE(Engine().GetDataProviders(3, &combo));
    EXPECT_EQ(combo.texts, three);
    // Asking for five gives the same three names, so the count is an upper limit. Filling the same
    // combo again also shows that old entries are removed first: three calls, three resets.
    EXPECT_TRUE(Engine().GetDataProviders(5, &combo));
    EXPECT_EQ(combo.texts, three);
    EXPECT_TRUE(Engine().GetDataProviders(1, &combo));
    EXPECT_EQ(combo.texts, std::vector<std::string>{" Yahoo Historical"});
    EXPECT_EQ(combo.resets, 3);
    EXPECT_FALSE(Engine().GetDataProviders(3, nullptr));
}

TEST_F(Fetchlink, ARefusedRequestRunsNothing)
{
    EXPECT_FALSE(Engine().RetrieveData()) << "not initialized";
    EXPECT_FALSE(Engine().RetrieveDataNow());

    // Intraday bars need a running IQFeed client: refused inline without a message.
    CRecordingWnd window;
    m_params.m_strSymbol = "IBM";
    m_params.m_bIntraday = 1;
    m_params.m_BarInterval = CTimeSpan(300);
    ASSERT_TRUE(Engine().Initialize(&window, 100, PROVIDER_IQFEED, DataFile("IBM~5.csv").c_str(), &m_params));
    // Set after Initialize, which stores a provider of its own. The rest of the request stays
    // valid, so the refusal is due to the code 7 alone.
    Engine().SetDataProvider(7);
    EXPECT_FALSE(Engine().RetrieveDataNow()) << "unknown provider code";
    Engine().SetDataProvider(PROVIDER_IQFEED);
    // The code is known this time, but no client is attached and the request is intraday, for
    // which there is no other provider.
    EXPECT_FALSE(Engine().RetrieveDataNow());
    // Lets pending messages arrive first; without this, an empty list would not prove that none
    // was sent.
    PumpUntilIdle();
    EXPECT_TRUE(window.Messages().empty());
    EXPECT_EQ(m_server.RequestCount(), 0u);
}

TEST_F(Fetchlink, TheWorkerAlwaysAnswersAndRefusesASecondStart)
{
    CRecordingWnd window;
    // The portal's answer waits until the test lets it go, so the first download is still running.
    qxtest::CannedAnswer slow = qxtest::Ok(fltest::PortalCsv(30, CTime(fltest::Local(2025, 1, 15))));
    // Cuts the answer into two pieces, the first 10 bytes and the rest. Each waits for a
    // ReleaseNextPiece, which is why that is called twice below.
    slow.trickle = {10, slow.body.size() - 10};
    m_server.AnswerPrefix("/table.csv?s=ibm&", slow);
    InitDaily("IBM", DataFile("IBM.csv"), 30, &window);
    ASSERT_TRUE(Engine().RetrieveData());
    // Has to come before the pieces are released: the first download is still held up by the
    // server, so the engine is sure to be busy.
    EXPECT_FALSE(Engine().RetrieveData()) << "one download at a time";
    m_server.ReleaseNextPiece();
    m_server.ReleaseNextPiece();
    ASSERT_TRUE(CRecordingWnd::WaitFor([&] { return !window.Messages(UM_FETCHDONE).empty(); }));
    // A wait of its own, because the window may hear of the end before the worker has left its
    // running state. IsInitialized is read after that.
    ASSERT_TRUE(CRecordingWnd::WaitFor([&] { return !Engine().IsRunning(); }));
    EXPECT_FALSE(Engine().IsInitialized()) << "a finished download needs a new Initialize";

    // A request the dispatcher refuses still tells an asynchronous caller.
    window.Clear();
    m_params.m_bIntraday = 1;
    ASSERT_TRUE(Engine().Initialize(&window, 100, PROVIDER_IQFEED, DataFile("IBM~5.csv").c_str(), &m_params));
    // Returns TRUE although the request cannot be served: the worker starts and the refusal comes
    // as UM_FETCHFAILED. The inline call above returns FALSE for such a request and sends nothing.
    ASSERT_TRUE(Engine().RetrieveData());
    ASSERT_TRUE(CRecordingWnd::WaitFor([&] { return !window.Messages(UM_FETCHFAILED).empty(); }));
    EXPECT_EQ(window.Messages(UM_FETCHFAILED)[0].wParam, 0u);
    // The worker must have ended before the window and the fixture it works with are destroyed.
    EXPECT_TRUE(CRecordingWnd::WaitFor([&] { return !Engine().IsRunning(); }));
}

TEST_F(Fetchlink, AnEngineWithoutSharedOwnershipDoesNotStartAWorker)
{
    // Lives on the stack and ends with the test, whatever a worker might still be doing. The start
    // is therefore refused, although Initialize has accepted the request.
    CFetchlinkImp engine(0);
    m_params.m_strSymbol = "IBM";
    ASSERT_TRUE(engine.Initialize(nullptr, 10, 0, DataFile("IBM.csv").c_str(), &m_params));
    EXPECT_FALSE(engine.RetrieveData());
}

} // namespace

namespace {

TEST_F(Fetchlink, MergeDataFilesNeedsTheContainersDataObject)
{
    const std::string existing = DataFile("IBM.csv");
    const std::string update = DataFile("new.csv");
    // The two files share 14 January with different closes, 2 and 20. The merge is expected to
    // keep the 13th, take the update's 20 for the 14th and append the 15th.
    fltest::WriteText(existing, "Date,Close\r\n2025-01-13,1\r\n2025-01-14,2\r\n");
    fltest::WriteText(update, "Date,Close\r\n2025-01-14,20\r\n2025-01-15,30\r\n");
    // Creating the data object needs COM on this thread. SUCCEEDED also accepts S_FALSE, the
    // answer when COM was already started here.
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    CCOMContainer container;
    // Two separate refusals: no container at all, and a container whose data object has not been
    // created yet.
    EXPECT_FALSE(Engine().MergeDataFiles(nullptr, update.c_str()));
    EXPECT_FALSE(Engine().MergeDataFiles(&container, update.c_str()));
    ASSERT_EQ(CoCreateInstance(CLSID_Data, nullptr, CLSCTX_ALL, IID_IData,
                               reinterpret_cast<void**>(&container.m_pData)),
              S_OK);
    CComBSTR path(existing.c_str()), symbol("IBM");
    // The data object is told the path of the existing file here. MergeDataFiles gets just the
    // update's path, so the target has to come from the container.
    ASSERT_EQ(container.m_pData->Initialize(10, 10, 0, FALSE, path, path, symbol), S_OK);
    EXPECT_TRUE(Engine().MergeDataFiles(&container, update.c_str()));
    EXPECT_EQ(fltest::ReadText(existing), "Date,Close\r\n2025-01-13,1\r\n2025-01-14,20\r\n2025-01-15,30\r\n");
    // The same update again: its newest day, the 15th, is now in the file, and a merge without a
    // newer bar returns FALSE.
    EXPECT_FALSE(Engine().MergeDataFiles(&container, update.c_str())) << "nothing new the second time";
    // Done by hand because the container itself lives to the end of the test, past CoUninitialize,
    // and the data object has to be released while COM is still up.
    container.ReleaseAll();
    CoUninitialize();
}

} // namespace
