// The six exports of Synaptor.so.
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

QX_SERVER_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* out)
{
    EnsureStarted();
    return GetSynaptorModule().GetClassObject(clsid, iid, out);
}

QX_SERVER_EXPORT HRESULT DllCanUnloadNow()
{
    return GetSynaptorModule().CanUnloadNow();
}

QX_SERVER_EXPORT HRESULT DllRegisterServer()
{
    const HRESULT hr = GetSynaptorModule().RegisterServer(reinterpret_cast<const void*>(&DllRegisterServer));
    return FAILED(hr) ? hr : RegisterSynaptorTypeLib();
}

QX_SERVER_EXPORT HRESULT DllUnregisterServer()
{
    const HRESULT hr = GetSynaptorModule().UnregisterServer();
    const HRESULT typeLib = UnregisterSynaptorTypeLib();
    return FAILED(hr) ? hr : typeLib;
}

QX_SERVER_EXPORT HRESULT Version(double* out)
{
    return GetSynaptorModule().Version(out);
}

QX_SERVER_EXPORT HRESULT NiceName(BSTR* out)
{
    return GetSynaptorModule().NiceName(out);
}
