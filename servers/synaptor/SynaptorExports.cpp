// The six exports of Synaptor.so.
#include "foundation/system/ServerModule.h"
#include "platform/module/App.h"
#include "platform/module/Profile.h"
#include "servers/synaptor/SynaptorModule.h"

namespace {

class CSynaptorCOMApp : public CWinApp {
public:
    // Control containment and the help file belong to windowed dialogs, which this server has not.
    BOOL InitInstance() override
    {
        SetRegistryKey("Quarvex Tech");
        StartSynaptorModule();
        return CWinApp::InitInstance();
    }
};

CSynaptorCOMApp theApp;

void EnsureStarted()
{
    if (CWinApp* app = AfxGetApp()) app->EnsureInitialized();
}

} // namespace

QX_STARTED_SERVER_EXPORTS(GetSynaptorModule(), EnsureStarted, RegisterSynaptorTypeLib,
                          UnregisterSynaptorTypeLib)
