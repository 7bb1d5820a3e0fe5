/*
 * Builds the about box in OnInitDialog: the controls are registered for the colour scheme, then
 * the version and rights captions are composed from the application object and the clock, and the
 * credit is wrapped and hidden. After that PreTranslateMessage waits for two keys, one revealing
 * the credit and the other posting the dialog's private message, which the message map turns into
 * a modal system information dialog.
 */
#include "app/wizard/AboutDlg.h"

#include <ctime>

#include "app/core/MainFrameResource.h"
#include "app/core/ZEVAApp.h"
#include "app/wizard/ProgramDialogKit.h"
#include "app/wizard/SystemInfoDlg.h"
#include "app/wizard/WizardResource.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "interfaces/_DQXStatic.h"
#include "platform/core/Clock.h"
#include "platform/gui/ImageList.h"

namespace {

constexpr LONG kVersionWeight = 900;

} // namespace

BEGIN_MESSAGE_MAP(CZEVAAboutDlg, CQXDialog)
ON_MESSAGE(CZEVAAboutDlg::kShowSystemInfo, &CZEVAAboutDlg::OnShowSystemInfo)
END_MESSAGE_MAP()

CZEVAAboutDlg::CZEVAAboutDlg(CZEVAProgMngr* programManager, CWnd* parent)
    : CQXDialog("CAboutDlg", IDD_ABOUT, parent, programManager, 0)
{}

void CZEVAAboutDlg::DoDataExchange(CDataExchange* pDX)
{
    CQXDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_ABOUT_VERSION, m_Version);
    DDX_Control(pDX, IDC_ABOUT_CREDIT, m_Credit);
    DDX_Control(pDX, IDC_ABOUT_RIGHTS, m_Rights);
    DDX_Control(pDX, IDC_ABOUT_COMPANY, m_Company);
}

CString CZEVAAboutDlg::VersionText()
{
    // Without an application object the text simply ends after "Version ", so the caption can
    // still be built.
    const CZEVAApp* app = GetZEVAApp();
    return "ZEVA\nVersion " + (app ? app->m_strVersion : CString());
}

CString CZEVAAboutDlg::RightsText()
{
    const time_t now = static_cast<time_t>(QxNow());
    tm local{};
    // The year is taken in local time, so around New Year it follows the user's time zone. A local
    // date in 2031 gives "1999-2031".
    localtime_r(&now, &local);
    char year[16] = {};
    strftime(year, sizeof year, "%Y", &local);
    return CString("All rights reserved.\nCopyright (C) Quarvex Technologies 1999-") + year;
}

BOOL CZEVAAboutDlg::OnInitDialog()
{
    CQXDialog::OnInitDialog();
    for (CQXStaticCtrl* text : {&m_Version, &m_Credit, &m_Rights, &m_Company})
        m_StaticsOnFace.push_back(text);
    ApplyColorScheme();
    ApplyQXControlFaces(this);
    if (HICON icon = ::LoadIcon(AfxFindResourceHandle(), MAKEINTRESOURCE(IDI_MAINFRAME)))
        SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    SetQXControlCaption(&m_Rights, RightsText());
    SetQXControlCaption(&m_Version, VersionText());
    // The properties are set only if the control's window exists.
    if (m_Version.GetSafeHwnd()) {
        m_Version.SetProperty(DISPID_QXSTATIC_FontWeight, VT_I4, kVersionWeight);
        m_Version.SetProperty(DISPID_FORECOLOR, VT_UI4, kVersionColor);
    }
    for (CQXStaticCtrl* text : {&m_Credit, &m_Rights})
        WrapStaticText(*text);
    m_Credit.ShowWindow(SW_HIDE);
    return TRUE;
}

BOOL CZEVAAboutDlg::PreTranslateMessage(MSG* pMsg)
{
    // Keys are caught here before dispatch, so they work whichever control has the focus.
    // Returning TRUE stops the key from going further.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_F8) {
        m_Credit.ShowWindow(SW_SHOW);
        return TRUE;
    }
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_F2) {
        // Posting lets this key message finish first; the modal dialog then starts from the
        // message loop, not from inside the key's translation.
        PostMessage(kShowSystemInfo, 0, 0);
        return TRUE;
    }
    return CQXDialog::PreTranslateMessage(pMsg);
}

LRESULT CZEVAAboutDlg::OnShowSystemInfo(WPARAM, LPARAM)
{
    CSystemInfoDlg info(this);
    info.DoModal();
    return 0;
}
