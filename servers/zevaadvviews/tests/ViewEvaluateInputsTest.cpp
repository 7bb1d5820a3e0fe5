/*
 * Checks how the input evaluation view shows the inputs' shares as a list, as bars or as a plot,
 * for one solution or for the best ones. The fixture supplies networks with fixed analyses,
 * freezes the timer clock and replaces message boxes. While no worker runs, a single evaluation is
 * finished when the triggering call returns, so tests read it at once; the best-solutions
 * evaluation runs on a worker and needs Settle. Tests act through clicks, spin messages and mouse
 * moves and read back list texts, read-outs and counters.
 */
#include "servers/zevaadvviews/ViewEvaluateInputs.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "interfaces/_DQXRadio.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/Messages.h"
#include "platform/core/Sync.h"
#include "platform/core/WinMessages.h"
#include "platform/module/Profile.h"
#include "servers/viewtest/ViewHarness.h"
#include "servers/zevaadvviews/ZEVAAdvViewsResource.h"
#include "servers/zevaadvviews/tests/InputEvaluationFixture.h"
#include "uilib/testing/FakeQXControls.h"

namespace {

// Gives the same tick count at every call, so no interval passes and no timer comes due by itself.
ULONGLONG FrozenClock()
{
    return 1000;
}

// Expected names come from the lookup itself, so the tests fix which indicator appears where and
// not its wording.
std::string Name(int id)
{
    return InputIndicatorName(id, FALSE).GetString();
}

class ViewEvaluateInputsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(h.ready);
        // Timers fire only when a test sends them.
        QxSetTimerClockForTesting(&FrozenClock);
        QxRegisterFakeQXControls();
        SetRegistryKey("Quarvex Tech");
        h.progMngr.SetSolutionSelection(10, 0);
        // Four networks of three inputs, with shares that add up to 1 in each. They share the
        // sequence 5, 7, 9, which the view reads from its end: input 1 is indicator 9 and input 3
        // is indicator 5.
        Nets({{0.2, 0.5, 0.3}, {0.3, 0.2, 0.5}, {0.4, 0.4, 0.2}, {0.6, 0.2, 0.2}}, {5, 7, 9});
        previousHook = SetMessageBoxHook([this](const MessageBoxCall&) { return ++boxes, IDOK; });
    }
    void TearDown() override
    {
        view.reset();
        SetMessageBoxHook(previousHook);
        QxSetTimerClockForTesting(nullptr);
        PumpUntilIdle();
    }
    // MakeNets has to come first, as the loop fills the networks it created. bestCount then takes
    // in the whole set.
    void Nets(const std::vector<std::vector<double>>& analyses, const std::vector<int>& sequence)
    {
        e.optimizer->MakeNets(static_cast<int>(analyses.size()), sequence);
        for (size_t i = 0; i < analyses.size(); ++i)
            e.optimizer->nets[i]->analysis = analyses[i];
        e.optimizer->bestCount = static_cast<int>(analyses.size());
    }
    CViewEvaluateInputs& Open()
    {
        view = std::make_unique<CViewEvaluateInputs>();
        EXPECT_TRUE(
            view->CreateView(TAdvViewArgs{&h.parent, nullptr, &h.viewArea, &e.container, &h.progMngr}));
        view->ShowViewWindow(SW_SHOW);
        PumpUntilIdle();
        return *view;
    }
    void Settle()
    {
        view->WaitForWorker();
        PumpUntilIdle();
    }
    void Click(UINT id)
    {
        CWnd* radio = view->GetDlgItem(static_cast<int>(id));
        ASSERT_NE(radio, nullptr);
        // The property is set before the button release is sent, so it already reads TRUE while
        // the click is handled.
        radio->SetProperty(DISPID_QXRADIO_Check, VT_BOOL, TRUE);
        ::SendMessage(radio->m_hWnd, WM_LBUTTONUP, 0, 0);
        PumpUntilIdle();
    }
    void ClickHeading(int column)
    {
        NMLISTVIEW notice{};
        notice.iSubItem = column;
        view->SendMessage(UM_LISTCOLUMNCLICK, static_cast<WPARAM>(view->GetList().GetListId()),
                          reinterpret_cast<LPARAM>(&notice));
    }
    std::vector<std::string> Column(int column)
    {
        std::vector<std::string> texts;
        for (int row = 0; row < view->GetList().GetItemCount(); ++row)
            texts.push_back(view->GetList().GetItemText(row, column).GetString());
        return texts;
    }
    // The mouse over bar i of n.
    void HoverBar(int i, int n)
    {
        CHistogramWnd& bars = view->GetBars();
        CRect client;
        bars.GetClientRect(&client);
        // Aims at the middle of the bar: with a plot 300 wide and a border of 5, bar 1 of 3 gives
        // 5 + 300 * 1.5 / 3 = 155.
        const double width = client.Width() - 2 * bars.m_nBorder;
        const int x = bars.m_nBorder + static_cast<int>(width * (i + 0.5) / n);
        bars.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(x, client.Height() / 2));
    }
    void StartBest()
    {
        Click(IDC_EVALINPUTS_BEST);
        Settle();
    }
    bool Visible(CWnd& w) { return (w.GetStyle() & WS_VISIBLE) != 0; }

    viewtest::ViewHarness h;
    inputeval::EvalEngines e;
    std::unique_ptr<CViewEvaluateInputs> view;
    MessageBoxHook previousHook;
    int boxes = 0;
};

TEST_F(ViewEvaluateInputsTest, OpensWithTheCurrentSolutionsListAndBars)
{
    CViewEvaluateInputs& v = Open();
    EXPECT_EQ(Column(1), (std::vector<std::string>{"20.000%  ", "50.000%  ", "30.000%  "}));
    EXPECT_EQ(Column(0), (std::vector<std::string>{"  Input 1", "  Input 2", "  Input 3"}));
    EXPECT_EQ(Column(2), (std::vector<std::string>{"  " + Name(9), "  " + Name(7), "  " + Name(5)}));
    EXPECT_EQ(e.optimizer->nets[0]->masks.Items(), (std::vector<int>{kEvaluationEntries}));
    // The first bar, of 50 %, is the tallest: blue near the top of the plot.
    CHistogramWnd& bars = v.GetBars();
    CRect client;
    bars.GetClientRect(&client);
    // A sixth of the plot width is the middle of the first of three bars. The second sample lies
    // two bars further right, on the lowest one, which ends below a quarter of the height from the
    // top.
    const int x = bars.m_nBorder + (client.Width() - 2 * bars.m_nBorder) / 6;
    EXPECT_EQ(bars.m_MemDC.GetPixel(x, client.Height() / 4), kInputBarColor);
    EXPECT_NE(bars.m_MemDC.GetPixel(x + (client.Width() - 10) * 2 / 3, client.Height() / 4), kInputBarColor);
    EXPECT_EQ(boxes, 0);
}

TEST_F(ViewEvaluateInputsTest, HistogramAndPlotButtonsChooseTheDisplay)
{
    CViewEvaluateInputs& v = Open();
    Click(IDC_EVALINPUTS_HISTOGRAM_RADIO);
    EXPECT_EQ(v.GetDisplayType(), kInputBarsDisplay);
    EXPECT_TRUE(Visible(v.GetBars()));
    EXPECT_FALSE(Visible(v.GetList()));
    // Clicking the button of the display already shown goes back to the list and clears the
    // button.
    Click(IDC_EVALINPUTS_HISTOGRAM_RADIO);
    EXPECT_EQ(v.GetDisplayType(), kInputListDisplay);
    EXPECT_TRUE(Visible(v.GetList()));
    EXPECT_FALSE(v.IsRadioChecked(IDC_EVALINPUTS_HISTOGRAM_RADIO));
    // Without a best-solutions evaluation the plot has nothing to show: "2D Plot" is greyed, and
    // with "Single" checked the bars stand in for it.
    EXPECT_FALSE(v.GetDlgItem(IDC_EVALINPUTS_PLOT_RADIO)->IsWindowEnabled());
    StartBest();
    EXPECT_TRUE(v.GetDlgItem(IDC_EVALINPUTS_PLOT_RADIO)->IsWindowEnabled());
    // Sets the property without sending the click, and touches one radio, so Best and Single both
    // have to be set.
    const auto check = [&v](UINT id, BOOL on) {
        v.GetDlgItem(static_cast<int>(id))->SetProperty(DISPID_QXRADIO_Check, VT_BOOL, on);
    };
    check(IDC_EVALINPUTS_BEST, FALSE);
    check(IDC_EVALINPUTS_SINGLE, TRUE);
    Click(IDC_EVALINPUTS_PLOT_RADIO);
    EXPECT_EQ(v.GetDisplayType(), kInputBarsDisplay);
    check(IDC_EVALINPUTS_BEST, TRUE);
    check(IDC_EVALINPUTS_SINGLE, FALSE);
    Click(IDC_EVALINPUTS_PLOT_RADIO);
    EXPECT_EQ(v.GetDisplayType(), kInputPlotDisplay);
    EXPECT_TRUE(Visible(v.GetPlot()));
}

TEST_F(ViewEvaluateInputsTest, HeadingClicksFlipTheSortAndARefillKeepsIt)
{
    CViewEvaluateInputs& v = Open();
    const std::vector<std::string> descending = {"50.000%  ", "30.000%  ", "20.000%  "};
    const std::vector<std::string> ascending = {"20.000%  ", "30.000%  ", "50.000%  "};
    ClickHeading(1);
    EXPECT_EQ(Column(1), descending);
    ClickHeading(1);
    EXPECT_EQ(Column(1), ascending);
    ClickHeading(1);
    EXPECT_EQ(Column(1), descending);
    // Solution 1 holds 30, 20 and 50 percent in that order. Getting 50, 30, 20 shows that the
    // refilled rows were sorted again.
    v.EvaluateSolutionInputs(1, TRUE);
    EXPECT_EQ(Column(1), descending);
    // The direction is shared: a click on the names reverses the last sort.
    ClickHeading(2);
    EXPECT_EQ(Column(2), (std::vector<std::string>{"  " + Name(5), "  " + Name(7), "  " + Name(9)}));
}

TEST_F(ViewEvaluateInputsTest, HoveringABarNamesItsIndicatorAndShare)
{
    // Read from its end, the sequence pairs 20 % with 9, 50 % with 47 and 30 % with 5. The bars
    // are ordered by share, so bar 0 is indicator 47 and bar 1 is indicator 5.
    e.optimizer->nets[0]->sequence = {5, 47, 9};
    CViewEvaluateInputs& v = Open();
    Click(IDC_EVALINPUTS_HISTOGRAM_RADIO);
    HoverBar(1, 3);
    EXPECT_EQ(std::string(v.GetNameReadout().GetString()), " " + Name(5));
    EXPECT_EQ(v.GetValueReadout(), "30.00%");
    // The read-out shortens the moving average convergence; the list keeps the full name.
    HoverBar(0, 3);
    EXPECT_EQ(v.GetNameReadout(), " MA Convergence Divergence");
    EXPECT_EQ(v.GetValueReadout(), "50.00%");
    EXPECT_EQ(Column(2)[1], "  Moving Average Convergence Divergence");
}

TEST_F(ViewEvaluateInputsTest, VariableInputsShowTheShareOfSolutionsUsingAnIndicator)
{
    e.optimizer->optimizeIndicators = TRUE;
    // Indicator 3 is used by 4 of 4 solutions, 11 by 3 of 4 and 7 by 1 of 4, which gives 100, 75
    // and 25 percent.
    e.optimizer->nets[0]->sequence = {3, 11};
    e.optimizer->nets[1]->sequence = {3, 11};
    e.optimizer->nets[2]->sequence = {3, 11};
    e.optimizer->nets[3]->sequence = {3, 7};
    e.optimizer->SetOrder({0, 1, 2, 3});
    CViewEvaluateInputs& v = Open();
    StartBest();
    EXPECT_EQ(Column(1), (std::vector<std::string>{"100.000%  ", "75.000%  ", "25.000%  "}));
    EXPECT_EQ(Column(0)[0], "  na");
    Click(IDC_EVALINPUTS_HISTOGRAM_RADIO);
    HoverBar(1, 3);
    EXPECT_EQ(std::string(v.GetNameReadout().GetString()), " " + Name(11));
    EXPECT_EQ(v.GetValueReadout(), "75.00%");
}

TEST_F(ViewEvaluateInputsTest, PlotHoverAfterOneInputSetNamesTheInputFromTheNetwork)
{
    std::vector<int> sequence(25);
    for (int i = 0; i < 25; ++i)
        sequence[static_cast<size_t>(i)] = 60 + i;
    Nets({std::vector<double>(25, 1.0), std::vector<double>(25, 2.0)}, sequence);
    e.optimizer->SetOrder({1, 0});
    CViewEvaluateInputs& v = Open();
    StartBest();
    Click(IDC_EVALINPUTS_PLOT_RADIO);
    ASSERT_EQ(v.GetDisplayType(), kInputPlotDisplay);
    // The right edge is exclusive in a RECT, so right - 1 is the last column inside. The hit is
    // network index 1, whose analysis of 2.0 reads as 200.00%, and the last input, which takes
    // sequence[0] = 60.
    const RECT plot = v.GetPlot().m_rcPlot;
    v.GetPlot().SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(plot.right - 1, plot.top + 1));
    EXPECT_EQ(std::string(v.GetNameReadout().GetString()), " Solution 2 - " + Name(60));
    // The plot holds the analyses as they came, unnormalised.
    EXPECT_EQ(v.GetValueReadout(), "200.00%");
}

TEST_F(ViewEvaluateInputsTest, AnUntrainedSolutionSaysSoInTheReadoutAndTheList)
{
    e.optimizer->nets[2]->trainCount = 0;
    CViewEvaluateInputs& v = Open();
    // Position 3 is solution index 2, the untrained one. The manager's selection still moves to
    // it.
    v.GetSpin().SetPos(3);
    v.SendMessage(UM_SPINDELTA, static_cast<WPARAM>(v.GetSpin().GetIdentifier()), 0);
    EXPECT_EQ(v.GetNameReadout(), "Solution is Not Trained!");
    EXPECT_EQ(v.GetList().GetItemCount(), 0);
    EXPECT_EQ(v.GetList().GetEmptyText(), "Solution is Not Trained!");
    EXPECT_EQ(h.progMngr.GetSelectedSolution(), 2);
}

TEST_F(ViewEvaluateInputsTest, AFileWithoutDataClearsTheListAtTheThirdRetry)
{
    e.optimizer->generations = 3;
    CViewEvaluateInputs& v = Open();
    ASSERT_EQ(v.GetList().GetItemCount(), 3);
    // With no entries the view stays busy and keeps the old rows for two timer ticks; the third
    // one gives up, empties the list and ends the busy state.
    e.book->entries = 0;
    v.SendMessage(UM_FILEINITIALIZED, 0, 0);
    EXPECT_TRUE(v.IsBusy());
    for (int tick = 1; tick <= 2; ++tick) {
        v.SendMessage(WM_TIMER, kEvaluateInputsRetryTimer, 0);
        EXPECT_EQ(v.GetList().GetItemCount(), 3) << tick;
    }
    v.SendMessage(WM_TIMER, kEvaluateInputsRetryTimer, 0);
    EXPECT_EQ(v.GetList().GetItemCount(), 0);
    EXPECT_FALSE(v.IsBusy());
}

TEST_F(ViewEvaluateInputsTest, ASpinChangeWhileTheWorkerRunsIsCarriedOutOnceAfterIt)
{
    CViewEvaluateInputs& v = Open();
    // Manual reset: once set it stays set, so a later wait passes at once.
    CEvent release(FALSE, TRUE);
    std::atomic<bool> held{false}, first{true};
    // Installed after Open, whose own evaluation would otherwise be held on this thread with
    // nobody to release it. The exchange lets just the first analysis block.
    e.optimizer->nets[0]->onAnalysis = [&] {
        if (!first.exchange(false)) return;
        held = true;
        WaitForSingleObject(release.m_hObject, INFINITE);
    };
    e.optimizer->SetOrder({0, 1, 2, 3});
    // StartBest would not do: its Settle waits for the worker that is being held.
    Click(IDC_EVALINPUTS_BEST);
    // The worker's progress reaches this thread as sent messages while it waits.
    ASSERT_TRUE(WaitServingSentMessages([&] { return held.load(); }, 1, 10000));
    const int singles = v.GetSingleEvaluations();
    for (int position : {3, 4}) {
        v.GetSpin().SetPos(position);
        v.SendMessage(UM_SPINDELTA, static_cast<WPARAM>(v.GetSpin().GetIdentifier()), 0);
    }
    EXPECT_EQ(v.GetSingleEvaluations(), singles);
    release.SetEvent();
    Settle();
    // Two spin changes were made but one evaluation follows, for the last position: 4, which is
    // solution 3.
    EXPECT_EQ(v.GetSingleEvaluations(), singles + 1);
    EXPECT_EQ(v.GetCurrentSolution(), 3);
    EXPECT_EQ(v.GetEvaluation().m_nKind, 0);
    EXPECT_EQ(Column(1), (std::vector<std::string>{"60.000%  ", "20.000%  ", "20.000%  "}));
}

TEST_F(ViewEvaluateInputsTest, AHostRequestEvaluatesTheNamedSolutionOrTheBestOnes)
{
    CViewEvaluateInputs& v = Open();
    const auto request = [&v](int network) {
        TViewRequest r;
        r.dwView = 0x40003;
        // A number of zero or more names the solution by index; -1 asks for the best solutions.
        r.nValue2 = network;
        v.ShowViewInfo(r);
        v.WaitForWorker();
        PumpUntilIdle();
    };
    const int singles = v.GetSingleEvaluations();
    request(0); // the solution shown already
    EXPECT_EQ(v.GetSingleEvaluations(), singles);
    request(2);
    EXPECT_EQ(v.GetSingleEvaluations(), singles + 1);
    EXPECT_EQ(v.GetCurrentSolution(), 2);
    EXPECT_EQ(h.progMngr.GetSelectedSolution(), 2);
    EXPECT_TRUE(v.IsRadioChecked(IDC_EVALINPUTS_SINGLE));
    request(-1);
    EXPECT_EQ(v.GetBestEvaluations(), 1);
    EXPECT_TRUE(v.IsRadioChecked(IDC_EVALINPUTS_BEST));
    // The best solutions of one input set are shown already.
    request(-1);
    EXPECT_EQ(v.GetBestEvaluations(), 1);
}

} // namespace
