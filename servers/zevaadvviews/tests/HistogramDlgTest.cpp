/*
 * Tests the histogram views built on CHistogramDlg against a fake optimiser and ticker book. A
 * test sets the optimiser's periods and, where it matters, bestCount, opens a view through Open,
 * and checks bins, readouts, recalculation, print titles or window placement. The last test goes
 * through CZEVAAdvViewsImp instead and selects the views by ID. Messages are pumped after a view
 * opens, so that queued work is done before the checks.
 */
#include "servers/zevaadvviews/HistogramDlg.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/core/MessageBoxHook.h"
#include "platform/core/Messages.h"
#include "platform/core/StockDispIds.h"
#include "platform/core/WinMessages.h"
#include "platform/gui/TextOutHook.h"
#include "platform/module/Profile.h"
#include "servers/viewtest/ViewHarness.h"
#include "servers/zevaadvviews/ZEVAAdvViewsImp.h"
#include "servers/zevaadvviews/ZEVAAdvViewsModule.h"
#include "servers/zevaadvviews/tests/PredictionGraphFixture.h"
#include "uilib/testing/FakeQXControls.h"

namespace {

class HistogramDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(h.ready);
        QxRegisterFakeQXControls();
        SetRegistryKey("Quarvex Tech");
        e.book->MakeDaily(200);
        // The index 3 counts from zero; the print title shows it as Solution 4.
        h.progMngr.SetSolutionSelection(10, 3);
    }
    void TearDown() override
    {
        view.reset();
        PumpUntilIdle();
    }
    // The fixture owns one view at a time. A further Open creates the new view first and then
    // destroys the old one, which ends any reference returned earlier. A floating view needs
    // MakeFloating before CreateView and gets no parent.
    template <class View> View& Open(BOOL docked = TRUE)
    {
        auto made = std::make_unique<View>();
        if (!docked) made->MakeFloating();
        EXPECT_TRUE(made->CreateView(
            TAdvViewArgs{docked ? &h.parent : nullptr, nullptr, &h.viewArea, &e.container, &h.progMngr}));
        View& v = *made;
        view = std::move(made);
        PumpUntilIdle();
        return v;
    }
    // The BSTR belongs to the caller, so it is copied and then freed. A null text reads as an
    // empty caption.
    static CString Caption(CWnd& control)
    {
        BSTR text = nullptr;
        control.GetProperty(DISPID_CAPTION, VT_BSTR, &text);
        CString out(text ? text : "");
        SysFreeString(text);
        return out;
    }
    // Hovers the middle of bin `bin` of `bins`.
    void Hover(CHistogramDlg& v, int bin, int bins)
    {
        CHistogramWnd& histogram = v.GetHistogram();
        CRect client;
        histogram.GetClientRect(&client);
        const int left = histogram.m_nBorder, width = client.Width() - 2 * histogram.m_nBorder;
        // The bins share the width between the two borders. With a width of 600 and 6 bins, the
        // middle of bin 2 lies 2.5 * 600 / 6 = 250 to the right of the left border.
        const int x = left + static_cast<int>((bin + 0.5) * width / bins);
        histogram.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(x, client.Height() / 2));
    }

    viewtest::ViewHarness h;
    predgraph::Engines e;
    // Declared after the harness and the engines, so it is destroyed before the objects it was
    // created with, even without the reset in TearDown.
    std::unique_ptr<CHistogramDlg> view;
};

TEST_F(HistogramDlgTest, InputPeriodsGetOneBinPerValueAndTheHoveredBinsShare)
{
    e.optimizer->bestCount = 4;
    // The values run from 5 to 10, which takes 10 - 5 + 1 = 6 bins. Both 5s fall into bin 0, the 7
    // into bin 2 and the 10 into bin 5; values that do not occur keep an empty bin.
    e.optimizer->periods = {5, 5, 7, 10};
    CHistogramDlg& v = Open<CViewInputPeriodHistogram>();
    CHistogramWnd& histogram = v.GetHistogram();
    EXPECT_EQ(histogram.m_nBins, 6);
    ASSERT_NE(histogram.m_pBinCounts, nullptr);
    const DWORD expected[6] = {2, 0, 1, 0, 0, 1};
    for (int bin = 0; bin < 6; ++bin)
        EXPECT_EQ(histogram.m_pBinCounts[bin], expected[bin]) << bin;
    // Bin 2 stands for 5 + 2 = 7 and holds one of the four values, hence 25 percent.
    Hover(v, 2, 6);
    EXPECT_EQ(Caption(v.GetBinReadout()), "7");
    EXPECT_EQ(Caption(v.GetPercentReadout()), "25.0000%");
}

TEST_F(HistogramDlgTest, EqualEpochsGiveOneFullBin)
{
    e.optimizer->bestCount = 5;
    // With no spread there is 200 - 200 + 1 = 1 bin, which holds all five values.
    e.optimizer->periods.assign(5, 200);
    CHistogramDlg& v = Open<CViewEpochsHistogram>();
    EXPECT_EQ(v.GetHistogram().m_nBins, 1);
    Hover(v, 0, 1);
    EXPECT_EQ(Caption(v.GetBinReadout()), "200");
    EXPECT_EQ(Caption(v.GetPercentReadout()), "100.0000%");
}

TEST_F(HistogramDlgTest, NoBestSolutionLeavesTheHistogramEmptyAndAListLongerThanAskedStaysInBounds)
{
    e.optimizer->bestCount = 0;
    e.optimizer->periods = {1, 2, 3};
    CHistogramDlg& v = Open<CViewPredictionPeriodHistogram>();
    EXPECT_EQ(v.GetHistogram().m_nCount, 0);
    // Without a best solution the optimiser must not even be asked for its list.
    EXPECT_EQ(e.optimizer->listCalls, 0);
    e.optimizer->bestCount = 2;
    // The list is now far longer than the two best solutions reported, and the count has to follow
    // the latter.
    e.optimizer->periods.assign(100, 9);
    v.Calculate();
    EXPECT_EQ(v.GetHistogram().m_nCount, 2);
}

TEST_F(HistogramDlgTest, AnotherOptimizersGenerationRecalculatesNothing)
{
    e.optimizer->periods = {3, 4, 5, 6, 7};
    CHistogramDlg& v = Open<CViewInputPeriodHistogram>();
    const int calculations = v.GetCalculations();
    // The message carries the optimiser's ID. A foreign ID must leave the counter alone, while the
    // view's own adds exactly one calculation.
    v.SendMessage(UM_GENERATIONDONE, static_cast<WPARAM>(e.optimizer->id + 1), 0);
    EXPECT_EQ(v.GetCalculations(), calculations);
    v.SendMessage(UM_GENERATIONDONE, static_cast<WPARAM>(e.optimizer->id), 0);
    EXPECT_EQ(v.GetCalculations(), calculations + 1);
}

TEST_F(HistogramDlgTest, PrintTitlesNameTheLastDateAndForTheRangesTheSolution)
{
    e.optimizer->periods = {3, 4, 5, 6, 7};
    const CString date = FormatDate(CTime(e.book->dates.back()), 0);
    {
        // The block limits this reference, because the next Open destroys the view behind it.
        CHistogramDlg& v = Open<CViewInputPeriodHistogram>();
        v.SetWindowText("IBM's Input Period Histogram");
        EXPECT_EQ(v.PrintTitle(), "IBM's Input Period Histogram  " + date);
    }
    CHistogramDlg& v = Open<CViewEpochsHistogram>();
    v.SetWindowText("IBM's Epoch Histogram");
    EXPECT_EQ(v.PrintTitle(), "IBM's Epoch Histogram: Solution 4  " + date);
}

TEST_F(HistogramDlgTest, TheEpochsViewStoresItsPlacementWhereThePredictionRangeViewFindsIt)
{
    e.optimizer->periods = {3, 4, 5, 6, 7};
    {
        CHistogramDlg& v = Open<CViewEpochsHistogram>(FALSE);
        v.SetWindowPos(nullptr, 123, 77, 520, 380, SWP_NOZORDER);
        // The placement has to be stored by the time the window is destroyed, since the next view
        // reads it when it opens.
        v.DestroyWindow();
    }
    CHistogramDlg& range = Open<CViewPredictionPeriodHistogram>(FALSE);
    CRect placed;
    range.GetWindowRect(&placed);
    // The second view is of another class, yet must open at the first one's position. The size is
    // not compared.
    EXPECT_EQ(placed.TopLeft(), CPoint(123, 77));
}

TEST_F(HistogramDlgTest, TheManagerOpensTheThreeHistogramsDockedAndFloating)
{
    e.optimizer->periods = {3, 4, 5, 6, 7};
    e.optimizer->batchTraining = TRUE;
    for (BOOL docked : {TRUE, FALSE})
        for (const auto& [slot, index] :
             {std::pair{kAdvSlotInputPeriod, 5}, std::pair{kAdvSlotPredictionRange, 6},
              std::pair{kAdvSlotEpochsRange, 7}}) {
            // Each of the six combinations gets a manager of its own, so no view is left over from
            // the one before.
            CZEVAAdvViewsImp imp;
            ASSERT_TRUE(imp.Initialize(&h.parent, &h.tree, &h.viewArea, &h.message, nullptr, &h.progMngr,
                                       &e.container));
            imp.AddViews();
            imp.SelectView(AdvViewId(3, static_cast<WORD>(index)), docked);
            auto* histogram = dynamic_cast<CHistogramDlg*>(imp.GetView(slot));
            ASSERT_NE(histogram, nullptr) << index << " " << docked;
            EXPECT_EQ(histogram->IsDocked(), docked);
            PumpUntilIdle();
            EXPECT_EQ(histogram->GetHistogram().m_nCount, 5);
            // The windows are destroyed and their messages handled while the manager still exists.
            imp.DestroyWindow();
            PumpUntilIdle();
        }
}

} // namespace
