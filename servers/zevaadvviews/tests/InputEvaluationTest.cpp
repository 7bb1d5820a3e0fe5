/*
 * Tests the calculation behind the input evaluation: the free functions for indicator lists,
 * shares, rows and names, and the class CInputEvaluation. Nets fills a fake optimiser with
 * networks that answer preset analysis values. A test then evaluates one solution or the best ones
 * and reads the list, the bars and the plot matrix from eval. Several tests run the same eval
 * object repeatedly, so an evaluation has to replace what the one before left, also when it fails.
 */
#include "servers/zevaadvviews/InputEvaluation.h"

#include <gtest/gtest.h>

#include <string>

#include "servers/zevaadvviews/tests/InputEvaluationFixture.h"

namespace {

using inputeval::EvalEngines;

// Expected names come from the same function the readouts are compared with, so those checks show
// which identifier was picked, not how its name is spelled.
std::string Name(int id)
{
    return InputIndicatorName(id, FALSE).GetString();
}

// Formats the values through BuildInputRows in the evaluation's own list mode, so the texts depend
// on m_nListMode as well as on the numbers.
std::vector<std::string> ValueTexts(const CInputEvaluation& e)
{
    std::vector<std::string> texts;
    for (const TInputRow& row : BuildInputRows(e.m_ListIdentifiers, e.m_ListValues, e.m_nListMode, FALSE))
        texts.push_back(row.valueText.GetString());
    return texts;
}

void ExpectNear(const std::vector<float>& actual, const std::vector<float>& expected)
{
    // Stops here on a size mismatch, because the loop indexes both vectors.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-4) << i;
}

class InputEvaluationTest : public ::testing::Test {
protected:
    // n networks of the sequence, network i analysing to analyses[i].
    void Nets(const std::vector<std::vector<double>>& analyses, const std::vector<int>& sequence)
    {
        // MakeNets replaces all networks, so it has to run before the analyses are assigned, and
        // changes made to earlier networks are lost. The best count is set to match the number of
        // networks.
        e.optimizer->MakeNets(static_cast<int>(analyses.size()), sequence);
        for (size_t i = 0; i < analyses.size(); ++i)
            e.optimizer->nets[i]->analysis = analyses[i];
        e.optimizer->bestCount = static_cast<int>(analyses.size());
    }
    EvalEngines e;
    CInputEvaluation eval;
    // Handed to the best evaluations as their stop signal; a test sets it to 1 to ask for the
    // stop.
    std::atomic<int> closing{0};
};

TEST(InputEvaluationLists, ExtraDataIndicatorsAreThoseNeedingAnotherColumnThanTheClose)
{
    const std::vector<int> expected = {1,  11, 13, 19, 27,  44,  45,  46,  48,  49, 55,
                                       76, 81, 85, 89, 110, 111, 112, 113, 114, 115};
    EXPECT_EQ(ExtraDataIndicators(), expected);
    // The result is a position in the list above, counted from zero: 1, 11, 13, 19 and 27 come
    // before 44. An indicator that is not in the list gives -1.
    EXPECT_EQ(FindExtraDataIndicator(44), 5);
    EXPECT_EQ(FindExtraDataIndicator(2), -1);
}

TEST(InputEvaluationLists, EntryGroupMasks)
{
    // Selections 0 to 2 pick one group each and 3 combines them: 0x1 | 0x10 | 0x100 = 0x111.
    // Anything out of range falls back to 0x100.
    const struct {
        int selection, mask;
    } cases[] = {{0, 0x1}, {1, 0x10}, {2, 0x100}, {3, 0x111}, {-1, 0x100}, {4, 0x100}};
    for (const auto& c : cases)
        EXPECT_EQ(EntryGroupMaskOf(c.selection), c.mask) << c.selection;
}

TEST(InputEvaluationLists, SharesOfAZeroSumAreZero)
{
    std::vector<float> values = {0.0f, 0.0f, 0.0f};
    // Dividing by the sum of 0 would give NaN, which compares unequal even to 0, so the zeros have
    // to stay.
    ToPercentShares(values);
    EXPECT_EQ(values, (std::vector<float>{0, 0, 0}));
}

TEST(InputEvaluationLists, SortsByEachColumnBothWays)
{
    std::vector<TInputRow> rows = BuildInputRows({5, 7, 9}, {20, 50, 30}, kEffectivenessListMode, FALSE);
    // Captures rows by reference, so each call reports the order after the latest sort.
    const auto positions = [&rows] {
        std::vector<int> p;
        for (const TInputRow& r : rows)
            p.push_back(r.position);
        return p;
    };
    // The flag true sorts downwards: 50 at position 1, then 30 at position 2, then 20 at position
    // 0. Column 0 sorts by the input position itself.
    SortInputRows(rows, 1, true);
    EXPECT_EQ(positions(), (std::vector<int>{1, 2, 0}));
    SortInputRows(rows, 1, false);
    EXPECT_EQ(positions(), (std::vector<int>{0, 2, 1}));
    SortInputRows(rows, 0, true);
    EXPECT_EQ(positions(), (std::vector<int>{2, 1, 0}));
    // By name: 5 "Advancing Declining Issues", 7 "Andrews Pitch Fork", 9 "Aroon & Aroon Oscillator".
    SortInputRows(rows, 2, false);
    EXPECT_EQ(positions(), (std::vector<int>{0, 1, 2})) << rows[0].name.GetString();
    EXPECT_EQ(rows[0].first, "  Input 1");
}

TEST(InputEvaluationLists, ReadoutsShortenTheMovingAverageConvergence)
{
    // The shortening applies to readouts; the name itself stays in full.
    EXPECT_EQ(ShortenForReadout(InputIndicatorName(47, FALSE)), "MA Convergence Divergence");
    EXPECT_EQ(Name(47), "Moving Average Convergence Divergence");
}

TEST_F(InputEvaluationTest, SingleSolutionListsSharesInInputOrderAndSortsTheBars)
{
    Nets({{0.2, 0.5, 0.3}}, {5, 7, 9});
    ASSERT_EQ(eval.EvaluateSolution(e.optimizer, 0, kEvaluationEntries), eInputEvaluation::kDone);
    EXPECT_EQ(ValueTexts(eval), (std::vector<std::string>{"20.000%  ", "50.000%  ", "30.000%  "}));
    // Analysis entry i belongs to the reversed sequence's identifier i.
    EXPECT_EQ(eval.m_ListIdentifiers, (std::vector<int>{9, 7, 5}));
    // The shares pair up as 20 for 9, 50 for 7 and 30 for 5. The list keeps that order, while the
    // bars are sorted by falling value.
    ExpectNear(eval.m_BarValues, {50, 30, 20});
    EXPECT_EQ(eval.m_BarIdentifiers, (std::vector<int>{7, 5, 9}));
    EXPECT_EQ(eval.m_nBestCount, 1);
    CString name, value;
    // Bar 1 is the second largest, so it names identifier 5. Bar readouts have two decimals where
    // the list has three, and index 3 is just past the last bar.
    ASSERT_TRUE(eval.BarReadout(1, FALSE, name, value));
    EXPECT_EQ(std::string(name.GetString()), " " + Name(5));
    EXPECT_EQ(value, "30.00%");
    EXPECT_FALSE(eval.BarReadout(3, FALSE, name, value));
    // The network was asked exactly once, with the mask that belongs to the evaluation entries.
    EXPECT_EQ(e.optimizer->nets[0]->masks.Items(), (std::vector<int>{0x100}));
}

TEST_F(InputEvaluationTest, UntrainedAndUnsuccessfulNetworksGiveNoResult)
{
    // A train count of 0 means not trained whatever the best pass is. A trained network whose best
    // pass is -1 counts as unsuccessful.
    const struct {
        int trainCount, bestPass;
        eInputEvaluation result;
        const char* text;
    } cases[] = {
        {5, -1, eInputEvaluation::kUnsuccessful, "Unsuccessful!"},
        {0, -1, eInputEvaluation::kNotTrained, "Not Trained!"},
        {0, 3, eInputEvaluation::kNotTrained, "Not Trained!"},
    };
    Nets({{0.2, 0.5, 0.3}}, {5, 7, 9});
    for (const auto& c : cases) {
        // A successful run comes first, so that the failing one has results to clear.
        ASSERT_EQ(eval.EvaluateSolution(e.optimizer, 0, kEvaluationEntries), eInputEvaluation::kDone);
        e.optimizer->nets[0]->trainCount = c.trainCount;
        e.optimizer->nets[0]->bestPass = c.bestPass;
        const eInputEvaluation result = eval.EvaluateSolution(e.optimizer, 0, kEvaluationEntries);
        EXPECT_EQ(result, c.result) << c.trainCount << " " << c.bestPass;
        EXPECT_EQ(EvaluationFailureText(result), c.text);
        EXPECT_TRUE(eval.m_bNoResult);
        EXPECT_EQ(eval.m_nBestCount, 0);
        EXPECT_TRUE(eval.m_BarValues.empty());
        // Makes the network valid again, as the next round starts with a run that must succeed.
        e.optimizer->nets[0]->trainCount = 10;
        e.optimizer->nets[0]->bestPass = 3;
    }
    e.optimizer->missing = true;
    EXPECT_EQ(eval.EvaluateSolution(e.optimizer, 0, kEvaluationEntries), eInputEvaluation::kNoInterface);
}

TEST_F(InputEvaluationTest, BestSolutionsOfOneInputSetAverageTheirShares)
{
    // As shares these are 50, 30, 20, then 40, 40, 20, then 60, 20, 20, which average to 50, 30
    // and 20. The raw scales differ, so averaging before normalising would let the first network
    // dominate.
    Nets({{50, 30, 20}, {4, 4, 2}, {0.6, 0.2, 0.2}}, {5, 7, 9});
    e.optimizer->SetOrder({2, 0, 1});
    // With three generations the solutions are taken in ranked order; with one they are taken as
    // 0, 1, 2.
    const struct {
        int generations;
        std::vector<int> asked;
    } cases[] = {{3, {2, 0, 1}}, {1, {0, 1, 2}}};
    for (const auto& c : cases) {
        e.optimizer->generations = c.generations;
        // The record of requests keeps growing, so it is emptied before each case.
        e.optimizer->asked.Clear();
        std::vector<std::pair<int, int>> steps;
        ASSERT_EQ(eval.EvaluateBest(e.optimizer, kAllEntries, closing,
                                    [&steps](int done, int total) { steps.emplace_back(done, total); }),
                  eInputEvaluation::kDone);
        EXPECT_EQ(e.optimizer->asked.Items(), c.asked);
        EXPECT_EQ(ValueTexts(eval), (std::vector<std::string>{"50.000%  ", "30.000%  ", "20.000%  "}));
        EXPECT_EQ(eval.m_nKind, 1);
        EXPECT_EQ(eval.m_nBestCount, 3);
        // The plot gets the unnormalised analyses, one row per solution in the order taken.
        ASSERT_EQ(eval.m_nMatrixRows, 3);
        EXPECT_EQ(eval.m_nMatrixColumns, 3);
        // The first row belongs to the first solution taken: network 2 with 0.6 when ranked,
        // network 0 with 50 otherwise.
        EXPECT_FLOAT_EQ(eval.m_Matrix[0], c.generations > 1 ? 0.6f : 50.0f);
        EXPECT_EQ(eval.m_RowSolutions, c.asked);
        EXPECT_EQ(steps.back(), std::make_pair(3, 3));
    }
    EXPECT_GT(e.optimizer->genetics.fitnessCalculations.load(), 0);
    CString name, value;
    ASSERT_TRUE(eval.BarReadout(0, FALSE, name, value));
    EXPECT_EQ(value, "50.00%");
}

TEST_F(InputEvaluationTest, PlotReadoutAfterOneInputSetNamesTheNetworksInput)
{
    std::vector<int> sequence(25);
    for (int i = 0; i < 25; ++i)
        sequence[static_cast<size_t>(i)] = 60 + i;
    Nets({std::vector<double>(25, 1.0), std::vector<double>(25, 2.0)}, sequence);
    // Row 0 of the plot is therefore the network with index 1, which the readout calls Solution 2.
    e.optimizer->SetOrder({1, 0});
    ASSERT_EQ(eval.EvaluateBestFixed(e.optimizer, kAllEntries, closing, nullptr), eInputEvaluation::kDone);
    CString name, text;
    ASSERT_TRUE(eval.PlotReadout(24, 0, 0.125, FALSE, name, text));
    // Column 24 is the reversed sequence's last entry: the first of the sequence, 60.
    EXPECT_EQ(std::string(name.GetString()), " Solution 2 - " + Name(60));
    EXPECT_EQ(text, "12.50%");
    // Column 25 and row 2 are the first ones outside the grid of 25 columns and 2 rows.
    EXPECT_FALSE(eval.PlotReadout(25, 0, 0, FALSE, name, text));
    EXPECT_FALSE(eval.PlotReadout(0, 2, 0, FALSE, name, text));
}

TEST_F(InputEvaluationTest, VariableInputsCountTheUseOfEachIndicator)
{
    // The low 16 bits hold the indicator and further values sit above them. Both packed forms
    // therefore count as uses of 44, and the last one met gives the bar its identifier.
    const int packed44 = (2 << 24) | (10 << 16) | 44;
    const int lastPacked44 = (1 << 24) | (30 << 16) | 44;
    Nets({{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, {});
    e.optimizer->nets[0]->sequence = {3, 11, packed44};
    e.optimizer->nets[1]->sequence = {3, 11, 200};
    e.optimizer->nets[2]->sequence = {3, 11, (5 << 16) | 300};
    e.optimizer->nets[3]->sequence = {3, lastPacked44, 7};
    e.optimizer->optimizeIndicators = TRUE;
    e.optimizer->SetOrder({0, 1, 2, 3});
    ASSERT_EQ(eval.EvaluateBest(e.optimizer, kEvaluationEntries, closing, nullptr), eInputEvaluation::kDone);
    EXPECT_EQ(eval.m_nKind, 2);
    // 3 by all four, 11 by three, 44 by two, 7 by one; 200 and the base 300 are skipped.
    EXPECT_EQ(eval.m_BarIdentifiers, (std::vector<int>{3, 11, lastPacked44, 7}));
    EXPECT_EQ(eval.m_BarValues, (std::vector<float>{4, 3, 2, 1}));
    // The list shows the use as a percentage of the four networks, so three uses give 75.
    EXPECT_EQ(eval.m_ListValues, (std::vector<float>{100, 75, 50, 25}));
    EXPECT_EQ(eval.m_nListMode, kUseListMode);
    CString name, value;
    ASSERT_TRUE(eval.BarReadout(1, FALSE, name, value));
    EXPECT_EQ(std::string(name.GetString()), " " + Name(11));
    EXPECT_EQ(value, "75.00%");
    // The plot: one row per solution over the extra-data indicators, each row adding up to 1.
    ASSERT_EQ(eval.m_nMatrixColumns, 21);
    ASSERT_EQ(eval.m_nMatrixRows, 4);
    // The matrix is stored row by row with 21 columns, so 21 + k11 is in the second row and 63 +
    // k44, with 63 = 3 * 21, in the fourth. Indicators 3 and 7 need no extra data and have no
    // column, which leaves 44 with the whole of the fourth row.
    const int k11 = FindExtraDataIndicator(11), k44 = FindExtraDataIndicator(44);
    EXPECT_FLOAT_EQ(eval.m_Matrix[static_cast<size_t>(k11)], 0.5f); // solution 1: 11 and 44
    EXPECT_FLOAT_EQ(eval.m_Matrix[static_cast<size_t>(k44)], 0.5f);
    EXPECT_FLOAT_EQ(eval.m_Matrix[static_cast<size_t>(21 + k11)], 1.0f); // solution 2: 200 is skipped
    EXPECT_FLOAT_EQ(eval.m_Matrix[static_cast<size_t>(63 + k44)], 1.0f);
    CString text;
    // The name comes from the identifier that this row's network uses, including its packed
    // values.
    ASSERT_TRUE(eval.PlotReadout(k44, 3, 0.5, FALSE, name, text));
    EXPECT_EQ(std::string(name.GetString()),
              " Solution 4 - " +
                  std::string(ShortenForReadout(InputIndicatorName(lastPacked44, FALSE)).GetString()));
    EXPECT_EQ(text, "50.00%");
}

TEST_F(InputEvaluationTest, AnInputSetLargerThanTheIndicatorCountStaysInBounds)
{
    // The remainder runs through 0 to 116 and then through 0 to 32 again, so 150 inputs hold 117
    // different indicators.
    std::vector<int> sequence(150);
    for (int i = 0; i < 150; ++i)
        sequence[static_cast<size_t>(i)] = i % 117;
    Nets({std::vector<double>(150, 1.0), std::vector<double>(150, 1.0)}, sequence);
    // This network writes doubles, which take twice the room of the other's floats for the same
    // 150 inputs.
    e.optimizer->nets[1]->doublePrecision = true;
    e.optimizer->optimizeIndicators = TRUE;
    ASSERT_EQ(eval.EvaluateBest(e.optimizer, kEvaluationEntries, closing, nullptr), eInputEvaluation::kDone);
    EXPECT_EQ(eval.m_BarIdentifiers.size(), 117u);
    EXPECT_EQ(eval.m_BarValues.front(), 4.0f); // 0..32 appear twice in each network
    // With fixed inputs there is one entry per input, so repeated indicators are not merged and
    // all 150 remain.
    e.optimizer->optimizeIndicators = FALSE;
    ASSERT_EQ(eval.EvaluateBest(e.optimizer, kEvaluationEntries, closing, nullptr), eInputEvaluation::kDone);
    EXPECT_EQ(eval.m_ListValues.size(), 150u);
    ASSERT_EQ(eval.EvaluateSolution(e.optimizer, 1, kEvaluationEntries), eInputEvaluation::kDone);
    EXPECT_EQ(eval.m_BarValues.size(), 150u);
}

TEST_F(InputEvaluationTest, ClosingStopsABestEvaluationWithoutResults)
{
    Nets({{1, 2, 3}, {1, 2, 3}}, {5, 7, 9});
    // Set before the start, so both the fixed and the variable evaluation must notice it and leave
    // the list empty.
    closing = 1;
    for (BOOL variable : {FALSE, TRUE}) {
        e.optimizer->optimizeIndicators = variable;
        EXPECT_EQ(eval.EvaluateBest(e.optimizer, kEvaluationEntries, closing, nullptr),
                  eInputEvaluation::kStopped);
        EXPECT_TRUE(eval.m_ListValues.empty());
    }
}

} // namespace
