// The six exports of ZEVATools.so and its application object.
#include "foundation/system/ServerModule.h"
#include "platform/module/App.h"
#include "platform/module/Profile.h"
#include "servers/zevatools/ZEVAToolsModule.h"

namespace {

class CZEVAToolsCOMApp : public CWinApp {
public:
    CZEVAToolsCOMApp() : m_nDebugMode(static_cast<int>(ReadZEVAToolsDebugMode())) {}

    BOOL InitInstance() override
    {
        GetZEVAToolsModule();
        SetRegistryKey("Quarvex Tech");
        // Control containment needs no step here: the window layer hosts the suite's controls in
        // every dialog.
        m_strHelpFilePath = ZEVAToolsHelpFilePath(m_strHelpFilePath);
        m_pszHelpFilePath = m_strHelpFilePath;
        StartZEVAToolsModule();
        return CWinApp::InitInstance();
    }

    // Every box of this module is the skinned one with the module's caption.
    int DoMessageBox(LPCSTR lpszPrompt, UINT nType, UINT nIDPrompt) override
    {
        return ShowToolsMessage(nullptr, lpszPrompt ? lpszPrompt : "", nType, nIDPrompt);
    }

    int m_nDebugMode;
};

CZEVAToolsCOMApp theApp;

void EnsureStarted()
{
    if (CWinApp* app = AfxGetApp()) app->EnsureInitialized();
}

} // namespace

QX_STARTED_SERVER_EXPORTS(GetZEVAToolsModule(), EnsureStarted, RegisterZEVAToolsTypeLib,
                          UnregisterZEVAToolsTypeLib)
