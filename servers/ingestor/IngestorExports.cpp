// The six exports of Ingestor.so.
#include "foundation/system/ServerModule.h"
#include "platform/module/App.h"
#include "platform/module/Profile.h"
#include "servers/ingestor/IngestorModule.h"

namespace {

class CIngestorCOMApp : public CWinApp {
public:
    CIngestorCOMApp() : m_nDebugMode(static_cast<int>(ReadIngestorDebugMode())) {}

    // Control containment and the help file belong to the windowed dialogs, which this build
    // does not have.
    BOOL InitInstance() override
    {
        SetRegistryKey("Quarvex Tech");
        StartIngestorModule();
        return CWinApp::InitInstance();
    }

    int m_nDebugMode;
};

CIngestorCOMApp theApp;

void EnsureStarted()
{
    if (CWinApp* app = AfxGetApp()) app->EnsureInitialized();
}

} // namespace

QX_STARTED_SERVER_EXPORTS(GetIngestorModule(), EnsureStarted, RegisterIngestorTypeLib,
                          UnregisterIngestorTypeLib)
