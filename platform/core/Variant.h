// VARIANT: the tagged value of automation calls, with the Windows type numbers and layout
// (a 2-byte type, three reserved words, then the value), and CComVariant that owns one.
#pragma once

#include "platform/core/Com.h"

struct IDispatch;

using VARTYPE = uint16_t;
using VARIANT_BOOL = int16_t;
using DATE = double;

#define VARIANT_TRUE ((VARIANT_BOOL)-1)
#define VARIANT_FALSE ((VARIANT_BOOL)0)

// Currency: a 64-bit integer of ten-thousandths.
union CY {
    struct {
        uint32_t Lo;
        int32_t Hi;
    };
    LONGLONG int64;
};

enum VARENUM : VARTYPE {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_CY = 6,
    VT_DATE = 7,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_I1 = 16,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_I8 = 20,
    VT_UI8 = 21,
    VT_INT = 22,
    VT_UINT = 23,
    VT_VOID = 24,
    VT_HRESULT = 25,
    VT_PTR = 26,
    VT_INT_PTR = 37,
    VT_UINT_PTR = 38,
    VT_ARRAY = 0x2000,
    VT_BYREF = 0x4000,
    VT_TYPEMASK = 0x0FFF,
};

#ifndef DISP_E_BADVARTYPE
#define DISP_E_BADVARTYPE MakeHresult(0x80020008u)
#endif
#ifndef DISP_E_PARAMNOTFOUND
#define DISP_E_PARAMNOTFOUND MakeHresult(0x80020004u)
#endif

struct VARIANT;
using VARIANTARG = VARIANT;
using LPVARIANT = VARIANT*;

struct VARIANT {
    VARTYPE vt;
    WORD wReserved1;
    WORD wReserved2;
    WORD wReserved3;
    union {
        LONGLONG llVal;
        LONG lVal;
        BYTE bVal;
        SHORT iVal;
        FLOAT fltVal;
        DOUBLE dblVal;
        VARIANT_BOOL boolVal;
        SCODE scode;
        CY cyVal;
        DATE date;
        BSTR bstrVal;
        IUnknown* punkVal;
        IDispatch* pdispVal;
        CHAR cVal;
        USHORT uiVal;
        ULONG ulVal;
        ULONGLONG ullVal;
        INT intVal;
        UINT uintVal;
        INT_PTR intptrVal;
        UINT_PTR uintptrVal;
        // VT_PTR and every VT_BYREF form
        PVOID byref;
        BYTE* pbVal;
        SHORT* piVal;
        LONG* plVal;
        LONGLONG* pllVal;
        FLOAT* pfltVal;
        DOUBLE* pdblVal;
        VARIANT_BOOL* pboolVal;
        SCODE* pscode;
        CY* pcyVal;
        DATE* pdate;
        BSTR* pbstrVal;
        IUnknown** ppunkVal;
        IDispatch** ppdispVal;
        VARIANT* pvarVal;
        CHAR* pcVal;
        USHORT* puiVal;
        ULONG* pulVal;
        ULONGLONG* pullVal;
        INT* pintVal;
        UINT* puintVal;
        // Keeps the Windows size: the record form is two pointers.
        struct {
            PVOID pvRecord;
            PVOID pRecInfo;
        } record;
    };
};

#define V_VT(v) ((v)->vt)
#define V_ISBYREF(v) ((V_VT(v) & VT_BYREF) != 0)
#define V_I2(v) ((v)->iVal)
#define V_I4(v) ((v)->lVal)
#define V_I8(v) ((v)->llVal)
#define V_UI1(v) ((v)->bVal)
#define V_UI4(v) ((v)->ulVal)
#define V_UI8(v) ((v)->ullVal)
#define V_R4(v) ((v)->fltVal)
#define V_R8(v) ((v)->dblVal)
#define V_CY(v) ((v)->cyVal)
#define V_DATE(v) ((v)->date)
#define V_BOOL(v) ((v)->boolVal)
#define V_BSTR(v) ((v)->bstrVal)
#define V_DISPATCH(v) ((v)->pdispVal)
#define V_UNKNOWN(v) ((v)->punkVal)
#define V_ERROR(v) ((v)->scode)
#define V_BYREF(v) ((v)->byref)
#define V_INT_PTR(v) ((v)->intptrVal)

#define VARIANT_NOVALUEPROP 0x1u
#define VARIANT_ALPHABOOL 0x2u

extern "C" {
void VariantInit(VARIANTARG* v);
// Frees what the variant owns (string, interface reference) and leaves it VT_EMPTY.
// By-reference variants own nothing.
HRESULT VariantClear(VARIANTARG* v);
// A deep copy: strings are duplicated, interfaces get a reference; by-reference variants copy
// the reference.
HRESULT VariantCopy(VARIANTARG* dest, const VARIANTARG* src);
// As VariantCopy, but a by-reference source is copied as the value it refers to.
HRESULT VariantCopyInd(VARIANT* dest, const VARIANTARG* src);
// Numeric and text conversions with automation rules: integers round half to even, out of range
// gives DISP_E_OVERFLOW, text that is no number DISP_E_TYPEMISMATCH; booleans are -1/0 and read
// "True"/"False" as text. dest may be src.
HRESULT VariantChangeType(VARIANTARG* dest, const VARIANTARG* src, USHORT flags, VARTYPE vt);
}

// Owns one VARIANT.
class CComVariant : public VARIANT {
public:
    CComVariant() { VariantInit(this); }
    CComVariant(const VARIANT& v);
    CComVariant(const CComVariant& v) : CComVariant(static_cast<const VARIANT&>(v)) {}
    CComVariant(CComVariant&& v) noexcept;
    CComVariant(bool b) : CComVariant() { vt = VT_BOOL, boolVal = b ? VARIANT_TRUE : VARIANT_FALSE; }
    CComVariant(SHORT n) : CComVariant() { vt = VT_I2, iVal = n; }
    CComVariant(int n) : CComVariant() { vt = VT_I4, lVal = n; }
    CComVariant(BYTE n) : CComVariant() { vt = VT_UI1, bVal = n; }
    CComVariant(unsigned int n) : CComVariant() { vt = VT_UI4, ulVal = n; }
    CComVariant(LONGLONG n) : CComVariant() { vt = VT_I8, llVal = n; }
    CComVariant(ULONGLONG n) : CComVariant() { vt = VT_UI8, ullVal = n; }
    CComVariant(float f) : CComVariant() { vt = VT_R4, fltVal = f; }
    CComVariant(double d, VARTYPE type = VT_R8);
    CComVariant(CY c) : CComVariant() { vt = VT_CY, cyVal = c; }
    CComVariant(const char* s);
    CComVariant(const CString& s) : CComVariant(s.GetString()) {}
    CComVariant(IDispatch* p);
    CComVariant(IUnknown* p);
    ~CComVariant() { VariantClear(this); }

    CComVariant& operator=(const VARIANT& v);
    CComVariant& operator=(const CComVariant& v) { return *this = static_cast<const VARIANT&>(v); }
    CComVariant& operator=(CComVariant&& v) noexcept;

    HRESULT Clear() { return VariantClear(this); }
    HRESULT Copy(const VARIANT* src) { return VariantCopy(this, src); }
    HRESULT CopyTo(VARIANT* dest) const;
    HRESULT ChangeType(VARTYPE type, const VARIANT* src = nullptr);
    // Takes over src's contents; src is left VT_EMPTY.
    HRESULT Attach(VARIANT* src);
    // Moves the contents into dest (which is cleared first); this is left VT_EMPTY.
    HRESULT Detach(VARIANT* dest);
    bool operator==(const VARIANT& o) const;
    // Two wrappers compare as their variants; without it C++20's reversed form is ambiguous.
    bool operator==(const CComVariant& o) const { return *this == static_cast<const VARIANT&>(o); }
};
using _variant_t = CComVariant;
