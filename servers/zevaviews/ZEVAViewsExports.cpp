// The six exports of ZEVAViews.so and its application object.
#include "foundation/system/ServerModule.h"
#include "platform/module/App.h"
#include "servers/zevaviews/ZEVAViewsModule.h"

namespace {

class CZEVAViewsCOMApp : public CWinApp {
public:
    CZEVAViewsCOMApp() : m_nDebugMode(static_cast<int>(ReadZEVAViewsDebugMode())) {}

    BOOL InitInstance() override
    {
        GetZEVAViewsModule();
        SetRegistryKey("Quarvex Tech");
        // Control containment needs no step here: the window layer hosts the suite's controls in
        // every dialog.
        m_strHelpFilePath = ZEVAViewsHelpFilePath(m_strHelpFilePath);
        m_pszHelpFilePath = m_strHelpFilePath;
        StartZEVAViewsModule();
        return CWinApp::InitInstance();
    }

    int DoMessageBox(LPCSTR lpszPrompt, UINT nType, UINT) override
    {
        return ShowViewsMessage(lpszPrompt ? lpszPrompt : "", nType);
    }

    int m_nDebugMode;
};

CZEVAViewsCOMApp theApp;

void EnsureStarted()
{
    if (CWinApp* app = AfxGetApp()) app->EnsureInitialized();
}

} // namespace

QX_STARTED_SERVER_EXPORTS(GetZEVAViewsModule(), EnsureStarted, RegisterZEVAViewsTypeLib,
                          UnregisterZEVAViewsTypeLib)
