#include "platform/core/Dispatch.h"

#include <vector>

namespace {

template <class T> void Put(void* out, T value)
{
    *static_cast<T*>(out) = value;
}

} // namespace

HRESULT StoreDispatchResult(const VARIANT& result, VARTYPE vtRet, void* out)
{
    if (vtRet == VT_EMPTY) return S_OK;
    if (!out) return E_POINTER;
    if (vtRet == VT_VARIANT) return VariantCopy(static_cast<VARIANT*>(out), &result);
    CComVariant value;
    if (HRESULT hr = VariantChangeType(&value, &result, 0, vtRet); FAILED(hr)) return hr;
    switch (vtRet) {
    case VT_BOOL: Put<BOOL>(out, BOOLFromVariantBool(value.boolVal)); break;
    case VT_I2: Put<SHORT>(out, value.iVal); break;
    case VT_I4: Put<LONG>(out, value.lVal); break;
    case VT_UI1: Put<BYTE>(out, value.bVal); break;
    case VT_UI4: Put<ULONG>(out, value.ulVal); break;
    case VT_I8: Put<LONGLONG>(out, value.llVal); break;
    case VT_UI8: Put<ULONGLONG>(out, value.ullVal); break;
    case VT_R4: Put<float>(out, value.fltVal); break;
    case VT_R8: Put<double>(out, value.dblVal); break;
    case VT_DATE: Put<DATE>(out, value.date); break;
    case VT_CY: Put<CY>(out, value.cyVal); break;
    case VT_ERROR: Put<SCODE>(out, value.scode); break;
    case VT_INT_PTR: Put<INT_PTR>(out, value.intptrVal); break;
    case VT_PTR: Put<void*>(out, value.byref); break;
    // Ownership of strings and references passes to the caller.
    case VT_BSTR: Put<BSTR>(out, value.bstrVal), VariantInit(&value); break;
    case VT_DISPATCH:
    case VT_UNKNOWN: Put<IUnknown*>(out, value.punkVal), VariantInit(&value); break;
    default: return DISP_E_BADVARTYPE;
    }
    return S_OK;
}

HRESULT DispatchInvoke(IDispatch* object, DISPID id, WORD flags, VARIANT* result, const VARIANT* args,
                       UINT count, EXCEPINFO* exception)
{
    if (!object) return E_POINTER;
    if (count && !args) return E_INVALIDARG;
    std::vector<VARIANT> reversed(count);
    for (UINT i = 0; i < count; ++i)
        reversed[i] = args[count - 1 - i];
    DISPID putId = DISPID_PROPERTYPUT;
    const bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
    DISPPARAMS params{reversed.empty() ? nullptr : reversed.data(), put ? &putId : nullptr, count,
                      put && count ? 1u : 0u};
    UINT argError = 0;
    return object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result, exception, &argError);
}

HRESULT DispatchGetProperty(IDispatch* object, DISPID id, VARTYPE vtRet, void* out)
{
    CComVariant result;
    if (HRESULT hr = DispatchInvoke(object, id, DISPATCH_PROPERTYGET, &result); FAILED(hr)) return hr;
    return StoreDispatchResult(result, vtRet, out);
}

HRESULT DispatchPutProperty(IDispatch* object, DISPID id, const VARIANT& value)
{
    return DispatchInvoke(object, id, DISPATCH_PROPERTYPUT, nullptr, &value, 1);
}
