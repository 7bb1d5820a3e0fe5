// The six exports of Evolvia.so.
#include "foundation/system/ServerModule.h"
#include "platform/module/App.h"
#include "platform/module/Profile.h"
#include "servers/evolvia/EvolviaModule.h"

namespace {

class CEvolviaCOMApp : public CWinApp {
public:
    CEvolviaCOMApp() : m_nDebugMode(ReadEvolviaDebugMode()) {}

    // Control containment and the help file belong to windowed dialogs, which this server has not.
    BOOL InitInstance() override
    {
        SetRegistryKey("Quarvex Tech");
        StartEvolviaModule();
        return CWinApp::InitInstance();
    }

    DWORD m_nDebugMode;
};

CEvolviaCOMApp theApp;

void EnsureStarted()
{
    if (CWinApp* app = AfxGetApp()) app->EnsureInitialized();
}

} // namespace

QX_STARTED_SERVER_EXPORTS(GetEvolviaModule(), EnsureStarted, RegisterEvolviaTypeLib, UnregisterEvolviaTypeLib)
