/*
 * Runs the portfolio's background work on real threads: writing the logs of an investment,
 * prefetching the next data file, and the deletions, quotes and list reads that overlap with other
 * threads. The first three tests share a fixture that builds one group of three investments, fixes
 * the clock and puts fakes in place of the online check, the file dates and the engines. They
 * start a worker, wait for its window message or its end, and only then read what it wrote. The
 * last test has no fixture and lets four threads work on one portfolio.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/system/COMContainer.h"
#include "platform/core/Clock.h"
#include "platform/core/Messages.h"
#include "platform/core/WinMessages.h"
#include "platform/core/Wnd.h"
#include "platform/core/tests/HangGuard.h"
#include "portfolio/Portfolio.h"
#include "portfolio/tests/LogEngineFakes.h"
#include "portfolio/tests/MessageWindow.h"
#include "portfolio/tests/PortfolioFixtures.h"
#include "portfolio/tests/TestFiles.h"

namespace {

using namespace std::chrono_literals;

// Waits up to five seconds for the message to reach the window.
bool Receive(const TestMessageWindow& window, UINT message)
{
    MSG msg;
    for (int i = 0; i < 500; ++i) {
        // The message number is both ends of the filter, so other messages stay in the queue.
        // PM_REMOVE takes the match out, so a second call with the same message needs a second
        // post.
        if (PeekMessage(&msg, window.wnd.m_hWnd, message, message, PM_REMOVE)) return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

// Files of the folder whose text holds part.
int FilesHolding(const std::string& folder, const std::string& part)
{
    int n = 0;
    // Adds 1 for a file that holds the text, however often it occurs there, so the result counts
    // files and not occurrences.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        n += ReadAll(entry.path().string()).find(part) != std::string::npos;
    return n;
}

class Workers : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(scratch.Path().empty());
        portfolioEngines.m_pTickerbook = &book;
        p.Engines = &portfolioEngines;
        CPortfolioGroup* g = MakeGroup("G", 1, {"*AAA", "*BBB", "*CCC"});
        g->LogEnabled = 1;
        g->Log.Folder = (scratch.Path() + "/").c_str();
        g->Log.FileType = kLogCsv;
        p.AddGroup(g);
        p.OnlineCheck = [] { return TRUE; };
        // Reports data that ends 86400 seconds, one day, before the fixed clock, so its age is the
        // same on every run.
        p.DataFileDate = [](CZEVAPortfolioInvestment&, int* hasTimes, LONGLONG* last) {
            *hasTimes = 0;
            *last = enginelogs::kEngineLogsNow - 86400;
            return TRUE;
        };
    }
    void TearDown() override
    {
        // The wait comes first: a worker may still be using the groups that Clear deletes and the
        // fakes that the containers let go of below.
        p.WaitForWorkers();
        p.Clear(0);
        portfolioEngines.m_pTickerbook = nullptr;
        engines.m_pTickerbook = nullptr;
        engines.m_pGeneticNN = nullptr;
        SetLogEngineReader(nullptr);
    }

    QxFixedNowScope clock{enginelogs::kEngineLogsNow};
    ScratchFolder scratch{"portworkers"};
    enginelogs::FakeTickerbook book;
    enginelogs::FakeGeneticNN genetic;
    enginelogs::FakeReader reader;
    CCOMContainer portfolioEngines;
    CCOMContainer engines;
    // Declared last and so destroyed first, while the containers and fakes it points to still
    // exist.
    CPortfolio p;
};

TEST_F(Workers, LogFilesInfoWritesBothLogsAndTellsTheWindow)
{
    CZEVAPortfolioInvestment* inv = p.GetInvestment(0, 1);
    inv->Name = "Acme";
    inv->LastPrice = 10;
    p.SetCurrentInvestment(inv);
    engines.m_pGeneticNN = &genetic;
    SetLogEngineReader(&reader);
    TestMessageWindow window("PortfolioWorkersTest");
    // Read after SetUp has already handed the book to the portfolio's container, so the later refs
    // + 1 measures just the reference taken for the given engines.
    const ULONG refs = book.Refs;
    ASSERT_TRUE(p.StartLogFilesInfo(&window.wnd, &engines, 0));
    ASSERT_TRUE(Receive(window, UM_LOGINFOWRITTEN));
    // The message alone does not show that the thread has ended, so the engines and files are read
    // after this wait.
    p.WaitForWorkers();
    const std::string dir = scratch.Path();
    EXPECT_NE(ReadAll(dir + "/Acme's Output Log.csv").find("BBB.zpf"), std::string::npos);
    EXPECT_NE(ReadAll(dir + "/Acme's Performance Log.csv").find("BBB.zpf,"), std::string::npos);
    // The given engines took the portfolio's security data object, counted.
    EXPECT_EQ(engines.m_pTickerbook, &book);
    EXPECT_EQ(book.Refs, refs + 1);

    // With logging off nothing is written, and the window still hears the end.
    std::filesystem::remove(dir + "/Acme's Output Log.csv");
    p.GetGroup(0)->LogEnabled = 0;
    ASSERT_TRUE(p.StartLogFilesInfo(&window.wnd, &engines, 0));
    ASSERT_TRUE(Receive(window, UM_LOGINFOWRITTEN));
    p.WaitForWorkers();
    EXPECT_FALSE(std::filesystem::exists(dir + "/Acme's Output Log.csv"));
}

TEST_F(Workers, PrefetchUpdatesTheNextFileWithoutMovingThePosition)
{
    std::mutex mu;
    std::vector<CString> updated;
    p.DataFileUpdate = [&](CZEVAPortfolioInvestment& inv, CCOMContainer*, IInvestmentProgramManager*, int) {
        // The callback runs on the worker. The test thread reads the vector without the lock, but
        // only after WaitForWorkers.
        std::lock_guard lk(mu);
        updated.push_back(inv.GetSymbol());
        return 1;
    };
    p.SetCurrentInvestment(p.GetInvestment(0, 0));
    ASSERT_TRUE(p.StartPrefetch());
    p.WaitForWorkers();
    ASSERT_EQ(updated.size(), 1u);
    EXPECT_EQ(updated[0], CString("BBB"));
    EXPECT_EQ(p.GetCurrentGroupIndex(), 0);
    EXPECT_EQ(p.GetCurrentInvestmentIndex(), 0);
    EXPECT_EQ(FilesHolding(scratch.Path(), "Downloading Successful for BBB.zpf"), 1);

    // Offline: no thread. One cycling investment: nothing to fetch ahead.
    p.OnlineCheck = [] { return FALSE; };
    EXPECT_FALSE(p.StartPrefetch());
    p.OnlineCheck = [] { return TRUE; };
    // With BBB and CCC inactive only AAA still cycles. The start still succeeds, unlike the
    // offline one, but the callback is not called, so the count stays at 1.
    p.GetInvestment(0, 1)->Active = 0;
    p.GetInvestment(0, 2)->Active = 0;
    ASSERT_TRUE(p.StartPrefetch());
    p.WaitForWorkers();
    EXPECT_EQ(updated.size(), 1u);
}

// Every way of deleting groups waits for the worker that is updating one of their investments,
// and the worker, which still reads the portfolio, is not locked out meanwhile.
TEST_F(Workers, DeletionsWaitForTheUpdateThatUsesThem)
{
    const std::function<void(CPortfolio&)> deletions[] = {
        [](CPortfolio& q) { q.RemoveGroup(0, TRUE); },
        [](CPortfolio& q) { q.RemoveAllGroups(); },
        [](CPortfolio& q) { q.SetGroupCount(2); },
        [](CPortfolio& q) { q.RemoveInvestment(q.GetGroup(0), 1); },
        [](CPortfolio& q) { q = CPortfolio(); },
    };
    for (size_t round = 0; round < std::size(deletions); ++round) {
        // A round can leave no group, or a group with fewer than three investments, such as the
        // two left after RemoveInvestment. The next round needs all three, because AAA must have a
        // following investment to prefetch and the worker expects to count 3.
        if (p.GroupCount == 0 || p.GetGroup(0)->GetInvestmentCount() < 3) {
            p.RemoveAllGroups();
            p.AddGroup(MakeGroup("G", 1, {"*AAA", "*BBB", "*CCC"}));
        }
        p.SetCurrentInvestment(p.GetInvestment(0, 0));
        // The callback holds these locals by reference, so the worker must be done with them
        // before the round ends. The joined deletion ensures that, since it waits for the worker.
        std::mutex mu;
        std::condition_variable cv;
        bool started = false, release = false;
        int seen = -1;
        p.DataFileUpdate = [&](CZEVAPortfolioInvestment& inv, CCOMContainer*, IInvestmentProgramManager*,
                               int) {
            std::unique_lock lk(mu);
            started = true;
            cv.notify_all();
            // The wait gives up the mutex, which lets the test thread see started and later set
            // release.
            cv.wait(lk, [&] { return release; });
            inv.DataLocation = "/updated/"; // the investment is still alive here
            // Called while a deletion is pending. If the deletion waited with the portfolio
            // locked, this read would block and neither thread could go on. The count of 3 also
            // shows that nothing had been removed yet.
            seen = p.GetInvestmentCount();  // and the portfolio can be read
            return 0;
        };
        ASSERT_TRUE(p.StartPrefetch());
        {
            std::unique_lock lk(mu);
            ASSERT_TRUE(cv.wait_for(lk, qxtest::kHangGuard, [&] { return started; })) << round;
        }
        std::atomic<bool> deleted{false};
        std::thread deleter([&] {
            deletions[round](p);
            deleted = true;
        });
        // Gives a deletion that does not wait 50 ms to show itself. One that does wait cannot
        // finish before release is set, so a slow machine causes no false failure.
        std::this_thread::sleep_for(50ms);
        EXPECT_FALSE(deleted.load()) << round;
        {
            std::lock_guard lk(mu);
            // Set under the mutex so that the change cannot fall between the worker's test of the
            // flag and its sleep, where the wake-up would be lost.
            release = true;
        }
        cv.notify_all();
        deleter.join();
        EXPECT_TRUE(deleted.load()) << round;
        EXPECT_EQ(seen, 3) << round;
    }
}

// Quotes, expanding and collapsing, and list reads on four threads at once.
TEST(PortfolioThreads, QuotesRowsAndExpansionTogether)
{
    CPortfolio p;
    for (int g = 0; g < 3; ++g)
        p.AddGroup(MakeGroup("G", 1, {"AAA", "BBB", "AAA", "CCC"}));
    std::atomic<bool> failed{false};
    auto quotes = [&](const char* symbol) {
        TFinancialQuote q;
        q.Symbol = CString(symbol);
        q.QuoteSource = 1;
        const int run = 1, option = 0;
        std::vector<int> rows;
        for (int round = 0; round < 150; ++round) {
            // The price climbs by 0.01 a round, so the last round, 149, leaves 10 + 1.49 = 11.49,
            // the value checked at the end.
            q.Last = 10.0f + static_cast<float>(round) * 0.01f;
            q.QuoteTime.Set(CTimeEx(CTime(kMondayMorning + round)));
            p.ApplyQuote(&run, &q, rows, &option);
            // A -1 ends the list of changed rows, and what follows it is not looked at.
            for (int r : rows) {
                if (r == -1) break;
                if (r < 0 || r >= p.GetAllRowsCount()) failed = true;
            }
        }
    };
    std::thread a(quotes, "AAA"), b(quotes, "CCC");
    std::thread expander([&] {
        for (int round = 0; round < 300; ++round) {
            // No thread adds or removes groups or investments, so these pointers stay valid. Over
            // six rounds each group is both collapsed and expanded.
            CPortfolioGroup* g = p.GetGroup(round % 3);
            g->SetExpanded(round % 2);
        }
    });
    std::thread reader([&] {
        for (int round = 0; round < 300; ++round) {
            // The count may be out of date as soon as it is read, because the expander keeps
            // running. A row that is no longer found is therefore accepted, and only a found row
            // without a group is a failure.
            const int rows = p.GetListRowCount();
            for (int r = 0; r < rows; ++r) {
                CPortfolioGroup* g = nullptr;
                CZEVAPortfolioInvestment* inv = nullptr;
                int totals = 0;
                if (p.GetRowItem(r, &g, &inv, &totals) && !g) failed = true;
                if (inv && TryClaimRow(inv)) ReleaseRow(inv);
            }
        }
    });
    a.join();
    b.join();
    expander.join();
    reader.join();
    EXPECT_FALSE(failed.load());
    // This is the second AAA of the last group, so the quote must reach duplicates within a group
    // and in later groups.
    EXPECT_FLOAT_EQ(p.GetInvestment(2, 2)->LastPrice, 11.49f);
    EXPECT_EQ(p.GetInvestment(1, 3)->RowBusy, 0);
}

} // namespace
