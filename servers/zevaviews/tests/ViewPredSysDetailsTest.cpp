/*
 * Covers the view with the optimiser's details. The functions that turn figures into row texts are
 * tested on their own, then a live view is fed progress messages. Its rows are refilled when a
 * generation is reported done under the id of its own optimiser, while the progress bars follow
 * separate range and position messages. The history chart belongs to the fixture and is lent to
 * the view, so its lines and their shown state can be watched across two views.
 */
#include "servers/zevaviews/ViewPredSysDetails.h"

#include <gtest/gtest.h>

#include "foundation/time/TimeEx.h"
#include "graphs/ChartCtrl.h"
#include "platform/core/WinMessages.h"
#include "platform/module/Profile.h"
#include "servers/zevaviews/ZEVAViewsResource.h"
#include "servers/zevaviews/tests/ViewsServerFixture.h"
#include "uilib/testing/FakeQXControls.h"

TEST(PredSysDetailsRows, ValuesConvergenceAndProgress)
{
    // Precision differs by row: 2.345 reads 2.35 and 0.0123456 reads 0.01235, but the complexity
    // 0.456 is cut to 45%. Correlation and complexity are fractions, the value difference is
    // already a percentage. The training time gets no text from this function.
    TOptimizerFigures figures;
    figures.generations = 12;
    figures.survived = 2.345;
    figures.evalError = 0.0123456;
    figures.valueDif = 1.5;
    figures.correlation = 0.8123;
    figures.complexity = 0.456;
    const struct {
        int row;
        const char* text;
    } rows[] = {{kRowGeneration, "12"},   {kRowSurvived, "2.35"},      {kRowEvalError, "0.01235"},
                {kRowValueDif, "1.500%"}, {kRowCorrelation, "81.23%"}, {kRowComplexity, "45%"},
                {kRowTrainTime, ""}};
    for (const auto& r : rows)
        EXPECT_EQ(DetailsRowValue(r.row, figures), r.text) << DetailsRowName(r.row);
    // A complexity of -1 marks figures without an evaluated population; it turns the neighbouring
    // rows to na too, while the generation stays.
    figures.complexity = -1;
    for (int row = kRowEvalError; row <= kRowComplexity; ++row)
        EXPECT_EQ(DetailsRowValue(row, figures), "na") << "no evaluated population, row " << row;
    EXPECT_EQ(DetailsRowValue(kRowGeneration, figures), "12");

    // The picture changes at 67 and at 75, so both sides of each limit are tried.
    const struct {
        int progress, image;
    } balls[] = {{0, 1}, {66, 1}, {67, 2}, {74, 2}, {75, 3}, {100, 3}};
    for (const auto& b : balls)
        EXPECT_EQ(ConvergenceImage(b.progress), b.image) << b.progress;

    // Equal ends leave no range to divide by, so they give 0. Otherwise the result is the share of
    // the range: (15 - 10) / (20 - 10) is 50 percent, and 3 of 9 is cut to 33.
    EXPECT_EQ(GenerationPercent(5, OrderedRange(4, 4)), 0) << "equal ends";
    const TRange<int> reversed = OrderedRange(20, 10);
    EXPECT_EQ(reversed.m_Min, 10);
    EXPECT_EQ(reversed.m_Max, 20);
    EXPECT_EQ(GenerationPercent(15, reversed), 50);
    EXPECT_EQ(GenerationPercent(3, OrderedRange(0, 9)), 33) << "truncated";

    EXPECT_STREQ(ProgressPhaseName(1), "Updating Solution's   ");
    EXPECT_STREQ(ProgressPhaseName(2), "Evaluating Solution's   ");
    EXPECT_STREQ(ProgressPhaseName(0), "Generation's Progress   ");
    EXPECT_STREQ(ProgressPhaseName(7), "Generation's Progress   ");
}

namespace {

class PredSysDetailsTest : public viewsserver::ViewsServerTest {
protected:
    void SetUp() override
    {
        ViewsServerTest::SetUp();
        QxRegisterFakeQXControls();
        SetRegistryKey("Quarvex Tech");
        h.Fill("btg");
    }
    void TearDown() override
    {
        view.reset();
        ViewsServerTest::TearDown();
    }
    CViewPredSysDetails& Open()
    {
        view = CViewPredSysDetails::MakeView({&h.parent, &h.viewArea, &chart, &h.engines, &h.progMngr});
        EXPECT_NE(view, nullptr);
        return Details();
    }
    CViewPredSysDetails& Details() { return static_cast<CViewPredSysDetails&>(*view); }
    void Click(UINT id)
    {
        CWnd* box = Details().GetDlgItem(id);
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_NE(box, nullptr);
        box->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
        box->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    }

    // Declared before view and thus destroyed after it; the view uses this object as its chart.
    CChartCtrl chart;
    std::unique_ptr<CViewsBase> view;
};

} // namespace

TEST_F(PredSysDetailsTest, TheRowsFollowTheOptimiser)
{
    CViewPredSysDetails& v = Open();
    CListCtrlExt& list = v.GetList();
    ASSERT_EQ(list.GetItemCount(), kDetailsRowCount);
    EXPECT_EQ(list.GetTopIndex(), 0);
    EXPECT_EQ(list.GetItemText(kRowGeneration, 1), "3");
    EXPECT_EQ(list.GetItemText(kRowPasses, 1), "120");
    EXPECT_EQ(list.GetItemText(kRowTrainTime, 1), FormatTimeSpan(h.genetic->trainTime, 5, 0, ":"));
    EXPECT_EQ(list.GetItemText(kRowCorrelation, 1), "80.00%");
    // Opening the view asks for the confidence calculation exactly once.
    EXPECT_EQ(h.genetic->confidenceCalculations, 1);

    // The ends may come in either order: 20 and 10 become 10 to 20, and 15 is then halfway.
    v.SendMessage(UM_PROGRESSRANGE, 20, 10);
    EXPECT_EQ(v.GetProgressRange().m_Min, 10);
    v.SendMessage(UM_GENERATIONPROGRESS, 15, 0);
    EXPECT_EQ(v.GetProgress(kRowProgress), 50);
    v.SendMessage(UM_PROGRESSRANGE, 4, 4);
    v.SendMessage(UM_GENERATIONPROGRESS, 9, 0);
    EXPECT_EQ(v.GetProgress(kRowProgress), 0);
    v.SendMessage(UM_PROGRESSDISPLAY, 2, 0);
    EXPECT_EQ(list.GetItemText(kRowProgress, 0), "Evaluating Solution's   ");
    v.SendMessage(UM_CONFIDENCELEVEL, 0, 87);
    EXPECT_EQ(v.GetProgress(kRowConfidence), 87);

    h.genetic->complexity = -1;
    // The fake changes first; the row must show 4 once the message with its optimiser's id has
    // arrived.
    h.genetic->generations = 4;
    v.SendMessage(UM_GENERATIONDONE, static_cast<WPARAM>(h.genetic->id), 0);
    EXPECT_EQ(list.GetItemText(kRowGeneration, 1), "4");
    EXPECT_EQ(list.GetItemText(kRowEvalError, 1), "na");
    h.genetic->generations = 9;
    v.SendMessage(UM_GENERATIONDONE, static_cast<WPARAM>(h.genetic->id + 1), 0);
    EXPECT_EQ(list.GetItemText(kRowGeneration, 1), "4") << "another optimiser's generation";
}

TEST_F(PredSysDetailsTest, TheTrainingTimeRefreshesOnTheTimerOnlyWhileTraining)
{
    CViewPredSysDetails& v = Open();
    CListCtrlExt& list = v.GetList();
    const CString before = list.GetItemText(kRowTrainTime, 1);
    // The time changes before the first tick, so the old text proves that a tick without training
    // is ignored.
    h.genetic->trainTime = CTimeSpan(5 * 3600);
    v.SendMessage(WM_TIMER, kTrainTimeTimerId, 0);
    EXPECT_EQ(list.GetItemText(kRowTrainTime, 1), before);
    h.genetic->isTraining = TRUE;
    v.SendMessage(WM_TIMER, kTrainTimeTimerId, 0);
    EXPECT_EQ(list.GetItemText(kRowTrainTime, 1), FormatTimeSpan(CTimeSpan(5 * 3600), 5, 0, ":"));
}

TEST_F(PredSysDetailsTest, AHiddenHistoryLineStaysHiddenAfterTheViewIsMadeAgain)
{
    CViewPredSysDetails& v = Open();
    ASSERT_EQ(chart.m_nLineCount, kHistoryLines) << "the chart's lines are made once";
    EXPECT_EQ(v.GetChart(), &chart);
    EXPECT_TRUE(chart.GetSafeHwnd() != nullptr) << "the template's chart window is the program's object";
    // The box's state changes, then it tells the view.
    v.GetDlgItem(IDC_DETAILS_SHOW_VALUEDIF)->SetProperty(1, VT_BOOL, FALSE);
    Click(IDC_DETAILS_SHOW_VALUEDIF);
    EXPECT_EQ(chart.m_Shown[1], 0);
    // The default of 1 would come back if nothing were stored, so 0 proves the write.
    EXPECT_EQ(GetProfileInt("ViewPredSysDetails", "ShowValueDif", 1), 0u);
    view->DestroyWindow();
    view.reset();
    EXPECT_FALSE(chart.GetSafeHwnd()) << "the chart object gave its window back";
    EXPECT_EQ(chart.m_nLineCount, kHistoryLines) << "its lines stay";

    Open();
    EXPECT_EQ(chart.m_nLineCount, kHistoryLines) << "not made again";
    // The size has to be right before the elements below are read.
    ASSERT_EQ(chart.m_Shown.size(), static_cast<size_t>(kHistoryLines));
    EXPECT_EQ(chart.m_Shown[1], 0);
    EXPECT_NE(chart.m_Shown[0], 0);
}
