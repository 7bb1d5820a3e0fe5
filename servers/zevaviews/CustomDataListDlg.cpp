#include "servers/zevaviews/CustomDataListDlg.h"

#include <cstring>

#include "foundation/system/COMContainer.h"
#include "interfaces/_DQXCheck.h"
#include "interfaces/_DQXGroup.h"
#include "platform/core/StockDispIds.h"
#include "platform/core/WinMessages.h"
#include "servers/zevaviews/ViewControls.h"
#include "servers/zevaviews/ZEVAViewsResource.h"
#include "uilib/InterfaceHelpers.h"

namespace {

constexpr const char* kTabNames[kCustomDataTabs] = {
    "Summation", "Moving Avg's", "Momentum ", "Trend", "Volatility", "Support && Resistance", "Raw Data"};
constexpr const char* kAdditionalNames[3] = {"Show Daily Price Change", "Show Daily Percent Change",
                                             "Show Base Moving Average"};
constexpr int kGroupShadowMode = 3;

} // namespace

BEGIN_MESSAGE_MAP(CCustomDataListDlg, CQXDialog)
ON_NOTIFY(TCN_SELCHANGE, IDC_CUSTOM_DATA_TAB, &CCustomDataListDlg::OnTabChanged)
ON_MESSAGE(UM_TABDRAWITEM, &CCustomDataListDlg::OnTabDrawItem)
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CCustomDataListDlg, CQXDialog)
ON_EVENT(CCustomDataListDlg, IDC_CUSTOM_DATA_OK, DISPID_CLICK, OnOKClicked, VTS_NONE)
ON_EVENT(CCustomDataListDlg, IDC_CUSTOM_DATA_CANCEL, DISPID_CLICK, OnCancelClicked, VTS_NONE)
ON_EVENT(CCustomDataListDlg, IDC_CUSTOM_DATA_USE_CURRENT, DISPID_CLICK, OnUseCurrentIndicators, VTS_NONE)
END_EVENTSINK_MAP()

CCustomDataListDlg::CCustomDataListDlg(CZEVAProgMngr* progMngr, CWnd* parent)
    : CQXDialog("CCustomDataListDlg", IDD_CUSTOM_DATA_LIST, parent, nullptr, 0), m_pProgMngr(progMngr)
{
    m_Settings.ResetToDefaults();
}

CCustomDataListDlg::~CCustomDataListDlg() = default;

void CCustomDataListDlg::DoDataExchange(CDataExchange* pDX)
{
    CQXDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_CUSTOM_DATA_COLUMNS, m_Columns);
    DDX_Control(pDX, IDC_CUSTOM_DATA_TAB, m_Tab);
    DDX_Control(pDX, IDC_CUSTOM_DATA_OK, m_OK);
    DDX_Control(pDX, IDC_CUSTOM_DATA_CANCEL, m_Cancel);
    DDX_Control(pDX, IDC_CUSTOM_DATA_USE_CURRENT, m_UseCurrent);
}

BOOL CCustomDataListDlg::OnInitDialog()
{
    CQXDialog::OnInitDialog();
    m_Buttons1.push_back(&m_OK);
    m_Buttons1.push_back(&m_Cancel);
    m_ChecksOnFace.push_back(&m_UseCurrent);

    m_Columns.SetExtendedStyle(m_Columns.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES);
    m_Columns.InsertColumn(0, "Additional Columns", LVCFMT_LEFT, 410);
    const BOOL ticks[3] = {m_bShowPriceChange, m_bShowPercentChange, m_bShowBaseMA};
    for (int i = 0; i < 3; ++i) {
        m_Columns.InsertItem(i, kAdditionalNames[i]);
        m_Columns.SetCheck(i, ticks[i]);
    }

    for (int i = 0; i < kCustomDataTabs; ++i)
        m_Tab.InsertItem(i, kTabNames[i]);
    m_Tab.SetCurSel(0);

    if (m_pContainer) {
        CString symbol;
        if (m_pContainer->ReadSymbol(symbol)) m_Indicators.SetSymbol(symbol);
    }
    m_Indicators.SetIndicatorSet(&m_Settings);
    m_Indicators.Create(this, m_pContainer, &m_Tab, m_pProgMngr, 0, 0);
    m_Indicators.ApplyColors();
    CreateGroup();
    ApplyColorScheme();
    if (m_pContainer) {
        CString location;
        if (m_pContainer->GetDataFileLoc(location) && !location.IsEmpty())
            m_Indicators.m_Analysis.LoadPriceFile(location);
    }
    m_Indicators.TransferFileSettings(&m_Settings, 1);
    m_Indicators.ShowPageWindow(0, SW_SHOW, 1);
    SetCheckValue(m_UseCurrent, m_bUseCurrentIndicators);
    OnUseCurrentIndicators();
    return TRUE;
}

void CCustomDataListDlg::CreateGroup()
{
    CRect r;
    GetClientRect(&r);
    r.DeflateRect(10, 10);
    r.right += 5;
    r.bottom -= 30;
    if (!m_Group.Create("GroupCtrl", "Choose Indicators", WS_CHILD, r, this, IDC_CUSTOM_DATA_GROUP)) return;
    WithControl(m_Group, [&] {
        m_Group.SetProperty(DISPID_CAPTION, VT_BSTR, "Choose Indicators");
        m_Group.SetProperty(DISPID_QXGROUP_ShowTextShadow, VT_I4, kGroupShadowMode);
    });
    SetQXControlCaption(&m_Group, "Choose Indicators");
    // Its caption in the bold form of the controls' face.
    COleDispatchDriver oleFont;
    GetControlFont(&m_Group, oleFont);
    if (oleFont) {
        LOGFONT lf{};
        lf.lfHeight = -11; // 8 points at 96 dots an inch
        lf.lfWeight = FW_BOLD;
        std::strncpy(lf.lfFaceName, kQXControlFace, sizeof lf.lfFaceName - 1);
        CFont bold;
        if (bold.CreateFontIndirect(&lf)) CopyFontToOleFont(&oleFont, &bold);
    }
    m_Group.ShowWindow(SW_SHOW);
    m_Groups.push_back(&m_Group);
}

void CCustomDataListDlg::OnUseCurrentIndicators()
{
    m_bUseCurrentIndicators = GetCheckValue(m_UseCurrent, m_bUseCurrentIndicators);
    const int page = m_Indicators.GetCurrentPage();
    if (m_bUseCurrentIndicators) {
        m_Indicators.ShowPageWindow(page, SW_HIDE, 0);
        if (m_Indicators.GetSafeHwnd()) m_Indicators.ShowWindow(SW_HIDE);
        m_Tab.EnableWindow(FALSE);
    } else {
        if (m_Indicators.GetSafeHwnd()) m_Indicators.ShowWindow(SW_SHOW);
        m_Indicators.ShowPageWindow(page, SW_SHOW, 1);
        m_Tab.EnableWindow(TRUE);
    }
}

void CCustomDataListDlg::OnOKClicked()
{
    m_bShowPriceChange = m_Columns.GetCheck(0);
    m_bShowPercentChange = m_Columns.GetCheck(1);
    m_bShowBaseMA = m_Columns.GetCheck(2);
    m_bUseCurrentIndicators = GetCheckValue(m_UseCurrent, m_bUseCurrentIndicators);
    // The pages hold the user's last choices: they go into the record now.
    m_Indicators.TransferFileSettings(&m_Settings, 0);
    EndDialog(IDOK);
}

void CCustomDataListDlg::OnCancelClicked()
{
    EndDialog(IDCANCEL);
}

void CCustomDataListDlg::OnTabChanged(NMHDR*, LRESULT* result)
{
    m_Indicators.ShowPage(m_Tab.GetCurSel());
    *result = 1;
}

LRESULT CCustomDataListDlg::OnTabDrawItem(WPARAM wParam, LPARAM)
{
    m_Indicators.DrawTabItem(reinterpret_cast<const DRAWITEMSTRUCT*>(wParam));
    return 0;
}
