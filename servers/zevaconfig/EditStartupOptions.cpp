#include "servers/zevaconfig/EditStartupOptions.h"

#include "foundation/files/FileTypes.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/WinMessages.h"
#include "platform/gui/CommonDialogs.h"
#include "servers/zevaconfig/ZEVAConfigModule.h"
#include "servers/zevaconfig/ZEVAConfigResource.h"
#include "uilib/WindowLayout.h"

namespace {

constexpr const char* kRunOptions[] = {"Just Start", "Run Both Systems", "Run Prediction System",
                                       "Run Trade System"};
constexpr const char* kNoFileText = " Click the \"Browse\" Button to Select a File";
constexpr const char* kPortfolioOnlyText = "Auto Start feature is for\nPortfolio Files only";
constexpr const char* kPortfolioFilter = "ZEVA Portfolio Files (*.nnp)|*.nnp||";
constexpr const char* kPortfolioExtension = "nnp";
// The shortened path may be a little wider than the field: it is cut at its end.
constexpr double kFileTextWidthFactor = 1.2;
constexpr int kDefaultRunOptions = 1;

constexpr UINT kRunIds[] = {IDC_START_RUN_LABEL, IDC_START_RUN_OPTIONS, IDC_START_USE_LAST_FILE};
constexpr UINT kFileIds[] = {IDC_START_FILE_LABEL, IDC_START_FILE_TEXT, IDC_START_BROWSE};

} // namespace

BEGIN_MESSAGE_MAP(CEditStartupOptions, CEditConfigBase)
ON_WM_SYSCOLORCHANGE()
ON_CONTROL(CBN_SELCHANGE, IDC_START_RUN_OPTIONS, &CEditStartupOptions::OnRunOptionsChanged)
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CEditStartupOptions, CEditConfigBase)
ON_EVENT(CEditStartupOptions, IDC_CONFIG_DEFAULT, DISPID_CLICK, OnDefaultClicked, VTS_NONE)
ON_EVENT(CEditStartupOptions, IDC_START_AUTO_RUN, DISPID_CLICK, OnAutoRunClicked, VTS_NONE)
ON_EVENT(CEditStartupOptions, IDC_START_RELOAD_LAST, DISPID_CLICK, OnReloadLastClicked, VTS_NONE)
ON_EVENT(CEditStartupOptions, IDC_START_USE_LAST_FILE, DISPID_CLICK, OnUseLastFileClicked, VTS_NONE)
ON_EVENT(CEditStartupOptions, IDC_START_BROWSE, DISPID_CLICK, OnBrowseClicked, VTS_NONE)
END_EVENTSINK_MAP()

CEditStartupOptions::CEditStartupOptions(CWnd* parent)
    : CEditConfigBase(kPageNumber, IDD_EDIT_STARTUP_OPTIONS, parent)
{}

CEditStartupOptions::~CEditStartupOptions()
{
    if (GetSafeHwnd()) DestroyWindow();
}

void CEditStartupOptions::DoDataExchange(CDataExchange* pDX)
{
    CEditConfigBase::DoDataExchange(pDX);
    ExchangePageControls(pDX, m_Apply, m_Cancel, m_Default, m_Group);
    DDX_Control(pDX, IDC_START_BROWSE, m_Browse);
    DDX_Control(pDX, IDC_START_RUN_LABEL, m_RunLabel);
    DDX_Control(pDX, IDC_START_FILE_LABEL, m_FileLabel);
    DDX_Control(pDX, IDC_START_RELOAD_LAST, m_ReloadLast);
    DDX_Control(pDX, IDC_START_AUTO_RUN, m_AutoRun);
    DDX_Control(pDX, IDC_START_USE_LAST_FILE, m_UseLastFile);
    DDX_Control(pDX, IDC_START_RUN_OPTIONS, m_RunOptions);
    DDX_Control(pDX, IDC_START_FILE_TEXT, m_FileText);
}

int CEditStartupOptions::Init(CWnd* parent, CWnd* viewCtrl, CCOMContainer* container, CZEVAProgMngr* progMngr)
{
    if (m_bInitialised == 1) return 1;
    if (Create(parent, viewCtrl, container, progMngr, &m_Apply, &m_Cancel) != 1) return 0;
    m_Buttons1.push_back(&m_Default);
    m_Groups.push_back(&m_Group);
    m_ChecksOnFace.push_back(&m_UseLastFile);
    m_RadiosOnFace.push_back(&m_ReloadLast);
    m_RadiosOnFace.push_back(&m_AutoRun);
    m_StaticsOnFace.push_back(&m_RunLabel);
    m_StaticsOnFace.push_back(&m_FileLabel);
    ApplyButtonStyle(&m_Browse);
    ApplyColorScheme();
    for (const char* item : kRunOptions)
        m_RunOptions.AddString(item);
    OnCancel();
    m_bInitialised = 1;
    return 1;
}

void CEditStartupOptions::ReadControls()
{
    m_bReloadLastFile = IsControlOn(m_ReloadLast, DISPID_QXRADIO_Check);
    m_AutoRunSettings.AutoRun = IsControlOn(m_AutoRun, DISPID_QXRADIO_Check);
    m_AutoRunSettings.RunOptions = m_RunOptions.GetCurSel();
    m_AutoRunSettings.UseLastFile = IsControlOn(m_UseLastFile, DISPID_QXCHECK_Check);
}

void CEditStartupOptions::UpdateControls()
{
    ReadControls();
    const BOOL autoRun = m_AutoRunSettings.AutoRun ? TRUE : FALSE;
    const BOOL file = autoRun && !m_AutoRunSettings.UseLastFile ? TRUE : FALSE;
    for (UINT id : kRunIds)
        if (CWnd* control = GetDlgItem(static_cast<int>(id))) control->EnableWindow(autoRun);
    for (UINT id : kFileIds)
        if (CWnd* control = GetDlgItem(static_cast<int>(id))) control->EnableWindow(file);
}

void CEditStartupOptions::UpdateFileText()
{
    if (!m_FileText.GetSafeHwnd()) return;
    if (m_AutoRunSettings.AutoRunFile.IsEmpty()) {
        m_FileText.SetWindowText(kNoFileText);
        return;
    }
    CRect client;
    m_FileText.GetClientRect(&client);
    SetCompactedWindowText(&m_FileText, m_AutoRunSettings.AutoRunFile, TRUE,
                           static_cast<int>(client.Width() * kFileTextWidthFactor));
}

void CEditStartupOptions::OnCancel()
{
    if (CZEVAProgMngr* settings = GetProgMngr()) {
        SetControlOn(m_ReloadLast, DISPID_QXRADIO_Check, settings->m_bReloadLastFile);
        m_AutoRunSettings = settings->GetAutoRunSettings();
        SetControlOn(m_AutoRun, DISPID_QXRADIO_Check, m_AutoRunSettings.AutoRun);
        m_RunOptions.SetCurSel(m_AutoRunSettings.RunOptions);
        SetControlOn(m_UseLastFile, DISPID_QXCHECK_Check, m_AutoRunSettings.UseLastFile);
    }
    UpdateFileText();
    UpdateControls();
    CEditConfigBase::OnCancel();
}

void CEditStartupOptions::OnDefault()
{
    m_AutoRunSettings.AutoRun = FALSE;
    m_AutoRunSettings.UseLastFile = TRUE;
    m_AutoRunSettings.RunOptions = kDefaultRunOptions;
    SetControlOn(m_ReloadLast, DISPID_QXRADIO_Check, FALSE);
    SetControlOn(m_AutoRun, DISPID_QXRADIO_Check, FALSE);
    m_RunOptions.SetCurSel(kDefaultRunOptions);
    SetControlOn(m_UseLastFile, DISPID_QXCHECK_Check, TRUE);
    UpdateFileText();
    UpdateControls();
    SetModified();
}

void CEditStartupOptions::OnDefaultClicked()
{
    OnDefault();
}

void CEditStartupOptions::OnAutoRunClicked()
{
    // The option works as a switch: a click on it while it is on turns it off.
    if (m_AutoRunSettings.AutoRun) SetControlOn(m_AutoRun, DISPID_QXRADIO_Check, FALSE);
    UpdateFileText();
    UpdateControls();
    SetModified();
}

void CEditStartupOptions::OnReloadLastClicked()
{
    if (m_bReloadLastFile) SetControlOn(m_ReloadLast, DISPID_QXRADIO_Check, FALSE);
    UpdateControls();
    SetModified();
}

void CEditStartupOptions::OnUseLastFileClicked()
{
    UpdateControls();
    SetModified();
}

void CEditStartupOptions::OnRunOptionsChanged()
{
    SetModified();
}

void CEditStartupOptions::OnBrowse()
{
    CFileDialog dialog(TRUE, kPortfolioExtension, nullptr, OFN_HIDEREADONLY | OFN_NOCHANGEDIR,
                       kPortfolioFilter, this);
    if (dialog.DoModal() != IDOK) return;
    const CString path = dialog.GetPathName();
    if (GetFileTypeFromExtension(path, TRUE) != kPortfolioFileType) {
        ShowConfigMessage(this, kPortfolioOnlyText, MB_OK | MB_ICONINFORMATION);
        return;
    }
    m_AutoRunSettings.AutoRunFile = path;
    UpdateFileText();
    SetModified();
}

void CEditStartupOptions::OnBrowseClicked()
{
    OnBrowse();
}

void CEditStartupOptions::OnSysColorChange()
{
    CEditConfigBase::OnSysColorChange();
    ApplyButtonStyle(&m_Browse);
}

void CEditStartupOptions::SaveSettings()
{
    CZEVAProgMngr* settings = GetProgMngr();
    if (!settings) return;
    settings->SetReloadLastFile(IsControlOn(m_ReloadLast, DISPID_QXRADIO_Check));
    ReadControls();
    settings->SetAutoRunSettings(m_AutoRunSettings, TRUE);
    settings->PostToMainView(UM_UPDATEAUTORUN, 0, 0);
    m_bModified = 0;
    UpdateButtons();
}
