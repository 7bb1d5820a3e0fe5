#include "fetchdesk/FetchdeskAboutDlg.h"

#include <ctime>

#include "fetchdesk/FetchdeskResource.h"
#include "foundation/net/ServiceHosts.h"
#include "platform/core/Clock.h"
#include "platform/gui/Dialogs.h"

namespace {

constexpr UINT kCreditKey = 0x77; // F8

} // namespace

CFetchdeskAboutDlg::CFetchdeskAboutDlg(CWnd* parent)
    : CQXDialog("CAboutDlg", IDD_FD_ABOUTBOX, parent, nullptr, 0)
{
    UseFetchdeskTemplate(*this, IDD_FD_ABOUTBOX);
}

BOOL CFetchdeskAboutDlg::Create(CWnd* parent)
{
    return CreateFromResource(GetFetchdeskResourceHandle(), MAKEINTRESOURCE(IDD_FD_ABOUTBOX), parent);
}

CString CFetchdeskAboutDlg::MakeTitleText()
{
    CString text;
    text.Format("Fetch Desk v%0.2f", kProgramVersion);
    return text;
}

CString CFetchdeskAboutDlg::MakeNoticeText()
{
    const time_t now = static_cast<time_t>(QxNow());
    struct tm local {};
    const int year = localtime_r(&now, &local) ? local.tm_year + 1900 : 0;
    CString text;
    text.Format("\xC2\xA9 %i Quarvex Technologies", year);
    return text;
}

void CFetchdeskAboutDlg::DoDataExchange(CDataExchange* pDX)
{
    CQXDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_FD_ABOUT_TITLE, m_Title);
    DDX_Control(pDX, IDC_FD_ABOUT_CREDIT, m_Credit);
    DDX_Control(pDX, IDC_FD_ABOUT_NOTICE, m_Notice);
    DDX_Control(pDX, IDC_FD_ABOUT_COMPANY, m_Company);
    DDX_Control(pDX, IDC_FD_ABOUT_MAKER, m_Maker);
    DDX_Control(pDX, IDC_FD_ABOUT_COMPANION, m_Companion);
}

BOOL CFetchdeskAboutDlg::OnInitDialog()
{
    CQXDialog::OnInitDialog();
    m_StaticsOnFace = {&m_Title, &m_Credit, &m_Notice, &m_Company, &m_Maker, &m_Companion};
    ApplyColorScheme();
    SetQXControlCaption(&m_Credit, kCredit);
    SetQXControlCaption(&m_Company, "Company:");
    SetQXControlCaption(&m_Companion, "Companion Program to ZEVA");
    if (m_Maker.GetSafeHwnd()) {
        m_Maker.SetToolTipText(kMakerTip);
        m_Maker.SetProperty(DISPID_QXSTATIC_ShowToolTips, VT_BOOL, TRUE);
        SetQXControlCaption(&m_Maker, "Quarvex Technologies");
        // Without a maker host the link has no address and a click opens nothing.
        m_Maker.SetWebAddress(GetServiceHost(HOST_MAKER));
    }
    if (m_Title.GetSafeHwnd()) {
        m_Title.SetProperty(DISPID_QXSTATIC_FontWeight, VT_I4, kTitleWeight);
        m_Title.SetProperty(DISPID_FORECOLOR, VT_UI4, kTitleColor);
        SetQXControlCaption(&m_Title, MakeTitleText());
    }
    SetQXControlCaption(&m_Notice, MakeNoticeText());
    if (m_Companion.GetSafeHwnd()) m_Companion.SetProperty(DISPID_FORECOLOR, VT_UI4, kTitleColor);
    // The picture shows in the frame that marks its place; without bitmap 503 it stays hidden.
    if (!m_Picture.GetSafeHandle())
        m_Picture.Attach(::LoadBitmap(GetFetchdeskResourceHandle(), MAKEINTRESOURCE(IDB_FD_ABOUT)));
    if (HWND frame = ::GetDlgItem(m_hWnd, static_cast<int>(IDC_FD_ABOUT_PICTURE));
        frame && m_Picture.GetSafeHandle()) {
        ::SendMessage(frame, STM_SETIMAGE, IMAGE_BITMAP,
                      reinterpret_cast<LPARAM>(static_cast<HBITMAP>(m_Picture)));
        ::ShowWindow(frame, SW_SHOW);
    }
    return TRUE;
}

BOOL CFetchdeskAboutDlg::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == kCreditKey) {
        if (m_Credit.GetSafeHwnd()) m_Credit.ShowWindow(SW_SHOW);
        return TRUE;
    }
    return CQXDialog::PreTranslateMessage(pMsg);
}
