/*
 * Tests run the error dialog modally with a report, mail settings and a support address, and act
 * as the user through callbacks. Sending goes to a script that records its arguments, so the mail
 * can be compared word for word. The dialog class counts its instances and keeps a topmost flag in
 * statics, which the fixture resets around every test. Further tests cover the restart choice, the
 * sender row, the topmost timer, a second dialog over the first, and the call through
 * CWizardCoreDialogs that returns the choice.
 */
#include "app/wizard/ProgramErrorDlg.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "app/core/ErrorReport.h"
#include "app/core/ZEVAApp.h"
#include "app/wizard/WizardCoreDialogs.h"
#include "app/wizard/WizardResource.h"
#include "app/wizard/tests/ModalDialogRun.h"
#include "foundation/net/TEmailSettings.h"
#include "interfaces/_DQXCheck.h"
#include "platform/core/WinMessages.h"
#include "platform/core/tests/ProcessTestSupport.h"
#include "platform/core/tests/TempRegistry.h"
#include "platform/module/ModuleState.h"
#include "platform/module/Profile.h"
#include "uilib/QXMessageBox.h"
#include "uilib/testing/FakeControlsDialogTest.h"

namespace {

// Ends in a line break on purpose: the mail body and the report view are both expected without it.
constexpr const char* kReport = "Step: loading\r\nModules: zeva 1.0\r\n";

class ProgramErrorDlgTest : public FakeControlsDialogTest {
protected:
    void SetUp() override
    {
        FakeControlsDialogTest::SetUp();
        // Statics outlive the dialogs. Without the reset the first dialog of a test could be
        // numbered above 0, and a dialog with a later number does not keep itself on top.
        CProgramErrorDlg::s_nShown = 0;
        CProgramErrorDlg::s_bTopmost = FALSE;
        m_mailer = m_dir / "xdg-email";
        qxtest::WriteRecordingScript(m_mailer);
        // Created here because the script's path is known only once m_mailer is set; the pointer
        // holds the setting until the fixture goes.
        m_mailerEnv = std::make_unique<qxtest::ScopedEnv>("QX_MAILER", m_mailer);
        // Name, address and server are all filled in, so a test for unusable settings removes just
        // the part it needs.
        m_email.EmailName = "Pat Trader";
        m_email.EmailAddress = "pat@example.org";
        m_email.EmailSMTPServer = "smtp.example.org";
    }
    void TearDown() override
    {
        CProgramErrorDlg::s_nShown = 0;
        CProgramErrorDlg::s_bTopmost = FALSE;
        FakeControlsDialogTest::TearDown();
    }
    INT_PTR Run(CProgramErrorDlg& dialog, const std::function<void(CProgramErrorDlg&)>& inside,
                const std::function<void(CDialog&)>& onTop = {})
    {
        return RunDialog<CProgramErrorDlg>(dialog, m_boxes, m_answer, inside, onTop);
    }
    // Reads the window's extended style, so it shows the real state and not the flag the dialog
    // class keeps.
    static bool Topmost(CWnd& w) { return (w.GetExStyle() & WS_EX_TOPMOST) != 0; }
    // Sends n timer messages directly. Each is handled before the next, so sixty ticks take no
    // waiting and the count is exact.
    static void Tick(CWnd& w, int n)
    {
        for (int i = 0; i < n; ++i)
            w.SendMessage(WM_TIMER, CProgramErrorDlg::kTopmostTimer, 0);
    }
    // Whether the dialog's topmost timer runs (killing it tells; the test ends its use there).
    static bool TimerRuns(CWnd& w) { return ::KillTimer(w.m_hWnd, CProgramErrorDlg::kTopmostTimer) != FALSE; }

    // Declared before m_mailerEnv and so destroyed after it: the setting that points into the
    // directory goes first.
    qxtest::TempDir m_dir;
    std::string m_mailer;
    std::unique_ptr<qxtest::ScopedEnv> m_mailerEnv;
    // Dialogs are given its address, so it has to live longer than they do.
    TEmailSettings m_email;
    std::vector<CString> m_boxes;
    int m_answer = IDOK;
};

} // namespace

TEST_F(ProgramErrorDlgTest, TheMailHoldsTheReportAndTheDescriptionOnlyUnderItsHeading)
{
    // An empty description gives the report alone. "Opening a file" adds a blank line, the heading
    // and then the text.
    const struct {
        const char* description;
        std::string body;
    } cases[] = {
        {"", "Step: loading\r\nModules: zeva 1.0"},
        {"Opening a file",
         "Step: loading\r\nModules: zeva 1.0\r\n\r\nAdditional Information:\r\nOpening a file"},
    };
    for (const auto& c : cases) {
        // Removes the record of the previous row, so old arguments cannot pass for this row's
        // mail.
        std::filesystem::remove(m_mailer + ".argc");
        CProgramErrorDlg dialog("help@example.org", kReport, &m_email);
        const INT_PTR answer = Run(dialog, [&](CProgramErrorDlg& d) {
            d.m_Description.SetWindowText(c.description);
            ClickControl(&d, IDC_ERROR_SEND);
        });
        EXPECT_EQ(answer, IDOK);
        EXPECT_EQ(qxtest::RecordedArgs(m_mailer),
                  (std::vector<std::string>{"--utf8", "--subject", "Uncaught ZEVA Error", "--body", c.body,
                                            "Customer Support <help@example.org>"}))
            << c.description;
        // A sent report leaves the restart choice TRUE, as the untouched box had it.
        EXPECT_TRUE(dialog.m_bRestart);
    }
    ASSERT_EQ(m_boxes.size(), 2u);
    EXPECT_EQ(m_boxes[0],
              "Thank you for submitting this\ninformation.  Someone should\ncontact you shortly to "
              "assist\nyou further with this problem.");
    // The thanks must not quote the sender's address.
    EXPECT_EQ(std::string(m_boxes[0]).find("pat@example.org"), std::string::npos);
}

TEST_F(ProgramErrorDlgTest, AFailedSendSaysWhyAndKeepsTheDialogOpen)
{
    // Replaces the fixture's script for this test with a path where nothing exists, so starting
    // the mailer fails.
    qxtest::ScopedEnv noMailer("QX_MAILER", m_dir / "no-such-mailer");
    CProgramErrorDlg dialog("help@example.org", kReport, &m_email);
    bool open = false;
    Run(dialog, [&](CProgramErrorDlg& d) {
        ClickControl(&d, IDC_ERROR_SEND);
        open = d.IsWindowVisible() != FALSE;
        // The failed send leaves the dialog open, so it takes this second click to end the run.
        ClickControl(&d, IDC_ERROR_DONT_SEND);
    });
    EXPECT_TRUE(open);
    ASSERT_EQ(m_boxes.size(), 1u);
    // The fixed line is 21 characters and a line break, 22 in all; anything longer carries the
    // reason.
    EXPECT_EQ(m_boxes[0].Left(22), "Failed to send eMail.\n") << m_boxes[0];
    EXPECT_GT(m_boxes[0].GetLength(), 22) << "the mail component's reason follows";
}

// Don't Send answers IDOK and takes the choice from the box. Escape answers IDCANCEL and gives
// FALSE even with the box checked, as the third row shows.
TEST_F(ProgramErrorDlgTest, TheRestartChoiceIsReadByDontSendAndNeverByEscape)
{
    const struct {
        int close; // 0 Don't Send, 1 Escape
        BOOL checked;
        INT_PTR answer;
        BOOL restart;
    } cases[] = {
        {0, TRUE, IDOK, TRUE},
        {0, FALSE, IDOK, FALSE},
        {1, TRUE, IDCANCEL, FALSE},
    };
    for (const auto& c : cases) {
        CProgramErrorDlg dialog("help@example.org", kReport, &m_email);
        BOOL checkedAtStart = FALSE;
        const INT_PTR answer = Run(dialog, [&](CProgramErrorDlg& d) {
            // Read before the next line overwrites it, to prove that the box starts out checked.
            checkedAtStart = GetQXControlBool(&d.m_Restart, DISPID_QXCHECK_Check);
            SetQXControlBool(&d.m_Restart, DISPID_QXCHECK_Check, c.checked);
            if (c.close == 0) {
                ClickControl(&d, IDC_ERROR_DONT_SEND);
            } else {
                ::PostMessage(d.m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0);
                PumpUntilIdle();
            }
            EXPECT_FALSE(d.IsWindowVisible());
        });
        EXPECT_TRUE(checkedAtStart);
        EXPECT_EQ(answer, c.answer) << c.close << c.checked;
        EXPECT_EQ(dialog.m_bRestart, c.restart) << c.close << c.checked;
    }
    // One check after the loop is enough, because a mail from any of the three rows would have
    // left a record.
    EXPECT_TRUE(qxtest::RecordedArgs(m_mailer).empty()) << "nothing was sent";
}

TEST_F(ProgramErrorDlgTest, WithoutUsableSettingsTheSenderRowGoesAndTheDialogIsShorter)
{
    TRowLayout layouts[2];
    CString senders[2];
    // A copy with the server emptied: the address alone does not make the settings usable.
    TEmailSettings noServer = m_email;
    noServer.EmailSMTPServer.Empty();
    const TEmailSettings* settings[] = {&m_email, &noServer};
    for (int i = 0; i < 2; ++i) {
        CProgramErrorDlg dialog("help@example.org", kReport, settings[i]);
        Run(dialog, [&](CProgramErrorDlg& d) {
            // Measured while the dialog is open, since the controls have no position after it
            // closes.
            layouts[i] = MeasureRow(d, d.m_Send, d.m_SenderLabel, d.m_Sender);
            d.m_Sender.GetWindowText(senders[i]);
            ClickControl(&d, IDC_ERROR_DONT_SEND);
        });
    }
    EXPECT_TRUE(layouts[0].shown);
    EXPECT_EQ(senders[0], "pat@example.org");
    EXPECT_FALSE(layouts[1].shown);
    // The row takes the edit's height plus a gap of 5. With an edit 20 high, for example, the
    // dialog must be 25 shorter and what lies below must move up by the same 25.
    const int d = layouts[0].editHeight + 5;
    EXPECT_EQ(layouts[0].height - layouts[1].height, d);
    EXPECT_EQ(layouts[0].belowTop - layouts[1].belowTop, d);

    // No record at all: the same as unusable settings.
    CProgramErrorDlg none("help@example.org", kReport, nullptr);
    bool shown = true;
    Run(none, [&](CProgramErrorDlg& e) {
        shown = e.m_Sender.IsWindowVisible() != FALSE;
        ClickControl(&e, IDC_ERROR_DONT_SEND);
    });
    EXPECT_FALSE(shown);
}

TEST_F(ProgramErrorDlgTest, ItStaysOnTopForSixtyTicksAndTheReportViewPausesWithoutResetting)
{
    CProgramErrorDlg dialog("help@example.org", kReport, &m_email);
    bool coveredWhileShown = false;
    CString reportShown;
    Run(
        dialog,
        [&](CProgramErrorDlg& d) {
            EXPECT_TRUE(Topmost(d));
            EXPECT_TRUE(CProgramErrorDlg::s_bTopmost);
            Tick(d, 30);
            // Opens the report view, which the second callback closes. The count must still be 30
            // afterwards, so that another 30 ticks make 60.
            d.SendMessage(UM_WEBLINKCLICKED, 0, 0);
            EXPECT_EQ(d.m_nTimerTicks, 30) << "the count is kept";
            EXPECT_TRUE(Topmost(d));
            Tick(d, 30);
            EXPECT_EQ(d.m_nTimerTicks, 60);
            EXPECT_TRUE(TimerRuns(d)) << "60 ticks: still on top";
            // TimerRuns has just killed the timer in order to test it, so it is started again
            // before the last tick.
            d.SetTimer(CProgramErrorDlg::kTopmostTimer, CProgramErrorDlg::kTopmostPeriodMs, nullptr);
            ::SetWindowPos(d.m_hWnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
            // The topmost style was taken away just before, so finding it back proves that tick 61
            // still acts before the timer stops.
            Tick(d, 1);
            EXPECT_TRUE(Topmost(d)) << "the last tick still puts it on top";
            EXPECT_FALSE(TimerRuns(d)) << "the 61st tick stops the timer";
            ClickControl(&d, IDC_ERROR_DONT_SEND);
        },
        [&](CDialog& other) {
            auto* report = dynamic_cast<CAdditionalInfoDlg*>(&other);
            ASSERT_NE(report, nullptr);
            // While the view is open the two change places: the dialog gives up the top and the
            // view takes it, otherwise the dialog would cover the report.
            coveredWhileShown = !Topmost(dialog) && Topmost(*report);
            report->m_Text.GetWindowText(reportShown);
            // With the timer already stopped this check kills nothing.
            EXPECT_FALSE(TimerRuns(dialog)) << "paused while the report is shown";
            ClickControl(report, IDC_ADDITIONAL_INFO_OK);
        });
    EXPECT_TRUE(coveredWhileShown);
    // Line ends are made uniform, so the comparison does not depend on which kind the edit
    // returns.
    reportShown.Replace("\r\n", "\n");
    EXPECT_EQ(std::string(reportShown), "Step: loading\nModules: zeva 1.0");
    EXPECT_FALSE(CProgramErrorDlg::s_bTopmost) << "the first dialog clears the flag";
}

TEST_F(ProgramErrorDlgTest, OnlyTheFirstErrorDialogKeepsItselfOnTop)
{
    CProgramErrorDlg first("help@example.org", kReport, &m_email);
    CProgramErrorDlg second("help@example.org", kReport, &m_email);
    // Each starts with the opposite of what is expected, so the test fails if the hook never sees
    // the second dialog.
    bool secondTopmost = true, secondTimer = true, flagAfterSecond = false;
    int secondInstance = -1;
    Run(first, [&](CProgramErrorDlg& d) {
        // The new hook acts on the second dialog alone. Its click is also what lets DoModal
        // return.
        QxSetModalHook([&](HWND w) {
            if (CWnd::FromHandlePermanent(w) != &second) return;
            secondInstance = second.m_nInstance;
            secondTopmost = Topmost(second);
            secondTimer = TimerRuns(second);
            ClickControl(&second, IDC_ERROR_DONT_SEND);
        });
        // Runs inside the first dialog's callback, so both are open together and the second is
        // numbered 1.
        second.DoModal();
        // Has to be read before the first dialog is closed, which clears the flag.
        flagAfterSecond = CProgramErrorDlg::s_bTopmost != FALSE;
        ClickControl(&d, IDC_ERROR_DONT_SEND);
    });
    EXPECT_EQ(first.m_nInstance, 0);
    EXPECT_EQ(secondInstance, 1);
    EXPECT_FALSE(secondTopmost);
    EXPECT_FALSE(secondTimer);
    EXPECT_TRUE(flagAfterSecond) << "a later dialog leaves the flag to the first";
    EXPECT_FALSE(CProgramErrorDlg::s_bTopmost);
}

// The last run's report is shown by a program that is starting: it says the last run ended, and
// offers no restart; one shown at the crash says the program needs to close and offers it.
TEST_F(ProgramErrorDlgTest, ThroughTheSeamOnlyAnEndingProgramGivesBackItsInstanceSlot)
{
    TempRegistry registry;
    // Saved before the application object and the registry key change the module state; it is put
    // back after the inner block has destroyed the object.
    const AFX_MODULE_STATE saved = *AfxGetStaticModuleState();
    {
        CZEVAApp app;
        SetRegistryKey("Quarvex Tech");
        CWizardCoreDialogs dialogs;
        const char* const ending =
            "ZEVA has encountered a problem and needs to close.  We are sorry for the inconvenience.";
        const char* const lastRun =
            "ZEVA ended unexpectedly the last time it ran.  We are sorry for the inconvenience.";
        // With the flag for a previous run or a program just ended the slot stays taken; with no
        // flags it is given back. Only the previous run has the other title and no restart box.
        const struct {
            UINT flags;
            BOOL restart;
            bool slotKept;
            const char* title;
            bool restartShown;
        } cases[] = {
            {kErrorReportPreviousRun, FALSE, true, lastRun, false},
            {kErrorReportJustEnded, TRUE, true, ending, true},
            {0, TRUE, false, ending, true},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.flags);
            // Taken anew for each row, because the row without flags gives the slot back.
            ASSERT_GE(app.m_instances.Acquire(), 0);
            CString title;
            bool restartShown = false;
            BOOL restartOffered = TRUE;
            // The dialog is built inside RunProgramErrorDialog, so the test has no object to pass
            // and finds it through its window handle.
            QxSetModalHook([&](HWND w) {
                if (auto* d = dynamic_cast<CProgramErrorDlg*>(CWnd::FromHandlePermanent(w))) {
                    title = QXCaption(d->m_Title);
                    restartShown = d->m_Restart.IsWindowVisible() != FALSE;
                    // The offered state is read first, as the next line overwrites it with the
                    // row's choice.
                    restartOffered = GetQXControlBool(&d->m_Restart, DISPID_QXCHECK_Check);
                    SetQXControlBool(&d->m_Restart, DISPID_QXCHECK_Check, c.restart);
                    ClickControl(d, IDC_ERROR_DONT_SEND);
                }
            });
            EXPECT_EQ(dialogs.RunProgramErrorDialog(kReport, &m_email, "help@example.org", c.flags, nullptr),
                      c.restart);
            // The hook holds references to this row's variables, which end with the iteration, so
            // it is removed before they go.
            QxSetModalHook({});
            EXPECT_EQ(app.m_instances.GetInstance() >= 0, c.slotKept);
            EXPECT_EQ(title.str(), c.title);
            EXPECT_EQ(restartShown, c.restartShown);
            EXPECT_EQ(restartOffered, c.restartShown ? TRUE : FALSE) << "restart is checked where offered";
            // Releases a slot the row kept, so that the next Acquire starts from the same state.
            if (app.m_instances.GetInstance() >= 0) app.m_instances.Release();
        }
    }
    *AfxGetStaticModuleState() = saved;
}
