// The six exports of ZEVAAdvViews.so and its application object.
#include "foundation/system/ServerModule.h"
#include "platform/module/App.h"
#include "servers/zevaadvviews/ZEVAAdvViewsModule.h"

namespace {

class CZEVAAdvViewsCOMApp : public CWinApp {
public:
    CZEVAAdvViewsCOMApp() : m_nDebugMode(static_cast<int>(ReadZEVAAdvViewsDebugMode())) {}

    BOOL InitInstance() override
    {
        GetZEVAAdvViewsModule();
        SetRegistryKey("Quarvex Tech");
        // Control containment needs no step here: the window layer hosts the suite's controls in
        // every dialog.
        m_strHelpFilePath = ZEVAAdvViewsHelpFilePath(m_strHelpFilePath);
        m_pszHelpFilePath = m_strHelpFilePath;
        StartServerModule();
        return CWinApp::InitInstance();
    }

    int DoMessageBox(LPCSTR lpszPrompt, UINT nType, UINT) override
    {
        return ShowAdvViewsMessage(lpszPrompt, nType);
    }

    int m_nDebugMode;
};

CZEVAAdvViewsCOMApp theApp;

void EnsureStarted()
{
    if (CWinApp* app = AfxGetApp()) app->EnsureInitialized();
}

} // namespace

QX_STARTED_SERVER_EXPORTS(GetZEVAAdvViewsModule(), EnsureStarted, RegisterZEVAAdvViewsExtras,
                          UnregisterZEVAAdvViewsExtras)
