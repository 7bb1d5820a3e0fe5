/*
 * Shows an error report to the user and mails it to support on request. CProgramErrorDlg reads
 * m_bLastRun and the mail settings once, in OnInitDialog, to choose its texts and rows, so a
 * caller sets m_bLastRun before the dialog is shown. From there a click on the link opens
 * CAdditionalInfoDlg over it with the same report, while Send and Don't Send store the restart
 * choice in m_bRestart and end the dialog. The static s_nShown and s_bTopmost are shared by the
 * error dialogs of the process and decide which of them starts the timer that keeps it on top.
 */
#include "app/wizard/ProgramErrorDlg.h"

#include "app/core/ZEVAApp.h"
#include "app/wizard/ProgramDialogKit.h"
#include "app/wizard/WizardResource.h"
#include "foundation/net/MapiMail.h"
#include "foundation/net/TEmailSettings.h"
#include "interfaces/_DQXCheck.h"
#include "interfaces/_DQXStatic.h"
#include "platform/core/WinMessages.h"
#include "uilib/InterfaceHelpers.h"
#include "uilib/QXMessageBox.h"
#include "uilib/WindowLayout.h"

namespace {

// Both tails begin with a space because they are joined straight to the program's name, as in
// "ZEVA has encountered a problem".
constexpr const char* kTitleTail =
    " has encountered a problem and needs to close.  We are sorry for the inconvenience.";
constexpr const char* kLastRunTitleTail =
    " ended unexpectedly the last time it ran.  We are sorry for the inconvenience.";
// The constructor trims the end of the report, so these line breaks leave exactly one blank line
// before the heading.
constexpr const char* kDescriptionHeading = "\r\n\r\nAdditional Information:\r\n";
constexpr const char* kThanks =
    "Thank you for submitting this\ninformation.  Someone should\ncontact you shortly to "
    "assist\nyou further with this problem.";

// A control without a window gives an empty text.
CString EditText(const CWnd& control)
{
    CString text;
    if (control.GetSafeHwnd()) control.GetWindowText(text);
    return text;
}

} // namespace

int CProgramErrorDlg::s_nShown = 0;
BOOL CProgramErrorDlg::s_bTopmost = FALSE;

// ---- the report -------------------------------------------------------------------------------------

BEGIN_EVENTSINK_MAP(CAdditionalInfoDlg, CQXDialog)
ON_EVENT(CAdditionalInfoDlg, IDC_ADDITIONAL_INFO_COPY, DISPID_CLICK, OnCopy, VTS_NONE)
ON_EVENT(CAdditionalInfoDlg, IDC_ADDITIONAL_INFO_OK, DISPID_CLICK, OnClickOK, VTS_NONE)
END_EVENTSINK_MAP()

CAdditionalInfoDlg::CAdditionalInfoDlg(const CString& text, CWnd* parent)
    : CQXDialog("CAdditionalInfoDlg", IDD_ADDITIONAL_INFO, parent, nullptr, 0), m_strText(text)
{}

void CAdditionalInfoDlg::DoDataExchange(CDataExchange* pDX)
{
    CQXDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_ADDITIONAL_INFO_TEXT, m_Text);
    DDX_Control(pDX, IDC_ADDITIONAL_INFO_COPY, m_Copy);
    DDX_Control(pDX, IDC_ADDITIONAL_INFO_OK, m_OK);
    DDX_Text(pDX, IDC_ADDITIONAL_INFO_TEXT, m_strText);
}

BOOL CAdditionalInfoDlg::OnInitDialog()
{
    CQXDialog::OnInitDialog();
    m_Buttons1.push_back(&m_Copy);
    m_Buttons1.push_back(&m_OK);
    ApplyColorScheme();
    ApplyQXControlFaces(this);
    ::SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    // The caret goes to the start with nothing selected and is scrolled into view, so a long
    // report opens at its first line.
    m_Text.SetSel(0, 0);
    m_Text.SendMessage(EM_SCROLLCARET, 0, 0);
    return TRUE;
}

// Copies the whole text given to the constructor, whatever is selected in the edit.
void CAdditionalInfoDlg::OnCopy()
{
    CopyTextToClipboard(m_hWnd, m_strText);
}

// ---- the error dialog -------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CProgramErrorDlg, CQXDialog)
ON_MESSAGE(UM_WEBLINKCLICKED, &CProgramErrorDlg::OnWebLinkClicked)
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CProgramErrorDlg, CQXDialog)
ON_EVENT(CProgramErrorDlg, IDC_ERROR_SEND, DISPID_CLICK, OnSendReport, VTS_NONE)
ON_EVENT(CProgramErrorDlg, IDC_ERROR_DONT_SEND, DISPID_CLICK, OnOK, VTS_NONE)
END_EVENTSINK_MAP()

CProgramErrorDlg::CProgramErrorDlg(const CString& supportAddress, const CString& report,
                                   const TEmailSettings* email, CWnd* parent)
    : CQXDialog("CProgramErrorDlg", IDD_PROGRAM_ERROR, parent, nullptr, 0), m_strReport(report),
      m_strSupportAddress(supportAddress), m_pEmail(email)
{
    m_strReport.TrimRight();
}

void CProgramErrorDlg::DoDataExchange(CDataExchange* pDX)
{
    CQXDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_ERROR_BANNER, m_Banner);
    DDX_Control(pDX, IDC_ERROR_TITLE, m_Title);
    DDX_Control(pDX, IDC_ERROR_TEXT, m_Text);
    DDX_Control(pDX, IDC_ERROR_SEE_REPORT, m_SeeReport);
    DDX_Control(pDX, IDC_ERROR_CLICK_HERE, m_ClickHere);
    DDX_Control(pDX, IDC_ERROR_SENDER_LABEL, m_SenderLabel);
    DDX_Control(pDX, IDC_ERROR_PICTURE, m_Picture);
    DDX_Control(pDX, IDC_ERROR_DESCRIPTION, m_Description);
    DDX_Control(pDX, IDC_ERROR_SENDER, m_Sender);
    DDX_Control(pDX, IDC_ERROR_RESTART, m_Restart);
    DDX_Control(pDX, IDC_ERROR_SEND, m_Send);
    DDX_Control(pDX, IDC_ERROR_DONT_SEND, m_DontSend);
}

BOOL CProgramErrorDlg::OnInitDialog()
{
    CQXDialog::OnInitDialog();
    m_Buttons1.push_back(&m_Send);
    m_Buttons1.push_back(&m_DontSend);
    m_ChecksOnFace.push_back(&m_Restart);
    m_StaticsOnPanel.push_back(&m_Banner);
    m_StaticsOnPanel.push_back(&m_Title);
    for (CQXStaticCtrl* text : {&m_Text, &m_SeeReport, &m_ClickHere, &m_SenderLabel})
        m_StaticsOnFace.push_back(text);
    ApplyColorScheme();
    ApplyQXControlFaces(this);
    for (CQXStaticCtrl* band : {&m_Banner, &m_Title})
        FillStatic(*band, kBannerColor);
    // The title is wrapped too, since its length depends on the program's name put in front of the
    // tail.
    for (CQXStaticCtrl* text : {&m_Title, &m_Text})
        WrapStaticText(*text);
    // Without an application object, or with an empty title, the dialog calls the program "ZEVA".
    const CZEVAApp* app = GetZEVAApp();
    const CString name = app && !app->m_strAppTitle.IsEmpty() ? app->m_strAppTitle : CString("ZEVA");
    SetWindowText("  " + name);
    SetQXControlCaption(&m_Title, name + (m_bLastRun ? kLastRunTitleTail : kTitleTail));
    // The program that shows the last run's report runs: there is nothing to restart.
    SetQXControlBool(&m_Restart, DISPID_QXCHECK_Check, m_bLastRun ? FALSE : TRUE);
    if (m_bLastRun && m_Restart.GetSafeHwnd()) m_Restart.ShowWindow(SW_HIDE);
    // A blank address: the click comes here instead of opening a page.
    if (m_ClickHere.GetSafeHwnd()) {
        m_ClickHere.SetProperty(DISPID_QXSTATIC_WebLink, VT_BOOL, TRUE);
        m_ClickHere.SetProperty(DISPID_QXSTATIC_WebAddress, VT_BSTR, " ");
    }
    // The sender row stays only when mail settings were passed and are configured; otherwise it is
    // removed and the buttons and the restart box move up into its place.
    if (m_pEmail && m_pEmail->IsConfigured())
        m_Sender.SetWindowText(m_pEmail->EmailAddress);
    else
        RemoveRow(*this, m_SenderLabel, m_Sender, {&m_Send, &m_DontSend, &m_Restart});
    // The count is taken before it is raised: the first dialog of the process gets 0, the second
    // 1.
    m_nInstance = s_nShown++;
    // A dialog that opens while the flag is set starts no timer, so two error dialogs do not keep
    // raising themselves over each other.
    if (!s_bTopmost) {
        s_bTopmost = TRUE;
        KeepOnTop();
        SetTimer(kTopmostTimer, kTopmostPeriodMs, nullptr);
    }
    // Centred last, because removing the sender row makes the dialog shorter.
    CenterWindowInWorkArea(this, TRUE, TRUE, 0, 0);
    return TRUE;
}

// Raises the dialog without moving or resizing it, and shows it if it was hidden.
void CProgramErrorDlg::KeepOnTop()
{
    ::SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
}

void CProgramErrorDlg::OnTimer(UINT_PTR id)
{
    if (id != kTopmostTimer) {
        CQXDialog::OnTimer(id);
        return;
    }
    // With a limit of 60, ticks 1 to 60 leave the timer running; tick 61 stops it and still raises
    // the dialog once more.
    if (++m_nTimerTicks > kTopmostTicks) KillTimer(kTopmostTimer);
    KeepOnTop();
}

LRESULT CProgramErrorDlg::OnWebLinkClicked(WPARAM, LPARAM)
{
    // The timer stops first: the report's modal loop still delivers timer messages, and a tick
    // would raise this dialog over the report.
    KillTimer(kTopmostTimer);
    // Below the report, so that it can cover this dialog.
    ::SetWindowPos(m_hWnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    CAdditionalInfoDlg report(m_strReport, this);
    report.DoModal();
    KeepOnTop();
    // The tick count is not reset, so a report opened after tick 20 leaves 40 ticks before the
    // limit.
    SetTimer(kTopmostTimer, kTopmostPeriodMs, nullptr);
    return 0;
}

// A report "A" with the description "B" becomes "A", a blank line, the heading, then "B" on its
// own line; with an empty description it is "A" alone.
CString CProgramErrorDlg::MailBody() const
{
    CString body = m_strReport;
    const CString description = EditText(m_Description);
    if (!description.IsEmpty()) body += kDescriptionHeading + description;
    return body;
}

// A failed send returns with the dialog still open, so the user can try again or choose Don't
// Send; only a sent mail ends it here.
void CProgramErrorDlg::OnSendReport()
{
    m_bRestart = GetQXControlBool(&m_Restart, DISPID_QXCHECK_Check);
    CMapiMail mail;
    mail.m_hWndParent = m_hWnd;
    mail.m_strSubject = "Uncaught ZEVA Error";
    mail.m_strText = MailBody();
    // The mail object's own error display is off; its error text is collected in a local string
    // and shown in the program's message box below.
    mail.m_bShowErrors = FALSE;
    CString error;
    mail.m_pErrorText = &error;
    // The recipient is filled in only once the list has room for it. The "SMTP:" prefix is how
    // MAPI marks the type of an address.
    if (mail.SetToCount(1)) {
        mail.GetTo()->m_strAddress = "SMTP:" + m_strSupportAddress;
        mail.GetTo()->m_strName = "Customer Support";
    }
    if (!mail.Send()) {
        CQXMessageBox::ShowMessage("Failed to send eMail.\n" + error, CString(), CString(),
                                   MB_OK | MB_ICONWARNING);
        return;
    }
    CQXMessageBox::ShowMessage(kThanks, CString(), CString(), MB_OK | MB_ICONINFORMATION);
    ReleaseTopmostFlag();
    EndDialog(IDOK);
}

// Ends with the same result as a sent report, so the caller learns the restart choice from
// m_bRestart and not from the return value.
void CProgramErrorDlg::OnOK()
{
    m_bRestart = GetQXControlBool(&m_Restart, DISPID_QXCHECK_Check);
    ReleaseTopmostFlag();
    EndDialog(IDOK);
}

void CProgramErrorDlg::ReleaseTopmostFlag()
{
    if (m_nInstance == 0) s_bTopmost = FALSE;
}

// The window is destroyed however the dialog was closed, so the instance slot is given back here
// and not in the button handlers, which a cancel would bypass.
void CProgramErrorDlg::OnDestroy()
{
    if (CZEVAApp* app = GetZEVAApp(); app && m_bProgramEnds) app->m_instances.Release();
    CQXDialog::OnDestroy();
}
