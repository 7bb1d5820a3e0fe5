/*
 * Drives the main view by sending messages to its window and checks the answers, the changed state
 * and what reaches other windows. The fixture builds an application from its own program manager,
 * engines and portfolio; Open then puts a document and the view into a real main frame, and Send
 * delivers a message directly. Recording windows registered with the program manager show what the
 * view passes on, either during the send or later from the message queue. A silent local server
 * keeps a clock keeper at work for the closing test. A test calls Open before Send, and TearDown
 * takes the pieces apart in a fixed order because the application holds bare pointers to fixture
 * members.
 */
#include "app/core/ZEVAView.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/core/MainFrame.h"
#include "app/core/MainFrameResource.h"
#include "app/core/MainViewHandle.h"
#include "app/core/ZEVAApp.h"
#include "app/core/ZEVADoc.h"
#include "app/core/tests/TrainingEngineFakes.h"
#include "app/core/tests/ViewServerFakes.h"
#include "foundation/net/tests/WebTestSupport.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/COMContainer.h"
#include "foundation/system/tests/RecordingWnd.h"
#include "foundation/trading/TPredSysResults.h"
#include "foundation/trading/TTradeSysResults.h"
#include "interfaces/ITickerbook.h"
#include "interfaces/ITradeSystemBase.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/Registry.h"
#include "platform/core/WinMessages.h"
#include "platform/core/tests/ComTestSupport.h"
#include "platform/core/tests/HangGuard.h"
#include "platform/gui/SystemMetrics.h"
#include "platform/gui/tests/OffscreenApplication.h"
#include "platform/module/ModuleState.h"
#include "platform/module/Profile.h"
#include "portfolio/PortfolioGroup.h"
#include "portfolio/PortfolioInvestment.h"

using namespace viewfakes;

// The main view with its start-up steps within the tests' reach.
class QX_MODULE_LOCAL MessagesTestView : public CZEVAView {
    // Runtime creation is what lets Open hand this class to the document template through
    // RUNTIME_CLASS, so the frame builds this view and the dynamic_cast in Open finds it.
    DECLARE_DYNCREATE(MessagesTestView)
public:
    using CZEVAView::m_bEnginesNotLinked;
    using CZEVAView::TakeOverOpenFile;
};
IMPLEMENT_DYNCREATE(MessagesTestView, CZEVAView)

namespace {

// A daytime server on 127.0.0.1 that holds every connection, silent, until released: a clock
// keeper asking it stays busy.
class HeldDaytimeServer {
public:
    // Binds without naming a port, so the system picks a free one and getsockname reads it back;
    // parallel runs do not collide on a fixed number. The socket already listens before the thread
    // starts, so a client can connect as soon as the constructor returns.
    HeldDaytimeServer()
    {
        m_listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(m_listener, 8);
        socklen_t len = sizeof a;
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] {
            // Serves one connection at a time: while one is held, later ones wait in the listen
            // queue. After the release the wait below passes at once, so later connections are
            // closed as soon as they are accepted.
            for (;;) {
                const int c = accept(m_listener, nullptr, nullptr);
                // A failed accept is the way out of the loop; the destructor brings it about by
                // shutting the listener down.
                if (c < 0) return;
                std::unique_lock lock(m_mutex);
                ++m_connections;
                m_changed.notify_all();
                // The wait gives up the mutex while it sleeps, so WaitForConnection can read the
                // count and Release can set the flag during a held connection.
                m_changed.wait(lock, [this] { return m_released; });
                close(c);
            }
        });
    }
    // The order matters. Release frees a thread that sleeps on a held connection, the shutdown
    // then wakes one blocked in accept, and only after both can the join return. A thread still
    // joinable when its object is destroyed would end the process.
    ~HeldDaytimeServer()
    {
        Release();
        shutdown(m_listener, SHUT_RDWR);
        close(m_listener);
        m_thread.join();
    }
    std::string Entry() const { return "127.0.0.1:" + std::to_string(m_port); }
    // Returns at once if a connection has already come, because the count is tested before
    // sleeping. It has no time limit of its own.
    void WaitForConnection()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_connections > 0; });
    }
    // Works once for the server's whole life, as nothing sets the flag back. A test that needs a
    // second held connection needs a second server.
    void Release()
    {
        std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }

private:
    int m_listener = -1;
    int m_port = 0;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_connections = 0;
    bool m_released = false;
    std::thread m_thread;
};

// Owns the objects the application points to and the recorders the tests read. The view, frame and
// document pointers are plain references into what Open created and stay null until then.
class ZEVAViewMessagesTest : public comtest::RegisteredModulesTest {
protected:
    ZEVAViewMessagesTest()
        : RegisteredModulesTest({"Ingestor.so", "Tickerbook.so", "Synaptor.so", "Evolvia.so", "Cuewright.so"})
    {}
    void SetUp() override
    {
        RegisteredModulesTest::SetUp();
        // The module state is copied before the application object is built, so TearDown can put
        // back what was there before this test.
        m_saved = *AfxGetStaticModuleState();
        // The view keeps message state for the whole process, such as the text last shown once.
        // Without this reset a test could get an answer remembered from the test before it.
        CZEVAView::ResetProcessMessageState();
        m_app = std::make_unique<CZEVAApp>();
        m_app->SetRegistryKey("Quarvex Tech");
        // The application gets the addresses of fixture members here, so TearDown must clear them
        // before either side is destroyed.
        m_app->m_pProgMngr = &m_programManager;
        m_app->m_pCOMContainer = &m_engines;
        m_portfolio = std::make_unique<CPortfolioDocument>();
        // Replaces the portfolio's message display: no box waits for a user, the call and its
        // countdown are recorded side by side, and m_answer is returned as if a button had been
        // pressed. It captures the fixture, so it reads m_answer at the time of each call.
        m_portfolio->MessageShower = [this](const MessageBoxCall& call, int countdown, const CString&) {
            m_shown.push_back(call);
            m_countdowns.push_back(countdown);
            return m_answer;
        };
        m_app->m_pPortfolioDoc = m_portfolio.get();
        // The earlier default host is kept so that TearDown can reinstall it before this
        // application is deleted.
        m_previousHost = CMainFrame::SetDefaultHost(m_app.get());
        // The fake view servers write their calls into m_log, which Count searches.
        m_viewServers = std::make_unique<RegisteredViewServers>(m_log);
        ASSERT_TRUE(m_viewServers->Registered());
    }
    void TearDown() override
    {
        // The clock keeper goes first because it is attached to the view and must not outlive the
        // view's window.
        if (m_view) m_view->m_pTimeKeeper.reset();
        // Tests the stored handle instead of reading it through m_frame, so a frame whose window
        // has already gone is not touched.
        if (m_frame && ::IsWindow(m_frameHwnd)) m_frame->DestroyWindow();
        // Lets messages still queued by the closing windows run while the application, portfolio
        // and engines they may need still exist.
        PumpUntilIdle();
        m_template.reset();
        CMainFrame::SetDefaultHost(m_previousHost);
        // The three objects belong to the fixture. Clearing the pointers first means the
        // application's destructor finds nothing of theirs to work on.
        m_app->m_pProgMngr = nullptr;
        m_app->m_pCOMContainer = nullptr;
        m_app->m_pPortfolioDoc = nullptr;
        m_app.reset();
        m_portfolio.reset();
        m_engines.ReleaseAll();
        m_viewServers.reset();
        CZEVAView::ResetProcessMessageState();
        *AfxGetStaticModuleState() = m_saved;
        QxResetSystemTables();
        PumpUntilIdle();
    }

    // The untitled document in the main frame, the view initialised.
    MessagesTestView* Open()
    {
        // The template names the three classes to create, with MessagesTestView in place of the
        // plain view. It is a member because it has to outlive the document, and TearDown drops it
        // after the frame.
        m_template =
            std::make_unique<CSingleDocTemplate>(IDR_MAINFRAME_MENU, RUNTIME_CLASS(CZEVADoc),
                                                 RUNTIME_CLASS(CMainFrame), RUNTIME_CLASS(MessagesTestView));
        // A null file name asks the template for a new, untitled document.
        CDocument* document = m_template->OpenDocumentFile(nullptr);
        EXPECT_NE(document, nullptr);
        // The expectation above records the failure but goes on, so this return keeps the code
        // below from using a missing document or view. Tests check the result for null before
        // going further.
        if (!document || document->Views().empty()) return nullptr;
        m_document = dynamic_cast<CZEVADoc*>(document);
        m_view = dynamic_cast<MessagesTestView*>(document->Views().front());
        m_frame = dynamic_cast<CMainFrame*>(m_view ? m_view->GetParentFrame() : nullptr);
        m_frameHwnd = m_frame ? m_frame->m_hWnd : nullptr;
        m_app->m_pMainWnd = m_frame;
        // A fixed size gives the view a real layout, whatever the screen; the timer test aims a
        // pointer move at the splitter's centre.
        if (m_frame) m_frame->SetWindowPos(nullptr, 20, 20, 745, 550, SWP_NOZORDER | SWP_SHOWWINDOW);
        PumpUntilIdle();
        // Start-up itself calls the view servers. Clearing the log after the queue has run dry
        // makes later counts start from zero.
        m_log.clear();
        return m_view;
    }
    // Sets the symbol in the ticker engine itself, which is where the view and the document have
    // to find it.
    void SetSymbol(const char* symbol)
    {
        CComBSTR value(symbol);
        ASSERT_EQ(m_engines.m_pTickerbook->put_StockSymbol(value), S_OK);
    }
    // Counts log entries that begin with the given text, so arguments after the name do not
    // matter: views.OptimizedTraining also counts the entry "views.OptimizedTraining 1".
    size_t Count(const std::string& call) const
    {
        size_t n = 0;
        for (const std::string& e : m_log)
            n += e.rfind(call, 0) == 0;
        return n;
    }
    // Returns only when the view has handled the message, so its own changes can be checked on the
    // next line. What the view posts to other windows still needs the queue to run.
    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
    {
        return m_view->SendMessage(message, wParam, lParam);
    }

    AFX_MODULE_STATE m_saved;
    ScopedMessageBoxRecorder m_boxes;
    CZEVAProgMngr m_programManager{5, 5, 5, 30, 3};
    CCOMContainer m_engines;
    std::unique_ptr<CZEVAApp> m_app;
    std::unique_ptr<CPortfolioDocument> m_portfolio;
    std::vector<MessageBoxCall> m_shown;
    std::vector<int> m_countdowns;
    // The answer the replaced message display gives; tests change it to tell a fresh answer from a
    // remembered one.
    int m_answer = IDOK;
    IMainFrameHost* m_previousHost = nullptr;
    // Declared before m_viewServers, which is built with it, so that it is also destroyed after
    // them.
    Log m_log;
    std::unique_ptr<RegisteredViewServers> m_viewServers;
    std::unique_ptr<CSingleDocTemplate> m_template;
    CZEVADoc* m_document = nullptr;
    MessagesTestView* m_view = nullptr;
    CMainFrame* m_frame = nullptr;
    HWND m_frameHwnd = nullptr;
};

} // namespace

// Queries carry a code in wParam and the address for the answer in lParam. The return value says
// whether the code was answered, and the answer itself goes through the pointer.
TEST_F(ZEVAViewMessagesTest, StateQueriesAnswerThroughThePointerAndOnlyForKnownCodes)
{
    CZEVAView* view = Open();
    ASSERT_NE(view, nullptr);
    CZEVASystemsHandler* driver = view->GetSystemsHandler();
    ASSERT_NE(driver, nullptr);
    m_programManager.SetUseProxy(TRUE);
    m_programManager.SetProxyPort(3128);
    m_programManager.SetProxyServer("proxy.example");

    // What is set before the query: a start marked on either system, a download, an open file.
    enum Setup { kNothing, kPredStarted, kTradeStarted, kDownloading, kFileOpen };
    struct Case {
        int code;
        Setup setup;
        LRESULT result;
        int answer; // -1: the answer stays unwritten
    };
    // Code 1 asks about either system, 2 about the prediction system, 3 about the trade system and
    // 4 about an open file; 7 also counts a download. With only a download running, code 1
    // therefore writes 0 and code 7 writes 1. Codes 0, 6 and 8 return 0 and leave the -1 in place.
    const Case cases[] = {
        {1, kNothing, 1, 0},     {1, kPredStarted, 1, 1},  {1, kTradeStarted, 1, 1}, {1, kDownloading, 1, 0},
        {2, kPredStarted, 1, 1}, {2, kTradeStarted, 1, 0}, {3, kTradeStarted, 1, 1}, {3, kPredStarted, 1, 0},
        {4, kNothing, 1, 0},     {4, kFileOpen, 1, 1},     {6, kPredStarted, 0, -1}, {7, kNothing, 1, 0},
        {7, kDownloading, 1, 1}, {7, kTradeStarted, 1, 1}, {0, kFileOpen, 0, -1},    {8, kFileOpen, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("code " + std::to_string(c.code) + ", setup " + std::to_string(c.setup));
        driver->m_bPredTraining = c.setup == kPredStarted;
        driver->m_bTradeTraining = c.setup == kTradeStarted;
        view->GetTrainingFlags().m_bDownloadInProgress = c.setup == kDownloading;
        // The qualified call runs the base class's version, which sets the path without going
        // through an override in the document. An empty path stands for no open file.
        m_document->CDocument::SetPathName(c.setup == kFileOpen ? "/files/SPX.zvn" : "", FALSE);
        int answer = -1;
        EXPECT_EQ(Send(UM_MAINVIEWQUERY, c.code, reinterpret_cast<LPARAM>(&answer)), c.result);
        EXPECT_EQ(answer, c.answer);
        // Without a place for the answer nothing is asked.
        EXPECT_EQ(Send(UM_MAINVIEWQUERY, c.code, 0), 0);
    }
    // Nothing was really started, so the marks are taken back before the frame is closed.
    driver->m_bPredTraining = driver->m_bTradeTraining = 0;

    // Code 5 fills a whole structure instead of an int, so it is tested apart from the table.
    TProxySettings proxy;
    EXPECT_EQ(Send(UM_MAINVIEWQUERY, 5, reinterpret_cast<LPARAM>(&proxy)), 1);
    EXPECT_EQ(proxy.m_bUseProxy, 1);
    EXPECT_EQ(proxy.m_nProxyPort, 3128);
    EXPECT_EQ(proxy.m_strProxyServer, "proxy.example");
    EXPECT_EQ(Send(UM_MAINVIEWQUERY, 5, 0), 0);
}

TEST_F(ZEVAViewMessagesTest, AMessageGoesToThePortfolioWithTheFileAndItsSymbol)
{
    CZEVAView* view = Open();
    ASSERT_NE(view, nullptr);
    SetSymbol("SPX");
    // Differs from the default IDOK, so the result below can only match if the display's answer
    // travels back through the view.
    m_answer = IDCANCEL;
    EXPECT_EQ(Send(UM_WEBRETRIEVALERROR, reinterpret_cast<WPARAM>("Retrieval failed"), kLogError), IDCANCEL);
    ASSERT_EQ(m_shown.size(), 1u);
    EXPECT_EQ(m_shown[0].text, "Retrieval failed");
    EXPECT_EQ(m_shown[0].caption, "ZEVA: Message for SPX");

    // A worker's text travels as the message's own copy.
    ASSERT_TRUE(QxPostMessageWithPayloadInWParam(view->m_hWnd, UM_WEBRETRIEVALERROR,
                                                 std::make_unique<QxTextPayload>("Posted text"), kLogError));
    // The posted message waits in the queue, so the second box is recorded only once the queue
    // runs.
    PumpUntilIdle();
    ASSERT_EQ(m_shown.size(), 2u);
    EXPECT_EQ(m_shown[1].text, "Posted text");

    // Both the sent and the posted message ask for a countdown of 300, so the way of delivery
    // makes no difference.
    EXPECT_EQ(m_countdowns, (std::vector<int>{300, 300}));

    // While a system trains the box gives way sooner.
    view->GetSystemsHandler()->m_bTradeTraining = 1;
    Send(UM_WEBRETRIEVALERROR, reinterpret_cast<WPARAM>("While training"), kLogError);
    view->GetSystemsHandler()->m_bTradeTraining = 0;
    // The same kind of message gets 55 instead of 300 while the trade system is marked as
    // training.
    EXPECT_EQ(m_countdowns.back(), 55);
}

TEST_F(ZEVAViewMessagesTest, AMessageShownOnceAnswersItsFirstResultAgainWithoutShowing)
{
    CZEVAView* view = Open();
    ASSERT_NE(view, nullptr);
    m_answer = IDYES;
    EXPECT_EQ(Send(UM_SHOWMESSAGEONCE, reinterpret_cast<WPARAM>("Data provider offline"), kLogError), IDYES);
    // The display would now answer IDNO, so getting IDYES again shows that the first result was
    // remembered and no box was asked.
    m_answer = IDNO;
    EXPECT_EQ(Send(UM_SHOWMESSAGEONCE, reinterpret_cast<WPARAM>("Data provider offline"), kLogError), IDYES);
    ASSERT_EQ(m_shown.size(), 1u);
    // Another text is shown, and then is the one remembered.
    EXPECT_EQ(Send(UM_SHOWMESSAGEONCE, reinterpret_cast<WPARAM>("Another"), kLogError), IDNO);
    // One text is remembered at a time: "Another" has displaced the first one, which is shown
    // again as the third box and now gets IDNO.
    EXPECT_EQ(Send(UM_SHOWMESSAGEONCE, reinterpret_cast<WPARAM>("Data provider offline"), kLogError), IDNO);
    EXPECT_EQ(m_shown.size(), 3u);
    // The first message of a run is shown whatever its text.
    CZEVAView::ResetProcessMessageState();
    m_answer = IDRETRY;
    // Sent without any text, right after the reset. An absent text must not be taken for a repeat
    // of the empty memory, so a fourth box appears.
    EXPECT_EQ(Send(UM_SHOWMESSAGEONCE, 0, kLogError), IDRETRY);
    EXPECT_EQ(m_shown.size(), 4u);
}

TEST_F(ZEVAViewMessagesTest, TheMinimisedStateReachesTheServersOnlyWhenItChanges)
{
    CZEVAView* view = Open();
    ASSERT_NE(view, nullptr);
    struct Step {
        WPARAM value;
        size_t calls; // optimised-training calls on the views server so far
    };
    // The view starts out not minimised, so the first 0 changes nothing and calls nothing. The
    // first 1 makes call one, its repeat none, the following 0 call two, and the last 1 call
    // three.
    const Step steps[] = {{0, 0}, {1, 1}, {1, 1}, {0, 2}, {0, 2}, {1, 3}};
    for (const Step& s : steps) {
        Send(UM_MAINWNDMINIMIZED, s.value, 0);
        EXPECT_EQ(Count("views.OptimizedTraining"), s.calls) << "after " << s.value;
        EXPECT_EQ(view->m_bMinimized, static_cast<int>(s.value));
    }
    EXPECT_EQ(m_log.back(), "views.OptimizedTraining 1");
}

TEST_F(ZEVAViewMessagesTest, PreparingToCloseWaitsForTheFundamentalRequestAndABusyClockKeeper)
{
    CZEVAView* view = Open();
    ASSERT_NE(view, nullptr);
    CRecordingWnd window;
    ASSERT_TRUE(m_programManager.RegisterWindow(&window, "window"));
    // The handler captures this by reference, so a case changes the window's reply by assigning
    // it, without a new handler.
    LRESULT windowAnswer = 0;
    window.SetHandler(
        [&](UINT message, WPARAM, LPARAM) { return message == UM_APPCLOSING ? windowAnswer : 0; });
    // Added once, before the cases: the first closing message has to drop it, and the later ones
    // check that no task has come back.
    view->GetPendingTasks().AddPendingTask(ePendingReloadPriceData);

    // The program's clock keeper, asking a server that does not answer yet.
    FakeNetwork network;
    // The fake network has a route and offline mode is off, so the keeper does not give up before
    // it asks the server.
    network.Route("eth0");
    WebOfflineMode() = 0;
    HeldDaytimeServer server;
    // A multi-string registry value ends with an empty string, hence two zero characters. They are
    // added as single characters because a string literal would stop at its first zero, and size()
    // then counts them in.
    const std::string servers = server.Entry() + '\0' + '\0';
    ASSERT_EQ(RegSetKeyValue(HKEY_CURRENT_USER, GetAppRegistryKeyPath() + "\\Settings", "TimeServers",
                             REG_MULTI_SZ, servers.data(), static_cast<DWORD>(servers.size())),
              ERROR_SUCCESS);

    struct Case {
        int fundamentalRunning;
        bool keeperBusy;
        LRESULT windowAnswer;
        LRESULT result;
    };
    // The view joins its own busy answer with the window's by OR. In the last case the running
    // fundamental request gives UM_ANSWER_BUSY and the window gives 4, so both show in the result;
    // a window's answer alone passes through unchanged.
    const Case cases[] = {
        {0, false, 0, 0},
        {1, false, 0, static_cast<LRESULT>(UM_ANSWER_BUSY)},
        {0, true, 0, static_cast<LRESULT>(UM_ANSWER_BUSY)},
        {0, false, 4, 4},
        {1, false, 4, static_cast<LRESULT>(UM_ANSWER_BUSY) | 4},
    };
    for (const Case& c : cases) {
        // Messages add up over the cases, so the check at the end compares with the count taken
        // here.
        const size_t asked = window.Messages(UM_APPCLOSING).size();
        SCOPED_TRACE(std::to_string(c.fundamentalRunning) + (c.keeperBusy ? " busy" : " idle") + " " +
                     std::to_string(c.windowAnswer));
        view->GetTrainingFlags().m_bFundamentalThreadRunning = c.fundamentalRunning;
        windowAnswer = c.windowAnswer;
        if (c.keeperBusy) {
            view->m_pTimeKeeper = std::make_unique<CTimeKeeper>();
            view->m_pTimeKeeper->m_bSetClock = FALSE;
            ASSERT_TRUE(view->m_pTimeKeeper->Attach(view, nullptr, TRUE));
            // Once the server has accepted, the keeper's worker is surely in the middle of its
            // request, and the check for a running keeper does not depend on timing.
            server.WaitForConnection();
            ASSERT_TRUE(view->m_pTimeKeeper->IsRunning());
        }
        EXPECT_EQ(Send(UM_APPCLOSING), c.result);
        if (c.keeperBusy) {
            EXPECT_TRUE(view->m_pTimeKeeper->IsStopping()) << "the keeper was told to stop";
            // Letting go of the connection allows the worker to finish. The wait after it makes
            // the second closing message find a keeper that has really ended.
            server.Release();
            view->m_pTimeKeeper->WaitForWorker();
            EXPECT_EQ(Send(UM_APPCLOSING), 0) << "ready once its run has ended";
            // Later cases need a view without a keeper, and their expected answers count on it.
            view->m_pTimeKeeper.reset();
        }
        EXPECT_EQ(view->GetTrainingFlags().m_bClosing, 1);
        EXPECT_FALSE(view->GetPendingTasks().HasPendingTasks());
        // A busy case sends the closing message twice, so the window hears it twice even though
        // the first answer was busy.
        EXPECT_EQ(window.Messages(UM_APPCLOSING).size(), asked + (c.keeperBusy ? 2 : 1))
            << "passed on each time";
    }
    // The window is a local object while the program manager lives on in the fixture, so it must
    // be taken off the list before the test ends.
    m_programManager.UnregisterWindow(&window, "window");
}

TEST_F(ZEVAViewMessagesTest, EveryWindowKeepsItsOwnCopyOfTheTradeSystemResultsAcrossTheEnginesNextUpdate)
{
    CZEVAView* view = Open();
    ASSERT_NE(view, nullptr);
    struct Seen {
        const TTradeSysResults* address = nullptr;
        CString name;
        int holdingLimit = 0;
        int transactions = 0;
    };
    CRecordingWnd first, second;
    std::vector<Seen> seen;
    for (CRecordingWnd* w : {&first, &second}) {
        ASSERT_TRUE(m_programManager.RegisterWindow(w, "results"));
        w->SetHandler([&](UINT message, WPARAM, LPARAM lParam) {
            if (message == UM_TRADESYSRESULTS && lParam) {
                const auto* r = reinterpret_cast<const TTradeSysResults*>(lParam);
                // The handler copies the values out while the record is in its hands, since the
                // copy may be freed afterwards. The cast is needed because the transaction count
                // is read through a pointer to const.
                seen.push_back({r, r->Name, r->HoldingLimit,
                                const_cast<TTradeSysResults*>(r)->Transactions.GetTransactionCount()});
                // A window may change its copy: the other window's copy must not show it. (Comparing
                // the two copies' addresses proves nothing: the first may be freed before the second
                // is made at the same address.)
                const_cast<TTradeSysResults*>(r)->Name = "changed by a window";
            }
            return LRESULT(0);
        });
    }
    // The engine's record, as it posts it.
    TTradeSysResults engine;
    engine.Name = "SPX";
    engine.HoldingLimit = 94;
    TTransaction t{};
    engine.Transactions.AddTransaction(t);
    engine.Transactions.AddTransaction(t);
    // The view has to take its copies during this call. The record belongs to the sender, which
    // changes it straight afterwards.
    EXPECT_EQ(Send(UM_TRADESYSRESULTS, 7, reinterpret_cast<LPARAM>(&engine)), 0);
    // The engine's next update comes before the windows read.
    engine.Name = "XYZ";
    engine.HoldingLimit = 12;
    engine.Transactions.RemoveAllTransactions();
    // The windows get their messages from the queue, after the engine's record already holds XYZ,
    // 12 and no transactions. Seeing SPX, 94 and 2 proves the copies were made on arrival and
    // include the transaction list.
    ASSERT_TRUE(CRecordingWnd::WaitFor([&] { return seen.size() == 2; }));
    for (const Seen& s : seen) {
        // The engine's record still exists here, so comparing against its address is meaningful,
        // unlike comparing the two copies.
        EXPECT_NE(s.address, &engine);
        EXPECT_EQ(s.name, "SPX");
        EXPECT_EQ(s.holdingLimit, 94);
        EXPECT_EQ(s.transactions, 2);
    }
    EXPECT_EQ(first.Messages(UM_TRADESYSRESULTS)[0].wParam, 7u);
    for (CRecordingWnd* w : {&first, &second})
        m_programManager.UnregisterWindow(w, "results");
}

TEST_F(ZEVAViewMessagesTest, ThePredictionResultsAreCopiedOnArrivalForEveryWindowAndThePortfolio)
{
    CZEVAView* view = Open();
    ASSERT_NE(view, nullptr);
    std::vector<std::pair<const TPredSysResults*, CString>> seen;
    CRecordingWnd first, second;
    for (CRecordingWnd* w : {&first, &second}) {
        ASSERT_TRUE(m_programManager.RegisterWindow(w, "results"));
        w->SetHandler([&](UINT message, WPARAM, LPARAM lParam) {
            if (message == UM_PREDSYSRESULTS && lParam) {
                const auto* r = reinterpret_cast<const TPredSysResults*>(lParam);
                seen.emplace_back(r, r->Name);
                const_cast<TPredSysResults*>(r)->Name = "changed by a window";
            }
            return LRESULT(0);
        });
    }
    TPredSysResults engine;
    engine.Name = "SPX";
    engine.BasePrice = 41.5f;
    EXPECT_EQ(Send(UM_PREDSYSRESULTS, 3, reinterpret_cast<LPARAM>(&engine)), 0);
    engine.Name = "XYZ";
    engine.BasePrice = 1.0f;
    ASSERT_TRUE(CRecordingWnd::WaitFor([&] { return seen.size() == 2; }));
    for (const auto& [address, name] : seen) {
        EXPECT_NE(address, &engine);
        EXPECT_EQ(name, "SPX");
    }
    // The systems handler keeps a copy of its own, untouched both by the engine's later values and
    // by the name the windows wrote into theirs.
    const TPredSysResults* stored = view->GetSystemsHandler()->GetLatestPredSysResults();
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->Name, "SPX");
    EXPECT_FLOAT_EQ(stored->BasePrice, 41.5f);
    for (CRecordingWnd* w : {&first, &second})
        m_programManager.UnregisterWindow(w, "results");
}

TEST_F(ZEVAViewMessagesTest, OpeningAFileMarksItShowsItsNameAndTellsEveryWindow)
{
    CZEVAView* view = Open();
    ASSERT_NE(view, nullptr);
    CRecordingWnd window;
    ASSERT_TRUE(m_programManager.RegisterWindow(&window, "window"));
    std::string heardPath;
    window.SetHandler([&](UINT message, WPARAM wParam, LPARAM) {
        // The text is copied inside the handler, because the pointer is the sender's and is good
        // only for the duration of the message.
        if (message == UM_OPENINGFILE && wParam) heardPath = reinterpret_cast<LPCSTR>(wParam);
        return LRESULT(0);
    });
    struct Case {
        const char* path; // null: no path given
        const char* status;
    };
    // The status pane shows the last part of the path after a colon. An empty path and a null one
    // both leave the bare "Opening File".
    const Case cases[] = {
        {"/files/prices/SPX.zvn", "Opening File: SPX.zvn"}, {"", "Opening File"}, {nullptr, "Opening File"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path ? c.path : "(none)");
        // Cleared for each case, so finding the flag set afterwards is the work of this message
        // and not of the one before.
        view->GetTrainingFlags().m_bOpeningFile = 0;
        heardPath.clear();
        EXPECT_EQ(Send(UM_OPENINGFILE, reinterpret_cast<WPARAM>(c.path), 3), 0) << "nothing was training";
        EXPECT_EQ(view->GetTrainingFlags().m_bOpeningFile, 1);
        EXPECT_EQ(m_frame->m_wndStatusBar.GetPaneText(0), c.status);
        EXPECT_EQ(heardPath, c.path ? c.path : "");
        // Checked without running the queue: the window was sent the message before the view
        // answered, and lParam arrived unchanged.
        ASSERT_FALSE(window.Messages(UM_OPENINGFILE).empty());
        EXPECT_EQ(window.Messages(UM_OPENINGFILE).back().lParam, 3);
    }
    m_programManager.UnregisterWindow(&window, "window");
}

TEST_F(ZEVAViewMessagesTest, ClearingTheFileEmptiesItsEnginesAndTheDocumentAndTellsEveryWindow)
{
    CZEVAView* view = Open();
    ASSERT_NE(view, nullptr);
    CRecordingWnd window;
    ASSERT_TRUE(m_programManager.RegisterWindow(&window, "window"));
    SetSymbol("SPX");
    m_document->SetPathName("/files/SPX.zvn", FALSE);
    m_document->SetModifiedFlag(TRUE);
    // Going through the document's own SetPathName gives the frame the bare file name. The title
    // must be there first, or finding it empty later would prove nothing.
    ASSERT_EQ(m_frame->m_strPredictionTitle, "SPX.zvn");
    // A view of the views server is shown: the view goes back to the portfolio.
    view->GetViewHandler().SelectView(2, 1, TRUE);
    ASSERT_EQ(view->GetViewHandler().GetViewServer(), eVSViews);

    EXPECT_EQ(Send(UM_FILECLEARED, 4, 5), 0);
    EXPECT_EQ(m_engines.GetSymbol(), "") << "the security's data are cleared";
    EXPECT_EQ(m_document->GetPathName(), "");
    EXPECT_FALSE(m_document->IsModified());
    EXPECT_EQ(m_frame->m_strPredictionTitle, "");
    EXPECT_EQ(view->GetViewHandler().GetCurrentView(), kManagementViewId);
    // Unlike the opening message, this one reaches the window through the queue and so has to be
    // waited for.
    ASSERT_TRUE(CRecordingWnd::WaitFor([&] { return !window.Messages(UM_FILECLEARED).empty(); }));
    EXPECT_EQ(window.Messages(UM_FILECLEARED), (std::vector<RecordedMessage>{{UM_FILECLEARED, 4, 5}}));
    // Starts at -1, so a 0 afterwards was written by the query and is not just the starting value.
    int open = -1;
    Send(UM_MAINVIEWQUERY, CZEVAView::kQueryFileOpen, reinterpret_cast<LPARAM>(&open));
    EXPECT_EQ(open, 0);
    m_programManager.UnregisterWindow(&window, "window");
}

TEST_F(ZEVAViewMessagesTest, ASwitchOfTheTradeSystemGivesTheMatchingInvestmentTheFilesParameters)
{
    CZEVAView* view = Open();
    ASSERT_NE(view, nullptr);
    SetSymbol("SPX");
    // The file starts with the MA kind, so the first case's change to GN is a real switch.
    ASSERT_TRUE(m_document->CreateTradeSystem(kTradeSystemTypeMA, 0, 0));
    auto* group = new CPortfolioGroup();
    auto* same = new CZEVAPortfolioInvestment();
    same->SetSymbol("SPX");
    auto* other = new CZEVAPortfolioInvestment();
    other->SetSymbol("IBM");
    group->AddInvestment(same);
    group->AddInvestment(other);
    m_portfolio->AddGroup(group);
    m_portfolio->SetCurrentGroup(0);

    struct Case {
        CZEVAPortfolioInvestment* current;
        LPARAM type;
        int documentType; // afterwards
        bool copied;
    };
    // The file's symbol is SPX. With the IBM investment current the file changes to GN but IBM
    // keeps its parameters; with SPX current the file changes to MA and SPX receives them. Types 5
    // and -1 change neither the file nor the investment.
    const Case cases[] = {
        {other, kTradeSystemTypeGN, kTradeSystemTypeGN, false},
        {same, kTradeSystemTypeMA, kTradeSystemTypeMA, true},
        // Only the two kinds exist: the file keeps its trade system.
        {same, 5, kTradeSystemTypeMA, false},
        {same, -1, kTradeSystemTypeMA, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type));
        m_portfolio->SetCurrentInvestment(c.current);
        // A marker set anew for each case: it stays at 1 unless the file's parameters are copied
        // over it.
        c.current->TradeSysParams.StartingValue = 1.0f;
        EXPECT_EQ(Send(UM_TRADESYSTEMTYPE, 1, c.type), 0);
        EXPECT_EQ(m_document->GetTradeSystemType(), c.documentType);
        EXPECT_NE(m_engines.m_pTradeSystemBase, nullptr);
        EXPECT_EQ(c.current->TradeSysParams.StartingValue,
                  c.copied ? m_document->GetTradeSysParams().StartingValue : 1.0f);
    }
    EXPECT_EQ(m_boxes.Count(), 0u) << "no engine was reported missing";

    // wParam 0 is passed on.
    CRecordingWnd window;
    ASSERT_TRUE(m_programManager.RegisterWindow(&window, "window"));
    Send(UM_TRADESYSTEMTYPE, 0, kTradeSystemTypeGN);
    ASSERT_TRUE(CRecordingWnd::WaitFor([&] { return !window.Messages(UM_TRADESYSTEMTYPE).empty(); }));
    EXPECT_EQ(window.Messages(UM_TRADESYSTEMTYPE),
              (std::vector<RecordedMessage>{{UM_TRADESYSTEMTYPE, 0, kTradeSystemTypeGN}}));
    // With wParam 0 the message is news for other windows and not an order, so the file stays MA
    // although GN was named.
    EXPECT_EQ(m_document->GetTradeSystemType(), kTradeSystemTypeMA);
    m_programManager.UnregisterWindow(&window, "window");
}

TEST_F(ZEVAViewMessagesTest, TheFirstPortfolioMessageTitlesTheFrameOnceAndOnlyLParamZeroIsPassedOn)
{
    CZEVAView* view = Open();
    ASSERT_NE(view, nullptr);
    CRecordingWnd window;
    ASSERT_TRUE(m_programManager.RegisterWindow(&window, "window"));
    m_portfolio->SetPath("/files/Retirement.nnp", 0);
    m_document->CDocument::SetPathName("/files/SPX.zvn", FALSE);

    // The portfolio title drops folder and extension, so /files/Retirement.nnp gives Retirement.
    // The prediction title is taken from the document as it stands, here the full path. With
    // lParam 1 the message stops at the view.
    Send(UM_PORTFOLIOOPENED, 1, 1);
    EXPECT_EQ(m_frame->m_strPortfolioTitle, "Retirement");
    EXPECT_EQ(m_frame->m_strPredictionTitle, "/files/SPX.zvn");
    // Later ones leave the title alone.
    m_portfolio->SetPath("/files/Other.nnp", 0);
    Send(UM_PORTFOLIOOPENED, 1, 0);
    EXPECT_EQ(m_frame->m_strPortfolioTitle, "Retirement");
    ASSERT_TRUE(CRecordingWnd::WaitFor([&] { return !window.Messages(UM_PORTFOLIOOPENED).empty(); }));
    // Gives a wrongly passed first message time to arrive as well, so the comparison with exactly
    // one record is a real check.
    PumpUntilIdle();
    EXPECT_EQ(window.Messages(UM_PORTFOLIOOPENED),
              (std::vector<RecordedMessage>{{UM_PORTFOLIOOPENED, 1, 0}}));
    m_programManager.UnregisterWindow(&window, "window");
}

TEST_F(ZEVAViewMessagesTest, NoTimerActsWhileClosingAndTicksWaitWhileTrainingIsStoppedForATask)
{
    CZEVAView* view = Open();
    ASSERT_NE(view, nullptr);
    TTrainingControlFlags& flags = view->GetTrainingFlags();
    // A fixed moment instead of the current time, so the shifted auto-save can be compared
    // exactly.
    const CTime due(1'700'000'000);
    view->m_NextAutoSaveTime = due;

    struct Case {
        int closing;
        int waiting;
        UINT_PTR timer;
        bool hoverEnds; // the hover timer's own action ran
        CTime autoSave; // the next auto-save afterwards
    };
    // The first case shows the hover timer at work; closing or waiting keeps it from acting. While
    // waiting, timer 6 puts the next auto-save off by 910 seconds from the time it was due, but
    // while closing even that does not happen.
    const Case cases[] = {
        {0, 0, CZEVAView::kHoverTimer, true, due},
        {1, 0, CZEVAView::kHoverTimer, false, due},
        {0, 1, CZEVAView::kHoverTimer, false, due},
        {0, 1, 6, false, due + CTimeSpan(910)},
        {1, 1, 6, false, due},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(&c - cases));
        view->m_NextAutoSaveTime = due;
        flags.m_bClosing = c.closing;
        flags.m_bWaitingForTrainingStop = c.waiting;
        // Armed by a pointer move over the splitter.
        view->SendMessage(
            WM_MOUSEMOVE, 0,
            MAKELPARAM(view->GetSplitterRect().CenterPoint().x, view->GetSplitterRect().CenterPoint().y));
        // Hovering must have begun here, or the check after the timer could not tell an ended
        // hover from one that never started.
        ASSERT_TRUE(view->IsHovering());
        view->SendMessage(WM_TIMER, c.timer, 0);
        EXPECT_EQ(!view->IsHovering(), c.hoverEnds);
        EXPECT_EQ(view->m_NextAutoSaveTime, c.autoSave);
    }
    // The reference reaches into the view itself, so the marks are cleared to let the frame close
    // in its normal state.
    flags.m_bClosing = flags.m_bWaitingForTrainingStop = 0;
}

TEST_F(ZEVAViewMessagesTest, StartUpCompletionTitlesThePortfolioTellsEveryWindowAndLinksAnEarlyFile)
{
    MessagesTestView* view = Open();
    ASSERT_NE(view, nullptr);
    CRecordingWnd window;
    ASSERT_TRUE(m_programManager.RegisterWindow(&window, "window"));
    struct Case {
        const char* portfolio;
        int notLinked;
        const char* title;
    };
    // The title loses folder and extension for both kinds of file, and an empty path gives an
    // empty title. Only the last case has engines still to be linked.
    const Case cases[] = {
        {"/files/Retirement.nnp", 0, "Retirement"}, {"", 0, ""}, {"/files/Growth.nnb", 1, "Growth"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.portfolio);
        m_portfolio->SetPath(c.portfolio, 0);
        view->m_bEnginesNotLinked = c.notLinked;
        // Set before the message, so it falls to 0 only where the early file is initialised; the
        // other cases must leave it at 1.
        view->GetTrainingFlags().m_bOpeningFile = 1;
        window.Clear();
        EXPECT_EQ(Send(UM_STARTUPCOMPLETE, 2, 3), 0);
        EXPECT_EQ(m_frame->m_strPortfolioTitle, c.title);
        // Only a file opened before the view existed is initialised and its engines announced.
        EXPECT_EQ(view->GetTrainingFlags().m_bOpeningFile, c.notLinked ? 0 : 1);
        // Counted before the queue runs, so the linking notice was sent while the start-up message
        // was still being handled. The start-up message itself is passed on through the queue and
        // waited for below.
        EXPECT_EQ(window.Messages(UM_ENGINESLINKED).size(), c.notLinked ? 1u : 0u);
        ASSERT_TRUE(CRecordingWnd::WaitFor([&] { return !window.Messages(UM_STARTUPCOMPLETE).empty(); }));
        EXPECT_EQ(window.Messages(UM_STARTUPCOMPLETE),
                  (std::vector<RecordedMessage>{{UM_STARTUPCOMPLETE, 2, 3}}));
    }
    m_programManager.UnregisterWindow(&window, "window");
}

TEST_F(ZEVAViewMessagesTest, TheInitialUpdateTakesOverALinkedFileAndTitlesItsPortfolio)
{
    MessagesTestView* view = Open();
    ASSERT_NE(view, nullptr);
    m_portfolio->SetPath("/files/Retirement.nnp", 0);
    m_document->CDocument::SetPathName("/files/SPX.zvn", FALSE);

    // Engines still to be linked: the file stays as it is until start-up completes.
    m_document->SetEnginesNotLinked(1);
    m_document->SetModifiedFlag(TRUE);
    view->TakeOverOpenFile();
    EXPECT_EQ(view->m_bEnginesNotLinked, TRUE);
    EXPECT_TRUE(m_document->IsModified());
    EXPECT_EQ(m_frame->m_strPortfolioTitle, "");

    // Linked: not modified, and the first portfolio title as the portfolio message gives it.
    m_document->SetEnginesNotLinked(0);
    view->TakeOverOpenFile();
    // The same call now clears the view's mark, the modified state and the missing title, which
    // the first call had left alone.
    EXPECT_EQ(view->m_bEnginesNotLinked, FALSE);
    EXPECT_FALSE(m_document->IsModified());
    EXPECT_EQ(m_frame->m_strPortfolioTitle, "Retirement");
    EXPECT_EQ(m_frame->m_strPredictionTitle, "/files/SPX.zvn");
    // Once that title was given, the take-over titles the frame itself.
    m_portfolio->SetPath("/files/Growth.nnp", 0);
    m_document->CDocument::SetPathName("/files/IBM.zvn", FALSE);
    // The second title differs from the first, which shows that the rule of titling once belongs
    // to the portfolio message and does not hold the take-over back.
    view->TakeOverOpenFile();
    EXPECT_EQ(m_frame->m_strPortfolioTitle, "Growth");
    EXPECT_EQ(m_frame->m_strPredictionTitle, "/files/IBM.zvn");
    Send(UM_PORTFOLIOOPENED, 0, 1);
    EXPECT_EQ(m_frame->m_strPortfolioTitle, "Growth");
}

TEST_F(ZEVAViewMessagesTest, PassedOnMessagesReachEveryWindowSentOrBroadcastAndAnswerAsTheyShould)
{
    MessagesTestView* view = Open();
    ASSERT_NE(view, nullptr);
    // Notices about loaded trade system data are passed on only while a trade system exists, so
    // the table needs one.
    ASSERT_TRUE(m_document->CreateTradeSystem(kTradeSystemTypeMA, 0, 0));
    // Emptied on purpose: the linking message has to give the driver its engines again, and the
    // check would pass without it if the pointer were still set.
    view->GetSystemsHandler()->m_pCOMContainer = nullptr;
    CRecordingWnd window;
    ASSERT_TRUE(m_programManager.RegisterWindow(&window, "window"));
    // A window busy with the data it shows refuses a load.
    window.SetHandler([](UINT message, WPARAM, LPARAM) {
        return message == UM_DATARELOADQUERY ? static_cast<LRESULT>(UM_ANSWER_BUSY) : LRESULT(0);
    });
    struct Case {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        LRESULT result;
        bool sent;   // the window has it before the view answers
        bool passed; // the window has it at all
    };
    // The window's busy reply comes back as the view's own answer to the reload query. Of the data
    // notices, wParam 1 and 2 are passed on and 3 is kept back.
    const Case cases[] = {
        {UM_DATARELOADQUERY, 1, 2, static_cast<LRESULT>(UM_ANSWER_BUSY), true, true},
        {UM_ENGINESLINKED, 1, 0, 0, true, true},
        {UM_STOPTRAINING, 3, 4, 0, true, true},
        {UM_PREDSYSRESULTS, 5, 0, 0, false, true}, // without a record: passed on as it is
        {UM_TRADESYSDATALOADED, 1, 7, 0, false, true},
        {UM_TRADESYSDATALOADED, 2, 8, 0, false, true},
        {UM_TRADESYSDATALOADED, 3, 9, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.message) + " " + std::to_string(c.wParam));
        window.Clear();
        EXPECT_EQ(Send(c.message, c.wParam, c.lParam), c.result);
        const std::vector<RecordedMessage> expected{{c.message, c.wParam, c.lParam}};
        // Nothing has run the queue since the send, so a message recorded already was sent
        // directly, and a posted one must still be missing.
        EXPECT_EQ(window.Messages(c.message), c.sent ? expected : std::vector<RecordedMessage>{});
        // Passed on: waited for; kept back: given a moment in which it would have come.
        CRecordingWnd::WaitFor([&] { return !window.Messages(c.message).empty(); },
                               c.passed ? qxtest::kHangGuardMs : 300);
        EXPECT_EQ(window.Messages(c.message), c.passed ? expected : std::vector<RecordedMessage>{});
        if (c.message == UM_ENGINESLINKED) {
            EXPECT_EQ(view->GetSystemsHandler()->m_pCOMContainer, &m_engines)
                << "the linked engines are the driver's";
        }
    }
    EXPECT_EQ(view->GetSystemsHandler()->m_pCOMContainer, &m_engines)
        << "the linked engines are the driver's";

    // Without a trade system the engines' data notices go nowhere.
    m_engines.ReleaseTradeSystemBase();
    window.Clear();
    Send(UM_TRADESYSDATALOADED, 1, 7);
    // Absence can only be shown by waiting a while; the result of the wait is ignored and the
    // empty record decides.
    CRecordingWnd::WaitFor([&] { return !window.Messages().empty(); }, 300);
    EXPECT_TRUE(window.Messages().empty());

    // The view's own: the document's modified mark and the driver's status pane.
    m_document->SetModifiedFlag(FALSE);
    Send(UM_SETMODIFIED);
    EXPECT_TRUE(m_document->IsModified());
    Send(UM_SETTRAININGSTATUS, reinterpret_cast<WPARAM>("Downloading SPX"));
    EXPECT_EQ(m_frame->m_wndStatusBar.GetPaneText(0), "Downloading SPX");
    // A null text is not an error: the driver falls back to its own idle text.
    Send(UM_SETTRAININGSTATUS, 0);
    EXPECT_EQ(m_frame->m_wndStatusBar.GetPaneText(0), "Idle");
    m_programManager.UnregisterWindow(&window, "window");
}

TEST_F(ZEVAViewMessagesTest, OpeningOrClearingAFileStopsTrainingAndAnswersWhetherItStillRuns)
{
    MessagesTestView* view = Open();
    ASSERT_NE(view, nullptr);
    trainingfakes::Log calls;
    auto* optimiser = new trainingfakes::ScriptedOptimiser(calls);
    // The test takes its own reference, so the fake stays alive until the Release at the end,
    // whatever the engines do with theirs.
    optimiser->AddRef();
    // The real engine is set aside, not released, because the container has to get it back before
    // TearDown releases the engines.
    IGeneticNN* kept = m_engines.m_pGeneticNN;
    m_engines.m_pGeneticNN = optimiser;
    struct Case {
        UINT message;
        BOOL training;
        bool stopEnds;
        LRESULT result;
    };
    // The answer says whether training still runs after the stop: 0 when idle or when the stop
    // succeeds, 1 when the optimiser is told not to end. An idle optimiser must not be asked to
    // stop at all.
    const Case cases[] = {
        {UM_OPENINGFILE, FALSE, true, 0},
        {UM_OPENINGFILE, TRUE, true, 0},
        {UM_OPENINGFILE, TRUE, false, 1},
        {UM_STOPTRAINING, FALSE, true, 0},
        {UM_STOPTRAINING, TRUE, true, 0},
        {UM_STOPTRAINING, TRUE, false, 1},
        // The engines are emptied only once their training was stopped.
        {UM_FILECLEARED, FALSE, true, 0},
        {UM_FILECLEARED, TRUE, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.message) + (c.training ? " training" : " idle") +
                     (c.stopEnds ? "" : " stuck"));
        optimiser->training = c.training;
        optimiser->stopEnds = c.stopEnds;
        // The log is emptied for each case, so the count of stop calls belongs to this message
        // alone.
        calls.clear();
        EXPECT_EQ(Send(c.message, reinterpret_cast<WPARAM>("/files/SPX.zvn"), 0), c.result);
        const size_t stops = std::count(calls.begin(), calls.end(), "pred.StopTraining(wait)");
        EXPECT_EQ(stops, c.training ? 1u : 0u) << "a stop that waits, only while training";
    }
    // Puts the real engine back before the fake's reference is dropped, so the container is not
    // left pointing at a deleted object. The fake goes while its call log, a local of this test,
    // still exists.
    m_engines.m_pGeneticNN = kept;
    optimiser->Release();
}
