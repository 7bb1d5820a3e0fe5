#include "app/wizard/NewZEVAFileDataParamsView.h"

#include <algorithm>

#include "app/wizard/WizardResource.h"
#include "foundation/base/EnumNames.h"
#include "foundation/market/SymbolMarkets.h"
#include "foundation/net/OnlineChecks.h"
#include "foundation/net/ServiceHosts.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/ProcessLaunch.h"
#include "foundation/system/ServerCreation.h"
#include "interfaces/ITickerbook.h"
#include "platform/core/Sync.h"
#include "uilib/Guarded.h"
#include "uilib/IQFeedDataInfoDlg.h"
#include "uilib/QXMessageBox.h"

using namespace wizardpage;

namespace {

constexpr int kIQFeedModule = 1;
constexpr int kSubscriptionLink = 39;
constexpr int kShortestFutureInterval = 15;
constexpr int kDefaultInterval = 5;
constexpr const char* kCustomFormat = " %0.0f min.";
constexpr const char* kUpdateCaption = "Update IQFeed Services Now";
constexpr const char* kSubscribeCaption = "Get IQFeed Subscription Now";
constexpr const char* kLoginFailed = "Failed to Login";
constexpr const char* kStartFailed = "Unable to start Fetch Desk";
constexpr const char* kForeignQuestion =
    "Intraday History Data is not available\nthrough IQFeed for foreign stocks.    \nThis requires another "
    "data source.\nDo you wish to continue with\nIntraday Training?";
constexpr const char* kSparseQuestion =
    "Some futures have sparse trades such\nthat training on Intraday Data less then\n15 minute intervals can "
    "cause performance    \ndegredation.  Do you wish to continue\nwith this interval anyway?";
constexpr const char* kSignedOutQuestion =
    "Intraday Training Requires a 3rd Party Data Provider.\nIQFeed is not Signed In.\nDo you Still Wish to "
    "Continue with Intraday Training?";

BOOL Ask(const char* question, UINT style = 0)
{
    return CQXMessageBox::ShowMessage(question, CString(), CString(), MB_YESNO | MB_ICONQUESTION | style) !=
           IDNO;
}

} // namespace

BEGIN_MESSAGE_MAP(CNewZEVAFileDataParamsView, CNewZEVAFilePageBase)
ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CNewZEVAFileDataParamsView, CNewZEVAFilePageBase)
ON_EVENT(CNewZEVAFileDataParamsView, IDC_DATA_CUSTOM, DISPID_CLICK, OnDataKindClicked, VTS_NONE)
ON_EVENT(CNewZEVAFileDataParamsView, IDC_DATA_END_OF_DAY, DISPID_CLICK, OnDataKindClicked, VTS_NONE)
ON_EVENT(CNewZEVAFileDataParamsView, IDC_DATA_INTRADAY, DISPID_CLICK, OnDataKindClicked, VTS_NONE)
ON_EVENT(CNewZEVAFileDataParamsView, IDC_DATA_LOGIN, DISPID_CLICK, OnLogin, VTS_NONE)
ON_EVENT(CNewZEVAFileDataParamsView, IDC_DATA_MORE_INFO, DISPID_CLICK, OnMoreInfo, VTS_NONE)
ON_EVENT(CNewZEVAFileDataParamsView, IDC_DATA_FETCH_DESK, DISPID_CLICK, OnStartFetchdesk, VTS_NONE)
END_EVENTSINK_MAP()

CNewZEVAFileDataParamsView::CNewZEVAFileDataParamsView()
    : CNewZEVAFilePageBase("CNewZEVAFileDataParamsView", IDD_NEW_FILE_DATA_PARAMS),
      m_LoginPause([] { Sleep(5); })
{}

CNewZEVAFileDataParamsView::~CNewZEVAFileDataParamsView()
{
    if (GetSafeHwnd()) DestroyWindow();
}

void CNewZEVAFileDataParamsView::DoDataExchange(CDataExchange* pDX)
{
    CNewZEVAFilePageBase::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_DATA_TITLE, m_Title);
    DDX_Control(pDX, IDC_DATA_PROVIDER_TITLE, m_ProviderTitle);
    DDX_Control(pDX, IDC_DATA_LINK, m_Link);
    DDX_Control(pDX, IDC_DATA_END_OF_DAY, m_EndOfDay);
    DDX_Control(pDX, IDC_DATA_INTRADAY, m_Intraday);
    DDX_Control(pDX, IDC_DATA_CUSTOM, m_Custom);
    DDX_Control(pDX, IDC_DATA_FETCH_DESK, m_FetchDesk);
    DDX_Control(pDX, IDC_DATA_LOGIN, m_Login);
    DDX_Control(pDX, IDC_DATA_MORE_INFO, m_MoreInfo);
    DDX_Control(pDX, IDC_DATA_INTERVAL, m_IntervalCombo);
    DDX_Control(pDX, IDC_DATA_CUSTOM_TEXT, m_CustomText);
    DDX_Control(pDX, IDC_DATA_CUSTOM_SPIN, m_CustomSpin);
}

CString CNewZEVAFileDataParamsView::GetDescription() const
{
    return "Select the type of historical data this file will train on";
}

ITickerbook* CNewZEVAFileDataParamsView::Book() const
{
    return m_pData ? m_pData->Engines.m_pTickerbook : nullptr;
}

ITickerbook* CNewZEVAFileDataParamsView::ApplicationBook() const
{
    return m_pData && m_pData->ApplicationEngines ? m_pData->ApplicationEngines->m_pTickerbook : nullptr;
}

BOOL CNewZEVAFileDataParamsView::AskSignedIn(LONG& signedIn) const
{
    signedIn = 0;
    ITickerbook* application = ApplicationBook();
    return application && SUCCEEDED(application->get_IsDataProviderLoggedIn(kIQFeedProvider, &signedIn));
}

BOOL CNewZEVAFileDataParamsView::CreatePage(CWnd* owner, CWnd* hostFrame, CZEVAProgMngr* programManager,
                                            CNewZEVAFileData* data)
{
    if (m_bCreated) return TRUE;
    if (!CNewZEVAFilePageBase::CreatePage(owner, hostFrame, programManager, data)) return FALSE;
    m_nHelpId = IDD_NEW_FILE_DATA_PARAMS;

    m_strProgramPath = GetInstalledProgramPath(m_strProgramName);
    if (m_strProgramPath.IsEmpty()) m_FetchDesk.ShowWindow(SW_HIDE);

    const std::pair<CQXButtonCtrl*, const char*> buttons[] = {
        {&m_FetchDesk, "Fetch Desk..."}, {&m_Login, "Login"}, {&m_MoreInfo, "More Info"}};
    for (const auto& [button, caption] : buttons) {
        SetQXControlCaption(button, caption);
        m_Buttons1.push_back(button);
    }
    const std::pair<CQXRadioCtrl*, const char*> radios[] = {
        {&m_EndOfDay, "End of Day Data"},
        {&m_Intraday, "Intraday Data (Requires 3rd Party Data Provider)"},
        {&m_Custom, "Custom Data (Browse for Data File on Completion)"}};
    for (const auto& [radio, caption] : radios) {
        SetQXControlCaption(radio, caption);
        m_RadiosOnFace.push_back(radio);
    }
    SetQXControlCaption(&m_Title, " Data Parameters");
    SetQXControlCaption(&m_ProviderTitle, " IQFeed Data Provider (for Intraday and Streaming Data)");
    for (CQXStaticCtrl* label : {&m_Title, &m_ProviderTitle, &m_Link})
        m_StaticsOnFace.push_back(label);
    ApplyColorScheme();

    LONG available = 0;
    if (!m_pData->Offline) {
        ITickerbook* application = ApplicationBook();
        if (!application || FAILED(application->get_DataProviderAvailable(kIQFeedProvider, &available)))
            available = 0;
    }
    if (available == 0) EnableHosted(m_Login, FALSE);

    LONG intraday = 0;
    INT interval = 0;
    if (ITickerbook* book = Book()) {
        book->get_IsIntradayData(&intraday);
        book->get_IntradayInterval(&interval);
    }
    SetChecked(m_EndOfDay, intraday == 0);
    SetChecked(m_Intraday, intraday != 0);
    if (interval <= 0) interval = kDefaultInterval;
    m_CustomSpin.Setup(&m_CustomText, kCustomFormat, 1.0, 2, 0.6);
    m_CustomSpin.SetRange(1, kLongestCustomInterval);
    m_CustomSpin.SetPos(interval);

    if (m_IntervalCombo.GetCount() != kIntervalItems)
        for (int i = 0; i < kIntervalItems; ++i)
            m_IntervalCombo.AddString("  " + GetIntradayPeriodName(i));
    const bool listed = interval >= kDefaultInterval && interval <= 60;
    SelectMinutes(listed ? interval : kDefaultInterval);
    if (!listed) {
        ToggleIntervalMode();
        m_CustomSpin.SetPos(interval);
    }

    LONG signedIn = 0;
    if (available == 1) {
        AskSignedIn(signedIn);
        if (signedIn) EnableHosted(m_Login, FALSE);
        ShowLink(kUpdateCaption, GetDataVendorAccountURL());
    } else {
        TWebLinkQuery query;
        query.m_nLink = kSubscriptionLink;
        query.m_nOption = 0;
        ShowLink(kSubscribeCaption, CWebLinks().GetLinkURL(query));
    }
    m_bCreated = TRUE;
    return TRUE;
}

void CNewZEVAFileDataParamsView::ShowLink(const CString& caption, const CString& address)
{
    m_strLinkCaption = caption;
    m_strLinkAddress = address;
    if (!m_Link.GetSafeHwnd() || !m_Link.m_pCtrlSite) return;
    RunGuarded([&] {
        m_Link.SetToolTipText(caption);
        m_Link.SetWebAddress(address);
        m_Link.SetCaption(caption);
        m_Link.SetProperty(DISPID_QXSTATIC_ShowToolTips, VT_BOOL, TRUE);
        // Without an address the caption stays plain text.
        m_Link.SetProperty(DISPID_QXSTATIC_WebLink, VT_BOOL, address.IsEmpty() ? FALSE : TRUE);
    });
}

int CNewZEVAFileDataParamsView::SelectedMinutes() const
{
    return (m_IntervalCombo.GetCount() - m_IntervalCombo.GetCurSel()) * 5;
}

void CNewZEVAFileDataParamsView::SelectMinutes(int minutes)
{
    m_IntervalCombo.SetCurSel(std::clamp(m_IntervalCombo.GetCount() - minutes / 5, 0, kIntervalItems - 1));
}

void CNewZEVAFileDataParamsView::ToggleIntervalMode()
{
    m_bCustomInterval = !m_bCustomInterval;
    if (m_bCustomInterval) {
        m_CustomSpin.SetPos(SelectedMinutes());
    } else {
        SelectMinutes(std::max(static_cast<int>(m_CustomSpin.GetPos()), kDefaultInterval));
    }
    m_IntervalCombo.ShowWindow(m_bCustomInterval ? SW_HIDE : SW_SHOW);
    m_CustomSpin.ShowWindow(m_bCustomInterval ? SW_SHOW : SW_HIDE);
    m_CustomText.ShowWindow(m_bCustomInterval ? SW_SHOW : SW_HIDE);
}

BOOL CNewZEVAFileDataParamsView::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE) return TRUE;
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_F8) {
        ToggleIntervalMode();
        return TRUE;
    }
    return CNewZEVAFilePageBase::PreTranslateMessage(pMsg);
}

void CNewZEVAFileDataParamsView::EnableIntervals(BOOL enable)
{
    m_CustomSpin.EnableWindow(enable);
    m_IntervalCombo.EnableWindow(enable);
}

void CNewZEVAFileDataParamsView::OnShowWindow(BOOL show, UINT status)
{
    CNewZEVAFilePageBase::OnShowWindow(show, status);
    ITickerbook* book = Book();
    if (!show || !m_bCreated || !book) return;
    SHORT type = 0;
    book->get_SecurityType(&type);
    if (type == kFuture) {
        m_bFutureForced = TRUE;
        EnableHosted(m_EndOfDay, FALSE);
        EnableHosted(m_Intraday, TRUE);
        EnableIntervals(TRUE);
        SetChecked(m_EndOfDay, FALSE);
        SetChecked(m_Intraday, TRUE);
    } else if (type == kFund || type == kIndex) {
        SetChecked(m_EndOfDay, TRUE);
        SetChecked(m_Intraday, FALSE);
        EnableHosted(m_Intraday, FALSE);
        EnableIntervals(FALSE);
    } else if (m_bFutureForced) {
        m_bFutureForced = FALSE;
        EnableHosted(m_EndOfDay, TRUE);
        EnableHosted(m_Intraday, TRUE);
        EnableIntervals(TRUE);
    }
}

void CNewZEVAFileDataParamsView::OnDataKindClicked()
{
    if (m_pData) m_pData->CustomData = IsChecked(m_Custom);
}

void CNewZEVAFileDataParamsView::OnLogin()
{
    if (!m_pData || m_pData->Offline) return;
    ITickerbook* application = ApplicationBook();
    LONG signedIn = 0;
    if (!AskSignedIn(signedIn) || signedIn == 1) return;
    int result = 0;
    application->LoginDataProvider(kIQFeedProvider, CComBSTR(""), CComBSTR(""), FALSE, &result);
    // The client signs in on its own thread: poll a little before giving up.
    for (int poll = 0; poll < m_nLoginPolls && signedIn != 1; ++poll) {
        if (poll > 0 && m_LoginPause) m_LoginPause();
        if (!AskSignedIn(signedIn)) break;
    }
    if (signedIn != 1) {
        CQXMessageBox::ShowMessage(kLoginFailed, CString(), CString(), MB_OK | MB_ICONWARNING);
        return;
    }
    application->LinkDataProvider(kIQFeedProvider, kIQFeedModule, &m_pData->Engines);
    if (m_pProgramManager) m_pProgramManager->SetDataProvider(kIQFeedProvider, TRUE);
    if (ITickerbook* book = Book()) book->put_DataProvider(kIQFeedProvider);
    EnableHosted(m_Login, FALSE);
    ShowLink(kUpdateCaption, m_strLinkAddress);
    if (IsChecked(m_Intraday) && m_pProgramManager) m_pProgramManager->SetDataProvider(kIQFeedProvider, TRUE);
}

void CNewZEVAFileDataParamsView::OnMoreInfo()
{
    CIQFeedDataInfoDlg dialog(m_strLinkAddress, this);
    dialog.DoModal();
    m_MoreInfo.Invalidate();
}

void CNewZEVAFileDataParamsView::OnStartFetchdesk()
{
    if (m_strProgramPath.IsEmpty()) return;
    if (ExecuteProcess(m_strProgramPath, FALSE)) return;
    CQXMessageBox::ShowMessage(kStartFailed, CString(), CString(), MB_OK | MB_ICONWARNING);
    m_strProgramPath.Empty();
    EnableHosted(m_FetchDesk, FALSE);
}

BOOL CNewZEVAFileDataParamsView::ApplyPage(CWnd** focus)
{
    ITickerbook* book = Book();
    if (!m_pData || !book) return TRUE;
    m_pData->CustomData = IsChecked(m_Custom);
    const BOOL intraday = IsChecked(m_Intraday);
    book->put_IsIntradayData(intraday);
    const int interval = m_bCustomInterval ? static_cast<int>(m_CustomSpin.GetPos()) : SelectedMinutes();
    book->put_IntradayInterval(interval);

    const auto toEndOfDay = [&] {
        SetChecked(m_Intraday, FALSE);
        SetChecked(m_EndOfDay, TRUE);
        return ApplyPage(focus);
    };
    if (intraday && GetMarketFromSymbol(m_pData->Engines.GetSymbol()) != 0 && !Ask(kForeignQuestion))
        return toEndOfDay();
    SHORT type = 0;
    book->get_SecurityType(&type);
    if (type == kFuture && interval < kShortestFutureInterval && !Ask(kSparseQuestion, kRememberYesNoStyle)) {
        if (m_bCustomInterval)
            m_CustomSpin.SetPos(kShortestFutureInterval);
        else
            m_IntervalCombo.SetCurSel(std::max(m_IntervalCombo.GetCurSel() - 2, 0));
        return ApplyPage(focus);
    }
    LONG signedIn = 0;
    if (intraday && AskSignedIn(signedIn) && signedIn == 0 && !Ask(kSignedOutQuestion, kRememberYesNoStyle))
        return toEndOfDay();
    return TRUE;
}
