// The six exports of Fetchlink.so.
#include "foundation/system/ServerModule.h"
#include "platform/module/App.h"
#include "platform/module/Profile.h"
#include "servers/fetchlink/FetchlinkModule.h"

namespace {

class CFetchlinkCOMApp : public CWinApp {
public:
    CFetchlinkCOMApp() : DebugMode(static_cast<int>(ReadServerDebugMode("Fetchlink"))) {}

    // Control containment and the help file belong to windowed dialogs, which this server has none of.
    BOOL InitInstance() override
    {
        SetRegistryKey("Quarvex Tech");
        StartServerModule();
        return CWinApp::InitInstance();
    }

    int DebugMode;
};

CFetchlinkCOMApp theApp;

void EnsureStarted()
{
    if (CWinApp* app = AfxGetApp()) app->EnsureInitialized();
}

} // namespace

QX_STARTED_SERVER_EXPORTS(GetFetchlinkModule(), EnsureStarted, RegisterFetchlinkTypeLib,
                          UnregisterFetchlinkTypeLib)
