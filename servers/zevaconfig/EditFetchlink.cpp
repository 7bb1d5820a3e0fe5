/*
 * Keeps a settings page in step with the program settings, using a few members as the copy in
 * between. OnCancel loads the settings into members and controls, ReadChecks takes the choices
 * back from the controls, and SaveSettings writes them out, partly to the open file as well. Init
 * builds the page, loads it through OnCancel and then shows the feed's state. UpdateIQFeedStatus
 * works out the link, its texts and the Login caption, and runs again after a login or logout.
 */
#include "servers/zevaconfig/EditFetchlink.h"

#include <algorithm>

#include "foundation/net/OnlineChecks.h"
#include "foundation/net/ServiceHosts.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/COMContainer.h"
#include "foundation/system/CoInitializer.h"
#include "foundation/system/ProcessLaunch.h"
#include "foundation/system/ServerCreation.h"
#include "interfaces/IFetchlink.h"
#include "interfaces/ITickerbook.h"
#include "iqfeed/IQFeedData.h"
#include "platform/core/Bstr.h"
#include "platform/core/WinMessages.h"
#include "servers/zevaconfig/ZEVAConfigModule.h"
#include "servers/zevaconfig/ZEVAConfigResource.h"
#include "uilib/IQFeedDataInfoDlg.h"

namespace {

// Entry i is bound to m_Labels[i] in DoDataExchange, which counts to 8, so table, array and loop
// must keep the same length.
constexpr UINT kFetchLabelIds[] = {
    IDC_FETCH_ACQUISITION_LABEL, IDC_FETCH_HISTORY_LABEL, IDC_FETCH_IQFEED_TITLE, IDC_FETCH_UPDATE_LABEL,
    IDC_FETCH_MINUTES_LABEL,     IDC_FETCH_SECONDS_LABEL, IDC_FETCH_LINE_RIGHT,   IDC_FETCH_LINE_LEFT,
};
// The position of an item is the number stored as the acquisition setting: 0 is Download, 2 is
// Decide. A new order would change what stored numbers mean.
constexpr const char* kAcquisitionItems[] = {" Download", " Locate", " Decide"};
constexpr SHORT kProviderCount = 2;
constexpr const char* kSpinFormat = "%0.0f";
// These limits alone would allow 60 minutes and 59 seconds, 3659 seconds in all; GetQuotePeriod
// cuts that to 3600.
constexpr double kMinMinutes = 5, kMaxMinutes = 60, kMaxSeconds = 59;
// UM_SETTINGCHANGED code of the quote period.
constexpr WPARAM kQuotePeriodChanged = 8;

constexpr const char* kNoIQFeedText = "IQConnect/IQFeed appears to either not be\ninstalled or installed "
                                      "incorrectly. Please\nreinstall IQFeed then select the IQFeed\nHistory "
                                      "Server option again.";
constexpr const char* kUpdateServicesCaption = "Update IQFeed Services Now";
constexpr const char* kUpdateServicesTip = "Click for IQFeed Services Web Page";
constexpr const char* kSubscribeCaption = "Get IQFeed Subscription Now";
constexpr const char* kSubscribeTip = "Click for IQFeed Signup Web Page";

} // namespace

BEGIN_MESSAGE_MAP(CEditFetchlink, CEditConfigBase)
ON_MESSAGE(UM_SPINDELTA, &CEditFetchlink::OnSpinDelta)
ON_CONTROL(CBN_SELCHANGE, IDC_FETCH_ACQUISITION, &CEditFetchlink::OnAcquisitionChanged)
ON_CONTROL(CBN_SELCHANGE, IDC_FETCH_HISTORY_SERVER, &CEditFetchlink::OnHistoryServerSelChange)
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CEditFetchlink, CEditConfigBase)
ON_EVENT(CEditFetchlink, IDC_FETCH_ALLOW_STREAMING, DISPID_CLICK, OnCheckClicked, VTS_NONE)
ON_EVENT(CEditFetchlink, IDC_FETCH_KEEP_UP_TO_DATE, DISPID_CLICK, OnCheckClicked, VTS_NONE)
ON_EVENT(CEditFetchlink, IDC_CONFIG_DEFAULT, DISPID_CLICK, OnDefaultClicked, VTS_NONE)
ON_EVENT(CEditFetchlink, IDC_FETCH_LOGIN, DISPID_CLICK, OnLoginClicked, VTS_NONE)
ON_EVENT(CEditFetchlink, IDC_FETCH_MORE_INFO, DISPID_CLICK, OnMoreInfoClicked, VTS_NONE)
END_EVENTSINK_MAP()

CEditFetchlink::CEditFetchlink(CWnd* parent) : CEditConfigBase(kPageNumber, IDD_EDIT_FETCHLINK, parent) {}

CEditFetchlink::~CEditFetchlink()
{
    // The window goes while the control members still exist; when the base destructor runs they
    // are already destroyed.
    if (GetSafeHwnd()) DestroyWindow();
}

void CEditFetchlink::DoDataExchange(CDataExchange* pDX)
{
    CEditConfigBase::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_CONFIG_APPLY, m_Apply);
    DDX_Control(pDX, IDC_CONFIG_CANCEL, m_Cancel);
    DDX_Control(pDX, IDC_CONFIG_DEFAULT, m_Default);
    DDX_Control(pDX, IDC_FETCH_LOGIN, m_Login);
    DDX_Control(pDX, IDC_FETCH_MORE_INFO, m_MoreInfo);
    DDX_Control(pDX, IDC_FETCH_ALLOW_STREAMING, m_AllowStreaming);
    DDX_Control(pDX, IDC_FETCH_KEEP_UP_TO_DATE, m_KeepUpToDate);
    DDX_Control(pDX, IDC_CONFIG_GROUP, m_Group);
    DDX_Control(pDX, IDC_FETCH_IQFEED_LINK, m_Link);
    for (int i = 0; i < 8; ++i)
        DDX_Control(pDX, static_cast<int>(kFetchLabelIds[i]), m_Labels[i]);
    DDX_Control(pDX, IDC_FETCH_ACQUISITION, m_AcquisitionList);
    DDX_Control(pDX, IDC_FETCH_HISTORY_SERVER, m_HistoryServerList);
    DDX_Control(pDX, IDC_FETCH_MINUTES, m_MinutesValue);
    DDX_Control(pDX, IDC_FETCH_SECONDS, m_SecondsValue);
    DDX_Control(pDX, IDC_FETCH_MINUTES_SPIN, m_MinutesSpin);
    DDX_Control(pDX, IDC_FETCH_SECONDS_SPIN, m_SecondsSpin);
}

// Null without a container or an open file, so callers test the result. No reference is added, so
// they must not release it.
ITickerbook* CEditFetchlink::Book() const
{
    return m_pCOMContainer ? m_pCOMContainer->m_pTickerbook : nullptr;
}

int CEditFetchlink::Init(CWnd* parent, CWnd* viewCtrl, CCOMContainer* container, CZEVAProgMngr* progMngr)
{
    if (m_bInitialised == 1) return 1;
    if (Create(parent, viewCtrl, container, progMngr, &m_Apply, &m_Cancel) != 1) return 0;
    for (CQXButtonCtrl* button : {&m_Default, &m_Login, &m_MoreInfo})
        m_Buttons1.push_back(button);
    m_ChecksOnFace.push_back(&m_AllowStreaming);
    m_ChecksOnFace.push_back(&m_KeepUpToDate);
    m_Groups.push_back(&m_Group);
    m_StaticsOnFace.push_back(&m_Link);
    for (CQXStaticCtrl& label : m_Labels)
        m_StaticsOnFace.push_back(&label);
    ApplyColorScheme();
    for (const char* item : kAcquisitionItems)
        m_AcquisitionList.AddString(item);

    // Login is disabled when the check reports offline, the feed is unavailable or no file is
    // open. This is decided once, here; UpdateIQFeedStatus changes the caption, not the enabled
    // state.
    TOnlineCheck query;
    query.m_bQueryOnly = 1;
    CheckOnlineStatus(&query);
    // Without an open file there is nobody to log in.
    if (query.m_bOffline == 1 || !IsIQFeedAvailable() || !Book()) m_Login.EnableWindow(FALSE);

    m_MinutesSpin.Setup(&m_MinutesValue, kSpinFormat, 1.0, 2, 0.5);
    m_MinutesSpin.SetRange(kMinMinutes, kMaxMinutes);
    m_SecondsSpin.Setup(&m_SecondsValue, kSpinFormat, 1.0, 2, 0.5);
    m_SecondsSpin.SetRange(0.0, kMaxSeconds);
    // The first load is the same job as a cancel: show what is stored. m_bInitialised is set after
    // it, so a test of that flag can tell this loading from a user's edit.
    OnCancel();
    UpdateIQFeedStatus();
    m_bInitialised = 1;
    return 1;
}

// An open file has the last word: if its call fails, the feed counts as unavailable and the client
// configuration is not asked.
BOOL CEditFetchlink::IsIQFeedAvailable()
{
    if (ITickerbook* book = Book()) {
        LONG available = 0;
        return SUCCEEDED(book->get_DataProviderAvailable(kIQFeedProvider, &available)) && available != 0;
    }
    return CIQFeedData::IsIQFeedConfigured() == 1 ? TRUE : FALSE;
}

BOOL CEditFetchlink::IsIQFeedLoggedIn()
{
    ITickerbook* book = Book();
    LONG loggedIn = 0;
    return book && SUCCEEDED(book->get_IsDataProviderLoggedIn(kIQFeedProvider, &loggedIn)) && loggedIn == 1;
}

// Hands the combo to the Fetchlink COM server to be filled. The flag starts as FALSE and turns
// TRUE when GetDataProviders succeeds, so a failure on the way keeps SaveSettings from storing a
// provider from an unfilled list.
void CEditFetchlink::FillHistoryServers()
{
    m_bProvidersListed = FALSE;
    // COM has to be initialised on this thread before CoCreateInstance, and the scope object must
    // outlive the interface released below.
    CCoInitializer scope(COINIT_APARTMENTTHREADED);
    IFetchlink* fetchlink = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_Fetchlink, nullptr, CLSCTX_ALL, IID_IFetchlink,
                                  reinterpret_cast<void**>(&fetchlink));
    if (FAILED(hr) && HandleCreateInstanceError(hr, "Fetchlink.dll", &scope, TRUE, "\"Fetchlink\"") == 1)
        hr = CoCreateInstance(CLSID_Fetchlink, nullptr, CLSCTX_ALL, IID_IFetchlink,
                              reinterpret_cast<void**>(&fetchlink));
    if (SUCCEEDED(hr) && fetchlink) {
        m_bProvidersListed = SUCCEEDED(fetchlink->GetDataProviders(kProviderCount, &m_HistoryServerList));
        fetchlink->Release();
    }
}

void CEditFetchlink::OnCancel()
{
    if (CZEVAProgMngr* settings = GetProgMngr()) {
        m_nAcquisition = settings->m_nDataAcquisition;
        m_nHistoryServer = settings->m_nDataProvider;
        m_bStreaming = settings->m_bAllowStreamingData;
        m_bKeepUpToDate = settings->m_bKeepDataUpToDate;
        // The period is stored in seconds: 754 gives 754 / 60 = 12 minutes and 754 % 60 = 34
        // seconds.
        const LONGLONG period = settings->m_nYahooQuoteInterval;
        m_MinutesSpin.SetPos(static_cast<double>(period / 60));
        m_SecondsSpin.SetPos(static_cast<double>(period % 60));
    }
    m_AcquisitionList.SetCurSel(m_nAcquisition);
    SetControlOn(m_AllowStreaming, DISPID_QXCHECK_Check, m_bStreaming);
    SetControlOn(m_KeepUpToDate, DISPID_QXCHECK_Check, m_bKeepUpToDate);
    // Filling comes before selecting, because SetCurSel cannot select an item that is not there
    // yet.
    FillHistoryServers();
    m_HistoryServerList.SetCurSel(m_nHistoryServer);
    CEditConfigBase::OnCancel();
}

// Stores nothing yet. A combo without a selection gives CB_ERR, which is -1, so m_nHistoryServer
// may hold no valid provider after this.
void CEditFetchlink::ReadChecks()
{
    m_nAcquisition = m_AcquisitionList.GetCurSel();
    m_nHistoryServer = m_HistoryServerList.GetCurSel();
    m_bStreaming = IsControlOn(m_AllowStreaming, DISPID_QXCHECK_Check);
    m_bKeepUpToDate = IsControlOn(m_KeepUpToDate, DISPID_QXCHECK_Check);
}

// Both positions are cut to whole numbers, then joined: 12 and 34 give 12 * 60 + 34 = 754.
// Clamping comes last, so 60 and 30 make 3630 and return 3600.
LONGLONG CEditFetchlink::GetQuotePeriod() const
{
    const LONGLONG period =
        static_cast<LONGLONG>(m_MinutesSpin.GetPos()) * 60 + static_cast<LONGLONG>(m_SecondsSpin.GetPos());
    return std::clamp(period, kMinQuotePeriod, kMaxQuotePeriod);
}

void CEditFetchlink::SaveSettings()
{
    CZEVAProgMngr* settings = GetProgMngr();
    if (!settings || !UpdateData(TRUE)) return;
    ReadChecks();
    ITickerbook* book = Book();
    // A list the retrieval server could not fill says nothing about the user's choice.
    if (m_bProvidersListed) {
        settings->SetDataProvider(m_nHistoryServer, TRUE);
        if (book) book->put_DataProvider(m_nHistoryServer);
    }
    settings->SetDataAcquisition(m_nAcquisition);
    settings->SetAllowStreamingData(m_bStreaming);
    settings->SetKeepDataUpToDate(m_bKeepUpToDate);
    // The comparison uses the clamped value. A stored 120 comes back as 300, so it is written and
    // posted even if the user touched neither spin.
    const LONGLONG period = GetQuotePeriod();
    if (period != settings->m_nYahooQuoteInterval) {
        settings->SetYahooQuoteInterval(period);
        settings->PostToMainView(UM_SETTINGCHANGED, kQuotePeriodChanged, static_cast<LPARAM>(period));
    }
    if (book) book->put_AllowStreamingData(m_bStreaming);
    m_bModified = 0;
    UpdateButtons();
}

// Changes the page without saving it, and leaves the minutes and seconds alone. SetCurSel sends no
// CBN_SELCHANGE, so the members are refreshed through ReadChecks instead of the selection
// handlers.
void CEditFetchlink::OnDefault()
{
    m_AcquisitionList.SetCurSel(0);
    m_HistoryServerList.SetCurSel(0);
    SetControlOn(m_AllowStreaming, DISPID_QXCHECK_Check, TRUE);
    SetControlOn(m_KeepUpToDate, DISPID_QXCHECK_Check, TRUE);
    UpdateData(TRUE);
    ReadChecks();
    SetModified();
}

// Refuses IQFeed while it is unavailable: the user is told why and the list returns to its first
// entry. Selecting from code sends no CBN_SELCHANGE, so this does not call itself again.
void CEditFetchlink::OnHistoryServerChanged()
{
    if (m_HistoryServerList.GetCurSel() == kIQFeedProvider && !IsIQFeedAvailable()) {
        ShowConfigMessage(this, kNoIQFeedText, MB_OK);
        m_HistoryServerList.SetCurSel(0);
        return;
    }
    SetModified();
}

// Like the two setters below, this skips a label that has no window, so UpdateIQFeedStatus may run
// before the page is created.
void CEditFetchlink::SetCaption(CQXStaticCtrl& label, const CString& text)
{
    if (label.GetSafeHwnd()) label.SetCaption(text);
}

void CEditFetchlink::SetToolTipText(CQXStaticCtrl& label, const CString& text)
{
    if (label.GetSafeHwnd()) label.SetToolTipText(text);
}

void CEditFetchlink::SetWebAddress(CQXStaticCtrl& label, const CString& address)
{
    if (label.GetSafeHwnd()) label.SetWebAddress(address);
}

void CEditFetchlink::UpdateIQFeedStatus()
{
    const CString signUp = GetIQFeedSignUpURL();
    const char* login = "Login";
    if (IsIQFeedAvailable()) {
        // Until the vendor's host is set, the sign-up page stands for the account page too.
        const CString account = GetDataVendorAccountURL();
        m_strIQFeedLink = account.IsEmpty() ? signUp : account;
        SetCaption(m_Link, kUpdateServicesCaption);
        SetToolTipText(m_Link, kUpdateServicesTip);
        if (IsIQFeedLoggedIn()) login = "Logout";
    } else {
        m_strIQFeedLink = signUp;
        SetCaption(m_Link, kSubscribeCaption);
        SetToolTipText(m_Link, kSubscribeTip);
    }
    if (m_Login.GetSafeHwnd()) m_Login.SetProperty(DISPID_CAPTION, VT_BSTR, login);
    // Only a web page is opened by a click on the link.
    SetWebAddress(m_Link, IsWebAddress(m_strIQFeedLink) ? m_strIQFeedLink : CString());
    if (m_Link.GetSafeHwnd()) {
        m_Link.SetProperty(DISPID_QXSTATIC_WebLink, VT_BOOL, TRUE);
        m_Link.SetProperty(DISPID_QXSTATIC_ShowToolTips, VT_BOOL, TRUE);
    }
    if (GetSafeHwnd()) {
        Invalidate();
        UpdateWindow();
    }
}

// The present state picks the direction. Afterwards the state is asked anew, so the caption
// follows what the provider reports, not the result of the call.
void CEditFetchlink::OnLoginLogout()
{
    ITickerbook* book = Book();
    if (!book) return;
    if (IsIQFeedLoggedIn()) {
        book->LogoutDataProvider(kIQFeedProvider);
    } else {
        CComBSTR user(""), password("");
        int result = 0;
        book->LoginDataProvider(kIQFeedProvider, user, password, 0, &result);
    }
    UpdateIQFeedStatus();
}

// The dialog gets the link as UpdateIQFeedStatus stored it, even when it was no web address and
// the label was given none.
void CEditFetchlink::OnMoreInfo()
{
    CIQFeedDataInfoDlg dialog(m_strIQFeedLink, this);
    dialog.DoModal();
}

// The two spins share this message and are told apart from other senders by the identifier in
// wParam. The value itself is not read until GetQuotePeriod runs on saving.
LRESULT CEditFetchlink::OnSpinDelta(WPARAM wParam, LPARAM)
{
    const auto identifier = static_cast<std::uint64_t>(wParam);
    if (identifier == m_MinutesSpin.GetIdentifier() || identifier == m_SecondsSpin.GetIdentifier())
        SetModifiedAfterInit();
    return 0;
}

void CEditFetchlink::OnCheckClicked()
{
    SetModifiedAfterInit();
}

void CEditFetchlink::OnAcquisitionChanged()
{
    SetModified();
}

void CEditFetchlink::OnHistoryServerSelChange()
{
    OnHistoryServerChanged();
}

void CEditFetchlink::OnDefaultClicked()
{
    OnDefault();
}

void CEditFetchlink::OnLoginClicked()
{
    OnLoginLogout();
}

void CEditFetchlink::OnMoreInfoClicked()
{
    OnMoreInfo();
}
