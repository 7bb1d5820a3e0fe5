/*
 * Shows a dialog about the IQFeed service and opens a web page from its button. The constructor
 * takes an address and loads the button picture; OnInitDialog fills in the sign-up address when
 * none was given and picks the matching text. The button's handler opens whatever address
 * m_strWebAddress holds at that moment, provided it passes IsWebAddress.
 */
#include "uilib/IQFeedDataInfoDlg.h"

#include "foundation/net/OnlineChecks.h"
#include "foundation/system/ProcessLaunch.h"
#include "platform/core/Shell.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/DispatchMap.h"
#include "platform/module/ModuleState.h"
#include "uilib/Dib.h"

namespace {

constexpr int kIQFeedSignUpLink = 39;

} // namespace

CString GetIQFeedSignUpURL()
{
    TWebLinkQuery query;
    SetWebLinkQueryLink(&query, kIQFeedSignUpLink, 0);
    CWebLinks links(&query);
    return links.GetLinkURL(query);
}

BEGIN_MESSAGE_MAP(CIQFeedDataInfoDlg, CQXDialog)
ON_COMMAND(IDC_IQFEED_BUTTON, &CIQFeedDataInfoDlg::OnIQFeedClicked)
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CIQFeedDataInfoDlg, CQXDialog)
ON_EVENT(CIQFeedDataInfoDlg, IDC_IQFEED_OK, DISPID_CLICK, OnOKClicked, VTS_NONE)
END_EVENTSINK_MAP()

CIQFeedDataInfoDlg::CIQFeedDataInfoDlg(const CString& address, CWnd* parent)
    : CQXDialog("CIQFeedDataInfoDlg", IDD_IQFEED_DATA_INFO, parent, nullptr, 0), m_strWebAddress(address)
{
    auto picture = std::make_unique<CQXBitmap>();
    // The member is set only when a bitmap was really loaded, so OnInitDialog can take a null
    // pointer as the sign to hide the button.
    if (picture->Attach(::LoadBitmap(AfxFindResourceHandle(), MAKEINTRESOURCE(IDB_IQFEED_BUTTON))))
        m_pButtonPicture = std::move(picture);
}

CIQFeedDataInfoDlg::~CIQFeedDataInfoDlg() = default;

void CIQFeedDataInfoDlg::DoDataExchange(CDataExchange* pDX)
{
    CQXDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_IQFEED_OK, m_OK);
    DDX_Control(pDX, IDC_IQFEED_GROUP, m_Group);
    DDX_Control(pDX, IDC_IQFEED_INFO_TEXT, m_InfoText);
    DDX_Control(pDX, IDC_IQFEED_ACTION_TEXT, m_ActionText);
    DDX_Control(pDX, IDC_IQFEED_BUTTON, m_IQFeedButton);
}

BOOL CIQFeedDataInfoDlg::OnInitDialog()
{
    CQXDialog::OnInitDialog();
    m_Buttons1.push_back(&m_OK);
    m_Groups.push_back(&m_Group);
    m_StaticsOnFace.push_back(&m_InfoText);
    m_StaticsOnFace.push_back(&m_ActionText);
    ApplyColorScheme();
    // BM_SETIMAGE hands over the handle but not its ownership, so the bitmap has to live in the
    // dialog as long as the button shows it.
    if (m_pButtonPicture)
        m_IQFeedButton.SendMessage(BM_SETIMAGE, IMAGE_BITMAP,
                                   reinterpret_cast<LPARAM>(static_cast<HBITMAP>(*m_pButtonPicture)));
    else
        m_IQFeedButton.ShowWindow(SW_HIDE);
    const CString signUp = GetIQFeedSignUpURL();
    // The fallback has to precede the comparison: an empty address would otherwise differ from the
    // sign-up page and bring up the text for subscribers.
    if (m_strWebAddress.IsEmpty()) m_strWebAddress = signUp;
    m_bSubscribed = m_strWebAddress != signUp ? 1 : 0;
    m_ActionText.SetCaption(m_bSubscribed ? kIQFeedUpdateText : kIQFeedTrialText);
    return TRUE;
}

void CIQFeedDataInfoDlg::OnIQFeedClicked()
{
    // Only a web page is ever opened from here, by the desktop's opener: a launcher would start a
    // program that a bare word names.
    if (IsWebAddress(m_strWebAddress))
        ::ShellExecute(GetSafeHwnd(), "open", m_strWebAddress, nullptr, nullptr, SW_SHOWNORMAL);
}

void CIQFeedDataInfoDlg::OnOKClicked()
{
    EndDialog(IDOK);
}
