#include "patchpilot/PatchpilotApp.h"

#include "patchpilot/PatchpilotDlg.h"
#include "patchpilot/PatchpilotDlgAutoProxy.h"
#include "patchpilot/PatchpilotResource.h"
#include "platform/core/Com.h"
#include "platform/core/LocalServer.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/Messages.h"
#include "platform/core/Process.h"
#include "platform/module/CommandLineInfo.h"

namespace {

constexpr DWORD kClientWaitStepMs = 50;

} // namespace

CPatchpilotApp::CPatchpilotApp(std::shared_ptr<const IManifestChecker> checker, TInstallFolders folders)
    : CWinApp("Patchpilot"), m_checker(std::move(checker)), m_folders(std::move(folders))
{}

BOOL CPatchpilotApp::InitInstance()
{
    CWinApp::InitInstance();
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {
        AfxMessageBox(CPatchpilotDlg::LoadResourceString(IDP_OLE_INIT_FAILED));
        return FALSE;
    }
    SetRegistryKey("Quarvex Tech");
    const std::vector<CString> arguments = m_argumentsGiven ? m_arguments : QxProgramArguments();
    m_eStart = ParsePatchpilotCommandLine(arguments);

    DWORD cookie = 0;
    switch (m_eStart) {
    case ePatchpilotStart::Automation: {
        IClassFactory* factory = CreatePatchpilotClassFactory();
        m_hrRegistration =
            CoRegisterClassObject(CLSID_Patchpilot, factory, CLSCTX_LOCAL_SERVER, REGCLS_SINGLEUSE, &cookie);
        factory->Release();
        break;
    }
    case ePatchpilotStart::Unregister:
        m_hrRegistration = UnregisterPatchpilot();
        CoUninitialize();
        return FALSE;
    case ePatchpilotStart::Register:
    case ePatchpilotStart::Run:
        m_hrRegistration = RegisterPatchpilot(GetProgramFile());
        if (m_eStart == ePatchpilotStart::Register) {
            CoUninitialize();
            return FALSE;
        }
        break;
    }

    {
        // Its core finishes or undoes an installation that was cut short before anything else
        // looks at the files.
        CPatchpilotDlg dialog(m_folders, m_checker);
        dialog.m_bStartedForClient = m_eStart == ePatchpilotStart::Automation ? 1 : 0;
        m_pMainWnd = &dialog;
        // The client's last release ends the dialog; its proxy is gone by then.
        QxSetClientGoneHandler([&dialog] {
            if (dialog.GetSafeHwnd()) dialog.EndDialog(IDCANCEL);
        });
        m_nDialogResult = dialog.DoModal();
        m_pMainWnd = nullptr;
    }
    // A client that still holds the object keeps the program: its calls are answered (with
    // nothing, the dialog being gone) until it lets go.
    bool clientGone = false;
    QxSetClientGoneHandler([&clientGone] { clientGone = true; });
    WaitServingSentMessages([&] { return clientGone || !QxHasLocalServerChannel(); }, kClientWaitStepMs,
                            INFINITE);
    QxSetClientGoneHandler({});
    if (cookie) CoRevokeClassObject(cookie);
    CoUninitialize();
    return FALSE;
}
