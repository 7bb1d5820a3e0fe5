// The main frame's closing stages, the session end and the notification-area icon.
#include "app/core/MainFrame.h"

#include "app/core/MainFrameHost.h"
#include "app/core/MainFrameResource.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "platform/core/Clock.h"
#include "platform/core/SystemFunctions.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Windows.h"
#include "platform/module/ModuleState.h"
#include "uilib/SystemTray.h"

namespace {

constexpr LPCSTR kUserLibrary = "USER32.dll";
constexpr char16_t kBlockReason[] = u"ZEVA is stopping training";
// Upper bound for the blocking wait in OnEndSession. With steps of kStepWaitMs that is about 4000
// / 250 = 16 stop requests.
constexpr int64_t kEndSessionDeadlineMs = 4000;
constexpr DWORD kStepWaitMs = 250;

// The buffer starts zeroed, so an id without a string gives an empty text. Texts beyond 1023
// characters are cut.
CString LoadText(UINT id)
{
    char buffer[1024] = {};
    ::LoadString(AfxFindResourceHandle(), id, buffer, sizeof buffer);
    return buffer;
}

} // namespace

// Called when the user backs out of closing, so that the next close starts again with all its
// retries and saves once more.
void CMainFrame::ResetCloseRetries()
{
    m_nBusyRetries = 0;
    m_nTrainingRetries = 0;
    m_nClosingRetries = 0;
}

// Runs as a restartable sequence. A stage that has to wait arms kCloseTimer and returns; OnTimer
// then posts WM_CLOSE, which enters here again from the top. The three retry counters are the only
// memory between passes, so each stage must be harmless to repeat or be guarded by its counter.
void CMainFrame::OnClose()
{
    CZEVAProgMngr* pm = m_pHost ? m_pHost->GetProgramManager() : nullptr;
    if (!m_pHost || !pm) {
        CFrameWnd::OnClose();
        return;
    }

    // 1. the notification threads
    pm->StopNotificationThreads();
    Wait(kStepWaitMs);

    // 2. a busy application
    if (m_nBusyRetries <= kRetryLimit && m_pHost->IsAppBusy()) {
        ++m_nBusyRetries;
        if (m_nBusyRetries < kRetryLimit) {
            SetTimer(kCloseTimer, 200);
            return;
        }
    }

    // 3. a running training
    if (m_nTrainingRetries <= kRetryLimit && m_pHost->GetMainView() && m_pHost->IsTraining()) {
        ++m_nTrainingRetries;
        if (m_nTrainingRetries < kRetryLimit) {
            SetIdleMessage("Stopping System Training...");
            m_pHost->StopTraining();
            SetTimer(kCloseTimer, 1000);
            return;
        }
        if (AfxMessageBox(LoadText(IDS_TRAINING_EXIT_ANYWAY), MB_YESNO) != IDYES) {
            ResetCloseRetries();
            return;
        }
        // Only the prediction file is given up; the portfolio keeps its closing steps.
        m_pHost->SetDocumentModified(FALSE);
        ShowWindow(SW_HIDE);
        pm->StopMessageThread();
        SavePortfolioOnClose();
        FinishClose();
        return;
    }

    // 4. saving, on the first pass of the broadcast only
    if (m_nClosingRetries == 0) {
        if (pm->m_bAutoSave) {
            m_pHost->SaveSilently();
        } else if (m_pHost->IsDocumentModified()) {
            m_bClosing = FALSE;
            ::SetCursor(nullptr);
            if (!m_pHost->SaveModified()) {
                // Nothing has been hidden or closed yet, so a cancelled save leaves the frame
                // usable.
                ResetCloseRetries();
                return;
            }
        }
        // Cleared after saving, so that the frame's base close handler does not find a modified
        // document and ask a second time.
        m_pHost->SetDocumentModified(FALSE);
        SavePortfolioOnClose();
        ShowWindow(SW_HIDE);
        m_pHost->PreparePortfolioClose();
    }

    // 5. the program's windows may not be ready yet
    const LRESULT answer = pm->SendToMainView(UM_APPCLOSING, static_cast<WPARAM>(m_nClosingRetries), 0);
    if ((answer & kNotReadyToClose) && m_nClosingRetries < kRetryLimit) {
        ++m_nClosingRetries;
        SetTimer(kCloseTimer, 2500);
        return;
    }

    // 6. and 7.
    pm->StopMessageThread();
    Wait(kStepWaitMs);
    FinishClose();
}

// Chooses between three cases. A portfolio with a path is saved without a question, a new one with
// investments only after the user agrees, and a new empty one not at all. Alerts are latched
// before the modified test, so this happens for an unchanged portfolio too.
void CMainFrame::SavePortfolioOnClose()
{
    m_pHost->LatchPortfolioAlerts();
    if (!m_pHost->IsPortfolioModified()) return;
    const BOOL isNew = m_pHost->GetPortfolioFilePath().IsEmpty();
    if (isNew && m_pHost->PortfolioHasInvestments()) {
        if (AfxMessageBox("Save New Portfolio File?", MB_YESNO | MB_ICONQUESTION) == IDNO) {
            // A refusal drops the modified mark, so the same changes aren't offered again later in
            // the close.
            m_pHost->SetPortfolioModified(FALSE);
            return;
        }
    } else if (isNew) {
        // A new portfolio without investments is not offered for saving.
        return;
    }
    if (m_pHost->IsDocumentModified()) {
        m_bClosing = FALSE;
        ::SetCursor(nullptr);
    }
    m_pHost->SavePortfolioFile(CString(), TRUE);
}

void CMainFrame::FinishClose()
{
    CFrameWnd::OnClose();
}

// Answering FALSE holds the session end back. kShutdownTimer then polls every 100 ms and lifts the
// block once training has ended. If the stop request takes effect at once, the block is removed
// here and the session may end.
BOOL CMainFrame::OnQueryEndSession()
{
    // The framework's answer: the documents are saved or the user keeps the session.
    if (m_pHost && !m_pHost->SaveModified()) return FALSE;
    if (m_pHost && m_pHost->GetMainView() && m_pHost->IsTraining()) {
        m_pHost->StopTraining();
        BlockShutdown();
        if (m_pHost->IsTraining()) {
            SetTimer(kShutdownTimer, kShutdownInterval);
            return FALSE;
        }
        UnblockShutdown();
        return TRUE;
    }
    return TRUE;
}

// Windows may end the process as soon as this handler returns, so the wait for training has to
// happen inside it, not through a timer. The stop request is repeated on each step until training
// ends or the deadline passes.
void CMainFrame::OnEndSession(BOOL ending)
{
    if (!ending) return;
    if (m_pHost && m_pHost->GetMainView() && m_pHost->IsTraining()) {
        const int64_t deadline = QxNowMilliseconds() + kEndSessionDeadlineMs;
        m_pHost->StopTraining();
        while (m_pHost->IsTraining() && QxNowMilliseconds() < deadline) {
            Wait(kStepWaitMs);
            m_pHost->StopTraining();
        }
    }
    if (m_bShutdownBlocked) {
        auto destroy = reinterpret_cast<PFN_SHUTDOWNBLOCKREASONDESTROY>(
            QxFindSystemFunction(kUserLibrary, "ShutdownBlockReasonDestroy"));
        if (destroy && destroy(m_hWnd)) m_bShutdownBlocked = FALSE;
    }
}

// The function is looked up at run time because older Windows versions don't export it; a message
// box stands in for it there. The flag records whether a reason was really registered, so that
// only then is one destroyed.
void CMainFrame::BlockShutdown()
{
    if (m_bShutdownBlocked) return;
    auto create = reinterpret_cast<PFN_SHUTDOWNBLOCKREASONCREATE>(
        QxFindSystemFunction(kUserLibrary, "ShutdownBlockReasonCreate"));
    if (create) {
        m_bShutdownBlocked = create(m_hWnd, reinterpret_cast<const WCHAR*>(kBlockReason)) ? TRUE : FALSE;
        return;
    }
    AfxMessageBox("ZEVA is attempting to\nstop training\nbefore exiting.");
}

void CMainFrame::UnblockShutdown()
{
    if (!m_bShutdownBlocked) return;
    auto destroy = reinterpret_cast<PFN_SHUTDOWNBLOCKREASONDESTROY>(
        QxFindSystemFunction(kUserLibrary, "ShutdownBlockReasonDestroy"));
    // The flag falls only on success, so a failed call is tried again the next time.
    if (destroy && destroy(m_hWnd)) m_bShutdownBlocked = FALSE;
}

void CMainFrame::OnSysCommand(UINT id, LPARAM lParam)
{
    // Windows uses the low four bits of the command internally, so they are masked off before
    // comparing: 0xF022 becomes 0xF020, SC_MINIMIZE. The base class still gets the unmasked id.
    const UINT command = id & 0xFFF0;
    if (command == SC_MINIMIZE && UseTrayIcon()) {
        if (m_pTrayIcon) m_pTrayIcon->ShowIcon();
        ShowWindow(SW_HIDE);
    } else {
        CQXFrameWnd::WindowProc(WM_SYSCOMMAND, id, lParam);
    }
    if (command == SC_MINIMIZE) {
        PostToMainView(UM_MAINWNDMINIMIZED, 1, 0);
        if (m_bAnimating) SetTimer(kIconTimer, kIconInterval);
    } else if (command == SC_RESTORE || command == SC_MAXIMIZE) {
        PostToMainView(UM_MAINWNDMINIMIZED, 0, 0);
        KillTimer(kIconTimer);
        ShowOwnIcon();
    }
}

// Counterpart of minimizing to the notification area: it undoes the hidden window, the icon and
// the animation, and passes lParam on to the main view.
LRESULT CMainFrame::OnTrayRestore(WPARAM, LPARAM lParam)
{
    ShowWindow(SW_SHOW);
    if (m_pTrayIcon) m_pTrayIcon->HideIcon();
    KillTimer(kIconTimer);
    ShowOwnIcon();
    PostToMainView(UM_MAINWNDMINIMIZED, 0, lParam);
    return 0;
}

void CMainFrame::SetTrainingAnimation(BOOL on)
{
    m_bAnimating = on ? TRUE : FALSE;
    if (m_bAnimating) {
        if (m_pTrayIcon) m_pTrayIcon->Animate(kIconInterval, -1);
        m_nCaptionIconFrame = 0;
        // The caption timer is needed only for a frame minimized to the taskbar. One minimized
        // later gets its timer from OnSysCommand, which checks m_bAnimating.
        if (!UseTrayIcon() && m_hWnd && IsIconic()) SetTimer(kIconTimer, kIconInterval);
    } else {
        if (m_pTrayIcon) m_pTrayIcon->StopAnimation(FALSE);
        if (m_hWnd) {
            KillTimer(kIconTimer);
            ShowOwnIcon();
        }
    }
    // Posted, so the minimizing runs through OnSysCommand after this call has returned.
    if (m_pHost && m_pHost->IsAutoRun() && UseTrayIcon() && m_hWnd)
        PostMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
}

void CMainFrame::OnTimer(UINT_PTR id)
{
    switch (id) {
    case kIconTimer:
        SelectCaptionIcon(m_nCaptionIconFrame, TRUE);
        SelectCaptionIcon(m_nCaptionIconFrame, FALSE);
        // Cycles through frames 0 to 4, matching the five training icons.
        m_nCaptionIconFrame = (m_nCaptionIconFrame + 1) % 5;
        break;
    case kCloseTimer:
        // Windows timers repeat, so this one is stopped to give a single new close attempt for
        // each wait.
        KillTimer(kCloseTimer);
        PostMessage(WM_CLOSE, 0, 0);
        break;
    case kShutdownTimer:
        if (!m_pHost || !m_pHost->IsTraining()) {
            KillTimer(kShutdownTimer);
            UnblockShutdown();
        }
        break;
    case kClockTimer:
        if (m_wndStatusBar.m_hWnd) OnClockTimer();
        break;
    case kDataStatusTimer: UpdateDataStatusPane(); break;
    default: break;
    }
    CQXFrameWnd::WindowProc(WM_TIMER, id, 0);
}
