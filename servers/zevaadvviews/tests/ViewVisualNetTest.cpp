/*
 * Drives CViewVisualNet through window messages and checks what it shows, draws, prints and posts.
 * The fixture gives each test six small networks and a hook that records message boxes. Open makes
 * the view on its own, while MakeManager makes the manager that creates views as they are
 * selected. Drawing runs on a worker, so a test changes a network or sends a message, calls
 * Settle, and then reads counters, captions or received requests. The last two tests take the view
 * from the manager and follow a request, or a failure, through it.
 */
#include "servers/zevaadvviews/ViewVisualNet.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "foundation/programs/TViewRequest.h"
#include "foundation/system/tests/RecordingWnd.h"
#include "foundation/time/TimeEx.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/Messages.h"
#include "platform/core/WinMessages.h"
#include "platform/gui/CommonDialogs.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/tests/OffscreenApplication.h"
#include "platform/module/Profile.h"
#include "servers/viewtest/ViewHarness.h"
#include "servers/zevaadvviews/ViewEvaluateInputs.h"
#include "servers/zevaadvviews/ZEVAAdvViewsImp.h"
#include "servers/zevaadvviews/ZEVAAdvViewsResource.h"
#include "servers/zevaadvviews/tests/InputEvaluationFixture.h"
#include "uilib/testing/FakeQXControls.h"

namespace {

class ViewVisualNetTest : public ::testing::Test {
protected:
    // The stored ratio is reset first because selecting a ratio makes the view write it to the
    // profile, and the sizes test leaves 1 there. A failed ASSERT here keeps the test body from
    // running.
    void SetUp() override
    {
        ASSERT_TRUE(h.ready);
        QxRegisterFakeQXControls();
        SetRegistryKey("Quarvex Tech");
        WriteProfileInt("Settings", "VNRatio", 0);
        h.progMngr.SetSolutionSelection(10, 0);
        e.optimizer->MakeNets(6, {5, 7, 9});
        // Three inputs, two hidden neurons and one output need 3 x 2 = 6 weights in the first
        // layer and 2 x 1 = 2 in the second. The analysis holds one share per input, adding up to
        // 1.
        for (inputeval::EvalNet* net : e.optimizer->nets) {
            net->inputs = 3, net->hidden = 2, net->outputs = 1;
            net->layer1 = {1, 0.5f, -1, 0.2f, 0.7f, -0.6f};
            net->layer2 = {1, -1};
            net->analysis = {0.2, 0.5, 0.3};
        }
        e.optimizer->bestCount = 6;
        // Answers IDOK at once, so no box waits for a user, and keeps the text so that a test can
        // ask for no boxes or for an exact list.
        previousHook = SetMessageBoxHook([this](const MessageBoxCall& call) {
            boxes.emplace_back(call.text.GetString());
            return IDOK;
        });
    }
    // The worker has to be idle before the view it draws for is deleted. The hook is put back
    // after both objects are gone, so boxes raised while they close still land in boxes, and the
    // last pump empties the queue while h is alive.
    void TearDown() override
    {
        if (view) view->GetDrawing().WaitForWorker();
        view.reset();
        imp.reset();
        SetMessageBoxHook(previousHook);
        PumpUntilIdle();
    }
    // The view has no manager unless a test passes one to receive its posted requests. The
    // reference stays good until TearDown or another Open, and the first drawing is finished on
    // return.
    CViewVisualNet& Open(CWnd* manager = nullptr)
    {
        view = std::make_unique<CViewVisualNet>();
        EXPECT_TRUE(
            view->CreateView(TAdvViewArgs{&h.parent, manager, &h.viewArea, &e.container, &h.progMngr}));
        view->ShowViewWindow(SW_SHOW);
        Settle();
        return *view;
    }
    // Waits for the worker first and pumps second, so that messages posted during the drawing are
    // handled before the test looks at the result.
    void Settle()
    {
        view->GetDrawing().WaitForWorker();
        PumpUntilIdle();
    }
    // SetCurSel raises no CBN_SELCHANGE, so the notification a user's choice would cause is sent
    // by hand.
    void SelectRatio(int index)
    {
        view->GetRatio().SetCurSel(index);
        view->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_VISUALNET_RATIO, CBN_SELCHANGE),
                          reinterpret_cast<LPARAM>(view->GetRatio().m_hWnd));
        Settle();
    }
    // The text of one of the view's numbers.
    std::string Shown(int id)
    {
        CWnd* control = view->GetDlgItem(id);
        // A missing control gives a text that equals no number, so the comparison fails with a
        // readable reason.
        if (!control) return "(no control)";
        BSTR text = nullptr;
        // The returned BSTR belongs to the caller: it is copied and then freed, and a null one
        // reads as empty text.
        control->GetProperty(DISPID_CAPTION, VT_BSTR, &text);
        const std::string out = text ? text : "";
        SysFreeString(text);
        return out;
    }
    CZEVAAdvViewsImp& MakeManager()
    {
        imp = std::make_unique<CZEVAAdvViewsImp>();
        EXPECT_TRUE(
            imp->Initialize(&h.parent, &h.tree, &h.viewArea, &h.message, nullptr, &h.progMngr, &e.container));
        imp->AddViews();
        return *imp;
    }

    viewtest::ViewHarness h;
    inputeval::EvalEngines e;
    std::unique_ptr<CViewVisualNet> view;
    std::unique_ptr<CZEVAAdvViewsImp> imp;
    MessageBoxHook previousHook;
    std::vector<std::string> boxes;
};

// SetUp selected solution 0. A count of exactly 1 means that creating the view and then showing it
// cause a single drawing.
TEST_F(ViewVisualNetTest, OpensWithTheCurrentSolutionsSizesAndDrawing)
{
    CViewVisualNet& v = Open();
    EXPECT_EQ(v.GetSolution(), 0);
    EXPECT_EQ(v.GetDrawing().GetDrawings(), 1);
    EXPECT_EQ(v.GetDrawing().GetInputs(), 3);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ViewVisualNetTest, TheRatioStretchesTheDrawingBehindAScrollBar)
{
    CViewVisualNet& v = Open();
    // The pairs fit 1 + index / 2: index 8 gives 5.0 and index 1 gives 1.5. Index 0 comes last, so
    // a scroll bar that was there has to disappear again.
    const struct {
        int index;
        double scale;
        bool scrolls;
    } cases[] = {{8, 5.0, true}, {1, 1.5, true}, {0, 1.0, false}};
    for (const auto& c : cases) {
        SelectRatio(c.index);
        EXPECT_EQ(v.GetDrawing().m_dHScale, c.scale) << c.index;
        EXPECT_EQ((v.GetDrawing().GetStyle() & WS_HSCROLL) != 0, c.scrolls) << c.index;
        // The default of -1 matches no index, so a ratio that was not stored fails the check.
        EXPECT_EQ(static_cast<int>(GetProfileInt("Settings", "VNRatio", -1)), c.index);
    }
    EXPECT_EQ(VisualNetScale(0), 1.0);
    EXPECT_EQ(VisualNetScale(8), 5.0);
}

TEST_F(ViewVisualNetTest, TheShownSolutionsNoticeChangesNothingAndTheSpinSelectsTheSolution)
{
    CViewVisualNet& v = Open();
    const int loads = v.GetCountLoads();
    v.SendMessage(UM_SOLUTIONSELECTED, 0, 0);
    Settle();
    EXPECT_EQ(v.GetCountLoads(), loads);
    EXPECT_EQ(v.GetDrawing().GetDrawings(), 1);
    v.SendMessage(UM_SOLUTIONSELECTED, 3, 0);
    Settle();
    EXPECT_EQ(v.GetSolution(), 3);
    EXPECT_EQ(v.GetDrawing().GetDrawnSolution(), 3);
    // The spin counts from 1 and solutions from 0: solution 3 shows as 4, and position 6 selects
    // solution 5.
    EXPECT_EQ(v.GetSpin().GetPos(), 4.0);
    v.GetSpin().SetPos(6);
    v.SendMessage(UM_SPINDELTA, static_cast<WPARAM>(v.GetSpin().GetIdentifier()), 0);
    Settle();
    EXPECT_EQ(h.progMngr.GetSelectedSolution(), 5);
    EXPECT_EQ(v.GetDrawing().GetDrawnSolution(), 5);
}

TEST_F(ViewVisualNetTest, TheSizesShownAreThoseOfTheNetworkDrawn)
{
    // Training puts a network of another shape in the shown solution's place; whatever makes the
    // view draw it again, the numbers above the drawing follow.
    CViewVisualNet& v = Open();
    const struct {
        const char* road;
        std::function<void()> redraw;
    } roads[] = {
        {"resized", [&] { v.OnViewAreaResized(8, 6, 0); }},
        {"shown again",
         [&] {
             v.ShowViewWindow(SW_HIDE);
             v.ShowViewWindow(SW_SHOW);
         }},
        {"another width ratio", [&] { SelectRatio(1); }},
        {"significant weights switched",
         [&] { v.SendMessage(WM_COMMAND, ID_VISUALNET_SIGNIFICANT_ONLY, 0); }},
    };
    // Each pass gives the four sizes different values, so two numbers shown in each other's place
    // are noticed. The first pass has 5 inputs, 3 hidden, 2 outputs and input set 4, with 15 and 6
    // weights.
    int shape = 0;
    for (const auto& road : roads) {
        ++shape;
        inputeval::EvalNet& net = *e.optimizer->nets[0];
        net.inputs = 4 + shape, net.hidden = 2 + shape, net.outputs = 1 + shape, net.inputSet = 3 + shape;
        net.layer1.assign(static_cast<size_t>(net.inputs * net.hidden), 0.5f);
        net.layer2.assign(static_cast<size_t>(net.hidden * net.outputs), -0.5f);
        // The network is rewritten in place, which is possible because Open and each pass end with
        // the worker idle. The count taken here proves that the road itself caused a drawing.
        const int drawings = v.GetDrawing().GetDrawings();
        road.redraw();
        Settle();
        ASSERT_GT(v.GetDrawing().GetDrawings(), drawings) << road.road;
        CVisualNetWnd& drawn = v.GetDrawing();
        ASSERT_EQ(drawn.GetOutputs(), net.outputs) << road.road;
        EXPECT_EQ(Shown(IDC_VISUALNET_INPUTS), std::to_string(drawn.GetInputs())) << road.road;
        EXPECT_EQ(Shown(IDC_VISUALNET_HIDDEN), std::to_string(drawn.GetHidden())) << road.road;
        EXPECT_EQ(Shown(IDC_VISUALNET_OUTPUTS), std::to_string(drawn.GetOutputs())) << road.road;
        EXPECT_EQ(Shown(IDC_VISUALNET_INPUT_SIZE), std::to_string(drawn.GetInputSet())) << road.road;
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ViewVisualNetTest, ThePrintedTitleNamesTheSolutionAndTheLastDate)
{
    CViewVisualNet& v = Open();
    v.SendMessage(UM_SOLUTIONSELECTED, 4, 0);
    Settle();
    LONGLONG last = 0;
    e.book->get_LastDate(&last);
    const CString date = FormatDate(CTime(last), 0);
    const std::string title = v.PrintTitle().GetString();
    EXPECT_NE(title.find(std::string(": Solution 5  ") + date.GetString()), std::string::npos) << title;
    bool printed = false;
    // Printing goes to a device context of 1000 x 1400 whatever printer is named, and the modal
    // hook fills in the dialog and presses OK. Both settings outlive the test's scope, so they are
    // put back below.
    auto previous = CGraphicsWnd::SetPrintTarget(
        {[](const CString&) { return QxCreatePrinterDC("", 1000, 1400); }, [](HDC dc) { DeleteDC(dc); }});
    QxSetModalHook([](HWND d) {
        SendMessage(d, CDM_SETCONTROLTEXT, QXPD_PRINTERNAME, reinterpret_cast<LPARAM>("Desk"));
        SendMessage(d, WM_COMMAND, IDOK, 0);
    });
    {
        qxtest::TextRecorder recorder;
        v.PrintView();
        // One recorded text has to equal the title as a whole; a title split over several outputs
        // would not count.
        for (const auto& r : recorder.Records())
            printed = printed || std::string(r.text.GetString()) == title;
    }
    QxSetModalHook({});
    CGraphicsWnd::SetPrintTarget(previous);
    Settle();
    EXPECT_TRUE(printed);
}

TEST_F(ViewVisualNetTest, TheEvaluateCommandsPostARequestForTheEvaluateInputsView)
{
    std::vector<TViewRequest> requests;
    CRecordingWnd manager;
    manager.SetHandler([&](UINT message, WPARAM wParam, LPARAM) -> LRESULT {
        if (message == UM_SHOWVIEWREQUEST) {
            // The request travels as a raw pointer in wParam and the receiver owns it, so it is
            // copied into the list and freed here.
            std::unique_ptr<TViewRequest> request(reinterpret_cast<TViewRequest*>(wParam));
            requests.push_back(*request);
        }
        return 0;
    });
    CViewVisualNet& v = Open(&manager);
    v.SendMessage(UM_SOLUTIONSELECTED, 2, 0);
    v.SendMessage(WM_COMMAND, ID_VISUALNET_EVALUATE_THIS, 0);
    v.SendMessage(WM_COMMAND, ID_VISUALNET_EVALUATE_BEST, 0);
    Settle();
    ASSERT_EQ(requests.size(), 2u);
    for (const TViewRequest& r : requests) {
        // 0x40003 is MAKELONG(3, 4), group 3 and index 4. The network is in nValue2: 2 for the
        // shown solution, -1 for the best ones.
        EXPECT_EQ(r.dwView, 0x40003u);
        EXPECT_TRUE(r.Text.IsEmpty());
        EXPECT_EQ(r.nValue1, -1);
    }
    EXPECT_EQ(requests[0].nValue2, 2);
    EXPECT_EQ(requests[1].nValue2, -1);
}

TEST_F(ViewVisualNetTest, ThroughTheHostTheEvaluateInputsViewEvaluatesTheRequestedNetworks)
{
    CZEVAAdvViewsImp& m = MakeManager();
    h.mainView.onViewRequest = [&m](const TViewRequest& request) {
        m.SelectView(request.dwView, TRUE);
        m.ShowViewInfo(&request);
    };
    m.SelectView(MAKELONG(3, 3), TRUE);
    auto* net = dynamic_cast<CViewVisualNet*>(m.GetView(kAdvSlotVisualNet));
    ASSERT_NE(net, nullptr);
    // No other network has a share of 0.6, so the 60.000% in the first row shows that network 2
    // was evaluated.
    e.optimizer->nets[2]->analysis = {0.6, 0.3, 0.1};
    net->SendMessage(UM_SOLUTIONSELECTED, 2, 0);
    net->SendMessage(WM_COMMAND, ID_VISUALNET_EVALUATE_THIS, 0);
    PumpUntilIdle();
    auto* eval = dynamic_cast<CViewEvaluateInputs*>(m.GetView(kAdvSlotEvaluateInputs));
    ASSERT_NE(eval, nullptr);
    EXPECT_EQ(eval->GetCurrentSolution(), 2);
    EXPECT_EQ(eval->GetEvaluation().m_nKind, 0);
    EXPECT_EQ(eval->GetList().GetItemText(0, 1), "60.000%  ");
    // Each selection drops the other docked view: the visual net is made again.
    m.SelectView(MAKELONG(3, 3), TRUE);
    net = dynamic_cast<CViewVisualNet*>(m.GetView(kAdvSlotVisualNet));
    ASSERT_NE(net, nullptr);
    net->SendMessage(WM_COMMAND, ID_VISUALNET_EVALUATE_BEST, 0);
    PumpUntilIdle();
    eval = dynamic_cast<CViewEvaluateInputs*>(m.GetView(kAdvSlotEvaluateInputs));
    ASSERT_NE(eval, nullptr);
    // The best networks are evaluated on a worker, so its end and the messages it leaves are
    // awaited before reading the counts.
    eval->WaitForWorker();
    PumpUntilIdle();
    EXPECT_EQ(eval->GetBestEvaluations(), 1);
    EXPECT_EQ(eval->GetEvaluation().m_nKind, 1);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ViewVisualNetTest, ANetworkThatCannotBeHadTakesTheItemOut)
{
    CZEVAAdvViewsImp& m = MakeManager();
    ASSERT_NE(m.GetItem(kAdvSlotVisualNet), nullptr);
    // Set after the manager is made, because the item must exist before the failed selection can
    // remove it. Comparing the whole list also proves that a single box appeared.
    e.optimizer->missing = true;
    m.SelectView(MAKELONG(3, 3), TRUE);
    EXPECT_EQ(m.GetView(kAdvSlotVisualNet), nullptr);
    EXPECT_EQ(m.GetItem(kAdvSlotVisualNet), nullptr);
    EXPECT_EQ(boxes, (std::vector<std::string>{"Error Acquiring Interface Ptr"}));
}

} // namespace
