#include "platform/gui/OleDispatchDriver.h"

#include "platform/core/ComPtr.h"

namespace {

[[noreturn]] void RaiseDispatchFailure(HRESULT hr, EXCEPINFO& info)
{
    CString description;
    SCODE sc = hr;
    if (hr == DISP_E_EXCEPTION) {
        if (info.pfnDeferredFillIn) info.pfnDeferredFillIn(&info);
        if (info.bstrDescription) description = info.bstrDescription;
        if (info.scode) sc = info.scode;
    }
    SysFreeString(info.bstrSource);
    SysFreeString(info.bstrDescription);
    SysFreeString(info.bstrHelpFile);
    COleDispatchException e(description, info.dwHelpContext, info.wCode);
    e.m_scError = sc;
    throw e;
}

[[noreturn]] void RaiseNoDispatch()
{
    COleDispatchException e("The object is not available.", 0, 0);
    e.m_scError = E_NOINTERFACE;
    throw e;
}

} // namespace

void QxInvokeHelperV(IDispatch* dispatch, DISPID id, WORD flags, VARTYPE vtRet, void* pvRet,
                     const BYTE* params, va_list args)
{
    if (!dispatch) RaiseNoDispatch();
    std::vector<CComVariant> natural = qxdisp::BuildArguments(params, args);
    std::vector<VARIANT> plain(natural.begin(), natural.end());
    CComVariant result;
    EXCEPINFO info{};
    const HRESULT hr =
        DispatchInvoke(dispatch, id, flags, vtRet == VT_EMPTY ? nullptr : &result,
                       plain.empty() ? nullptr : plain.data(), static_cast<UINT>(plain.size()), &info);
    if (FAILED(hr)) RaiseDispatchFailure(hr, info);
    if (vtRet != VT_EMPTY && pvRet) {
        if (vtRet != VT_VARIANT && result.vt != vtRet && result.vt != VT_EMPTY) {
            const HRESULT cv = result.ChangeType(vtRet);
            if (FAILED(cv)) RaiseDispatchFailure(cv, info);
        }
        const HRESULT st = StoreDispatchResult(result, vtRet, pvRet);
        if (FAILED(st)) RaiseDispatchFailure(st, info);
    }
}

void QxSetPropertyV(IDispatch* dispatch, DISPID id, VARTYPE vt, va_list args)
{
    const char code[2] = {static_cast<char>(vt), 0};
    QxInvokeHelperV(dispatch, id, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr,
                    reinterpret_cast<const BYTE*>(code), args);
}

namespace {
void InvokeDispatchVariadic(IDispatch* d, DISPID id, WORD flags, VARTYPE vtRet, void* pvRet,
                            const BYTE* params, ...)
{
    va_list args;
    va_start(args, params);
    try {
        QxInvokeHelperV(d, id, flags, vtRet, pvRet, params, args);
    } catch (...) {
        va_end(args);
        throw;
    }
    va_end(args);
}
} // namespace

void QxGetProperty(IDispatch* dispatch, DISPID id, VARTYPE vt, void* pvProp)
{
    InvokeDispatchVariadic(dispatch, id, DISPATCH_PROPERTYGET, vt, pvProp,
                           reinterpret_cast<const BYTE*>(VTS_NONE));
}

COleDispatchDriver::COleDispatchDriver(const COleDispatchDriver& other)
    : m_lpDispatch(other.m_lpDispatch), m_bAutoRelease(TRUE)
{
    if (m_lpDispatch) m_lpDispatch->AddRef();
}

COleDispatchDriver& COleDispatchDriver::operator=(const COleDispatchDriver& other)
{
    if (this != &other) {
        if (other.m_lpDispatch) other.m_lpDispatch->AddRef();
        ReleaseDispatch();
        m_lpDispatch = other.m_lpDispatch;
        m_bAutoRelease = TRUE;
    }
    return *this;
}

COleDispatchDriver& COleDispatchDriver::operator=(IDispatch* lpDispatch)
{
    if (lpDispatch) lpDispatch->AddRef();
    ReleaseDispatch();
    m_lpDispatch = lpDispatch;
    m_bAutoRelease = TRUE;
    return *this;
}

BOOL COleDispatchDriver::CreateDispatch(REFCLSID clsid, COleException* pError)
{
    ReleaseDispatch();
    IDispatch* d = nullptr;
    const HRESULT hr =
        CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IDispatch, reinterpret_cast<void**>(&d));
    if (FAILED(hr)) {
        if (pError) pError->m_sc = hr;
        return FALSE;
    }
    m_lpDispatch = d;
    m_bAutoRelease = TRUE;
    return TRUE;
}

BOOL COleDispatchDriver::CreateDispatch(LPCSTR lpszProgID, COleException* pError)
{
    CLSID clsid{};
    const HRESULT hr = CLSIDFromString(lpszProgID, &clsid);
    if (FAILED(hr)) {
        if (pError) pError->m_sc = hr;
        return FALSE;
    }
    return CreateDispatch(clsid, pError);
}

void COleDispatchDriver::AttachDispatch(IDispatch* lpDispatch, BOOL bAutoRelease)
{
    ReleaseDispatch();
    m_lpDispatch = lpDispatch;
    m_bAutoRelease = bAutoRelease;
}

IDispatch* COleDispatchDriver::DetachDispatch()
{
    return std::exchange(m_lpDispatch, nullptr);
}

void COleDispatchDriver::ReleaseDispatch()
{
    if (IDispatch* d = std::exchange(m_lpDispatch, nullptr); d && m_bAutoRelease) d->Release();
}

void COleDispatchDriver::InvokeHelperV(DISPID id, WORD flags, VARTYPE vtRet, void* pvRet, const BYTE* params,
                                       va_list args)
{
    QxInvokeHelperV(m_lpDispatch, id, flags, vtRet, pvRet, params, args);
}

void COleDispatchDriver::InvokeHelper(DISPID id, WORD flags, VARTYPE vtRet, void* pvRet, const BYTE* params,
                                      ...)
{
    va_list args;
    va_start(args, params);
    try {
        QxInvokeHelperV(m_lpDispatch, id, flags, vtRet, pvRet, params, args);
    } catch (...) {
        va_end(args);
        throw;
    }
    va_end(args);
}

void COleDispatchDriver::InvokeHelper(DISPID id, WORD flags, VARTYPE vtRet, void* pvRet, const char* params,
                                      ...)
{
    va_list args;
    va_start(args, params);
    try {
        QxInvokeHelperV(m_lpDispatch, id, flags, vtRet, pvRet, reinterpret_cast<const BYTE*>(params), args);
    } catch (...) {
        va_end(args);
        throw;
    }
    va_end(args);
}

void COleDispatchDriver::SetProperty(DISPID id, UINT vt, ...)
{
    va_list args;
    va_start(args, vt);
    try {
        QxSetPropertyV(m_lpDispatch, id, vt, args);
    } catch (...) {
        va_end(args);
        throw;
    }
    va_end(args);
}

void COleDispatchDriver::GetProperty(DISPID id, VARTYPE vt, void* pvProp) const
{
    QxGetProperty(m_lpDispatch, id, vt, pvProp);
}
