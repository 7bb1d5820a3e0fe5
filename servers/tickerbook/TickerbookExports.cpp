// The six exports of Tickerbook.so.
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

QX_SERVER_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* out)
{
    EnsureStarted();
    return GetTickerbookModule().GetClassObject(clsid, iid, out);
}

QX_SERVER_EXPORT HRESULT DllCanUnloadNow()
{
    return GetTickerbookModule().CanUnloadNow();
}

QX_SERVER_EXPORT HRESULT DllRegisterServer()
{
    const HRESULT hr =
        GetTickerbookModule().RegisterServer(reinterpret_cast<const void*>(&DllRegisterServer));
    return FAILED(hr) ? hr : RegisterTickerbookTypeLib();
}

QX_SERVER_EXPORT HRESULT DllUnregisterServer()
{
    const HRESULT hr = GetTickerbookModule().UnregisterServer();
    const HRESULT typeLib = UnregisterTickerbookTypeLib();
    return FAILED(hr) ? hr : typeLib;
}

QX_SERVER_EXPORT HRESULT Version(double* out)
{
    return GetTickerbookModule().Version(out);
}

QX_SERVER_EXPORT HRESULT NiceName(BSTR* out)
{
    return GetTickerbookModule().NiceName(out);
}
