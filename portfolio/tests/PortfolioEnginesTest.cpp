/*
 * Exercises an investment's trade signal, data file update, trade prices and quote history against
 * fakes. The signal tests install a class table that counts calls and can hold the link worker
 * inside SetTo; the data file tests install a factory whose fake server fills in the job it is
 * given. Both hooks are set through free functions rather than on the investment, so each fixture
 * installs its hook before a test and clears it afterwards. Reference counts on the fakes show
 * whether a container released what it held. The price and history tests use neither hook.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "foundation/system/tests/EngineStubs.h"
#include "platform/core/ComModule.h"
#include "platform/core/Messages.h"
#include "platform/core/WinMessages.h"
#include "platform/core/Wnd.h"
#include "platform/core/tests/HangGuard.h"
#include "portfolio/PortfolioInvestment.h"
#include "portfolio/tests/FakeFetchlink.h"
#include "portfolio/tests/FakeTradeSignal.h"
#include "portfolio/tests/MessageWindow.h"
#include "portfolio/tests/TestDispatch.h"

namespace {


// The signal classes: counts creations, initialisations and resets; creation can fail a number
// of times; SetTo can be held until released.
class FakeSignalClasses : public ITradeSignalClasses {
public:
    FakeSignal signals[4];
    int created = 0, failures = 0, initialized = 0, resets = 0;
    TTradeSysData<float>* lastData = nullptr;
    std::atomic<bool> holdSetTo{false}, inSetTo{false}, setToDone{false};

    // A planned failure is used up before anything is counted, so created holds successes only.
    // The container gets a slot without an AddRef: its release takes the count the fake started
    // with, which is why the tests expect Refs to be 0 afterwards.
    HRESULT Create(int, CCOMContainer& container) override
    {
        if (failures > 0) {
            --failures;
            return E_FAIL;
        }
        container.m_pTradeSignalBase = &signals[created++ % 4];
        return S_OK;
    }
    void Initialize(ITradeSignalBase*, TTradeSysData<float>* data) override
    {
        ++initialized;
        lastData = data;
    }
    void Reset(ITradeSignalBase*) override { ++resets; }
    void Serialize(ITradeSignalBase*, CArchive&) override {}
    // Runs on the link worker's thread, hence the atomics. inSetTo goes up before the wait, so a
    // test can tell that the worker is inside, and setToDone goes up last, so a thread that sees
    // it also sees what this one did before.
    void SetTo(ITradeSignalBase*, CCOMContainer*) override
    {
        inSetTo = true;
        while (holdSetTo) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        setToDone = true;
    }
};

// The handler is a plain function with nowhere to keep state, so its count lives here. The fixture
// does not reset it; a test that uses it starts by setting it to 0.
int g_retries = 0;
// Agrees to a retry on each call. The limit of one retry is therefore the caller's, and the count
// shows whether it was kept.
BOOL RetryOnce(HRESULT, const char* server, const char* object)
{
    ++g_retries;
    EXPECT_STREQ(server, "Cuewright.dll");
    EXPECT_STREQ(object, "\"Trade System\"");
    return TRUE;
}

class PortfolioSignal : public ::testing::Test {
protected:
    void SetUp() override { SetTradeSignalClasses(&classes); }
    // The table is a member of the fixture and goes away with it, so the hook must be cleared
    // here. The investments are locals of the test bodies and are already destroyed by now, while
    // the table was still installed.
    void TearDown() override
    {
        SetTradeSignalClasses(nullptr);
        SetCreationErrorHandler(nullptr);
    }
    FakeSignalClasses classes;
};

} // namespace

// For the kind already held, CreateTradeSignal keeps the object and runs Initialize again; a
// nonzero second argument adds a Reset. The three calls with kind 0 thus give one creation and one
// reset, the reset coming from the middle call.
TEST_F(PortfolioSignal, HeldKindIsReinitialisedNotRecreated)
{
    CZEVAPortfolioInvestment inv;
    ASSERT_TRUE(inv.CreateTradeSignal(0, 0));
    EXPECT_EQ(inv.TradeSignalType, 0);
    ASSERT_NE(inv.TradeSysData, nullptr);
    EXPECT_EQ(inv.TradeSysData->MinBars, 212);
    // Initialize must be handed the investment's own data block, not a copy of it.
    EXPECT_EQ(classes.lastData, inv.TradeSysData);
    EXPECT_EQ(classes.created, 1);

    ASSERT_TRUE(inv.CreateTradeSignal(0, 1));
    EXPECT_EQ(classes.created, 1);
    EXPECT_EQ(classes.initialized, 2);
    EXPECT_EQ(classes.resets, 1);
    ASSERT_TRUE(inv.CreateTradeSignal(0, 0));
    EXPECT_EQ(classes.resets, 1);

    // Another kind replaces the signal; the first one is released.
    ASSERT_TRUE(inv.CreateTradeSignal(1, 0));
    EXPECT_EQ(classes.signals[0].Refs, 0u);
    // Each kind has its own data block: kind 0 fills TradeSysData and kind 1 TradeSysDataGN.
    // Changing kind drops the old block along with the signal.
    EXPECT_EQ(inv.TradeSysData, nullptr);
    ASSERT_NE(inv.TradeSysDataGN, nullptr);
    EXPECT_EQ(inv.TradeSysDataGN->MinBars, 8);

    // A kind that does not exist releases the signal and fails.
    EXPECT_FALSE(inv.CreateTradeSignal(5, 0));
    EXPECT_EQ(inv.TradeSignalType, -1);
    EXPECT_EQ(inv.TradeSignalObjects.m_pTradeSignalBase, nullptr);
    EXPECT_EQ(classes.signals[1].Refs, 0u);
    // ... and the kind held (none) answers TRUE.
    EXPECT_TRUE(inv.CreateTradeSignal(-1, 0));
}

TEST_F(PortfolioSignal, FailedCreationIsRetriedOnceWhenTheHandlerAsks)
{
    g_retries = 0;
    SetCreationErrorHandler(RetryOnce);
    CZEVAPortfolioInvestment inv;
    // One failure: the first Create fails, the handler answers TRUE and the second Create
    // succeeds, with g_retries at 1.
    classes.failures = 1;
    EXPECT_TRUE(inv.CreateTradeSignal(1, 0));
    EXPECT_EQ(g_retries, 1);
    CZEVAPortfolioInvestment other;
    // Two failures use up both attempts. The handler is asked after the first one only, so
    // g_retries goes from 1 to 2; asking again after the second would make it 3. The investment is
    // left with no kind and no data block.
    classes.failures = 2;
    EXPECT_FALSE(other.CreateTradeSignal(0, 0));
    EXPECT_EQ(g_retries, 2);
    EXPECT_EQ(other.TradeSignalType, -1);
    EXPECT_EQ(other.TradeSysData, nullptr);
}

TEST_F(PortfolioSignal, ResultsHoldingASignalLinkTheTradeSystemOnce)
{
    // Declared outside the block so that it outlives the investment and the results that point to
    // it.
    FakeSignal engineSignal;
    {
        CZEVAPortfolioInvestment inv;
        inv.SetSymbol("XYZ");
        TTradeSysResults results;
        results.ResultsIndex = 0;
        results.Engines.m_pTradeSignalBase = &engineSignal;
        engineSignal.AddRef(); // the results' container releases it
        inv.SetTradeSysResults(nullptr, results);
        // The results were given no name above; storing them stamps the investment's symbol on
        // them and on their transactions.
        EXPECT_EQ(inv.TradeSysResults.Name, "XYZ");
        EXPECT_EQ(inv.TradeSysResults.Transactions.Name, "XYZ");
        // The link can finish after SetTradeSysResults has returned, so the count is read only
        // once SetTo is done.
        EXPECT_TRUE(qxtest::WaitUntil([&] { return classes.setToDone.load(); }));
        EXPECT_EQ(classes.created, 1);

        // Results without a signal link nothing.
        TTradeSysResults plain;
        inv.SetTradeSysResults(nullptr, plain);
    }
    // Checked after the block because the investment's destructor waits for its link worker. A
    // second link started by the plain results would have been counted by now.
    EXPECT_EQ(classes.created, 1);
}

// A trade system that answers its parameters, or refuses them.
class ParamsTradeSystem : public enginestubs::StubTradeSystemBase<CComObjectBase<ITradeSystemBase>> {
public:
    // Hands out a pointer to the member, which stays owned by this object. A refusal leaves the
    // caller's pointer as it was.
    STDMETHODIMP get_TradeSystemParams(TTradeSysParams** p) override
    {
        if (!answers) return E_FAIL;
        *p = &params;
        return S_OK;
    }
    bool answers = true;
    TTradeSysParams params;
};

TEST_F(PortfolioSignal, LinkingTheTradeSystemTakesItsParametersWhenItHasThem)
{
    for (const bool answers : {true, false}) {
        SCOPED_TRACE(answers);
        ParamsTradeSystem system;
        system.answers = answers;
        system.params.TrainingEntries = 1234;
        system.params.CostPerTrade = 4.5f;
        system.params.Symbol = "ENGINE";
        CZEVAPortfolioInvestment inv;
        inv.TradeSysParams.TrainingEntries = 900;
        inv.TradeSystemObjects.m_pTradeSystemBase = &system;
        inv.TradeSysResults.ResultsIndex = 0;
        inv.LinkTradeSystem();
        // With an answer, the system's 1234, 4.5 and symbol are taken over. With a refusal, the
        // 900 set above stays and the other fields keep their defaults.
        EXPECT_EQ(inv.TradeSysParams.TrainingEntries, answers ? 1234 : 900);
        EXPECT_EQ(inv.TradeSysParams.CostPerTrade, answers ? 4.5f : TTradeSysParams().CostPerTrade);
        EXPECT_EQ(inv.TradeSysParams.Symbol, answers ? "ENGINE" : "");
        // The class table belongs to the fixture and outlives each pass, so its count runs on: 1
        // after the first pass, 2 after the second.
        EXPECT_EQ(classes.created, answers ? 1 : 2) << "the signal is made either way";
        // The system is a local that was stored without an AddRef, so the pointer is taken back
        // before the investment's container can release it.
        inv.TradeSystemObjects.m_pTradeSystemBase = nullptr;
    }
}

TEST_F(PortfolioSignal, DestructionWaitsForTheLinkWorker)
{
    FakeSignal engineSignal;
    std::atomic<bool> destroyed{false};
    auto* inv = new CZEVAPortfolioInvestment;
    inv->TradeSysResults.ResultsIndex = 0;
    inv->TradeSysResults.Engines.m_pTradeSignalBase = &engineSignal;
    classes.holdSetTo = true;
    ASSERT_TRUE(inv->StartLinkTradeSystem());
    while (!classes.inSetTo) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The delete needs a thread of its own: it blocks until SetTo returns, and SetTo returns only
    // when this thread lowers holdSetTo. Deleting here would wait for ever.
    std::thread killer([&] {
        delete inv;
        destroyed = true;
    });
    // Gives a destructor that does not wait the time to finish and raise destroyed; the flag must
    // still be down afterwards.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(destroyed);
    classes.holdSetTo = false;
    killer.join();
    EXPECT_TRUE(classes.setToDone);
}

namespace {

class PortfolioDataFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test programs running at the same time out of each other's folder.
        dir = std::filesystem::temp_directory_path() / ("pfdata_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        path = (dir / "XYZ.dat").string();
        std::ofstream(path) << "bars";
        s_fake = &fake;
        // The lambda captures nothing and reaches the fake through s_fake. The AddRef is the
        // container's share; the fake keeps the count it started with, so Refs is back at 1 when a
        // job has let go of its server.
        SetFetchlinkFactory([](CCOMContainer& c) -> HRESULT {
            c.m_pFetchlink = s_fake;
            s_fake->AddRef();
            return S_OK;
        });
        // Checks what the investment put into the job, then fills in times for whatever result the
        // test chose. Whether they are copied is thus decided by UpdateDataFile alone.
        fake.OnUpdate = [this](stFetchlinkUpdateParams* job) {
            EXPECT_EQ(job->m_bRunInline, 1);
            EXPECT_EQ(job->m_strSymbol, CString("XYZ"));
            EXPECT_EQ(job->m_strDataFilePath, CString(path.c_str()));
            job->m_nResult = result;
            job->m_bIntraday = 1;
            job->m_LastDate = CTime(1000);
            job->m_ExpectedTime = CTime(2000);
            job->m_BarInterval = CTimeSpan(300);
            return S_OK;
        };
        inv.SetSymbol("XYZ");
        inv.SetDataLocation(path.c_str());
    }
    void TearDown() override
    {
        SetFetchlinkFactory(nullptr);
        // Gives back the permissions ReadOnlyFileCreatesNothing takes away. This call throws when
        // the file does not exist, so a test must leave XYZ.dat in place.
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        std::filesystem::remove_all(dir);
    }
    static inline FakeFetchlink* s_fake = nullptr;
    FakeFetchlink fake;
    std::filesystem::path dir;
    std::string path;
    int result = 1;
    CZEVAPortfolioInvestment inv;
};

} // namespace

TEST_F(PortfolioDataFile, ReadOnlyFileCreatesNothing)
{
    std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    // A file that cannot be written and a file that is not there give the same answer, 3, and in
    // neither case does an update reach the server.
    EXPECT_EQ(inv.UpdateDataFile(nullptr, nullptr, nullptr), 3);
    EXPECT_EQ(fake.Refs, 1u);
    EXPECT_EQ(fake.Updates, 0);
    inv.SetDataLocation((dir / "missing.dat").string().c_str());
    EXPECT_EQ(inv.UpdateDataFile(nullptr, nullptr, nullptr), 3);
    EXPECT_EQ(fake.Updates, 0);
}

TEST_F(PortfolioDataFile, ResultsCopyTheTimesOnlyWhenTheUpdateRan)
{
    for (int r : {0, 1, 2, 3}) {
        // A new investment for each result, so times copied for 0 or 1 cannot be mistaken for
        // those of 2 or 3. The uncopied values are an investment's defaults, a bar span of 86400
        // seconds among them.
        CZEVAPortfolioInvestment target;
        target.SetSymbol("XYZ");
        target.SetDataLocation(path.c_str());
        result = r;
        EXPECT_EQ(target.UpdateDataFile(nullptr, nullptr, nullptr), r);
        const bool copied = r == 0 || r == 1;
        EXPECT_EQ(target.DataTimeA.GetTime(), copied ? 1000 : 0) << r;
        EXPECT_EQ(target.DataTimeB.GetTime(), copied ? 2000 : 0) << r;
        EXPECT_EQ(target.DataBarSpan.GetTimeSpan(), copied ? 300 : 86400) << r;
        EXPECT_EQ(target.Intraday, copied ? 1 : 0) << r;
    }
    EXPECT_EQ(fake.Refs, 1u); // every job released its server
}

TEST_F(PortfolioDataFile, JobIsPostedToTheWindowOrDeleted)
{
    TestMessageWindow window("PortfolioFetchDoneTest");
    EXPECT_EQ(inv.UpdateDataFile(nullptr, nullptr, &window.wnd), 1);
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, window.wnd.m_hWnd, UM_FETCHDONE, UM_FETCHDONE, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 1u);
    // The message's lParam carries the job itself and wParam its result. Whoever takes the message
    // out of the queue owns the job and must delete it.
    auto* job = reinterpret_cast<TDownloadJob*>(msg.lParam);
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->m_COMContainer.m_pFetchlink, nullptr); // released before the post
    EXPECT_EQ(fake.Refs, 1u);
    delete job;
    DestroyWindow(window.wnd.m_hWnd);
    window.wnd.m_hWnd = nullptr;
    // A window that has gone: the job is deleted, the result still given.
    EXPECT_EQ(inv.UpdateDataFile(nullptr, nullptr, &window.wnd), 1);
}

namespace {
// Prices from a fixed quote instead of the price series.
class FixedQuoteInvestment : public CZEVAPortfolioInvestment {
public:
    // The price series is bypassed: the quote set here answers for any date and span, so
    // GetQuotePrice is tested on its arithmetic alone.
    TFinancialQuote bar;
    BOOL FillQuoteFromSeries(TFinancialQuote* q, const __time64_t*, const int*, long long, int) override
    {
        *q = bar;
        return TRUE;
    }
};
} // namespace

TEST(PortfolioPrices, TradePointsAndTheirCheck)
{
    FixedQuoteInvestment inv;
    inv.bar.Open = 10;
    inv.bar.High = 14;
    inv.bar.Low = 8;
    inv.bar.Last = 12;
    // Point 5 is 9, the mean of open 10 and low 8; point 9 is 13, the mean of high 14 and close
    // 12; point 10 is (14 + 8 + 12) / 3; point 11 is (10 + 14 + 8) / 3; point 12 is 44 / 4. Points
    // 4 and 7 both give 11 here; the table in the next test tells them apart, since only 4 needs
    // the open.
    const float expected[] = {10, 12, 14, 8, 11, 9, 10, 11, 12, 13, 34.0f / 3, 32.0f / 3, 11, 12};
    const __time64_t date = 1000;
    for (int point = 0; point <= 13; ++point) {
        float price = 0;
        EXPECT_TRUE(inv.GetQuotePrice(&price, &date, &point, 86400, 0, FALSE)) << point;
        EXPECT_FLOAT_EQ(price, expected[point]) << point;
    }
    // 13 is the last point. One past it fails even with the fallback to the close allowed.
    const int beyond = 14;
    float price = 0;
    EXPECT_FALSE(inv.GetQuotePrice(&price, &date, &beyond, 86400, 0, TRUE));

    // A quote with only a last price: only Close and Stop Loss, or the close as fallback.
    inv.bar.Open = inv.bar.High = inv.bar.Low = 12;
    // The prices are all 12, not zero: four equal values already count as a quote with only a last
    // price. The open is then refused without the fallback and answered as 12 with it.
    const int open = 0;
    EXPECT_FALSE(inv.GetQuotePrice(&price, &date, &open, 86400, 0, FALSE));
    EXPECT_TRUE(inv.GetQuotePrice(&price, &date, &open, 86400, 0, TRUE));
    EXPECT_EQ(price, 12.0f);
}

TEST(PortfolioPrices, IsTradePointPricedTable)
{
    TFinancialQuote q;
    q.Open = 10;
    q.High = 14;
    q.Low = 8;
    q.Last = 12;
    struct Case {
        // A zero stands for a price the quote lacks, and Last stays 12 throughout the table. Point
        // 7 passes without an open but fails without a high; point 13 passes on Last alone. The
        // kind matters too: kind 1 refuses the open and takes the close, and kind 6 refuses the
        // high that kind 5 takes.
        int kind, point;
        float open, high, low;
        bool priced;
    } cases[] = {
        {0, 0, 10, 14, 8, true},   {0, 0, 0, 14, 8, false},  {0, 4, 0, 14, 8, false},
        {0, 5, 10, 14, 0, false},  {0, 7, 10, 0, 8, false},  {0, 7, 0, 14, 8, true},
        {0, 12, 10, 14, 0, false}, {0, 9, 0, 14, 0, true},   {1, 0, 10, 14, 8, false},
        {1, 1, 10, 14, 8, true},   {6, 2, 10, 14, 8, false}, {5, 2, 10, 14, 8, true},
        {0, 13, 0, 0, 0, true},    {0, 14, 10, 14, 8, false},
    };
    for (const Case& c : cases) {
        q.Open = c.open;
        q.High = c.high;
        q.Low = c.low;
        EXPECT_EQ(IsTradePointPriced(c.kind, c.point, &q), c.priced ? TRUE : FALSE) << c.kind << " " << c.point;
    }
    q.Open = q.High = q.Low = q.Last;
    EXPECT_FALSE(IsTradePointPriced(0, 2, &q));
    EXPECT_TRUE(IsTradePointPriced(0, 1, &q));
    // Open, high and low are still 12, but point 13 rests on the last price and fails without it.
    q.Last = 0;
    EXPECT_FALSE(IsTradePointPriced(0, 13, &q));
}

namespace {
// Opened in binary so that the file's line ends reach the comparison unchanged. A file that cannot
// be opened reads as an empty string.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Only the time and last price vary; the other fields are the same in each row of the expected
// file.
TFinancialQuote HistoryQuote(__time64_t t, float last)
{
    TFinancialQuote q;
    q.QuoteTime.Set(CTimeEx(t));
    q.Last = last;
    q.Volume = 900;
    q.TradeVolume = 100;
    q.QuoteStatusC = 1;
    q.NumTrades = 45;
    q.Bid = 25.39f;
    q.BidSize = 300;
    q.Ask = 25.41f;
    q.AskSize = 500;
    return q;
}

// The struct counts years from 1900 and months from 0, so March 2009 is 109 and 2. A tm_isdst of
// -1 lets mktime work out daylight saving for that date. The result depends on the machine's time
// zone, as do the local times in the file, so the expected text holds in any zone.
__time64_t LocalTime(int year, int month, int day, int hour, int minute, int second)
{
    struct tm t {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    return std::mktime(&t);
}
} // namespace

TEST(PortfolioQuoteHistory, FileNewestFirstByKind)
{
    const std::string path =
        (std::filesystem::temp_directory_path() / ("quotes_" + std::to_string(::getpid()) + ".csv")).string();
    CZEVAPortfolioInvestment inv;
    inv.SetSymbol("XYZ");
    inv.LastPrice = 25.4f;
    inv.AddQuoteToHistory(HistoryQuote(LocalTime(2009, 3, 2, 9, 30, 0), 25.30f));
    TFinancialQuote newest = HistoryQuote(LocalTime(2009, 3, 2, 14, 5, 7), 25.40f);
    inv.AddQuoteToHistory(newest);
    ASSERT_TRUE(inv.SaveQuoteHistory(path.c_str()));
    // The quote added last comes first. 14:05:07 is written as 2:05:07 PM with no leading zero,
    // prices have two decimals, and lines end in a carriage return and line feed.
    EXPECT_EQ(ReadAll(path), "Date,Time,Close,Volume,Trade Volume,Num Trades,Bid,Bid Size,Ask,Ask Size\r\n"
                             "2009-03-02,2:05:07 PM,25.40,900,100,45,25.39,300,25.41,500\r\n"
                             "2009-03-02,9:30:00 AM,25.30,900,100,45,25.39,300,25.41,500\r\n");
    struct Case {
        int kind;
        size_t columns;
    } kinds[] = {{3, 4}, {4, 3}, {0, 10}};
    for (const Case& c : kinds) {
        // The security type decides which columns are written: 4 for type 3, 3 for type 4 and all
        // 10 for type 0.
        inv.SecurityType = c.kind;
        ASSERT_TRUE(inv.SaveQuoteHistory(path.c_str()));
        std::istringstream lines(ReadAll(path));
        std::string line;
        int n = 0;
        while (std::getline(lines, line)) {
            EXPECT_EQ(static_cast<size_t>(std::count(line.begin(), line.end(), ',')) + 1, c.columns) << line;
            ++n;
        }
        // The header and two quotes. The same path is used for each save, so a count that stays at
        // 3 also shows that the file is replaced, not added to.
        EXPECT_EQ(n, 3);
    }
    // No file can be made: FALSE, nothing written.
    EXPECT_FALSE(inv.SaveQuoteHistory("/nonexistent-folder/q.csv"));
    std::filesystem::remove(path);
}
