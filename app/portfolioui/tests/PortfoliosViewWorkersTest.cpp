#include "app/portfolioui/PortfoliosView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/portfolioui/tests/PortfolioViewTestKit.h"
#include "foundation/net/FetchlinkUpdateParams.h"
#include "foundation/system/SystemInfo.h"
#include "interfaces/testing/FakeTickerbook.h"
#include "platform/core/Clock.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/tests/HangGuard.h"

namespace {

// Holds the workers' repaints until released, so that a worker can be caught mid-quote.
class CRepaintGate {
public:
    // Holds the calls of Pass that come after it. The waiting and passed flags are never set back,
    // so one gate serves one hold.
    void Close()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = false;
    }
    void Open()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_open = true;
        }
        // Notified after the lock is released, so that a woken thread doesn't run straight into
        // the mutex.
        m_changed.notify_all();
    }
    // Runs on the thread that repaints. It first reports its arrival, which wakes WaitUntilHeld,
    // and then sleeps until the gate is open; through an open gate it goes without stopping. One
    // condition variable serves both directions, hence notify_all and a predicate on each wait.
    void Pass()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_waiting = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_open; });
        m_passed = true;
    }
    // Gives up after the guard time and returns false, so that a worker that never arrives fails
    // the test and doesn't hang it.
    bool WaitUntilHeld()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(qxtest::kHangGuardMs),
                                  [this] { return m_waiting; });
    }
    bool Passed()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_passed;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    // Open at first, so that repaints before Close go through.
    bool m_open = true;
    bool m_waiting = false;
    bool m_passed = false;
};

class PortfoliosViewWorkers : public pvtest::ViewFixture {
protected:
    LRESULT SendQuote(const char* symbol, float last, __time64_t seconds)
    {
        // SendMessage returns only when the handler is done, so this local exists for the whole
        // call.
        const TFinancialQuote quote = rttest::Quote(symbol, last, 1, true, seconds);
        return m_view->SendMessage(UM_LEVEL1QUOTE, reinterpret_cast<WPARAM>(&quote), 0);
    }
    // A view whose level I worker is caught inside its first quote until the gate opens.
    bool HoldTheLevelIWorker(const std::shared_ptr<CRepaintGate>& gate)
    {
        // FALSE leaves Create to the code below, so that the observer is in place before the
        // window and its workers start.
        MakeView(FALSE);
        pvtest::AddInvestment(m_portfolio, 0, "AAA");
        // The lambda shares ownership of the gate, because the view may keep the observer longer
        // than the test keeps its own reference.
        m_view->SetCellRepaintObserver([gate](int, int) { gate->Pass(); });
        if (m_view->Create(nullptr, &m_area, &m_engines, &m_pm) != 1) return false;
        // Closed only after Create, since a repaint on this thread would otherwise wait for a gate
        // that nobody is left to open.
        gate->Close();
        SendQuote("AAA", 1.0f, 1700000000);
        return gate->WaitUntilHeld();
    }
    bool WaitForQuotesApplied()
    {
        // An empty ring alone doesn't show that the last quote is finished, so the applying flag
        // must be down as well.
        return rttest::WaitServing(
            [this] { return m_view->GetLevel1Ring().IsEmpty() && !m_view->IsApplyingQuote(); });
    }
};

// A security data object that answers its data file's location.
class CDataFileBook : public FakeTickerbook {
public:
    CString path;
    // Allocates a new string on each call, as COM leaves it to the caller to free what it
    // receives.
    STDMETHOD(get_DataFileLoc)(BSTR* location) override
    {
        *location = SysAllocString(path);
        return S_OK;
    }
};

// A connection as the system reports it: none, a LAN card or a modem link.
void FakeConnection(const std::string& root, const char* kind)
{
    // With "none" the route table has just its header line, though eth0 still reports "up".
    // "modem" and "lan" share the same route and differ only in the type file.
    std::filesystem::create_directories(root + "/net/eth0");
    std::ofstream(root + "/route") << "Iface\tDestination\tGateway\tFlags\tRefCnt\tUse\tMetric\tMask\n"
                                   << (std::string(kind) == "none"
                                           ? ""
                                           : "eth0\t00000000\t0101A8C0\t0003\t0\t0\t0\t00000000\n");
    std::ofstream(root + "/net/eth0/operstate") << "up\n";
    std::ofstream(root + "/net/eth0/type") << (std::string(kind) == "modem" ? "512\n" : "1\n");
    TSystemSources sources;
    sources.netRoute = (root + "/route").c_str();
    sources.netClass = (root + "/net").c_str();
    SetSystemSources(sources);
}

} // namespace

TEST_F(PortfoliosViewWorkers, QuotesReachTheirInvestmentAndQueueItsRowOnce)
{
    MakeView();
    CZEVAPortfolioInvestment* inv = pvtest::AddInvestment(m_portfolio, 0, "AAA");
    pvtest::AddInvestment(m_portfolio, 0, "BBB");
    m_view->SetListItemCount(m_portfolio.GetListRowCount(), FALSE);
    const int row = m_portfolio.GetInvestmentRow(inv);
    // A quote for an unknown symbol still leaves the ring, but it touches no cell and queues no
    // row.
    SendQuote("ZZZ", 5.0f, 1700000000);
    ASSERT_TRUE(WaitForQuotesApplied());
    EXPECT_TRUE(Repainted().empty()) << "no investment holds the symbol";
    EXPECT_TRUE(m_view->GetQueuedRowUpdates().empty());

    SendQuote("AAA", 10.0f, 1700000000);
    SendQuote("AAA", 10.5f, 1700000060);
    ASSERT_TRUE(WaitForQuotesApplied());
    EXPECT_FLOAT_EQ(inv->LastPrice, 10.5f);
    // The list updater takes the row from the ring; the trend cell is the level I worker's own.
    ASSERT_TRUE(rttest::WaitServing([this] { return m_view->GetQueuedRowUpdates().empty(); }));
    const auto repainted = Repainted();
    // One trend repaint for each of the two quotes. Other cells in the record are ignored.
    EXPECT_EQ(std::count(repainted.begin(), repainted.end(), std::make_pair(row, int(kColTrend))), 2);
}

TEST_F(PortfoliosViewWorkers, PendingActionsWithNoneQueuedAreClearedByTheWorkers)
{
    MakeView();
    CZEVAPortfolioInvestment* inv = pvtest::AddInvestment(m_portfolio, 0, "AAA");
    // The flag is raised with no action behind it. The workers must lower it themselves, or the
    // quote would stay in the ring and the wait below would fail.
    m_view->SetActionsPending(TRUE);
    SendQuote("AAA", 12.0f, 1700000000);
    ASSERT_TRUE(WaitForQuotesApplied());
    EXPECT_FALSE(m_view->AreActionsPending());
    EXPECT_FLOAT_EQ(inv->LastPrice, 12.0f) << "the quote kept its place and was applied after the pause";
}

TEST_F(PortfoliosViewWorkers, AFullLevelIRingRefusesAndCountsTheNewest)
{
    auto gate = std::make_shared<CRepaintGate>();
    ASSERT_TRUE(HoldTheLevelIWorker(gate));
    // The worker holds the first entry: the ring takes capacity - 2 more.
    for (int i = 0; i < CPortfoliosView::kLevel1Slots - 2; ++i)
        SendQuote("AAA", 2.0f, 1700000001 + i);
    // The held quote still takes up a place, so kLevel1Slots - 1 quotes are stored by now and none
    // has been refused.
    EXPECT_EQ(m_view->GetLevel1Ring().GetRefusedCount(), 0);
    SendQuote("AAA", 3.0f, 1800000000);
    SendQuote("AAA", 3.0f, 1800000001);
    EXPECT_EQ(m_view->GetLevel1Ring().GetRefusedCount(), 2);
    // The worker can't end while it is held, so the stop is requested without waiting. The gate
    // must open afterwards, or taking down the view would wait on this worker.
    m_view->StopWorkerThreads(0);
    gate->Open();
}

TEST_F(PortfoliosViewWorkers, StopReportsAtOnceAndASecondCallStillWaits)
{
    auto gate = std::make_shared<CRepaintGate>();
    ASSERT_TRUE(HoldTheLevelIWorker(gate));
    // A wait of 0 reports the state at once. Asking again gives the same honest answer, not
    // success merely because a stop was already requested.
    EXPECT_FALSE(m_view->StopWorkerThreads(0)) << "the level I worker is mid-quote";
    EXPECT_FALSE(m_view->StopWorkerThreads(0));
    gate->Open();
    bool stopped = false;
    // Bounded to 100 calls, so that a worker that never ends fails the test.
    for (int call = 0; call < 100 && !stopped; ++call)
        stopped = m_view->StopWorkerThreads(10);
    EXPECT_TRUE(stopped);
    for (int worker = 0; worker < 3; ++worker)
        EXPECT_FALSE(m_view->IsWorkerAlive(worker)) << worker;
}

TEST_F(PortfoliosViewWorkers, DestroyingTheViewMidQuoteWaitsForTheWorker)
{
    auto gate = std::make_shared<CRepaintGate>();
    ASSERT_TRUE(HoldTheLevelIWorker(gate));
    // The opener thread reads this pointer into the view while the view is being destroyed. That
    // works because destruction waits for the held worker, the worker waits for the gate, and the
    // opener doesn't touch the ring after opening it.
    const CCircularQueue* ring = &m_view->GetLevel1Ring();
    // Opens the gate once the view has begun to stop, while it waits for its workers.
    std::thread opener([gate, ring] {
        while (ring->IsActive())
            std::this_thread::yield();
        gate->Open();
    });
    m_view.reset();
    // The opener ends by itself, because stopping the view makes the ring inactive and so ends its
    // loop.
    opener.join();
    EXPECT_TRUE(gate->Passed()) << "the worker finished its quote before the view went";
}

TEST_F(PortfoliosViewWorkers, DownloadThreadCountTable)
{
    const std::string root = std::string(getenv("XDG_CACHE_HOME")) + "/connection";
    // Without a connection the count is 1. A modem gets the minimum of 4, but no more than there
    // are investments, 3 in the third case. On a LAN the count grows with the investments, 5 for
    // 20, up to the maximum, 7 for 40. Limits of -3 and 0 still give 1.
    const struct {
        const char* connection;
        int investments, minimum, maximum, expected;
    } cases[] = {
        {"none", 20, 4, 7, 1}, {"modem", 20, 4, 7, 4}, {"modem", 3, 4, 7, 3}, {"lan", 3, 4, 7, 3},
        {"lan", 20, 4, 7, 5},  {"lan", 40, 4, 7, 7},   {"lan", 5, 0, 7, 5},   {"lan", 5, -3, 0, 1},
    };
    for (const auto& c : cases) {
        FakeConnection(root, c.connection);
        EXPECT_EQ(CPortfoliosView::CountDownloadThreads(c.investments, c.minimum, c.maximum), c.expected)
            << c.connection << " " << c.investments << " " << c.minimum;
    }
    // The sources are process-wide, so the defaults return before other tests run.
    SetSystemSources(TSystemSources());
}

TEST_F(PortfoliosViewWorkers, AFinishedUpdateOfTheOpenFilesDataGoesOnToTheMainView)
{
    CDataFileBook book;
    book.path = "/Data/AAA.csv";
    // The book lives on the stack. This extra reference keeps balanced Release calls from bringing
    // its count to zero.
    book.AddRef();
    m_engines.m_pTickerbook = &book;
    MakeView();
    // A job goes on only if it asks for a reload and its path is the open file's, compared without
    // regard to letter case.
    const struct {
        const char* path;
        int reload;
        bool passed;
    } cases[] = {{"/data/aaa.csv", 1, true}, {"/data/bbb.csv", 1, false}, {"/Data/AAA.csv", 0, false}};
    for (const auto& c : cases) {
        // The job belongs to the receiver once it is sent. The test touches it again only when it
        // was passed on to the main window, whose recorder doesn't free it.
        auto* job = new TDownloadJob;
        job->m_strDataFilePath = c.path;
        job->m_bNeedsUpdate = c.reload;
        m_view->SendMessage(UM_FETCHDONE, 3, reinterpret_cast<LPARAM>(job));
        PumpUntilIdle();
        const std::vector<rttest::TPosted> passed = m_main.Of(UM_FETCHDONE);
        ASSERT_EQ(passed.size(), c.passed ? 1u : 0u) << c.path << " " << c.reload;
        if (c.passed) {
            // The sender's 3 stays in the low word and the view adds 1 in the high word, giving
            // 0x10003.
            EXPECT_EQ(passed[0].wParam, 3u | 0x10000u);
            EXPECT_EQ(passed[0].lParam, reinterpret_cast<LPARAM>(job));
            delete job; // the main view's to free
        }
        m_main.posted.clear();
    }
    // The view goes first, while the engine pointer it was created with still leads to a living
    // book.
    m_view.reset();
    m_engines.m_pTickerbook = nullptr;
}

TEST_F(PortfoliosViewWorkers, TheUnreadNewsQuestionAnsweredNoOpensNothing)
{
    MakeView();
    CZEVAPortfolioInvestment* inv = pvtest::AddInvestment(m_portfolio, 0, "AAA");
    inv->LatestNews.m_Headline = "Up";
    inv->LatestNews.m_Link = "https://news.example/a";
    std::vector<CString> opened;
    // Collects the links in a local vector, so nothing is opened for real.
    m_portfolio.LinkOpener = [&opened](const CString& link) {
        opened.push_back(link);
        return TRUE;
    };
    ScopedMessageBoxRecorder boxes({IDNO});
    m_view->OpenUnreadNews();
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_NE(boxes.Calls()[0].text.Find("for each unread news article"), -1);
    EXPECT_TRUE(opened.empty());
    // A "No" must leave the article unread. The second question depends on that, as it opens this
    // same link and then counts the modification.
    EXPECT_EQ(m_modified, 0);

    boxes.QueueAnswer(IDYES);
    m_view->OpenUnreadNews();
    EXPECT_EQ(opened, (std::vector<CString>{"https://news.example/a"}));
    EXPECT_EQ(m_modified, 1);
}

TEST_F(PortfoliosViewWorkers, NoLevelIINoticeOnlyWithinMarketHours)
{
    const pvtest::ScopedNewYorkTime newYork;
    MakeView();
    const struct {
        __time64_t now;
        size_t boxes;
    } cases[] = {
        {1700492400, 1}, // Monday 10:00 New York
        {1700523000, 0}, // Monday 18:30 New York
    };
    for (const auto& c : cases) {
        QxSetFixedNow(c.now);
        // A new recorder for each case, so that its count starts at zero.
        ScopedMessageBoxRecorder boxes;
        m_view->ShowNoLevel2Message("XYZ");
        ASSERT_EQ(boxes.Count(), c.boxes) << c.now;
        if (c.boxes) {
            EXPECT_NE(boxes.Calls()[0].text.Find("No Level II Data for XYZ"), -1);
        }
    }
    QxClearFixedNow();
}

TEST_F(PortfoliosViewWorkers, TheBarTimerIsDueTenSecondsAfterTheNextFiveMinuteBar)
{
    const pvtest::ScopedNewYorkTime newYork;
    MakeView();
    // The interval is in seconds and gives the bar length, here five minutes.
    m_pm.m_nYahooQuoteInterval = 300;
    QxSetFixedNow(1700493000 + 65); // Monday 10:11:05 New York
    m_view->ScheduleBarTimer();
    // Counted from the bar boundary and not from now. 1700493000 is 10:10:00, so the next boundary
    // is 10:15:00 and the timer is due ten seconds later; now plus 300 would have been 10:16:05.
    EXPECT_EQ(m_view->GetBarTimerDue().GetTime(), 1700493000 + 300 + 10); // 10:15:10
    QxClearFixedNow();
}
