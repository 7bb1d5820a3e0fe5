/*
 * Connects an automation client to the process's one dialog by late binding. The class factory
 * makes a proxy, whose constructor looks up the dialog and registers itself there. Names are
 * resolved through the type library, and Invoke checks the argument block before Call switches on
 * the member's id. Call then works on the dialog or its core through the pointer the constructor
 * took, so each use of that pointer is guarded against null.
 */
#include "patchpilot/PatchpilotDlgAutoProxy.h"

#include "patchpilot/PatchpilotDlg.h"
#include "platform/core/ComModule.h"
#include "platform/core/LocalServer.h"

namespace {

// The argument at natural position `index` (first argument 0) as type vt; false when it is
// missing or does not convert.
bool AutomationArg(const DISPPARAMS& params, UINT index, VARTYPE vt, VARIANT& out)
{
    VariantInit(&out);
    // Named arguments sit at the front of rgvarg and do not count here, so the value of a property
    // put cannot pass for a positional argument.
    const UINT positional = params.cArgs - params.cNamedArgs;
    if (index >= positional) return false;
    // The array holds the arguments last to first: with cArgs 3, index 0 reads rgvarg[2] and index
    // 2 reads rgvarg[0].
    const VARIANT& arg = params.rgvarg[params.cArgs - 1 - index];
    // The callers ask for number and Boolean types, which own no memory, so they never clear
    // `out`; a caller asking for VT_BSTR would have to.
    return SUCCEEDED(VariantChangeType(&out, &arg, 0, vt));
}

// Any type but VT_BOOL is stored through lVal, so vt must be one that is read from there, such as
// VT_I4.
HRESULT SetResult(VARIANT* result, VARTYPE vt, LONG value)
{
    // A client that discards the answer passes null, which is not an error.
    if (!result) return S_OK;
    VariantInit(result);
    result->vt = vt;
    // VARIANT_TRUE is -1, not 1, so a C++ truth value has to be translated.
    if (vt == VT_BOOL)
        result->boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    else
        result->lVal = value;
    return S_OK;
}

bool IsGet(WORD flags)
{
    return (flags & DISPATCH_PROPERTYGET) != 0;
}

class CPatchpilotClassFactory final : public CComObjectBase<IClassFactory> {
public:
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override
    {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        return ComBoundary([&] {
            auto* proxy = new CPatchpilotDlgAutoProxy();
            // This reference keeps the proxy alive during QueryInterface. After the Release below,
            // the client's own reference holds it on success; on failure none is left and the
            // proxy is destroyed.
            proxy->AddRef();
            const HRESULT hr = proxy->QueryInterface(iid, out);
            proxy->Release();
            return hr;
        });
    }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }
};

} // namespace

CPatchpilotDlgAutoProxy::CPatchpilotDlgAutoProxy() : m_pDialog(CPatchpilotDlg::Instance())
{
    // A newer proxy takes the place of an earlier one as the dialog's proxy.
    if (m_pDialog) m_pDialog->SetAutoProxy(this);
}

CPatchpilotDlgAutoProxy::~CPatchpilotDlgAutoProxy()
{
    // The comparison keeps an older proxy that dies late from disconnecting the newer one that
    // replaced it.
    if (m_pDialog && m_pDialog->GetAutoProxy() == this) m_pDialog->SetAutoProxy(nullptr);
}

void* CPatchpilotDlgAutoProxy::QueryExtraInterface(REFIID iid)
{
    // The updater's interface is served through IDispatch itself, so a client asking for either
    // one ends up in Invoke.
    return iid == IID_IPatchpilot ? static_cast<IDispatch*>(this) : nullptr;
}

STDMETHODIMP CPatchpilotDlgAutoProxy::GetTypeInfoCount(UINT* count)
{
    if (!count) return E_POINTER;
    *count = 1;
    return S_OK;
}

STDMETHODIMP CPatchpilotDlgAutoProxy::GetTypeInfo(UINT index, LCID, ITypeInfo** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    // Index 0 is the one description that GetTypeInfoCount announces.
    if (index != 0) return TYPE_E_ELEMENTNOTFOUND;
    return QxGetTypeInfoOfGuid(IID_IPatchpilot, out);
}

STDMETHODIMP CPatchpilotDlgAutoProxy::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids)
{
    ITypeInfo* info = nullptr;
    // The ids come from the type library, so its member ids must agree with the DISPID constants
    // that Call switches on.
    if (HRESULT hr = QxGetTypeInfoOfGuid(IID_IPatchpilot, &info); FAILED(hr)) return hr;
    const HRESULT hr = info->GetIDsOfNames(names, count, ids);
    info->Release();
    return hr;
}

STDMETHODIMP CPatchpilotDlgAutoProxy::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params,
                                             VARIANT* result, EXCEPINFO*, UINT*)
{
    // Stands in for a null argument block, so Call can read the counts without a check. It is
    // shared between calls, which works because Call only reads it.
    static DISPPARAMS none{nullptr, nullptr, 0, 0};
    DISPPARAMS& p = params ? *params : none;
    // Call indexes rgvarg on the strength of cArgs alone, so a count without an array has to be
    // refused here.
    if (p.cArgs && !p.rgvarg) return E_INVALIDARG;
    // A framework exception inside a member answers as a failure, never crossing the call.
    return ComBoundary([&] { return Call(id, flags, p, result); });
}

HRESULT CPatchpilotDlgAutoProxy::Call(DISPID id, WORD flags, DISPPARAMS& params, VARIANT* result)
{
    CPatchpilotDlg* dlg = m_pDialog;
    VARIANT a, b, c;
    // A property put passes its value as the one named argument.
    auto putValue = [&](VARTYPE vt, VARIANT& out) {
        // Named arguments come first in the array, so the value of a put is rgvarg[0]. A missing
        // value and one that does not convert both give false, which the callers report as a type
        // mismatch.
        VariantInit(&out);
        return params.cNamedArgs == 1 && params.cArgs >= 1 &&
               SUCCEEDED(VariantChangeType(&out, &params.rgvarg[0], 0, vt));
    };
    switch (id) {
    case DISPID_PATCHPILOT_NeedsUpdating:
        if (flags & DISPATCH_PROPERTYPUT) {
            // The value is checked before the dialog, so a bad put fails the same way with or
            // without one.
            if (!putValue(VT_I4, a)) return DISP_E_TYPEMISMATCH;
            if (dlg) dlg->Core().NeedsUpdating = a.lVal;
            return S_OK;
        }
        return SetResult(result, VT_I4, dlg ? dlg->Core().NeedsUpdating : 0);
    case DISPID_PATCHPILOT_FilesUpdated:
        if (flags & DISPATCH_PROPERTYPUT) {
            if (!putValue(VT_I4, a)) return DISP_E_TYPEMISMATCH;
            if (dlg) dlg->Core().FilesUpdated = a.lVal;
            return S_OK;
        }
        return SetResult(result, VT_I4, dlg ? dlg->Core().FilesUpdated.load() : 0);
    case DISPID_PATCHPILOT_UpdateWaiting:
        // Anything but a read of this member succeeds without effect and leaves the result
        // untouched.
        if (!IsGet(flags)) return S_OK;
        return SetResult(result, VT_I4, dlg ? dlg->Core().UpdateWaiting() : 0);
    case DISPID_PATCHPILOT_UpdateAvailable:
        if (!IsGet(flags)) return S_OK;
        return SetResult(result, VT_I4, dlg ? dlg->UpdateAvailable() : 0);
    case DISPID_PATCHPILOT_UpdateWebsite:
        if (flags & DISPATCH_PROPERTYPUT) {
            if (!putValue(VT_BSTR, a)) return DISP_E_TYPEMISMATCH;
            // A null BSTR is a valid empty string, so it must not reach CString as a null pointer.
            if (dlg) dlg->Core().UpdateWebsite = CString(a.bstrVal ? a.bstrVal : "");
            // The conversion allocated its own string; the number cases have nothing to free.
            VariantClear(&a);
            return S_OK;
        }
        if (result) {
            VariantInit(result);
            result->vt = VT_BSTR;
            // The allocated string passes to the client, which frees it with the result.
            result->bstrVal = SysAllocString(dlg ? dlg->Core().UpdateWebsite.GetString() : "");
        }
        return S_OK;
    case DISPID_PATCHPILOT_ShowWindow:
        // An argument that is there but does not convert is also reported as a bad parameter
        // count.
        if (!AutomationArg(params, 0, VT_UI4, a)) return DISP_E_BADPARAMCOUNT;
        if (dlg) dlg->AutomationShowWindow(a.ulVal);
        return S_OK;
    case DISPID_PATCHPILOT_SetParentWnd: {
        if (params.cArgs < 1) return DISP_E_BADPARAMCOUNT;
        // The last element is the first argument as the client wrote it. It is read in place
        // because the by-reference form is handled separately from a plain value.
        const VARIANT& arg = params.rgvarg[params.cArgs - 1];
        // The client's window token, passed by reference; a null reference sets nothing.
        if (arg.vt == (VT_BYREF | VT_I4)) {
            if (dlg && arg.plVal) dlg->SetClientToken(*arg.plVal);
        } else if (AutomationArg(params, 0, VT_I4, a) && dlg) {
            dlg->SetClientToken(a.lVal);
        }
        return S_OK;
    }
    case DISPID_PATCHPILOT_ScanForFiles:
        return SetResult(result, VT_I4, dlg ? dlg->Core().ScanForFiles() : 0);
    case DISPID_PATCHPILOT_CheckOnlineFiles:
        if (!AutomationArg(params, 0, VT_I2, a) || !AutomationArg(params, 1, VT_I2, b))
            return DISP_E_BADPARAMCOUNT;
        if (dlg) dlg->Core().CheckOnlineFiles(a.iVal, b.iVal);
        return S_OK;
    case DISPID_PATCHPILOT_EndDialog:
        // RequestEnd follows the close rule, so success here does not mean that the dialog has
        // already ended.
        if (dlg && dlg->GetSafeHwnd()) dlg->RequestEnd(1);
        return S_OK;
    case DISPID_PATCHPILOT_UpdateFiles: return SetResult(result, VT_I4, dlg ? dlg->Core().UpdateFiles() : 0);
    case DISPID_PATCHPILOT_DownloadFiles:
        if (!AutomationArg(params, 0, VT_BOOL, a)) return DISP_E_BADPARAMCOUNT;
        // The comparison turns VARIANT_TRUE (-1) into a plain 1 for the BOOL parameter.
        return SetResult(result, VT_BOOL, dlg ? dlg->DownloadFiles(a.boolVal != VARIANT_FALSE) : FALSE);
    case DISPID_PATCHPILOT_Version:
        if (result) {
            VariantInit(result);
            result->vt = VT_R8;
            result->dblVal = kPatchpilotVersion;
        }
        return S_OK;
    case DISPID_PATCHPILOT_SetProductInfo:
        if (!AutomationArg(params, 0, VT_I2, a) || !AutomationArg(params, 1, VT_I4, b) ||
            !AutomationArg(params, 2, VT_UI4, c))
            return DISP_E_BADPARAMCOUNT;
        if (dlg) dlg->SetProductInfo(a.iVal, b.lVal, c.ulVal);
        return S_OK;
    default: return DISP_E_MEMBERNOTFOUND;
    }
}

IClassFactory* CreatePatchpilotClassFactory()
{
    auto* factory = new CPatchpilotClassFactory();
    factory->AddRef();
    return factory;
}
