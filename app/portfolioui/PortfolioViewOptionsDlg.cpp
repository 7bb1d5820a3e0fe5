/*
 * Shows the portfolio view's options in a dialog and stores them in the profile. The caller passes
 * in the font size, the real-time value and the user name; OnInitDialog adds the stored export
 * settings and fills the controls, and a change of the installation spin refreshes the user page
 * link. Settings are written in OnOK alone, which also puts the font size and user name back into
 * the members for the caller and clears the typed password. Cancel ends the dialog with members
 * and profile as they were.
 */
#include "app/portfolioui/PortfolioViewOptionsDlg.h"

#include <cmath>

#include "app/portfolioui/PortfolioOptionsResource.h"
#include "app/portfolioui/PortfoliosView.h"
#include "foundation/net/ServiceHosts.h"
#include "foundation/system/ProtectedSetting.h"
#include "platform/core/MessageMap.h"
#include "platform/core/WinMessages.h"
#include "platform/module/Profile.h"
#include "uilib/Guarded.h"

namespace {

constexpr char kAccountSection[] = "Settings";
constexpr char kUserEntry[] = "WebPortfolioUser";
constexpr char kPasswordEntry[] = "WebPortfolioPassword";
constexpr char kSpinFormat[] = "%0.0f";
constexpr char kInstallationTip[] = "Specify ZEVA Installation # to Upload to Different Sites";
constexpr char kUserPageTip[] = "Click to go to website";
constexpr char kExportCaption[] = "Export View to the Web Portfolio Service";

CString FontSizeText(int size)
{
    CString widest;
    // The last table entry sets the width, so kFontSizes has to end with a size that has the most
    // digits. The one added space makes up a difference of one digit.
    widest.Format("        %i",
                  CPortfolioViewOptionsDlg::kFontSizes[std::size(CPortfolioViewOptionsDlg::kFontSizes) - 1]);
    CString text;
    text.Format("        %i", size);
    // The numbers line up on the right.
    if (text.GetLength() < widest.GetLength()) text = " " + text;
    return text;
}

int SpinValue(const CSpinCtrlExt& spin)
{
    return static_cast<int>(spin.GetPos());
}

} // namespace

// Installation 1 has the plain page and 2 is the first with a number: the user "my account" gives
// "/Users/my.account" for 1 and "/Users/my.account3" for 3, each after the host.
CString MakeWebPortfolioUserPage(const CString& host, const CString& user, int installation)
{
    if (host.IsEmpty() || user.IsEmpty()) return CString();
    CString name = user;
    name.Replace(" ", ".");
    CString page;
    if (installation < 2)
        page.Format("%s/Users/%s", host.GetString(), name.GetString());
    else
        page.Format("%s/Users/%s%i", host.GetString(), name.GetString(), installation);
    return page;
}

BEGIN_MESSAGE_MAP(CPortfolioViewOptionsDlg, CQXDialog)
ON_MESSAGE(UM_SPINDELTA, &CPortfolioViewOptionsDlg::OnSpinDelta)
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CPortfolioViewOptionsDlg, CQXDialog)
ON_EVENT(CPortfolioViewOptionsDlg, IDC_OPTIONS_OK, DISPID_CLICK, OnClickOK, VTS_NONE)
ON_EVENT(CPortfolioViewOptionsDlg, IDC_OPTIONS_CANCEL, DISPID_CLICK, OnClickCancel, VTS_NONE)
END_EVENTSINK_MAP()

CPortfolioViewOptionsDlg::CPortfolioViewOptionsDlg(int fontSize, int realTime, const CString& user,
                                                   CWnd* parent)
    : CQXDialog("CPortfolioViewOptionsDlg", IDD_PORTFOLIO_VIEW_OPTIONS, parent, nullptr, 0),
      m_nFontSize(fontSize), m_nRealTime(realTime), m_strUser(user)
{}

CPortfolioViewOptionsDlg::~CPortfolioViewOptionsDlg() = default;

void CPortfolioViewOptionsDlg::DoDataExchange(CDataExchange* pDX)
{
    // Ties each wrapper member to its control by resource id. OnInitDialog calls into these
    // members, so a control added to the dialog needs its line here as well.
    CQXDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_OPTIONS_EXPORT, m_Export);
    DDX_Control(pDX, IDC_OPTIONS_EVERY_LABEL, m_EveryLabel);
    DDX_Control(pDX, IDC_OPTIONS_INTERVAL, m_Interval);
    DDX_Control(pDX, IDC_OPTIONS_MINUTES_LABEL, m_MinutesLabel);
    DDX_Control(pDX, IDC_OPTIONS_INTERVAL_SPIN, m_IntervalSpin);
    DDX_Control(pDX, IDC_OPTIONS_INSTALLATION_LABEL, m_InstallationLabel);
    DDX_Control(pDX, IDC_OPTIONS_INSTALLATION, m_Installation);
    DDX_Control(pDX, IDC_OPTIONS_INSTALLATION_SPIN, m_InstallationSpin);
    DDX_Control(pDX, IDC_OPTIONS_USER_PAGE, m_UserPage);
    DDX_Control(pDX, IDC_OPTIONS_USER_LABEL, m_UserLabel);
    DDX_Control(pDX, IDC_OPTIONS_USER, m_UserEdit);
    DDX_Control(pDX, IDC_OPTIONS_PASSWORD_LABEL, m_PasswordLabel);
    DDX_Control(pDX, IDC_OPTIONS_PASSWORD, m_PasswordEdit);
    DDX_Control(pDX, IDC_OPTIONS_FONT_LABEL, m_FontLabel);
    DDX_Control(pDX, IDC_OPTIONS_FONT_UNIT_LABEL, m_FontUnitLabel);
    DDX_Control(pDX, IDC_OPTIONS_FONT_SIZE, m_FontSize);
    DDX_Control(pDX, IDC_OPTIONS_FRAME, m_Frame);
    DDX_Control(pDX, IDC_OPTIONS_OK, m_OK);
    DDX_Control(pDX, IDC_OPTIONS_CANCEL, m_Cancel);
}

BOOL CPortfolioViewOptionsDlg::OnInitDialog()
{
    CQXDialog::OnInitDialog();
    for (CQXStaticCtrl* label :
         {&m_EveryLabel, &m_Interval, &m_MinutesLabel, &m_InstallationLabel, &m_Installation, &m_UserPage,
          &m_UserLabel, &m_PasswordLabel, &m_FontLabel, &m_FontUnitLabel})
        m_StaticsOnPanel.push_back(label);
    m_ChecksOnPanel.push_back(&m_Export);
    m_Groups.push_back(&m_Frame);
    m_Buttons1.push_back(&m_OK);
    m_Buttons1.push_back(&m_Cancel);
    ApplyColorScheme();
    ApplyQXControlFaces(this);
    // The service's name: its host when one is set.
    const CString host = GetServiceHost(HOST_WEB_PORTFOLIO);
    if (!host.IsEmpty())
        SetQXControlCaption(&m_Export, CString("Export View to ") + host);
    else
        SetQXControlCaption(&m_Export, kExportCaption);
    // Without a control site there is no control behind the wrapper to take the properties.
    if (m_UserPage.m_pCtrlSite) {
        RunGuarded([&] {
            m_UserPage.SetProperty(DISPID_QXSTATIC_WebLink, VT_BOOL, TRUE);
            m_UserPage.SetToolTipText(kUserPageTip);
        });
    }
    for (CQXStaticCtrl* tipped : {&m_InstallationLabel, &m_Installation})
        if (tipped->m_pCtrlSite) RunGuarded([&] { tipped->SetToolTipText(kInstallationTip); });

    const int elapse =
        static_cast<int>(GetProfileInt(CPortfoliosView::kViewKey, "ExportToLWKElapse", kDefaultElapse));
    m_IntervalSpin.Setup(&m_Interval, kSpinFormat, 1.0, 0, 0.0);
    // The interval may go below 15 only when m_nRealTime is set or a shorter one is already
    // stored. With m_nRealTime 0, a stored 20 gives the range 15 to 60 and a stored 10 gives 5 to
    // 60, so the stored 10 still fits its range.
    const int minimum = elapse >= kDefaultElapse && m_nRealTime == 0 ? kDefaultElapse : kRealTimeMinElapse;
    m_IntervalSpin.SetRange(minimum, kMaxElapse);
    m_IntervalSpin.SetPos(elapse);

    const int installation =
        static_cast<int>(GetProfileInt(CPortfoliosView::kViewKey, "ExportToLWKInstallation", 1));
    m_InstallationSpin.Setup(&m_Installation, kSpinFormat, 1.0, 0, 0.0);
    m_InstallationSpin.SetRange(1, kMaxInstallation);
    m_InstallationSpin.SetPos(installation);

    // Only a stored 1 turns the export on; a missing entry reads as 0 and leaves the box clear.
    SetQXControlBool(&m_Export, DISPID_QXCHECK_Check,
                     GetProfileInt(CPortfoliosView::kViewKey, "ExportToLWK", 0) == 1 ? TRUE : FALSE);
    // The stored password is never shown back; an empty field keeps it.
    m_UserEdit.SetWindowText(m_strUser);
    m_PasswordEdit.SetWindowText("");
    // Reads the installation spin, so it has to follow that spin's Setup and SetPos.
    UpdateUserPageLink();

    // Index 1 is size 14, the default. It stays selected when m_nFontSize is not in the table, as
    // with 15.
    int selected = 1;
    for (int i = 0; i < static_cast<int>(std::size(kFontSizes)); ++i) {
        m_FontSize.AddString(FontSizeText(kFontSizes[i]));
        if (kFontSizes[i] == m_nFontSize) selected = i;
    }
    m_FontSize.SetCurSel(selected);
    return TRUE;
}

void CPortfolioViewOptionsDlg::UpdateUserPageLink()
{
    // Uses m_strUser, the name the dialog was opened with, and not the text being typed; a new
    // name reaches m_strUser in OnOK. Without a host or a name, page is empty and so are caption
    // and address.
    const CString page = MakeWebPortfolioUserPage(GetServiceHost(HOST_WEB_PORTFOLIO), m_strUser,
                                                  SpinValue(m_InstallationSpin));
    if (!m_UserPage.m_pCtrlSite) return;
    RunGuarded([&] {
        m_UserPage.SetCaption(page);
        m_UserPage.SetWebAddress(page);
    });
}

LRESULT CPortfolioViewOptionsDlg::OnSpinDelta(WPARAM wParam, LPARAM)
{
    // The identifier tells the two spins apart. The interval has no part in the page address, so
    // its changes are ignored here.
    if (static_cast<std::uint64_t>(wParam) == m_InstallationSpin.GetIdentifier()) UpdateUserPageLink();
    return 0;
}

void CPortfolioViewOptionsDlg::OnOK()
{
    WriteProfileInt(CPortfoliosView::kViewKey, "ExportToLWK",
                    GetQXControlBool(&m_Export, DISPID_QXCHECK_Check) ? 1 : 0);
    WriteProfileInt(CPortfoliosView::kViewKey, "ExportToLWKElapse", SpinValue(m_IntervalSpin));
    WriteProfileInt(CPortfoliosView::kViewKey, "ExportToLWKInstallation", SpinValue(m_InstallationSpin));

    CString user;
    m_UserEdit.GetWindowText(user);
    // Trimmed before it is stored, because MakeWebPortfolioUserPage would turn blanks around the
    // name into dots.
    user.Trim();
    m_strUser = user;
    WriteProfileString(kAccountSection, kUserEntry, user);
    CString password;
    m_PasswordEdit.GetWindowText(password);
    if (!password.IsEmpty()) WriteProtectedProfileString(kAccountSection, kPasswordEntry, password);
    // Leave no copy of the typed password in the field or in this text.
    m_PasswordEdit.SetWindowText("");
    if (!password.IsEmpty()) {
        // Overwrites the characters before ReleaseBuffer(0) sets the length to 0; shortening the
        // string alone would leave them in the buffer.
        char* buffer = password.GetBuffer(password.GetLength());
        std::fill(buffer, buffer + password.GetLength(), '\0');
        password.ReleaseBuffer(0);
    }

    const int selected = m_FontSize.GetCurSel();
    // GetCurSel gives -1 without a selection; m_nFontSize then keeps the size the caller passed
    // in.
    if (selected >= 0 && selected < static_cast<int>(std::size(kFontSizes)))
        m_nFontSize = kFontSizes[selected];
    EndDialog(IDOK);
}

void CPortfolioViewOptionsDlg::OnClickOK()
{
    OnOK();
}

void CPortfolioViewOptionsDlg::OnClickCancel()
{
    EndDialog(IDCANCEL);
}
