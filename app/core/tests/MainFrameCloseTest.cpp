/*
 * Drives the main frame through WM_CLOSE, the two session-end messages and the minimise and
 * restore commands, then checks what it asked of a scripted host and view. A close runs as a chain
 * of passes: the first comes from WM_CLOSE, later ones from timer 10, which the tests reach by
 * moving the clock with Advance. The host counts a busy query on each pass, so busyQueries tells
 * how many have run. Answers are set on m_host and m_view before the message is sent, and counters
 * and recorded calls are compared afterwards. The session-end tests also swap two USER32 functions
 * for fakes that write to g_block.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/core/tests/MainFrameTestKit.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/SystemFunctions.h"
#include "platform/gui/NotifyIcons.h"
#include "uilib/SystemTray.h"

using namespace mainframe_test;

namespace {

// The adjacent literals join into one string, which the test compares whole, so a changed space or
// line break fails it.
const char* const kExitAnywayText =
    "ZEVA is currently training and cannot seem to stop before exiting.\nExiting while training can cause "
    "loss "
    "of data or errors to occur.\nWould you like to proceed with exiting anyway?";

// The fake shutdown-block pair: what it was given and what it answers.
struct BlockRecord {
    int creates = 0;
    int destroys = 0;
    // A copy of the text, so it can still be compared after the caller's buffer is gone.
    std::u16string reason;
    BOOL destroyAnswer = TRUE;
};
// Global because the fakes are plain functions with no context argument to carry a record. It
// holds the counts of the latest BlockFunctions scope.
BlockRecord g_block;

// The cast treats WCHAR as a 16-bit unit, which lets the stored reason be compared with a u""
// literal.
BOOL FakeCreate(HWND, const WCHAR* reason)
{
    ++g_block.creates;
    g_block.reason = reinterpret_cast<const char16_t*>(reason);
    return TRUE;
}

BOOL FakeDestroy(HWND)
{
    ++g_block.destroys;
    return g_block.destroyAnswer;
}

// Scope guard for the fakes. It has to stand before the first session-end message of a test, and
// by passing null for both names on the way out it keeps the fakes from reaching
// WithoutTheBlockFunctionsTheUserIsTold.
class BlockFunctions {
public:
    BlockFunctions()
    {
        // Cleared before the fakes go in, so a test counts from zero whatever ran earlier.
        g_block = BlockRecord{};
        QxSetSystemFunction("USER32.dll", "ShutdownBlockReasonCreate", reinterpret_cast<void*>(&FakeCreate));
        QxSetSystemFunction("USER32.dll", "ShutdownBlockReasonDestroy",
                            reinterpret_cast<void*>(&FakeDestroy));
    }
    ~BlockFunctions()
    {
        QxSetSystemFunction("USER32.dll", "ShutdownBlockReasonCreate", nullptr);
        QxSetSystemFunction("USER32.dll", "ShutdownBlockReasonDestroy", nullptr);
    }
};

} // namespace

class MainFrameClose : public MainFrameTest {
protected:
    // Sends WM_CLOSE and answers whether the frame is gone.
    bool Close(TestFrame* frame)
    {
        // The handle is copied first: once the close completes, the frame object may no longer be
        // there to ask for it.
        const HWND hwnd = frame->m_hWnd;
        frame->SendMessage(WM_CLOSE, 0, 0);
        PumpUntilIdle();
        return !::IsWindow(hwnd);
    }
    // Lets timer 10 fire after `ms` (and not before); answers whether the frame is gone.
    bool RetryAfter(HWND hwnd, ULONGLONG ms, RecordingHost& host)
    {
        // The wait is split to pin the delay to the millisecond: for 200, the clock moves 199 ms
        // without a new busy query, then 1 ms with exactly one. A pass must already be pending,
        // and calls can be chained because each wait starts where the last pass ran. The window is
        // passed as a handle since this pass may destroy the frame.
        const int before = host.busyQueries;
        Advance(ms - 1);
        EXPECT_EQ(host.busyQueries, before) << "no pass before " << ms << " ms";
        Advance(1);
        EXPECT_EQ(host.busyQueries, before + 1) << "one pass at " << ms << " ms";
        return !::IsWindow(hwnd);
    }
};

TEST_F(MainFrameClose, ABusyApplicationDelaysTheCloseBy200Milliseconds)
{
    TestFrame* frame = Make();
    const HWND hwnd = frame->m_hWnd;
    // Two busy answers cover the pass from WM_CLOSE and the one at 200 ms. The third query, at 400
    // ms, finds the host free and the close goes through.
    m_host.busyPasses = 2;
    EXPECT_FALSE(Close(frame));
    EXPECT_FALSE(RetryAfter(hwnd, 200, m_host));
    EXPECT_TRUE(RetryAfter(hwnd, 200, m_host));
    EXPECT_EQ(m_host.busyQueries, 3);
    // A completed close also leaves the program manager's message thread stopped.
    EXPECT_FALSE(m_pm->IsMessageThreadRunning());
}

TEST_F(MainFrameClose, AnAlwaysBusyApplicationClosesOnTheFifthPass)
{
    TestFrame* frame = Make();
    const HWND hwnd = frame->m_hWnd;
    // Far more busy answers than there are passes, so only the frame's own limit can end the wait.
    // Passes two to four come at 200, 400 and 600 ms; the fifth, at 800 ms, closes although the
    // host would still say busy.
    m_host.busyPasses = 100;
    EXPECT_FALSE(Close(frame));
    for (int pass = 2; pass <= 4; ++pass)
        EXPECT_FALSE(RetryAfter(hwnd, 200, m_host)) << pass;
    EXPECT_TRUE(RetryAfter(hwnd, 200, m_host));
}

TEST_F(MainFrameClose, TrainingThatStopsOnTheThirdPassLetsTheCloseComplete)
{
    TestFrame* frame = Make();
    const HWND hwnd = frame->m_hWnd;
    m_host.training = TRUE;
    // The host goes idle on the second stop request. Pass one asks and waits, pass two asks again
    // and still waits its 1000 ms, and pass three finds training over and closes without a third
    // request.
    m_host.stopsUntilIdle = 2;
    EXPECT_FALSE(Close(frame));
    EXPECT_EQ(frame->m_strIdleMessage, "Stopping System Training...");
    EXPECT_EQ(m_host.stopRequests, 1);
    EXPECT_FALSE(RetryAfter(hwnd, 1000, m_host));
    EXPECT_EQ(m_host.stopRequests, 2);
    EXPECT_TRUE(RetryAfter(hwnd, 1000, m_host));
    EXPECT_EQ(m_host.stopRequests, 2);
}

TEST_F(MainFrameClose, TrainingThatWillNotStopAsksOnTheFifthPassNoKeepsTheProgramAndResetsTheCounters)
{
    // The answers are used in order: No for the first question, Yes for the second.
    ScopedMessageBoxRecorder boxes({IDNO, IDYES});
    TestFrame* frame = Make();
    const HWND hwnd = frame->m_hWnd;
    m_host.training = TRUE;
    EXPECT_FALSE(Close(frame));
    for (int pass = 2; pass <= 4; ++pass)
        EXPECT_FALSE(RetryAfter(hwnd, 1000, m_host));
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_FALSE(RetryAfter(hwnd, 1000, m_host));
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, kExitAnywayText);
    EXPECT_EQ(boxes.Calls()[0].type & MB_TYPEMASK, static_cast<UINT>(MB_YESNO));
    // Passes one to four each request a stop; the fifth shows the question instead of asking a
    // fifth time.
    EXPECT_EQ(m_host.stopRequests, 4);
    // The question comes before the saving stages, so No leaves with nothing saved.
    EXPECT_EQ(m_host.Count("SaveModified"), 0);
    EXPECT_EQ(frame->m_nTrainingRetries, 0);

    // A later close waits for training again before it asks.
    EXPECT_FALSE(Close(frame));
    EXPECT_EQ(m_host.stopRequests, 5);
    EXPECT_EQ(boxes.Count(), 1u);
    for (int pass = 2; pass <= 4; ++pass)
        EXPECT_FALSE(RetryAfter(hwnd, 1000, m_host));
    // Yes gives up the prediction file only; the portfolio is still saved.
    m_host.portfolioModified = TRUE;
    // With a path set the portfolio is saved without a question, so the box count of two below
    // covers just the two exit questions.
    m_host.portfolioPath = "/data/mine.nnp";
    m_host.documentModified = TRUE;
    EXPECT_TRUE(RetryAfter(hwnd, 1000, m_host));
    EXPECT_EQ(boxes.Count(), 2u);
    // The flag is cleared although SaveModified never ran: the changes are dropped, not written.
    EXPECT_FALSE(m_host.documentModified);
    EXPECT_EQ(m_host.Count("SaveModified"), 0);
    EXPECT_EQ(m_host.Count("LatchPortfolioAlerts"), 1);
    EXPECT_EQ(m_host.Count("SavePortfolioFile(,1)"), 1);
    EXPECT_FALSE(m_pm->IsMessageThreadRunning());
}

TEST_F(MainFrameClose, SavingStages)
{
    // One row of the table: the state of the program manager and host, the scripted box answers,
    // and then the expected outcome.
    struct Case {
        const char* name;
        // autoSave goes to the program manager, the others to the host. saveAnswer is what
        // SaveModified returns; FALSE calls off the close.
        BOOL autoSave, docModified, saveAnswer, portfolioModified, hasInvestments;
        const char* portfolioPath;
        std::vector<int> answers;
        bool closed;
        // Compared as a whole list, so a changed order or an extra call fails as surely as a
        // missing one.
        std::vector<std::string> calls;
        std::vector<std::string> boxes;
    };
    // The rows fix the order of the stages: document first, then the alerts, then the portfolio,
    // then PreparePortfolioClose. A refused save stops after SaveModified, even with a modified
    // portfolio waiting. A portfolio without a path leads to a question only if it has
    // investments: Yes saves it, No clears its modified flag, and without investments it is
    // neither asked about nor saved.
    const Case cases[] = {
        {"auto save, nothing modified",
         TRUE,
         FALSE,
         TRUE,
         FALSE,
         FALSE,
         "",
         {},
         true,
         {"SaveSilently", "SetDocumentModified(0)", "LatchPortfolioAlerts", "PreparePortfolioClose"},
         {}},
        {"modified file saved",
         FALSE,
         TRUE,
         TRUE,
         FALSE,
         FALSE,
         "",
         {},
         true,
         {"SaveModified", "SetDocumentModified(0)", "LatchPortfolioAlerts", "PreparePortfolioClose"},
         {}},
        {"save refused", FALSE, TRUE, FALSE, TRUE, TRUE, "", {}, false, {"SaveModified"}, {}},
        {"new portfolio with investments, No",
         FALSE,
         FALSE,
         TRUE,
         TRUE,
         TRUE,
         "",
         {IDNO},
         true,
         {"SetDocumentModified(0)", "LatchPortfolioAlerts", "SetPortfolioModified(0)",
          "PreparePortfolioClose"},
         {"Save New Portfolio File?"}},
        {"new portfolio with investments, Yes",
         FALSE,
         FALSE,
         TRUE,
         TRUE,
         TRUE,
         "",
         {IDYES},
         true,
         {"SetDocumentModified(0)", "LatchPortfolioAlerts", "SavePortfolioFile(,1)", "PreparePortfolioClose"},
         {"Save New Portfolio File?"}},
        {"new portfolio without investments",
         FALSE,
         FALSE,
         TRUE,
         TRUE,
         FALSE,
         "",
         {},
         true,
         {"SetDocumentModified(0)", "LatchPortfolioAlerts", "PreparePortfolioClose"},
         {}},
        {"named portfolio",
         FALSE,
         FALSE,
         TRUE,
         TRUE,
         TRUE,
         "/data/mine.nnp",
         {},
         true,
         {"SetDocumentModified(0)", "LatchPortfolioAlerts", "SavePortfolioFile(,1)", "PreparePortfolioClose"},
         {}},
    };
    for (const Case& c : cases) {
        ScopedMessageBoxRecorder boxes(c.answers);
        // A fresh host drops the calls recorded by the previous row, but also its links to the
        // program manager and the view, which is why both are set again before Make.
        m_host = RecordingHost{};
        m_host.programManager = m_pm;
        m_host.mainView = &m_view;
        m_pm->m_bAutoSave = c.autoSave;
        m_host.documentModified = c.docModified;
        m_host.saveModifiedAnswer = c.saveAnswer;
        m_host.portfolioModified = c.portfolioModified;
        m_host.hasInvestments = c.hasInvestments;
        m_host.portfolioPath = c.portfolioPath;
        TestFrame* frame = Make();
        EXPECT_EQ(Close(frame), c.closed) << c.name;
        EXPECT_EQ(m_host.calls, c.calls) << c.name;
        std::vector<std::string> shown;
        for (const auto& call : boxes.Calls())
            shown.emplace_back(call.text);
        EXPECT_EQ(shown, c.boxes) << c.name;
        // A refused close must leave the frame usable: visible, and with its retry counter back at
        // zero. It is destroyed by hand here so that no live frame remains when the next row
        // replaces the host.
        if (!c.closed) {
            EXPECT_TRUE(frame->IsWindowVisible()) << c.name;
            EXPECT_EQ(frame->m_nClosingRetries, 0) << c.name;
            frame->DestroyWindow();
            PumpUntilIdle();
        }
    }
}

TEST_F(MainFrameClose, AViewNotReadyToCloseDelaysTheCloseBy2500MillisecondsAndSavesOnlyOnce)
{
    TestFrame* frame = Make();
    const HWND hwnd = frame->m_hWnd;
    m_host.documentModified = TRUE;
    // Three refusals make passes one to three wait; the fourth query finds none left and the close
    // completes.
    m_view.closingAnswers = {0x8004020B, 0x8004020B, 0x8004020B};
    EXPECT_FALSE(Close(frame));
    EXPECT_FALSE(frame->IsWindowVisible()) << "hidden once saved";
    EXPECT_FALSE(RetryAfter(hwnd, 2500, m_host));
    EXPECT_FALSE(RetryAfter(hwnd, 2500, m_host));
    EXPECT_TRUE(RetryAfter(hwnd, 2500, m_host));
    // The view is told how many delays it has already caused, starting from 0.
    EXPECT_EQ(m_view.closingCounters, (std::vector<WPARAM>{0, 1, 2, 3}));
    // The later passes go on from the view's stage: the busy query is repeated, but saving and
    // preparing are not.
    EXPECT_EQ(m_host.Count("SaveModified"), 1);
    EXPECT_EQ(m_host.Count("PreparePortfolioClose"), 1);
}

TEST_F(MainFrameClose, AViewThatNeverGetsReadyIsOverruledAfterFiveDelays)
{
    TestFrame* frame = Make();
    const HWND hwnd = frame->m_hWnd;
    // Ten refusals are more than the frame will ask for. It asks six times, waits five times 2500
    // ms, and closes on the sixth pass although that answer is a refusal too.
    m_view.closingAnswers = std::deque<LRESULT>(10, 0x8004020B);
    EXPECT_FALSE(Close(frame));
    for (int pass = 2; pass <= 5; ++pass)
        EXPECT_FALSE(RetryAfter(hwnd, 2500, m_host));
    EXPECT_TRUE(RetryAfter(hwnd, 2500, m_host));
    EXPECT_EQ(m_view.closingCounters.size(), 6u);
}

TEST_F(MainFrameClose, AnIdleSessionEndIsAgreedWithoutAReason)
{
    BlockFunctions block;
    TestFrame* frame = Make();
    EXPECT_TRUE(frame->SendMessage(WM_QUERYENDSESSION, 0, 0));
    EXPECT_EQ(g_block.creates, 0);
    EXPECT_FALSE(frame->m_bShutdownBlocked);
    // The host's answer to SaveModified is the one thing changed between the two queries, so it
    // alone turns agreement into refusal.
    m_host.saveModifiedAnswer = FALSE;
    EXPECT_FALSE(frame->SendMessage(WM_QUERYENDSESSION, 0, 0)) << "the user kept the session to save";
}

TEST_F(MainFrameClose, TrainingHoldsTheSessionEndUntilItStops)
{
    BlockFunctions block;
    TestFrame* frame = Make();
    m_host.training = TRUE;
    EXPECT_FALSE(frame->SendMessage(WM_QUERYENDSESSION, 0, 0));
    EXPECT_EQ(g_block.creates, 1);
    EXPECT_EQ(g_block.reason, u"ZEVA is stopping training");
    EXPECT_TRUE(frame->m_bShutdownBlocked);
    EXPECT_EQ(m_host.stopRequests, 1);
    // Asked again, the reason is not registered twice.
    EXPECT_FALSE(frame->SendMessage(WM_QUERYENDSESSION, 0, 0));
    EXPECT_EQ(g_block.creates, 1);

    Advance(100);
    EXPECT_TRUE(frame->m_bShutdownBlocked) << "still training";
    m_host.training = FALSE;
    // The state is checked every 100 ms. The check at 100 ms still saw training, so the stop is
    // noticed at 200 ms and not at 199.
    Advance(99);
    EXPECT_EQ(g_block.destroys, 0);
    Advance(1);
    EXPECT_EQ(g_block.destroys, 1);
    EXPECT_FALSE(frame->m_bShutdownBlocked);
    Advance(500);
    EXPECT_EQ(g_block.destroys, 1) << "timer 35 was killed";
}

TEST_F(MainFrameClose, TrainingThatStopsAtOnceAgreesAndRemovesTheReason)
{
    BlockFunctions block;
    TestFrame* frame = Make();
    m_host.training = TRUE;
    // The first request is enough. The reason is registered all the same and removed within the
    // same message, hence one call of each fake.
    m_host.stopsUntilIdle = 1;
    EXPECT_TRUE(frame->SendMessage(WM_QUERYENDSESSION, 0, 0));
    EXPECT_EQ(g_block.creates, 1);
    EXPECT_EQ(g_block.destroys, 1);
    EXPECT_FALSE(frame->m_bShutdownBlocked);
}

TEST_F(MainFrameClose, WithoutTheBlockFunctionsTheUserIsTold)
{
    ScopedMessageBoxRecorder boxes;
    TestFrame* frame = Make();
    m_host.training = TRUE;
    EXPECT_FALSE(frame->SendMessage(WM_QUERYENDSESSION, 0, 0));
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, "ZEVA is attempting to\nstop training\nbefore exiting.");
    // The flag stands for a registered reason, not for the refusal: the session end is refused
    // here while the flag stays clear.
    EXPECT_FALSE(frame->m_bShutdownBlocked);
}

TEST_F(MainFrameClose, TheSessionEndStopsTrainingWithinFourSecondsOnTheClock)
{
    BlockFunctions block;
    // With the clock held, the time that passes is the time the frame itself waits, so 4000 ms can
    // be checked exactly.
    QxFixedNowScope clock(1800000000);
    TestFrame* frame = Make();
    m_host.training = TRUE;
    frame->SendMessage(WM_QUERYENDSESSION, 0, 0);
    // The query above has already made a request, so the count is taken relative to it.
    const int before = m_host.stopRequests;
    g_waited = 0;
    const int64_t start = QxNowMilliseconds();
    frame->SendMessage(WM_ENDSESSION, TRUE, 0);
    EXPECT_EQ(QxNowMilliseconds() - start, 4000);
    EXPECT_EQ(g_waited, 4000u);
    // 16 waits in 4000 ms make 250 ms each.
    EXPECT_EQ(m_host.stopRequests - before, 17) << "one request, then one after each of 16 waits";
    // The reason registered by the query is removed even though training never stopped.
    EXPECT_EQ(g_block.destroys, 1);

    // Training that ends on the third request leaves at once.
    m_host.training = TRUE;
    m_host.stopRequests = 0;
    m_host.stopsUntilIdle = 3;
    g_waited = 0;
    frame->SendMessage(WM_ENDSESSION, TRUE, 0);
    // Three requests with a wait of 250 ms between them: two waits, 500 ms.
    EXPECT_EQ(g_waited, 500u);
    // Not ending: nothing happens.
    m_host.training = TRUE;
    m_host.stopRequests = 0;
    // With -1 no number of requests ends the training, as in the four-second case. A count of zero
    // below therefore comes from the FALSE in the message.
    m_host.stopsUntilIdle = -1;
    frame->SendMessage(WM_ENDSESSION, FALSE, 0);
    EXPECT_EQ(m_host.stopRequests, 0);
}

TEST_F(MainFrameClose, MinimisingIntoTheTrayAndBack)
{
    m_pm->m_bUseTrayIcon = TRUE;
    TestFrame* frame = Make();
    frame->SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
    PumpUntilIdle();
    EXPECT_FALSE(frame->IsWindowVisible());
    EXPECT_FALSE(frame->IsIconic()) << "hidden, not minimised";
    EXPECT_FALSE(frame->m_pTrayIcon->m_bHidden);
    // The list is searched by id, so the test does not depend on the icon's position or on other
    // icons being present.
    bool shown = false;
    for (const auto& icon : QxNotifyIcons())
        shown = shown || icon.id == IDC_TRAY_ICON;
    EXPECT_TRUE(shown);
    // The view gets a pair for each change: first is 1 when minimised and 0 when restored.
    ASSERT_EQ(m_view.minimised.size(), 1u);
    EXPECT_EQ(m_view.minimised[0].first, 1u);

    // 77 is an arbitrary value; it must reach the view unchanged as the second half of the pair.
    frame->SendMessage(UM_TRAYRESTORE, 0, 77);
    PumpUntilIdle();
    EXPECT_TRUE(frame->IsWindowVisible());
    EXPECT_TRUE(frame->m_pTrayIcon->m_bHidden);
    ASSERT_EQ(m_view.minimised.size(), 2u);
    EXPECT_EQ(m_view.minimised[1], (std::pair<WPARAM, LPARAM>(0, 77)));
}

TEST_F(MainFrameClose, WithoutTheTrayTheTaskbarIconCyclesTheTrainingIcons)
{
    m_pm->m_bUseTrayIcon = FALSE;
    TestFrame* frame = Make();
    frame->SetTrainingAnimation(TRUE);
    frame->SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
    PumpUntilIdle();
    EXPECT_TRUE(frame->IsIconic());
    ASSERT_EQ(m_view.minimised.size(), 1u);
    EXPECT_EQ(m_view.minimised[0].first, 1u);
    auto bigIcon = [&] { return reinterpret_cast<HICON>(frame->SendMessage(WM_GETICON, ICON_BIG, 0)); };
    // Seven steps over five icons prove the wrap: step 5 shows icon 0 again and step 6 icon 1.
    // Each step looks at 399 ms and at 400 ms to pin the period.
    for (int step = 0; step < 7; ++step) {
        Advance(399);
        const HICON before = bigIcon();
        Advance(1);
        EXPECT_EQ(bigIcon(), frame->m_hTrainingIcons[step % 5]) << step;
        // From step 1 on, the icon before the tick is the preceding training icon, so a difference
        // shows that the switch falls on the 400th millisecond.
        if (step > 0) {
            EXPECT_NE(bigIcon(), before) << step;
        }
    }
    frame->SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
    PumpUntilIdle();
    EXPECT_EQ(bigIcon(), frame->m_hOwnIcon);
    ASSERT_EQ(m_view.minimised.size(), 2u);
    EXPECT_EQ(m_view.minimised[1].first, 0u);
    // Two full periods, in which a timer still running would have changed the icon.
    Advance(800);
    EXPECT_EQ(bigIcon(), frame->m_hOwnIcon) << "timer 1 was killed";
}

TEST_F(MainFrameClose, TrainingStartedAtStartUpMinimisesIntoTheTray)
{
    m_pm->m_bUseTrayIcon = TRUE;
    m_host.autoRun = TRUE;
    TestFrame* frame = Make();
    frame->SetTrainingAnimation(TRUE);
    EXPECT_EQ(frame->m_pTrayIcon->m_nInterval, 400) << "animates once shown";
    MSG msg{};
    // PM_NOREMOVE leaves the command in the queue, so that PumpUntilIdle below can carry it out
    // and hide the frame.
    ASSERT_TRUE(::PeekMessage(&msg, frame->m_hWnd, WM_SYSCOMMAND, WM_SYSCOMMAND, PM_NOREMOVE));
    // The system uses the low four bits of a WM_SYSCOMMAND wParam itself, so they are masked off
    // before comparing.
    EXPECT_EQ(msg.wParam & 0xFFF0, static_cast<WPARAM>(SC_MINIMIZE));
    PumpUntilIdle();
    EXPECT_FALSE(frame->IsWindowVisible());
    EXPECT_TRUE(frame->m_pTrayIcon->m_bAnimating);
    frame->SetTrainingAnimation(FALSE);
    EXPECT_FALSE(frame->m_pTrayIcon->m_bAnimating);
    PumpUntilIdle();

    // Started by hand, training leaves the frame where it is.
    frame->SendMessage(UM_TRAYRESTORE, 0, 0);
    m_host.autoRun = FALSE;
    frame->SetTrainingAnimation(TRUE);
    EXPECT_FALSE(::PeekMessage(&msg, frame->m_hWnd, WM_SYSCOMMAND, WM_SYSCOMMAND, PM_NOREMOVE));
}
