// The main view's training commands over scripted engines: when each command is enabled, how the
// toggles and the training buttons look, the prediction-system reset, and the progress messages.
#include "app/core/ZEVAView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "app/core/MainFrame.h"
#include "app/core/MainFrameResource.h"
#include "app/core/MainViewHandle.h"
#include "app/core/ZEVAApp.h"
#include "app/core/ZEVACommands.h"
#include "app/core/ZEVADoc.h"
#include "app/core/tests/TrainingEngineFakes.h"
#include "app/core/tests/ViewServerFakes.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "graphs/ChartCtrl.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/Messages.h"
#include "platform/core/WinMessages.h"
#include "platform/core/tests/ComTestSupport.h"
#include "platform/gui/SystemMetrics.h"
#include "platform/gui/tests/OffscreenApplication.h"
#include "platform/module/ModuleState.h"
#include "uilib/MenuExt.h"

namespace {

// An item asked for its state: keeps what its update handler said.
class RecordingCmdUI : public CCmdUI {
public:
    // Taking the id as the menu or tool bar would give it lets DoUpdate route to the handler of
    // exactly this command.
    explicit RecordingCmdUI(UINT id) { m_nID = id; }
    void Enable(BOOL on) override
    {
        // Any non-zero value becomes 1, so that callers can turn the state into the digit '0' or
        // '1'.
        enabled = on ? 1 : 0;
        CCmdUI::Enable(on);
    }
    // The text is kept and not handed to the base class, so a new text found later in the menu
    // bar's own items was not written there through this call.
    void SetText(LPCSTR text) override { this->text = text; }
    // -1 means that no handler called Enable. In the command table it becomes '/', the character
    // before '0', and so matches no expected digit.
    int enabled = -1;
    std::string text;
};

// A window of the broker's table that keeps the training messages it hears.
class Listener : public CWnd {
public:
    // Each message is only noted here and still goes to the base class, so listening does not
    // change how it is handled.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == UM_GENERATIONDONE || message == UM_SOLUTIONSRESET ||
            message == UM_TRAININGSTATECHANGED)
            heard.push_back({message, wParam, lParam});
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<TDeferredMessage> heard;
};

// Compared character by character with the box shown, so the odd spaces and line breaks belong to
// the expected text.
constexpr const char* kPredictionResetQuestion = "This will erase all saved memory, and   \n    completely "
                                                 "reset the Neural Nets\n      Do you want to continue?";

// The fixture opens a real document with its frame and view, then puts scripted engines in place
// of the document's own. The tests set the state in m_engines, send the view a command or message,
// and read m_log, m_boxes, the chart or the status bar.
class ViewTrainingTest : public comtest::RegisteredModulesTest {
protected:
    ViewTrainingTest()
        : RegisteredModulesTest({"Ingestor.so", "Tickerbook.so", "Synaptor.so", "Evolvia.so", "Cuewright.so"})
    {}
    void SetUp() override
    {
        RegisteredModulesTest::SetUp();
        // A failed ASSERT in the base set-up only leaves that function, so it has to be asked for
        // here before anything is built on it.
        if (HasFatalFailure()) return;
        // A copy of the whole module state is taken before the application object exists. TearDown
        // writes it back, so that what this test sets there does not reach the next one.
        m_saved = *AfxGetStaticModuleState();
        m_app = std::make_unique<CZEVAApp>();
        m_app->SetRegistryKey("Quarvex Tech");
        // The application gets the addresses of fixture members and does not own them. TearDown
        // sets both pointers to null before it destroys the application.
        m_app->m_pProgMngr = &m_programManager;
        m_app->m_pCOMContainer = &m_container;
        m_previousHost = CMainFrame::SetDefaultHost(m_app.get());
        // The view's servers are registered before the document is opened, because opening it also
        // creates the frame and the view.
        m_viewServers = std::make_unique<viewfakes::RegisteredViewServers>(m_serverLog);
        ASSERT_TRUE(m_viewServers->Registered());
        m_template = std::make_unique<CSingleDocTemplate>(
            IDR_MAINFRAME_MENU, RUNTIME_CLASS(CZEVADoc), RUNTIME_CLASS(CMainFrame), RUNTIME_CLASS(CZEVAView));
        // A null path makes the template create a new, untitled document together with its frame
        // and view.
        CDocument* document = m_template->OpenDocumentFile(nullptr);
        ASSERT_NE(document, nullptr);
        ASSERT_FALSE(document->Views().empty());
        // The pointers to view, document and frame are borrowed. Once the frame is destroyed they
        // must not be followed.
        m_view = dynamic_cast<CZEVAView*>(document->Views().front());
        ASSERT_NE(m_view, nullptr);
        m_document = m_view->GetDocument();
        m_frame = dynamic_cast<CMainFrame*>(m_view->GetParentFrame());
        ASSERT_NE(m_frame, nullptr);
        // The handle is kept apart from the frame object, so TearDown can ask whether the window
        // still exists without touching an object that may be gone.
        m_frameHwnd = m_frame->m_hWnd;
        PumpUntilIdle();
        // The document's engines give way to scripted ones.
        m_engines.Install(m_container);
        // Fetched after the scripted engines are installed. The tests also set its pending flags
        // directly.
        m_driver = m_view->GetSystemsHandler();
        ASSERT_NE(m_driver, nullptr);
        m_driver->m_pMainWnd = m_frame;
        m_document->ResetGeneticInfoChart();
        // Cleared last, so that calls the engines received during the set-up do not count in tests
        // that compare the whole log.
        m_log.clear();
    }
    void TearDown() override
    {
        if (m_listener.m_hWnd) {
            // The broker holds the listener's address and has to forget it before the window goes.
            m_programManager.UnregisterWindow(&m_listener, "listener");
            m_listener.DestroyWindow();
        }
        // A test may already have destroyed the frame, hence the check of both the pointer and the
        // handle.
        if (m_frame && ::IsWindow(m_frameHwnd)) m_frame->DestroyWindow();
        PumpUntilIdle();
        // The template goes after the frame and the messages left by its destruction, since the
        // document was made from it.
        m_template.reset();
        CMainFrame::SetDefaultHost(m_previousHost);
        if (m_app) {
            // The program manager and the container are fixture members that outlive the
            // application, so it must not find them when it is destroyed.
            m_app->m_pProgMngr = nullptr;
            m_app->m_pCOMContainer = nullptr;
        }
        m_app.reset();
        m_container.ReleaseAll();
        m_viewServers.reset();
        *AfxGetStaticModuleState() = m_saved;
        QxResetSystemTables();
        PumpUntilIdle();
    }

    // Sends the item through the view's command routing. With FALSE as second argument an item
    // without a handler is not disabled by default, so the result is -1 in that case and not 0.
    int Enabled(UINT id)
    {
        RecordingCmdUI ui(id);
        ui.DoUpdate(m_view, FALSE);
        return ui.enabled;
    }
    // The whole entry must match, arguments included.
    int Count(const std::string& call) const
    {
        return static_cast<int>(std::count(m_log.begin(), m_log.end(), call));
    }
    void Listen()
    {
        // The ASSERTs leave only Listen, not the test that called it.
        ASSERT_TRUE(m_listener.CreateEx(0, nullptr, "listener", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr));
        ASSERT_TRUE(m_programManager.RegisterWindow(&m_listener, "listener"));
    }
    // Queued broadcasts arrive through the broker's thread; the marker comes after everything the
    // test sent before it.
    std::vector<TDeferredMessage> Heard()
    {
        // The value 0xEEEE keeps the marker apart from the real state message, which the tests
        // expect with 0.
        m_programManager.BroadcastMessage(UM_TRAININGSTATECHANGED, 0xEEEE, 0, TRUE);
        const TDeferredMessage marker{UM_TRAININGSTATECHANGED, 0xEEEE, 0};
        // The result of the wait is not looked at. If the marker does not arrive, what was heard
        // so far is returned, and the comparison in the test decides.
        WaitServingSentMessages(
            [&] {
                PumpUntilIdle();
                return std::find(m_listener.heard.begin(), m_listener.heard.end(), marker) !=
                       m_listener.heard.end();
            },
            5, 3000);
        // The marker is left out and the order of the others kept. Emptying the list afterwards
        // makes every call return only what came since the one before.
        std::vector<TDeferredMessage> heard;
        for (const TDeferredMessage& m : m_listener.heard)
            if (!(m == marker)) heard.push_back(m);
        m_listener.heard.clear();
        return heard;
    }
    const std::vector<double>& Line(int index) const
    {
        return m_document->GetGeneticInfoChart()->m_Lines[index].m_Values;
    }
    std::string Status() const { return m_frame->m_wndStatusBar.GetPaneText(0).str(); }

    AFX_MODULE_STATE m_saved;
    ScopedMessageBoxRecorder m_boxes;
    CZEVAProgMngr m_programManager{5, 5, 5, 30, 3};
    CCOMContainer m_container;
    std::unique_ptr<CZEVAApp> m_app;
    IMainFrameHost* m_previousHost = nullptr;
    viewfakes::Log m_serverLog;
    std::unique_ptr<viewfakes::RegisteredViewServers> m_viewServers;
    std::unique_ptr<CSingleDocTemplate> m_template;
    CZEVAView* m_view = nullptr;
    CZEVADoc* m_document = nullptr;
    CMainFrame* m_frame = nullptr;
    HWND m_frameHwnd = nullptr;
    CZEVASystemsHandler* m_driver = nullptr;
    // Has to stand before m_engines, which is built on it and writes the calls into it. Members
    // are initialised in the order of their declaration.
    trainingfakes::Log m_log;
    trainingfakes::ScriptedEngines m_engines{m_log};
    Listener m_listener;
};

TEST_F(ViewTrainingTest, EachCommandIsEnabledByTheTrainingStateAndTheViewsBusiness)
{
    enum : int { TP, SP, XP, TT, ST, S, XT, X, RP, RT };
    // The order here fixes the meaning of each digit in the expected strings, so a command added
    // or moved changes every row.
    constexpr UINT kIds[] = {ID_TRAINING_PREDSYS,       ID_START_PREDSYS_TRAINING,  ID_STOP_PREDSYS_TRAINING,
                             ID_TRAINING_TRADESYS,      ID_START_TRADESYS_TRAINING, ID_START_TRAINING,
                             ID_STOP_TRADESYS_TRAINING, ID_STOP_TRAINING,           ID_RESET_PREDSYS,
                             ID_RESET_TRADESYS};
    // The default values describe an idle document with 500 entries, a path and a trainable trade
    // system. Each row names only what differs from that.
    struct State {
        const char* name;
        int entries = 500;
        bool tradeSystem = true;
        LONG canTrain = 1;
        BOOL predTraining = FALSE;
        int predPending = 0;
        LONG tradeTraining = 0;
        int tradePending = 0;
        int opening = 0;
        int loading = 0;
        bool taskQueued = false;
        bool path = true;
        const char* enabled; // one digit per command, in the order of kIds
    };
    // Read "1101110011" for the idle state like this: the prediction toggle and its start are on
    // and its stop is off, the trade toggle and its start are on, the combined start is on, both
    // remaining stops are off, and both resets are on. While the prediction system trains, the
    // string is "1011110101": its start goes off, its stop and the combined stop come on, and its
    // reset is disabled, while the trade system's reset stays available.
    const State states[] = {
        {.name = "idle", .enabled = "1101110011"},
        {.name = "no entries", .entries = 0, .canTrain = 0, .enabled = "0000010011"},
        {.name = "opening a file", .opening = 1, .enabled = "0000010111"},
        {.name = "loading data", .loading = 1, .enabled = "0000010111"},
        {.name = "a task queued", .taskQueued = true, .enabled = "0000010111"},
        {.name = "prediction training", .predTraining = TRUE, .enabled = "1011110101"},
        {.name = "prediction pending", .predPending = 1, .enabled = "1011110101"},
        {.name = "both training while opening",
         .predTraining = TRUE,
         .tradeTraining = 1,
         .opening = 1,
         .enabled = "0000010100"},
        {.name = "trade training", .tradeTraining = 1, .enabled = "1101011110"},
        {.name = "trade pending", .tradePending = 1, .enabled = "1101011110"},
        {.name = "untrainable trade system", .canTrain = 0, .enabled = "1100010011"},
        {.name = "untrainable trade system training",
         .canTrain = 0,
         .tradeTraining = 1,
         .enabled = "1101011110"},
        {.name = "no trade system", .tradeSystem = false, .enabled = "1100010011"},
        {.name = "no trade system, opening", .tradeSystem = false, .opening = 1, .enabled = "0000000111"},
        {.name = "no trade system, prediction training",
         .tradeSystem = false,
         .predTraining = TRUE,
         .enabled = "1010000101"},
        {.name = "no path", .path = false, .enabled = "1101110000"},
    };
    for (const State& s : states) {
        SCOPED_TRACE(s.name);
        // Installed anew for each row, so that no setting of the row before remains in the fakes.
        // Rows without a trade system still write to m_engines.trade below, which therefore has to
        // exist although it is not offered.
        m_engines.Install(m_container, true, s.tradeSystem);
        m_engines.book->entries = s.entries;
        // This matters only before training starts: the untrainable system that is already
        // training gives the same digits as the trainable one.
        m_engines.trade->canTrain = s.canTrain;
        m_engines.pred->training = s.predTraining;
        m_engines.trade->training = s.tradeTraining;
        // A start that is still pending must give the same digits as running training, which the
        // paired rows for each system show.
        m_driver->m_bPredTraining = s.predPending;
        m_driver->m_bTradeTraining = s.tradePending;
        m_view->GetTrainingFlags().m_bOpeningFile = s.opening;
        m_view->GetTrainingFlags().m_bLoadingData = s.loading;
        // The queue belongs to the view and lasts from row to row, so a task queued earlier has to
        // be taken out before the row may add its own.
        m_view->GetPendingTasks().RemovePendingTask(ePendingClearAll);
        if (s.taskQueued) m_view->GetPendingTasks().AddPendingTask(ePendingReloadPriceData);
        // The qualified call runs the base class's version and skips an override in CZEVADoc.
        // FALSE keeps the path out of the list of recent files. The row with an empty path loses
        // only the two resets.
        m_document->CDocument::SetPathName(s.path ? CString("/tmp/trained.zvn") : CString(), FALSE);
        std::string enabled;
        for (UINT id : kIds)
            enabled += static_cast<char>('0' + Enabled(id));
        EXPECT_EQ(enabled, s.enabled);
    }
}

TEST_F(ViewTrainingTest, TheTogglesShowTheStopOrStartLookInTheirMenu)
{
    CMenuExt* bar = m_frame->m_pMenuBar;
    ASSERT_NE(bar, nullptr);
    CMenuExt* owner = nullptr;
    // FindItem also returns the menu that holds the item, and that menu's handle is needed below
    // to update the item as its owner would.
    ASSERT_NE(bar->FindItem(ID_TRAINING_PREDSYS, &owner), nullptr);
    ASSERT_NE(owner, nullptr);
    // Image 0 goes with the stop text and image 1 with the start text. Some rows ask through the
    // tool bar, and the menu item must take the new look there too.
    const struct {
        UINT id;
        bool fromToolBar;
        bool training;
        const char* text;
        int image;
    } cases[] = {
        {ID_TRAINING_PREDSYS, false, true, "Stop Prediction System Training", 0},
        {ID_TRAINING_PREDSYS, false, false, "Start Prediction System Training", 1},
        {ID_TRAINING_PREDSYS, true, true, "Stop Prediction System Training", 0},
        {ID_TRAINING_TRADESYS, false, true, "Stop Trade System Training", 0},
        {ID_TRAINING_TRADESYS, true, false, "Start Trade System Training", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Only the engine that belongs to the toggle is set, so a handler that asked the wrong one
        // would show the wrong text.
        m_engines.pred->training = c.training && c.id == ID_TRAINING_PREDSYS;
        m_engines.trade->training = c.training && c.id == ID_TRAINING_TRADESYS;
        RecordingCmdUI ui(c.id);
        if (c.fromToolBar)
            ui.m_pOther = &m_frame->m_wndStdBar;
        else
            ui.m_hMenu = owner->m_hMenu;
        ui.DoUpdate(m_view, FALSE);
        // The item is read from the bar's stored data and not from ui, because that is what the
        // menu draws later.
        const TMenuItemData* item = bar->FindItem(c.id, nullptr);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->strText.str(), c.text);
        EXPECT_EQ(item->nImage, c.image);
        EXPECT_EQ(item->nImage2, c.image);
        EXPECT_TRUE(owner->m_bImagesAdded || bar->m_bImagesAdded);
    }
}

TEST_F(ViewTrainingTest, TheTrainingButtonsFollowTheStateOncePerChange)
{
    CCustZEVAToolBar& bar = m_frame->m_wndStdBar;
    ASSERT_TRUE(bar.GetSafeHwnd());
    auto hidden = [&bar](UINT id) { return bar.SendMessage(TB_ISBUTTONHIDDEN, id, 0) != 0; };
    // Only one command is updated, yet the checks below read all six buttons: the handler of this
    // one sets them together.
    auto update = [this, &bar] {
        RecordingCmdUI ui(ID_START_PREDSYS_TRAINING);
        ui.m_pOther = &bar;
        ui.DoUpdate(m_view, FALSE);
    };
    // With the systems not linked, each has its own start and stop button and the combined pair is
    // hidden. Prediction training therefore shows its stop and the trade system's start.
    m_programManager.m_bLinkTraining = FALSE;
    m_engines.pred->training = TRUE;
    update();
    EXPECT_TRUE(hidden(ID_START_PREDSYS_TRAINING));
    EXPECT_FALSE(hidden(ID_STOP_PREDSYS_TRAINING));
    EXPECT_FALSE(hidden(ID_START_TRADESYS_TRAINING));
    EXPECT_TRUE(hidden(ID_STOP_TRADESYS_TRAINING));
    EXPECT_TRUE(hidden(ID_START_TRAINING));
    EXPECT_TRUE(hidden(ID_STOP_TRAINING));

    // The same state is not applied again; a forced refresh is.
    bar.SendMessage(TB_HIDEBUTTON, ID_STOP_TRAINING, MAKELPARAM(FALSE, 0));
    // The button was just shown behind the view's back. That it stays visible proves that the
    // handler saw an unchanged state and left the bar alone.
    update();
    EXPECT_FALSE(hidden(ID_STOP_TRAINING));
    // The flag is static and would outlive this test, so it is put back to 0 right after the one
    // update that needs it.
    CZEVAView::s_bForceTrainingButtonsRefresh = 1;
    update();
    CZEVAView::s_bForceTrainingButtonsRefresh = 0;
    EXPECT_TRUE(hidden(ID_STOP_TRAINING));

    // Combined buttons: the state changed with the setting.
    m_programManager.m_bLinkTraining = TRUE;
    update();
    // Linked, the view shows the combined stop while either system trains, and the separate
    // buttons give way to the combined pair.
    EXPECT_TRUE(hidden(ID_START_TRAINING));
    EXPECT_FALSE(hidden(ID_STOP_TRAINING));
    EXPECT_TRUE(hidden(ID_STOP_PREDSYS_TRAINING));
    m_engines.pred->training = FALSE;
    update();
    EXPECT_FALSE(hidden(ID_START_TRAINING));
    EXPECT_TRUE(hidden(ID_STOP_TRAINING));

    // Another bar gets the state although the view applied it to the first already.
    CCustZEVAToolBar& small = m_frame->m_wndStdSmallBar;
    ASSERT_TRUE(small.GetSafeHwnd());
    // Hidden by hand first, so that its coming back can only be the work of the update sent to
    // this bar.
    small.SendMessage(TB_HIDEBUTTON, ID_START_TRAINING, MAKELPARAM(TRUE, 0));
    RecordingCmdUI ui(ID_START_PREDSYS_TRAINING);
    ui.m_pOther = &small;
    ui.DoUpdate(m_view, FALSE);
    EXPECT_FALSE(small.SendMessage(TB_ISBUTTONHIDDEN, ID_START_TRAINING, 0));
}

TEST_F(ViewTrainingTest, ThePredictionResetAsksOnlyAfterTraining)
{
    Listen();
    // With a count of 3 that can be read, the user is asked and IDNO leaves everything as it was.
    // A count of 0, or one whose reading fails, resets without a question.
    const struct {
        int trainCount;
        HRESULT countResult;
        int answer; // 0: no question
        bool reset;
    } cases[] = {
        {0, S_OK, 0, true},
        {3, E_FAIL, 0, true}, // an unreadable count counts as never trained
        {3, S_OK, IDNO, false},
        {3, S_OK, IDYES, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "trained " << c.trainCount << " answer " << c.answer);
        m_log.clear();
        // Flag, log and chart are set up anew in each row, so every effect checked below comes
        // from this row's command.
        m_document->SetModifiedFlag(FALSE);
        m_document->GetGeneticInfoChart()->AddValue(0, 5.0);
        m_engines.pred->trainCount = c.trainCount;
        m_engines.pred->trainCountResult = c.countResult;
        const size_t boxes = m_boxes.Count();
        // An answer is queued only where a question is due. One left over would answer the box of
        // a later row.
        if (c.answer) m_boxes.QueueAnswer(c.answer);
        m_view->SendMessage(WM_COMMAND, ID_RESET_PREDSYS, 0);
        ASSERT_EQ(m_boxes.Count() - boxes, c.answer ? 1u : 0u);
        if (c.answer) {
            EXPECT_EQ(m_boxes.Calls().back().text.str(), kPredictionResetQuestion);
            EXPECT_EQ(m_boxes.Calls().back().type & MB_ICONMASK, static_cast<UINT>(MB_ICONSTOP));
        }
        // Comparing the complete log fixes the order of the four calls and shows that a refused
        // reset touches no engine. Reading the train count leaves no entry.
        const trainingfakes::Log expected =
            c.reset ? trainingfakes::Log{"pred.InitializeSolutions(24)", "pred.CalculateConfidenceLevel",
                                         "pred.CrossoverPercent=0.500000", "pred.EvaluateSolution(0,1)"}
                    : trainingfakes::Log{};
        EXPECT_EQ(m_log, expected);
        EXPECT_EQ(Line(0).empty(), c.reset) << "the chart starts again";
        EXPECT_EQ(m_document->IsModified(), c.reset ? TRUE : FALSE);
        // The registered windows hear the reset once; the view does not pass its own on again.
        const std::vector<TDeferredMessage> once{{UM_SOLUTIONSRESET, 0, 0}};
        EXPECT_EQ(Heard(), c.reset ? once : std::vector<TDeferredMessage>{});
        // After a refusal the value is still in the chart and would otherwise be carried into the
        // next row.
        m_document->GetGeneticInfoChart()->ClearValues(FALSE);
    }

    // A reset the optimiser reports clears the chart and is passed on.
    m_document->GetGeneticInfoChart()->AddValue(1, 2.0);
    m_view->SendMessage(UM_SOLUTIONSRESET, 0, 0);
    EXPECT_TRUE(Line(1).empty());
    EXPECT_EQ(Heard(), (std::vector<TDeferredMessage>{{UM_SOLUTIONSRESET, 0, 0}}));
}

TEST_F(ViewTrainingTest, GenerationStatsOfTheFilesOptimiserGoIntoTheChartAndAllArePassedOn)
{
    Listen();
    // In the last row the low 32 bits of the identifier are 0x1234, the same as the message's
    // wParam. A comparison that cut the identifier would chart it.
    const struct {
        ULONGLONG id;
        WPARAM wParam;
        bool charted;
    } cases[] = {
        {0x1234, 0x1234, true},
        {0x1234, 0x1235, false},         // another optimiser
        {0x100001234ull, 0x1234, false}, // an identifier beyond 32 bits is never this one
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.id << " " << c.wParam);
        m_document->GetGeneticInfoChart()->ClearValues(FALSE);
        m_engines.pred->id = c.id;
        m_view->SendMessage(UM_GENERATIONDONE, c.wParam, 17);
        if (c.charted) {
            // The message carries only the identifier and 17, so these three numbers are fetched
            // and not taken from it. Exactly one point is added to each line.
            EXPECT_EQ(Line(0), std::vector<double>{40.0});
            EXPECT_EQ(Line(1), std::vector<double>{0.25});
            EXPECT_EQ(Line(2), std::vector<double>{50.0});
        } else {
            for (int line = 0; line < 3; ++line)
                EXPECT_TRUE(Line(line).empty());
        }
        // Messages of other optimisers are not charted, but they still reach the listener with
        // both parameters unchanged.
        EXPECT_EQ(Heard(), (std::vector<TDeferredMessage>{{UM_GENERATIONDONE, c.wParam, 17}}));
    }
}

TEST_F(ViewTrainingTest, TrainingPhasesShowTheirTextAndTheKeptOneComesBack)
{
    Listen();
    // Phases 1 to 4 have fixed texts. For phase 7 the training state decides, which gives "Idle"
    // or "Training".
    const struct {
        WPARAM phase;
        BOOL training;
        const char* shown;
    } cases[] = {
        {2, TRUE, "Training"}, {3, TRUE, "Evaluating"}, {4, TRUE, "Updating Nets"},
        {1, TRUE, "Training"}, {7, FALSE, "Idle"},      {7, TRUE, "Training"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.phase);
        m_engines.pred->training = c.training;
        m_view->SendMessage(UM_TRAININGPHASE, c.phase, 0);
        EXPECT_EQ(Status(), c.shown);
    }
    // A text to keep comes back for phase 0 and is announced.
    m_engines.pred->training = TRUE;
    // The 1 in lParam asks the view to keep this text. The rows above send 0 and keep nothing.
    m_view->SendMessage(UM_TRAININGPHASE, 3, 1);
    EXPECT_EQ(m_view->GetLastTrainingStatus().str(), "Evaluating");
    EXPECT_EQ(Heard(), (std::vector<TDeferredMessage>{{UM_TRAININGSTATECHANGED, 0, 0}}));
    // "Training" is shown in between without being kept, so phase 0 has to bring back "Evaluating"
    // and not the last text shown.
    m_view->SendMessage(UM_TRAININGPHASE, 2, 0);
    m_view->SendMessage(UM_TRAININGPHASE, 0, 0);
    EXPECT_EQ(Status(), "Evaluating");
}

TEST_F(ViewTrainingTest, TheCommandsReachTheDriver)
{
    m_programManager.m_bLinkTraining = FALSE;
    m_view->SendMessage(WM_COMMAND, ID_TRAINING_PREDSYS, 0);
    EXPECT_EQ(Count("pred.StartTraining"), 1);
    m_view->SendMessage(WM_COMMAND, ID_STOP_PREDSYS_TRAINING, 0);
    EXPECT_EQ(Count("pred.StopTraining"), 1);
    // The test clears the flag itself, so that the prediction system counts as idle for the
    // commands that follow.
    m_engines.pred->training = FALSE;
    m_view->SendMessage(WM_COMMAND, ID_START_TRAINING, 0);
    EXPECT_EQ(Count("trade.Train"), 1);
    m_view->SendMessage(WM_COMMAND, ID_STOP_TRAINING, 0);
    EXPECT_EQ(Count("trade.StopTraining"), 1);
    m_view->SendMessage(WM_COMMAND, ID_TRAINING_TRADESYS, 0);
    EXPECT_EQ(Count("trade.StopTraining"), 2) << "the trade system still trains: the toggle stops it";
    m_engines.trade->training = 0;
    // The running flag and the pending flag both have to be clear, because either of them disables
    // the trade system's reset.
    m_driver->m_bTradeTraining = 0;
    m_view->SendMessage(WM_COMMAND, ID_RESET_TRADESYS, 0);
    EXPECT_EQ(Count("trade.Reset"), 1);
}

} // namespace

namespace {

TEST_F(ViewTrainingTest, TheMainFramesTrainingQuestionsGoToTheDriver)
{
    m_driver->m_bPredTraining = 1; // a start not yet running does not hold a close back
    EXPECT_FALSE(m_app->IsTraining());
    m_engines.trade->training = 1;
    EXPECT_TRUE(m_app->IsTraining());
    // The exact log shows that only the system that is training is stopped, although the
    // prediction start is still pending.
    m_app->StopTraining();
    EXPECT_EQ(m_log, (trainingfakes::Log{"trade.StopTraining"}));
}

// The timer clock is a plain function without an argument for its state, so the time it returns
// has to live outside the test.
ULONGLONG g_ticks = 0;
ULONGLONG TestTicks()
{
    return g_ticks;
}

TEST_F(ViewTrainingTest, EmptyingTheTaskQueueEndsTheStopsForTasks)
{
    // The set clock starts where the real one stands: the view's timers armed in the set-up (the
    // auto-save's 15 minutes among them) keep their due times, whatever the machine's uptime.
    g_ticks = QxTimerTickCount();
    // The checks from here to the restoring line are EXPECTs, which do not leave the function, so
    // the previous clock is put back even when one fails.
    const QxTimerClock previous = QxSetTimerClockForTesting(&TestTicks);
    m_engines.pred->training = TRUE;
    m_view->GetPendingTasks().AddPendingTask(ePendingAutoSave);
    m_driver->StartTimer(CZEVASystemsHandler::kStopForTasksTimer, static_cast<UINT>(-1));
    g_ticks += 1000;
    PumpUntilIdle();
    EXPECT_EQ(Count("pred.StopTraining"), 1);
    m_view->GetPendingTasks().RemovePendingTask(ePendingClearAll);
    // A task waits again while the engine still counts as training. If the timer were still
    // running, it would have a reason to stop the training a second time.
    m_view->GetPendingTasks().AddPendingTask(ePendingAutoSave);
    g_ticks += 5000;
    PumpUntilIdle();
    EXPECT_EQ(Count("pred.StopTraining"), 1) << "the timer ended with the queue";
    QxSetTimerClockForTesting(previous);
}

TEST_F(ViewTrainingTest, TheFramesIdlePassShowsOnlyTheTrainingButtonsThatFit)
{
    m_programManager.m_bLinkTraining = FALSE;
    m_frame->ShowWindow(SW_SHOW);
    CCustZEVAToolBar& bar = m_frame->m_wndStdBar;
    ASSERT_TRUE(bar.GetSafeHwnd());
    // The update runs through the frame's own idle pass here, not through a RecordingCmdUI as in
    // the tests above.
    QxIdleUpdateCmdUI();
    PumpUntilIdle();
    auto hidden = [&bar](UINT id) { return bar.SendMessage(TB_ISBUTTONHIDDEN, id, 0) != 0; };
    auto enabled = [&bar](UINT id) { return bar.SendMessage(TB_ISBUTTONENABLED, id, 0) != 0; };
    EXPECT_FALSE(hidden(ID_START_PREDSYS_TRAINING));
    EXPECT_TRUE(hidden(ID_STOP_PREDSYS_TRAINING));
    EXPECT_TRUE(hidden(ID_START_TRAINING));
    EXPECT_TRUE(hidden(ID_STOP_TRAINING));
    EXPECT_TRUE(enabled(ID_START_PREDSYS_TRAINING));

    m_engines.book->entries = 0;
    QxIdleUpdateCmdUI();
    PumpUntilIdle();
    EXPECT_FALSE(enabled(ID_START_PREDSYS_TRAINING)) << "nothing to train on";
}

} // namespace
