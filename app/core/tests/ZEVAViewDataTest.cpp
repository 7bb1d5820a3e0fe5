// The main view's price data: loading codes, the tasks that wait, the reload worker and the
// events of an opened file, on scripted engines.
#include "app/core/tests/ViewDataFixture.h"

#include <fstream>

#include "app/core/CoreDialogs.h"
#include "app/core/ZEVACommands.h"
#include "platform/core/tests/HangGuard.h"
#include "platform/core/tests/ProcessTestSupport.h"
#include "platform/gui/CommonDialogs.h"

// Drives the view through its load calls and window messages while engine doubles return chosen
// codes, then compares three kinds of trace: the doubles' load and delete counts, the messages a
// listener heard, and the view's own flags and queues. Reports are posted, so a test pumps
// messages before it reads the listener. The reload task runs on a worker thread, so the tests
// that start it also wait for its end before they count loads. Table tests share one open view, so
// their loops reset the counters and messages they compare.
IMPLEMENT_DYNCREATE(RecordingView, CZEVAView)
IMPLEMENT_DYNCREATE(VersionedDoc, CZEVADoc)

using viewdata::Heard;

namespace {

// The comparison is for the whole text, so the line break at the end is part of what is expected.
constexpr const char* kInsufficientEntries = "Insufficient entries to train on either system\nUnselecting "
                                             "file for training to improve training speed\n";
// Two rows expect this text: code 12 is logged the same way whether the trade system or the
// security object returned it.
constexpr const char* kIngestorFailed =
    "Ingestor failed initialization.\nPlease contact Quarvex Technologies for further support.";

// Adds nothing to the fixture. The separate name groups these tests under their own suite.
class ZEVAViewDataTest : public viewdata::ViewDataTest {};

} // namespace

// Two engines are asked in turn. In the mode 2 rows the security object is loaded only when the
// trade system answered 1, and its code then becomes the result: codes 1/12 return 12 after one
// book load, while codes 12/1 return 12 with no book load at all.
TEST_F(ZEVAViewDataTest, LoadingCodesReachTheViewAndThePortfolio)
{
    ASSERT_NE(Open(), nullptr);
    // The loop writes training choices through GetCurrentInvestment(), so the portfolio needs an
    // item before it starts.
    MakeTrainingItem();
    struct Case {
        int mode;
        int tradeCode;
        int bookCode;
        int trainingItem;
        int expected;
        int posted; // the code the view passed on after its own report, -1 for none
        const char* portfolioText;
        int deletes;
        int bookLoads;
    };
    const Case cases[] = {
        {2, 8, 1, 0, 8, 8, nullptr, 1, 0}, // a missing file empties the security
        {1, 8, 1, 0, 8, 8, nullptr, 0, 0}, // ... only when it was to be loaded
        {2, 9, 1, 1, 9, 9, kInsufficientEntries, 0, 0},
        {2, 9, 1, 0, 9, 9, nullptr, 0, 0}, // not an item to train: nothing to log
        {2, 12, 1, 0, 12, 12, kIngestorFailed, 0, 0},
        {2, 1, 12, 0, 12, -1, kIngestorFailed, 0, 1},
        {2, 1, 1, 0, 1, -1, nullptr, 0, 1}, // the security object reports by itself
        {1, 2, 1, 0, 2, -1, nullptr, 0, 0}, // mode 1 leaves the security alone
    };
    // Without a data file name the load ends with kLoadNothing before an engine is asked, and the
    // scripted codes would have no effect.
    m_book.dataFile = "/nowhere/MSFT.csv";
    for (const Case& c : cases) {
        m_trade.loadCode = c.tradeCode;
        m_book.loadCode = c.bookCode;
        m_book.loads = m_book.deletes = 0;
        m_listener.heard.clear();
        m_portfolioTexts.clear();
        // The prediction choice varies and the trade choice stays 0, which shows that one chosen
        // system is enough for code 9 to be logged.
        m_portfolio.GetCurrentInvestment()->TrainPredictionSystem = c.trainingItem;
        m_portfolio.GetCurrentInvestment()->TrainTradeSystem = 0;
        const std::string label = "mode " + std::to_string(c.mode) + ", codes " +
                                  std::to_string(c.tradeCode) + "/" + std::to_string(c.bookCode);

        EXPECT_EQ(m_view->LoadSecurityData(c.mode), c.expected) << label;
        EXPECT_EQ(m_view->GetTrainingFlags().m_bLoadingData, 0) << label;
        EXPECT_EQ(m_book.deletes, c.deletes) << label;
        EXPECT_EQ(m_book.loads, c.bookLoads) << label;
        // Silence can be shown only by waiting, so a row that expects no message pumps for up to a
        // second. A row that expects one gets the much more patient hang guard instead, which
        // keeps a slow machine from failing it.
        PumpUntilHeard(UM_DATALOADED, c.posted < 0 ? 1000 : qxtest::kHangGuardMs);
        if (c.posted < 0)
            EXPECT_TRUE(m_listener.Of(UM_DATALOADED).empty()) << label;
        else
            EXPECT_EQ(m_listener.Of(UM_DATALOADED),
                      (std::vector<Heard>{{UM_DATALOADED, static_cast<WPARAM>(c.posted), 1}}))
                << label;
        if (c.portfolioText)
            EXPECT_EQ(m_portfolioTexts, std::vector<std::string>{c.portfolioText}) << label;
        else
            EXPECT_TRUE(m_portfolioTexts.empty()) << label;
    }
}

// Covers two ends of a load that come before the engines: no data file name gives kLoadNothing,
// and a window that answers UM_ANSWER_BUSY gives kLoadRefused.
TEST_F(ZEVAViewDataTest, NothingIsLoadedWithoutADataFileOrWhenAWindowRefuses)
{
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(m_view->LoadSecurityData(2), CZEVAView::kLoadNothing);
    m_book.dataFile = "/nowhere/MSFT.csv";
    m_listener.loadAnswer = UM_ANSWER_BUSY;
    EXPECT_EQ(m_view->LoadSecurityData(2), CZEVAView::kLoadRefused);
    // A flag left up after a refusal would make later tasks wait for a load that is not running.
    EXPECT_EQ(m_view->GetTrainingFlags().m_bLoadingData, 0);
    // The sum covers both engines and both calls above, so neither early end reached a load.
    EXPECT_EQ(m_trade.loads + m_book.loads, 0);
    // Another answer of the window does not refuse.
    m_listener.loadAnswer = 1;
    EXPECT_EQ(m_view->LoadSecurityData(2), 1);
}

// A busy security (code 4) and a refusing window both lead to the same retry timer, while a
// finished load must leave it unarmed. The book counter separates the two causes: a busy answer
// counts as a load, a refusal does not.
TEST_F(ZEVAViewDataTest, ARefusedOrBusyReloadIsTriedAgainFromItsTimer)
{
    ASSERT_NE(Open(), nullptr);
    m_book.dataFile = "/nowhere/MSFT.csv";
    m_book.loadCode = 4;
    // SendMessage runs the handler before it returns, so the first load is counted without
    // pumping.
    m_view->SendMessage(WM_COMMAND, ID_DATA_RELOAD, 0);
    EXPECT_EQ(m_book.loads, 1);
    EXPECT_TRUE(HeardTimer(CZEVAView::kReloadRetryTimer, qxtest::kHangGuardMs)) << "busy";
    // The tick loads again; still busy, it arms the timer once more.
    EXPECT_EQ(m_book.loads, 2);
    // The second busy load armed the timer again. Stopping it and forgetting the recorded ticks
    // keeps them out of the check for silence below.
    m_view->KillTimer(CZEVAView::kReloadRetryTimer);
    m_view->timers.clear();

    m_book.loadCode = 1;
    m_view->SendMessage(UM_RELOADREQUEST, 1, 0);
    EXPECT_EQ(m_book.loads, 3);
    // The wait has to outlast the retry period, or hearing nothing would prove nothing.
    EXPECT_FALSE(HeardTimer(CZEVAView::kReloadRetryTimer, 700)) << "loaded";

    m_listener.loadAnswer = UM_ANSWER_BUSY;
    m_view->SendMessage(UM_RELOADREQUEST, 1, 0);
    EXPECT_TRUE(HeardTimer(CZEVAView::kReloadRetryTimer, qxtest::kHangGuardMs)) << "refused";
    m_view->KillTimer(CZEVAView::kReloadRetryTimer);

    // Any other request is passed on, not loaded.
    m_view->SendMessage(UM_RELOADREQUEST, 2, 7);
    PumpUntilHeard(UM_RELOADREQUEST);
    EXPECT_EQ(m_listener.Of(UM_RELOADREQUEST), (std::vector<Heard>{{UM_RELOADREQUEST, 2, 7}}));
    // Still 3 from the loaded request: the refused one and the one passed on added nothing.
    EXPECT_EQ(m_book.loads, 3);
}

TEST_F(ZEVAViewDataTest, ATaskIsQueuedOnceAndNothingJoinsAFileChange)
{
    ASSERT_NE(Open(), nullptr);
    // A load in progress keeps the task waiting.
    m_view->GetTrainingFlags().m_bLoadingData = 1;
    // RequestTask answers 0 both times, although the second call adds nothing. The return value
    // does not tell whether a task was queued, so the count is checked as well.
    EXPECT_EQ(m_view->RequestTask(ePendingReloadPriceData), 0);
    EXPECT_EQ(m_view->RequestTask(ePendingReloadPriceData), 0);
    EXPECT_EQ(m_view->GetPendingTasks().GetQueue().GetCount(), 1);
    EXPECT_EQ(m_view->ProcessPendingTask(0), 1) << "must wait";
    EXPECT_TRUE(m_view->GetPendingTasks().HasPendingTask(ePendingReloadPriceData));

    // ePendingClearAll empties the queue instead of naming one task, which leaves the file change
    // alone in it for the next part.
    m_view->GetPendingTasks().RemovePendingTask(ePendingClearAll);
    m_view->GetPendingTasks().AddPendingTask(ePendingChangeTrainingFile);
    // With a file change waiting, later requests are dropped while RequestTask still answers 0:
    // the count stays 1 and the one task is the file change.
    EXPECT_EQ(m_view->RequestTask(ePendingAutoSave), 0);
    EXPECT_EQ(m_view->RequestTask(ePendingReloadPriceData), 0);
    EXPECT_EQ(m_view->GetPendingTasks().GetQueue().GetCount(), 1);
    EXPECT_TRUE(m_view->GetPendingTasks().HasPendingTask(ePendingChangeTrainingFile));
    // Lowered by hand because no load ran that would do it, so the view does not end while it
    // claims to be loading.
    m_view->GetTrainingFlags().m_bLoadingData = 0;
}

// The worker makes its own attempts, and a download that was waiting adds an initialisation on the
// window thread. The expected total is the sum of both: 1 + 1 = 2 in the first row, 1 + 0 = 1 in
// the second and 5 + 0 = 5 for the busy security.
TEST_F(ZEVAViewDataTest, TheReloadTaskLoadsOnItsWorkerAndRetriesABusySecurity)
{
    ASSERT_NE(Open(), nullptr);
    m_book.dataFile = "/nowhere/MSFT.csv";
    struct Case {
        int bookCode;
        int viewState;
        int loads;           // the worker's attempts
        int initialisations; // UM_FILEINITIALIZED passed on
    };
    const Case cases[] = {
        {1, 1, 1, 1}, // a download waited for this load: the file is initialised now
        {1, 0, 1, 0},
        {4, 1, 5, 0}, // busy: four more tries, then the worker gives up
    };
    auto* document = dynamic_cast<CZEVADoc*>(m_document);
    for (const Case& c : cases) {
        m_book.loadCode = c.bookCode;
        m_book.loads = 0;
        m_listener.heard.clear();
        document->SetViewState(c.viewState);
        EXPECT_EQ(m_view->RequestTask(ePendingReloadPriceData), 0);
        ASSERT_TRUE(m_view->WaitForReloadWorker(10000));
        // What the worker sent to the window thread is handled here. Comparing before this would
        // miss the initialisation's load.
        PumpUntilIdle();
        if (c.initialisations) PumpUntilHeard(UM_FILEINITIALIZED);
        const std::string label =
            "code " + std::to_string(c.bookCode) + ", state " + std::to_string(c.viewState);
        // The initialisation loads once more on the window thread.
        EXPECT_EQ(m_book.loads, c.loads + c.initialisations) << label;
        EXPECT_EQ(m_listener.Of(UM_FILEINITIALIZED).size(), static_cast<size_t>(c.initialisations)) << label;
        // The state returns to 0 through the initialisation alone. After the busy row it is still
        // 1, as the load it waited for did not succeed.
        EXPECT_EQ(document->GetViewState(), c.initialisations ? 0 : c.viewState) << label;
        EXPECT_FALSE(m_view->GetPendingTasks().HasPendingTasks()) << label;
        EXPECT_EQ(m_view->GetTrainingFlags().m_bTaskRunning, 0) << label;
    }
}

// Initialises the same view twice, once per version, to fix the limit: 3.01 marks the document
// modified, 3.02 does not.
TEST_F(ZEVAViewDataTest, AFileOfAnOlderVersionIsMarkedModifiedAfterItsInitialisation)
{
    ASSERT_NE(Open(RUNTIME_CLASS(VersionedDoc)), nullptr);
    auto* document = dynamic_cast<VersionedDoc*>(m_document);
    ASSERT_NE(document, nullptr);
    m_book.dataFile = "/nowhere/MSFT.csv";
    for (const double version : {3.01, 3.02}) {
        document->SetVersion(version);
        document->SetModifiedFlag(FALSE);
        // A waiting auto-save is put in so that the emptied queue afterwards is the work of the
        // initialisation and not its state from the start.
        m_view->GetPendingTasks().AddPendingTask(ePendingAutoSave);
        m_listener.heard.clear();
        m_view->SendMessage(UM_FILEINITIALIZED, 0, 5);
        EXPECT_EQ(document->IsModified() != FALSE, version < 3.02) << version;
        EXPECT_FALSE(m_view->GetPendingTasks().HasPendingTasks()) << version;
        PumpUntilHeard(UM_FILEINITIALIZED);
        EXPECT_EQ(m_listener.Of(UM_FILEINITIALIZED), (std::vector<Heard>{{UM_FILEINITIALIZED, 0, 5}}))
            << version;
    }
    // Counted over both versions: one synchronisation check and one confidence call for each
    // initialisation, whatever the version.
    EXPECT_EQ(m_genetics.syncChecks, 2);
    EXPECT_EQ(m_genetics.confidence, 2);
}

TEST_F(ZEVAViewDataTest, TheAutoRunRequestEndsOnceTheFileIsInitialised)
{
    ASSERT_NE(Open(), nullptr);
    m_app->m_AutoRun.m_bAutoRunActive = 1;
    m_view->SendMessage(UM_FILEINITIALIZED, 0, 0);
    EXPECT_EQ(m_app->m_AutoRun.m_bAutoRunActive, 0);
}

// With wParam 0 the opening failed, and lParam tells whether the document refused it. A refusal
// keeps the waiting task, another failure clears it. The refusal comes first in the list, so the
// second round also clears the task left over from it.
TEST_F(ZEVAViewDataTest, AFailedOpeningEmptiesTheQueueUnlessTheDocumentRefusedIt)
{
    ASSERT_NE(Open(), nullptr);
    auto& flags = m_view->GetTrainingFlags();
    for (const LPARAM refused : {1, 0}) {
        flags.m_bOpeningFile = 1;
        m_view->GetPendingTasks().AddPendingTask(ePendingAutoSave);
        m_view->SendMessage(UM_FILEOPENED, 0, refused);
        EXPECT_EQ(flags.m_bOpeningFile, 0) << refused;
        EXPECT_EQ(m_view->GetPendingTasks().HasPendingTasks(), refused == 1) << refused;
    }
}

// Follows one reload through its wait: queued while the trade system trains, kept as a single task
// when asked again, then run by the end of training. Both engines must show exactly one load at
// the end although the reload was asked for twice.
TEST_F(ZEVAViewDataTest, AReloadDuringTrainingWaitsForTheStopThenCompletes)
{
    ASSERT_NE(Open(), nullptr);
    ASSERT_NE(m_frame, nullptr);
    // Reads the pane anew at every call, since the text changes twice during the test.
    auto status = [this] { return m_frame->m_wndStatusBar.GetPaneText(0).str(); };
    m_book.dataFile = "/nowhere/MSFT.csv";
    m_trade.training = 1;
    EXPECT_EQ(m_view->LoadSecurityData(2), CZEVAView::kLoadQueued);
    EXPECT_EQ(m_book.loads + m_trade.loads, 0);
    EXPECT_TRUE(m_view->GetPendingTasks().HasPendingTask(ePendingReloadPriceData));
    EXPECT_EQ(m_view->GetTrainingFlags().m_bWaitingForTrainingStop, 1);
    EXPECT_EQ(status(), "Reloading Data...");
    // Asked again while it waits: still one task, and it waits on.
    EXPECT_EQ(m_view->LoadSecurityData(2), CZEVAView::kLoadQueued);
    EXPECT_EQ(m_view->GetPendingTasks().GetQueue().GetCount(), 1);
    EXPECT_EQ(m_view->ProcessPendingTask(0), 1);
    EXPECT_EQ(m_book.loads, 0);

    // Training has stopped: the driver's end of training runs the task.
    m_trade.training = 0;
    // This call runs the waiting task by itself. No timer or message has to arrive before the
    // status and the flag below have changed.
    m_view->GetSystemsHandler()->OnTrainingStopped(CZEVASystemsHandler::kTradeSystem);
    EXPECT_EQ(status(), "Completing Reloading Data...");
    EXPECT_EQ(m_view->GetTrainingFlags().m_bWaitingForTrainingStop, 0);
    ASSERT_TRUE(m_view->WaitForReloadWorker(5000));
    PumpUntilIdle();
    EXPECT_EQ(m_trade.loads, 1);
    EXPECT_EQ(m_book.loads, 1);
    EXPECT_FALSE(m_view->GetPendingTasks().HasPendingTasks());
}

namespace {

// File dialogs that answer the test's path (empty: cancel) and count how often they were shown.
class PickingDialogs : public CStandInCoreDialogs {
public:
    // An empty answer returns FALSE and leaves the chosen path untouched, as a cancelled dialog
    // would.
    BOOL ChooseFile(BOOL, LPCSTR, const CString&, LPCSTR, DWORD, CWnd*, CString& chosen) override
    {
        ++shown;
        if (answer.empty()) return FALSE;
        chosen = answer.c_str();
        return TRUE;
    }
    std::string answer;
    int shown = 0;
};

} // namespace

// Code 8 sends the view to the file dialog, and a picked name is loaded one more time. With the
// code fixed at 8 the trade system is asked twice after a pick and once after a cancel.
TEST_F(ZEVAViewDataTest, AMissingFileTheUserPicksIsLoadedOnceMore)
{
    ASSERT_NE(Open(), nullptr);
    const std::string folder = ::testing::TempDir();
    PickingDialogs dialogs;
    ICoreDialogs* previous = SetCoreDialogs(&dialogs);
    m_programManager.m_nDataAcquisition = 1; // browse
    struct Case {
        const char* picked;
        int tradeLoads;
        bool taken;
    };
    const Case cases[] = {
        {"other.csv", 2, true},
        {"MASTER", 2, true}, // a MetaStock folder's index
        {"noext", 2, true},  // neither: taken, and the loader says what it cannot read
        {"", 1, false},      // cancelled
    };
    for (const Case& c : cases) {
        const std::string missing = folder + "MSFT.csv";
        m_book.dataFile = missing.c_str();
        // A cancelled row must stay an empty string. With the folder put in front it would look
        // like a picked path.
        dialogs.answer = *c.picked ? folder + c.picked : std::string();
        dialogs.shown = 0;
        m_trade.loads = 0;
        m_trade.loadCode = 8; // the picked file is missing too: no third attempt
        m_listener.heard.clear();
        EXPECT_EQ(m_view->LoadSecurityData(2), 8) << c.picked;
        // What could not be read is reported as a missing file.
        ASSERT_TRUE(PumpUntilHeard(UM_DATALOADED)) << c.picked;
        EXPECT_EQ(m_listener.Of(UM_DATALOADED).front().wParam, 8u) << c.picked;
        EXPECT_EQ(dialogs.shown, 1) << c.picked;
        EXPECT_EQ(m_trade.loads, c.tradeLoads) << c.picked;
        EXPECT_EQ(m_book.dataFile.str(), c.taken ? folder + c.picked : missing) << c.picked;
    }
    // During training no dialog is shown.
    m_trade.training = 1;
    dialogs.shown = 0;
    m_trade.loadCode = 8;
    // Called directly, because LoadSecurityData would queue a reload during training and not reach
    // the dialog.
    EXPECT_EQ(m_view->HandleMissingDataFile(), 0);
    EXPECT_EQ(dialogs.shown, 0);
    m_trade.training = 0;
    // The dialogs object is local, so the earlier one has to be back in place before this function
    // ends.
    SetCoreDialogs(previous);
}

TEST_F(ZEVAViewDataTest, TheBrowseDialogRefusesAFileThatDoesNotExistAndTakesATypedOne)
{
    ASSERT_NE(Open(), nullptr);
    qxtest::TempDir folder;
    const std::string missing = folder / "Data/TTRC.csv";
    const std::string typed = folder / "TTRC prices.csv";
    // The dialog checks that the file exists, so a heading line without prices is enough.
    std::ofstream(typed) << "\"Date\",\"Open\",\"High\",\"Low\",\"Close\",\"Volume\"\n";
    m_book.dataFile = missing.c_str();
    // The program's own file dialog: OK on the name it proposes, then on a typed name.
    ICoreDialogs* previous = SetCoreDialogs(nullptr);
    // Filled by the hook after the first OK. One entry shows that the hook ran once, and its value
    // that one message box had appeared by then.
    std::vector<size_t> boxesAfterOk;
    // The dialog is modal, so ResolveMissingDataFile does not return while it is open. The hook
    // works the controls from inside: read the proposed name, press OK on it, then type a name and
    // press OK again.
    QxSetModalHook([&](HWND d) {
        char proposed[1024] = {};
        SendMessage(d, CDM_GETSPEC, sizeof proposed, reinterpret_cast<LPARAM>(proposed));
        EXPECT_STREQ(proposed, "TTRC.csv");
        SendMessage(d, WM_COMMAND, IDOK, 0);
        boxesAfterOk.push_back(m_boxes.Calls().size());
        EXPECT_TRUE(IsWindow(d)) << "a name of no file is not chosen";
        SendMessage(d, CDM_SETCONTROLTEXT, edt1, reinterpret_cast<LPARAM>(typed.c_str()));
        SendMessage(d, WM_COMMAND, IDOK, 0);
    });
    int choice = 1;
    EXPECT_EQ(m_view->ResolveMissingDataFile(choice), 1);
    // The hook holds references to local variables, so it is removed before they go.
    QxSetModalHook({});
    SetCoreDialogs(previous);
    ASSERT_EQ(boxesAfterOk.size(), 1u);
    ASSERT_EQ(boxesAfterOk[0], 1u);
    EXPECT_NE(m_boxes.Calls()[0].text.Find("File not found."), -1) << m_boxes.Calls()[0].text.str();
    EXPECT_EQ(m_book.dataFile.str(), typed);
}

TEST_F(ZEVAViewDataTest, ADeferredMessageWaitsInItsQueueForTheDeliveryTimer)
{
    ASSERT_NE(Open(), nullptr);
    // WM_NULL does nothing when delivered, and the values 3 and 4 make the stored copy
    // recognisable.
    m_view->DeferMessage(WM_NULL, 3, 4);
    ASSERT_EQ(m_view->GetDeferredMessages().GetCount(), 1);
    TDeferredMessage first;
    m_view->GetDeferredMessages().GetQueue().GetAt(0, first);
    EXPECT_EQ(first, (TDeferredMessage{WM_NULL, 3, 4}));
    EXPECT_TRUE(HeardTimer(CZEVAView::kDeferredMessageTimer, qxtest::kHangGuardMs));
    m_view->KillTimer(CZEVAView::kDeferredMessageTimer);
    m_view->GetDeferredMessages().RemoveAll();
}

// Ticks are sent by hand, so each step moves at most one message: two wait while a file is being
// created, then one is left, then none.
TEST_F(ZEVAViewDataTest, TheDeliveryTimerPostsOneDeferredMessageATickOnceTheViewIsFree)
{
    ASSERT_NE(Open(), nullptr);
    m_document->SetModifiedFlag(FALSE);
    // UM_SETMODIFIED leaves a trace in the document. As the first in the queue it shows that the
    // oldest message went out, which WM_NULL could not show.
    m_view->DeferMessage(UM_SETMODIFIED, 0, 0);
    m_view->DeferMessage(WM_NULL, 3, 4);
    // The timer handler posts the message back to the view, so it takes effect only once the queue
    // is pumped.
    const auto tick = [&] {
        m_view->SendMessage(WM_TIMER, CZEVAView::kDeferredMessageTimer, 0);
        PumpUntilIdle();
    };
    // A busy view keeps its messages for a later tick.
    m_view->SetCreatingFile(1);
    tick();
    EXPECT_EQ(m_view->GetDeferredMessages().GetCount(), 2);
    EXPECT_FALSE(m_document->IsModified());
    m_view->SetCreatingFile(0);
    // The oldest first, posted to the view itself.
    tick();
    EXPECT_EQ(m_view->GetDeferredMessages().GetCount(), 1);
    EXPECT_TRUE(m_document->IsModified());
    tick();
    EXPECT_EQ(m_view->GetDeferredMessages().GetCount(), 0);
    m_view->timers.clear();
    EXPECT_FALSE(HeardTimer(CZEVAView::kDeferredMessageTimer, 600)) << "the last message stops the timer";
}
