/*
 * Tests CStockRatingInfo in two layers. The plain tests fill a record's fields by hand and call
 * one calculation at a time: rating score, earnings score, final score, price levels and
 * comparison. The RatingWorker tests run the whole chain through StartRetrieval(), with
 * QuoteServer supplying the quote and, where pages are needed, a keystats::Portal supplying them.
 * The worker reports through a posted UM_RATINGINFODONE, so these tests join the worker first,
 * then pump messages, and only then look at the results. Tests that depend on the time of day fix
 * the clock beforehand.
 */
#include "servers/zevatools/web/StockRatingInfo.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "foundation/analysis/tests/KeyStatisticsPage.h"
#include "foundation/net/tests/WebTestSupport.h"
#include "foundation/system/tests/EngineStubs.h"
#include "foundation/system/tests/RecordingWnd.h"
#include "foundation/time/tests/NewYorkMarket.h"
#include "interfaces/IFetchlink.h"
#include "platform/core/Clock.h"
#include "platform/core/ComModule.h"
#include "platform/core/WinMessages.h"

namespace {

// Ratings are listed from best to worst, and the index is the position that the scores are built
// on. One step in this scale of five counts as 1 / 5 = 0.2.
const TRatingScale kFiveRatings{"Big Broker", {"Strong Buy", "Buy", "Hold", "Sell", "Strong Sell"}};
const TRatingScale kNoHold{"Small Broker", {"Outperform", "Perform", "Underperform"}};
const TRatingScale kEmptyScale{"Empty Broker", {}};

// A record whose analysis reads as `overall` (one valid page) and whose 52-week term is `term`.
void SetAnalysis(CStockRatingInfo& r, double overall, double term = 0)
{
    // With a single valid page the overall score is that page's score, so a test can choose the
    // overall value directly.
    r.Analysis.KeyStatisticsValid = 1;
    r.Analysis.KeyStatisticsScore = overall;
    r.Analysis.AvgVol3Month = 1e8;
    r.Analysis.Week52RangeTerm = term;
}

TEST(StockRatingInfo, TypeNamesBothWays)
{
    // Names must survive the round trip in both directions, and the lookup from name to type
    // ignores case.
    for (int type = 0; type < RATING_TYPE_COUNT; ++type) {
        EXPECT_EQ(GetRatingChangeType(GetRatingChangeTypeName(type)), type);
        CString upper = GetRatingChangeTypeName(type);
        upper.MakeUpper();
        EXPECT_EQ(GetRatingChangeType(upper), type);
    }
    // A number without a name reads as "~~~~", while an unknown name gives -1, the same value a
    // fresh record has in Type.
    EXPECT_EQ(GetRatingChangeTypeName(5), CString("~~~~"));
    EXPECT_EQ(GetRatingChangeTypeName(-1), CString("~~~~"));
    EXPECT_EQ(GetRatingChangeType("Reiterated"), -1);
    EXPECT_EQ(GetRatingChangeTypeName(RATING_PRICE_TARGET_CHANGED), CString("Price Target Changed"));
}

TEST(StockRatingInfo, RatingPositionsInTheScale)
{
    // Listed ratings are found regardless of case. "Neutral" stands in for "Hold" when the scale
    // has one, but only in that exact spelling: "neutral" falls through. Anything not found gives
    // 0, the same answer as the best rating, so a caller can't tell the two apart by position.
    const TRatingScale withHold{"B", {"Buy", "Hold", "Sell"}};
    struct Case {
        const TRatingScale* scale;
        const char* rating;
        int position;
    };
    const Case cases[] = {
        {&withHold, "Buy", 0},         {&withHold, "SELL", 2}, {&withHold, "Neutral", 1},
        {&kNoHold, "Neutral", 0},      {&kNoHold, "Hold", 0},  {&withHold, "neutral", 0},
        {&kNoHold, "underperform", 2}, {&withHold, "", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetRatingPosition(*c.scale, c.rating), c.position) << c.rating;
}

TEST(StockRatingInfo, DefaultsAndRanges)
{
    CStockRatingInfo r;
    EXPECT_EQ(r.Type, -1);
    EXPECT_EQ(r.SurpriseClass, -1);
    EXPECT_EQ(r.MessageId, -1);
    EXPECT_EQ(r.NeutralRange.m_Min, -0.4);
    EXPECT_EQ(r.NeutralRange.m_Max, 0.4);
    EXPECT_EQ(r.OpportunityRange.m_Min, -0.55);
    EXPECT_EQ(r.OpportunityRange.m_Max, 0.6);
    EXPECT_EQ(r.AcceptanceRange.m_Min, -0.55 + 0.05);
    // This is 0.6 - 0.05 as doubles, which lands one step below the double for 0.55. EXPECT_EQ
    // compares exactly, so writing 0.55 here would fail.
    EXPECT_EQ(r.AcceptanceRange.m_Max, 0.5499999999999999);
    EXPECT_EQ(r.AcceptanceRange.m_Scale, 1.0);
    // The first value less the fourth gives the upper acceptance bound, 0.7 - 0.1. The third is
    // the half-width of the neutral range and is mirrored to -0.3.
    r.SetScoreThresholds(0.7, -0.6, 0.3, 0.1, 0.03, 0.01);
    EXPECT_EQ(r.AcceptanceRange.m_Max, 0.7 - 0.1);
    EXPECT_EQ(r.NeutralRange.m_Min, -0.3);
}

// For a known broker the score is the mean of a rating part and the 52-week term. One step down in
// five is -0.2, so the rating part is (-0.2 + 0.33) / 0.66 x 2 - 1, about -0.61, and with a term
// of 0 the score is about -0.30. Coverage has no old rating and depends on the new position alone:
// best 1, middle 0, worst -1. An unknown broker or an empty scale gives 0 and drops the term too,
// which leaves the price target part to be seen alone.
TEST(StockRatingInfo, RatingScores)
{
    QxFixedNowScope now(CTime(2026, 12, 19, 12, 0, 0).GetTime());
    struct Case {
        const char* name;
        const char* broker;
        int type;
        const char* oldRating;
        const char* newRating;
        double term;
        double low, high, last;
        double expected;
    };
    const Case cases[] = {
        // Worst to best of five: (0.8 + 0.33) / 0.66 x 2 - 1 = 2.42, held to 1, then with the term.
        {"upgrade worst to best", "big broker", RATING_UPGRADE, "Strong Sell", "Strong Buy", 0.2, 0, 0, 0,
         0.6},
        {"downgrade one step", "Big Broker", RATING_DOWNGRADE, "Buy", "Hold", 0, 0, 0, 0,
         ((-0.2 + 0.33) / 0.66 * 2 - 1) / 2},
        {"coverage at the best", "Big Broker", RATING_COVERAGE_INITIATED, "", "Strong Buy", 0, 0, 0, 0, 0.5},
        {"coverage at the worst", "Big Broker", RATING_COVERAGE_INITIATED, "", "Strong Sell", -0.2, 0, 0, 0,
         -0.6},
        {"coverage in the middle", "Big Broker", RATING_COVERAGE_INITIATED, "", "Hold", 0.4, 0, 0, 0, 0.2},
        {"unknown broker", "Nobody", RATING_UPGRADE, "Sell", "Buy", 0.5, 0, 0, 0, 0},
        {"scale without ratings", "Empty Broker", RATING_UPGRADE, "Sell", "Buy", 0.5, 0, 0, 0, 0},
        // At the lower target c = 0.33: a positive score grows, a zero one falls.
        {"lower target, positive", "Big Broker", RATING_COVERAGE_INITIATED, "", "Strong Buy", 0, 20, 30, 20,
         0.5 + 0.33},
        {"lower target, zero", "Nobody", RATING_UPGRADE, "", "", 0, 20, 30, 20, -0.33},
        // At the upper target c = -0.33: a negative score falls, a zero one grows.
        {"upper target, negative", "Big Broker", RATING_COVERAGE_INITIATED, "", "Strong Sell", 0, 20, 30, 30,
         -0.5 - 0.33},
        {"upper target, zero", "Nobody", RATING_UPGRADE, "", "", 0, 20, 30, 30, 0.33},
        // Beyond the targets c is held to ±0.33; one target is the lower one.
        {"far above the target", "Nobody", RATING_UPGRADE, "", "", 0, 20, 30, 90, 0.33},
        {"one target", "Big Broker", RATING_COVERAGE_INITIATED, "", "Strong Buy", 0, 25, 25, 40, 0.83},
        {"held to one", "Big Broker", RATING_UPGRADE, "Strong Sell", "Strong Buy", 1, 20, 30, 20, 1},
    };
    const TRatingScale scales[] = {kFiveRatings, kNoHold, kEmptyScale};
    for (const Case& c : cases) {
        CStockRatingInfo r;
        r.Scales = scales;
        r.ScaleCount = 3;
        r.Broker = c.broker;
        r.Type = c.type;
        r.OldRating = c.oldRating;
        r.NewRating = c.newRating;
        r.Analysis.Week52RangeTerm = c.term;
        // A low of 0 in the table means the record has no price target, so its range stays
        // untouched.
        if (c.low != 0) r.PriceTarget.SetRange(c.low, c.high);
        r.Quote.Last = static_cast<float>(c.last);
        EXPECT_NEAR(r.CalcRatingScore(), c.expected, 1e-12) << c.name;
        // The score must be stored as well as returned, because CalcFinalScore() takes it from the
        // field. Calling again must not add to it.
        EXPECT_EQ(r.RatingScore, r.CalcRatingScore()) << c.name;
    }
}

// The first three terms are growth rates of the reported EPS over a per-share base. Against b it
// is (0.52 - 0.5) / 0.5 = 0.04, and against c and g it is (0.52 - 0.4) / 0.4 = 0.3. Each is
// multiplied by 4 and held to 1, so 0.3 gives 1.2 and counts as 1. The sum is about 3.127 and the
// score about 0.625.
TEST(StockRatingInfo, EarningsScore)
{
    CStockRatingInfo r;
    r.Analysis.QuarterlyValid = 1;
    r.Analysis.FloatSharesValid = 1;
    r.Analysis.FloatShares = 1e6;
    r.Analysis.QtrNetIncome[0] = 5e5;      // b = 0.5
    r.Analysis.QtrNetIncome[3] = 4e5;      // c = 0.4
    // The annual figure is spread over four quarters before it is divided by the float: 1.6e6 / 4
    // / 1e6 = 0.4.
    r.Analysis.AnnualNetIncome[1] = 1.6e6; // g = 0.4
    r.Analysis.IncomeScore = 0.3;
    r.ReportedEPS = 0.52;
    r.ConsensusEstimate = 0.48;
    r.Surprise = 0.04;
    // 4 x 0.04, 4 x 0.3 held to 1, likewise, 2 x 0.04 / 0.48, 0.5 and the income score, over 5.
    const double expected = (0.16 + 1 + 1 + 2 * 0.04 / 0.48 + 0.5 + 0.3) / 5;
    EXPECT_NEAR(r.CalcEarningsScore(), expected, 1e-12);
    EXPECT_DOUBLE_EQ(r.LatestQtrPerFloat, 0.5);
    EXPECT_DOUBLE_EQ(r.OldestQtrPerFloat, 0.4);

    // A base of 0 divides by 0.05 instead; an estimate of 0 makes the surprise term surprise / 0.01.
    r.Analysis.QtrNetIncome[0] = 0;
    r.ConsensusEstimate = 0;
    r.Surprise = -0.001;
    // The first term is now 0.52 / 0.05 = 10.4, times 4 and held to 1. The surprise term is -0.001
    // / 0.01 = -0.1.
    EXPECT_NEAR(r.CalcEarningsScore(), (1 + 1 + 1 - 0.1 + 0.5 + 0.3) / 5, 1e-12);

    // Without the quarterly statement or the float, or with a float read as 0: no score.
    for (int variant = 0; variant < 3; ++variant) {
        CStockRatingInfo n;
        n.Analysis.QuarterlyValid = variant != 0;
        n.Analysis.FloatSharesValid = variant != 1;
        n.Analysis.FloatShares = variant == 2 ? 0 : 1e6;
        n.Analysis.QtrNetIncome[0] = 5e5;
        n.ReportedEPS = 1;
        // A score left from an earlier run must be overwritten with 0, not kept, when the inputs
        // are missing.
        n.EarningsScore = 0.7;
        EXPECT_EQ(n.CalcEarningsScore(), 0) << variant;
        EXPECT_EQ(n.EarningsScore, 0) << variant;
    }
}

// The blend is (rating + 2 x overall) / 3, with the earnings score taking the rating's place only
// when the rating score is 0. In the third case (1.7 + 0.4) / 3 = 0.7 is above the acceptance
// range while the analysis, 0.2, is still neutral, so the result is cut to the bound. With an
// overall of 0.5, outside the neutral range, 2 / 3 stands and NeedMore is set.
TEST(StockRatingInfo, FinalScoreOutsideTheSession)
{
    NewYorkMarketScope market;
    // A Saturday: no price move is weighed.
    QxFixedNowScope now(CTime(2026, 12, 19, 12, 0, 0).GetTime());
    struct Case {
        const char* name;
        double rating, earnings, overall;
        double expected;
        int needMore;
    };
    const Case cases[] = {
        {"blend", 0.3, 0.9, 0.2, (0.3 + 0.4) / 3, 0},
        {"a rating score of 0 uses the earnings score", 0, 0.6, 0.15, (0.3 + 0.6) / 3, 0},
        {"strong but neutral analysis: the acceptance bound", 1.7, 0, 0.2, 0.5499999999999999, 0},
        {"weak but neutral analysis: the lower bound", -1.5, 0, -0.1, -0.5, 0},
        {"strong with a strong analysis asks for more", 1, 0, 0.5, 2.0 / 3, 1},
        {"held below 0.99", 1, 0, 1, 0.99, 1},
    };
    for (const Case& c : cases) {
        CStockRatingInfo r;
        SetAnalysis(r, c.overall);
        r.RatingScore = c.rating;
        r.EarningsScore = c.earnings;
        EXPECT_NEAR(r.CalcFinalScore(), c.expected, 1e-15) << c.name;
        EXPECT_EQ(r.NeedMore, c.needMore) << c.name;
        EXPECT_DOUBLE_EQ(r.OverallScore, c.overall) << c.name;
    }
}

// Last less NetChange is 100 in each case, so a day's open of 105 is a 5% gap and a Last of 104 a
// 4% rise. A move in the score's direction scales it by 0.8. The opposite direction is not
// symmetric: a rise cuts a negative score to 0.725 of itself, while a fall leaves a positive one
// alone.
TEST(StockRatingInfo, TodaysPriceMoveDampsTheScore)
{
    NewYorkMarketScope market;
    const CTime open(2026, 12, 16, 9, 30, 0);
    struct Case {
        const char* name;
        CTime now;
        double rating;
        float last, change, dayOpen;
        double factor;
    };
    const Case cases[] = {
        {"a 5% gap with the score", CTime(2026, 12, 16, 11, 0, 0), 0.3, 100, 0, 105, 0.8},
        {"a 5% gap against the score", CTime(2026, 12, 16, 11, 0, 0), -0.3, 100, 0, 105, 1},
        {"a gap below the threshold", CTime(2026, 12, 16, 11, 0, 0), 0.3, 100, 0, 102, 1},
        {"a rise with a positive score", CTime(2026, 12, 16, 11, 0, 0), 0.3, 104, 4, 100, 0.8},
        {"a rise against a negative score", CTime(2026, 12, 16, 11, 0, 0), -0.3, 104, 4, 100, 0.725},
        {"a fall against a positive score", CTime(2026, 12, 16, 11, 0, 0), 0.3, 96, -4, 100, 1},
        {"a fall with a negative score", CTime(2026, 12, 16, 11, 0, 0), -0.3, 96, -4, 100, 0.8},
        {"before the open", CTime(2026, 12, 16, 9, 0, 0), 0.3, 100, 0, 105, 1},
    };
    for (const Case& c : cases) {
        QxFixedNowScope now(c.now.GetTime());
        CStockRatingInfo r;
        SetAnalysis(r, c.rating > 0 ? 0.2 : -0.2);
        r.RatingScore = c.rating;
        r.Quote.Last = c.last;
        r.Quote.NetChange = c.change;
        r.Quote.Open = c.dayOpen;
        // The quote is stamped 10:30 on the trading day. In the last case the clock stands at
        // 9:00, and the gap is not weighed although the quote is the same.
        r.Quote.QuoteTime.Set(CTimeEx(open + CTimeSpan(0, 1, 0, 0)));
        // The score without any move is 0.7 / 3, about 0.233, with the sign of the rating. That is
        // well inside the acceptance range, so no bound interferes and the factor shows directly:
        // 0.233 x 0.8 is about 0.187.
        const double unmoved = (c.rating + 2 * (c.rating > 0 ? 0.2 : -0.2)) / 3;
        EXPECT_NEAR(r.CalcFinalScore(), unmoved * c.factor, 1e-12) << c.name;
    }
}

TEST(StockRatingInfo, SameRatingComparesEveryEventField)
{
    const auto make = [] {
        auto r = std::make_unique<CStockRatingInfo>();
        r->Symbol = "ABC";
        r->Broker = "Big Broker";
        r->OldRating = "Hold";
        r->NewRating = "Buy";
        r->PriceTarget.SetRange(20, 30);
        r->Type = RATING_UPGRADE;
        return r;
    };
    const auto base = make();
    EXPECT_TRUE(base->IsSameRating(*make()));
    // Each entry alters one field of an otherwise equal record, so a failure names the comparison
    // that is missing by its index. Texts are compared with case, unlike the broker and rating
    // lookups.
    const std::function<void(CStockRatingInfo&)> changes[] = {
        [](CStockRatingInfo& r) { r.Symbol = "abc"; },
        [](CStockRatingInfo& r) { r.Broker = "Big broker"; },
        [](CStockRatingInfo& r) { r.OldRating = "hold"; },
        [](CStockRatingInfo& r) { r.NewRating = "Sell"; },
        [](CStockRatingInfo& r) { r.PriceTarget.SetRange(20, 31); },
        [](CStockRatingInfo& r) { r.PriceTarget.SetRange(19, 30); },
        [](CStockRatingInfo& r) { r.Type = RATING_DOWNGRADE; },
        [](CStockRatingInfo& r) { r.SurpriseClass = 0; },
    };
    for (size_t i = 0; i < std::size(changes); ++i) {
        auto other = make();
        changes[i](*other);
        EXPECT_FALSE(base->IsSameRating(*other)) << i;
    }
    // Company and scores are not part of the event.
    auto scored = make();
    scored->Company = "Other";
    scored->FinalScore = 0.9;
    EXPECT_TRUE(base->IsSameRating(*scored));
}

// Each level lies at Last plus or minus the day's range times a factor, here 50 ± 4 x factor. The
// return value says whether the levels changed: 0 without factors, 1 on the first calculation and
// 0 when repeated with the same quote.
TEST(StockRatingInfo, SupportAndResistanceFromTheRetracementFactors)
{
    CStockRatingInfo r;
    r.Quote.Last = 50;
    r.Quote.High = 52;
    r.Quote.Low = 48;
    EXPECT_EQ(r.CalcSupportResistance(), 0); // no factors yet
    EXPECT_EQ(r.Levels.Above[0], 0.0f);
    const TRetracementFactors factors;
    r.Levels.Factors = &factors;
    EXPECT_EQ(r.CalcSupportResistance(), 1);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(r.Levels.Above[i], 50 + 4 * factors.Factor[i]) << i;
        EXPECT_FLOAT_EQ(r.Levels.Below[i], 50 - 4 * factors.Factor[i]) << i;
    }
    EXPECT_EQ(r.CalcSupportResistance(), 0); // unchanged
    EXPECT_EQ(r.Levels.Factors, &factors);
}

TEST(StockRatingInfo, SurpriseClasses)
{
    // The class follows the sign of reported minus estimate. The last case has an estimate of 0,
    // so it must not depend on a ratio to the estimate.
    const std::tuple<double, double, int> cases[] = {
        {0.52, 0.48, SURPRISE_POSITIVE}, {0.48, 0.48, SURPRISE_INLINE}, {-0.1, 0, SURPRISE_NEGATIVE}};
    for (const auto& [reported, estimate, expected] : cases) {
        CStockRatingInfo r;
        r.ReportedEPS = reported;
        r.ConsensusEstimate = estimate;
        r.ClassifySurprise();
        EXPECT_EQ(r.SurpriseClass, expected) << reported;
    }
}

TEST(StockRatingInfo, AnalysisScoreFollowsTheNeedForMorePages)
{
    CStockRatingInfo r;
    SetAnalysis(r, 0.45);
    r.Analysis.CompetitorsScore = 0.15;
    r.Analysis.CompetitorsValid = 1;
    // The competitors' page is valid but does not count while NeedMore is 0: the answer equals the
    // key statistics score. Once more pages are asked for, the overall score is divided by 3
    // instead.
    EXPECT_DOUBLE_EQ(r.GetAnalysisScore(), 0.45);
    r.NeedMore = 1;
    EXPECT_DOUBLE_EQ(r.GetAnalysisScore(), r.Analysis.GetOverallScore() / 3);
}

// ---- the worker -----------------------------------------------------------------------------------

class QuoteServer : public enginestubs::StubFetchlink<CComObjectBase<IFetchlink>> {
public:
    STDMETHODIMP GetQuote(SHORT, stConnectionParams*, TFinancialQuote* quote) override
    {
        // The prices are filled in even when the answer is a failure, so a test with E_FAIL shows
        // that the worker goes by the result code and not by the contents of the quote.
        ++calls;
        quote->Last = 25;
        quote->High = 26;
        quote->Low = 24;
        quote->AvgVolume = 1000000;
        return answer;
    }
    // Static, because the worker obtains its server through the class factory and the test never
    // holds that object. The counter is a plain int, so tests read it only after the worker has
    // been joined.
    static inline int calls = 0;
    static inline HRESULT answer = S_OK;
};

// Gives each worker test a registered quote server, a window that records messages and a retry
// wait that returns at once, so a failing download does not slow the test down.
class RatingWorker : public WebTest {
protected:
    void SetUp() override
    {
        WebTest::SetUp();
        IClassFactory* factory = new CComClassFactoryT<QuoteServer>();
        // The fixture holds its own reference while registering, and gives it up once the factory
        // is registered.
        factory->AddRef();
        ASSERT_EQ(RegisterInprocFactory(CLSID_Fetchlink, factory), S_OK);
        factory->Release();
        QuoteServer::calls = 0;
        QuoteServer::answer = S_OK;
        m_previousWait = CStockAnalysis::SetRetryWait([](DWORD) {});
    }
    void TearDown() override
    {
        // Records are locals of the test bodies, so they and their workers are gone before the
        // wait function and the factory are taken away here.
        CStockAnalysis::SetRetryWait(m_previousWait);
        RevokeInprocFactory(CLSID_Fetchlink);
        WebTest::TearDown();
    }
    std::unique_ptr<CStockRatingInfo> Record()
    {
        auto r = std::make_unique<CStockRatingInfo>();
        r->Symbol = "ABC";
        r->Broker = "Big Broker";
        r->Type = RATING_UPGRADE;
        r->OldRating = "Hold";
        r->NewRating = "Buy";
        r->MessageId = 7;
        return r;
    }
    // The messages the window got once the record's worker ended.
    std::vector<RecordedMessage> Finished(CStockRatingInfo& r)
    {
        // Joining first guarantees that the message has been posted before the queue is pumped.
        // The window keeps what it has recorded, so a second run in the same test yields two
        // messages, not one.
        r.Join();
        PumpUntilIdle();
        return m_window.Messages(UM_RATINGINFODONE);
    }

    CRecordingWnd m_window;
    // The record keeps a pointer to the factors it is given, so they live in the fixture and
    // outlast every record made in a test.
    const TRetracementFactors m_factors;
    CStockAnalysis::RetryWait m_previousWait;
};

TEST_F(RatingWorker, ASecondRunOnTheSameDayDownloadsNothingAndRecomputes)
{
    NewYorkMarketScope market;
    QxFixedNowScope now(CTime(2026, 12, 19, 12, 0, 0).GetTime());
    keystats::Portal portal;
    auto r = Record();
    r->StartRetrieval(nullptr, m_window.GetSafeHwnd(), &kFiveRatings, 1, &m_factors);
    const std::vector<RecordedMessage> first = Finished(*r);
    ASSERT_EQ(first.size(), 1u);
    // wParam carries the record's MessageId and lParam the success flag, which is how the receiver
    // matches an answer to its record.
    EXPECT_EQ(first[0].wParam, 7u);
    EXPECT_EQ(first[0].lParam, 1);
    EXPECT_EQ(r->Success.load(), 1);
    EXPECT_EQ(r->Done.load(), 1);
    EXPECT_FALSE(r->IsBusy());
    EXPECT_EQ(r->LastDownload, QxNow());
    EXPECT_EQ(r->Analysis.KeyStatisticsValid, 1);
    // The quote of the retrieval server and the levels around it.
    EXPECT_EQ(+r->Quote.Last, 25.0f); // + reads the packed field: no reference to it
    EXPECT_FLOAT_EQ(r->Levels.Above[0], 25 + 2 * m_factors.Factor[0]);
    const size_t pages = portal.Requests();
    const double firstScore = r->FinalScore;
    const double firstRating = r->RatingScore;
    EXPECT_NE(firstScore, 0);

    // Later the same day no page is fetched, the scores come out the same from the held pages.
    QxAdvanceFixedNow(3600LL * 1000000);
    // Cleared so that equal scores afterwards prove a new calculation and not values left over
    // from the first run.
    r->FinalScore = r->RatingScore = 0;
    const int quotes = QuoteServer::calls;
    r->StartRetrieval(nullptr, m_window.GetSafeHwnd(), &kFiveRatings, 1, &m_factors);
    ASSERT_EQ(Finished(*r).size(), 2u);
    EXPECT_EQ(portal.Requests(), pages);
    EXPECT_EQ(QuoteServer::calls, quotes + 1); // only the analysis' own quote
    EXPECT_DOUBLE_EQ(r->FinalScore, firstScore);
    EXPECT_DOUBLE_EQ(r->RatingScore, firstRating);
}

TEST_F(RatingWorker, NoQuoteClearsTheScoresAndReportsFailure)
{
    QuoteServer::answer = E_FAIL;
    auto r = Record();
    // Non-zero scores beforehand make the clearing visible. The quote fails, so the test sets up
    // no portal.
    r->FinalScore = r->RatingScore = r->EarningsScore = 0.5;
    r->StartRetrieval(nullptr, m_window.GetSafeHwnd(), nullptr, 0, &m_factors);
    const std::vector<RecordedMessage> done = Finished(*r);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].lParam, 0);
    EXPECT_EQ(r->Success.load(), 0);
    EXPECT_EQ(r->Done.load(), 1);
    EXPECT_EQ(r->FinalScore, 0);
    EXPECT_EQ(r->RatingScore, 0);
    EXPECT_EQ(r->EarningsScore, 0);
    // Mode is 1 after a start without scales. A start with kFiveRatings leaves it at 0, as
    // AStartWhileBusyIsIgnored relies on.
    EXPECT_EQ(r->Mode, 1);
}

TEST_F(RatingWorker, AWindowThatIsGoneMissesItsMessageHarmlessly)
{
    QuoteServer::answer = E_FAIL;
    HWND gone = nullptr;
    {
        // The window is destroyed at the end of this block, which leaves a handle that no longer
        // refers to it. The run must still end with Done set, since a waiting caller depends on
        // that and not on the message.
        CRecordingWnd window;
        gone = window.GetSafeHwnd();
    }
    auto r = Record();
    r->StartRetrieval(nullptr, gone, &kFiveRatings, 1, &m_factors);
    r->Join();
    PumpUntilIdle();
    EXPECT_EQ(r->Done.load(), 1);
    EXPECT_EQ(r->Success.load(), 0);
}

TEST_F(RatingWorker, DeletingABusyRecordStopsItsTransfer)
{
    keystats::Portal portal;
    qxtest::CannedAnswer slow = qxtest::Ok(keystats::Page());
    // The page goes out in pieces that wait for ReleaseNextPiece(). This test never calls it, so
    // the worker stays inside the transfer.
    slow.trickle = {100, 100, 100};
    portal.server.Answer(keystats::kTarget, slow);
    auto r = Record();
    r->StartRetrieval(nullptr, m_window.GetSafeHwnd(), &kFiveRatings, 1, &m_factors);
    // The worker is inside the page transfer, which never completes by itself: the deletion
    // returns only if it stops the transfer.
    ASSERT_TRUE(portal.server.WaitForRequests(1));
    ASSERT_EQ(portal.Requests(), 1u);
    ASSERT_TRUE(r->IsBusy());
    // The destructor has to cancel the transfer and wait for the worker, which would otherwise go
    // on writing to a deleted record.
    r.reset();
    PumpUntilIdle();
    // A stopped run posts nothing.
    EXPECT_TRUE(m_window.Messages(UM_RATINGINFODONE).empty());
}

TEST_F(RatingWorker, AStartWhileBusyIsIgnored)
{
    keystats::Portal portal;
    qxtest::CannedAnswer slow = qxtest::Ok(keystats::Page());
    slow.trickle = {100, 100};
    portal.server.Answer(keystats::kTarget, slow);
    auto r = Record();
    r->StartRetrieval(nullptr, m_window.GetSafeHwnd(), &kFiveRatings, 1, &m_factors);
    ASSERT_TRUE(portal.server.WaitForRequests(1));
    // The arguments differ from the first start on purpose. Had this call taken effect, Mode would
    // be 1 and NotifyWnd null, and the running worker would have lost its window and factors.
    r->StartRetrieval(nullptr, nullptr, nullptr, 0, nullptr);
    EXPECT_EQ(r->Mode, 0);
    EXPECT_EQ(r->NotifyWnd, m_window.GetSafeHwnd());
    // Two releases for the two held pieces let the first run finish normally. One message in total
    // shows that the ignored start was not queued for later either.
    portal.server.ReleaseNextPiece();
    portal.server.ReleaseNextPiece();
    ASSERT_EQ(Finished(*r).size(), 1u);
    EXPECT_EQ(r->Success.load(), 1);
}

} // namespace
