// The dispatch part of this server's objects: the type library is not provided, so names and
// invocation by dispatch id are not offered; clients call the interfaces' methods directly.
#pragma once

#include "platform/core/ComModule.h"

template <class Interface> class CCognitorObject : public CComObjectBase<Interface> {
public:
    STDMETHODIMP GetTypeInfoCount(UINT* count) override
    {
        if (!count) return E_POINTER;
        *count = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** out) override
    {
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return DISP_E_MEMBERNOTFOUND;
    }
};

// Writes an out-value; E_POINTER for a missing one.
template <class V, class W> HRESULT GiveValue(V* out, W value)
{
    if (!out) return E_POINTER;
    *out = static_cast<V>(value);
    return S_OK;
}
