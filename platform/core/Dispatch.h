// IDispatch: late-bound calls by dispatch id, and helpers for callers that get and put
// properties through it.
#pragma once

#include <cstddef>
#include <strings.h>

#include "platform/core/Variant.h"

using DISPID = LONG;
using MEMBERID = DISPID;
using LCID = DWORD;

#define DISPID_UNKNOWN (-1)
#define DISPID_VALUE 0
#define DISPID_PROPERTYPUT (-3)
#define DISPID_NEWENUM (-4)
#define DISPID_EVALUATE (-5)
#define DISPID_CONSTRUCTOR (-6)
#define DISPID_DESTRUCTOR (-7)

#define DISPATCH_METHOD 0x1
#define DISPATCH_PROPERTYGET 0x2
#define DISPATCH_PROPERTYPUT 0x4
#define DISPATCH_PROPERTYPUTREF 0x8

#define LOCALE_USER_DEFAULT 0x0400u
#define LOCALE_SYSTEM_DEFAULT 0x0800u

inline constexpr IID IID_IDispatch = QX_GUID("{00020400-0000-0000-C000-000000000046}");

// Arguments in reverse order (the last argument first), named arguments first, as callers of
// Invoke have always passed them.
struct DISPPARAMS {
    VARIANTARG* rgvarg;
    DISPID* rgdispidNamedArgs;
    UINT cArgs;
    UINT cNamedArgs;
};

struct EXCEPINFO {
    WORD wCode;
    WORD wReserved;
    BSTR bstrSource;
    BSTR bstrDescription;
    BSTR bstrHelpFile;
    DWORD dwHelpContext;
    PVOID pvReserved;
    HRESULT (*pfnDeferredFillIn)(EXCEPINFO*);
    SCODE scode;
};

// Type information: platform/core/TypeInfo.h.
struct ITypeInfo;

struct IDispatch : IUnknown {
    QX_INTERFACE_IID(IID_IDispatch)
    STDMETHOD(GetTypeInfoCount)(UINT* count) PURE;
    STDMETHOD(GetTypeInfo)(UINT index, LCID locale, ITypeInfo** out) PURE;
    STDMETHOD(GetIDsOfNames)(REFIID reserved, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) PURE;
    STDMETHOD(Invoke)
    (DISPID id, REFIID reserved, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
     EXCEPINFO* exception, UINT* argError) PURE;
};
using LPDISPATCH = IDispatch*;

// GetIDsOfNames over a table of entries that each hold a name and an id: names compare without
// regard to case; a name not in the table gets DISPID_UNKNOWN and the call DISP_E_UNKNOWNNAME.
template <class Entry, size_t N>
HRESULT DispatchIdsOfNamesIn(const Entry (&table)[N], LPOLESTR* names, UINT count, DISPID* ids)
{
    if (!names || !ids) return E_POINTER;
    HRESULT hr = S_OK;
    for (UINT i = 0; i < count; ++i) {
        ids[i] = DISPID_UNKNOWN;
        for (const Entry& entry : table)
            if (names[i] && strcasecmp(names[i], entry.name) == 0) {
                ids[i] = entry.id;
                break;
            }
        if (ids[i] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}

// A VARIANT_BOOL as BOOL: -1 (true) becomes 1.
constexpr BOOL BOOLFromVariantBool(VARIANT_BOOL b)
{
    return b != VARIANT_FALSE ? TRUE : FALSE;
}

// Stores a call's result in the caller's variable of type vtRet, converting as needed:
// VT_BOOL → BOOL (0 or 1), VT_I2 → SHORT, VT_I4 → LONG, VT_UI1 → BYTE, VT_UI4 → ULONG,
// VT_I8 → LONGLONG, VT_UI8 → ULONGLONG, VT_R4 → float, VT_R8/VT_DATE → double, VT_CY → CY,
// VT_ERROR → SCODE, VT_BSTR → BSTR (the caller frees it), VT_DISPATCH/VT_UNKNOWN → an interface
// pointer with a reference, VT_VARIANT → VARIANT (copied), VT_INT_PTR → INT_PTR, VT_PTR → void*.
// VT_EMPTY stores nothing.
HRESULT StoreDispatchResult(const VARIANT& result, VARTYPE vtRet, void* out);

// Invoke with arguments in their natural order (first argument first). A property put passes its
// value as the named DISPID_PROPERTYPUT argument.
HRESULT DispatchInvoke(IDispatch* object, DISPID id, WORD flags, VARIANT* result,
                       const VARIANT* args = nullptr, UINT count = 0, EXCEPINFO* exception = nullptr);
// Property get into the caller's variable (see StoreDispatchResult).
HRESULT DispatchGetProperty(IDispatch* object, DISPID id, VARTYPE vtRet, void* out);
HRESULT DispatchPutProperty(IDispatch* object, DISPID id, const VARIANT& value);
