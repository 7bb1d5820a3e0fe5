// The six exports of Cuewright.so.
#include "foundation/system/ServerModule.h"
#include "platform/module/App.h"
#include "platform/module/Profile.h"
#include "servers/cuewright/CuewrightModule.h"

namespace {

class CCuewrightCOMApp : public CWinApp {
public:
    CCuewrightCOMApp() : m_nDebugMode(static_cast<int>(ReadCuewrightDebugMode())) {}

    // Control containment belongs to the windowed dialogs, which this build does not have.
    BOOL InitInstance() override
    {
        SetRegistryKey("Quarvex Tech");
        StartCuewrightModule();
        return CWinApp::InitInstance();
    }

    int m_nDebugMode;
};

CCuewrightCOMApp theApp;

void EnsureStarted()
{
    if (CWinApp* app = AfxGetApp()) app->EnsureInitialized();
}

} // namespace

QX_STARTED_SERVER_EXPORTS(GetCuewrightModule(), EnsureStarted, RegisterCuewrightExtras,
                          UnregisterCuewrightExtras)
