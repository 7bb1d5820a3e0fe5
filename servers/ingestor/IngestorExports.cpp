// The six exports of Ingestor.so.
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

QX_SERVER_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* out)
{
    EnsureStarted();
    return GetIngestorModule().GetClassObject(clsid, iid, out);
}

QX_SERVER_EXPORT HRESULT DllCanUnloadNow()
{
    return GetIngestorModule().CanUnloadNow();
}

QX_SERVER_EXPORT HRESULT DllRegisterServer()
{
    const HRESULT hr = GetIngestorModule().RegisterServer(reinterpret_cast<const void*>(&DllRegisterServer));
    return FAILED(hr) ? hr : RegisterIngestorTypeLib();
}

QX_SERVER_EXPORT HRESULT DllUnregisterServer()
{
    const HRESULT hr = GetIngestorModule().UnregisterServer();
    const HRESULT typeLib = UnregisterIngestorTypeLib();
    return FAILED(hr) ? hr : typeLib;
}

QX_SERVER_EXPORT HRESULT Version(double* out)
{
    return GetIngestorModule().Version(out);
}

QX_SERVER_EXPORT HRESULT NiceName(BSTR* out)
{
    return GetIngestorModule().NiceName(out);
}
