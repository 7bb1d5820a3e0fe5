#include "fetchdesk/FetchdeskApp.h"

#include "fetchdesk/FetchdeskAboutDlg.h"
#include "fetchdesk/FetchdeskDoc.h"
#include "fetchdesk/FetchdeskFrame.h"
#include "fetchdesk/FetchdeskResource.h"
#include "fetchdesk/FetchdeskSettings.h"
#include "fetchdesk/FetchdeskStartup.h"
#include "fetchdesk/FetchdeskView.h"
#include "foundation/time/MarketCalendar.h"
#include "platform/core/Com.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/MessageMap.h"
#include "platform/core/Process.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/DropFiles.h"
#include "platform/gui/Frame.h"
#include "uilib/MenuExt.h"

BEGIN_MESSAGE_MAP(CFetchdeskApp, CWinApp)
ON_COMMAND(ID_FD_APP_ABOUT, &CFetchdeskApp::OnAppAbout)
ON_UPDATE_COMMAND_UI(ID_FILE_MRU_FILE1, &CFetchdeskApp::OnUpdateRecentFileMenu)
END_MESSAGE_MAP()

CFetchdeskApp::CFetchdeskApp() : CWinApp("Fetchdesk") {}

CFetchdeskApp::~CFetchdeskApp() = default;

void CFetchdeskApp::SetArguments(std::vector<CString> arguments)
{
    m_arguments = std::move(arguments);
    m_argumentsSet = true;
}

BOOL CFetchdeskApp::InitInstance()
{
    CWinApp::InitInstance();
    m_bOleInitialized = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    if (!m_bOleInitialized) {
        char text[256] = {};
        LoadString(GetFetchdeskResourceHandle(), IDS_FD_OLE_INIT_FAILED, text, sizeof text);
        AfxMessageBox(text);
        return FALSE;
    }
    SetRegistryKey(kRegistryKey);
    LoadFetchdeskSettings();
    LoadStdProfileSettings(kRecentFiles);

    m_pDocTemplate =
        new CSingleDocTemplate(GetFetchdeskResourceHandle(), IDR_FD_FRAME, RUNTIME_CLASS(CFetchdeskDoc),
                               RUNTIME_CLASS(CFetchdeskFrame), RUNTIME_CLASS(CFetchdeskView));
    AddDocTemplate(m_pDocTemplate);
    WriteDesktopIntegration(GetFetchdeskDesktopIntegration(GetProgramFile()), m_strDesktopDataHome);

    CCommandLineInfo cmdInfo;
    if (!m_argumentsSet) m_arguments = QxProgramArguments();
    ParseCommandLine(cmdInfo, m_arguments);

    ApplyWaitingUpdate();
    if (!CheckMainProgramInstalled()) return FALSE;
    CheckFormControlsRegistered();

    // The IQFeed client takes the program's market-time offset.
    const int offset = static_cast<int>(GetMarketTimeOffset().GetTotalSeconds());
    SetMarketTimeOffset(static_cast<int>(GetProfileInt(fdsettings::kSection, "MarketTimeOffset", offset)));

    if (!ProcessShellCommand(cmdInfo)) return FALSE;
    if (!m_pMainWnd || !m_pMainWnd->m_hWnd) return FALSE;
    m_pMainWnd->ShowWindow(SW_SHOW);
    m_pMainWnd->UpdateWindow();
    DragAcceptFiles(m_pMainWnd->m_hWnd, TRUE);
    return TRUE;
}

int CFetchdeskApp::ExitInstance()
{
    const int code = CWinApp::ExitInstance();
    if (m_bOleInitialized) CoUninitialize();
    m_bOleInitialized = false;
    return code;
}

int CFetchdeskApp::DoMessageBox(LPCSTR lpszPrompt, UINT nType, UINT)
{
    CWnd* owner = CWnd::GetActiveWindow();
    if (!owner && m_pMainWnd && m_pMainWnd->m_hWnd)
        owner = CWnd::FromHandle(::GetLastActivePopup(m_pMainWnd->m_hWnd));
    // The program installs the skinned box as every box's; the route keeps the boxes' hook.
    return QxMessageBox(owner ? owner->m_hWnd : nullptr, lpszPrompt ? lpszPrompt : "", kCaption, nType);
}

void CFetchdeskApp::OnAppAbout()
{
    CFetchdeskAboutDlg about(m_pMainWnd);
    about.DoModal();
}

void CFetchdeskApp::OnUpdateRecentFileMenu(CCmdUI* pCmdUI)
{
    // Menus only: the tool bar has no recent files.
    if (!pCmdUI->m_hMenu) return;
    CWinApp::OnUpdateRecentFileMenu(pCmdUI);
    auto* frame = dynamic_cast<CQXFrameWnd*>(m_pMainWnd);
    CMenuExt* bar = frame ? frame->m_pMenuBar : nullptr;
    CMenuExt* recent = bar ? bar->FindSubMenu(kRecentFileMenu, TRUE, TRUE) : nullptr;
    if (!recent) return;
    recent->MakeOwnerDraw(FALSE);
    // An empty list shows no placeholder.
    const bool empty =
        !m_pRecentFileList || m_pRecentFileList->GetSize() == 0 || (*m_pRecentFileList)[0].IsEmpty();
    if (empty && recent->GetMenuItemCount() > 0) recent->RemoveMenu(0, MF_BYPOSITION);
}
