#include "servers/zevaconfig/EditEmailPagerSettings.h"

#include <cstdlib>

#include "foundation/base/StringHelpers.h"
#include "foundation/net/SMTPConnection.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "platform/gui/Windows.h"
#include "servers/zevaconfig/ZEVAConfigModule.h"
#include "servers/zevaconfig/ZEVAConfigResource.h"
#include "uilib/WindowLayout.h"

namespace {

constexpr UINT kEmailLabelIds[] = {
    IDC_EMAIL_NAME_LABEL, IDC_EMAIL_ADDRESS_LABEL, IDC_EMAIL_SERVER_LABEL,   IDC_EMAIL_FORMAT_LABEL,
    IDC_EMAIL_PORT_LABEL, IDC_EMAIL_PORT_NOTE,     IDC_EMAIL_USERNAME_LABEL, IDC_EMAIL_PASSWORD_LABEL,
};
// The advanced section, shown and hidden together.
constexpr UINT kAdvancedIds[] = {
    IDC_EMAIL_PORT,           IDC_EMAIL_PORT_LABEL,    IDC_EMAIL_PORT_NOTE,
    IDC_EMAIL_CELL_PHONE,     IDC_EMAIL_REQUIRES_AUTH, IDC_EMAIL_USERNAME_LABEL,
    IDC_EMAIL_PASSWORD_LABEL, IDC_EMAIL_USERNAME,      IDC_EMAIL_PASSWORD,
};
// The credentials, usable only with authentication.
constexpr UINT kAuthIds[] = {IDC_EMAIL_USERNAME_LABEL, IDC_EMAIL_PASSWORD_LABEL, IDC_EMAIL_USERNAME,
                             IDC_EMAIL_PASSWORD};

constexpr const char* kShowAdvancedText = " Advanced >>";
constexpr const char* kHideAdvancedText = "<< Advanced";
constexpr const char* kNoAddressText = "Please provide an email address";
constexpr const char* kNoServerText = "Please provide an SMTP server";
constexpr const char* kUnexpectedErrorText = "Email test encountered\nan unexpected error.";
constexpr const char* kSucceededText = "Email Test Succeeded";
constexpr const char* kSucceededSaveText = "Email Test Succeeded\nSave Changes Now?";
constexpr const char* kTestSubject = "ZEVA Email Settings Test";
constexpr const char* kPlainTestBody = "Plain Text Test of the Quarvex Technologies eMailer v1.00";
constexpr const char* kHtmlTestBody =
    "<HTML>\n<BODY>\n<P><B><FONT SIZE=\"5\"><FONT COLOR=\"#FF0000\">HTML</FONT> <FONT "
    "COLOR=\"#800000\">Test</FONT> of the <FONT COLOR=\"#0000FF\">Quarvex Technologies eMailer "
    "v1.00</FONT></FONT></B></P>\n</BODY>\n</HTML>";

// Puts the plain text over a password once it is no longer needed.
void Wipe(CString& text)
{
    if (text.IsEmpty()) return;
    const int length = text.GetLength();
    char* bytes = text.GetBuffer(length);
    volatile char* p = bytes;
    for (int i = 0; i < length; ++i)
        p[i] = '\0';
    text.ReleaseBuffer(0);
}

} // namespace

BEGIN_MESSAGE_MAP(CEditEmailPagerSettings, CEditConfigBase)
ON_CONTROL(EN_CHANGE, IDC_EMAIL_ADDRESS, &CEditEmailPagerSettings::OnEditChanged)
ON_CONTROL(EN_CHANGE, IDC_EMAIL_NAME, &CEditEmailPagerSettings::OnEditChanged)
ON_CONTROL(EN_CHANGE, IDC_EMAIL_SERVER, &CEditEmailPagerSettings::OnEditChanged)
ON_CONTROL(EN_CHANGE, IDC_EMAIL_PASSWORD, &CEditEmailPagerSettings::OnEditChanged)
ON_CONTROL(EN_CHANGE, IDC_EMAIL_PORT, &CEditEmailPagerSettings::OnEditChanged)
ON_CONTROL(EN_CHANGE, IDC_EMAIL_USERNAME, &CEditEmailPagerSettings::OnEditChanged)
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CEditEmailPagerSettings, CEditConfigBase)
ON_EVENT(CEditEmailPagerSettings, IDC_EMAIL_ADVANCED, DISPID_CLICK, OnAdvancedClicked, VTS_NONE)
ON_EVENT(CEditEmailPagerSettings, IDC_EMAIL_SEND_TEST, DISPID_CLICK, OnSendTestClicked, VTS_NONE)
ON_EVENT(CEditEmailPagerSettings, IDC_EMAIL_CELL_PHONE, DISPID_CLICK, OnCellPhoneClicked, VTS_NONE)
ON_EVENT(CEditEmailPagerSettings, IDC_EMAIL_REQUIRES_AUTH, DISPID_CLICK, OnAuthClicked, VTS_NONE)
ON_EVENT_RANGE(CEditEmailPagerSettings, IDC_EMAIL_HTML, IDC_EMAIL_PLAIN_TEXT, DISPID_CLICK, OnFormatClicked,
               VTS_NONE)
END_EVENTSINK_MAP()

CEditEmailPagerSettings::CEditEmailPagerSettings(CWnd* parent)
    : CEditConfigBase(kPageNumber, IDD_EDIT_EMAIL_SETTINGS, parent)
{}

CEditEmailPagerSettings::~CEditEmailPagerSettings()
{
    if (GetSafeHwnd()) DestroyWindow();
    ClearAccount();
}

void CEditEmailPagerSettings::ClearAccount()
{
    Wipe(m_Account.SMTPPassword);
    m_Account = TEmailSettings();
}

void CEditEmailPagerSettings::DoDataExchange(CDataExchange* pDX)
{
    CEditConfigBase::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_CONFIG_APPLY, m_Apply);
    DDX_Control(pDX, IDC_CONFIG_CANCEL, m_Cancel);
    DDX_Control(pDX, IDC_EMAIL_ADVANCED, m_Advanced);
    DDX_Control(pDX, IDC_EMAIL_SEND_TEST, m_SendTest);
    DDX_Control(pDX, IDC_EMAIL_CELL_PHONE, m_CellPhone);
    DDX_Control(pDX, IDC_EMAIL_REQUIRES_AUTH, m_RequiresAuth);
    DDX_Control(pDX, IDC_EMAIL_PLAIN_TEXT, m_PlainTextRadio);
    DDX_Control(pDX, IDC_EMAIL_HTML, m_HtmlRadio);
    DDX_Control(pDX, IDC_CONFIG_GROUP, m_Group);
    for (int i = 0; i < 8; ++i)
        DDX_Control(pDX, static_cast<int>(kEmailLabelIds[i]), m_Labels[i]);
}

int CEditEmailPagerSettings::Init(CWnd* parent, CWnd* viewCtrl, CCOMContainer* container,
                                  CZEVAProgMngr* progMngr)
{
    if (m_bInitialised == 1) return 1;
    if (Create(parent, viewCtrl, container, progMngr, &m_Apply, &m_Cancel) != 1) return 0;
    m_Buttons1.push_back(&m_Advanced);
    m_Buttons1.push_back(&m_SendTest);
    m_ChecksOnFace.push_back(&m_CellPhone);
    m_ChecksOnFace.push_back(&m_RequiresAuth);
    m_RadiosOnFace.push_back(&m_PlainTextRadio);
    m_RadiosOnFace.push_back(&m_HtmlRadio);
    m_Groups.push_back(&m_Group);
    for (CQXStaticCtrl& label : m_Labels)
        m_StaticsOnFace.push_back(&label);
    ApplyColorScheme();
    OnCancel();
    UpdateButtons();
    UpdateAuthControls();
    OnToggleAdvanced(); // a new page opens with the advanced section hidden
    m_bInitialised = 1;
    return 1;
}

CString CEditEmailPagerSettings::EditText(UINT id)
{
    CString text;
    if (CWnd* edit = GetDlgItem(static_cast<int>(id))) edit->GetWindowText(text);
    return text;
}

void CEditEmailPagerSettings::SetEditText(UINT id, const CString& text)
{
    if (CWnd* edit = GetDlgItem(static_cast<int>(id))) edit->SetWindowText(text);
}

void CEditEmailPagerSettings::OnCancel()
{
    if (CZEVAProgMngr* settings = GetProgMngr()) {
        ClearAccount();
        m_Account = settings->GetEmailSettings();
        m_bPlainText = settings->m_nEmailFormat == 0 ? 1 : 0;
    }
    SetEditText(IDC_EMAIL_ADDRESS, m_Account.EmailAddress);
    SetEditText(IDC_EMAIL_NAME, m_Account.EmailName);
    SetEditText(IDC_EMAIL_SERVER, m_Account.EmailSMTPServer);
    CString port;
    port.Format("%i", m_Account.EmailSMTPPort);
    SetEditText(IDC_EMAIL_PORT, port);
    SetEditText(IDC_EMAIL_USERNAME, m_Account.SMTPUserName);
    SetEditText(IDC_EMAIL_PASSWORD, m_Account.SMTPPassword);
    SetControlOn(m_CellPhone, DISPID_QXCHECK_Check, m_Account.eMailingCellPhone);
    SetControlOn(m_RequiresAuth, DISPID_QXCHECK_Check, m_Account.SMTPRequiresAuth);
    SetControlOn(m_PlainTextRadio, DISPID_QXRADIO_Check, m_bPlainText);
    SetControlOn(m_HtmlRadio, DISPID_QXRADIO_Check, !m_bPlainText);
    UpdateAuthControls();
    CEditConfigBase::OnCancel();
}

int CEditEmailPagerSettings::PortFromText(const CString& text)
{
    if (text.IsEmpty()) return 0;
    CString digits = text;
    KeepNumericChars(digits);
    const double value = std::strtod(digits.GetString(), nullptr);
    if (!(value >= 1)) return 1;
    if (value >= kMaxPort) return kMaxPort;
    return static_cast<int>(value);
}

int CEditEmailPagerSettings::ReadControls(int direction)
{
    if (direction == 1) {
        m_bPlainText = IsControlOn(m_PlainTextRadio, DISPID_QXRADIO_Check);
        m_Account.eMailingCellPhone = IsControlOn(m_CellPhone, DISPID_QXCHECK_Check);
        m_Account.SMTPRequiresAuth = IsControlOn(m_RequiresAuth, DISPID_QXCHECK_Check);
        m_Account.EmailName = EditText(IDC_EMAIL_NAME);
        m_Account.EmailAddress = EditText(IDC_EMAIL_ADDRESS);
        m_Account.EmailSMTPServer = EditText(IDC_EMAIL_SERVER);
        m_Account.EmailSMTPPort = PortFromText(EditText(IDC_EMAIL_PORT));
        m_Account.SMTPUserName = EditText(IDC_EMAIL_USERNAME);
        Wipe(m_Account.SMTPPassword);
        m_Account.SMTPPassword = EditText(IDC_EMAIL_PASSWORD);
    }
    return UpdateData(direction == 1 ? TRUE : FALSE) ? 1 : 0;
}

void CEditEmailPagerSettings::SaveSettings()
{
    CZEVAProgMngr* settings = GetProgMngr();
    if (!settings || ReadControls(1) == 0) return;
    settings->SetEmailSettings(m_Account);
    settings->SetEmailFormat(m_bPlainText == 1 ? 0 : 1);
    m_bModified = 0;
    UpdateButtons();
}

void CEditEmailPagerSettings::UpdateAuthControls()
{
    if (m_bInitialised == 1) SetModified();
    const BOOL enable = IsControlOn(m_RequiresAuth, DISPID_QXCHECK_Check);
    for (UINT id : kAuthIds) {
        CWnd* control = GetDlgItem(static_cast<int>(id));
        if (!control) continue;
        control->EnableWindow(enable);
    }
}

void CEditEmailPagerSettings::OnToggleAdvanced()
{
    const bool wasShown = m_bAdvancedShown == 1;
    m_bAdvancedShown = wasShown ? 0 : 1;
    for (UINT id : kAdvancedIds)
        if (CWnd* control = GetDlgItem(static_cast<int>(id)))
            control->ShowWindow(wasShown ? SW_HIDE : SW_SHOW);
    if (m_Advanced.GetSafeHwnd())
        m_Advanced.SetProperty(DISPID_CAPTION, VT_BSTR, wasShown ? kShowAdvancedText : kHideAdvancedText);
    const int offset = wasShown ? -kAdvancedOffset : kAdvancedOffset;
    GrowChildWindow(this, &m_Group, 0, offset, FALSE, TRUE);
    OffsetChildWindow(this, &m_Apply, 0, offset, FALSE, TRUE);
    OffsetChildWindow(this, &m_Cancel, 0, offset, FALSE, TRUE);
}

void CEditEmailPagerSettings::OnSendTestMessage()
{
    if (ReadControls(1) == 0) return;
    const auto refuse = [this](const char* text, UINT focusId) {
        ShowConfigMessage(this, text, MB_OK);
        if (CWnd* edit = GetDlgItem(static_cast<int>(focusId))) edit->SetFocus();
    };
    if (m_Account.EmailAddress.IsEmpty()) return refuse(kNoAddressText, IDC_EMAIL_ADDRESS);
    if (m_Account.EmailSMTPServer.IsEmpty()) return refuse(kNoServerText, IDC_EMAIL_SERVER);

    // The exchange blocks the page until the server has answered or timed out.
    const HCURSOR previous = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
    CSMTPConnection connection;
    if (m_PrepareConnection) m_PrepareConnection(connection);
    CString error;
    if (!connection.ConnectWithAccount(&m_Account, &error)) {
        ::SetCursor(previous);
        ShowConfigMessage(this, error.IsEmpty() ? CString(kUnexpectedErrorText) : error, MB_OK);
        return;
    }
    CSMTPMessage message;
    message.AddRecipient(CSMTPAddress(m_Account.EmailAddress));
    message.m_From = CSMTPAddress(m_Account.EmailName, m_Account.EmailAddress);
    message.m_sSubject = kTestSubject;
    const BOOL html = m_bPlainText == 1 ? FALSE : TRUE;
    message.SetBody(html ? kHtmlTestBody : kPlainTestBody, html);
    const BOOL sent = connection.SendMessage(message, &error);
    connection.Disconnect();
    ::SetCursor(previous);
    if (!sent) {
        ShowConfigMessage(this, error.IsEmpty() ? CString(kUnexpectedErrorText) : error, MB_OK);
    } else if (m_bModified == 0) {
        ShowConfigMessage(this, kSucceededText, MB_OK);
    } else if (ShowConfigMessage(this, kSucceededSaveText, MB_YESNO | MB_ICONQUESTION) == IDYES) {
        SaveSettings();
    }
}

void CEditEmailPagerSettings::OnAdvancedClicked()
{
    OnToggleAdvanced();
}

void CEditEmailPagerSettings::OnSendTestClicked()
{
    OnSendTestMessage();
}

void CEditEmailPagerSettings::OnCellPhoneClicked()
{
    SetModified();
}

void CEditEmailPagerSettings::OnAuthClicked()
{
    UpdateAuthControls();
}

BOOL CEditEmailPagerSettings::OnFormatClicked(UINT id)
{
    if (id != IDC_EMAIL_PLAIN_TEXT && id != IDC_EMAIL_HTML) return FALSE;
    SetModifiedAfterInit();
    return TRUE;
}

void CEditEmailPagerSettings::OnEditChanged()
{
    SetModifiedAfterInit();
}
