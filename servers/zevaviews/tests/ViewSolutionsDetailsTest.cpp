/*
 * Checks the solution details view, first through its plain rating and row functions and then as a
 * live window. The function tests start from one set of trained figures, change a few fields and
 * compare the score or text that comes back. The window tests share a fixture that puts optimiser
 * and input book doubles into the engines, send the view messages and commands, and read back its
 * lists, graph lines, pixels or program settings. Timers run on a test clock that a test moves
 * forward by hand. Whatever the view reads while opening has to be set on the doubles or the
 * program manager beforehand.
 */
#include "servers/zevaviews/ViewSolutionsDetails.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "foundation/programs/TViewRequest.h"
#include "interfaces/IGeneticNN.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/WinMessages.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Surface.h"
#include "platform/module/Profile.h"
#include "servers/viewtest/SolutionDoubles.h"
#include "servers/zevaviews/ZEVAViewsResource.h"
#include "servers/zevaviews/tests/ViewsServerFixture.h"
#include "uilib/MenuExt.h"
#include "uilib/testing/FakeQXControls.h"

namespace {

TSolutionFigures TrainedSolution()
{
    TSolutionFigures f;
    f.generations = 5;
    f.avgValueDif = 2.0;
    f.avgCorrelation = 0.5;
    f.avgEvalError = 0.01;
    f.entries = 60;
    f.trainCount = 40;
    f.survived = 3;
    f.inputNeurons = 20;
    f.inputSet = 2;
    f.hiddenNeurons = 7;
    f.valueDeviation = 2.0;
    f.correlation = 0.5;
    f.evalError = 0.01;
    return f;
}

} // namespace

TEST(SolutionRating, TheScoreNamesItsVerdictAndTheBarStopsAtFull)
{
    // The scores stand on both sides of each change of verdict, so a limit that moves by one point
    // fails: 49 is still Poor, 50 is already Marginal. 120 shows that the last verdict has no
    // upper limit at 100.
    const struct {
        int score;
        const char* text;
    } cases[] = {{0, "Poor"},       {49, "Poor"},      {50, "Marginal"},      {66, "Marginal"},
                 {67, "Average"},   {74, "Average"},   {75, "Above Average"}, {84, "Above Average"},
                 {85, "Excellent"}, {89, "Excellent"}, {90, "Superior"},      {120, "Superior"}};
    for (const auto& c : cases)
        EXPECT_STREQ(CViewSolutionsDetails::GetRatingText(c.score), c.text) << c.score;
    // Every ratio at its cap scores 120, shown as a full bar.
    TSolutionFigures best = TrainedSolution();
    best.valueDeviation = 0.5; // 4x better than the average, capped at 1.5
    // A higher correlation is better, so its ratio is own over average: 1.0 / 0.5 = 2, capped at
    // 1.5. Deviation and error are better when lower and divide the other way: 0.01 / 0.001 = 10,
    // capped as well.
    best.correlation = 1.0;
    best.evalError = 0.001;
    EXPECT_EQ(ComparisonScore(best), 120);
    const TComparisonCell cell = ComparisonToAverage(best);
    EXPECT_EQ(cell.text, "Superior");
    EXPECT_EQ(cell.position, 100);
    // Equal to the average: each ratio 1, (6 / 5 x 100) / 1.5 = 80.
    EXPECT_EQ(ComparisonScore(TrainedSolution()), 80);
    EXPECT_EQ(ComparisonToAverage(TrainedSolution()).text, "Above Average");
}

TEST(SolutionRating, TooFewGenerationsOrAnUntrainedSolutionHaveNoScore)
{
    // The figures are otherwise complete, so the single generation alone withholds the score. Two
    // generations are enough to get past that check, which lets the next case reach the one for
    // training.
    TSolutionFigures f = TrainedSolution();
    f.generations = 1;
    EXPECT_EQ(ComparisonToAverage(f).text, "Average Unavailable");
    EXPECT_EQ(ComparisonToAverage(f).position, 0);
    f.generations = 2;
    f.trainCount = 0;
    f.survived = 0;
    EXPECT_EQ(ComparisonToAverage(f).text, "Not Trained");
    // One training pass is enough to count as trained, even though the survived count is still 0
    // from the case above.
    f.trainCount = 1;
    EXPECT_NE(ComparisonToAverage(f).text, "Not Trained");
}

TEST(SolutionRating, ZeroDenominatorsGiveAFiniteScore)
{
    // A positive value over zero takes the cap instead of infinity, 0 / 0 gives 0 instead of NaN,
    // and a negative numerator gives 0 whatever the denominator is. Without this a NaN or infinity
    // would reach the conversion of the score to an integer.
    EXPECT_EQ(ComparisonRatio(2.0, 0.0), 1.5);
    EXPECT_EQ(ComparisonRatio(0.0, 0.0), 0.0);
    EXPECT_EQ(ComparisonRatio(-1.0, 0.0), 0.0);
    EXPECT_EQ(ComparisonRatio(-1.0, 2.0), 0.0);
    TSolutionFigures f = TrainedSolution();
    f.valueDeviation = 0; // r1 capped
    f.avgCorrelation = 0;
    f.correlation = 0; // r2 0/0
    f.evalError = 0;   // r3 capped
    // The ratios 1.5, 0 and 1.5 add up to 3, the same as three ratios of 1, so the expected score
    // is again 80: 6 / 5 x 100 = 120, and 120 / 1.5 = 80.
    EXPECT_EQ(ComparisonScore(f), static_cast<int>(std::trunc(std::trunc(6.0 / 5 * 100) / 1.5)));
    EXPECT_EQ(ComparisonToAverage(f).text, "Above Average");
}

TEST(SolutionRows, TheRowsFollowTheNetworkAndAMissingInputSetLeavesItsRows)
{
    TSolutionRows rows = SolutionRowTexts(TrainedSolution());
    // The input period comes from 20 input neurons over an input set of 2, which gives 10. The
    // texts are listed in row order, so they have to follow the row constants.
    const char* expected[kSolutionRowCount] = {"10", "36%", "2.000%", "50.00%", "3", "Above Average"};
    for (int row = 0; row < kSolutionRowCount; ++row) {
        EXPECT_TRUE(rows.set[row]) << row;
        EXPECT_EQ(rows.text[row], expected[row]) << row;
    }
    TSolutionFigures f = TrainedSolution();
    // A row whose set flag is false carries no new text, as opposed to a row that is set to an
    // empty string. Without an input set four rows are left alone, while the value difference does
    // not need it and is still set.
    f.inputSet = 0;
    rows = SolutionRowTexts(f);
    for (int row : {kRowInputPeriod, kRowComplexityLevel, kRowSurvivedGenerations, kRowComparison})
        EXPECT_FALSE(rows.set[row]) << row;
    EXPECT_TRUE(rows.set[kRowValueDifference]);
    f = TrainedSolution();
    f.inputNeurons = 0;
    rows = SolutionRowTexts(f);
    EXPECT_FALSE(rows.set[kRowComplexityLevel]);
    EXPECT_EQ(rows.text[kRowInputPeriod], "0");
    // With no entries the two percentages are empty strings rather than zeros, so the list does
    // not show a figure that was never measured.
    f.entries = 0;
    rows = SolutionRowTexts(f);
    EXPECT_EQ(rows.text[kRowCorrelationPercent], "");
    EXPECT_EQ(rows.text[kRowValueDifference], "");
    // Errors of zero or below count as not available. Positive ones are written with seven
    // decimals, the format that the error list tests below rely on.
    EXPECT_EQ(ErrorText(0), "na");
    EXPECT_EQ(ErrorText(-0.5), "na");
    EXPECT_EQ(ErrorText(0.0125), "0.0125000");
}

namespace {

class SolutionDetailsTest : public viewsserver::ViewsServerTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first because the lines below use the host objects it sets up.
        // The fake controls are registered before a test can open a view, since the view creates
        // its child controls while opening.
        ViewsServerTest::SetUp();
        QxRegisterFakeQXControls();
        SetRegistryKey("Quarvex Tech");
        optimizer = new viewtest::SolutionsOptimizer;
        // This reference belongs to the fixture, and the one added further down belongs to the
        // engines. With two references the raw pointer stays usable in TearDown after the engines
        // have let go of theirs.
        optimizer->AddRef();
        optimizer->population = 10;
        optimizer->generations = 4;
        book = new viewtest::InputBook;
        book->AddRef();
        book->entries = 60;
        // One close for each of the 60 entries; the two counts have to stay equal.
        book->inputCloses.assign(60, 10.0f);
        // Lets go of what the engines held before the two pointers are overwritten.
        h.engines.ReleaseAll();
        (h.engines.m_pGeneticNN = optimizer)->AddRef();
        (h.engines.m_pTickerbook = book)->AddRef();
        // Ten solutions with the first one selected, matching the optimiser's population. This is
        // why opening the view evaluates solution 0.
        h.progMngr.SetSolutionSelection(10, 0);
        QxSetTimerClockForTesting(&viewsserver::TimerClock);
    }
    void TearDown() override
    {
        QxSetModalHook({});
        // The view was given the addresses of the engines and the program manager, so it goes
        // first, then the engines' references, then the fixture's own, and the host last.
        view.reset();
        h.engines.ReleaseAll();
        optimizer->Release();
        book->Release();
        ViewsServerTest::TearDown();
    }
    CViewSolutionsDetails& Open(bool show = true)
    {
        view = CViewSolutionsDetails::MakeView({&h.parent, &h.viewArea, nullptr, &h.engines, &h.progMngr});
        // A fatal assertion is only allowed in a function that returns void, so this method, which
        // returns a reference, uses the non-fatal kind.
        EXPECT_NE(view, nullptr);
        if (show) Details().ShowViewWindow(SW_SHOW);
        PumpUntilIdle();
        return Details();
    }
    CViewSolutionsDetails& Details() { return static_cast<CViewSolutionsDetails&>(*view); }
    void Advance(ULONGLONG ms)
    {
        // Moving the clock fires nothing by itself; pumping the queue afterwards lets the timers
        // that are now due run.
        viewsserver::g_timerClockMs += ms;
        PumpUntilIdle();
    }
    LRESULT SendRecord(WPARAM kind, const stSolutionOutput& record)
    {
        // The record travels as a bare address. SendMessage returns only after the view has
        // handled it, so a caller can pass a temporary and local buffers.
        return Details().SendMessage(UM_SOLUTIONVALUES, kind, reinterpret_cast<LPARAM>(&record));
    }
    COLORREF ValuesPixel(int x, int y)
    {
        return QxWindowSurface(Details().GetValuesGraph().m_hWnd)->Pixel(x, y);
    }

    viewtest::SolutionsOptimizer* optimizer = nullptr;
    viewtest::InputBook* book = nullptr;
    std::unique_ptr<CViewsBase> view;
};

} // namespace

TEST_F(SolutionDetailsTest, OpeningRegistersTheViewAndFillsBothListsForTheShownSolution)
{
    // Set before opening, because the error list is filled from the net during Open.
    optimizer->nets[0]->trainCount = 77;
    ScopedMessageBoxRecorder boxes;
    CViewSolutionsDetails& v = Open();
    EXPECT_EQ(boxes.Count(), 0u);
    // Both lists own their headers, which draw in the view's colours.
    EXPECT_NE(v.GetSolutionList().GetHeaderCtrlExt(), nullptr);
    EXPECT_NE(v.GetErrorList().GetHeaderCtrlExt(), nullptr);
    EXPECT_EQ(optimizer->evaluations, std::vector<int>{0}) << "the shown solution is evaluated";
    EXPECT_EQ(h.progMngr.SendToSolutionViews(0, 0), 0);
    EXPECT_EQ(v.GetSolutionList().GetItemCount(), kSolutionRowCount);
    EXPECT_EQ(v.GetSolutionList().GetItemText(kRowInputPeriod, 1), "10");
    EXPECT_EQ(v.GetErrorList().GetItemText(kRowPassCount, 1), "77");
    EXPECT_EQ(v.GetErrorList().GetItemText(kRowPresentError, 1), "0.0125000");
    EXPECT_EQ(v.GetErrorList().GetItemText(kRowHighError, 1), "0.2500000");
    // The optimiser reaches the view through the program manager.
    EXPECT_EQ(h.progMngr.SendToSolutionViews(1, 0), 0);
    EXPECT_EQ(v.GetErrorList().GetItemText(kRowHighError, 1), "na");
    view.reset();
    // The view no longer exists here, so the program manager has to cope with a send that has no
    // window left to receive it.
    EXPECT_EQ(h.progMngr.SendToSolutionViews(1, 0), 0);
}

TEST_F(SolutionDetailsTest, AHostRequestPendsThenAsksForTheSolutionAndIsForgottenLater)
{
    CViewSolutionsDetails& v = Open();
    // Opening has already logged solution 0; clearing the log means that later entries come from
    // the request alone.
    optimizer->evaluations.clear();
    TViewRequest request;
    request.dwView = MAKELONG(2, 4);
    request.nValue2 = 4;
    v.SendMessage(UM_SHOWVIEWINFO, reinterpret_cast<WPARAM>(&request), 0);
    EXPECT_EQ(v.GetPendingSolution(), 4);
    EXPECT_TRUE(v.IsShowRequested());
    // The evaluation is delayed: nothing at 40 ms, done by 60 ms. Until then the request is only
    // remembered as pending.
    Advance(40);
    EXPECT_TRUE(optimizer->evaluations.empty());
    Advance(20);
    EXPECT_EQ(optimizer->evaluations, std::vector<int>{4});
    EXPECT_EQ(v.GetShownSolution(), 4);
    // While it is pending the lists take only that solution.
    optimizer->nets[2]->trainCount = 222;
    v.SendMessage(UM_SHOWSOLUTION, 2, 1);
    EXPECT_NE(v.GetErrorList().GetItemText(kRowPassCount, 1), "222");
    // The request outlives its evaluation. It still holds 1990 ms after that step and is dropped
    // by 2010 ms, after which the same message for solution 2 is accepted.
    Advance(1990);
    EXPECT_EQ(v.GetPendingSolution(), 4);
    Advance(20);
    EXPECT_EQ(v.GetPendingSolution(), -1);
    v.SendMessage(UM_SHOWSOLUTION, 2, 1);
    EXPECT_EQ(v.GetErrorList().GetItemText(kRowPassCount, 1), "222");
}

TEST_F(SolutionDetailsTest, ARequestForTheShownSolutionOrAnotherViewChangesNothing)
{
    CViewSolutionsDetails& v = Open();
    optimizer->evaluations.clear();
    TViewRequest shown;
    shown.dwView = MAKELONG(2, 4);
    shown.nValue2 = v.GetShownSolution();
    TViewRequest other;
    other.dwView = MAKELONG(2, 3);
    other.nValue2 = 6;
    // The first request names this view but the solution it already shows; the second names a new
    // solution but another view. Either mismatch alone is enough to be ignored.
    for (const TViewRequest* request : {&shown, &other}) {
        v.SendMessage(UM_SHOWVIEWINFO, reinterpret_cast<WPARAM>(request), 0);
        EXPECT_EQ(v.GetPendingSolution(), -1);
        EXPECT_FALSE(v.IsShowRequested());
    }
    // Well past both the short delay and the two seconds of the previous test, so a timer started
    // by mistake would have shown itself.
    Advance(3000);
    EXPECT_TRUE(optimizer->evaluations.empty());
}

TEST_F(SolutionDetailsTest, TheSpinSelectsTheSolutionForTheWholeProgram)
{
    CViewSolutionsDetails& v = Open();
    optimizer->evaluations.clear();
    h.portfolio.Clear();
    // The spin counts from 1 and solutions from 0, so position 6 selects solution 5. Moving the
    // position evaluates nothing; the notice does.
    v.GetSpin().SetPos(6);
    // Only this spin's own notice counts.
    v.SendMessage(UM_SPINDELTA, static_cast<WPARAM>(v.GetSpin().GetIdentifier() + 1), 1);
    EXPECT_TRUE(optimizer->evaluations.empty());
    v.SendMessage(UM_SPINDELTA, static_cast<WPARAM>(v.GetSpin().GetIdentifier()), 1);
    EXPECT_EQ(optimizer->evaluations, std::vector<int>{5});
    EXPECT_EQ(v.GetShownSolution(), 5);
    EXPECT_EQ(h.progMngr.GetSelectedSolution(), 5);
    // The evaluation and the selection can be checked at once, but the portfolio window's message
    // is waited for, as it may arrive later.
    ASSERT_TRUE(CRecordingWnd::WaitFor([&] { return !h.portfolio.Messages(UM_SOLUTIONSELECTED).empty(); }));
    EXPECT_EQ(h.portfolio.Messages(UM_SOLUTIONSELECTED)[0].wParam, 5u);
}

TEST_F(SolutionDetailsTest, TheOptimisersValuesFillTheErrorListAndTheLines)
{
    CViewSolutionsDetails& v = Open();
    // Kinds 0 and 1 carry the low and the high error directly in LPARAM instead of a record
    // address; the zero is shown as not available.
    v.SendMessage(UM_SOLUTIONVALUES, 0, 3);
    v.SendMessage(UM_SOLUTIONVALUES, 1, 0);
    EXPECT_EQ(v.GetErrorList().GetItemText(kRowLowError, 1), "3.0000000");
    EXPECT_EQ(v.GetErrorList().GetItemText(kRowHighError, 1), "na");
    std::vector<float> closes(20), outputs(20 + kFutureBars);
    for (int i = 0; i < 20; ++i)
        closes[i] = 100.0f + i;
    for (int i = 0; i < 20 + kFutureBars; ++i)
        outputs[i] = 200.0f + i;
    // Kind 2 carries 20 entries at offset 2. Value i of the predicted line is outputs[i + 2], so
    // value 47 takes the last output, 249, and the rest of the line is zero. The real line has no
    // closes for the future bars and is zero from value 20 on.
    SendRecord(2, stSolutionOutput{0, 20, 2, closes.data(), outputs.data()});
    TGraphLine<float>& real = v.GetRealLine();
    TGraphLine<float>& predicted = v.GetPredictedLine();
    ASSERT_EQ(real.m_nCount, 20 + kFutureBars);
    ASSERT_EQ(predicted.m_nCount, 20 + kFutureBars);
    EXPECT_EQ(real.m_pValues[19], 119.0f);
    EXPECT_EQ(real.m_pValues[20], 0.0f);
    EXPECT_EQ(predicted.m_pValues[0], 202.0f) << "the outputs from the offset on";
    EXPECT_EQ(predicted.m_pValues[47], 249.0f) << "the future bars too";
    EXPECT_EQ(predicted.m_pValues[48], 0.0f) << "no more than the outputs hold";
    // Kind 3 brings no buffers and shifts the line as it stands. The first value was 202, so a
    // further 5 gives 207, not 205; the last output moves from 47 to 42 and zeros fill in behind
    // it.
    SendRecord(3, stSolutionOutput{0, 0, 5, nullptr, nullptr});
    EXPECT_EQ(predicted.m_pValues[0], 207.0f);
    EXPECT_EQ(predicted.m_pValues[42], 249.0f);
    EXPECT_EQ(predicted.m_pValues[43], 0.0f);
    EXPECT_EQ(predicted.m_pValues[predicted.m_nCount - 1], 0.0f);
}

TEST_F(SolutionDetailsTest, ARecordWithAnOffsetBeyondItsEntriesCopiesNoOutputs)
{
    CViewSolutionsDetails& v = Open();
    std::vector<float> closes(8, 5.0f), outputs(8 + kFutureBars, 7.0f);
    // The limit is the number of entries, not the size of the output buffer: offset 8 still lies
    // inside the buffer but already copies nothing. The outputs are all 7, so a single copied
    // value would show. The closes are taken regardless of the offset.
    for (int offset : {8, 9, 200, -3}) {
        SendRecord(2, stSolutionOutput{0, 8, offset, closes.data(), outputs.data()});
        TGraphLine<float>& predicted = v.GetPredictedLine();
        for (int i = 0; i < predicted.m_nCount; ++i)
            ASSERT_EQ(predicted.m_pValues[i], 0.0f) << "offset " << offset << " value " << i;
        EXPECT_EQ(v.GetRealLine().m_pValues[7], 5.0f);
    }
    // A shift past the line empties it.
    SendRecord(2, stSolutionOutput{0, 8, 0, closes.data(), outputs.data()});
    SendRecord(3, stSolutionOutput{0, 0, 500, nullptr, nullptr});
    EXPECT_EQ(v.GetPredictedLine().m_pValues[0], 0.0f);
}

TEST_F(SolutionDetailsTest, TheDividerAndTheWalkForwardLineStandWhereThePeriodEnds)
{
    h.progMngr.SetUseWalkForwardResults(1);
    CViewSolutionsDetails& v = Open();
    std::vector<float> closes(60), outputs(60 + kFutureBars);
    for (int i = 0; i < 60; ++i)
        closes[i] = 50.0f + (i % 7);
    for (int i = 0; i < 60 + kFutureBars; ++i)
        outputs[i] = 51.0f + (i % 5);
    SendRecord(2, stSolutionOutput{0, 60, 0, closes.data(), outputs.data()});
    PumpUntilIdle();
    const CRect& plot = v.GetPlotRect();
    // The 60 entries fill 60 of 90 bars, the other 30 being future bars. In a plot 400 pixels wide
    // the divider falls at 266 and the walk-forward line a third to its left, 266 - 87.78, cut to
    // 178.
    const int divider = static_cast<int>(60.0 / 90 * plot.Width());
    EXPECT_EQ(v.GetDividerX(), divider);
    const int walk = static_cast<int>(divider - 0.33 * divider);
    EXPECT_EQ(v.GetWalkForwardX(), walk);
    // Above the plot the two lines stand alone on the background.
    EXPECT_EQ(ValuesPixel(divider, 1), kDividerColor);
    EXPECT_EQ(ValuesPixel(walk, 1), kWalkForwardColor);
    EXPECT_NE(ValuesPixel(walk + 3, 1), kWalkForwardColor);
    // Without Walk Forward only the divider is drawn.
    v.SendMessage(WM_COMMAND, ID_SOLUTION_WALK_FORWARD, 0);
    EXPECT_EQ(h.progMngr.m_bUseWalkForwardResults, 0);
    // Sending the record again and pumping gets the graph redrawn, so the pixels below reflect the
    // new setting.
    SendRecord(2, stSolutionOutput{0, 60, 0, closes.data(), outputs.data()});
    PumpUntilIdle();
    EXPECT_EQ(ValuesPixel(divider, 1), kDividerColor);
    EXPECT_NE(ValuesPixel(walk, 1), kWalkForwardColor);
}

TEST_F(SolutionDetailsTest, TrainingProgressRaisesALowMaximumUnlessTheRangeIsFixed)
{
    h.progMngr.SetEGFixedRange(0);
    CViewSolutionsDetails& v = Open();
    CGraphCtrl& graph = v.GetErrorGraph();
    graph.ResetErrorLines(nullptr); // three lines of 10 x the range
    // Puts the three maxima at a known 300, between the two scaled error maxima used below, so
    // that one is raised and the other kept.
    for (int key = 0; key < 3; ++key)
        graph.GetLine(graph.FindLine(key))->maximum = 300;
    viewtest::SolutionNet& net = *optimizer->nets[0];
    net.testErrorMax = 0.5f;  // 300 < 500: raised to 550
    net.evalErrorMax = 0.25f; // 300 >= 250: kept
    net.testError = 0.1f;
    net.evalError = 0.2f;
    net.evalErrorMin = 0.05f;
    // Errors are drawn in thousandths, so 0.1 becomes 100. A maximum below the scaled error
    // maximum is replaced by that figure plus a tenth: 500 becomes 550, and later 400 becomes 440.
    v.SendMessage(UM_SOLUTIONPROGRESS, 0, 0);
    EXPECT_EQ(graph.GetLine(0)->maximum, 550);
    EXPECT_EQ(graph.GetLine(1)->maximum, 300);
    EXPECT_EQ(graph.GetLine(2)->maximum, 300);
    EXPECT_EQ(graph.GetLine(0)->value, 100);
    EXPECT_EQ(graph.GetLine(1)->value, 200);
    EXPECT_EQ(graph.GetLine(2)->value, 50);
    net.evalErrorMax = 0.4f;
    v.SendMessage(UM_SOLUTIONPROGRESS, 0, 0);
    EXPECT_EQ(graph.GetLine(1)->maximum, 440);
    EXPECT_EQ(graph.GetLine(2)->maximum, 440) << "the low error follows the evaluation error";
    // A fixed range keeps every maximum at 10 x the range.
    h.progMngr.SetEGRange(7);
    v.SendMessage(WM_COMMAND, ID_ERROR_GRAPH_FIXED_RANGE, 0);
    EXPECT_EQ(h.progMngr.m_bEGFixedRange, 1);
    // Scaled, this is 5000, far above 70, so an automatic raise would be plain to see if the fixed
    // range did not hold.
    net.testErrorMax = 5.0f;
    v.SendMessage(UM_SOLUTIONPROGRESS, 0, 0);
    for (int slot = 0; slot < 3; ++slot)
        EXPECT_EQ(graph.GetLine(slot)->maximum, 70) << slot;
    // Toggled off, the maxima stay until new errors exceed them.
    v.SendMessage(WM_COMMAND, ID_ERROR_GRAPH_FIXED_RANGE, 0);
    // No progress message has been sent since the toggle, so nothing has recalculated the maxima
    // yet.
    EXPECT_EQ(graph.GetLine(1)->maximum, 70);
}

TEST_F(SolutionDetailsTest, TheGraphMenusShowAndToggleTheProgramSettings)
{
    // A mix of on and off settings, so that a menu with all items checked or none would fail, and
    // each toggle below has a known start.
    h.progMngr.SetEGHLine(1);
    h.progMngr.SetEGVLine(0);
    h.progMngr.SetNoUpdates(0);
    h.progMngr.SetShowCurrentNet(1);
    h.progMngr.SetUseWalkForwardResults(0);
    CViewSolutionsDetails& v = Open();
    // The check marks the view puts on the menu a graph hands it, by that graph's cookie.
    auto openMenu = [&](CWnd& graph, std::initializer_list<UINT> ids) {
        const bool errors = graph.m_hWnd == v.GetErrorGraph().m_hWnd;
        stMenuExtStyle style;
        CMenuExt menu(&style, FALSE);
        EXPECT_TRUE(menu.LoadMenu(errors ? IDR_ERROR_GRAPH_MENU : IDR_VALUES_GRAPH_MENU));
        const LPARAM cookie = errors ? static_cast<LPARAM>(v.GetErrorGraph().m_nMenuCookie)
                                     : static_cast<LPARAM>(v.GetValuesGraph().m_nMenuCookie);
        // The view changes the menu it is handed, and SendMessage waits for it, so the check marks
        // can be read straight after this call.
        v.SendMessage(UM_PREPAREPOPUPMENU, reinterpret_cast<WPARAM>(&menu), cookie);
        std::vector<std::pair<UINT, bool>> checks;
        for (UINT id : ids)
            checks.push_back({id, (menu.GetSubMenu(0)->GetMenuState(id, MF_BYCOMMAND) & MF_CHECKED) != 0});
        return checks;
    };
    using Checks = std::vector<std::pair<UINT, bool>>;
    // The expected lists stand in an extra pair of parentheses because the macro would otherwise
    // split its arguments at the commas inside the braces.
    EXPECT_EQ(openMenu(v.GetErrorGraph(), {ID_ERROR_GRAPH_HORZ_LINES, ID_ERROR_GRAPH_VERT_LINES,
                                           ID_ERROR_GRAPH_FIXED_RANGE, ID_ERROR_GRAPH_NO_UPDATES}),
              (Checks{{ID_ERROR_GRAPH_HORZ_LINES, true},
                      {ID_ERROR_GRAPH_VERT_LINES, false},
                      {ID_ERROR_GRAPH_FIXED_RANGE, false},
                      {ID_ERROR_GRAPH_NO_UPDATES, false}}));
    EXPECT_EQ(openMenu(v.GetValuesGraph(), {ID_SOLUTION_CURRENT_NET, ID_SOLUTION_WALK_FORWARD}),
              (Checks{{ID_SOLUTION_CURRENT_NET, true}, {ID_SOLUTION_WALK_FORWARD, false}}));
    // The fixed range is left out of the toggles, and therefore also out of the second check of
    // this menu.
    for (UINT id : {ID_ERROR_GRAPH_HORZ_LINES, ID_ERROR_GRAPH_VERT_LINES, ID_ERROR_GRAPH_NO_UPDATES,
                    ID_SOLUTION_CURRENT_NET, ID_SOLUTION_WALK_FORWARD})
        v.SendMessage(WM_COMMAND, id, 0);
    EXPECT_EQ(h.progMngr.m_bEGHLine, 0);
    EXPECT_EQ(h.progMngr.m_bEGVLine, 1);
    EXPECT_EQ(h.progMngr.m_bNoUpdates, 1);
    EXPECT_EQ(h.progMngr.m_bShowCurrentNet, 0);
    EXPECT_EQ(h.progMngr.m_bUseWalkForwardResults, 1);
    EXPECT_EQ(openMenu(v.GetErrorGraph(),
                       {ID_ERROR_GRAPH_HORZ_LINES, ID_ERROR_GRAPH_VERT_LINES, ID_ERROR_GRAPH_NO_UPDATES}),
              (Checks{{ID_ERROR_GRAPH_HORZ_LINES, false},
                      {ID_ERROR_GRAPH_VERT_LINES, true},
                      {ID_ERROR_GRAPH_NO_UPDATES, true}}));
    EXPECT_EQ(openMenu(v.GetValuesGraph(), {ID_SOLUTION_CURRENT_NET, ID_SOLUTION_WALK_FORWARD}),
              (Checks{{ID_SOLUTION_CURRENT_NET, false}, {ID_SOLUTION_WALK_FORWARD, true}}));
    // Stored as program settings.
    EXPECT_EQ(h.progMngr.GetRegistry().ReadSettingDWORD("Settings", "EGVLine", 0), 1u);
}

TEST_F(SolutionDetailsTest, TheManagerOpensTheCurrentSolutionsView)
{
    // Set before the manager creates the view, so that this count can only reach the list through
    // the opening itself.
    optimizer->nets[0]->trainCount = 31;
    Manager& manager = MakeManager();
    manager.AddViews(1);
    manager.HandleTreeViewChanged(viewsserver::View(2, 4));
    // The cast gives null if the slot is empty or holds another kind of view, and the fatal check
    // stops the test before the pointer is used.
    auto* details = dynamic_cast<CViewSolutionsDetails*>(manager.GetView(kSlotSolutionDetails));
    ASSERT_NE(details, nullptr);
    EXPECT_TRUE(details->IsWindowVisible());
    EXPECT_EQ(details->GetErrorList().GetItemText(kRowPassCount, 1), "31");
    EXPECT_EQ(details->GetSolutionList().GetItemText(kRowSurvivedGenerations, 1), "3");
}
