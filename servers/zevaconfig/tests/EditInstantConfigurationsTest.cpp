/*
 * Checks how the choices of training speed, investor type and risk become engine settings, first
 * through plain rule functions, then through the page. A page test fills the book, builds the page
 * with Make, picks buttons and calls SaveSettings. It then reads the optimiser, the trade system,
 * the posted messages and the fetch link. Book values that the page displays have to be in place
 * before Make. A download may outlast SaveSettings, so tests that expect one call WaitForDownloads
 * first, and pump messages before reading the page's final state.
 */
#include "servers/zevaconfig/EditInstantConfigurations.h"

#include <gtest/gtest.h>

#include <cmath>

#include "servers/zevaconfig/tests/InstantConfigTestRig.h"

using namespace configrig;
using namespace instantconfig;

namespace {

TEST(InstantConfigRulesTest, ASlowProcessorTrainsOneStepFasterAndScalesThePopulation)
{
    // The unscaled sizes for speeds 0 to 3 are 12, 25, 37 and 50, and the scale fits MHz / 750
    // held between 0.5 and 1. At 300 MHz the plain ratio 0.4 would give 14 for Average; the
    // expected 18 is trunc(37 x 0.5). The rows for 299 and 300 MHz mark the two sides of the step
    // from Average to Fast.
    const struct {
        int speed;
        double mhz;
        int corrected;
        int population;
    } cases[] = {
        {2, 299, 1, 12},  // Average becomes Fast: trunc(25 x 0.5)
        {0, 200, 0, 10},  // Ultra Fast stays, trunc(12 x 0.5) held at 10
        {3, 600, 3, 40},  // trunc(50 x 0.8)
        {3, 3000, 3, 50}, // the scale is held at 1
        {1, 750, 1, 25},  {2, 300, 2, 18},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CorrectedSpeed(c.speed, c.mhz), c.corrected) << c.speed << " " << c.mhz;
        // Population takes the corrected speed, not the chosen one: at 299 MHz the uncorrected
        // Average would give 18 instead of 12.
        EXPECT_EQ(Population(c.corrected, c.mhz), c.population) << c.speed << " " << c.mhz;
    }
}

TEST(InstantConfigRulesTest, RiskInvestorAndSecurityGivePositionsAndTheTradeSystemKind)
{
    // The value 2 for positions needs high risk, an investor who is not long-term, and a stock,
    // all at once. Risk 0, 1 and 2 give 0.25, 0.5 and 0.75, while -1 (nothing chosen) gets the
    // medium value 0.5.
    const struct {
        int risk, investor, security;
        double towards;
        int positions, kind;
    } cases[] = {
        {2, 2, 0, 0.75, 0, 1}, // high risk, long-term trader
        {2, 0, 0, 0.75, 2, 1}, // high risk, day trader
        {2, 1, 0, 0.75, 2, 1}, {1, 0, 0, 0.5, 0, 1},
        {0, 0, 0, 0.25, 0, 1}, {2, 0, 2, 0.75, 0, 0}, // an index: always long only, moving averages
        {2, 0, 1, 0.75, 0, 0},                        // a mutual fund
        {-1, 0, 0, 0.5, 0, 1},
    };
    for (const auto& c : cases) {
        const TRiskSettings s = RiskSettings(c.risk, c.investor, c.security);
        // Quarters have an exact binary form, so plain equality is enough here.
        EXPECT_EQ(s.optimizeTowards, c.towards) << c.risk << c.investor << c.security;
        EXPECT_EQ(s.positionsAllowed, c.positions) << c.risk << c.investor << c.security;
        EXPECT_EQ(s.tradeSystemKind, c.kind) << c.risk << c.investor << c.security;
    }
}

TEST(InstantConfigRulesTest, TheInputPeriodBudgetCountsNoInputsAsOne)
{
    // The expected value is trunc((speed + 1) x 0.25 x share), with a share of 150 / inputs when
    // the inputs are fixed. No inputs count as one, which avoids a division by zero: 150 x 0.25 =
    // 37.5, cut to 37. Three inputs at speed 1 give 50 x 0.5 = 25.
    EXPECT_EQ(InputPeriodMax(0, FALSE, 0), 37);
    EXPECT_EQ(InputPeriodMax(1, FALSE, 3), 25);
    // When the optimiser chooses the inputs the share is 75 and the count is ignored: 3 x 0.25 x
    // 75 = 56.25, cut to 56. Using the nine inputs would give a share of 16 and a maximum of 12.
    EXPECT_EQ(InputPeriodMax(2, TRUE, 9), 56);
    EXPECT_EQ(InputPeriodMax(3, TRUE, 9), 75);
}

// The position in this array is the training speed number, 0 to 3. The tests index it with the
// same number as their table of expected values, so the order must stay.
const UINT kSpeeds[] = {IDC_IC_ULTRA_FAST, IDC_IC_FAST, IDC_IC_AVERAGE, IDC_IC_SLOW};

TEST_F(InstantConfigTest, ReloadClearsTheChoicesAndShowsTheSecuritysDataKindAndInterval)
{
    m_book->intraday = 1;
    // An interval of 0 has no display of its own: the page falls back to 5 minutes, which is spin
    // position 1.
    m_book->intradayInterval = 0;
    Make();
    // An unset speed is -2, while an unset investor or risk type is -1, so one check for "nothing
    // chosen" does not fit all three.
    EXPECT_EQ(m_page->m_nTrainingSpeed, -2);
    EXPECT_EQ(m_page->m_nInvestorType, -1);
    EXPECT_EQ(m_page->m_nRiskType, -1);
    EXPECT_EQ(m_page->m_bIntradayData, 1);
    EXPECT_TRUE(On(IDC_IC_INTRADAY));
    EXPECT_FALSE(On(IDC_IC_END_OF_DAY));
    EXPECT_EQ(Shown(IDC_IC_INTERVAL), "5 min.");
    EXPECT_EQ(m_page->m_IntervalSpin.GetPos(), 1.0);
    for (UINT id : kSpeeds)
        EXPECT_FALSE(On(id));
}

TEST_F(InstantConfigTest, ApplyAsksForEveryChoiceFirstAndChangesNothingWithoutThem)
{
    Make();
    // SaveSettings stops at the first choice that is missing, in the order speed, investor, risk.
    // Adding one choice before each further try therefore brings up the next message.
    m_page->SaveSettings();
    Pick(IDC_IC_SLOW);
    m_page->SaveSettings();
    Pick(IDC_IC_DAY_TRADER);
    m_page->SaveSettings();
    ASSERT_EQ(m_boxes.size(), 3u);
    EXPECT_EQ(m_boxes[0].text, "Please select Training Speed");
    EXPECT_EQ(m_boxes[1].text, "Please select Investor Type");
    EXPECT_EQ(m_boxes[2].text, "Please select Risk Type");
    // Both engines are checked, because a refused apply must not leave one of them changed and the
    // other not.
    EXPECT_TRUE(m_optimiser->calls.empty());
    EXPECT_EQ(m_trade->resets, 0);
}

TEST_F(InstantConfigTest, NoToTheResetQuestionReloadsThePage)
{
    Make();
    Choose(IDC_IC_SLOW, IDC_IC_DAY_TRADER, IDC_IC_HIGH_RISK);
    // The answer is set up before SaveSettings because the question comes up inside that call.
    AnswerBoxes(IDNO);
    m_page->SaveSettings();
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text,
              "This will reset both the Prediction\nSystem and the Trade\nSystem.  Continue with changes?");
    // Answering No also drops the choices already made, so the speed is back at its unset value.
    EXPECT_EQ(m_page->m_nTrainingSpeed, -2);
    EXPECT_TRUE(m_optimiser->calls.empty());
}

TEST_F(InstantConfigTest, EachSpeedWritesItsTrainingValuesIntoTheEngines)
{
    // The row number is the speed s. The limits follow trunc(2.5 x (s + 1)) for prediction, 0.15 +
    // 0.2375 x s for complexity and trunc(12.5 x (s + 1)) for population; s = 2 gives 7, 0.625 and
    // 37.
    const struct {
        BOOL optimize;
        std::vector<int> inputs; // when the optimiser does not choose them
        int prediction;
        double complexity;
        int population;
    } rows[] = {
        {FALSE, {113, 115}, 2, 0.15, 12},
        {FALSE, {81, 113, 115}, 5, 0.3875, 25},
        {TRUE, {}, 7, 0.625, 37},
        {TRUE, {}, 10, 0.8625, 50},
    };
    m_book->securityType = 2; // an index keeps the moving-average trade system
    for (int s = 0; s < 4; ++s) {
        SCOPED_TRACE(s);
        // The book and the optimiser outlive a pass. Inputs or calls left from the speed before
        // would mix with those compared below.
        m_book->inputSet.SetSelection(TIndicatorMask());
        m_optimiser->calls.clear();
        Make();
        Choose(kSpeeds[s], IDC_IC_SHORT_TERM, IDC_IC_MEDIUM_RISK);
        m_page->SaveSettings();

        EXPECT_EQ(m_optimiser->optimizeIndicators, rows[s].optimize);
        // The two quicker speeds write a fixed list of indicators; for the two slower ones the
        // optimiser chooses, so there is no list to compare.
        if (!rows[s].optimize) {
            std::vector<int> selected;
            for (int n = 0; n < kIndicatorCount; ++n)
                if (m_book->inputSet.IsSelected(n)) selected.push_back(n);
            EXPECT_EQ(selected, rows[s].inputs);
        }
        // The divisor is the InputCount that CountInputs works out from a copy of the selection,
        // not the number of selected indicators.
        TTupleInfo<float> counted(m_book->inputSet);
        counted.CountInputs();
        const int base = rows[s].optimize ? 75 : 150 / std::max(1, counted.InputCount);
        EXPECT_EQ(m_optimiser->inputPeriod.m_Min, 3);
        EXPECT_EQ(m_optimiser->inputPeriod.m_Max, static_cast<int>((s + 1) * base * 0.25));
        EXPECT_EQ(m_optimiser->prediction.m_Min, 1);
        EXPECT_EQ(m_optimiser->prediction.m_Max, rows[s].prediction);
        EXPECT_DOUBLE_EQ(m_optimiser->complexity.m_Min, 0.05);
        // Values such as 0.3875 have no exact binary form, so the limit is compared with a small
        // tolerance.
        EXPECT_NEAR(m_optimiser->complexity.m_Max, rows[s].complexity, 1e-12);
        EXPECT_EQ(m_optimiser->population, rows[s].population);
        EXPECT_EQ(m_optimiser->epochs.m_Min, 2);
        EXPECT_EQ(m_optimiser->epochs.m_Max, 10);
        EXPECT_EQ(m_optimiser->crossoverPercent, 0.5);
        EXPECT_EQ(m_optimiser->crossoverRate, 1.0);
        EXPECT_EQ(m_optimiser->mutationRate, 0.015);
        EXPECT_FALSE(m_optimiser->cascade);
        EXPECT_FALSE(m_optimiser->batch);
        EXPECT_FALSE(m_optimiser->optimizeEpochs);
        EXPECT_TRUE(m_optimiser->optimizeInputPeriod);
        EXPECT_TRUE(m_optimiser->optimizeComplexity);
        EXPECT_TRUE(m_optimiser->optimizePrediction);
        // The smoothing period follows the investor type: 28 for short-term here, 42 for long-term
        // in the slow processor test.
        EXPECT_EQ(m_book->inputSet.SmoothingPeriod, 28);
        EXPECT_EQ(m_book->inputSet.SmoothingType, 4);
        const std::string p = std::to_string(rows[s].population);
        // Comparing the whole list fixes the order and rejects extra calls: the size is set before
        // the solutions are created with it, and the evaluation comes last.
        EXPECT_EQ(m_optimiser->calls,
                  (std::vector<std::string>{"Population " + p, "InitializeSolutions " + p,
                                            "CalculateConfidenceLevel", "EvaluateSolution 0 0"}));
        EXPECT_EQ(m_trade->params.OptimizationRatio, 0.5);
        EXPECT_EQ(m_trade->params.PosAllowed, 0);
        EXPECT_EQ(m_page->IsModified(), 0);
    }
    // Broadcasts pile up over the four passes, so one for each apply makes four.
    EXPECT_EQ(BroadcastsUntil(UM_SOLUTIONSCHANGED, 4).size(), 4u);
    EXPECT_EQ(m_progMngr.GetSelectedSolution(), 0);
}

TEST_F(InstantConfigTest, ASlowProcessorTurnsAverageIntoFastBeforeTheValuesAreWorkedOut)
{
    Make();
    // At 200 MHz, below the 300 limit, Average becomes Fast. The prediction limit is then that of
    // Fast, 5, and the population is trunc(25 x 0.5) = 12.
    m_page->m_dCpuMHz = 200;
    Choose(IDC_IC_AVERAGE, IDC_IC_LONG_TERM, IDC_IC_HIGH_RISK);
    m_page->SaveSettings();
    // The page's own member is rewritten too, so it holds the corrected speed after the apply.
    EXPECT_EQ(m_page->m_nTrainingSpeed, 1);
    EXPECT_FALSE(m_optimiser->optimizeIndicators);
    EXPECT_EQ(m_optimiser->prediction.m_Max, 5);
    EXPECT_EQ(m_optimiser->population, 12);
    EXPECT_EQ(m_book->inputSet.SmoothingPeriod, 42);
    EXPECT_EQ(m_trade->params.OptimizationRatio, 0.75);
    EXPECT_EQ(m_trade->params.PosAllowed, 0); // a long-term trader
}

TEST_F(InstantConfigTest, AnUnchangedKindResetsTheTradeSystemAndAChangedKindAsksTheMainProgramForIt)
{
    m_book->securityType = 2;
    Make();
    Choose(IDC_IC_FAST, IDC_IC_DAY_TRADER, IDC_IC_HIGH_RISK);
    m_page->SaveSettings();
    EXPECT_EQ(m_trade->resets, 1);
    auto posted = Posted(UM_TRADESYSTEMTYPE);
    ASSERT_EQ(posted.size(), 1u);
    // In this message wParam carries the wanted kind and lParam tells whether it differs from the
    // current one: (0, 0) here, (1, 1) for the stock below.
    EXPECT_EQ(posted[0].wParam, 0u);
    EXPECT_EQ(posted[0].lParam, 0);
    EXPECT_EQ(m_trade->params.PosAllowed, 0);

    m_book->securityType = 0; // a stock: the network trade system
    Choose(IDC_IC_FAST, IDC_IC_DAY_TRADER, IDC_IC_HIGH_RISK);
    m_page->SaveSettings();
    // The count stays at 1: when another kind is needed, the page asks for it instead of resetting
    // the present system.
    EXPECT_EQ(m_trade->resets, 1);
    posted = Posted(UM_TRADESYSTEMTYPE);
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[1].wParam, 1u);
    EXPECT_EQ(posted[1].lParam, 1);
    EXPECT_EQ(m_trade->params.PosAllowed, 2);
}

TEST_F(InstantConfigTest, AnUnchangedDataKindAndIntervalStartNoDownload)
{
    // With end-of-day data the stored interval plays no part, so neither 0 nor a leftover 15 may
    // count as a change.
    const struct {
        LONG intraday;
        INT interval;
    } cases[] = {
        {1, 5},
        {0, 0}, // end-of-day data: the interval the spin shows is no change
        {0, 15},
    };
    m_book->securityType = 2;
    m_book->loggedIn = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.interval);
        m_book->intraday = c.intraday;
        m_book->intradayInterval = c.interval;
        Make();
        Choose(IDC_IC_FAST, IDC_IC_DAY_TRADER, IDC_IC_LOW_RISK);
        m_page->SaveSettings();
        EXPECT_EQ(m_page->m_bDataChanged, 0);
        EXPECT_EQ(m_page->m_bDownloadRunning, 0);
        EXPECT_EQ(CEditInstantConfigurations::RunningDownloads(), 0);
    }
    EXPECT_TRUE(s_fetchlink->Updates().empty());
}

TEST_F(InstantConfigTest, GoingBackToEndOfDayDataDownloadsTheDailyFile)
{
    m_book->securityType = 2;
    m_book->intraday = 1;
    m_book->intradayInterval = 15;
    Make();
    Choose(IDC_IC_FAST, IDC_IC_DAY_TRADER, IDC_IC_LOW_RISK);
    Pick(IDC_IC_END_OF_DAY);
    m_page->SaveSettings();
    ASSERT_TRUE(WaitForDownloads());
    const auto updates = s_fetchlink->Updates();
    ASSERT_EQ(updates.size(), 1u);
    // The daily file has the bare symbol as its name; an intraday file adds the interval, as in
    // SPY~10.csv.
    EXPECT_EQ(updates[0].path, "/data/prices/SPY.csv");
    EXPECT_EQ(updates[0].intraday, 0);
    EXPECT_EQ(updates[0].intervalSeconds, 86400); // the record's daily bar
}

TEST_F(InstantConfigTest, AChangedIntervalDownloadsTheIntradayHistoryAfterApply)
{
    m_book->securityType = 2;
    m_book->intraday = 1;
    m_book->intradayInterval = 5;
    m_book->loggedIn = 1;
    Make();
    Choose(IDC_IC_FAST, IDC_IC_DAY_TRADER, IDC_IC_LOW_RISK);
    // One spin step is five minutes. The new 10 minutes must turn up again as the file suffix ~10
    // and as 600 seconds.
    Spin(m_page->m_IntervalSpin, VK_UP);
    EXPECT_EQ(Shown(IDC_IC_INTERVAL), "10 min.");
    m_page->SaveSettings();
    EXPECT_EQ(m_page->m_bDataChanged, 1);
    ASSERT_TRUE(WaitForDownloads());
    // Waiting covers the download itself; pumping lets the page handle what is still in its queue
    // before its flags are read.
    PumpUntilIdle();
    EXPECT_EQ(m_page->m_bDataChanged, 0);
    EXPECT_EQ(m_page->m_bDownloadRunning, 0);

    const auto updates = s_fetchlink->Updates();
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0].path, "/data/prices/SPY~10.csv");
    EXPECT_EQ(updates[0].symbol, "SPY");
    EXPECT_EQ(updates[0].intraday, 1);
    EXPECT_EQ(updates[0].runInline, 1);
    EXPECT_EQ(updates[0].intervalSeconds, 600);
    EXPECT_TRUE(updates[0].linkedProvider);
    EXPECT_EQ(m_book->links, (std::vector<std::pair<int, int>>{{1, 0}}));
    const auto reloads = Posted(UM_RELOADREQUEST);
    ASSERT_EQ(reloads.size(), 1u);
    EXPECT_EQ(reloads[0].wParam, 1u);
}

TEST_F(InstantConfigTest, AFailedUpdateAsksForNoReload)
{
    s_fetchlink->result = UPDATE_FAILED;
    m_book->securityType = 2;
    m_book->intraday = 1;
    m_book->intradayInterval = 5;
    Make();
    Choose(IDC_IC_FAST, IDC_IC_DAY_TRADER, IDC_IC_LOW_RISK);
    Spin(m_page->m_IntervalSpin, VK_UP);
    m_page->SaveSettings();
    ASSERT_TRUE(WaitForDownloads());
    PumpUntilIdle();
    // The update was tried once, so the lack of a reload request comes from its failed result and
    // not from a skipped download.
    EXPECT_EQ(s_fetchlink->Updates().size(), 1u);
    EXPECT_TRUE(Posted(UM_RELOADREQUEST).empty());
    EXPECT_EQ(m_page->m_bDownloadRunning, 0);
}

TEST_F(InstantConfigTest, AChangedTradeSystemKindHoldsTheDownloadUntilTheNewSystemIsLinked)
{
    // A stock needs kind 1, which differs from the kind in place, so this apply changes the trade
    // system and the data together.
    m_book->securityType = 0;
    m_book->intraday = 1;
    m_book->intradayInterval = 5;
    Make();
    Choose(IDC_IC_FAST, IDC_IC_DAY_TRADER, IDC_IC_LOW_RISK);
    Spin(m_page->m_IntervalSpin, VK_UP);
    m_page->SaveSettings();
    EXPECT_EQ(m_page->m_bTradeSysKindChanged, 1);
    EXPECT_EQ(m_page->m_bDataChanged, 1);
    EXPECT_EQ(CEditInstantConfigurations::RunningDownloads(), 0);
    EXPECT_TRUE(s_fetchlink->Updates().empty());

    // This call releases the held download. The data change must have been remembered until now,
    // as nothing is picked again.
    m_page->OnTradeSystemLinked();
    ASSERT_TRUE(WaitForDownloads());
    PumpUntilIdle();
    EXPECT_EQ(s_fetchlink->Updates().size(), 1u);
    EXPECT_EQ(Posted(UM_RELOADREQUEST).size(), 1u);
}

TEST_F(InstantConfigTest, NoToEitherIntradayQuestionRestoresEndOfDayData)
{
    // The foreign symbol raises its question even when signed in; the home-market symbol raises
    // one because nobody is signed in.
    const struct {
        const char* symbol;
        LONG loggedIn;
        const char* question;
    } cases[] = {
        {"VOD.L", 1, "Intraday History Data is not available\nthrough IQFeed for foreign stocks."},
        {"SPY", 0, "Intraday training requires a 3rd party data provider."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.symbol);
        m_book->symbol = c.symbol;
        m_book->loggedIn = c.loggedIn;
        Make();
        AnswerBoxes(IDNO);
        // Emptied after Make so that the count covers just the box raised by the pick.
        m_boxes.clear();
        Pick(IDC_IC_INTRADAY);
        ASSERT_EQ(m_boxes.size(), 1u);
        // Searching backwards from position 0 can match only at the start, so this tests a prefix
        // and leaves the rest of the text open.
        EXPECT_EQ(m_boxes[0].text.rfind(c.question, 0), 0u) << m_boxes[0].text;
        EXPECT_TRUE(On(IDC_IC_END_OF_DAY));
        EXPECT_FALSE(On(IDC_IC_INTRADAY));
        EXPECT_EQ(m_page->m_bIntradayData, 0);
    }
    // Signed in, a home-market symbol takes intraday data without a question.
    m_book->symbol = "SPY";
    m_book->loggedIn = 1;
    Make();
    m_boxes.clear();
    Pick(IDC_IC_INTRADAY);
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(m_page->m_bIntradayData, 1);
    EXPECT_EQ(m_page->IsModified(), 1);
}

TEST_F(InstantConfigTest, DefaultChoosesAverageShortTermMediumAndEndOfDay)
{
    // Starting from intraday data makes the move to end-of-day a real change.
    m_book->intraday = 1;
    Make();
    m_page->OnDefault();
    for (UINT id : {IDC_IC_AVERAGE, IDC_IC_SHORT_TERM, IDC_IC_MEDIUM_RISK, IDC_IC_END_OF_DAY})
        EXPECT_TRUE(On(id)) << id;
    // One other button from each of the four groups must be off.
    for (UINT id : {IDC_IC_SLOW, IDC_IC_DAY_TRADER, IDC_IC_HIGH_RISK, IDC_IC_INTRADAY})
        EXPECT_FALSE(On(id)) << id;
    EXPECT_EQ(m_page->m_nTrainingSpeed, 2);
    EXPECT_EQ(m_page->m_nInvestorType, 1);
    EXPECT_EQ(m_page->m_nRiskType, 1);
    EXPECT_EQ(m_page->m_bIntradayData, 0);
    EXPECT_EQ(m_page->IsModified(), 1);
}

} // namespace
