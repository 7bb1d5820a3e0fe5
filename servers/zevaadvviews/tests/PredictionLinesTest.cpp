#include "servers/zevaadvviews/PredictionLines.h"

#include <gtest/gtest.h>

#include <vector>

#include "servers/zevaadvviews/PredictionGraphWnd.h"
#include "servers/zevaadvviews/tests/PredictionGraphFixture.h"

namespace {

constexpr int kHistory = 20;
constexpr int kSlots = kHistory + kPredictionFutureSlots;

// Lines sized as the view sizes them, over a window that is never created.
class PredictionLinesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        graph.SizeLines(kMaxPredictionLines, kHistory, kPredictionFutureSlots, 0);
        lines.SetSources(&e.container, 0x00FF00, dates.data(), kHistory, TRUE);
    }
    predgraph::Engines e;
    CPredictionGraphWnd graph;
    // Takes a reference to graph, so graph has to stay declared above it: members are initialised
    // in declaration order.
    CPredictionLines lines{graph};
    std::vector<__int64> dates = std::vector<__int64>(kSlots, 1);
};

TEST_F(PredictionLinesTest, OneSolutionsResultsFillItsLinesAndAFailureKeepsThem)
{
    ASSERT_TRUE(lines.ComputeSolutionResults(3));
    TGraphLine<float>& line = *graph.SolutionLine(3);
    EXPECT_FLOAT_EQ(line.m_pValues[0], 103.0f);
    // With 20 history and 90 future slots, the last value is 103 + 0.1 × 109 = 113.9.
    EXPECT_FLOAT_EQ(line.m_pValues[kSlots - 1], 103.0f + 0.1f * (kSlots - 1));
    EXPECT_FLOAT_EQ(graph.SolutionVolumeLine(3)->m_pValues[5], 1500.0f);

    // Fewer history values than asked: only count + 90 values are taken.
    e.optimizer->delivered = 5;
    e.optimizer->value = [](int, int) { return 7.0f; };
    ASSERT_TRUE(lines.ComputeSolutionResults(3));
    EXPECT_FLOAT_EQ(line.m_pValues[5 + kPredictionFutureSlots - 1], 7.0f);
    // Five history and 90 future values rewrite slots 0 to 94. Slot 95 still holds the first run's
    // 103 + 9.5 = 112.5.
    EXPECT_FLOAT_EQ(line.m_pValues[5 + kPredictionFutureSlots], 103.0f + 0.1f * (5 + kPredictionFutureSlots));

    // Without volume outputs the volume line becomes 0; a failing engine changes nothing.
    e.optimizer->volumes = false;
    ASSERT_TRUE(lines.ComputeSolutionResults(3));
    EXPECT_EQ(graph.SolutionVolumeLine(3)->m_pValues[5], 0.0f);
    e.optimizer->fail = true;
    e.optimizer->value = [](int, int) { return -1.0f; };
    EXPECT_FALSE(lines.ComputeSolutionResults(3));
    // The failing run would have delivered -1, so 7 proves that nothing was copied from it.
    EXPECT_FLOAT_EQ(line.m_pValues[0], 7.0f);
}

TEST_F(PredictionLinesTest, TheBestListIsTheSortersOrderOrTheFirstSolutionsInTheFirstGeneration)
{
    e.optimizer->SetOrder({4, 2, 9, 0, 7});
    for (const auto& [generations, expected] :
         {std::pair{1, std::vector<int>{0, 1, 2, 3, 4}}, std::pair{3, std::vector<int>{4, 2, 9, 0, 7}}}) {
        e.optimizer->generations = generations;
        // Marks the list stale; without it the second pass would keep the order found for one
        // generation.
        lines.Invalidate();
        lines.ComputeBestSolutions(nullptr);
        EXPECT_EQ(std::vector<int>(lines.BestList(), lines.BestList() + 5), expected) << generations;
    }
    // One fitness calculation for each of the two passes, the first generation included.
    EXPECT_EQ(e.optimizer->genetics.fitnessCalculations.load(), 2);
    // Greens 255, 215, 175, 135, 95 down the ranks, on both lines of each solution.
    const int greens[5] = {255, 215, 175, 135, 95};
    for (int rank = 0; rank < 5; ++rank) {
        const int s = lines.BestList()[rank];
        // COLORREF keeps green in bits 8 to 15, so rank 1 expects 215 << 8 = 0x00D700.
        EXPECT_EQ(graph.SolutionLine(s)->m_crColor, static_cast<COLORREF>(greens[rank] << 8)) << rank;
        EXPECT_EQ(graph.SolutionVolumeLine(s)->m_crColor, static_cast<COLORREF>(greens[rank] << 8)) << rank;
    }
    // With the list up to date the engine is not asked again.
    const int calls = e.optimizer->resultCalls.load();
    lines.ComputeBestSolutions(nullptr);
    EXPECT_EQ(e.optimizer->resultCalls.load(), calls);
}

TEST_F(PredictionLinesTest, AnOptimizerWithoutTheGeneticsInterfaceRaisesThePointerError)
{
    e.optimizer->withGenetics = false;
    // Catching by hand lets the test compare the HRESULT as well as the exception's type.
    try {
        lines.ComputeBestSolutions(nullptr);
        FAIL() << "no error";
    } catch (const _com_error& error) {
        EXPECT_EQ(error.Error(), E_POINTER);
    }
}

TEST_F(PredictionLinesTest, TheCombinationWeighsTheRanksAndTheVolumesOfSolutionsWithAFirstVolume)
{
    e.optimizer->bestCount = 3;
    e.optimizer->value = [](int s, int) { return 3.0f * static_cast<float>(s + 1); }; // 3, 6, 9
    e.optimizer->volume = [](int s, int j) { return s == 1 && j == 0 ? 0.0f : 100.0f * (s + 1); };
    lines.ComputeCombined(nullptr);
    EXPECT_TRUE(lines.m_bBestComputed.load());
    // Three ranks weigh 3, 2 and 1: (3 × 3 + 6 × 2 + 9 × 1) / 6 = 5. A plain mean would give 6.
    EXPECT_FLOAT_EQ(graph.m_CombinedLine.m_pValues[0], 5.0f);
    EXPECT_FLOAT_EQ(graph.m_CombinedLine.m_pValues[kSlots - 1], 5.0f);
    // Solutions 0 and 2 count at the first slot: (100 × 2 + 0 + 300 × 1) / 3.
    EXPECT_FLOAT_EQ(graph.m_CombinedVolumeLine.m_pValues[0], 500.0f / 3);
    // The combined volume line takes the colour handed to SetSources.
    EXPECT_EQ(graph.m_CombinedVolumeLine.m_crColor, 0x00FF00u);

    // No best solution: the combined lines are 0.
    e.optimizer->bestCount = 0;
    lines.Invalidate();
    lines.ComputeCombined(nullptr);
    EXPECT_EQ(graph.m_CombinedLine.m_pValues[0], 0.0f);
    EXPECT_EQ(graph.m_CombinedVolumeLine.m_pValues[0], 0.0f);
}

TEST_F(PredictionLinesTest, APopulationAndABestCountAbove50StayInsideTheBanks)
{
    e.optimizer->population = 80;
    e.optimizer->bestCount = 70;
    e.optimizer->generations = 3;
    std::vector<int> order(70);
    for (int i = 0; i < 70; ++i)
        order[static_cast<size_t>(i)] = 79 - i;
    // The ranking runs 79, 78 and so on down to 10, so its first 30 entries name solutions from 50
    // up, which have no line in the graph.
    e.optimizer->SetOrder(order);
    lines.ComputeCombined(nullptr);
    EXPECT_EQ(lines.BestCount(), kMaxPredictionLines);
    for (int i = 0; i < kMaxPredictionLines; ++i)
        EXPECT_LT(lines.BestList()[i], kMaxPredictionLines) << i;
}

TEST_F(PredictionLinesTest, AStopEndsTheWalkAndLeavesTheListStale)
{
    std::atomic<int> stop{0};
    e.optimizer->onResults = [&](int solution) {
        if (solution == 1) stop = 1;
    };
    lines.ComputeBestSolutions(&stop);
    // Solution 0 is answered, then solution 1, whose answer sets the flag; solution 2 is not
    // requested.
    EXPECT_EQ(e.optimizer->resultCalls.load(), 2);
    // A half-finished walk must not count as computed, or the next call would take the partial
    // list as up to date.
    EXPECT_FALSE(lines.m_bBestComputed.load());
}

} // namespace
