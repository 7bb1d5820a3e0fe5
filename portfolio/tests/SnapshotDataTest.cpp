/*
 * Tests how an investment's MiniChart loads its snapshot series from a price file in a temporary
 * folder. A factory installed in SetUp creates the COM objects in process and can refuse one or
 * put in a failing loader. Data runs from WriteBars through LoadSnapshotData into the series, and
 * from there into the quote fields. Prices rise by one a day, so an expected price names its bar.
 * Factory, error handler and switches are global, so TearDown puts them back.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/core/Clock.h"
#include "portfolio/PortfolioInvestment.h"
#include "portfolio/tests/FailingIngestor.h"
#include "portfolio/tests/TestDispatch.h"
#include "servers/ingestor/Data.h"
#include "servers/ingestor/Ingestor.h"

namespace {

// Creations still to refuse. InProcessObjects counts it down, so 1 fails the next creation and
// lets the one after it through.
int g_failCreations = 0;
bool g_failingLoader = false;

CFailingIngestor g_failing;

// The refusal comes before the class is looked at, so it hits whichever object is asked for first.
// A class other than CLSID_Data gets a loader.
HRESULT InProcessObjects(REFCLSID clsid, REFIID iid, void** out)
{
    if (g_failCreations > 0) {
        --g_failCreations;
        return E_FAIL;
    }
    if (clsid == CLSID_Data) return CreateComObject<CData>(nullptr, nullptr, iid, out);
    if (g_failingLoader) {
        *out = static_cast<IIngestor*>(&g_failing);
        return S_OK;
    }
    return CreateComObject<CIngestor>(nullptr, nullptr, iid, out);
}

// Daily bars of a price file, the newest last: day i closes at 100 + i.
std::string PriceFile(int bars)
{
    std::string text = "date,open,high,low,close,volume\n";
    for (int i = 0; i < bars; ++i) {
        char line[128];
        const CTime day = CTime(2020, 1, 2, 0, 0, 0) + CTimeSpan(static_cast<LONGLONG>(i) * 86400);
        // Bar 59, the newest of 60, opens at 158, peaks at 161, closes at 159 and has a volume of
        // 1059; the tests below expect these numbers.
        std::snprintf(line, sizeof line, "%04d-%02d-%02d,%d,%d,%d,%d,%d\n", day.GetYear(), day.GetMonth(),
                      day.GetDay(), 99 + i, 102 + i, 98 + i, 100 + i, 1000 + i);
        text += line;
    }
    return text;
}

class SnapshotData : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetSnapshotObjectFactory(InProcessObjects);
        // The process id keeps test processes running side by side apart. The price file is not
        // written here, so a test starts without one.
        dir = std::filesystem::temp_directory_path() / ("snapshot_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        path = (dir / "XYZ.csv").string();
        inv.SetSymbol("XYZ");
        inv.SetDataLocation(path.c_str());
    }
    void TearDown() override
    {
        SetSnapshotObjectFactory(nullptr);
        SetCreationErrorHandler(nullptr);
        g_failCreations = 0;
        g_failingLoader = false;
        std::filesystem::remove_all(dir);
    }
    // The stream truncates the file and closes at the end of the statement, so the next load sees
    // the new content whole.
    void WriteBars(int bars) { std::ofstream(path) << PriceFile(bars); }

    std::filesystem::path dir;
    std::string path;
    CZEVAPortfolioInvestment inv;
};

BOOL NoRetry(HRESULT, const char*, const char*)
{
    return FALSE;
}

} // namespace

TEST_F(SnapshotData, LoadResults)
{
    // No objects: 12.
    SetCreationErrorHandler(NoRetry);
    // One refusal only: a second attempt would get its object, which is why NoRetry answers FALSE.
    // The load after this one finds the counter at 0.
    g_failCreations = 1;
    EXPECT_EQ(inv.MiniChart.LoadSnapshotData(0), kSnapshotNoObjects);
    // No file: 8.
    EXPECT_EQ(inv.MiniChart.LoadSnapshotData(0), kSnapshotNoFile);
    // Fewer bars than asked for: 9, and loaded again every time.
    WriteBars(30);
    EXPECT_EQ(inv.MiniChart.LoadSnapshotData(0), kSnapshotShort);
    EXPECT_EQ(inv.MiniChart.LoadSnapshotData(0), kSnapshotShort);
    EXPECT_FALSE(inv.MiniChart.IsSnapshotDataReady());
    // Enough bars: 1, then 2 while the file stays as it is.
    WriteBars(60);
    EXPECT_EQ(inv.MiniChart.LoadSnapshotData(0), kSnapshotLoaded);
    EXPECT_EQ(inv.MiniChart.Data.Entries, kSnapshotEntries);
    EXPECT_EQ(inv.MiniChart.LoadSnapshotData(0), kSnapshotUnchanged);
    EXPECT_TRUE(inv.MiniChart.IsSnapshotDataReady());
    // A loader that fails: 0.
    g_failingLoader = true;
    // inv has this file loaded and would answer unchanged, so the failing loader needs an
    // investment with nothing loaded yet.
    CZEVAPortfolioInvestment other;
    other.SetSymbol("XYZ");
    other.SetDataLocation(path.c_str());
    EXPECT_EQ(other.MiniChart.LoadSnapshotData(0), kSnapshotFailed);
    EXPECT_FALSE(other.LoadSnapshotData());
}

// An investment that has a quote keeps its price of 50 and its time. One without takes bar 59:
// last 100 + 59 = 159, open 99 + 59 = 158, volume 1059 and the bar's date.
TEST_F(SnapshotData, PricesFromTheSeriesOnlyBeforeTheFirstQuote)
{
    WriteBars(60);
    CZEVAPortfolioInvestment quoted;
    quoted.SetSymbol("XYZ");
    quoted.SetDataLocation(path.c_str());
    quoted.LastPrice = 50;
    quoted.QuoteTime = CTimeEx(CTime(1600000000));
    ASSERT_TRUE(quoted.LoadSnapshotData());
    EXPECT_EQ(quoted.LastPrice, 50.0f);
    EXPECT_EQ(quoted.QuoteTime.GetTime().GetTime(), 1600000000);

    ASSERT_TRUE(inv.LoadSnapshotData());
    EXPECT_EQ(inv.LastPrice, 159.0f);
    EXPECT_EQ(inv.Open, 158.0f);
    EXPECT_EQ(inv.Volume, 1059);
    EXPECT_EQ(inv.QuoteTime.GetTime().GetTime(),
              (CTime(2020, 1, 2, 0, 0, 0) + CTimeSpan(59 * 86400)).GetTime());
}

TEST_F(SnapshotData, TheSeriesKeepsRoomForTheQuoteBar)
{
    WriteBars(60);
    ASSERT_EQ(inv.MiniChart.LoadSnapshotData(0), kSnapshotLoaded);
    // The quote bar is written into the entry behind the count: the arrays must hold it.
    const CData* data = static_cast<const CData*>(inv.MiniChart.Data.Series);
    int entries = 0;
    inv.MiniChart.Data.Series->get_Entries(&entries);
    EXPECT_GE(data->GetAllocatedEntries() + kDataSpareEntries, entries + 1);
}

// A quote after the last bar but near enough to it becomes an extra bar at index kSnapshotEntries,
// behind the loaded ones. The cases share one investment, so the 0 that follows the 1 also shows
// that an earlier quote bar is dropped again.
TEST_F(SnapshotData, QuoteBarWithinTheNextBarPeriod)
{
    WriteBars(60);
    ASSERT_EQ(inv.MiniChart.LoadSnapshotData(0), kSnapshotLoaded);
    LONGLONG* dates = nullptr;
    inv.MiniChart.Data.Series->get_DatesPtr(&dates);
    ASSERT_NE(dates, nullptr);
    const LONGLONG lastBar = dates[kSnapshotEntries - 1];

    struct Case {
        LONGLONG quoteTime;
        int bar;
    } cases[] = {
        {lastBar, 0},                // not after the last bar
        {lastBar + 86400 + 3600, 1}, // the next day
        {lastBar + 40 * 86400, 0},   // far beyond the next bar
        {0, 0},
    };
    for (const Case& c : cases) {
        inv.QuoteTime = CTimeEx(CTime(c.quoteTime));
        inv.LastPrice = 200;
        inv.Open = 0; // no open: the last price stands for it
        inv.High = 201;
        inv.Low = 199;
        // The file is the same, so no bars are loaded, yet the quote bar is worked out anew from
        // the fields set above.
        ASSERT_EQ(inv.MiniChart.LoadSnapshotData(1), kSnapshotUnchanged);
        EXPECT_EQ(inv.MiniChart.QuoteBar, c.bar) << c.quoteTime - lastBar;
        EXPECT_EQ(inv.MiniChart.GetBarCount(), kSnapshotEntries + c.bar);
        EXPECT_EQ(inv.MiniChart.GetPointCount(), kSnapshotEntries + c.bar);
        if (c.bar) {
            void* close = nullptr;
            void* open = nullptr;
            inv.MiniChart.Data.Series->get_ClosePtr(&close);
            inv.MiniChart.Data.Series->get_OpenPtr(&open);
            EXPECT_EQ(static_cast<float*>(close)[kSnapshotEntries], 200.0f);
            EXPECT_EQ(static_cast<float*>(open)[kSnapshotEntries], 200.0f);
        }
    }
}

// No load has run, so there is no series to count. ADD_FAILURE catches the case where the call
// returns instead of throwing.
TEST_F(SnapshotData, PointCountWithoutASeriesIsAPointerError)
{
    try {
        inv.MiniChart.GetPointCount();
        ADD_FAILURE() << "no error";
    } catch (const _com_error& e) {
        EXPECT_EQ(e.Error(), E_POINTER);
    }
}

// Of the 60 bars in the file the series holds 15 to 59. The last case asks for the date of bar 10,
// which is in the file but not in the series, so the newest bar answers.
TEST_F(SnapshotData, FillQuoteFromSeries)
{
    WriteBars(60);
    const CTime first = CTime(2020, 1, 2, 0, 0, 0) + CTimeSpan(15 * 86400); // bar 15, the oldest loaded
    const CTime last = CTime(2020, 1, 2, 0, 0, 0) + CTimeSpan(59 * 86400);
    QxFixedNowScope clock(last.GetTime() + 200 * 86400);
    inv.Market = 3; // no current-day values: the series answers
    TFinancialQuote q;
    const int close = 1, open = 0;
    __time64_t future = QxNow() + 10;
    EXPECT_FALSE(inv.FillQuoteFromSeries(&q, &future, &close, 86400, 0));
    __time64_t zero = 0;
    EXPECT_FALSE(inv.FillQuoteFromSeries(&q, &zero, &close, 86400, 0));

    struct Case {
        __time64_t date;
        const int* type;
        float last;
    } cases[] = {
        {last.GetTime(), &close, 159},                      // exactly the newest bar
        {first.GetTime() + 20 * 86400 + 3600, &open, 135},  // between bars, type 0: the bar before
        {first.GetTime() + 20 * 86400 + 3600, &close, 136}, // type other than 0: the bar after
        {first.GetTime() - 5 * 86400, &close, 159},         // every bar after the date: the newest
    };
    // Twenty days and an hour after bar 15 lies between bars 35 and 36: type 0 gives the close
    // 135, type 1 gives 136. Open and volume must come from the same bar, for bar 35 an open of
    // 134 and a volume of 1035.
    for (const Case& c : cases) {
        TFinancialQuote filled;
        ASSERT_TRUE(inv.FillQuoteFromSeries(&filled, &c.date, c.type, 86400, 0)) << c.date;
        EXPECT_EQ(+filled.Last, c.last) << c.date;
        EXPECT_EQ(+filled.Open, c.last - 1);
        EXPECT_EQ(+filled.Volume, static_cast<int>(c.last) + 900);
    }
    // Without a quote the investment took the newest bar's prices.
    EXPECT_EQ(inv.LastPrice, 159.0f);
    EXPECT_EQ(inv.High, 161.0f);
}
