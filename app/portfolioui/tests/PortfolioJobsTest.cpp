/*
 * Exercises the background work of CPortfoliosView: the pool that updates investments and data
 * files, the news checks, alert mail, setting-change messages and the prefetch during training.
 * The tests replace the outside world with hooks on the view and portfolio, a registered class
 * factory and loopback servers, then start a job by a direct call or a window message. Pool
 * threads write what they were asked into mutex-guarded lists, which the test thread compares as
 * sorted copies because thread order varies. While it waits, the test thread goes on serving
 * messages. Hooks go in before an update starts, and the view is destroyed before the objects its
 * threads use.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/portfolioui/PortfoliosView.h"
#include "app/portfolioui/tests/PortfolioViewTestKit.h"
#include "foundation/net/TEmailSettings.h"
#include "foundation/net/TWebLinkQuery.h"
#include "foundation/net/tests/SmtpTestServers.h"
#include "interfaces/IFetchlink.h"
#include "interfaces/testing/FakeTickerbook.h"
#include "platform/core/ComModule.h"
#include "platform/core/Messages.h"
#include "platform/core/WinMessages.h"
#include "platform/core/tests/FileTestSupport.h"
#include "platform/core/tests/HangGuard.h"
#include "platform/module/Profile.h"
#include "platform/net/tests/LoopbackHttpServer.h"
#include "platform/net/tests/LoopbackTlsServer.h"
#include "portfolio/Portfolio.h"

namespace {

// Builds one tab-separated article line: key, link, headline, time in seconds, source and symbol.
// It has no line end, so callers add "\n" themselves and can join lines or leave an empty one
// between them.
std::string NewsLine(const std::string& headline, long long time)
{
    return "key\tx*http://news.example/" + headline + "\t" + headline + "\t" + std::to_string(time) +
           "\tat Wire\tABC";
}

class PortfolioJobsTest : public pvtest::ViewFixture {
protected:
    // A column set showing the kinds given, in that order.
    void ShowColumns(std::vector<int> kinds)
    {
        // Both strings hold one comma-separated entry per column kind, in order of kind. For kinds
        // {3, 4} shown is "0,0,0,1,1,0,..." and order is "-1,-1,-1,0,1,-1,...", where -1 marks a
        // hidden kind. If a kind were given twice, its last position would win.
        CString shown, order;
        for (int kind = 0; kind < kPortfolioColumnKinds; ++kind) {
            int position = -1;
            for (size_t i = 0; i < kinds.size(); ++i)
                if (kinds[i] == kind) position = static_cast<int>(i);
            shown += kind ? "," : "";
            shown += position >= 0 ? "1" : "0";
            order += kind ? "," : "";
            order += std::to_string(position).c_str();
        }
        ASSERT_TRUE(m_view->InstallColumnSet(shown, order, "Jobs"));
        m_view->RebuildColumns();
    }
    CString ColumnTitle(int kind)
    {
        // The buffer starts zeroed, so a column that can't be read gives an empty title rather
        // than leftover memory. A title longer than 63 characters would be cut.
        char text[64] = {};
        LVCOLUMN column{};
        column.mask = LVCF_TEXT;
        column.pszText = text;
        column.cchTextMax = sizeof text;
        m_view->GetList().GetColumn(m_view->GetListColumnOfKind(kind), &column);
        return text;
    }
};

} // namespace

TEST_F(PortfolioJobsTest, NewsCheckRunsOnTheFirstAndLastValueOfTheCycle)
{
    MakeView(FALSE);
    const int intervals[] = {3, 0, -2};
    // The stored values 3, 0 and -2 must all give the same cycle of four updates, with a check on
    // its first and last: 1, 4, 5, 8, 9. The setting is written before the view is constructed,
    // and every pass has its own view, so each count starts afresh.
    for (int stored : intervals) {
        WriteProfileInt(CPortfoliosView::kSettingsKey, "CheckForNewNewsInterval", stored);
        CPortfoliosView view(&m_pm);
        std::vector<int> checked;
        for (int update = 1; update <= 9; ++update)
            if (view.AdvanceUpdateCycle()) checked.push_back(update);
        EXPECT_EQ(checked, (std::vector<int>{1, 4, 5, 8, 9})) << stored;
    }
}

namespace {

// The retrieval server each pool thread makes; it only has to exist.
class CIdleFetchlink : public enginestubs::StubFetchlink<CComObjectBase<IFetchlink>> {};

// Hands out idle retrieval servers and counts them, so tests can tell how many the pool asked for.
// The count is atomic because pool threads create their servers themselves.
class CIdleFetchlinkFactory : public CComObjectBase<IClassFactory> {
public:
    std::atomic<int> made{0};
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override
    {
        if (outer) return CLASS_E_NOAGGREGATION;
        ++made;
        auto* object = new CIdleFetchlink;
        // This temporary reference keeps the object alive through QueryInterface. If the interface
        // is refused, Release drops the last reference and frees the object; if it is granted, the
        // caller's reference keeps it.
        object->AddRef();
        const HRESULT hr = object->QueryInterface(iid, out);
        object->Release();
        return hr;
    }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }
};

// The update pool over a fake retrieval: what each step was asked for, in any thread's order.
class PortfolioUpdatePoolTest : public PortfolioJobsTest {
protected:
    void SetUp() override
    {
        PortfolioJobsTest::SetUp();
        // The factory is a member of the fixture, so the fixture holds a reference of its own
        // while the registration and the pool threads take and release theirs.
        m_factory.AddRef();
        ASSERT_EQ(RegisterInprocFactory(CLSID_Fetchlink, &m_factory), S_OK);
        m_pm.SetKeepDataUpToDate(TRUE);
        // Stands in for the data file update: it notes the file and the name of the thread that
        // handled it, and touches no file on disk.
        m_portfolio.DataFileUpdate = [this](CZEVAPortfolioInvestment& investment, CCOMContainer*,
                                            IInvestmentProgramManager*, int) {
            Record(m_dataFiles, investment.GetDataLocation());
            Record(m_sections, GetThreadTaskName());
            return 1;
        };
        m_engines.m_pTickerbook = &m_book;
    }
    void TearDown() override
    {
        // The order matters. A retrieval still blocked on m_released has to be let go first, or
        // destroying the view could wait for it without end. The view then goes while the book,
        // the hook and the factory are still in place for its last threads.
        Release();
        m_view.reset();
        m_engines.m_pTickerbook = nullptr;
        m_portfolio.DataFileUpdate = nullptr;
        RevokeInprocFactory(CLSID_Fetchlink);
        PortfolioJobsTest::TearDown();
    }
    // Makes a view whose update needs no network: the online check gives a fixed answer, news
    // comes back empty without a pause, and the retriever notes the request and returns FALSE.
    // Tests that need another hook replace it after this call and before starting the update.
    CPortfoliosView& MakeUpdatingView(BOOL online = TRUE)
    {
        MakeView();
        m_view->SetOnlineCheck([online] { return online; });
        m_view->SetNewsPause(0);
        m_view->SetNewsFetcher([](const CString&, std::string&, DWORD&) { return 0; });
        m_view->SetCurrentDataRetriever(
            [this](CZEVAPortfolioInvestment& investment, stConnectionParams*, CCOMContainer& retrieval) {
                // These two checks run on pool threads, so they count failures in atomics for the
                // test thread to examine afterwards. StatusImage has to be 14 while the retrieval
                // is under way.
                if (!retrieval.m_pFetchlink) ++m_withoutServer;
                if (investment.StatusImage != 14) ++m_notMarked;
                Record(m_retrieved, investment.GetSymbol());
                Record(m_sections, GetThreadTaskName());
                return FALSE;
            });
        return *m_view;
    }
    CZEVAPortfolioInvestment* Add(int group, const char* symbol, const char* dataFile, int kind = 0)
    {
        CZEVAPortfolioInvestment* investment = pvtest::AddInvestment(m_portfolio, group, symbol);
        investment->SetDataLocation(dataFile);
        investment->Kind = kind;
        return investment;
    }
    // One thread, whose retrieval of the symbol waits until Release; TRUE once it waits.
    bool StartHeldUpdate(const char* symbol)
    {
        // With minimum and maximum both 1 there is a single thread, so holding it on one symbol
        // stops the whole update at a known point.
        WriteProfileInt(CPortfoliosView::kSettingsKey, "MinDownloadThreads", 1);
        WriteProfileInt(CPortfoliosView::kSettingsKey, "MaxDownloadThreads", 1);
        // Replaces the retriever from MakeUpdatingView, so thread names, missing servers and
        // unmarked rows are not recorded in a held update.
        m_view->SetCurrentDataRetriever([this, held = CString(symbol)](CZEVAPortfolioInvestment& investment,
                                                                       stConnectionParams*, CCOMContainer&) {
            Record(m_retrieved, investment.GetSymbol());
            if (investment.GetSymbol() == held) {
                // A promise can be fulfilled once and gives out its future once. A test may
                // therefore call StartHeldUpdate a single time, and the held symbol may be
                // retrieved just once, or the standard library throws.
                m_entered.set_value();
                m_released.wait();
            }
            return FALSE;
        });
        m_view->StartInvestmentUpdate();
        auto inside = m_entered.get_future();
        // Polls with a zero wait instead of blocking on the future, so messages that the pool
        // thread sends to this thread are answered in between. A plain wait could leave both
        // threads waiting for each other.
        return WaitServingSentMessages(
            [&] { return inside.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 5,
            qxtest::kHangGuardMs);
    }
    void Release()
    {
        // Tests call this and TearDown calls it again. The exchange lets the first call alone
        // fulfil the promise, since a second set_value would throw.
        if (!m_releasedOnce.exchange(true)) m_release.set_value();
    }
    bool WaitForUpdate()
    {
        return WaitServingSentMessages(
            [this] {
                // Pumps queued messages before looking at the count, so whatever the finishing
                // threads posted to the view is handled by the time this returns TRUE.
                PumpUntilIdle();
                return m_view->GetRunningUpdateThreads() == 0;
            },
            5, qxtest::kHangGuardMs);
    }
    void Record(std::vector<std::string>& list, const CString& text)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        list.push_back(text.str());
    }
    std::vector<std::string> Sorted(const std::vector<std::string>& list)
    {
        // Copies under the lock and sorts the copy, so a thread that is still recording can't
        // change the list during the sort, and expectations don't depend on which thread came
        // first.
        std::lock_guard<std::mutex> lock(m_lock);
        std::vector<std::string> sorted = list;
        std::sort(sorted.begin(), sorted.end());
        return sorted;
    }

    // The open file's security data: each thread's server is linked to it as its data provider.
    class CLinkingBook : public FakeTickerbook {
    public:
        std::atomic<int> linked{0};
        STDMETHOD(LinkDataProvider)(int, int, CCOMContainer* container) override
        {
            // Counts a link only when the container already carries its server. Comparing this
            // with the number of servers made shows that none was left unlinked.
            if (container && container->m_pFetchlink) ++linked;
            return S_OK;
        }
    } m_book;
    CIdleFetchlinkFactory m_factory;
    std::vector<std::string> m_sections;
    std::promise<void> m_entered;
    std::promise<void> m_release;
    // Initialised from m_release, so it has to stay declared after it. Being shared, it can be
    // waited on repeatedly, and once released it lets every later wait through at once.
    std::shared_future<void> m_released = m_release.get_future().share();
    std::atomic<bool> m_releasedOnce{false};
    std::mutex m_lock;
    std::vector<std::string> m_retrieved;
    std::vector<std::string> m_dataFiles;
    std::atomic<int> m_withoutServer{0};
    std::atomic<int> m_notMarked{0};
};

} // namespace

// The online check answers TRUE here, but the retriever brings no price. The update then takes the
// last close from the data file for the unpriced investment, leaving alone the one that has a
// price and the one of kind 1.
TEST_F(PortfolioUpdatePoolTest, OfflineTheUpdateValuesUnpricedInvestmentsAtTheirDataFilesLastClose)
{
    CZEVAPortfolioInvestment* unpriced = Add(0, "TTRC", "/data/ttrc.csv");
    CZEVAPortfolioInvestment* priced = Add(0, "MSFT", "/data/MSFT.csv");
    priced->LastPrice = 180;
    CZEVAPortfolioInvestment* cash = Add(0, "CASH", "", 1);
    MakeUpdatingView();
    m_view->SetDataFileCloseReader([this](const CString& path, const CString&, float& close, CTime& when) {
        // The data file hook writes to the same list, so the "read " prefix tells a read of the
        // close apart from an update of the same file.
        Record(m_dataFiles, "read " + path);
        close = 51.95f;
        when = CTime(1766534400);
        return TRUE;
    });
    m_view->StartInvestmentUpdate();
    ASSERT_TRUE(WaitForUpdate());
    EXPECT_FLOAT_EQ(unpriced->LastPrice, 51.95f);
    EXPECT_EQ(unpriced->PricedFromDataFile, 1);
    EXPECT_FLOAT_EQ(priced->LastPrice, 180.0f) << "a price stays";
    EXPECT_EQ(priced->PricedFromDataFile, 0);
    EXPECT_EQ(cash->PricedFromDataFile, 0);
    const auto files = Sorted(m_dataFiles);
    EXPECT_EQ(std::count(files.begin(), files.end(), "read /data/ttrc.csv"), 1);
    EXPECT_EQ(std::count(files.begin(), files.end(), "read /data/MSFT.csv"), 0);
}

TEST_F(PortfolioUpdatePoolTest, EachInvestmentOnceASharedDataFileOnceCashNever)
{
    Add(0, "ABC", "/data/ABC.csv");
    Add(0, "XYZ", "/data/SHARED.csv");
    Add(0, "CASH", "/data/CASH.csv", 1);
    Add(1, "QQQ", "/data/SHARED.csv");
    Add(1, "DEF", "/data/DEF.csv");
    // Brought up to date after this update started: its file is left alone.
    Add(1, "NEW", "/data/NEW.csv")->DataTimeA = CTime::GetCurrentTime() + CTimeSpan(3600);
    Add(1, "LOWER", "/data/shared.csv");
    MakeUpdatingView();
    m_view->StartInvestmentUpdate();
    ASSERT_TRUE(WaitForUpdate());
    // Six of the seven investments are retrieved; the one of kind 1 is left out although it names
    // a file. XYZ and QQQ share one file, which is handled once, while /data/shared.csv counts as
    // a different file because paths are compared by case. That leaves four files.
    EXPECT_EQ(Sorted(m_retrieved), (std::vector<std::string>{"ABC", "DEF", "LOWER", "NEW", "QQQ", "XYZ"}));
    EXPECT_EQ(Sorted(m_dataFiles), (std::vector<std::string>{"/data/ABC.csv", "/data/DEF.csv",
                                                             "/data/SHARED.csv", "/data/shared.csv"}));
    std::vector<std::string> handled;
    for (const CString& path : m_view->GetUpdatedDataFiles())
        handled.push_back(path.str());
    std::sort(handled.begin(), handled.end());
    EXPECT_EQ(handled, Sorted(m_dataFiles));
    EXPECT_EQ(m_withoutServer.load(), 0) << "every thread retrieves through its own server";
    EXPECT_EQ(m_notMarked.load(), 0) << "the row shows the update while it runs";
    EXPECT_GE(m_factory.made.load(), 1);
    EXPECT_EQ(m_book.linked.load(), m_factory.made.load());
    // Every retrieval and file update noted its thread's name, so the list is full of repeats;
    // unique removes them only because the copy is sorted. Both names must remain, which means
    // that two threads each did some of the work.
    std::vector<std::string> sections = Sorted(m_sections);
    sections.erase(std::unique(sections.begin(), sections.end()), sections.end());
    EXPECT_EQ(sections, (std::vector<std::string>{"ZEVA.exe (Update Investments Section 1)",
                                                  "ZEVA.exe (Update Investments Section 2)"}));
    for (int i = 0; i < m_portfolio.GetInvestmentCount(); ++i)
        EXPECT_EQ(m_portfolio.GetInvestmentAt(i)->StatusImage, -1) << "the status is restored";

    // The next update handles every file again; without "KeepDataUpToDate" none.
    m_view->StartInvestmentUpdate();
    ASSERT_TRUE(WaitForUpdate());
    // Totals accumulate over the updates: 4 files twice make 8. The third update runs with the
    // setting off and adds none, yet still retrieves, giving 3 times 6, or 18 retrievals.
    EXPECT_EQ(Sorted(m_dataFiles).size(), 8u);
    m_pm.SetKeepDataUpToDate(FALSE);
    m_view->StartInvestmentUpdate();
    ASSERT_TRUE(WaitForUpdate());
    EXPECT_EQ(Sorted(m_retrieved).size(), 18u);
    EXPECT_EQ(Sorted(m_dataFiles).size(), 8u);
}

TEST_F(PortfolioUpdatePoolTest, OfflineStartsNothing)
{
    Add(0, "ABC", "/data/ABC.csv");
    MakeUpdatingView(FALSE);
    int asked = 0;
    // The comma expression counts the call and then returns 0, so even one news request made while
    // offline would show in the count.
    m_view->SetNewsFetcher([&](const CString&, std::string&, DWORD&) { return ++asked, 0; });
    m_view->StartInvestmentUpdate();
    EXPECT_EQ(m_view->GetRunningUpdateThreads(), 0);
    EXPECT_EQ(m_factory.made.load(), 0);
    EXPECT_TRUE(m_retrieved.empty());
    EXPECT_EQ(m_view->GetUpdateCycle(), 0);
    EXPECT_EQ(asked, 0);
}

// Without a connection no update thread starts, yet the file closes are still read by separate
// quote jobs. The priced investment's file must not be read.
TEST_F(PortfolioUpdatePoolTest, OfflineUnpricedInvestmentsAreValuedAtTheirDataFilesLastClose)
{
    CZEVAPortfolioInvestment* unpriced = Add(0, "TTRC", "/data/ttrc.csv");
    CZEVAPortfolioInvestment* priced = Add(0, "MSFT", "/data/MSFT.csv");
    priced->LastPrice = 180;
    MakeUpdatingView(FALSE);
    m_view->SetDataFileCloseReader([this](const CString& path, const CString&, float& close, CTime& when) {
        Record(m_dataFiles, path);
        close = 51.95f;
        when = CTime(1766534400);
        return TRUE;
    });
    m_view->StartInvestmentUpdate();
    // WaitForUpdate would return at once here, as no update thread is running. The test watches
    // the investment itself instead, and takes its lock because a job on another thread writes the
    // price.
    ASSERT_TRUE(WaitServingSentMessages(
        [&] {
            PumpUntilIdle();
            CSingleLock lock(&unpriced->Lock, TRUE);
            return unpriced->PricedFromDataFile == 1;
        },
        5, qxtest::kHangGuardMs));
    EXPECT_FLOAT_EQ(unpriced->LastPrice, 51.95f);
    EXPECT_FLOAT_EQ(priced->LastPrice, 180.0f);
    EXPECT_EQ(m_view->GetRunningUpdateThreads(), 0) << "still no update";
    m_view.reset(); // waits for the quote jobs
    EXPECT_EQ(Sorted(m_dataFiles), std::vector<std::string>{"/data/ttrc.csv"});
}

// One thread held on its first investment: a second start adds no thread, and a portfolio opened
// meanwhile ends the update after the investment in hand.
TEST_F(PortfolioUpdatePoolTest, ARunningUpdateIsNotStartedAgainAndAnOpenedPortfolioEndsIt)
{
    // The empty data file paths leave the update with nothing but retrievals, so m_retrieved shows
    // exactly how far it came.
    for (const char* symbol : {"AAA", "BBB", "CCC"})
        Add(0, symbol, "");
    MakeUpdatingView();
    ASSERT_TRUE(StartHeldUpdate("AAA"));
    EXPECT_EQ(m_view->GetRunningUpdateThreads(), 1);
    m_view->StartInvestmentUpdate();
    EXPECT_EQ(m_view->GetRunningUpdateThreads(), 1);
    EXPECT_EQ(m_factory.made.load(), 1) << "no second thread";
    // SendMessage returns after the view has handled the message, so the update has been told to
    // end while AAA is still held. Once released, the thread finishes AAA and never asks for BBB
    // or CCC.
    m_view->SendMessage(UM_PORTFOLIOOPENED, 0, 0);
    Release();
    ASSERT_TRUE(WaitForUpdate());
    EXPECT_EQ(Sorted(m_retrieved), (std::vector<std::string>{"AAA"}));
}

// A deletion holds the portfolio's lock while it waits for the investment in hand: the thread
// lets go of it before it needs that lock, and skips what is gone.
TEST_F(PortfolioUpdatePoolTest, InvestmentsDeletedWhileTheUpdateRunsAreLetGo)
{
    for (const char* symbol : {"AAA", "BBB"})
        Add(0, symbol, "/data/AAA.csv");
    MakeUpdatingView();
    ASSERT_TRUE(StartHeldUpdate("AAA"));
    // The deletion blocks until the held investment is let go, so it needs a thread of its own;
    // called here, it would never reach the Release below.
    std::thread deleter([this] { m_portfolio.RemoveAllGroups(); });
    // Released once the deletion holds the portfolio's lock.
    WaitServingSentMessages(
        [this] {
            // A lock attempt with zero timeout fails once the deleting thread owns the lock, which
            // is the state being waited for. If it succeeds, the deletion hasn't got that far, and
            // the lock is given back at once.
            CSingleLock probe(&m_portfolio.Lock);
            if (!probe.Lock(0)) return true;
            probe.Unlock();
            return false;
        },
        1, qxtest::kHangGuardMs);
    Release();
    deleter.join();
    ASSERT_TRUE(WaitForUpdate());
    EXPECT_EQ(Sorted(m_retrieved), (std::vector<std::string>{"AAA"}));
    EXPECT_TRUE(m_dataFiles.empty()) << "a deleted investment's file is left alone";
}

// Code 0: the current investment takes the open file's symbol; its symbol cell is redrawn when shown.
TEST_F(PortfolioJobsTest, OpenFileValuesRenameTheCurrentInvestment)
{
    class CSymbolBook : public FakeTickerbook {
    public:
        // By COM convention the caller owns the returned string and frees it.
        STDMETHOD(get_StockSymbol)(BSTR* out) override
        {
            *out = SysAllocString(CString("NEWSYM"));
            return S_OK;
        }
    } book;
    m_engines.m_pTickerbook = &book;
    pvtest::AddInvestment(m_portfolio, 0, "ABC");
    CZEVAPortfolioInvestment* current = pvtest::AddInvestment(m_portfolio, 0, "OLD");
    MakeView();
    const struct {
        std::vector<int> shown;
        bool redrawn;
    } cases[] = {{{3, 4}, true}, {{4}, false}};
    // Kind 3, the symbol column, is in the first set and absent from the second. The symbol must
    // change in both cases, but a repaint of its cell is expected only in the first.
    for (const auto& c : cases) {
        ShowColumns(c.shown);
        // Undoes the rename of the previous case. Repaints are cleared after this setup, so that
        // those counted come from the message alone.
        current->SetSymbol("OLD");
        m_portfolio.SetCurrentInvestment(current);
        ClearRepainted();
        m_view->SendMessage(UM_SETTINGCHANGED, 0, 0);
        EXPECT_EQ(current->GetSymbol().str(), "NEWSYM");
        const auto repainted = Repainted();
        const auto cell = std::make_pair(m_portfolio.GetInvestmentRow(current), int(kColSymbol));
        EXPECT_EQ(std::count(repainted.begin(), repainted.end(), cell) > 0, c.redrawn);
    }
    // The book is local to this test while the view lives until TearDown, so the pointer has to be
    // cleared before the book goes out of scope.
    m_engines.m_pTickerbook = nullptr;
}

TEST_F(PortfolioJobsTest, ConfidenceLevelIsOfferedAsWholeHundredthsCutTowardZero)
{
    // Levels are multiplied by 100 and cut, not rounded: 0.125 gives 12.5 and so 12, and 0.009
    // gives 0.9 and so 0. In binary floating point 0.57 * 100 falls just below 57, hence 56.
    const struct {
        double level;
        int taken;
    } cases[] = {{0.125, 12}, {0.57, 56}, {0.009, 0}};
    MakeView();
    std::vector<CZEVAPortfolioInvestment*> investments;
    for (const auto& c : cases) {
        // A new investment each time: one whose value is set takes no other.
        CZEVAPortfolioInvestment* inv = pvtest::AddInvestment(m_portfolio, 0, "ABC");
        investments.push_back(inv);
        m_portfolio.SetCurrentInvestment(inv);
        double level = c.level;
        // The message carries the address of a local double. That works because SendMessage
        // returns only after the view has handled it; a posted message could arrive when the
        // variable is gone.
        m_view->SendMessage(UM_SETTINGCHANGED, 4, reinterpret_cast<LPARAM>(&level));
        EXPECT_EQ(inv->TradeSysResults.HoldingLimit, c.taken) << c.level;
    }
    m_portfolio.SetCurrentInvestment(investments[1]);
    double again = 0.9;
    m_view->SendMessage(UM_SETTINGCHANGED, 4, reinterpret_cast<LPARAM>(&again));
    EXPECT_EQ(investments[1]->TradeSysResults.HoldingLimit, 56) << "a value once set is kept";
    // A null pointer in place of the level must be tolerated; the test passes by getting beyond
    // this call.
    m_view->SendMessage(UM_SETTINGCHANGED, 4, 0);
}

TEST_F(PortfolioJobsTest, PredictionPointsRetitleTheShownEstimateColumns)
{
    MakeView();
    ShowColumns({3, 55, 56, 57, 58});
    const int points[3] = {2, 4, 6};
    m_pm.SetNNPredPoints(points, 3);
    // The selected point is counted from 1, so 3 picks the last of {2, 4, 6} and column 58 becomes
    // "6 Bar PS Dir".
    m_pm.m_nNNPredKeyPt = 3;
    ASSERT_EQ(ColumnTitle(55), "1 Bar PS Est") << "the points the columns were made with";
    // Changing the points in the manager doesn't retitle anything by itself; the shown columns
    // take their new titles when the view gets this message.
    m_view->SendMessage(UM_SETTINGCHANGED, 5, 0);
    EXPECT_EQ(ColumnTitle(55), "2 Bar PS Est");
    EXPECT_EQ(ColumnTitle(56), "4 Bar PS Est");
    EXPECT_EQ(ColumnTitle(57), "6 Bar PS Est");
    EXPECT_EQ(ColumnTitle(58), "6 Bar PS Dir") << "the selected third point";
}

// The news answers of a loopback server: articles are stored, an empty 200 clears, any other
// failure keeps what was there; futures and forex pairs are never asked.
TEST_F(PortfolioJobsTest, NewsCheckStoresClearsOrKeepsBySymbolsAnswer)
{
    qxtest::LoopbackHttpServer server;
    const long long now = static_cast<long long>(CTime::GetCurrentTime().GetTime());
    // Both articles are stored, and the one with the later time, "second", has to become the
    // latest news.
    server.Answer("/news?s=ABC",
                  qxtest::Ok(NewsLine("first", now - 60) + "\n" + NewsLine("second", now) + "\n"));
    server.Answer("/news?s=DEF", qxtest::Ok(""));
    qxtest::CannedAnswer failure;
    failure.status = 500;
    failure.reason = "Server Error";
    server.Answer("/news?s=GHI", failure);
    MakeView();
    const std::string origin = server.Origin();
    // Sends every news query to the loopback server, which also logs the targets. The origin is
    // captured by value, so the resolver doesn't depend on this local string.
    m_view->SetLinkResolver(
        [origin](TWebLinkQuery& q) { return CString((origin + "/news?s=").c_str()) + q.m_strSymbol; });
    m_view->SetNewsPause(0);

    CZEVAPortfolioInvestment* abc = pvtest::AddInvestment(m_portfolio, 0, "ABC");
    CZEVAPortfolioInvestment* def = pvtest::AddInvestment(m_portfolio, 0, "DEF");
    CZEVAPortfolioInvestment* ghi = pvtest::AddInvestment(m_portfolio, 0, "GHI");
    pvtest::AddInvestment(m_portfolio, 0, "@ES#");
    pvtest::AddInvestment(m_portfolio, 0, "EUR/USD");
    CNewsArticle old;
    // DEF and GHI start with the same hour-old article, so the different outcomes, cleared and
    // kept, come from the server's answers alone.
    ASSERT_TRUE(old.ParseText(NewsLine("old", now - 3600).c_str(), FALSE));
    def->AddNewsItem(&old);
    ghi->AddNewsItem(&old);

    m_view->CheckForNewNews();
    EXPECT_EQ(abc->LatestNews.m_Headline, "second");
    EXPECT_FALSE(def->HasNews()) << "an empty 200 answer clears";
    EXPECT_EQ(ghi->LatestNews.m_Headline, "old") << "a failed request keeps the news";
    std::vector<std::string> asked;
    for (const auto& r : server.Requests())
        asked.push_back(r.target);
    // The exact list shows that each stock is asked once, in portfolio order, and that "@ES#" and
    // "EUR/USD" cause no request.
    EXPECT_EQ(asked, (std::vector<std::string>{"/news?s=ABC", "/news?s=DEF", "/news?s=GHI"}));
}

TEST(PortfolioNewsReply, LinesUpToTheFirstEmptyOneThatParseAreArticles)
{
    // The line that isn't an article is skipped without ending the parse, so "two" is still found.
    // The empty line after it does end the parse, so "after" is left out although it is well
    // formed.
    const std::string text = NewsLine("one", 100) + "\nnot an article\n" + NewsLine("two", 200) + "\n\n" +
                             NewsLine("after", 300) + "\n";
    const auto articles = CPortfoliosView::ParseNewsReply(text.data(), static_cast<int>(text.size()));
    std::vector<std::string> headlines;
    for (const CNewsArticle& a : articles)
        headlines.push_back(a.m_Headline.str());
    EXPECT_EQ(headlines, (std::vector<std::string>{"one", "two"}));
    EXPECT_TRUE(CPortfoliosView::ParseNewsReply(nullptr, 0).empty());
}

TEST_F(PortfolioJobsTest, AlertMailReachesTheLocalServerOverStartTls)
{
    qxtest::TempDir certs;
    ASSERT_TRUE(smtptest::MakeCertificate(certs.Path()));
    smtptest::LocalMailServer server({"--tls", CString(certs / "cert.pem"), CString(certs / "key.pem")});
    ASSERT_GT(server.Port(), 0);
    TEmailSettings account;
    account.EmailName = "Ann";
    account.EmailAddress = "ann@example.org";
    account.EmailSMTPServer = "127.0.0.1";
    account.EmailSMTPPort = server.Port();
    m_pm.SetEmailSettings(account);
    MakeView();
    // The server's own certificate doubles as the client's CA file, which is what lets the client
    // verify a certificate generated for this test.
    m_view->SetMailCAFile(CString(certs / "cert.pem"));

    // The body is the alert's plain text, whose symbol comes from the portfolio file: an HTML mail
    // shows it as text, never as markup.
    const struct {
        int format;
        const char* body;
    } cases[] = {{0, "The price of A<b>&C reached 12.50"},
                 {1, "The price of A&lt;b&gt;&amp;C reached 12.50"}};
    int index = 0;
    for (const auto& c : cases) {
        m_pm.m_nEmailFormat = c.format;
        // The notice is handed over with the message and not deleted here. It must come from the
        // heap, because the mail job can still be using it after SendMessage returns.
        auto* notice = new TMailNotice;
        notice->Subject = "ABC reached 12.50";
        notice->Body = "The price of A<b>&C reached 12.50";
        m_view->SendMessage(UM_SENDMAILNOTICE, reinterpret_cast<WPARAM>(notice), 0);
        // The job count must be back to zero before the server is asked for the message, numbered
        // from 1. Format 0 delivers the body unchanged, while format 1 turns <, > and & into
        // entities.
        ASSERT_TRUE(
            WaitServingSentMessages([this] { return m_view->GetRunningMailJobs() == 0; }, 5, INFINITE));
        const std::string delivered = server.Message(++index);
        EXPECT_NE(delivered.find("From: Ann <ann@example.org>"), std::string::npos) << delivered;
        EXPECT_NE(delivered.find("Subject: ABC reached 12.50"), std::string::npos) << delivered;
        EXPECT_NE(delivered.find(c.body), std::string::npos) << delivered;
    }
}

TEST(PortfolioAlertMail, AnUnusableAccountConnectsToNothing)
{
    qxtest::LoopbackTlsServer server([](qxtest::LoopbackStream&) {}, qxtest::TlsServerOptions{false});
    TEmailSettings configured;
    configured.EmailAddress = "ann@example.org";
    configured.EmailSMTPServer = "127.0.0.1";
    configured.EmailSMTPPort = static_cast<int>(server.Port());
    // Every account lacks one thing: the account itself, the address, the server or the port. The
    // one without an address still names the listening server, so an attempt to connect would be
    // counted there.
    TEmailSettings noAddress = configured;
    noAddress.EmailAddress.Empty();
    TEmailSettings noServer = configured;
    noServer.EmailSMTPServer.Empty();
    TEmailSettings noPort = configured;
    noPort.EmailSMTPPort = 0;
    const TEmailSettings* accounts[] = {nullptr, &noAddress, &noServer, &noPort};
    for (const TEmailSettings* account : accounts) {
        TMailNotice notice;
        notice.Account = account;
        EXPECT_FALSE(CPortfoliosView::SendAlertMail(notice, ""));
    }
    EXPECT_EQ(server.Accepts(), 0u);
}

// With "KeepDataUpToDate" the prices are fetched 15 seconds into a training (timer 26), and only
// while a system still trains.
TEST_F(PortfolioJobsTest, TrainingPrefetchesDataOnlyWhileASystemStillTrains)
{
    pvtest::CTrainingOptimiser optimiser;
    m_engines.m_pGeneticNN = &optimiser;
    int checks = 0;
    // A prefetch first asks whether there is a connection, so counting the questions counts the
    // prefetches, and the answer FALSE stops each one before it fetches.
    m_portfolio.OnlineCheck = [&] { return ++checks, FALSE; };
    const struct {
        BOOL keep;
        BOOL training;
        int prefetches;
    } cases[] = {{TRUE, TRUE, 1}, {TRUE, FALSE, 0}, {FALSE, TRUE, 0}};
    for (const auto& c : cases) {
        m_pm.SetKeepDataUpToDate(c.keep);
        optimiser.training = c.training;
        MakeView();
        // Reset after MakeView, so that questions asked while the view is being made don't count.
        checks = 0;
        m_view->SendMessage(UM_TRAININGSTARTED, 0, 1);
        EXPECT_EQ(checks, 0) << "the timer waits";
        // Sending the timer message directly spares the test the 15 seconds. Without the setting
        // no timer message is sent, and that case shows that starting a training asks nothing by
        // itself.
        if (c.keep) m_view->SendMessage(WM_TIMER, CPortfoliosView::kPrefetchTimer, 0);
        EXPECT_EQ(checks, c.prefetches) << c.keep << c.training;
    }
    // The optimiser and the counter are locals, so both links to them are cut before they go out
    // of scope; the view and portfolio outlive this function.
    m_engines.m_pGeneticNN = nullptr;
    m_portfolio.OnlineCheck = nullptr;
}
