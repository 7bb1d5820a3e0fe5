#include "servers/zevaconfig/EditOnlineSettings.h"

#include <algorithm>

#include "foundation/programs/ZEVAProgMngr.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/WinMessages.h"
#include "servers/zevaconfig/ZEVAConfigModule.h"
#include "servers/zevaconfig/ZEVAConfigResource.h"

namespace {

constexpr UINT kOnlineLabelIds[CEditOnlineSettings::kLabelCount] = {
    IDC_ONLINE_LINKS_LABEL,  IDC_ONLINE_FOLDER_LABEL,  IDC_ONLINE_ADDRESS_LABEL, IDC_ONLINE_PORT_LABEL,
    IDC_ONLINE_POPUPS_LABEL, IDC_ONLINE_MINUTES_LABEL, IDC_ONLINE_HOME_LABEL,    IDC_ONLINE_LINE1,
    IDC_ONLINE_LINE2,        IDC_ONLINE_LINE3,         IDC_ONLINE_LINE4,         IDC_ONLINE_LINE5,
    IDC_ONLINE_LINE6,
};
constexpr const char* kForeignLinkItems[] = {
    "Use US market weblinks for all stocks",
    "Use English speaking weblinks for all non-US stocks",
    "Use foreign market weblinks for all non-US stocks",
};
constexpr UINT kProxyIds[] = {IDC_ONLINE_PROXY_PORT, IDC_ONLINE_PROXY_SERVER, IDC_ONLINE_ADDRESS_LABEL,
                              IDC_ONLINE_PORT_LABEL};
// What "Integrate Web Browser" switches; the minutes also follow the refresh check.
constexpr UINT kBrowserIds[] = {IDC_ONLINE_BLOCK_POPUPS,  IDC_ONLINE_POPUP_COUNT,  IDC_ONLINE_POPUPS_LABEL,
                                IDC_ONLINE_MINUTES_LABEL, IDC_ONLINE_AUTO_REFRESH, IDC_ONLINE_HOME_LABEL,
                                IDC_ONLINE_LINKS_LABEL,   IDC_ONLINE_HOME_PAGE};
constexpr UINT kMinuteIds[] = {IDC_ONLINE_MINUTES, IDC_ONLINE_MINUTES_SPIN};

constexpr const char* kPortText = "Please enter a valid\nProxy Port value between\n1 and 65535";
constexpr double kMinRefreshMinutes = 1.0, kMaxRefreshMinutes = 60.0, kDefaultRefreshMinutes = 5.0;

CString Text(CWnd& control)
{
    CString text;
    if (control.GetSafeHwnd()) control.GetWindowText(text);
    return text;
}

} // namespace

BEGIN_MESSAGE_MAP(CEditOnlineSettings, CEditConfigBase)
ON_WM_SYSCOLORCHANGE()
ON_MESSAGE(UM_SPINDELTA, &CEditOnlineSettings::OnSpinDelta)
ON_CONTROL(CBN_SELCHANGE, IDC_ONLINE_FOREIGN_LINKS, &CEditOnlineSettings::OnPlainClicked)
ON_CONTROL(EN_CHANGE, IDC_ONLINE_FAVORITES_FOLDER, &CEditOnlineSettings::OnTextChanged)
ON_CONTROL(EN_CHANGE, IDC_ONLINE_HOME_PAGE, &CEditOnlineSettings::OnTextChanged)
ON_CONTROL(EN_CHANGE, IDC_ONLINE_PROXY_PORT, &CEditOnlineSettings::OnTextChanged)
ON_CONTROL(EN_CHANGE, IDC_ONLINE_PROXY_SERVER, &CEditOnlineSettings::OnTextChanged)
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CEditOnlineSettings, CEditConfigBase)
ON_EVENT(CEditOnlineSettings, IDC_CONFIG_DEFAULT, DISPID_CLICK, OnDefaultClicked, VTS_NONE)
ON_EVENT(CEditOnlineSettings, IDC_ONLINE_CLEAR, DISPID_CLICK, OnClearClicked, VTS_NONE)
ON_EVENT(CEditOnlineSettings, IDC_ONLINE_BLOCK_POPUPS, DISPID_CLICK, OnPlainClicked, VTS_NONE)
ON_EVENT(CEditOnlineSettings, IDC_ONLINE_FAVORITES, DISPID_CLICK, OnPlainClicked, VTS_NONE)
ON_EVENT(CEditOnlineSettings, IDC_ONLINE_SORT_FAVORITES, DISPID_CLICK, OnPlainClicked, VTS_NONE)
ON_EVENT(CEditOnlineSettings, IDC_ONLINE_AUTO_REFRESH, DISPID_CLICK, OnBrowserClicked, VTS_NONE)
ON_EVENT(CEditOnlineSettings, IDC_ONLINE_INTEGRATE_BROWSER, DISPID_CLICK, OnBrowserClicked, VTS_NONE)
ON_EVENT(CEditOnlineSettings, IDC_ONLINE_USE_PROXY, DISPID_CLICK, OnProxyClicked, VTS_NONE)
END_EVENTSINK_MAP()

CEditOnlineSettings::CEditOnlineSettings(CWnd* parent)
    : CEditConfigBase(kPageNumber, IDD_EDIT_ONLINE_SETTINGS, parent)
{}

CEditOnlineSettings::~CEditOnlineSettings()
{
    if (GetSafeHwnd()) DestroyWindow();
}

void CEditOnlineSettings::DoDataExchange(CDataExchange* pDX)
{
    CEditConfigBase::DoDataExchange(pDX);
    ExchangePageControls(pDX, m_Apply, m_Cancel, m_Default, m_Group);
    DDX_Control(pDX, IDC_ONLINE_CLEAR, m_Clear);
    for (int i = 0; i < kLabelCount; ++i)
        DDX_Control(pDX, static_cast<int>(kOnlineLabelIds[i]), m_Labels[i]);
    DDX_Control(pDX, IDC_ONLINE_FAVORITES, m_Favorites);
    DDX_Control(pDX, IDC_ONLINE_SORT_FAVORITES, m_SortFavorites);
    DDX_Control(pDX, IDC_ONLINE_USE_PROXY, m_UseProxy);
    DDX_Control(pDX, IDC_ONLINE_INTEGRATE_BROWSER, m_IntegrateBrowser);
    DDX_Control(pDX, IDC_ONLINE_BLOCK_POPUPS, m_BlockPopups);
    DDX_Control(pDX, IDC_ONLINE_AUTO_REFRESH, m_AutoRefresh);
    DDX_Control(pDX, IDC_ONLINE_FOREIGN_LINKS, m_ForeignLinks);
    DDX_Control(pDX, IDC_ONLINE_FAVORITES_FOLDER, m_FavoritesFolder);
    DDX_Control(pDX, IDC_ONLINE_PROXY_SERVER, m_ProxyServer);
    DDX_Control(pDX, IDC_ONLINE_PROXY_PORT, m_ProxyPort);
    DDX_Control(pDX, IDC_ONLINE_HOME_PAGE, m_HomePage);
    DDX_Control(pDX, IDC_ONLINE_MINUTES, m_Minutes);
    DDX_Control(pDX, IDC_ONLINE_POPUP_COUNT, m_PopupCount);
    DDX_Control(pDX, IDC_ONLINE_MINUTES_SPIN, m_MinutesSpin);
}

int CEditOnlineSettings::Init(CWnd* parent, CWnd* viewCtrl, CCOMContainer* container, CZEVAProgMngr* progMngr)
{
    if (m_bInitialised == 1) return 1;
    if (Create(parent, viewCtrl, container, progMngr, &m_Apply, &m_Cancel) != 1) return 0;
    m_Buttons1.push_back(&m_Default);
    for (CQXCheckCtrl* check :
         {&m_Favorites, &m_SortFavorites, &m_UseProxy, &m_IntegrateBrowser, &m_BlockPopups, &m_AutoRefresh})
        m_ChecksOnFace.push_back(check);
    m_Groups.push_back(&m_Group);
    for (CQXStaticCtrl& label : m_Labels)
        m_StaticsOnFace.push_back(&label);
    ApplyButtonStyle(&m_Clear);
    ApplyColorScheme();
    for (const char* item : kForeignLinkItems)
        m_ForeignLinks.AddString(item);
    m_MinutesSpin.Setup(&m_Minutes, "%0.0f", 1.0, 2, 0.5);
    m_MinutesSpin.SetRange(kMinRefreshMinutes, kMaxRefreshMinutes);
    OnCancel();
    m_bInitialised = 1;
    return 1;
}

void CEditOnlineSettings::Enable(UINT id, BOOL enable)
{
    if (CWnd* control = GetDlgItem(static_cast<int>(id))) control->EnableWindow(enable);
}

void CEditOnlineSettings::UpdateProxyControls()
{
    const BOOL enable = IsControlOn(m_UseProxy, DISPID_QXCHECK_Check);
    for (UINT id : kProxyIds)
        Enable(id, enable);
}

void CEditOnlineSettings::UpdateBrowserControls()
{
    const BOOL browser = IsControlOn(m_IntegrateBrowser, DISPID_QXCHECK_Check);
    for (UINT id : kBrowserIds)
        Enable(id, browser);
    const BOOL minutes = browser && IsControlOn(m_AutoRefresh, DISPID_QXCHECK_Check) ? TRUE : FALSE;
    for (UINT id : kMinuteIds)
        Enable(id, minutes);
}

void CEditOnlineSettings::OnCancel()
{
    if (CZEVAProgMngr* settings = GetProgMngr()) {
        m_MinutesSpin.SetPos(settings->m_nAutoRefreshWebBrowserInterval / kMillisecondsPerMinute);
        SetControlOn(m_AutoRefresh, DISPID_QXCHECK_Check, settings->m_bAutoRefreshWebBrowser);
        SetControlOn(m_Favorites, DISPID_QXCHECK_Check, settings->m_bDisplayFavorites);
        SetControlOn(m_SortFavorites, DISPID_QXCHECK_Check, settings->m_bSortFavorites);
        m_FavoritesFolder.SetWindowText(settings->GetFavoritesFolder());
        CString count;
        count.Format("%i", settings->m_nTotPopupsBlocked);
        m_PopupCount.SetWindowText(count);
        SetControlOn(m_IntegrateBrowser, DISPID_QXCHECK_Check, settings->m_bIntegrateBrowser);
        SetControlOn(m_BlockPopups, DISPID_QXCHECK_Check, settings->m_bBlockPopups);
        m_HomePage.SetWindowText(settings->GetWebBrowserHomePage());
        m_ForeignLinks.SetCurSel(settings->m_nForeignLinksResolution);
        UpdateBrowserControls();
        const TProxySettings proxy = settings->GetProxySettings();
        SetControlOn(m_UseProxy, DISPID_QXCHECK_Check, proxy.m_bUseProxy);
        m_ProxyServer.SetWindowText(proxy.m_strProxyServer);
        CString port;
        port.Format("%i", proxy.m_nProxyPort);
        m_ProxyPort.SetWindowText(port);
    }
    UpdateProxyControls();
    CEditConfigBase::OnCancel();
}

long long CEditOnlineSettings::ReadPort(const CString& text)
{
    constexpr long long kTooLong = 1LL << 40;
    long long port = 0;
    for (int i = 0; i < text.GetLength() && text[i] >= '0' && text[i] <= '9'; ++i)
        port = std::min(port * 10 + (text[i] - '0'), kTooLong);
    return port;
}

CString CEditOnlineSettings::TrimHomePage(const CString& text)
{
    CString page = text;
    page.TrimRight('/');
    page.TrimRight('\\');
    return page;
}

void CEditOnlineSettings::SaveSettings()
{
    CZEVAProgMngr* settings = GetProgMngr();
    if (!settings) return;
    const long long port = ReadPort(Text(m_ProxyPort));
    if (port < kMinPort || port > kMaxPort) {
        ShowConfigMessage(this, kPortText, MB_OK);
        GotoDlgCtrl(&m_ProxyPort);
        return;
    }
    settings->SetDisplayFavorites(IsControlOn(m_Favorites, DISPID_QXCHECK_Check));
    settings->SetSortFavorites(IsControlOn(m_SortFavorites, DISPID_QXCHECK_Check));
    settings->SetFavoritesFolder(Text(m_FavoritesFolder));
    settings->SetUseProxy(IsControlOn(m_UseProxy, DISPID_QXCHECK_Check));
    settings->SetProxyPort(static_cast<int>(port));
    settings->SetProxyServer(Text(m_ProxyServer));
    settings->SetBlockPopups(IsControlOn(m_BlockPopups, DISPID_QXCHECK_Check));
    settings->SetForeignLinksResolution(m_ForeignLinks.GetCurSel());
    settings->SetWebBrowserHomePage(TrimHomePage(Text(m_HomePage)));
    settings->SetAutoRefreshWebBrowser(IsControlOn(m_AutoRefresh, DISPID_QXCHECK_Check));
    settings->SetAutoRefreshWebBrowserInterval(static_cast<int>(m_MinutesSpin.GetPos()) *
                                               kMillisecondsPerMinute);
    const BOOL browser = IsControlOn(m_IntegrateBrowser, DISPID_QXCHECK_Check);
    if ((settings->m_bIntegrateBrowser != 0) != (browser != 0)) {
        settings->SetIntegrateBrowser(browser);
        settings->PostToMainView(UM_ACTIVATEWEBBROWSER, static_cast<WPARAM>(browser), 0);
    }
    m_bModified = 0;
    UpdateButtons();
}

void CEditOnlineSettings::OnDefault()
{
    SetControlOn(m_AutoRefresh, DISPID_QXCHECK_Check, TRUE);
    SetControlOn(m_IntegrateBrowser, DISPID_QXCHECK_Check, TRUE);
    SetControlOn(m_Favorites, DISPID_QXCHECK_Check, TRUE);
    SetControlOn(m_SortFavorites, DISPID_QXCHECK_Check, FALSE);
    m_HomePage.SetWindowText(CZEVAProgMngr::GetDefaultHomePage());
    m_MinutesSpin.SetPos(kDefaultRefreshMinutes);
    UpdateBrowserControls();
    SetModified();
}

void CEditOnlineSettings::OnDefaultClicked()
{
    OnDefault();
}

void CEditOnlineSettings::OnClearPopups()
{
    if (CZEVAProgMngr* settings = GetProgMngr()) settings->ResetTotPopupsBlocked();
    m_PopupCount.SetWindowText("0");
}

void CEditOnlineSettings::OnClearClicked()
{
    OnClearPopups();
}

void CEditOnlineSettings::OnPlainClicked()
{
    SetModified();
}

void CEditOnlineSettings::OnBrowserClicked()
{
    SetModified();
    UpdateBrowserControls();
}

void CEditOnlineSettings::OnProxyClicked()
{
    SetModified();
    UpdateProxyControls();
}

void CEditOnlineSettings::OnTextChanged()
{
    SetModifiedAfterInit();
}

LRESULT CEditOnlineSettings::OnSpinDelta(WPARAM wParam, LPARAM)
{
    if (static_cast<std::uint64_t>(wParam) == m_MinutesSpin.GetIdentifier()) SetModified();
    return 0;
}

void CEditOnlineSettings::OnSysColorChange()
{
    CEditConfigBase::OnSysColorChange();
    ApplyButtonStyle(&m_Clear);
}
