/*
 * Implements an adder with two read-only properties, and a counter. Early-bound callers use the
 * methods directly; late-bound ones turn names into ids with GetIDsOfNames and hand an id to
 * Invoke, which checks flags and arguments and then calls the same methods. The methods report
 * through out pointers and answer E_POINTER when given null.
 */
#include "platform/core/tests/toyserver/Toy.h"

#include <cstring>

namespace {

struct DispatchName {
    const char* name;
    DISPID id;
};
constexpr DispatchName kNames[] = {
    {"Add", DISPID_TOY_ADD}, {"Name", DISPID_TOY_NAME}, {"Ready", DISPID_TOY_READY}};

} // namespace

STDMETHODIMP CToy::Add(LONG a, LONG b, LONG* sum)
{
    if (!sum) return E_POINTER;
    *sum = a + b;
    return S_OK;
}

STDMETHODIMP CToy::get_Name(BSTR* name)
{
    if (!name) return E_POINTER;
    *name = SysAllocString("Toy");
    return S_OK;
}

STDMETHODIMP CToy::get_Ready(VARIANT_BOOL* ready)
{
    if (!ready) return E_POINTER;
    *ready = VARIANT_TRUE;
    return S_OK;
}

STDMETHODIMP CToy::GetTypeInfoCount(UINT* count)
{
    // A count of 0 tells callers that there is no type information, in line with GetTypeInfo
    // below.
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
}

STDMETHODIMP CToy::GetTypeInfo(UINT, LCID, ITypeInfo** out)
{
    if (out) *out = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP CToy::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids)
{
    if (!names || !ids) return E_POINTER;
    // An unknown name does not stop the loop: "add" and "foo" give ids 1 and DISPID_UNKNOWN, and
    // the call returns DISP_E_UNKNOWNNAME. Case is ignored.
    HRESULT hr = S_OK;
    for (UINT i = 0; i < count; ++i) {
        ids[i] = DISPID_UNKNOWN;
        for (const DispatchName& n : kNames)
            if (names[i] && strcasecmp(names[i], n.name) == 0) ids[i] = n.id;
        if (ids[i] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}

STDMETHODIMP CToy::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                          EXCEPINFO*, UINT*)
{
    if (!params) return E_POINTER;
    switch (id) {
    case DISPID_TOY_ADD: {
        if (!(flags & DISPATCH_METHOD)) return DISP_E_MEMBERNOTFOUND;
        if (params->cArgs != 2) return DISP_E_BADPARAMCOUNT;
        CComVariant a, b;
        // Arguments arrive last first.
        if (FAILED(VariantChangeType(&a, &params->rgvarg[1], 0, VT_I4)) ||
            FAILED(VariantChangeType(&b, &params->rgvarg[0], 0, VT_I4)))
            return DISP_E_TYPEMISMATCH;
        LONG sum = 0;
        // Add fails only for a null sum, so its answer needs no check here.
        Add(a.lVal, b.lVal, &sum);
        // A method's result is optional: a caller that passes null still gets S_OK.
        if (result) VariantClear(result), result->vt = VT_I4, result->lVal = sum;
        return S_OK;
    }
    case DISPID_TOY_NAME:
    case DISPID_TOY_READY: {
        if (!(flags & DISPATCH_PROPERTYGET)) return DISP_E_MEMBERNOTFOUND;
        if (!result) return E_POINTER;
        // Frees the old content before it is overwritten, so the caller must pass an initialised
        // variant.
        VariantClear(result);
        if (id == DISPID_TOY_NAME) return result->vt = VT_BSTR, get_Name(&result->bstrVal);
        return result->vt = VT_BOOL, get_Ready(&result->boolVal);
    }
    default: return DISP_E_MEMBERNOTFOUND;
    }
}

STDMETHODIMP CToy::InterfaceSupportsErrorInfo(REFIID iid)
{
    // S_FALSE also passes SUCCEEDED, so callers must compare with S_OK.
    return iid == IID_IToy ? S_OK : S_FALSE;
}

// Counts before it answers, so a new object's first call gives 1. A null pointer leaves the count
// unchanged.
STDMETHODIMP CToyCounter::Increment(LONG* value)
{
    if (!value) return E_POINTER;
    *value = ++m_value;
    return S_OK;
}
