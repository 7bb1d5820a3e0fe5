// The best-solution statistics and confidence level, the generation step and the weighted
// prediction of the optimiser.
#include <gtest/gtest.h>

#include <cmath>

#include "interfaces/IChromosome.h"
#include "servers/evolvia/NNStockPredictorImp.h"
#include "servers/evolvia/tests/OptimizerTestSupport.h"

using namespace optimizertest;

namespace {

// Checks the optimiser's figures on a population of ten fake networks whose training results the
// tests dictate. The helpers read rank and age through a solution's COM interfaces and give the
// networks a known order of quality. A test usually populates first, sets engine fields or fake
// results by hand, calls one step, and reads the outcome from public fields, queued messages or
// its own buffers. That order matters, because ranking, averages and weighted prediction work on
// the population present at the call.
class Statistics : public OptimizerFixture {
protected:
    int RankOf(int i)
    {
        // The rank sits on another interface of the same object, so it is queried for, and the
        // smart pointer releases that reference on return. Ranks count from 1; a newly made
        // solution reads -1.
        ComPtr<IGenome> genome;
        engine->GetGenome(i)->QueryInterface(IID_IGenome, genome.GetVoidAddressOf());
        int rank = 0;
        genome->get_Rank(&rank);
        return rank;
    }
    int Survived(int i)
    {
        int n = 0;
        engine->GetGenome(i)->get_GenerationsSurvived(&n);
        return n;
    }
    // Solution i trained, better the lower its index.
    void TrainAll()
    {
        for (int i = 0; i < engine->GetPopulation(); ++i) {
            FakeNet& n = Net(i);
            n.BestPass = 40 + i;
            // Errors climb with the index from 0.1 to 1.0 for ten solutions while the correlation
            // drops from 0.9 to 0.45, so the criteria agree and the ranking comes out in index
            // order.
            n.TestError = n.EvalError = 0.1f * (i + 1);
            n.EvalCorrelation = 0.9 - 0.05 * i;
            n.ValueDeviation = 1.0 + i;
            n.ResultCloses = data->Closes;
            n.Noise = static_cast<float>(i);
        }
    }
};

} // namespace

// Two positions are kept for random solutions and the share splits the rest: 10 at 0.2 gives 8 *
// 0.2 = 1.6, so 1 child and 7 best.
TEST(OptimizerCounts, BestSolutionsChildrenAndElite)
{
    const struct {
        int population;
        double share;
        int best, children;
    } cases[] = {
        {20, 0.5, 9, 9},
        {10, 0.2, 7, 1},
        {50, 0.5, 24, 24},
        {10, 0.5, 4, 4},
        {10, 0.0, 8, 0},
        // The children leave at least three elite positions, whatever the share.
        {10, 1.0, 0, 5},
        {12, 0.9, 1, 7},
    };
    for (const auto& c : cases) {
        // The best count follows the share before the children are limited: 12 at 0.9 leaves 10 -
        // 9 = 1 best solution, although only 7 children are made.
        EXPECT_EQ(CNNStockPredictorImp::BestSolutionCount(c.population, c.share), c.best)
            << c.population << " at " << c.share;
        const int children = CNNStockPredictorImp::CrossoverCount(c.population, c.share);
        EXPECT_EQ(children, c.children) << c.population << " at " << c.share;
        EXPECT_GE(c.population - children - 2, 3);
    }
}

TEST_F(Statistics, ConfidenceLevelTable)
{
    Populate();
    const struct {
        int generations;
        BOOL optimizeIndicators;
        double valueDif, predDeviation, correlation, predCorrelation, movement;
        int level;
    } cases[] = {
        {1, FALSE, 0.5, 3.0, 0.97, 0.85, 0.85, 0},   // before the second generation
        {40, FALSE, 0.5, 3.0, 0.97, 0.85, 0.85, 97}, // 99 before the cap
        {5, FALSE, 10.0, 12.5, 0.97, 0.5, 0.55, 14}, // the correlation alone, maturity 0.5
        {5, FALSE, 10.0, 12.5, 0.65, 0.5, 0.85, 7},  // the movement alone, its divisor exact
        {8, TRUE, 10.0, 12.5, 0.97, 0.5, 0.55, 16},  // optimised indicators mature later
        {40, FALSE, 50.0, 50.0, -1.0, -1.0, 0.1, 0}, // every score below 0 is 0
    };
    for (const auto& c : cases) {
        // The inputs are written straight into the engine, so the formula runs without training. A
        // row sets all seven, since the values of the row before would otherwise remain.
        engine->Generations = c.generations;
        engine->OptimizeIndicators = c.optimizeIndicators;
        engine->AvgValueDif = c.valueDif;
        engine->AvgPredValueDeviation = c.predDeviation;
        engine->AvgEvalCorrelationCoef = c.correlation;
        engine->AvgPredCorrelationCoef = c.predCorrelation;
        engine->MovementAccuracy = c.movement;
        engine->CalculateConfidenceLevel();
        EXPECT_EQ(engine->GetConfidenceLevel(), c.level) << "generations " << c.generations;
        EXPECT_EQ(engine->GetProgress(), c.level);
    }
    const std::vector<RecordedMessage> queued = Queued();
    // One message is queued per calculation, also when the level is 0.
    ASSERT_EQ(queued.size(), std::size(cases));
    EXPECT_EQ(queued[1], (RecordedMessage{UM_CONFIDENCELEVEL, engine->GetMessageID(), 97}));
}

// Adaptation begins after generation 10: at level 40 a share of 0.25 becomes 0.38 in generation 11
// but stays 0.25 in generation 10. The upper limit of 0.50 holds earlier too, as 0.60 in
// generation 5 shows.
TEST_F(Statistics, CrossoverShareAdaptsToTheConfidenceLevel)
{
    const struct {
        int generations, level;
        double before, after;
    } cases[] = {
        {11, 40, 0.25, 0.38}, {11, 55, 0.40, 0.42}, {11, 70, 0.30, 0.31}, {11, 80, 0.30, 0.30},
        {11, 90, 0.20, 0.20}, {11, 85, 0.45, 0.44}, {10, 40, 0.25, 0.25}, {5, 90, 0.60, 0.50},
    };
    for (const auto& c : cases) {
        engine->Generations = c.generations;
        engine->ConfidenceLevel = c.level;
        engine->CrossoverPercent = c.before;
        engine->AdaptCrossoverPercent();
        EXPECT_NEAR(engine->CrossoverPercent.load(), c.after, 1e-12) << c.generations << "/" << c.level;
    }
}

TEST_F(Statistics, EarlyStopGoalsAreFractions)
{
    // The goals are read from the manager, so the engine has to be linked to it first.
    engine->LinkPtrs(&container, manager.get());
    const struct {
        BOOL corrActive;
        double corrGoal, correlation;
        BOOL confActive;
        double confGoal;
        int level;
        bool stops;
    } cases[] = {
        {FALSE, 0.90, 0.95, TRUE, 0.94, 94, true},  {FALSE, 0.90, 0.95, TRUE, 0.94, 93, false},
        {FALSE, 0.90, 0.95, TRUE, 0.98, 97, false}, {TRUE, 0.90, 0.90, FALSE, 0.94, 97, true},
        {TRUE, 0.90, 0.89, FALSE, 0.94, 97, false},
    };
    for (const auto& c : cases) {
        // The level is a whole percentage, so a goal of 0.94 is met by 94 and missed by 93. The 93
        // row also has a correlation of 0.95 over its goal of 0.90, which must not count while
        // that goal is inactive.
        manager->m_bAvgCorrGoalActive = c.corrActive;
        manager->m_dAvgCorrGoal = c.corrGoal;
        manager->m_bConfLevelGoalActive = c.confActive;
        manager->m_dConfLevelGoal = c.confGoal;
        engine->AvgEvalCorrelationCoef = c.correlation;
        engine->ConfidenceLevel = c.level;
        // Set again for each row, because a row that stops clears it.
        engine->ContinueTraining = TRUE;
        engine->CheckEarlyStop();
        // The flag is not reset between rows, so the check itself has to write it both ways: the
        // second row expects it off right after the first turned it on.
        EXPECT_EQ(engine->WasEarlyStop.load() == TRUE, c.stops) << c.level;
        EXPECT_EQ(engine->ContinueTraining.load() == FALSE, c.stops);
    }
}

TEST_F(Statistics, AveragesOfTheBestSolutions)
{
    Populate();
    TrainAll();
    // The averages take the best solutions from the ranking, which is filled by hand here so that
    // no fitness calculation is involved.
    for (int p = 0; p < 10; ++p)
        engine->GetRanking()[p].m_nIndex = p;
    Net(1).BestPass = -1; // never trained: not counted
    Net(0).EvalError = 40.0f;
    Net(0).EvalCorrelation = -3.0;
    engine->CalcBestSolutionAverages();
    // Population 10 at 0.5: the best four, of which 0, 2 and 3 are trained.
    EXPECT_GE(engine->AvgEvalError, 9.0) << "an average above 10 is replaced";
    // (40 + 0.3 + 0.4) / 3 is about 13.57, over the limit of 10, so a value from 9 to below 10
    // takes its place.
    EXPECT_LT(engine->AvgEvalError, 10.0);
    EXPECT_NEAR(engine->AvgLowError, (0.1 + 0.3 + 0.4) / 3, 1e-6);
    // Magnitudes are averaged: (3.0 + 0.8 + 0.75) / 3 is about 1.52 and exceeds 1. The signed
    // average, about -0.48, would not have.
    EXPECT_EQ(engine->AvgEvalCorrelationCoef, 0.5) << "an average magnitude above 1 is replaced";
    EXPECT_NEAR(engine->AvgValueDif, (1.0 + 3.0 + 4.0) / 3, 1e-12);
    EXPECT_NEAR(engine->AvgComplexityLevel, 0.2, 1e-12);
    // Solution 3 has the largest best pass, 40 + 3 = 43, and 5 percent is added, giving 45.15.
    EXPECT_NEAR(engine->MaxPassesEstimate, 43 * 1.05, 1e-9) << "the largest best pass";
    EXPECT_EQ(engine->GetMaxPasses(), 100) << "never below 100 passes";
    engine->MaxPassesEstimate = 325.0;
    engine->MaxPassesAllowed = 50;
    EXPECT_EQ(engine->GetMaxPasses(), 100);
    engine->MaxPassesAllowed = 1000;
    // The smaller of estimate and allowance counts, but at least 100: 325 with 50 allowed gives
    // 100, with 1000 allowed 325.
    EXPECT_EQ(engine->GetMaxPasses(), 325);

    // With all four best solutions untrained the count to divide by is 0, which must give plain
    // zeros.
    for (int i = 0; i < 4; ++i)
        Net(i).BestPass = -1;
    engine->CalcBestSolutionAverages();
    EXPECT_EQ(engine->AvgEvalError, 0.0) << "no trained best solution: every average 0";
    EXPECT_EQ(engine->MaxPassesEstimate, 0.0);
}

TEST_F(Statistics, GenerationReplacesThePositionsAfterTheElite)
{
    Populate();
    TrainAll();
    // Populating has already created each network, so the counters restart to show only what the
    // generation step rebuilds.
    for (int i = 0; i < 10; ++i)
        Net(i).Creates = 0;
    engine->PerformCrossover();
    // Ranked by index: positions 0..3 are the elite, 4..7 children, 8 and 9 random.
    for (int i = 0; i < 10; ++i) {
        // Asserted, since the expectations below treat the index as the ranking position.
        ASSERT_EQ(engine->GetRanking().GetIndex(i), i);
        const bool elite = i < 4;
        EXPECT_EQ(RankOf(i), elite ? i + 1 : -1) << "solution " << i;
        EXPECT_EQ(Survived(i), elite ? 1 : 0) << "solution " << i;
        EXPECT_EQ(Net(i).Creates, elite ? 0 : 1) << "solution " << i << ": network kept or rebuilt";
    }
}

TEST_F(Statistics, GenerationAgesEveryoneEvenWhenRankingFails)
{
    Populate();
    for (int i = 0; i < 10; ++i)
        Net(i).Creates = 0;
    // Without entries there is nothing to rank by. The solutions must still age, while replacing
    // any of them without a valid order could discard the good ones.
    data->Entries = 0;
    engine->PerformCrossover();
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(Survived(i), 1);
        EXPECT_EQ(Net(i).Creates, 0) << "nothing replaced";
    }
}

// The ranges must be narrowed before the population is drawn. Mutation can then never produce a
// different child, so only the limit on rounds ends the search for one.
TEST_F(Statistics, ForcedMutationEndsOnDegenerateRanges)
{
    // Every gene has one possible value: every child equals every solution.
    engine->InputPeriodRange = TRange<int>(3, 3);
    engine->EpochsRange = TRange<int>(5, 5);
    engine->PredictionRange = TRange<int>(1, 1);
    engine->LayersRange = TRange<int>(3, 3);
    engine->ComplexityLevelRange = TRange<double>(0.5, 0.5);
    engine->MomentumFactorRange = TRange<float>(0.2f, 0.2f);
    Populate();
    engine->PerformCrossover();
    EXPECT_GT(engine->ForcedMutationRounds, 1);
    EXPECT_LE(engine->ForcedMutationRounds, 26);
}

TEST_F(Statistics, PickParentNeverReturnsTheExcludedSolution)
{
    Populate();
    // Parents are drawn at random, hence 200 repetitions over three candidates.
    for (int i = 0; i < 200; ++i)
        EXPECT_NE(engine->PickParent(3, engine->GetRanking().GetIndex(0)), engine->GetRanking().GetIndex(0));
    // One candidate that is excluded: the first other position is taken after the redraws.
    EXPECT_EQ(engine->PickParent(1, engine->GetRanking().GetIndex(0)), engine->GetRanking().GetIndex(0));
    // Of two candidates with the first excluded only the second is left, so the result is exact.
    EXPECT_EQ(engine->PickParent(2, engine->GetRanking().GetIndex(0)), engine->GetRanking().GetIndex(1));
}

TEST_F(Statistics, WeightedPredictionWeighsTheBestMost)
{
    Populate();
    data->HasDates = true;
    engine->CrossoverPercent = 0.0; // five best: weights 5, 4, 3, 2, 1, divisor 15
    const int order[5] = {3, 1, 4, 0, 2};
    // The order is set by hand, and the zeroed request does not ask for the fitness to be
    // recalculated, so these positions decide the weights.
    for (int k = 0; k < 5; ++k)
        engine->GetSorter()[k].m_nIndex = order[k];
    for (int i = 0; i < 10; ++i)
        Net(i).SeriesBase = 10.0f * i;

    std::vector<float> first(15, -1.0f), third(15, -1.0f), second(15, -5.0f);
    std::vector<LONGLONG> dates(15, 0);
    TWeightedOutputRequest request{};
    request.Results.pValues[0] = first.data();
    request.Results.pValues[2] = third.data();
    request.Results.pDates = dates.data();
    request.Results.nHistory = 10;
    request.Results.nFuture = 5;
    request.nWalkForwardMode = 1;
    ASSERT_EQ(engine->GetWeightedAvgOutput(&request), 1);
    EXPECT_EQ(request.nDone, 1);
    // (5 * 30 + 4 * 10 + 3 * 40 + 2 * 0 + 1 * 20) / 15 = 22, plus 1000 for the third series.
    for (int j = 0; j < 15; ++j) {
        EXPECT_FLOAT_EQ(first[j], 22.0f + j) << j;
        // The third series is expected 2000 above the first, with the same weights applied.
        EXPECT_FLOAT_EQ(third[j], 2022.0f + j) << j;
    }
    EXPECT_EQ(second, std::vector<float>(15, -5.0f)) << "a series not asked for is untouched";
    EXPECT_EQ(dates[0], data->Dates[kEntries - 10]);
    EXPECT_EQ(dates[9], kLastDate);
    EXPECT_EQ(Net(3).EvaluatingModes, (std::vector<int>{1, 7})) << "walk-forward mode, then restored";

    request.Results.nFuture = -4; // counts as 0
    ASSERT_EQ(engine->GetWeightedAvgOutput(&request), 1);
    EXPECT_EQ(request.Results.nFuture, 0);

    engine->CrossoverPercent = 1.0;
    // At share 1.0 the best count for ten is 0, so there are no weights to divide by. The call
    // also has to clear the done mark left by the one before.
    EXPECT_EQ(engine->GetWeightedAvgOutput(&request), 0) << "no best solution";
    EXPECT_EQ(request.nDone, 0);
}

TEST_F(Statistics, MovementAccuracyComparesDirections)
{
    Populate();
    TPredSysResults& r = engine->GetPredSysResults();
    // Closes always rise; predicted steps +1, 0, -1, +2: two of four directions match.
    const float predicted[] = {1, 2, 2, 1, 3};
    r.Sections[0].Count = 0;
    r.Sections[1].Count = 5;
    // Section pointers follow from the counts, so they are updated before the values are copied
    // in. With an empty first section the second starts at the beginning of the buffer.
    r.UpdateSectionPointers();
    std::copy(std::begin(predicted), std::end(predicted), r.Sections[1].Values);
    engine->CalcMovementAccuracy();
    // The flat step counts as a miss against a rising close, not as half a match.
    EXPECT_EQ(engine->MovementAccuracy, 0.5);

    engine->MovementAccuracy = 0.3;
    r.Sections[1].Count = 1;
    r.UpdateSectionPointers();
    engine->CalcMovementAccuracy();
    EXPECT_EQ(engine->MovementAccuracy, 0.3) << "one entry has no step";
}

TEST_F(Statistics, SolutionListsRefuseASmallArray)
{
    Populate();
    std::vector<int> small(9, -1), all(10, -1);
    EXPECT_EQ(engine->GetSolutionsList(FALSE, small.data(), 9, &IGenomeNN::get_NetsInputPeriod), 0);
    EXPECT_EQ(small, std::vector<int>(9, -1));
    ASSERT_EQ(engine->GetSolutionsList(FALSE, all.data(), 10, &IGenomeNN::get_NetsInputPeriod), 1);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(all[i], engine->GetSolutionsInputPeriod(i));
    // Four is the best count for ten solutions at a share of 0.5, and the list follows the
    // ranking, not the solution index.
    std::vector<int> best(4, -1);
    EXPECT_EQ(engine->GetSolutionsList(TRUE, best.data(), 4, &IGenomeNN::get_NetsInputPeriod), 1);
    EXPECT_EQ(best[0], engine->GetSolutionsInputPeriod(engine->GetRanking().GetIndex(0)));
}

TEST_F(Statistics, RefreshFillsTheThreeSectionsAndPostsTheStatus)
{
    Populate();
    data->HasDates = true;
    for (int i = 0; i < 10; ++i)
        Net(i).SeriesBase = 10.0f * i;
    engine->CalculateAverageOutputs();
    // Held by reference, so the checks after the second refresh see the record as that refresh
    // left it.
    const TPredSysResults& r = engine->GetPredSysResults();
    EXPECT_EQ(r.Sections[0].Count, 2 * kEvalEntries);
    EXPECT_EQ(r.Sections[1].Count, kEvalEntries);
    EXPECT_EQ(r.Sections[2].Count, 30);
    EXPECT_EQ(r.Sections[1].Values, r.Values + 2 * kEvalEntries);
    EXPECT_EQ(r.Sections[2].Values, r.Values + 3 * kEvalEntries);
    EXPECT_EQ(r.Sections[1].Times[kEvalEntries - 1].GetTime(), kLastDate) << "the last history date";
    EXPECT_EQ(r.Values[3 * kEvalEntries + 30], 0.0f) << "zero beyond the results";
    EXPECT_TRUE(engine->IsFitnessCalculated());
    ExpectResultsCopyPosted(Posted(), engine->GetMessageID(), r);

    data->HasDates = false;
    engine->CalculateAverageOutputs();
    EXPECT_EQ(r.Sections[0].Count, 0) << "a failed refresh leaves the first section empty";
}
