// The main frame's test kit: a recording host, a main view that answers the closing broadcast,
// a frame whose bars can be made to fail, and a fixture on a temporary store with settable clocks.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "app/core/MainFrame.h"
#include "app/core/MainFrameHost.h"
#include "app/core/MainFrameResource.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/COMContainer.h"
#include "platform/core/Clock.h"
#include "platform/core/Messages.h"
#include "platform/core/tests/TempRegistry.h"
#include "platform/gui/SystemMetrics.h"
#include "platform/gui/tests/OffscreenApplication.h"
#include "platform/module/ModuleState.h"
#include "platform/module/Profile.h"

namespace mainframe_test {

// Records what the frame asks and does; the answers are set by the test.
class RecordingHost : public IMainFrameHost {
public:
    // ---- answers
    int busyPasses = 0; // IsAppBusy answers TRUE this many times
    BOOL training = FALSE;
    // The count runs over the host's whole life, so a test that sets training back to TRUE after
    // the limit sees the next request end it.
    int stopsUntilIdle = -1; // training ends after this many stop requests; -1 never
    BOOL autoRun = FALSE;
    CString appName = "ZEVA";
    CWnd* mainView = nullptr;
    CZEVAProgMngr* programManager = nullptr;
    BOOL hasDocument = TRUE;
    BOOL documentModified = FALSE;
    BOOL saveModifiedAnswer = TRUE;
    CCOMContainer* container = nullptr;
    CString portfolioPath;
    BOOL portfolioModified = FALSE;
    BOOL hasInvestments = FALSE;
    // ---- record
    std::vector<std::string> calls;
    int busyQueries = 0;
    int stopRequests = 0;

    BOOL IsAppBusy() override
    {
        ++busyQueries;
        // With busyPasses at 2, three queries answer TRUE, TRUE, FALSE and leave busyQueries at 3.
        if (busyPasses > 0) {
            --busyPasses;
            return TRUE;
        }
        return FALSE;
    }
    CString GetAppName() override { return appName; }
    BOOL IsAutoRun() override { return autoRun; }
    CZEVAProgMngr* GetProgramManager() override { return programManager; }
    CWnd* GetMainView() override { return mainView; }
    BOOL IsTraining() override { return training; }
    void StopTraining() override
    {
        ++stopRequests;
        calls.push_back("StopTraining");
        // With stopsUntilIdle at 2, the first request leaves training TRUE and the second clears
        // it; at 0 the first request is already enough.
        if (stopsUntilIdle >= 0 && stopRequests >= stopsUntilIdle) training = FALSE;
    }
    BOOL HasDocument() override { return hasDocument; }
    BOOL IsDocumentModified() override { return documentModified; }
    void SetDocumentModified(BOOL modified) override
    {
        documentModified = modified;
        calls.push_back(modified ? "SetDocumentModified(1)" : "SetDocumentModified(0)");
    }
    // Only records and answers: documentModified keeps its value, whatever the answer.
    BOOL SaveModified() override
    {
        calls.push_back("SaveModified");
        return saveModifiedAnswer;
    }
    void SaveSilently() override { calls.push_back("SaveSilently"); }
    CCOMContainer* GetDocumentContainer() override { return container; }
    CString GetPortfolioFilePath() override { return portfolioPath; }
    void SavePortfolioFile(const CString& name, BOOL clearModified) override
    {
        // The flag is written as a number, so a call with "a.nnp" and TRUE is recorded as
        // "SavePortfolioFile(a.nnp,1)".
        calls.push_back("SavePortfolioFile(" + std::string(name) + "," + std::to_string(clearModified) + ")");
        // Cleared directly, so no "SetPortfolioModified(0)" appears in the record for it.
        if (clearModified) portfolioModified = FALSE;
    }
    void SetPortfolioModified(BOOL modified) override
    {
        portfolioModified = modified;
        calls.push_back(modified ? "SetPortfolioModified(1)" : "SetPortfolioModified(0)");
    }
    BOOL IsPortfolioModified() override { return portfolioModified; }
    void LatchPortfolioAlerts() override { calls.push_back("LatchPortfolioAlerts"); }
    BOOL PortfolioHasInvestments() override { return hasInvestments; }
    void PreparePortfolioClose() override { calls.push_back("PreparePortfolioClose"); }

    // Compares whole entries: a call recorded with arguments must be asked for with them, as in
    // "SetDocumentModified(0)".
    int Count(const std::string& call) const
    {
        int n = 0;
        for (const auto& c : calls)
            n += c == call;
        return n;
    }
};

// The main view: answers the closing broadcast from a queue (then 0) and keeps the minimised
// notices it receives.
class RecordingView : public CWnd {
public:
    std::deque<LRESULT> closingAnswers;
    std::vector<WPARAM> closingCounters;
    std::vector<std::pair<WPARAM, LPARAM>> minimised;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == UM_APPCLOSING) {
            // Recorded before the queue is looked at, so broadcasts answered with the default 0
            // are kept as well.
            closingCounters.push_back(wParam);
            if (closingAnswers.empty()) return 0;
            const LRESULT answer = closingAnswers.front();
            closingAnswers.pop_front();
            return answer;
        }
        // Unlike the closing broadcast, this notice still goes on to CWnd after it is recorded.
        if (message == UM_MAINWNDMINIMIZED) minimised.emplace_back(wParam, lParam);
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// A frame whose bars of one resource cannot be made.
class TestFrame : public CMainFrame {
public:
    explicit TestFrame(IMainFrameHost* host) : CMainFrame(host) {}
    // Compared with the bar's resource in CreateFrameBar, so it must be set before the frame is
    // created.
    UINT failingBar = 0;
    using CMainFrame::OnTimer;

protected:
    BOOL CreateFrameBar(CMainFrameToolBar* bar, UINT resource, DWORD style, CImageList* images,
                        CImageList* disabledImages) override
    {
        // The base is not called, so the frame meets a bar that was never made, not one that was
        // made and then lost.
        if (resource == failingBar) return FALSE;
        return CMainFrame::CreateFrameBar(bar, resource, style, images, disabledImages);
    }
};

// The timer clock of the tests.
inline ULONGLONG g_timerTicks = 1000000;
// Returns g_timerTicks, which SetUp does not reset: the clock keeps rising from one test to the
// next, so tests should rely on differences and not on absolute values.
inline ULONGLONG TestTimerClock()
{
    return g_timerTicks;
}
// The frame's waits advance the fixed clock and are added up.
inline DWORD g_waited = 0;
inline void TestWait(DWORD milliseconds)
{
    // Nothing sleeps here; a test reads g_waited to learn how long the frame would have waited.
    g_waited += milliseconds;
    // The cast comes first so that the product is formed in 64 bits: a wait of 250 advances the
    // fixed clock by 250000. The timer clock does not move with it.
    if (QxIsNowFixed()) QxAdvanceFixedNow(static_cast<int64_t>(milliseconds) * 1000);
}

// Holds process-wide state (module state, timer clock, wait function) that SetUp replaces and
// TearDown puts back, so that tests do not affect each other.
class MainFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The program's own module, named as the program, finds the frame's resources.
        m_savedModule = *AfxGetStaticModuleState();
        AfxGetStaticModuleState()->m_strAppName = "ZEVA";
        SetRegistryKey("Quarvex Tech");
        m_previousClock = QxSetTimerClockForTesting(&TestTimerClock);
        m_previousWait = CMainFrame::SetWaitFunction(&TestWait);
        g_waited = 0;
        // Owned by the fixture; the host and the view only get to know it through pointers.
        m_pm = new CZEVAProgMngr(5, 5, 5, 30, 3);
        m_host.programManager = m_pm;
        m_view.CreateEx(0, nullptr, "view", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr);
        m_host.mainView = &m_view;
        m_pm->SetMainView(&m_view);
    }
    void TearDown() override
    {
        // A test may have closed its frame already, so each stored handle is checked before it is
        // destroyed.
        for (HWND w : m_windows)
            if (::IsWindow(w)) ::DestroyWindow(w);
        if (m_view.m_hWnd) m_view.DestroyWindow();
        // Messages left by the destroyed windows are handled while the program manager and the
        // test clocks are still in place.
        PumpUntilIdle();
        // The manager lets go of the view before it is deleted itself.
        m_pm->ClearMainView();
        delete m_pm;
        CMainFrame::SetWaitFunction(m_previousWait);
        QxSetTimerClockForTesting(m_previousClock);
        QxResetSystemTables();
        QxClearFixedNow();
        *AfxGetStaticModuleState() = m_savedModule;
    }
    // Returns null when creation fails. The expectation does not stop the test, so a caller that
    // goes on to use the frame relies on creation having succeeded.
    TestFrame* Make(UINT failingBar = 0, BOOL expectCreated = TRUE)
    {
        auto* frame = new TestFrame(&m_host);
        frame->failingBar = failingBar;
        const BOOL created =
            frame->Create(nullptr, "ZEVA", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 1024, 768));
        EXPECT_EQ(created, expectCreated);
        if (!created) return nullptr;
        m_windows.push_back(frame->m_hWnd);
        // The document template's initial update lays the bars out.
        frame->RecalcLayout();
        // Work posted during creation and layout is finished before the test gets the frame.
        PumpUntilIdle();
        return frame;
    }
    // The clock jumps by the whole amount at once, and messages are pumped only after the jump,
    // not at steps in between.
    static void Advance(ULONGLONG ms)
    {
        g_timerTicks += ms;
        PumpUntilIdle();
    }

    // Declared first, so it is set up before the other members and destroyed after them.
    TempRegistry m_registry;
    AFX_MODULE_STATE m_savedModule;
    QxTimerClock m_previousClock = nullptr;
    CMainFrame::WaitFunction m_previousWait = nullptr;
    CZEVAProgMngr* m_pm = nullptr;
    RecordingHost m_host;
    RecordingView m_view;
    std::vector<HWND> m_windows;
};

} // namespace mainframe_test
