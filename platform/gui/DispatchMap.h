// Late binding by dispatch id over class members, both ways round:
// - a control's dispatch map (BEGIN_DISPATCH_MAP … DISP_PROPERTY_EX_ID, DISP_FUNCTION_ID,
//   DISP_STOCKPROP_… … END_DISPATCH_MAP) answers Invoke from its members;
// - a container's event-sink map (BEGIN_EVENTSINK_MAP … ON_EVENT … END_EVENTSINK_MAP) hands the
//   events its hosted controls fire to its handlers, by control id and dispatch id.
// Each thunk takes its arguments out of the VARIANTs by the member's own parameter types:
//   SHORT, int/LONG/BOOL (a VT_BOOL arrives as 0 or 1), ULONG/OLE_COLOR, BYTE, float, double,
//   LONGLONG, CY, LPCSTR, BSTR, CString, IDispatch*, IUnknown*, VARIANT (const&)   in values
//   other T*                                                                      addresses: VT_PTR,
//                                                        a VT_BYREF of any type, or an integer
// The VTS_ strings of the macros are kept for the reader; the member's own types decide.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/Bstr.h"
#include "platform/core/CmdTarget.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Exception.h"

#ifndef DISP_E_BADPARAMCOUNT
#define DISP_E_BADPARAMCOUNT MakeHresult(0x8002000Eu)
#endif
#ifndef DISP_E_EXCEPTION
#define DISP_E_EXCEPTION MakeHresult(0x80020009u)
#endif
#define CTL_E_SETNOTSUPPORTED MakeHresult(0x800A017Fu)
#define CTL_E_GETNOTSUPPORTED MakeHresult(0x800A018Au)

// Parameter descriptions of the MFC form, a byte per parameter.
#define VTS_NONE ""
#define VTS_I2 "\x02"
#define VTS_I4 "\x03"
#define VTS_R4 "\x04"
#define VTS_R8 "\x05"
#define VTS_CY "\x06"
#define VTS_BSTR "\x08"
#define VTS_DISPATCH "\x09"
#define VTS_SCODE "\x0A"
#define VTS_BOOL "\x0B"
#define VTS_VARIANT "\x0C"
#define VTS_UNKNOWN "\x0D"
#define VTS_UI1 "\x11"
#define VTS_UI4 "\x13"
#define VTS_I8 "\x14"
#define VTS_COLOR VTS_UI4
#define VTS_FONT VTS_DISPATCH
#define VTS_PICTURE VTS_DISPATCH
#define VTS_HANDLE VTS_PTR
#define VTS_PTR "\x1A"
#define VTS_PI2 "\x42"
#define VTS_PI4 "\x43"
#define VTS_PR4 "\x44"
#define VTS_PR8 "\x45"
#define VTS_PBSTR "\x48"
#define VTS_PBOOL "\x4B"
#define VTS_PDISPATCH "\x49"
#define VTS_PVARIANT "\x4C"
#define VTS_XPOS_PIXELS VTS_I4
#define VTS_YPOS_PIXELS VTS_I4

// A command-routing code: a hosted control's event on its way to the container's sink map.
#define CN_EVENT (-2)

// The failure of a late-bound call, as the caller of SetProperty, GetProperty or InvokeHelper
// sees it.
class QX_EXPORT COleDispatchException : public CException {
public:
    COleDispatchException(CString description, UINT helpId, WORD code)
        : m_wCode(code), m_strDescription(std::move(description)), m_dwHelpContext(helpId)
    {}
    CString GetErrorText() const override;

    WORD m_wCode;
    SCODE m_scError = 0;
    CString m_strSource;
    CString m_strDescription;
    CString m_strHelpFile;
    DWORD m_dwHelpContext;
};
[[noreturn]] QX_EXPORT void AfxThrowOleDispatchException(WORD code, LPCSTR description, UINT helpId = 0);

namespace qxdisp {

// ---- values in and out ---------------------------------------------------------------------------
template <class T> struct In {
    using V = std::remove_cvref_t<T>;
    V value{};
    CComVariant held; // keeps a converted string or interface alive for the call

    HRESULT Read(VARIANT* v)
    {
        if constexpr (std::is_same_v<V, VARIANT> || std::is_same_v<V, CComVariant>) {
            const HRESULT hr = VariantCopyInd(&held, v);
            value = held;
            return hr;
        } else if constexpr (std::is_pointer_v<V> && !std::is_same_v<V, LPCSTR> && !std::is_same_v<V, BSTR> &&
                             !std::is_same_v<V, LPSTR> &&
                             !std::is_base_of_v<IUnknown, std::remove_pointer_t<V>>) {
            // An address: by reference, as a pointer variant, or an integer that holds it.
            if ((v->vt & VT_BYREF) || v->vt == VT_PTR) {
                value = static_cast<V>(v->byref);
                return S_OK;
            }
            const HRESULT hr = VariantChangeType(&held, v, 0, VT_I8);
            if (SUCCEEDED(hr)) value = reinterpret_cast<V>(static_cast<intptr_t>(held.llVal));
            return hr;
        } else {
            VARTYPE vt = VT_EMPTY;
            if constexpr (std::is_same_v<V, SHORT>)
                vt = VT_I2;
            else if constexpr (std::is_same_v<V, LONG>)
                vt = VT_I4;
            else if constexpr (std::is_same_v<V, ULONG>)
                vt = VT_UI4;
            else if constexpr (std::is_same_v<V, USHORT>)
                vt = VT_UI2;
            else if constexpr (std::is_same_v<V, BYTE>)
                vt = VT_UI1;
            else if constexpr (std::is_same_v<V, float>)
                vt = VT_R4;
            else if constexpr (std::is_same_v<V, double>)
                vt = VT_R8;
            else if constexpr (std::is_same_v<V, LONGLONG>)
                vt = VT_I8;
            else if constexpr (std::is_same_v<V, CY>)
                vt = VT_CY;
            else if constexpr (std::is_same_v<V, LPCSTR> || std::is_same_v<V, LPSTR> ||
                               std::is_same_v<V, BSTR> || std::is_same_v<V, CString>)
                vt = VT_BSTR;
            else if constexpr (std::is_same_v<V, IDispatch*>)
                vt = VT_DISPATCH;
            else if constexpr (std::is_same_v<V, IUnknown*>)
                vt = VT_UNKNOWN;
            else
                static_assert(sizeof(V) == 0, "no variant form for this parameter type");
            VARIANT* src = v;
            CComVariant deref;
            if (v->vt & VT_BYREF) {
                if (FAILED(VariantCopyInd(&deref, v))) return DISP_E_TYPEMISMATCH;
                src = &deref;
            }
            // A flag is 1 here, never -1: int-typed members hold BOOLs.
            if constexpr (std::is_same_v<V, LONG>)
                if (src->vt == VT_BOOL) {
                    value = BOOLFromVariantBool(src->boolVal);
                    return S_OK;
                }
            const HRESULT hr = VariantChangeType(&held, src, 0, vt);
            if (FAILED(hr)) return hr;
            if constexpr (std::is_same_v<V, SHORT>)
                value = held.iVal;
            else if constexpr (std::is_same_v<V, LONG>)
                value = held.lVal;
            else if constexpr (std::is_same_v<V, ULONG>)
                value = held.ulVal;
            else if constexpr (std::is_same_v<V, USHORT>)
                value = held.uiVal;
            else if constexpr (std::is_same_v<V, BYTE>)
                value = held.bVal;
            else if constexpr (std::is_same_v<V, float>)
                value = held.fltVal;
            else if constexpr (std::is_same_v<V, double>)
                value = held.dblVal;
            else if constexpr (std::is_same_v<V, LONGLONG>)
                value = held.llVal;
            else if constexpr (std::is_same_v<V, CY>)
                value = held.cyVal;
            else if constexpr (std::is_same_v<V, CString>)
                value =
                    CString(held.bstrVal ? held.bstrVal : "", held.bstrVal ? SysStringLen(held.bstrVal) : 0);
            else if constexpr (std::is_same_v<V, LPCSTR> || std::is_same_v<V, LPSTR> ||
                               std::is_same_v<V, BSTR>)
                value = held.bstrVal ? held.bstrVal : const_cast<V>("");
            else if constexpr (std::is_same_v<V, IDispatch*>)
                value = held.pdispVal;
            else if constexpr (std::is_same_v<V, IUnknown*>)
                value = held.punkVal;
            return S_OK;
        }
    }
    V& Get() { return value; }
};

// A result in the variant type the entry names (VT_EMPTY: the value's own). A BSTR or an
// interface pointer a member returns carries its reference over to the caller.
template <class R> HRESULT Store(VARIANT* out, VARTYPE vt, R&& r)
{
    using V = std::remove_cvref_t<R>;
    if (!out) return S_OK;
    CComVariant v;
    if constexpr (std::is_same_v<V, BSTR>) {
        v.vt = VT_BSTR, v.bstrVal = r;
    } else if constexpr (std::is_same_v<V, CString>) {
        v = CComVariant(r);
    } else if constexpr (std::is_same_v<V, LPCSTR>) {
        v = CComVariant(r ? r : "");
    } else if constexpr (std::is_pointer_v<V> && std::is_base_of_v<IDispatch, std::remove_pointer_t<V>>) {
        v.vt = VT_DISPATCH, v.pdispVal = r;
    } else if constexpr (std::is_pointer_v<V> && std::is_base_of_v<IUnknown, std::remove_pointer_t<V>>) {
        v.vt = VT_UNKNOWN, v.punkVal = r;
    } else if constexpr (std::is_pointer_v<V>) {
        v.vt = VT_PTR, v.byref = const_cast<void*>(static_cast<const void*>(r));
    } else if constexpr (std::is_same_v<V, VARIANT> || std::is_same_v<V, CComVariant>) {
        v = r;
    } else if constexpr (std::is_same_v<V, SHORT>) {
        v.vt = VT_I2, v.iVal = r;
    } else if constexpr (std::is_same_v<V, LONG>) {
        v.vt = VT_I4, v.lVal = r;
        if (vt == VT_BOOL) { // a BOOL member: any non-zero value is true
            v.vt = VT_BOOL, v.boolVal = r ? VARIANT_TRUE : VARIANT_FALSE;
        }
    } else if constexpr (std::is_same_v<V, ULONG>) {
        v.vt = VT_UI4, v.ulVal = r;
    } else if constexpr (std::is_same_v<V, USHORT>) {
        v.vt = VT_UI2, v.uiVal = r;
    } else if constexpr (std::is_same_v<V, BYTE>) {
        v.vt = VT_UI1, v.bVal = r;
    } else if constexpr (std::is_same_v<V, bool>) {
        v.vt = VT_BOOL, v.boolVal = r ? VARIANT_TRUE : VARIANT_FALSE;
    } else if constexpr (std::is_same_v<V, float>) {
        v.vt = VT_R4, v.fltVal = r;
    } else if constexpr (std::is_same_v<V, double>) {
        v.vt = VT_R8, v.dblVal = r;
    } else if constexpr (std::is_same_v<V, LONGLONG>) {
        v.vt = VT_I8, v.llVal = r;
    } else if constexpr (std::is_same_v<V, ULONGLONG>) {
        v.vt = VT_UI8, v.ullVal = r;
    } else if constexpr (std::is_same_v<V, CY>) {
        v.vt = VT_CY, v.cyVal = r;
    } else {
        static_assert(sizeof(V) == 0, "no variant form for this result type");
    }
    if (vt != VT_EMPTY && vt != VT_VARIANT && vt != v.vt) {
        const HRESULT hr = VariantChangeType(&v, &v, 0, vt);
        if (FAILED(hr)) return hr;
    }
    return v.Detach(out);
}

// A member's failure as the code Invoke answers, with its description in the EXCEPINFO.
QX_EXPORT HRESULT Fail(EXCEPINFO* info, HRESULT code, const CString& description);
template <class F> HRESULT Guard(EXCEPINFO* info, F&& body) noexcept
{
    try {
        return body();
    } catch (const COleDispatchException& e) {
        return Fail(info, e.m_scError ? e.m_scError : E_FAIL, e.m_strDescription);
    } catch (const COleException& e) {
        return Fail(info, e.m_sc, e.GetErrorText());
    } catch (const com_error& e) {
        return Fail(info, e.Error(), e.ErrorMessage());
    } catch (const CException& e) {
        return Fail(info, E_FAIL, e.GetErrorText());
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return Fail(info, E_FAIL, "");
    }
}

template <class M> struct Member;
template <class C, class R, class... A> struct Member<R (C::*)(A...)> {
    using Class = C;
    using Ret = R;
    using Args = std::tuple<A...>;
    static constexpr size_t kArity = sizeof...(A);
};
template <class C, class R, class... A> struct Member<R (C::*)(A...) const> : Member<R (C::*)(A...)> {};

// Calls pm with the positional arguments of params (the last argument first in rgvarg).
template <auto Pm, class... A, size_t... I>
HRESULT CallWith(CCmdTarget* self, DISPPARAMS* params, VARIANT* result, VARTYPE vtRet, UINT* argErr,
                 std::index_sequence<I...>)
{
    using M = Member<decltype(Pm)>;
    using C = typename M::Class;
    constexpr size_t n = sizeof...(A);
    const UINT have = params ? params->cArgs : 0;
    if (have != n) return DISP_E_BADPARAMCOUNT;
    std::tuple<In<A>...> in;
    HRESULT hr = S_OK;
    ((SUCCEEDED(hr) ? (hr = std::get<I>(in).Read(&params->rgvarg[n - 1 - I]),
                       (FAILED(hr) && argErr) ? (*argErr = static_cast<UINT>(n - 1 - I), 0) : 0)
                    : 0),
     ...);
    if (FAILED(hr)) return hr == DISP_E_OVERFLOW ? hr : DISP_E_TYPEMISMATCH;
    C* object = static_cast<C*>(self);
    if constexpr (std::is_void_v<typename M::Ret>) {
        (object->*Pm)(std::get<I>(in).Get()...);
        if (result) VariantInit(result);
        return S_OK;
    } else {
        return Store(result, vtRet, (object->*Pm)(std::get<I>(in).Get()...));
    }
}

template <auto Pm, class Tuple> struct Caller;
template <auto Pm, class... A> struct Caller<Pm, std::tuple<A...>> {
    static HRESULT Call(CCmdTarget* self, DISPPARAMS* params, VARIANT* result, VARTYPE vtRet, UINT* argErr)
    {
        return CallWith<Pm, A...>(self, params, result, vtRet, argErr, std::index_sequence_for<A...>{});
    }
};

} // namespace qxdisp

// ---- a control's dispatch map ----------------------------------------------------------------------
struct AFX_DISPMAP_ENTRY {
    LPCSTR lpszName;
    DISPID lDispID;
    VARTYPE vt; // the property's or the result's type
    // Property get (result) and put (value in params->rgvarg[0]); a method's call. Null where
    // the entry has none.
    HRESULT (*pfnGet)(CCmdTarget* self, VARIANT* result, VARTYPE vt);
    HRESULT (*pfnPut)(CCmdTarget* self, VARIANT* value, VARTYPE vt);
    HRESULT (*pfnCall)(CCmdTarget* self, DISPPARAMS* params, VARIANT* result, VARTYPE vt, UINT* argErr);
    DWORD dwStockMask; // the stock property this entry is (STOCKPROP_…), else 0
};
struct AFX_DISPMAP {
    const AFX_DISPMAP* (*pfnGetBaseMap)();
    const AFX_DISPMAP_ENTRY* lpEntries; // ends with an entry without a name
};

namespace qxdisp {
template <auto Get> HRESULT GetThunk(CCmdTarget* self, VARIANT* result, VARTYPE vt)
{
    return Caller<Get, typename Member<decltype(Get)>::Args>::Call(self, nullptr, result, vt, nullptr);
}
template <auto Set> HRESULT PutThunk(CCmdTarget* self, VARIANT* value, VARTYPE)
{
    using M = Member<decltype(Set)>;
    if constexpr (M::kArity == 0) {
        (static_cast<typename M::Class*>(self)->*Set)(); // the "not supported" forms raise
        return S_OK;
    } else {
        DISPPARAMS params{value, nullptr, 1, 0};
        return Caller<Set, typename M::Args>::Call(self, &params, nullptr, VT_EMPTY, nullptr);
    }
}
template <auto Pm>
HRESULT CallThunk(CCmdTarget* self, DISPPARAMS* params, VARIANT* result, VARTYPE vt, UINT* argErr)
{
    return Caller<Pm, typename Member<decltype(Pm)>::Args>::Call(self, params, result, vt, argErr);
}

template <class C, class T> C MemberClassOf(T C::*);
// A plain member as a property: get copies it, put stores it and then runs the notify member.
template <auto Field> HRESULT FieldGet(CCmdTarget* self, VARIANT* result, VARTYPE vt)
{
    using C = decltype(MemberClassOf(Field));
    return Store(result, vt, static_cast<C*>(self)->*Field);
}
template <auto Field, auto Notify> HRESULT FieldPut(CCmdTarget* self, VARIANT* value, VARTYPE)
{
    using C = decltype(MemberClassOf(Field));
    using T = std::remove_cvref_t<decltype(static_cast<C*>(nullptr)->*Field)>;
    In<T> in;
    if (FAILED(in.Read(value))) return DISP_E_TYPEMISMATCH;
    C* object = static_cast<C*>(self);
    object->*Field = in.Get();
    if constexpr (!std::is_same_v<decltype(Notify), std::nullptr_t>) (object->*Notify)();
    return S_OK;
}
} // namespace qxdisp

#define DECLARE_DISPATCH_MAP()                                                                               \
protected:                                                                                                   \
    static const AFX_DISPMAP* GetThisDispatchMap();                                                          \
    const AFX_DISPMAP* GetDispatchMap() const override;

#define BEGIN_DISPATCH_MAP(theClass, baseClass)                                                              \
    const AFX_DISPMAP* theClass::GetDispatchMap() const                                                      \
    {                                                                                                        \
        return GetThisDispatchMap();                                                                         \
    }                                                                                                        \
    const AFX_DISPMAP* theClass::GetThisDispatchMap()                                                        \
    {                                                                                                        \
        using TheBase = baseClass;                                                                           \
        static const AFX_DISPMAP_ENTRY _dispatchEntries[] = {

#define END_DISPATCH_MAP()                                                                                   \
    {                                                                                                        \
        nullptr, 0, VT_EMPTY, nullptr, nullptr, nullptr, 0                                                   \
    }                                                                                                        \
    }                                                                                                        \
    ;                                                                                                        \
    static const AFX_DISPMAP _dispatchMap{&TheBase::GetThisDispatchMap, _dispatchEntries};                   \
    return &_dispatchMap;                                                                                    \
    }

// A property through a getter and a setter (GetNotSupported / SetNotSupported for one-way ones).
#define DISP_PROPERTY_EX_ID(theClass, szExternalName, dispid, pfnGet, pfnSet, vtPropType)                    \
    {szExternalName,                                                                                         \
     dispid,                                                                                                 \
     vtPropType,                                                                                             \
     &qxdisp::GetThunk<&theClass::pfnGet>,                                                                   \
     &qxdisp::PutThunk<&theClass::pfnSet>,                                                                   \
     nullptr,                                                                                                \
     0},
// A property held in a member, with a member function run after each put.
#define DISP_PROPERTY_NOTIFY_ID(theClass, szExternalName, dispid, memberName, pfnAfterSet, vtPropType)       \
    {szExternalName,                                                                                         \
     dispid,                                                                                                 \
     vtPropType,                                                                                             \
     &qxdisp::FieldGet<&theClass::memberName>,                                                               \
     &qxdisp::FieldPut<&theClass::memberName, &theClass::pfnAfterSet>,                                       \
     nullptr,                                                                                                \
     0},
#define DISP_PROPERTY_ID(theClass, szExternalName, dispid, memberName, vtPropType)                           \
    {szExternalName,                                                                                         \
     dispid,                                                                                                 \
     vtPropType,                                                                                             \
     &qxdisp::FieldGet<&theClass::memberName>,                                                               \
     &qxdisp::FieldPut<&theClass::memberName, nullptr>,                                                      \
     nullptr,                                                                                                \
     0},
#define DISP_FUNCTION_ID(theClass, szExternalName, dispid, pfnMember, vtRetVal, vtsParams)                   \
    {szExternalName, dispid, vtRetVal, nullptr, nullptr, &qxdisp::CallThunk<&theClass::pfnMember>, 0},

// ---- a container's event-sink map ------------------------------------------------------------------
// What the site hands to the container's OnCmdMsg with CN_EVENT.
struct AFX_EVENT {
    DISPID m_dispid;
    DISPPARAMS* m_pDispParams;
    EXCEPINFO* m_pExcepInfo;
    UINT* m_puArgError;
    HRESULT m_hResult = S_OK;
};

struct AFX_EVENTSINKMAP_ENTRY {
    UINT nFirstId, nLastId; // the control ids the entry serves
    DISPID dispid;
    // *handled is FALSE when a handler returning BOOL declined the event.
    HRESULT (*pfn)(CCmdTarget* self, UINT id, DISPPARAMS* params, UINT* argErr, BOOL* handled);
};
struct AFX_EVENTSINKMAP {
    const AFX_EVENTSINKMAP_ENTRY* lpEntries; // ends with an entry without a handler
};

namespace qxdisp {
template <auto Pm, bool kWithId>
HRESULT EventThunk(CCmdTarget* self, UINT id, DISPPARAMS* params, UINT* argErr, BOOL* handled)
{
    using M = Member<decltype(Pm)>;
    VARIANT result;
    VariantInit(&result);
    HRESULT hr;
    if constexpr (kWithId) {
        // The range form's handler takes the control id first.
        std::vector<VARIANT> args(params ? params->rgvarg : nullptr,
                                  params ? params->rgvarg + params->cArgs : nullptr);
        VARIANT idArg;
        VariantInit(&idArg);
        idArg.vt = VT_UI4, idArg.ulVal = id;
        args.push_back(idArg);
        DISPPARAMS withId{args.data(), nullptr, static_cast<UINT>(args.size()), 0};
        hr = Caller<Pm, typename M::Args>::Call(self, &withId, &result, VT_I4, argErr);
    } else {
        hr = Caller<Pm, typename M::Args>::Call(self, params, &result, VT_I4, argErr);
    }
    *handled = SUCCEEDED(hr) && (result.vt != VT_I4 || result.lVal != 0);
    VariantClear(&result);
    return hr;
}
// The arguments a VTS_ description lists, taken from a variable argument list in their natural
// order (see COleControl::FireEvent for the C types).
QX_EXPORT std::vector<CComVariant> BuildArguments(const BYTE* pbParamInfo, va_list args);
// Finds the entry for (id, event) and runs it; FALSE when the map has none or it declined.
QX_EXPORT BOOL DispatchSinkEvent(CCmdTarget* self, const AFX_EVENTSINKMAP* map, UINT id, void* pExtra);
} // namespace qxdisp

#define DECLARE_EVENTSINK_MAP()                                                                              \
protected:                                                                                                   \
    static const AFX_EVENTSINKMAP* GetThisEventSinkMap();                                                    \
                                                                                                             \
public:                                                                                                      \
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;             \
                                                                                                             \
protected:

// The map is consulted for CN_EVENT before the base class routes the message on, so a derived
// class's entries come first and its base's still serve the rest.
#define BEGIN_EVENTSINK_MAP(theClass, baseClass)                                                             \
    BOOL theClass::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)             \
    {                                                                                                        \
        if (nCode == CN_EVENT && !pHandlerInfo &&                                                            \
            qxdisp::DispatchSinkEvent(this, GetThisEventSinkMap(), nID, pExtra))                             \
            return TRUE;                                                                                     \
        return baseClass::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);                                        \
    }                                                                                                        \
    const AFX_EVENTSINKMAP* theClass::GetThisEventSinkMap()                                                  \
    {                                                                                                        \
        static const AFX_EVENTSINKMAP_ENTRY _eventsinkEntries[] = {

#define END_EVENTSINK_MAP()                                                                                  \
    {                                                                                                        \
        0, 0, 0, nullptr                                                                                     \
    }                                                                                                        \
    }                                                                                                        \
    ;                                                                                                        \
    static const AFX_EVENTSINKMAP _eventsinkMap{_eventsinkEntries};                                          \
    return &_eventsinkMap;                                                                                   \
    }

// A handler returns void (the event is handled) or BOOL (FALSE lets the next entry have it).
#define ON_EVENT(theClass, id, dispid, pfnHandler, vtsParams)                                                \
    {static_cast<UINT>(id), static_cast<UINT>(id), dispid, &qxdisp::EventThunk<&theClass::pfnHandler, false>},
#define ON_EVENT_RANGE(theClass, idFirst, idLast, dispid, pfnHandler, vtsParams)                             \
    {static_cast<UINT>(idFirst), static_cast<UINT>(idLast), dispid,                                          \
     &qxdisp::EventThunk<&theClass::pfnHandler, true>},
