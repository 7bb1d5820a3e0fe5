// The stock analysis's income statements, competitors, analyst opinion and news pages against the
// project's canned portal pages, their scores and the overall score.
#include "foundation/analysis/StockAnalysis.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "foundation/analysis/tests/KeyStatisticsPage.h"
#include "foundation/net/tests/WebTestSupport.h"

namespace {

// Reads in binary mode so that line ends reach the parser unchanged. A file that cannot be opened
// yields an empty string, and it is then the test's own checks that fail.
std::string PortalFile(const char* name)
{
    std::ifstream in(std::string(ZEVA_SOURCE_DIR) + "/testdata/portal/" + name, std::ios::binary);
    std::ostringstream body;
    body << in.rdbuf();
    return body.str();
}

// Replaces the first occurrence only. Text that is not found is reported as a failure, because the
// test would otherwise run on an unchanged page.
std::string Replaced(std::string page, const std::string& from, const std::string& to)
{
    const size_t at = page.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) page.replace(at, from.size(), to);
    return page;
}

// The targets carry the symbol ABC, so a record with another symbol gets none of these pages.
constexpr const char* kAnnual = "/q/is?s=ABC&annual";
constexpr const char* kQuarterly = "/q/is?s=ABC";
constexpr const char* kCompetitors = "/q/co?s=ABC";
constexpr const char* kAnalyst = "/q/ao?s=ABC";
constexpr const char* kNews = "/dnh?s=ABC&n=10";

// Serves all five canned pages before each test; a test replaces the one it wants to vary. The
// short methods pass the same buffer, sum and count to each retrieval, so sums and counts add up
// over several calls unless the test resets them.
class StockAnalysisMorePages : public WebTest {
protected:
    void SetUp() override
    {
        WebTest::SetUp();
        // The wait is a static hook shared by all records. It does nothing here, so retries cost
        // no time, and TearDown must restore it for the tests that follow.
        m_previousWait = CStockAnalysis::SetRetryWait([](DWORD) {});
        m_portal.server.Answer(kAnnual, qxtest::Ok(PortalFile("income-annual.html")));
        m_portal.server.Answer(kQuarterly, qxtest::Ok(PortalFile("income-quarterly.html")));
        m_portal.server.Answer(kCompetitors, qxtest::Ok(PortalFile("competitors.html")));
        m_portal.server.Answer(kAnalyst, qxtest::Ok(PortalFile("analyst-opinion.html")));
        m_portal.server.Answer(kNews, qxtest::Ok(PortalFile("news-links.txt"), {"Content-Type: text/plain"}));
        m_a.Symbol = "ABC";
        // The price that the analyst targets are measured against.
        m_a.Quote.Last = 25;
    }
    void TearDown() override
    {
        CStockAnalysis::SetRetryWait(m_previousWait);
        // The retrievals allocate the page buffer through the pointer passed to them, and the
        // fixture owns it from then on.
        delete[] m_buffer;
        WebTest::TearDown();
    }
    void Serve(const char* target, const std::string& page)
    {
        m_portal.server.Answer(target, qxtest::Ok(page));
    }
    int Income()
    {
        return m_a.RetrieveIncomeStatements(&m_buffer, &m_capacity, &m_received, &m_sum, &m_count);
    }
    int Competitors()
    {
        return m_a.RetrieveCompetitors(&m_buffer, &m_capacity, &m_received, &m_sum, &m_count);
    }
    int Analyst()
    {
        return m_a.RetrieveAnalystOpinion(&m_buffer, &m_capacity, &m_received, &m_sum, &m_count);
    }
    int KeyStatistics()
    {
        return m_a.RetrieveKeyStatistics(&m_buffer, &m_capacity, &m_received, &m_sum, &m_count);
    }

    // Must stay declared before m_a: members are constructed in this order, and a record reads its
    // links when it is made.
    keystats::Portal m_portal;
    CStockAnalysis m_a;
    BYTE* m_buffer = nullptr;
    int m_capacity = 0;
    int m_received = 0;
    double m_sum = 0;
    int m_count = 0;
    CStockAnalysis::RetryWait m_previousWait;
};

} // namespace

TEST_F(StockAnalysisMorePages, BothIncomeStatementsWeighEightAndRisingQuartersTrendOne)
{
    ASSERT_EQ(Income(), 1);
    EXPECT_EQ(m_a.AnnualValid, 1);
    EXPECT_EQ(m_a.QuarterlyValid, 1);
    EXPECT_EQ(m_a.QtrNetIncome[0], 45000000.0);
    EXPECT_EQ(m_a.QtrNetIncome[3], 30000000.0);
    EXPECT_EQ(m_a.AnnualNetIncome[2], -20000000.0) << "parentheses negate";
    EXPECT_EQ(m_a.AnnualTotalRevenue[0], 1500000000.0);
    EXPECT_EQ(CTime(m_a.QuarterlyDates[1]).GetMonth(), 9);
    EXPECT_EQ(CTime(m_a.AnnualDates[2]).GetYear(), 2021);
    EXPECT_EQ(m_a.QuarterlyTrend, 1.0);
    EXPECT_EQ(m_a.AnnualTrend, 1.0);
    // The annual statement weighs 2 and the quarterly one 6. With both trends at 1 the sum is 8,
    // and 8 / 8 gives the score.
    EXPECT_EQ(m_count, 8);
    EXPECT_EQ(m_sum, 8.0);
    EXPECT_EQ(m_a.IncomeScore, 1.0);
}

TEST_F(StockAnalysisMorePages, TheQuarterlyStatementAloneWeighsSix)
{
    Serve(kAnnual, "<html>there is no income statement for abc</html>");
    // The return value needs both statements, although the quarterly one is valid and scored.
    EXPECT_EQ(Income(), 0);
    EXPECT_EQ(m_a.AnnualValid, 0);
    EXPECT_EQ(m_a.QuarterlyValid, 1);
    EXPECT_EQ(m_count, 6);
    EXPECT_EQ(m_a.IncomeScore, 1.0);
}

TEST_F(StockAnalysisMorePages, TheStatementFlagIsTheLastReadsResult)
{
    // Net income of the quarters is missing: the rows before it were read, the flag is 0.
    Serve(kQuarterly,
          Replaced(PortalFile("income-quarterly.html"), "<td>Net Income</td>", "<td>Net Earnings</td>"));
    // The renamed row makes the quarterly read fail late, so operating income is already stored
    // while the flag is 0. Only the annual weight of 2 is then counted.
    EXPECT_EQ(Income(), 0);
    EXPECT_EQ(m_a.QuarterlyValid, 0);
    EXPECT_EQ(m_a.QtrOperatingIncome[0], 70000000.0);
    EXPECT_EQ(m_a.AnnualValid, 1);
    EXPECT_EQ(m_count, 2);
    // Neither statement: no score at all.
    CStockAnalysis empty;
    empty.Symbol = "XYZ";
    empty.IncomeScore = 0.5;
    // No page is served for this symbol. The earlier score of 0.5 must be reset, and null totals
    // are accepted.
    EXPECT_EQ(empty.RetrieveIncomeStatements(&m_buffer, &m_capacity, &m_received, nullptr, nullptr), 0);
    EXPECT_EQ(empty.IncomeScore, 0.0);
}

TEST_F(StockAnalysisMorePages, CompetitorsAgainstTheIndustry)
{
    // Has to come first: the competitor terms compare the record's own key figures with the
    // industry's.
    ASSERT_EQ(KeyStatistics(), 1);
    // Drops what the key statistics added, so that the count below belongs to the competitors
    // alone.
    m_sum = 0;
    m_count = 0;
    ASSERT_EQ(Competitors(), 1);
    EXPECT_EQ(m_a.IndustryMarketCap, 12e9);
    EXPECT_DOUBLE_EQ(m_a.IndustryGrossMargin, 0.32);
    EXPECT_EQ(m_a.IndustryNetIncome, 400e6);
    EXPECT_DOUBLE_EQ(m_a.SizeRatio, m_a.MarketCap / 12e9);
    // For valuation ratios a value below the industry's is favourable, so the own value is
    // subtracted from the industry's. For the margin below it is the other way round: (0.40 -
    // 0.32) / 0.40 = 0.2.
    EXPECT_DOUBLE_EQ(m_a.PETerm, (20.0 - m_a.TrailingPE) / 20.0);
    EXPECT_DOUBLE_EQ(m_a.PriceToSalesTerm, (2.4 - m_a.PriceToSales) / 2.4);
    EXPECT_DOUBLE_EQ(m_a.GrossMarginTerm, (0.40 - 0.32) / 0.40);
    EXPECT_GT(m_count, 0);
    EXPECT_GE(m_a.CompetitorsScore, -1.0);
    EXPECT_LE(m_a.CompetitorsScore, 1.0);
}

TEST_F(StockAnalysisMorePages, AnIndustryNetIncomeOfZeroTakesTheMeanOfTheFourColumns)
{
    ASSERT_EQ(KeyStatistics(), 1);
    const std::string page = PortalFile("competitors.html");
    Serve(kCompetitors, Replaced(page, "<td>10.00M</td><td>400.00M</td>", "<td>10.00M</td><td>0</td>"));
    Competitors();
    EXPECT_EQ(m_a.NetIncomeComparisonValid, 1);
    // (60 + 100 + 20 + 10) million over 4 is 47.5 million.
    EXPECT_DOUBLE_EQ(m_a.IndustryNetIncome, (60e6 + 100e6 + 20e6 + 10e6) * 0.25);

    Serve(kCompetitors, Replaced(page, "<td>20.00M</td><td>10.00M</td><td>400.00M</td>",
                                 "<td>20.00M</td><td>NA</td><td>0</td>"));
    ASSERT_EQ(KeyStatistics(), 1);
    Competitors();
    // With one of the four columns unreadable no mean is formed, and the comparison is dropped
    // instead of using the 0.
    EXPECT_EQ(m_a.NetIncomeComparisonValid, 0);
    EXPECT_EQ(m_a.IndustryNetIncome, 0.0);
}

TEST_F(StockAnalysisMorePages, AnalystTargetsTermsAndTrendsByHand)
{
    ASSERT_EQ(Analyst(), 1);
    EXPECT_EQ(m_a.BrokerCount, 8);
    // A recommendation of 1 maps to a term of 1 and one of 3 to a term of 0, so 2.2 gives 0.4.
    EXPECT_DOUBLE_EQ(m_a.MeanRecommendationTerm, 1 - (2.2 - 1) / 2);
    EXPECT_DOUBLE_EQ(m_a.RecommendationChangeTerm, 0.2);
    EXPECT_DOUBLE_EQ(m_a.MeanTargetTerm, (30.0 - 25) / 30);
    EXPECT_DOUBLE_EQ(m_a.HighTargetTerm, (36.0 - 25) / 36);
    // The price of 25 is already above the low target of 22, which makes this term negative.
    EXPECT_DOUBLE_EQ(m_a.LowTargetTerm, (22.0 - 25) / 22);
    EXPECT_EQ(m_a.MedianTarget, 29.5);
    EXPECT_EQ(m_a.TrendsValid, 1);
    EXPECT_EQ(m_a.RecommendationTrends[0], 3);
    // The table is flat, with five grades per month, so the index is month * 5 + grade.
    EXPECT_EQ(m_a.RecommendationTrends[5 + 3], 1);
    EXPECT_EQ(m_a.RecommendationTrends[15 + 2], 4);
    // Month 0: 3, 3, 2, 0, 0 of 8; month 1: 2, 3, 2, 1, 0 of 8.
    const double level = (2 * 3 + 1 * 3) / 8.0;
    EXPECT_DOUBLE_EQ(m_a.TrendValues[0], level);
    // Value 0 is the level of the newest month, (6 + 3) / 8 = 1.125. Value 1 is the change from
    // month 1 to month 0, weighted in the same way: (2 + 1) / 8 = 0.375.
    EXPECT_DOUBLE_EQ(m_a.TrendValues[1], (2 * (3 - 2) + 0 * 0 - 1 * (0 - 1)) / 8.0);
    const double trend = std::clamp(
        4 * (m_a.TrendValues[0] + m_a.TrendValues[1] + m_a.TrendValues[2] + m_a.TrendValues[3]), -2.0, 2.0);
    EXPECT_DOUBLE_EQ(m_a.TrendTerm, trend);
    // The five single terms count 1 each and the trend, which may reach 2 in size, counts 2.
    const int n = 5 + 2;
    EXPECT_EQ(m_count, n);
    // Eight brokers give 7 / 9 * 0.75 + 0.25, about 0.833. The weight scales the sum but not the
    // count, so few brokers pull the score towards 0.
    const double weight = (8 - 1) / 9.0 * 0.75 + 0.25;
    const double total = (m_a.MeanRecommendationTerm + m_a.RecommendationChangeTerm + m_a.MeanTargetTerm +
                          m_a.HighTargetTerm + m_a.LowTargetTerm + trend) *
                         weight;
    EXPECT_DOUBLE_EQ(m_sum, total);
    EXPECT_DOUBLE_EQ(m_a.AnalystScore, std::clamp(total / n, -1.0, 1.0));
}

TEST_F(StockAnalysisMorePages, TheBrokerWeightRunsFromAQuarterAtOneToWholeAtTen)
{
    // The weight grows linearly from 1 to 10 brokers and is capped after that. A single broker
    // turns the term of 0.5 into 0.125.
    for (const auto& [brokers, weight] : {std::pair{1, 0.25}, {10, 1.0}, {40, 1.0}}) {
        CStockAnalysis a;
        a.BrokerCount = brokers;
        a.MeanRecommendationValid = 1;
        a.MeanRecommendation = 2; // a term of 0.5
        double sum = 0;
        int count = 0;
        ASSERT_EQ(a.AnalyzeAnalystOpinion(&sum, &count), 1);
        EXPECT_DOUBLE_EQ(sum, 0.5 * weight) << brokers;
        EXPECT_EQ(count, 1);
    }
}

TEST_F(StockAnalysisMorePages, NoBrokersZeroTheFlagsAndTheTrends)
{
    Serve(kAnalyst, Replaced(PortalFile("analyst-opinion.html"), "<td>No. of Brokers:</td><td>8</td>",
                             "<td>No. of Brokers:</td><td>0</td>"));
    EXPECT_EQ(Analyst(), 0);
    // The targets are still on the page, but without brokers each flag is cleared, so no stale
    // term can reach the score.
    EXPECT_EQ(m_a.MeanRecommendationValid + m_a.RecommendationChangeValid + m_a.MeanTargetValid +
                  m_a.HighTargetValid + m_a.LowTargetValid + m_a.TrendsValid + m_a.AnalystValid,
              0);
    for (int c : m_a.RecommendationTrends)
        EXPECT_EQ(c, 0);
    EXPECT_EQ(m_a.AnalystScore, 0.0);
}

TEST_F(StockAnalysisMorePages, AMonthOfZeroCountsInvalidatesTheTrends)
{
    CStockAnalysis a;
    // The third month, entries 10 to 14, has no counts, so its shares would need a division by 0.
    const int trends[20] = {3, 3, 2, 0, 0, 2, 3, 2, 1, 0, 0, 0, 0, 0, 0, 1, 2, 4, 1, 0};
    std::copy(std::begin(trends), std::end(trends), a.RecommendationTrends);
    a.TrendsValid = 1;
    int n = 0;
    EXPECT_EQ(a.AnalyzeRecommendationTrends(&n), 0);
    EXPECT_EQ(a.TrendsValid, 0);
    EXPECT_EQ(n, 0);
}

TEST_F(StockAnalysisMorePages, OverallScore)
{
    CStockAnalysis a;
    EXPECT_EQ(a.GetOverallScore(), 0.0) << "no valid page";
    a.KeyStatisticsValid = 1;
    a.AvgVol3Month = 1e6;
    EXPECT_EQ(a.GetOverallScore(), 0.0) << "every page score exactly 0";
    a.KeyStatisticsScore = 0.4;
    a.AnalystScore = 0.2;
    // The sum 0.6 is divided by the two scores that are not 0; pages with a score of 0 do not
    // dilute the average.
    EXPECT_DOUBLE_EQ(a.GetOverallScore(), 0.3);
    a.AvgVol3Month = 100000;
    EXPECT_DOUBLE_EQ(a.GetOverallScore(), 0.15) << "a thin volume halves the sum before the average";
    a.AvgVol3Month = 1e6;
    a.InstitutionsToFloat = 0.7;
    // Institutions above 0.6 of the float raise a positive sum by a tenth, and the large insider
    // holding below does so once more: 0.6 * 1.1 * 1.1 / 2 = 0.363.
    EXPECT_DOUBLE_EQ(a.GetOverallScore(), 0.6 * 1.1 / 2);
    a.InsidersToFloat = 0.8;
    EXPECT_DOUBLE_EQ(a.GetOverallScore(), 0.6 * 1.1 * 1.1 / 2);
    a.InsidersToFloat = 0;
    a.KeyStatisticsScore = -0.8;
    // A negative sum: 0.9 less a quarter of how far the holding is beyond 0.6 over 0.4.
    EXPECT_DOUBLE_EQ(a.GetOverallScore(), -0.6 * (0.9 - (0.7 - 0.6) / 0.4 * 0.25) / 2);
}

TEST_F(StockAnalysisMorePages, TenArticlesFromTheFirstElevenLinesWhenTheThirdIsBad)
{
    ASSERT_EQ(m_a.RetrieveNews(&m_buffer, &m_capacity, &m_received), 1);
    ASSERT_EQ(m_a.News.size(), 10u);
    EXPECT_EQ(m_a.News[0].m_Headline, CString("Alpha Inc headline 0"));
    // The bad third line is skipped without leaving a gap, so each later headline moves up one
    // place and the tenth article comes from the eleventh line.
    EXPECT_EQ(m_a.News[2].m_Headline, CString("Alpha Inc headline 3"));
    EXPECT_EQ(m_a.News[9].m_Headline, CString("Alpha Inc headline 10"));
    EXPECT_EQ(m_a.News[0].m_Link, CString("http://news.example.org/abc/0.html"));
}

TEST_F(StockAnalysisMorePages, WithoutTheNewsLinkNothingIsAsked)
{
    // The links are read when the record is made: one made without a portal host has none.
    keystats::SetPortalHost("");
    CStockAnalysis a;
    a.Symbol = "ABC";
    // The old articles must go even though no request can be made.
    a.News.resize(3);
    EXPECT_EQ(a.RetrieveNews(&m_buffer, &m_capacity, &m_received), 0);
    EXPECT_TRUE(a.News.empty());
    EXPECT_EQ(a.RetrieveIncomeStatements(&m_buffer, &m_capacity, &m_received, &m_sum, &m_count), 0);
    EXPECT_EQ(a.RetrieveCompetitors(&m_buffer, &m_capacity, &m_received, &m_sum, &m_count), 0);
    EXPECT_EQ(a.RetrieveAnalystOpinion(&m_buffer, &m_capacity, &m_received, &m_sum, &m_count), 0);
    EXPECT_EQ(m_portal.server.RequestCount(), 0u);
}

TEST(StockAnalysisHelpers, WeightedRecommendationAndCopy)
{
    const double month[5] = {0.5, 0.25, 0.25, 0, 0};
    const double earlier[5] = {0.25, 0.25, 0.25, 0.25, 0};
    EXPECT_DOUBLE_EQ(WeightedRecommendation(month), 1.25);
    // With an earlier month the weights apply to the differences: the first grade rose by 0.25 and
    // the fourth fell by 0.25, so both add to the result, 0.75 in all.
    EXPECT_DOUBLE_EQ(WeightedRecommendation(month, earlier), 2 * 0.25 - 1 * -0.25);
    const int counts[3] = {1, -2, 3};
    double out[3] = {};
    EXPECT_EQ(CopyIntsToDoubles(out, counts, 3), 1);
    EXPECT_EQ(out[1], -2.0);
}
