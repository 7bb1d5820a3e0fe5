/*
 * Checks the stock analysis record through its whole life: key statistics read from a local portal
 * page, the terms and score derived from them, the quote and its projected volume, the archive
 * layouts and copying. A retrieval downloads into a caller's buffer, reads tables into members and
 * flags, and then runs the analysis, which adds to a running sum and count. Loading from an
 * archive restores the stored members and computes the derived ones again. Static hooks for the
 * retry wait, a fixed clock and a fake retrieval server keep real time and real servers out of the
 * results.
 */
#include "foundation/analysis/StockAnalysis.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/analysis/tests/KeyStatisticsPage.h"
#include "foundation/data/DataTable.h"
#include "foundation/files/tests/ArchiveBytes.h"
#include "foundation/files/tests/ArchiveCuts.h"
#include "foundation/files/tests/ByteWriter.h"
#include "foundation/net/tests/WebTestSupport.h"
#include "foundation/system/COMContainer.h"
#include "foundation/system/tests/EngineStubs.h"
#include "foundation/time/tests/NewYorkMarket.h"
#include "platform/core/Clock.h"
#include "platform/core/ComModule.h"

namespace {

// Seconds in a day, the unit of the time stamps.
constexpr __time64_t kDay = 86400;

// Midnight in local time.
__time64_t LocalDate(int year, int month, int day)
{
    return CTime(year, month, day, 0, 0, 0).GetTime();
}

// Owns the download buffer and the running totals that the retrievals fill. Both outlive a single
// retrieval, so a test that retrieves several times reuses the buffer and keeps adding to the
// totals.
class StockAnalysisPages : public WebTest {
protected:
    void SetUp() override
    {
        WebTest::SetUp();
        // Notes each requested wait instead of sleeping, so that tests can check the number and
        // length of the retries. The hook captures the fixture and has to be taken out again in
        // TearDown.
        m_previousWait = CStockAnalysis::SetRetryWait([this](DWORD ms) { m_retryWaits.push_back(ms); });
    }
    void TearDown() override
    {
        CStockAnalysis::SetRetryWait(m_previousWait);
        delete[] m_buffer;
        WebTest::TearDown();
    }
    // A record for ABC whose quote stands at 25 from a web page, after a key statistics retrieval.
    int Retrieve(CStockAnalysis& a)
    {
        a.Symbol = "ABC";
        // Keeps a price that the test has already set.
        if (a.Quote.Last == 0) a.Quote.Last = 25;
        return a.RetrieveKeyStatistics(&m_buffer, &m_capacity, &m_received, &m_sum, &m_count);
    }

    BYTE* m_buffer = nullptr;
    int m_capacity = 0;
    int m_received = 0;
    double m_sum = 0;
    int m_count = 0;
    std::vector<DWORD> m_retryWaits;
    CStockAnalysis::RetryWait m_previousWait;
};

TEST_F(StockAnalysisPages, AStopDuringTheRetryWaitAsksNoMore)
{
    // Contains the required text but is short enough to be taken for an incomplete page, which is
    // what starts the retries.
    keystats::Portal portal("<html><body>Key Statistics" + std::string(850, ' ') + "</body></html>");
    CStockAnalysis a;
    // Replaces the fixture's hook with one that stops the request during the first wait. After
    // that no second request may go out, hence one request and one wait of 500 ms.
    CStockAnalysis::SetRetryWait([this, &a](DWORD ms) {
        m_retryWaits.push_back(ms);
        a.WebRequest.Stop();
    });
    EXPECT_EQ(Retrieve(a), 0);
    EXPECT_EQ(portal.Requests(), 1u);
    EXPECT_EQ(m_retryWaits, std::vector<DWORD>{500});
}

TEST_F(StockAnalysisPages, KeyStatisticsPageFillsTheRecordAndItsScore)
{
    keystats::Portal portal;
    CStockAnalysis a;
    ASSERT_EQ(Retrieve(a), 1);
    // The buffer has the full page capacity, whatever the length of the page received.
    EXPECT_EQ(m_capacity, kStockAnalysisPageBytes);
    EXPECT_EQ(static_cast<size_t>(m_received), keystats::Page().size());
    EXPECT_EQ(a.CompanyName, CString("Alpha Inc"));

    // Percentages are stored as fractions and suffixes such as M and B are multiplied out. The
    // ratios to the float are derived from 80 million shares: 4 million short is 0.05, and
    // institutions holding 65% of 100 million shares is 65 / 80 = 0.8125. The volume trend is
    // (1.25 - 1) / 1.25 = 0.2.
    const struct {
        const char* name;
        double value, expected;
    } values[] = {
        {"MarketCap", a.MarketCap, 1.5e9},
        {"EnterpriseValue", a.EnterpriseValue, 2e9},
        {"TrailingPE", a.TrailingPE, 15.25},
        {"PriceToSales", a.PriceToSales, 2.5},
        {"PriceToBook", a.PriceToBook, 3.1},
        {"ProfitMargin", a.ProfitMargin, 0.125},
        {"OperatingMargin", a.OperatingMargin, 0.2},
        {"ReturnOnAssets", a.ReturnOnAssets, 0.08},
        {"ReturnOnEquity", a.ReturnOnEquity, 0.16},
        {"Revenue", a.Revenue, 6e8},
        {"QtrlyRevenueGrowth", a.QtrlyRevenueGrowth, -0.023},
        {"GrossProfit", a.GrossProfit, 2.5e8},
        {"EBITDA", a.EBITDA, 9e7},
        {"NetIncomeAvlToCommon", a.NetIncomeAvlToCommon, 7.5e7},
        {"DilutedEPS", a.DilutedEPS, 2},
        {"TotalCash", a.TotalCash, 1e8},
        {"TotalDebt", a.TotalDebt, 5e7},
        {"TotalDebtToEquity", a.TotalDebtToEquity, 0.453},
        {"CurrentRatio", a.CurrentRatio, 1.8},
        {"BookValuePerShare", a.BookValuePerShare, 10},
        {"Beta", a.Beta, 1.25},
        {"Week52Change", a.Week52Change, 0.2},
        {"AvgVol10Day", a.AvgVol10Day, 1.25e6},
        {"AvgVol3Month", a.AvgVol3Month, 1e6},
        {"SharesShort", a.SharesShort, 4e6},
        {"SharesShortPriorMonth", a.SharesShortPriorMonth, 5e6},
        {"SharesOutstanding", a.SharesOutstanding, 1e8},
        {"FloatShares", a.FloatShares, 8e7},
        {"HeldByInstitutions", a.HeldByInstitutions, 0.65},
        {"HeldByInsiders", a.HeldByInsiders, 0.1},
        {"DividendYield", a.DividendYield, 0.016},
        {"LastSplitRatio", a.LastSplitRatio, 2},
        {"ShortToFloat", a.ShortToFloat, 0.05},
        {"AvgVol3MonthToFloat", a.AvgVol3MonthToFloat, 0.0125},
        {"VolumeTrend", a.VolumeTrend, 0.2},
        {"InstitutionsToFloat", a.InstitutionsToFloat, 0.8125},
        {"InsidersToFloat", a.InsidersToFloat, 0.125},
        {"Week52High", a.Quote.Week52High, 40},
        {"Week52Low", a.Quote.Week52Low, 20},
    };
    // The tolerance is relative for large values and absolute below 1, as the values run from
    // hundredths to billions.
    for (const auto& v : values)
        EXPECT_NEAR(v.value, v.expected, 1e-9 * std::max(1.0, std::abs(v.expected))) << v.name;
    EXPECT_EQ(a.StatsAsOfDate, LocalDate(2009, 7, 15));
    EXPECT_EQ(a.DividendPayDate, LocalDate(2009, 8, 15));
    EXPECT_EQ(a.ExDivDate, LocalDate(2009, 7, 30));
    EXPECT_EQ(a.LastSplitDate, LocalDate(2003, 2, 18));
    // The quote had no average volume: the 10-day average stands in.
    EXPECT_EQ(+a.Quote.AvgVolume, 1250000);

    const int flags[] = {a.FloatSharesValid,      a.SharesOutstandingValid, a.BetaValid,
                         a.ProfitMarginValid,     a.PriceToBookValid,       a.AvgVol10DayValid,
                         a.AvgVol3MonthValid,     a.MarketCapValid,         a.ReturnOnAssetsValid,
                         a.ReturnOnEquityValid,   a.DebtToEquityValid,      a.BookValueValid,
                         a.Week52ChangeValid,     a.Week52RangeValid,       a.AvgVolumesValid,
                         a.SharesShortValid,      a.KeyStatisticsValid,     a.OperatingMarginValid,
                         a.RevenueGrowthValid,    a.PriceToSalesValid,      a.PEValid,
                         a.RevenueComparisonValid};
    for (size_t i = 0; i < std::size(flags); ++i)
        EXPECT_EQ(flags[i], 1) << "flag " << i;

    // Terms: 0.25, 0.4, 0.8, 0.547, -1 (from -1.5), -0.2, 0.5, 0.2 and 0.1 (short interest from 2009,
    // halved); institutions above 60% of the float add 0.2929.
    EXPECT_NEAR(a.BookValueTerm, -1.0, 1e-12);
    EXPECT_NEAR(a.SharesShortTerm, 0.1, 1e-12);
    // 25 lies a quarter of the way from 20 to 40, and the term falls from 1 at the low to -1 at
    // the high: 1 - 2 * 0.25 = 0.5.
    EXPECT_NEAR(a.Week52RangeTerm, 0.5, 1e-12);
    EXPECT_NEAR(m_sum, 1.597, 1e-9);
    EXPECT_EQ(m_count, 9);
    // The mean of the nine terms is about 0.177. The holding adds (0.8125 - 0.3) / 0.7 * 0.4
    // directly to the score, without entering the sum or the count.
    EXPECT_NEAR(a.KeyStatisticsScore, 1.597 / 9 + 0.5125 / 0.7 * 0.4, 1e-9);
    EXPECT_TRUE(m_retryWaits.empty());
}

TEST_F(StockAnalysisPages, PagesThatYieldNothing)
{
    const std::string longPage = keystats::Page();
    // Only the short page is asked for again, three times after the first request. The long pages
    // are judged at once, whether they carry an error text, lack tables or lack the required text.
    const struct {
        const char* what;
        std::string page;
        size_t requests;
        size_t waits;
    } cases[] = {
        {"error text in a long page", longPage + "<p>There is no Key Statistics data available for ABC.</p>",
         1, 0},
        {"short page asked for again three times",
         "<html><body>Key Statistics" + std::string(850, ' ') + "</body></html>", 4, 3},
        {"no data tables", "<html><body>Key Statistics" + std::string(1200, ' ') + "</body></html>", 1, 0},
        {"no required text",
         "<html><body><h2>Alpha Inc (ABC)</h2>" + std::string(1200, ' ') + "</body></html>", 1, 0},
    };
    for (const auto& c : cases) {
        // A new portal for each case starts the request count at 0.
        keystats::Portal portal(c.page);
        m_retryWaits.clear();
        CStockAnalysis a;
        EXPECT_EQ(Retrieve(a), 0) << c.what;
        EXPECT_EQ(portal.Requests(), c.requests) << c.what;
        // Parentheses make c.waits copies of 500; braces would make a list of the two numbers.
        EXPECT_EQ(m_retryWaits, std::vector<DWORD>(c.waits, 500)) << c.what;
        // A rejected page must leave the record untouched, not partly filled.
        EXPECT_EQ(a.MarketCap, 0.0) << c.what;
        EXPECT_TRUE(a.CompanyName.IsEmpty()) << c.what;
        EXPECT_EQ(a.KeyStatisticsValid, 0) << c.what;
    }
    // Nothing is asked for without a symbol or without a portal.
    keystats::Portal portal;
    CStockAnalysis noSymbol;
    EXPECT_EQ(noSymbol.RetrieveKeyStatistics(&m_buffer, &m_capacity, &m_received, nullptr, nullptr), 0);
    // The host must be cleared before the record is made, since the links are taken at
    // construction.
    keystats::SetPortalHost("");
    CStockAnalysis noPortal;
    EXPECT_EQ(Retrieve(noPortal), 0);
    EXPECT_EQ(portal.Requests(), 0u);
}

TEST_F(StockAnalysisPages, CellsThatChangeFlagsAndRatios)
{
    // Each case changes one piece of text in the full page and checks the members that depend on
    // it. The retrieval as a whole still succeeds, so one bad cell does not invalidate the page.
    const struct {
        const char* what;
        std::string from, to;
        std::function<void(const CStockAnalysis&)> check;
    } cases[] = {
        {"beta N/A reads as 0 and counts as found", ">1.25<", ">N/A<",
         [](const CStockAnalysis& a) {
             EXPECT_EQ(a.Beta, 0.0);
             EXPECT_EQ(a.BetaValid, 1);
         }},
        {"beta of letters keeps the value and is not found", ">1.25<", ">NA<",
         [](const CStockAnalysis& a) {
             EXPECT_EQ(a.Beta, 7.0);
             EXPECT_EQ(a.BetaValid, 0);
         }},
        {"debt/equity with its percent sign", ">45.30<", ">45.30%<",
         [](const CStockAnalysis& a) { EXPECT_NEAR(a.TotalDebtToEquity, 0.453, 1e-12); }},
        {"no float row: the shares outstanding", ">Float:<", ">Free float shares<",
         [](const CStockAnalysis& a) {
             EXPECT_EQ(a.FloatShares, 1e8);
             EXPECT_EQ(a.FloatSharesValid, 1);
             EXPECT_NEAR(a.ShortToFloat, 0.04, 1e-12);
         }},
        {"no prior month of short interest", ">5.00M<", ">NA<",
         [](const CStockAnalysis& a) { EXPECT_EQ(a.SharesShortValid, 0); }},
        {"split factor without a second number", ">2:1<", ">2:0<",
         [](const CStockAnalysis& a) { EXPECT_EQ(a.LastSplitRatio, 0.0); }},
        {"the symbol outside a heading names nothing", "<h2>Alpha Inc (ABC)</h2>",
         "<h2>Overview</h2><p>Alpha Inc (ABC)</p>",
         [](const CStockAnalysis& a) { EXPECT_TRUE(a.CompanyName.IsEmpty()); }},
    };
    for (const auto& c : cases) {
        keystats::Portal portal(keystats::PageWith(c.from, c.to));
        CStockAnalysis a;
        // A value that is not on the page, to tell a cell read as 0 from a cell that was not read.
        a.Beta = 7;
        EXPECT_EQ(Retrieve(a), 1) << c.what;
        SCOPED_TRACE(c.what);
        c.check(a);
    }
}

TEST_F(StockAnalysisPages, StreamedQuoteKeepsItsYearRange)
{
    keystats::Portal portal;
    // Only source 1 with both ends present keeps its own range. Another source, or a low of 0,
    // takes both ends from the page, so the two are not mixed.
    const struct {
        int source;
        float high, low, expectedHigh, expectedLow;
    } cases[] = {
        {1, 50, 10, 50, 10},
        {2, 50, 10, 40, 20},
        {1, 50, 0, 40, 20},
    };
    for (const auto& c : cases) {
        CStockAnalysis a;
        a.Quote.QuoteSource = c.source;
        a.Quote.Week52High = c.high;
        a.Quote.Week52Low = c.low;
        ASSERT_EQ(Retrieve(a), 1);
        EXPECT_EQ(+a.Quote.Week52High, c.expectedHigh) << c.source;
        EXPECT_EQ(+a.Quote.Week52Low, c.expectedLow) << c.source;
        EXPECT_EQ(a.Week52RangeValid, 1);
    }
}

TEST(StockAnalysisRows, CellsReadAsNumbers)
{
    // Parentheses negate, a percent sign divides by 100, and a quoted cell may hold thousands
    // separators. N/A counts as found with the value 0, while NA and an empty cell are not found
    // and leave the 99 that was there.
    const struct {
        const char* cell;
        int found;
        double value;
    } cases[] = {
        {"1.5B", 1, 1.5e9}, {"(2.3)", 1, -2.3}, {"12.50%", 1, 0.125}, {"\"1,234\"", 1, 1234},
        {"N/A", 1, 0},      {"NA", 0, 99},      {"", 0, 99},          {"45.3k", 1, 45300},
    };
    for (const auto& c : cases) {
        // The label contains a comma and is therefore quoted, otherwise it would be split into two
        // cells. The second row makes sure that reading stops at the end of the first.
        const std::string text = std::string("\"ebitda (ttm, six):\",") + c.cell + "\r\nbeta:,1\r\n";
        CDataTable table;
        ASSERT_EQ(table.LoadText(text.c_str(), static_cast<int>(text.size()), FALSE), 1);
        double value = 99;
        EXPECT_EQ(CStockAnalysis::ReadRowValues(&value, 1, table, "ebitda (ttm, six):", 1.0, 0, TRUE),
                  c.found)
            << c.cell;
        EXPECT_NEAR(value, c.value, 1e-6) << c.cell;
    }
    CDataTable table;
    const char* text = "total cash (mrq):,5\r\n";
    ASSERT_EQ(table.LoadText(text, static_cast<int>(std::strlen(text)), FALSE), 1);
    double value = 0;
    // The last argument demands that the whole label match; without it a part of the label is
    // enough.
    EXPECT_EQ(CStockAnalysis::ReadRowValues(&value, 1, table, "cash", 1.0, 0, TRUE), 0) << "exact";
    EXPECT_EQ(CStockAnalysis::ReadRowValues(&value, 1, table, "cash", 1.0, 0, FALSE), 1) << "contains";
    EXPECT_EQ(value, 5.0);
}

TEST(StockAnalysisTables, TheTableNestedAfterTheMarker)
{
    // Two outer tables carry the marker and each has a table nested inside. It is the nested table
    // that must be read, so the lines hold its cells alone.
    const CString page =
        "<p><table class=\"yfnc_datamodoutline1\"><tr><td><table><tr><td>a:</td><td>1</td></tr>"
        "</table></td></tr></table><table class=\"yfnc_datamodoutline1\"><tr><td>"
        "<table><tr><td>b:</td><td>2</td></tr></table></td></tr></table>";
    int position = 0;
    std::vector<CString> lines;
    // The position is passed by reference: it is left at the marker found, or at -1 when there is
    // none, which ends the loop.
    while (position >= 0) {
        CDataTable table;
        if (CStockAnalysis::ReadTableAfter(table, kModuleTableMarker, page, position))
            lines.push_back(table.GetLine(0));
        // Steps past the marker just handled; without this the same table would be found for ever.
        if (position >= 0) ++position;
    }
    EXPECT_EQ(lines, (std::vector<CString>{"a:,1", "b:,2"}));
    // The statement marker does not occur on this page, so the search returns 0 and reports -1.
    int none = 0;
    CDataTable table;
    EXPECT_EQ(CStockAnalysis::ReadTableAfter(table, kStatementTableMarker, page, none), 0);
    EXPECT_EQ(none, -1);
}

TEST(StockAnalysisScore, ShortInterestAgeHalvesItsTerm)
{
    const __time64_t asOf = LocalDate(2024, 3, 1);
    // Short interest falling from 5 to 4 million gives (5 - 4) / 5 = 0.2. The term is halved once
    // the figures are more than 30 whole days old, so 31 days less one second still counts in
    // full. A date later than the stamp counts as recent.
    const struct {
        __time64_t stamp, asOf;
        double term;
    } cases[] = {
        {asOf + 31 * kDay, asOf, 0.1},
        {asOf + 31 * kDay - 1, asOf, 0.2}, // 30 whole days
        {asOf + 30 * kDay, asOf, 0.2},
        {asOf, 0, 0.1}, // no date
        // Dates from a file may be anything: the age does not wrap around.
        {asOf, INT64_MIN, 0.1},
        {INT64_MAX, INT64_MIN, 0.1},
        {-1000, INT64_MAX, 0.2},
        {INT64_MIN, asOf, 0.2},
    };
    for (const auto& c : cases) {
        CStockAnalysis a;
        a.SharesShortValid = 1;
        a.SharesShort = 4;
        a.SharesShortPriorMonth = 5;
        a.TimeStamp = c.stamp;
        a.StatsAsOfDate = c.asOf;
        double sum = 0;
        int count = 0;
        // The short interest flag is the only one set, so the score is that single term and the
        // count is 1.
        EXPECT_EQ(a.AnalyzeKeyStatistics(&sum, &count), 1);
        EXPECT_NEAR(a.SharesShortTerm, c.term, 1e-12) << c.stamp << " " << c.asOf;
        EXPECT_NEAR(a.KeyStatisticsScore, c.term, 1e-12);
        EXPECT_EQ(count, 1);
    }
    CStockAnalysis none;
    // Totals that are not 0 show that an analysis without any valid flag leaves them alone.
    double sum = 5;
    int count = 2;
    EXPECT_EQ(none.AnalyzeKeyStatistics(&sum, &count), 0);
    EXPECT_EQ(sum, 5.0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(none.KeyStatisticsValid, 0);
}

TEST(StockAnalysisScore, YearRangeAtItsEndsAndFlat)
{
    // The high gives -1 and the low gives 1. A flat range has no width to divide by and gives 1,
    // and a price of 50 above the high would come to -2 but is limited to -1.
    const struct {
        float last, high, low;
        double term;
    } cases[] = {{40, 40, 20, -1}, {20, 40, 20, 1}, {30, 30, 30, 1}, {50, 40, 20, -1}};
    for (const auto& c : cases) {
        CStockAnalysis a;
        a.Week52RangeValid = 1;
        a.Quote.Last = c.last;
        a.Quote.Week52High = c.high;
        a.Quote.Week52Low = c.low;
        // The totals are optional.
        a.AnalyzeKeyStatistics(nullptr, nullptr);
        EXPECT_EQ(a.Week52RangeTerm, c.term) << c.last;
    }
}

TEST(StockAnalysisQuote, DayVolumeProjection)
{
    // Puts the test in New York market time, as the projection measures from the opening at 9:30.
    NewYorkMarketScope market;
    // Wednesday 16 December 2026, 14:00 in New York.
    QxFixedNowScope now(CTime(2026, 12, 16, 14, 0, 0).GetTime());
    const __time64_t open = CTime(2026, 12, 16, 9, 30, 0).GetTime();
    // The session has 390 minutes, so 1000 shares in the first 60 project to 1000 * 390 / 60 =
    // 6500. After 10 minutes the same sum would give 39000, far from the average of 5000 that is
    // used. No volume so far, or no average, gives 0.
    const struct {
        int minutes, volume, average, expected;
    } cases[] = {
        {10, 1000, 5000, 5000}, // too early to project: the average
        {60, 1000, 5000, 6500}, // 390 / 60 of the volume so far
        {60, 0, 5000, 0},        {60, 1000, 0, 0}, {-30, 1000, 5000, 5000}, // before the open
        {400, 1000, 5000, 1000}, // after the close: the volume itself
    };
    for (const auto& c : cases) {
        CStockAnalysis a;
        a.Quote.QuoteTime.Set(CTimeEx(CTime(open + c.minutes * 60)));
        a.Quote.Volume = c.volume;
        a.Quote.AvgVolume = c.average;
        // A value that no case expects, so that a projection left unwritten is noticed.
        a.Quote.ProjectedVolume = 77;
        a.EstimateDayVolume();
        EXPECT_EQ(+a.Quote.ProjectedVolume, c.expected) << c.minutes;
    }
}

// What the last retrieval server object was asked; the object is gone when the retrieval returns.
struct FetchlinkQuoteRequest {
    SHORT provider = 0;
    stConnectionParams* connection = nullptr;
    CString symbol;
};

// The retrieval server of the thread when the container holds no security data object.
class FakeFetchlink : public enginestubs::StubFetchlink<CComObjectBase<IFetchlink>> {
public:
    STDMETHODIMP GetQuote(SHORT provider, stConnectionParams* connection, TFinancialQuote* quote) override
    {
        // Copies the symbol as text, because the quote belongs to the caller and is changed below.
        seen = {provider, connection, quote->Symbol.GetString()};
        quote->Last = 41;
        quote->AvgVolume = -1;
        return result;
    }

    static inline FetchlinkQuoteRequest seen;
    static inline HRESULT result = S_OK;
};

TEST(StockAnalysisQuote, FromTheRetrievalServerWithoutASecurityObject)
{
    IClassFactory* factory = new CComClassFactoryT<FakeFetchlink>();
    // The test holds its own reference while registering and gives it up afterwards.
    factory->AddRef();
    ASSERT_EQ(RegisterInprocFactory(CLSID_Fetchlink, factory), S_OK);
    factory->Release();
    // Runs once with success and once with failure. The request and the time stamp must be the
    // same both times, and only the return value differs.
    for (HRESULT answer : {S_OK, E_FAIL}) {
        FakeFetchlink::result = answer;
        QxFixedNowScope now(1700000000);
        CStockAnalysis a;
        // Seventeen characters, of which the quote's symbol takes the first fifteen.
        a.Symbol = "ABCDEFGHIJKLMNOPQ";
        a.TimeStamp = 5;
        stConnectionParams proxy;
        // A container without a security data object sends the retrieval to the registered server.
        CCOMContainer empty;
        EXPECT_EQ(a.RetrieveQuote(&proxy, &empty), answer == S_OK ? 1 : 0);
        EXPECT_EQ(FakeFetchlink::seen.provider, 2);
        EXPECT_EQ(FakeFetchlink::seen.connection, &proxy);
        EXPECT_EQ(FakeFetchlink::seen.symbol, CString("ABCDEFGHIJKLMNO"));
        // The stamp is taken from the clock even when the server fails.
        EXPECT_EQ(a.TimeStamp, 1700000000);
        // The server's average volume stays as it came.
        EXPECT_EQ(+a.Quote.AvgVolume, -1);
        // Cleared so that the second pass cannot succeed on what the first one recorded.
        FakeFetchlink::seen = {};
    }
    // The registration is shared by the process and would otherwise reach later tests.
    RevokeInprocFactory(CLSID_Fetchlink);
}

TEST(StockAnalysisQuote, NothingWithoutASymbol)
{
    CStockAnalysis a;
    // Must survive: without a symbol the retrieval ends before it stamps the record.
    a.TimeStamp = 5;
    EXPECT_EQ(a.RetrieveQuote(nullptr, nullptr), 0);
    EXPECT_EQ(a.TimeStamp, 5);
}

// ---- copy and archive ----------------------------------------------------------------------------

// A record whose archived members hold their place in the stored layout (the doubles from 3, the
// dates from 35, the flags from 39).
void FillStoredMembers(CStockAnalysis& a)
{
    a.CompanyName = "Alpha Inc";
    a.Symbol = "ABC";
    double* doubles[] = {&a.AvgVol3Month,
                         &a.SharesShort,
                         &a.Week52Change,
                         &a.DividendYield,
                         &a.AvgVol10Day,
                         &a.Beta,
                         &a.BookValuePerShare,
                         &a.CurrentRatio,
                         &a.TotalDebtToEquity,
                         &a.EBITDA,
                         &a.EnterpriseValue,
                         &a.DilutedEPS,
                         &a.FloatShares,
                         &a.GrossProfit,
                         &a.LastSplitRatio,
                         &a.MarketCap,
                         &a.NetIncomeAvlToCommon,
                         &a.OperatingMargin,
                         &a.HeldByInsiders,
                         &a.HeldByInstitutions,
                         &a.PriceToBook,
                         &a.TrailingPE,
                         &a.PriceToSales,
                         &a.SharesShortPriorMonth,
                         &a.ProfitMargin,
                         &a.ReturnOnAssets,
                         &a.ReturnOnEquity,
                         &a.Revenue,
                         &a.QtrlyRevenueGrowth,
                         &a.SharesOutstanding,
                         &a.TotalCash,
                         &a.TotalDebt};
    // The 32 doubles receive 3 to 34. The float shares, thirteenth in the list, become 15, which
    // later tests divide by.
    for (size_t i = 0; i < std::size(doubles); ++i)
        *doubles[i] = static_cast<double>(i + 3);
    a.DividendPayDate = 35 * kDay;
    a.ExDivDate = 36 * kDay;
    a.LastSplitDate = 37 * kDay;
    a.StatsAsOfDate = 38 * kDay;
    int* flags[] = {&a.AvgVol10DayValid,    &a.AvgVol3MonthValid,      &a.BetaValid,
                    &a.FloatSharesValid,    &a.OperatingMarginValid,   &a.PriceToBookValid,
                    &a.ProfitMarginValid,   &a.SharesOutstandingValid, &a.Week52ChangeValid,
                    &a.Week52RangeValid,    &a.BookValueValid,         &a.DebtToEquityValid,
                    &a.ReturnOnAssetsValid, &a.ReturnOnEquityValid,    &a.SharesShortValid,
                    &a.MarketCapValid,      &a.AvgVolumesValid};
    // The 17 flags receive 39 to 55, not 1, since equal values would hide a wrong order.
    for (size_t i = 0; i < std::size(flags); ++i)
        *flags[i] = static_cast<int>(i + 39);
    a.Quote.Symbol = CString("ABC");
    a.Quote.Last = 12;
    a.Quote.Week52High = 20;
    a.Quote.Week52Low = 10;
}

// Takes the quote by value because serializing needs an object that can be changed.
std::vector<BYTE> QuoteBytes(TFinancialQuote q)
{
    return StoredBytes([&](CArchive& ar) { q.Serialize(ar); });
}

TEST(StockAnalysisArchive, CurrentLayoutThenTheQuote)
{
    QxFixedNowScope now(100 * kDay);
    CStockAnalysis a;
    FillStoredMembers(a);
    ByteWriter expected;
    // The layout starts with its version number, 3, followed by the two names. The quote comes
    // last, in its own format.
    expected.I(3).S("Alpha Inc").S("ABC");
    for (int i = 3; i <= 34; ++i)
        expected.D(i);
    for (int i = 35; i <= 38; ++i)
        expected.T(i * kDay);
    for (int i = 39; i <= 55; ++i)
        expected.I(i);
    expected.Raw(QuoteBytes(a.Quote));
    // Compared as hexadecimal text, so that a failure shows where the bytes part.
    EXPECT_EQ(ToHex(StoredBytes([&](CArchive& ar) { a.Serialize(ar); })), ToHex(expected.Bytes()));
}

TEST(StockAnalysisArchive, StoredAndLoadedAgainIsTheSame)
{
    QxFixedNowScope now(LocalDate(2024, 6, 3));
    CStockAnalysis a;
    FillStoredMembers(a);
    // Flags as a page leaves them, so that the analysis has terms to compute.
    for (int* f :
         {&a.MarketCapValid, &a.ReturnOnAssetsValid, &a.Week52RangeValid, &a.BetaValid, &a.SharesShortValid})
        *f = 1;
    a.Week52ChangeValid = 0;
    // Computes the terms of the source, which the loaded record must arrive at by itself, as they
    // are not part of the stored layout.
    a.AnalyzeKeyStatistics(nullptr, nullptr);
    const auto bytes = StoredBytes([&](CArchive& ar) { a.Serialize(ar); });

    CStockAnalysis b;
    // Placed in the target beforehand to show that loading neither reads nor clears them.
    b.News.resize(2);
    LoadingArchive ar(bytes);
    b.Serialize(*ar);
    EXPECT_EQ(ar.Remaining(), 0u);
    // Storing the loaded record again must give the same bytes, which covers the stored members
    // without listing them.
    EXPECT_EQ(StoredBytes([&](CArchive& s) { b.Serialize(s); }), bytes);
    EXPECT_EQ(b.News.size(), 2u) << "news are not archived";
    // The float is 15, the shares outstanding 32, institutions hold 22 and insiders 21. The ratios
    // are absurd as holdings but follow the same formulas as real ones, for example 22 * 32 / 15.
    const double derived[][2] = {
        {b.ShortToFloat, 4.0 / 15},          {b.AvgVol3MonthToFloat, 3.0 / 15},
        {b.VolumeTrend, (7.0 - 3) / 7},      {b.InstitutionsToFloat, 22.0 * 32 / 15},
        {b.InsidersToFloat, 32.0 * 21 / 15},
    };
    for (const auto& d : derived)
        EXPECT_NEAR(d[0], d[1], 1e-12);
    EXPECT_EQ(b.KeyStatisticsValid, 1);
    for (const auto& [mine, theirs] : {std::pair{b.EnterpriseValueTerm, a.EnterpriseValueTerm},
                                       {b.ReturnOnAssetsTerm, a.ReturnOnAssetsTerm},
                                       {b.Week52RangeTerm, a.Week52RangeTerm},
                                       {b.SharesShortTerm, a.SharesShortTerm},
                                       {b.KeyStatisticsScore, a.KeyStatisticsScore}})
        EXPECT_EQ(mine, theirs);
    // Guards the comparisons above, which two records without any score would also pass.
    EXPECT_NE(b.KeyStatisticsScore, 0.0);
    // An archive that ends too early must raise an error at every length, not produce a
    // half-filled record.
    ExpectEveryCutFails(bytes, [](CArchive& s) { CStockAnalysis().Serialize(s); });
}

TEST(StockAnalysisArchive, WithoutAFloatTheHoldingsAreThePercentages)
{
    CStockAnalysis a;
    FillStoredMembers(a);
    // With no float to divide by, the two volume ratios become 0 and the holdings are taken over
    // as stored.
    a.FloatShares = 0;
    const auto bytes = StoredBytes([&](CArchive& ar) { a.Serialize(ar); });
    CStockAnalysis b;
    LoadingArchive ar(bytes);
    b.Serialize(*ar);
    EXPECT_EQ(b.ShortToFloat, 0.0);
    EXPECT_EQ(b.AvgVol3MonthToFloat, 0.0);
    EXPECT_EQ(b.InstitutionsToFloat, 22.0);
    EXPECT_EQ(b.InsidersToFloat, 21.0);
}

// The old form: the company, 31 doubles, 4 dropped, 3 dates, 8 flags, 3 dropped, 9 flags,
// 2 dropped; version 2 adds the symbol and the quote.
ByteWriter OldForm(int version, const std::vector<BYTE>& quote)
{
    ByteWriter w;
    w.I(version).S("Old Co");
    for (int i = 1; i <= 31; ++i)
        w.D(i);
    // The dropped fields get values that differ from the ones kept, -1 and 9, so that a reader out
    // of step by a field is noticed.
    w.D(-1).D(-1).D(-1).D(-1);
    w.T(40 * kDay).T(41 * kDay).T(42 * kDay);
    for (int i = 1; i <= 8; ++i)
        w.I(1);
    w.I(9).I(9).I(9);
    for (int i = 1; i <= 9; ++i)
        w.I(1);
    w.I(9).I(9);
    // Version 1 ends before this point, so it has neither symbol nor quote.
    if (version == 2) w.S("NEW").Raw(quote);
    return w;
}

TEST(StockAnalysisArchive, OldFormsLoad)
{
    TFinancialQuote stored;
    stored.Symbol = CString("NEW");
    stored.Last = 33;
    for (int version : {1, 2}) {
        CStockAnalysis b;
        // Values set before loading show what an old form does to members it lacks: version 1
        // leaves the symbol and the quote alone, while both versions set the split ratio and date
        // to 0.
        b.Symbol = "KEEP";
        b.Quote.Last = 7;
        b.LastSplitRatio = 5;
        b.LastSplitDate = 9;
        const auto bytes = OldForm(version, QuoteBytes(stored)).Bytes();
        LoadingArchive ar(bytes);
        b.Serialize(*ar);
        EXPECT_EQ(ar.Remaining(), 0u) << version;
        EXPECT_EQ(b.CompanyName, CString("Old Co"));
        EXPECT_EQ(b.MarketCap, 1.0);
        EXPECT_EQ(b.DividendYield, 31.0);
        EXPECT_EQ(b.FloatShares, 28.0);
        EXPECT_EQ(b.StatsAsOfDate, 40 * kDay);
        EXPECT_EQ(b.ExDivDate, 42 * kDay);
        EXPECT_EQ(b.OperatingMarginValid, 1);
        EXPECT_EQ(b.SharesShortValid, 1);
        EXPECT_EQ(b.LastSplitRatio, 0.0);
        EXPECT_EQ(b.LastSplitDate, 0);
        // The short interest is the 25th double and the float the 28th. As with the current
        // layout, the ratio is computed while loading.
        EXPECT_NEAR(b.ShortToFloat, 25.0 / 28, 1e-12);
        EXPECT_EQ(b.KeyStatisticsValid, 1);
        EXPECT_EQ(b.Symbol, CString(version == 1 ? "KEEP" : "NEW"));
        EXPECT_EQ(+b.Quote.Last, version == 1 ? 7.0f : 33.0f);
        ExpectEveryCutFails(bytes, [](CArchive& s) { CStockAnalysis().Serialize(s); });
    }
}

TEST(StockAnalysisArchive, RefusedForms)
{
    // The zeros after version 4 provide plenty of data, so the error must come from the version
    // number and not from the end of the archive.
    LoadingArchive ar(ByteWriter().I(4).Zeros(400));
    const auto e = CatchArchive([&] { CStockAnalysis().Serialize(*ar); });
    EXPECT_EQ(e.m_cause, CArchiveException::badSchema);
    EXPECT_NE(e.m_strFileName.Find("CStockAnalysis v1 thru v3"), -1) << e.m_strFileName.GetString();
    EXPECT_NE(e.m_strFileName.Find("v4"), -1);
    StoredBytes([](CArchive& s) {
        // The old layouts can be read but not written, so the call with a storing archive is
        // refused.
        const auto old = CatchArchive([&] { CStockAnalysis().SerializeV2AndPrior(s, 2); });
        EXPECT_EQ(old.m_cause, CArchiveException::badClass);
        EXPECT_EQ(old.m_strFileName, CString("CStockAnalysis V2 and Prior"));
    });
}

TEST(StockAnalysisCopy, AssignmentKeepsTheTargetsLinksAndRequest)
{
    CStockAnalysis source;
    FillStoredMembers(source);
    source.TimeStamp = 1234;
    source.ProxySettings.m_strProxyServer = "proxy.example";
    source.RecommendationTrends[19] = 6;
    source.News.resize(2);
    source.News[0].m_Headline = "First";
    source.News[1].m_Headline = "Second";
    // The request and the links differ between source and target, because assignment must leave
    // these two members of the target as they are.
    source.WebRequest.m_strURL = "http://source.example/";
    source.WebLinks.m_strLastOpenedURL = "http://source.example/opened";

    CStockAnalysis target;
    target.WebRequest.m_strURL = "http://target.example/";
    target.WebLinks.m_strLastOpenedURL = "http://target.example/opened";
    target = source;
    EXPECT_EQ(target.WebRequest.m_strURL, CString("http://target.example/"));
    EXPECT_EQ(target.WebLinks.m_strLastOpenedURL, CString("http://target.example/opened"));
    EXPECT_EQ(target.Symbol, CString("ABC"));
    EXPECT_EQ(target.TimeStamp, 1234);
    EXPECT_EQ(+target.Quote.Last, 12.0f);
    EXPECT_EQ(target.TotalDebt, 34.0);
    EXPECT_EQ(target.RecommendationTrends[19], 6);
    EXPECT_EQ(target.ProxySettings.m_strProxyServer, CString("proxy.example"));
    ASSERT_EQ(target.News.size(), 2u);
    EXPECT_EQ(target.News[1].m_Headline, CString("Second"));
    // Changes the source after the assignment, so a target that shared the article would show the
    // new headline.
    source.News[1].m_Headline = "Changed";
    EXPECT_EQ(target.News[1].m_Headline, CString("Second")) << "the target has its own copies";

    // Clearing does not simply set everything to 0: the quote's feed number goes back to -1 and
    // the proxy settings stay.
    target.ClearValues();
    EXPECT_TRUE(target.Symbol.IsEmpty());
    EXPECT_TRUE(target.News.empty());
    EXPECT_EQ(target.TotalDebt, 0.0);
    EXPECT_EQ(target.RecommendationTrends[19], 0);
    EXPECT_EQ(+target.Quote.FeedInt, -1);
    EXPECT_EQ(target.ProxySettings.m_strProxyServer, CString("proxy.example")) << "kept by clearing";
}

} // namespace
