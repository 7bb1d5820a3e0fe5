// The six exports of Cognitor.so.
#include "foundation/system/ServerModule.h"
#include "platform/module/App.h"
#include "platform/module/Profile.h"
#include "servers/cognitor/CognitorModule.h"

namespace {

class CCognitorCOMApp : public CWinApp {
public:
    CCognitorCOMApp() : m_nDebugMode(static_cast<int>(ReadCognitorDebugMode())) {}

    // Control containment belongs to windowed dialogs, which this server has not.
    BOOL InitInstance() override
    {
        SetRegistryKey("Quarvex Tech");
        StartCognitorModule();
        return CWinApp::InitInstance();
    }

    int m_nDebugMode;
};

CCognitorCOMApp theApp;

void EnsureStarted()
{
    if (CWinApp* app = AfxGetApp()) app->EnsureInitialized();
}

} // namespace

QX_STARTED_SERVER_EXPORTS(GetCognitorModule(), EnsureStarted, RegisterCognitorTypeLib,
                          UnregisterCognitorTypeLib)
