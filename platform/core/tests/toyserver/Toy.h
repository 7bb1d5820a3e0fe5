/*
 * Declares the two objects that the toy module creates. Neither class declares the IUnknown
 * methods, which come from CComObjectBase, so what remains here is the interfaces' own methods.
 */
#pragma once

#include "platform/core/ComModule.h"
#include "platform/core/tests/toyserver/IToy.h"

class CToy : public CComObjectBase<IToy, ISupportErrorInfo> {
public:
    STDMETHODIMP Add(LONG a, LONG b, LONG* sum) override;
    STDMETHODIMP get_Name(BSTR* name) override;
    STDMETHODIMP get_Ready(VARIANT_BOOL* ready) override;

    STDMETHODIMP GetTypeInfoCount(UINT* count) override;
    STDMETHODIMP GetTypeInfo(UINT index, LCID locale, ITypeInfo** out) override;
    STDMETHODIMP GetIDsOfNames(REFIID reserved, LPOLESTR* names, UINT count, LCID locale,
                               DISPID* ids) override;
    STDMETHODIMP Invoke(DISPID id, REFIID reserved, LCID locale, WORD flags, DISPPARAMS* params,
                        VARIANT* result, EXCEPINFO* exception, UINT* argError) override;

    STDMETHODIMP InterfaceSupportsErrorInfo(REFIID iid) override;
};

class CToyCounter : public CComObjectBase<IToyCounter> {
public:
    STDMETHODIMP Increment(LONG* value) override;

private:
    /* Changed without a lock: the module lists this class as Apartment, which keeps the calls to
       one object on one thread. */
    LONG m_value = 0;
};
