// The six exports of Tickerbook.so.
#include "foundation/system/ServerModule.h"
#include "platform/module/App.h"
#include "platform/module/Profile.h"
#include "servers/tickerbook/TickerbookModule.h"

namespace {

class CTickerbookCOMApp : public CWinApp {
public:
    CTickerbookCOMApp() : m_dwDebugMode(GetTickerbookDebugMode()) {}

    // Control containment and the help file belong to windowed dialogs, which this server has none of.
    BOOL InitInstance() override
    {
        SetRegistryKey("Quarvex Tech");
        StartTickerbookModule();
        return CWinApp::InitInstance();
    }

    DWORD m_dwDebugMode;
};

CTickerbookCOMApp theApp;

void EnsureStarted()
{
    if (CWinApp* app = AfxGetApp()) app->EnsureInitialized();
}

} // namespace

QX_STARTED_SERVER_EXPORTS(GetTickerbookModule(), EnsureStarted, RegisterTickerbookTypeLib,
                          UnregisterTickerbookTypeLib)
