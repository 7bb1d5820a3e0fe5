// The six exports of ZEVAConfig.so and its application object.
#include "foundation/system/ServerModule.h"
#include "platform/module/App.h"
#include "platform/module/Profile.h"
#include "servers/zevaconfig/ZEVAConfigModule.h"

namespace {

class CZEVAConfigCOMApp : public CWinApp {
public:
    CZEVAConfigCOMApp() : m_nDebugMode(static_cast<int>(ReadZEVAConfigDebugMode())) {}

    BOOL InitInstance() override
    {
        GetZEVAConfigModule();
        SetRegistryKey("Quarvex Tech");
        // Control containment needs no step here: the window layer hosts the suite's controls in
        // every dialog.
        m_strHelpFilePath = ZEVAConfigHelpFilePath(m_strHelpFilePath);
        m_pszHelpFilePath = m_strHelpFilePath;
        StartZEVAConfigModule();
        return CWinApp::InitInstance();
    }

    // Every box of this module is the skinned one with the module's caption.
    int DoMessageBox(LPCSTR lpszPrompt, UINT nType, UINT nIDPrompt) override
    {
        return ShowConfigMessage(nullptr, lpszPrompt ? lpszPrompt : "", nType, nIDPrompt);
    }

    int m_nDebugMode;
};

CZEVAConfigCOMApp theApp;

void EnsureStarted()
{
    if (CWinApp* app = AfxGetApp()) app->EnsureInitialized();
}

} // namespace

QX_STARTED_SERVER_EXPORTS(GetZEVAConfigModule(), EnsureStarted, RegisterZEVAConfigTypeLib,
                          UnregisterZEVAConfigTypeLib)
