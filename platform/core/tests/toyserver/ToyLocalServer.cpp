// The toy local server: started by a client with a channel, it serves one IToyLocal object on its
// message loop and ends when the client lets go.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/core/Com.h"
#include "platform/core/ComModule.h"
#include "platform/core/LocalServer.h"
#include "platform/core/Messages.h"
#include "platform/core/tests/toyserver/IToyLocal.h"

namespace {

class CToyLocal final : public CComObjectBase<IDispatch> {
public:
    // IToyLocal is a pure dispatch interface without methods of its own, so the IDispatch pointer
    // serves for its id as well.
    void* QueryExtraInterface(REFIID iid) override
    {
        return iid == IID_IToyLocal ? static_cast<IDispatch*>(this) : nullptr;
    }
    STDMETHODIMP GetTypeInfoCount(UINT* count) override { return *count = 1, S_OK; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** out) override
    {
        // Draws on the description that IToyLocal.h registers when the process starts.
        return QxGetTypeInfoOfGuid(IID_IToyLocal, out);
    }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override
    {
        ITypeInfo* info = nullptr;
        if (FAILED(QxGetTypeInfoOfGuid(IID_IToyLocal, &info))) return E_FAIL;
        // Names are resolved from the registered description, so the ids that clients get and the
        // cases in Invoke share the same constants.
        const HRESULT hr = info->GetIDsOfNames(names, count, ids);
        info->Release();
        return hr;
    }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                        UINT*) override
    {
        VARIANT* args = params->rgvarg;
        switch (id) {
        case DISPID_TOYLOCAL_Echo:
            if (params->cArgs != 1) return DISP_E_BADPARAMCOUNT;
            if (args[0].vt == (VT_BYREF | VT_I4)) {
                // Answers the old value and doubles the caller's variable: 21 comes back as 21 and
                // the variable becomes 42.
                result->vt = VT_I4;
                result->lVal = *args[0].plVal;
                *args[0].plVal *= 2;
                return S_OK;
            }
            // Any other argument is returned with its type unchanged.
            return VariantCopy(result, &args[0]);
        case DISPID_TOYLOCAL_PostToToken:
            if (params->cArgs != 2) return DISP_E_BADPARAMCOUNT;
            // Arguments arrive last first.
            return QxPostToClientWindow(args[1].lVal, static_cast<UINT>(args[0].lVal), 7, 9) ? S_OK : E_FAIL;
        case DISPID_TOYLOCAL_HoldUntil: {
            if (params->cArgs != 1 || args[0].vt != VT_BSTR) return DISP_E_BADPARAMCOUNT;
            struct stat st {};
            // Blocks inside the call, with no time limit, so the message loop stands still until
            // the path exists.
            while (::stat(args[0].bstrVal, &st) != 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return S_OK;
        }
        case DISPID_TOYLOCAL_ProcessId:
            result->vt = VT_I4;
            result->lVal = static_cast<LONG>(::getpid());
            return S_OK;
        default: return DISP_E_MEMBERNOTFOUND;
        }
    }
};

class CToyLocalFactory final : public CComObjectBase<IClassFactory> {
public:
    STDMETHODIMP CreateInstance(IUnknown*, REFIID iid, void** out) override
    {
        auto* object = new CToyLocal();
        // This reference spans QueryInterface. If iid is refused, the Release below frees the
        // object; otherwise the caller's reference keeps it alive.
        object->AddRef();
        const HRESULT hr = object->QueryInterface(iid, out);
        object->Release();
        return hr;
    }
    // Keeps no count, because the life of the process hangs on the message loop in main.
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }
};

// Differs from the 1 that main returns for a failed registration, so the exit code tells the two
// apart.
constexpr int kNoChannelExit = 2;

} // namespace

int main()
{
    // Tested before COM is started, so a program run without a client ends at once with nothing to
    // undo.
    if (!QxHasLocalServerChannel()) return kNoChannelExit;
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    auto* factory = new CToyLocalFactory();
    factory->AddRef();
    DWORD cookie = 0;
    const HRESULT hr =
        CoRegisterClassObject(CLSID_ToyLocal, factory, CLSCTX_LOCAL_SERVER, REGCLS_SINGLEUSE, &cookie);
    // Registration holds its own reference, so ours can go now; if registration failed, this frees
    // the factory.
    factory->Release();
    if (FAILED(hr)) return 1;
    MSG m;
    // Stops on 0, the quit message, and also on -1, an error, which a plain non-zero test would
    // take for a message.
    while (GetMessage(&m, nullptr, 0, 0) > 0)
        DispatchMessage(&m);
    // The class is withdrawn while COM is still initialised on this thread.
    CoRevokeClassObject(cookie);
    CoUninitialize();
    return 0;
}
