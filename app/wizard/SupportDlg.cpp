/*
 * Takes a typed message off the window's thread and brings the outcome back to it. OnSend packs
 * the texts, a copy of the settings and the connection into a heap job; SendThread runs SendJob on
 * that job and posts the result, which OnSendFinished shows. The connection is made once, when the
 * dialog opens, and moves into the job, so dialog and worker do not share it. A count common to
 * the dialogs of the process goes up before a worker starts and down as its last step.
 */
#include "app/wizard/SupportDlg.h"

#include "app/core/ZEVAApp.h"
#include "app/wizard/ProgramDialogKit.h"
#include "app/wizard/WizardResource.h"
#include "foundation/net/SMTPMessage.h"
#include "foundation/net/SupportAddress.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/ExceptionExt.h"
#include "foundation/system/ProcessLaunch.h"
#include "foundation/system/ThreadPool.h"
#include "platform/core/Shell.h"
#include "platform/core/WinMessages.h"
#include "platform/gui/Windows.h"
#include "uilib/QXMessageBox.h"
#include "uilib/WindowLayout.h"

namespace {

constexpr const char* kBugInstructions =
    "Please be as descriptive as possible regarding the bug and what you or ZEVA were doing just before the "
    "problem occurred.\n\nThis information will greatly assist us in providing a fix as quickly as "
    "possible.\n\nThank you.";
constexpr const char* kSuggestionInstructions =
    "Recommendations or ideas are gratefully excepted and will be highly considered for incorporation in "
    "future releases.\n\nThis information greatly assists us in providing the highest quality program "
    "possible.\n\nThank you.";
constexpr const char* kSentText = "Thank You\n\nSomeone will contact you shortly\nif necessary";

CString TrimmedText(const CWnd& control)
{
    CString text;
    control.GetWindowText(text);
    text.Trim();
    return text;
}

// The support address of the mode; the suggestions address falls back to it.
CString AddressOf(int mode)
{
    // Modes other than kSuggestion get the support address, so an unknown mode is treated as a bug
    // report.
    return mode == CSupportDlg::kSuggestion ? GetSuggestionsAddress() : GetSupportAddress();
}

} // namespace

// Atomic because OnSend raises it on the window's thread while a worker lowers it on its own.
std::atomic<int> CSupportDlg::s_nRunning{0};

BEGIN_MESSAGE_MAP(CSupportDlg, CQXDialog)
ON_MESSAGE(UM_DEFERREDUPDATE, &CSupportDlg::OnSendFinished)
ON_WM_SETCURSOR()
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CSupportDlg, CQXDialog)
ON_EVENT(CSupportDlg, IDC_SUPPORT_SEND, DISPID_CLICK, OnSend, VTS_NONE)
ON_EVENT(CSupportDlg, IDC_SUPPORT_CANCEL, DISPID_CLICK, OnClickCancel, VTS_NONE)
END_EVENTSINK_MAP()

CSupportDlg::CSupportDlg(int mode, CZEVAProgMngr* programManager, CWnd* parent)
    : CQXDialog("CSupportDlg", IDD_SUPPORT, parent, programManager, 0), m_nMode(mode)
{
    // Without a program manager m_bHasEmail stays FALSE, OnInitDialog makes no connection, and
    // sending goes to the user's mail program.
    if (programManager) {
        m_Email = programManager->GetEmailSettings();
        m_bHasEmail = TRUE;
    }
}

CSupportDlg::~CSupportDlg() = default;

void CSupportDlg::DoDataExchange(CDataExchange* pDX)
{
    CQXDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SUPPORT_INSTRUCTIONS, m_Instructions);
    DDX_Control(pDX, IDC_SUPPORT_SENDER_LABEL, m_SenderLabel);
    DDX_Control(pDX, IDC_SUPPORT_SENDER, m_Sender);
    DDX_Control(pDX, IDC_SUPPORT_MESSAGE, m_Message);
    DDX_Control(pDX, IDC_SUPPORT_SEND, m_Send);
    DDX_Control(pDX, IDC_SUPPORT_CANCEL, m_Cancel);
}

BOOL CSupportDlg::OnInitDialog()
{
    CQXDialog::OnInitDialog();
    m_Buttons1.push_back(&m_Send);
    m_Buttons1.push_back(&m_Cancel);
    m_StaticsOnFace.push_back(&m_Instructions);
    m_StaticsOnFace.push_back(&m_SenderLabel);
    ApplyColorScheme();
    ApplyQXControlFaces(this);
    WrapStaticText(m_Instructions);
    if (m_nMode == kSuggestion) {
        SetWindowText("  Submit a Suggestion");
        SetQXControlCaption(&m_Instructions, kSuggestionInstructions);
    } else {
        SetWindowText("  Customer Support");
        SetQXControlCaption(&m_Instructions, kBugInstructions);
    }
    // The conditions run left to right, so nothing is allocated unless the settings are there and
    // complete. An empty m_pConnection is the sign used from here on that SMTP is not available.
    if (CSMTPConnection* made = nullptr; m_bHasEmail && m_Email.IsConfigured() && SafeNew(&made))
        m_pConnection.reset(made);
    // The sender's text is used only in the From address of the SMTP message, so without a
    // connection its row has no purpose.
    if (m_pConnection)
        m_Sender.SetWindowText(m_Email.EmailAddress);
    else
        RemoveRow(*this, m_SenderLabel, m_Sender, {&m_Message, &m_Send, &m_Cancel});
    return TRUE;
}

void CSupportDlg::EnableControls(BOOL enable)
{
    m_Sender.EnableWindow(enable);
    m_Message.EnableWindow(enable);
    SetQXControlBool(&m_Send, DISPID_ENABLED, enable);
    SetQXControlBool(&m_Cancel, DISPID_ENABLED, enable);
}

void CSupportDlg::OnSend()
{
    // A second job during a sending would find m_pConnection already moved away.
    if (m_bPending) return;
    auto job = std::make_unique<TSupportMailJob>();
    job->hDialog = m_hWnd;
    job->mode = m_nMode;
    job->sender = TrimmedText(m_Sender);
    job->message = TrimmedText(m_Message);
    GetWindowText(job->caption);
    job->settings = m_Email;
    // This must come before the move below, which leaves m_pConnection empty. After a failed
    // sending it stays empty, so the next try in the same dialog goes straight to the mail
    // program.
    if (m_pConnection && !m_strCAFile.IsEmpty()) m_pConnection->SetCAFile(m_strCAFile);
    job->connection = std::move(m_pConnection);
    EnableControls(FALSE);
    m_bPending = TRUE;
    // The count and the pending flag are set before the thread starts, because the worker may
    // finish and lower the count before the start call even returns.
    ++s_nRunning;
    // Ownership passes as a bare pointer. Once the thread has started, the worker may already have
    // deleted the job, so this side touches it again only when the start failed.
    TSupportMailJob* handed = job.release();
    if (!BeginThreadWithAffinity(&CSupportDlg::SendThread, handed)) {
        // Nothing started: the job comes back to this thread.
        const std::unique_ptr<TSupportMailJob> back(handed);
        --s_nRunning;
        // Putting the connection back lets the next click try SMTP again.
        m_pConnection = std::move(back->connection);
        m_bPending = FALSE;
        EnableControls(TRUE);
        CQXMessageBox::ShowMessage("Failed to send eMail.", CString(), CString(), MB_OK | MB_ICONWARNING);
    }
}

// Tries SMTP first and the mail program second. It is static and works on the job alone, so it can
// run on the worker without touching the dialog. An error from the SMTP try is kept and shown only
// if the mail program fails too.
CSupportMailResult CSupportDlg::SendJob(TSupportMailJob& job)
{
    CSupportMailResult result;
    CString error;
    if (job.connection && job.connection->ConnectWithAccount(&job.settings, &error)) {
        CSMTPMessage message;
        message.AddRecipient(CSMTPAddress(AddressOf(job.mode)));
        message.m_From = CSMTPAddress(job.settings.EmailName, job.sender);
        // The window captions start with two blanks: "  Customer Support" becomes the subject
        // "Customer Support".
        CString subject = job.caption;
        subject.Trim();
        message.m_sSubject = subject;
        message.SetBody(job.message, FALSE);
        const BOOL sent = job.connection->SendMessage(message, &error);
        // Disconnects whether or not the message went out; a failed one then falls through to the
        // mail program.
        job.connection->Disconnect();
        if (sent) {
            result.sent = TRUE;
            result.text = kSentText;
            return result;
        }
    }
    // The user's mail program: only a plain address goes on its command line.
    UserMailMessage mail;
    const BOOL suggestion = job.mode == kSuggestion;
    const CString address = AddressOf(job.mode);
    if (IsPlainMailAddress(address))
        mail.to.push_back(CString(suggestion ? "Submit a Suggestion" : "Customer Support") + " <" + address +
                          ">");
    mail.subject = suggestion ? "Submit a Suggestion" : "Report Bug";
    mail.body = job.message;
    // A message the mail program accepts counts as sent, with the same thanks and the same closing
    // of the dialog as one sent over SMTP.
    if (ComposeMailWithUserProgram(mail) == SUCCESS_SUCCESS) {
        result.sent = TRUE;
        result.text = kSentText;
    } else if (!error.IsEmpty()) {
        result.text = "Failed to send eMail.\nCaused by " + error;
    } else {
        result.text = "Failed to send eMail.";
    }
    return result;
}

UINT CSupportDlg::SendThread(LPVOID parameter)
{
    std::unique_ptr<TSupportMailJob> job(static_cast<TSupportMailJob*>(parameter));
    if (!job) return static_cast<UINT>(-1);
    InstallExceptionTranslator("CSupportDlg::SendThread");
    auto result = std::make_unique<CSupportMailResult>();
    // Whatever SendJob throws becomes a failure result, so the post and the lowering of the count
    // below still happen and the dialog does not wait forever.
    try {
        *result = SendJob(*job);
    } catch (...) {
        result->sent = FALSE;
        result->text = "Failed to send eMail.";
    }
    job->connection.reset();
    // Read into a local first: the call below also moves result away, and the order in which
    // arguments are evaluated is not fixed.
    const WPARAM sent = result->sent ? 1 : 0;
    // A dialog gone already makes the post fail; the payload is freed then.
    QxPostMessageWithPayload(job->hDialog, UM_DEFERREDUPDATE, sent, std::move(result));
    // The job is freed before the count drops, so a count of zero means that no worker still holds
    // a job.
    job.reset();
    --s_nRunning;
    return 1;
}

// Runs on the window's thread, since the worker posts the message instead of calling in, and so
// may use the controls. A failure leaves the dialog open with the text still in it.
LRESULT CSupportDlg::OnSendFinished(WPARAM sent, LPARAM payload)
{
    EnableControls(TRUE);
    // Cleared before the message box opens, or OnSetCursor would go on asking for the wait cursor.
    m_bPending = FALSE;
    if (const auto* result = reinterpret_cast<const CSupportMailResult*>(payload)) {
        m_strResultText = result->text;
        CQXMessageBox::ShowMessage(result->text, CString(), CString(),
                                   MB_OK | (sent ? MB_ICONINFORMATION : MB_ICONWARNING));
    }
    if (sent) EndDialog(IDOK);
    return 0;
}

BOOL CSupportDlg::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    if (m_bPending) {
        ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
        // TRUE tells Windows the cursor is settled, so the default handling does not put the arrow
        // back.
        return TRUE;
    }
    return CQXDialog::OnSetCursor(pWnd, nHitTest, message);
}
