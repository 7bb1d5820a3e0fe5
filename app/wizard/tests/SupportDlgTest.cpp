/*
 * Runs the support mail dialog modally and follows a message from the edit box to where it ends
 * up: a local SMTP server, or a shell script that logs its arguments in place of the mail program.
 * A send runs on a worker while the dialog waits with m_bPending set, so the tests pump messages
 * until the answer is in. The fixture's m_email is copied into a dialog when Make builds it, so a
 * test must set port and login first. Message boxes collect in m_boxes, and the script's log shows
 * whether the fallback ran.
 */
#include "app/wizard/SupportDlg.h"

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <vector>

#include "app/wizard/WizardResource.h"
#include "app/wizard/tests/ModalDialogRun.h"
#include "foundation/net/SupportAddress.h"
#include "foundation/net/tests/SmtpTestServers.h"
#include "platform/core/Registry.h"
#include "platform/core/tests/HangGuard.h"
#include "platform/core/tests/ProcessTestSupport.h"
#include "platform/core/tests/TempRegistry.h"
#include "uilib/QXMessageBox.h"
#include "uilib/testing/FakeControlsDialogTest.h"

namespace {

// A mail program that appends each call's arguments, one a line after a "---", to <program>.log.
constexpr const char* kLoggingMailer = "#!/bin/sh\n"
                                       "{ echo ---; for a in \"$@\"; do echo \"$a\"; done; } >> \"$0.log\"\n";

class SupportDlgTest : public FakeControlsDialogTest {
protected:
    void SetUp() override
    {
        // The addresses for the two modes differ, so a test can tell from the recipient which one
        // the dialog looked up. A failed write is fatal here, and the test body then does not run.
        FakeControlsDialogTest::SetUp();
        m_mailer = m_dir / "xdg-email";
        qxtest::WriteFile(m_mailer, kLoggingMailer, 0755);
        m_mailerEnv = std::make_unique<qxtest::ScopedEnv>("QX_MAILER", m_mailer);
        CRegKeyExt reg(HKEY_CURRENT_USER);
        ASSERT_TRUE(reg.WriteString(QX_GLOBALS_KEY, QX_SUPPORT_ADDRESS_VALUE, "help@example.org", TRUE));
        ASSERT_TRUE(reg.WriteString(QX_GLOBALS_KEY, QX_SUGGESTIONS_ADDRESS_VALUE, "ideas@example.org", TRUE));
        m_email.EmailName = "Pat Trader";
        m_email.EmailAddress = "pat@example.org";
        m_email.EmailSMTPServer = "127.0.0.1";
    }
    void TearDown() override
    {
        // A worker can outlive its dialog, so the count of running sends must reach zero before
        // the base fixture and the members go.
        EXPECT_TRUE(qxtest::WaitUntil([] { return CSupportDlg::RunningSends() == 0; }));
        FakeControlsDialogTest::TearDown();
    }
    // A dialog with the test's settings (none when usable is false).
    std::unique_ptr<CSupportDlg> Make(int mode, bool withSettings)
    {
        auto dialog = std::make_unique<CSupportDlg>(mode, nullptr);
        if (withSettings) {
            dialog->m_Email = m_email;
            dialog->m_bHasEmail = TRUE;
        }
        // Set with or without mail settings. Only the STARTTLS test creates a file at this path.
        dialog->m_strCAFile = CString(m_certs / "cert.pem");
        return dialog;
    }
    INT_PTR Run(CSupportDlg& dialog, const std::function<void(CSupportDlg&)>& inside)
    {
        return RunDialog<CSupportDlg>(dialog, m_boxes, m_answer, inside);
    }
    // Types the message, clicks "eMail Now" and serves the dialog until the worker has answered.
    static void SendAndWait(CSupportDlg& d, const char* text)
    {
        // Call this from inside Run, while the controls exist. The wait pumps messages itself
        // because it holds the dialog's own thread. A timeout is fatal only to this function: the
        // caller carries on after it.
        d.m_Message.SetWindowText(text);
        ClickControl(&d, IDC_SUPPORT_SEND);
        ASSERT_TRUE(qxtest::WaitUntil([&] {
            PumpUntilIdle();
            return !d.m_bPending;
        }));
    }
    // The script appends to "$0.log", which is this path. A test that expects no mail compares the
    // result with "", so a log that was never written has to read as empty.
    std::string MailerLog() const { return qxtest::ReadFile(m_mailer + ".log"); }

    TempRegistry m_registry;
    qxtest::TempDir m_dir, m_certs;
    std::string m_mailer;
    // Declared after m_dir and so destroyed before it: the variable's override ends while the
    // folder it points into still exists.
    std::unique_ptr<qxtest::ScopedEnv> m_mailerEnv;
    TEmailSettings m_email;
    std::vector<CString> m_boxes;
    int m_answer = IDOK;
};

constexpr const char* kSentText = "Thank You\n\nSomeone will contact you shortly\nif necessary";

} // namespace

TEST_F(SupportDlgTest, UsableSettingsSendOverStartTlsWithTheCaptionAsSubject)
{
    // The certificate must exist before the server starts with it. Make hands the same cert.pem to
    // the dialog as its CA file, which is how the client can verify this server.
    ASSERT_TRUE(smtptest::MakeCertificate(m_certs.Path()));
    smtptest::LocalMailServer server(
        {"--tls", CString(m_certs / "cert.pem"), CString(m_certs / "key.pem"), "--user", "pat", "s3cret"});
    ASSERT_GT(server.Port(), 0);
    // The port is known only once the server is up, and it has to be in m_email before Make copies
    // the settings.
    m_email.EmailSMTPPort = server.Port();
    // The server takes AUTH only over TLS: a delivered message proves STARTTLS.
    m_email.SMTPRequiresAuth = TRUE;
    m_email.SMTPUserName = "pat";
    m_email.SMTPPassword = "s3cret";
    const struct {
        int mode;
        const char* subject;
        const char* to;
    } cases[] = {
        {CSupportDlg::kReportBug, "Customer Support", "help@example.org"},
        {CSupportDlg::kSuggestion, "Submit a Suggestion", "ideas@example.org"},
    };
    // One server takes both cases, so the message number runs on: 1 for the bug report, 2 for the
    // suggestion.
    int n = 0;
    for (const auto& c : cases) {
        auto dialog = Make(c.mode, true);
        CString sender;
        const INT_PTR answer = Run(*dialog, [&](CSupportDlg& d) {
            // Read while the dialog is running, as the control's window is gone once Run returns.
            d.m_Sender.GetWindowText(sender);
            SendAndWait(d, "  The chart froze.  ");
        });
        EXPECT_EQ(answer, IDOK) << c.subject;
        EXPECT_EQ(sender, "pat@example.org");
        const std::string delivered = server.Message(++n);
        // Searching backwards from position 0 can match only at the start, so this checks that
        // From and To are the first two header lines, in that order.
        EXPECT_EQ(
            delivered.rfind("From: Pat Trader <pat@example.org>\r\nTo: " + std::string(c.to) + "\r\n", 0), 0u)
            << delivered;
        EXPECT_NE(delivered.find("Subject: " + std::string(c.subject) + "\r\n"), std::string::npos)
            << delivered;
        // The text was typed with two spaces at each end, and the body must arrive without them.
        EXPECT_NE(delivered.find("\r\n\r\nThe chart froze.\r\n"), std::string::npos) << delivered;
        EXPECT_EQ(delivered.find("s3cret"), std::string::npos);
    }
    EXPECT_EQ(m_boxes, (std::vector<CString>{kSentText, kSentText}));
    EXPECT_EQ(MailerLog(), "") << "the mail program was not needed";
}

// The 554 greeting turns the client away before it can send a command, so the mail has to take the
// second route. The dialog still answers IDOK, as it does after an SMTP delivery.
TEST_F(SupportDlgTest, ARefusingServerHandsTheMailToTheMailProgram)
{
    const struct {
        int mode;
        // The script's exact log, one argument a line. For a bug report the subject on this route
        // is "Report Bug", while over SMTP it is "Customer Support"; a suggestion has the same
        // subject on both.
        const char* expected;
    } cases[] = {
        {CSupportDlg::kReportBug,
         "---\n--utf8\n--subject\nReport Bug\n--body\nIt crashed\nCustomer Support <help@example.org>\n"},
        {CSupportDlg::kSuggestion,
         "---\n--utf8\n--subject\nSubmit a Suggestion\n--body\nIt crashed\nSubmit a "
         "Suggestion <ideas@example.org>\n"},
    };
    for (const auto& c : cases) {
        // The script appends, so the first case's entry would otherwise stay in front of the
        // second's and the comparison could never match.
        std::filesystem::remove(m_mailer + ".log");
        smtptest::ScriptedServer server({"554 No service here\r\n"}, smtptest::Agreeable);
        m_email.EmailSMTPPort = static_cast<int>(server.Port());
        auto dialog = Make(c.mode, true);
        EXPECT_EQ(Run(*dialog, [&](CSupportDlg& d) { SendAndWait(d, "It crashed"); }), IDOK);
        // The mail program is a process of its own and may still be writing after the dialog has
        // closed. Waiting for the whole text also passes over a half-written log.
        ASSERT_TRUE(qxtest::WaitUntil([&] { return MailerLog() == c.expected; })) << MailerLog();
    }
}

TEST_F(SupportDlgTest, WithoutUsableSettingsTheSenderRowIsGoneAndTheMailProgramIsUsedAtOnce)
{
    // Indexed by usable: 0 is the dialog without settings, 1 the one with them.
    TRowLayout layouts[2];
    m_email.EmailSMTPPort = 1; // never reached
    for (int usable = 0; usable < 2; ++usable) {
        auto dialog = Make(CSupportDlg::kReportBug, usable == 1);
        Run(*dialog, [&](CSupportDlg& d) {
            layouts[usable] = MeasureRow(d, d.m_Message, d.m_SenderLabel, d.m_Sender);
            if (usable == 0) {
                EXPECT_EQ(d.m_pConnection, nullptr);
                SendAndWait(d, "Help");
            } else {
                // Cancelled rather than sent, so that the log can come only from the dialog
                // without settings.
                ClickControl(&d, IDC_SUPPORT_CANCEL);
            }
        });
    }
    EXPECT_FALSE(layouts[0].shown);
    EXPECT_TRUE(layouts[1].shown);
    // The hidden row takes its edit's height and a gap of 5 with it. With an edit 20 high, the
    // dialog must be 25 shorter and what lies below must sit 25 higher.
    const int d = layouts[1].editHeight + 5;
    EXPECT_EQ(layouts[1].height - layouts[0].height, d);
    EXPECT_EQ(layouts[1].belowTop - layouts[0].belowTop, d);
    ASSERT_TRUE(qxtest::WaitUntil([&] { return !MailerLog().empty(); }));
    EXPECT_NE(MailerLog().find("Report Bug"), std::string::npos);
}

TEST_F(SupportDlgTest, TwoQuickClicksStartOneSendAndAFailureKeepsTheDialogOpen)
{
    // Replaces the fixture's script with a path where no program lies. As the dialog has no mail
    // settings either, the send must fail.
    qxtest::ScopedEnv noMailer("QX_MAILER", m_dir / "no-such-mailer");
    auto dialog = Make(CSupportDlg::kReportBug, false);
    bool openAfterFailure = false;
    BOOL enabledAgain = FALSE;
    Run(*dialog, [&](CSupportDlg& d) {
        d.m_Message.SetWindowText("Twice");
        ClickControl(&d, IDC_SUPPORT_SEND);
        // The second click comes before any messages are pumped, which is why SendAndWait is not
        // used here. A second send would show up as a second box in m_boxes.
        ClickControl(&d, IDC_SUPPORT_SEND);
        EXPECT_FALSE(d.m_Message.IsWindowEnabled());
        ASSERT_TRUE(qxtest::WaitUntil([&] {
            PumpUntilIdle();
            return !d.m_bPending;
        }));
        // Both states are taken inside the run, because after it the window no longer exists. The
        // Cancel click below is needed to end the run, since a failed send leaves the dialog open.
        openAfterFailure = d.IsWindowVisible() != FALSE;
        enabledAgain = d.m_Message.IsWindowEnabled() && GetQXControlBool(&d.m_Send, DISPID_ENABLED);
        ClickControl(&d, IDC_SUPPORT_CANCEL);
    });
    EXPECT_EQ(m_boxes, std::vector<CString>{"Failed to send eMail."}) << "one send, one answer";
    EXPECT_TRUE(openAfterFailure);
    EXPECT_TRUE(enabledAgain);
}

TEST_F(SupportDlgTest, ClosingWhileTheWorkerRunsEndsCleanly)
{
    // The server holds its greeting until the dialog has gone.
    std::promise<void> release;
    // Declared before the server, whose handler holds these by reference, so they outlive it.
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> connected{false};
    smtptest::ScriptedServer holding({"220 ready\r\n"}, [&](const std::string& command) -> std::string {
        // The worker is held at its EHLO: the handler reports the connection, blocks until the
        // test releases it, then closes instead of replying.
        if (command.rfind("EHLO", 0) == 0) {
            connected = true;
            released.wait();
            return "<close>";
        }
        return smtptest::Agreeable(command);
    });
    m_email.EmailSMTPPort = static_cast<int>(holding.Port());
    auto dialog = Make(CSupportDlg::kReportBug, true);
    const INT_PTR answer = Run(*dialog, [&](CSupportDlg& d) {
        d.m_Message.SetWindowText("Closing");
        ClickControl(&d, IDC_SUPPORT_SEND);
        // Escape must not come before the worker is known to be in the middle of its exchange, or
        // the test could close a dialog whose send had not begun.
        ASSERT_TRUE(qxtest::WaitUntil([&] { return connected.load(); }));
        // The buttons are off while sending: the user closes with Escape.
        ::PostMessage(d.m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0);
        PumpUntilIdle();
    });
    EXPECT_EQ(answer, IDCANCEL);
    // The dialog is destroyed first and the worker released second, so the worker finishes with no
    // dialog to report to. Without the release it would stay blocked and the running count would
    // not drop.
    dialog.reset();
    release.set_value();
    EXPECT_TRUE(qxtest::WaitUntil([] { return CSupportDlg::RunningSends() == 0; }));
    // Handles whatever the worker may have posted on its way out, so that a late box would be
    // recorded before the check.
    PumpUntilIdle();
    EXPECT_TRUE(m_boxes.empty()) << "nothing is shown for a dialog that has gone";
}
