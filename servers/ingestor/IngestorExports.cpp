// The six exports of Ingestor.so.
#include "foundation/system/ServerModule.h"
#include "platform/module/App.h"
#include "platform/module/Profile.h"
#include "servers/ingestor/IngestorModule.h"
#if ZEVA_GUI
#include "servers/ingestor/WindowedLoaderPrompts.h"
#endif

namespace {

class CIngestorCOMApp : public CWinApp {
public:
    CIngestorCOMApp() : m_nDebugMode(static_cast<int>(ReadIngestorDebugMode())) {}

    // A windowed build asks the loader's questions with its dialogs, whose suite controls the
    // window layer hosts by class identifier; a build without windows keeps the cancelling prompts.
    BOOL InitInstance() override
    {
        SetRegistryKey("Quarvex Tech");
        StartIngestorModule();
#if ZEVA_GUI
        InstallWindowedLoaderPrompts();
#endif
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
