// The late-bound side of a dual interface: Invoke by dispatch id through a table of the
// interface's members. Each entry names a member function of the interface; its thunk takes the
// arguments out of DISPPARAMS by the member's own parameter types, calls the member through the
// object's virtual table and hands the out value back.
//
// Parameter types and their variants:
//   SHORT, int/LONG, double, BSTR       in values (VT_I2, VT_I4, VT_R8, VT_BSTR, converted as
//                                       automation converts them)
//   SHORT*, int*, double*, LONGLONG*,   out values (VT_I2, VT_I4, VT_R8, VT_I8, VT_BSTR)
//   BSTR*
//   U** (arrays, records handed out)    out addresses (VT_PTR)
//   U*  (containers, records, archive)  in addresses: VT_PTR, or an integer holding the address
// An out parameter is either passed by reference (VT_BYREF with its own type) or, when it is the
// last parameter and the caller leaves it out, answered in the result. A property put takes its
// value as the named DISPID_PROPERTYPUT argument.
//
// A member that fails, or raises, answers DISP_E_EXCEPTION with its error code in the EXCEPINFO.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <strings.h>
#include <tuple>
#include <type_traits>
#include <utility>

#include "platform/core/Bstr.h"
#include "platform/core/Com.h"
#include "platform/core/ComModule.h"
#include "platform/core/Dispatch.h"

#ifndef DISP_E_NONAMEDARGS
#define DISP_E_NONAMEDARGS MakeHresult(0x80020007u)
#endif
#ifndef DISP_E_PARAMNOTOPTIONAL
#define DISP_E_PARAMNOTOPTIONAL MakeHresult(0x8002000Fu)
#endif

template <class I> struct TDispatchMember {
    DISPID Id;
    LPCSTR Name;
    WORD Kind; // DISPATCH_METHOD, DISPATCH_PROPERTYGET or DISPATCH_PROPERTYPUT
    // The failing parameter's index goes to *bad when an argument does not convert.
    HRESULT (*Call)(I* object, VARIANT** args, VARIANT* result, size_t* bad);
    size_t ParamCount;
    bool LastIsOut;
};

namespace dispatch_detail {

template <class T> struct ValueType;
template <> struct ValueType<SHORT> {
    static constexpr VARTYPE vt = VT_I2;
    static SHORT& Field(VARIANT& v) { return v.iVal; }
};
template <> struct ValueType<int> {
    static constexpr VARTYPE vt = VT_I4;
    static int& Field(VARIANT& v) { return v.lVal; }
};
template <> struct ValueType<double> {
    static constexpr VARTYPE vt = VT_R8;
    static double& Field(VARIANT& v) { return v.dblVal; }
};
template <> struct ValueType<LONGLONG> {
    static constexpr VARTYPE vt = VT_I8;
    static LONGLONG& Field(VARIANT& v) { return v.llVal; }
};

template <class T>
constexpr bool kIsValue = std::is_same_v<T, SHORT> || std::is_same_v<T, int> || std::is_same_v<T, double> ||
                          std::is_same_v<T, LONGLONG>;

// An in value. The variant it came from outlives the call.
template <class T> struct Param {
    static_assert(kIsValue<T>, "no variant form for this parameter type");
    static constexpr bool kOut = false;
    T value{};
    HRESULT Read(VARIANT* v)
    {
        CComVariant converted;
        const HRESULT hr = VariantChangeType(&converted, v, 0, ValueType<T>::vt);
        if (FAILED(hr)) return hr;
        value = ValueType<T>::Field(converted);
        return S_OK;
    }
    T Get() { return value; }
    void Write(VARIANT*) {}
};

template <> struct Param<BSTR> {
    static constexpr bool kOut = false;
    CComVariant converted;
    BSTR value = nullptr;
    HRESULT Read(VARIANT* v)
    {
        if (v->vt == VT_BSTR) return value = v->bstrVal, S_OK;
        if (v->vt == (VT_BYREF | VT_BSTR)) return v->pbstrVal ? (value = *v->pbstrVal, S_OK) : E_POINTER;
        const HRESULT hr = VariantChangeType(&converted, v, 0, VT_BSTR);
        if (SUCCEEDED(hr)) value = converted.bstrVal;
        return hr;
    }
    BSTR Get() { return value; }
    void Write(VARIANT*) {}
};

// Out values and out addresses: the member writes into a local, which goes to the caller's
// variable or into the result after the call.
template <class T> struct OutBase {
    static constexpr bool kOut = true;
    T value{};
    VARIANT* target = nullptr; // null: the result
    T* Get() { return &value; }
};

template <class T>
requires(kIsValue<T>) struct Param<T*> : OutBase<T> {
    HRESULT Read(VARIANT* v)
    {
        this->target = v;
        if (v && (v->vt != (VT_BYREF | ValueType<T>::vt) || !v->byref)) return DISP_E_TYPEMISMATCH;
        if (v) this->value = *static_cast<T*>(v->byref);
        return S_OK;
    }
    void Write(VARIANT* result)
    {
        if (this->target) {
            *static_cast<T*>(this->target->byref) = this->value;
        } else if (result) {
            VariantClear(result);
            result->vt = ValueType<T>::vt;
            ValueType<T>::Field(*result) = this->value;
        }
    }
};

template <> struct Param<BSTR*> : OutBase<BSTR> {
    ~Param() { SysFreeString(value); }
    HRESULT Read(VARIANT* v)
    {
        target = v;
        return v && (v->vt != (VT_BYREF | VT_BSTR) || !v->byref) ? DISP_E_TYPEMISMATCH : S_OK;
    }
    void Write(VARIANT* result)
    {
        if (target) {
            SysFreeString(*target->pbstrVal);
            *target->pbstrVal = std::exchange(value, nullptr);
        } else if (result) {
            VariantClear(result);
            result->vt = VT_BSTR;
            result->bstrVal = std::exchange(value, nullptr);
        }
    }
};

// An address handed out (U**): VT_PTR in the result, or into a VT_BYREF|VT_PTR variable.
template <class U> struct Param<U**> : OutBase<U*> {
    HRESULT Read(VARIANT* v)
    {
        this->target = v;
        return v && (v->vt != (VT_BYREF | VT_PTR) || !v->byref) ? DISP_E_TYPEMISMATCH : S_OK;
    }
    void Write(VARIANT* result)
    {
        void* address = const_cast<void*>(static_cast<const void*>(this->value));
        if (this->target) {
            *static_cast<void**>(this->target->byref) = address;
        } else if (result) {
            VariantClear(result);
            result->vt = VT_PTR;
            result->byref = address;
        }
    }
};

// An address handed in (a record, a container, the archive, a window).
template <class U>
requires(std::is_class_v<U>) struct Param<U*> {
    static constexpr bool kOut = false;
    U* value = nullptr;
    HRESULT Read(VARIANT* v)
    {
        if (v->vt == VT_PTR) return value = static_cast<U*>(v->byref), S_OK;
        CComVariant converted;
        const HRESULT hr = VariantChangeType(&converted, v, 0, VT_INT_PTR);
        if (FAILED(hr)) return hr;
        value = reinterpret_cast<U*>(converted.intptrVal);
        return S_OK;
    }
    U* Get() { return value; }
    void Write(VARIANT*) {}
};

template <class M> struct MemberTraits;
template <class C, class... A> struct MemberTraits<HRESULT (C::*)(A...)> {
    using Params = std::tuple<Param<std::remove_cv_t<A>>...>;
    static constexpr size_t kCount = sizeof...(A);
    static constexpr bool kLastIsOut = (false, ..., Param<std::remove_cv_t<A>>::kOut);
};

template <auto Member, class I, size_t... N>
HRESULT CallWith(I* object, VARIANT** args, VARIANT* result, size_t* bad, std::index_sequence<N...>)
{
    typename MemberTraits<decltype(Member)>::Params params;
    (void)args, (void)result; // members without parameters
    HRESULT hr = S_OK;
    (void)((SUCCEEDED(hr = std::get<N>(params).Read(args[N])) || ((*bad = N), false)) && ...);
    if (FAILED(hr)) return hr == DISP_E_OVERFLOW ? hr : DISP_E_TYPEMISMATCH;
    *bad = SIZE_MAX;
    hr = (object->*Member)(std::get<N>(params).Get()...);
    if (SUCCEEDED(hr)) (std::get<N>(params).Write(result), ...);
    return hr;
}

template <auto Member, class I> HRESULT Thunk(I* object, VARIANT** args, VARIANT* result, size_t* bad)
{
    using Traits = MemberTraits<decltype(Member)>;
    return CallWith<Member>(object, args, result, bad, std::make_index_sequence<Traits::kCount>{});
}

template <class M> struct MemberClass;
template <class C, class... A> struct MemberClass<HRESULT (C::*)(A...)> {
    using Type = C;
};

} // namespace dispatch_detail

// One table entry of the member function Member of interface I.
template <auto Member>
constexpr TDispatchMember<typename dispatch_detail::MemberClass<decltype(Member)>::Type>
DispatchEntry(DISPID id, LPCSTR name, WORD kind)
{
    using Traits = dispatch_detail::MemberTraits<decltype(Member)>;
    using I = typename dispatch_detail::MemberClass<decltype(Member)>::Type;
    return {id, name, kind, &dispatch_detail::Thunk<Member, I>, Traits::kCount, Traits::kLastIsOut};
}

// GetIDsOfNames over the table: names compare without regard to case.
template <class I>
HRESULT DispatchIdsOfNames(std::span<const TDispatchMember<I>> table, LPOLESTR* names, UINT count,
                           DISPID* ids)
{
    if (!names || !ids) return E_POINTER;
    HRESULT hr = S_OK;
    for (UINT i = 0; i < count; ++i) {
        ids[i] = DISPID_UNKNOWN;
        for (const TDispatchMember<I>& entry : table)
            if (names[i] && strcasecmp(names[i], entry.Name) == 0) {
                ids[i] = entry.Id;
                break;
            }
        if (ids[i] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}

// Invoke over the table.
template <class I>
HRESULT DispatchInvokeTable(std::span<const TDispatchMember<I>> table, I* object, DISPID id, WORD flags,
                            DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception, UINT* argError)
{
    if (!params) return E_POINTER;
    const bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
    const TDispatchMember<I>* member = nullptr;
    for (const TDispatchMember<I>& entry : table) {
        if (entry.Id != id) continue;
        const bool fits = put ? entry.Kind == DISPATCH_PROPERTYPUT : (entry.Kind & flags) != 0;
        if (fits) {
            member = &entry;
            break;
        }
    }
    if (!member) return DISP_E_MEMBERNOTFOUND;
    if (params->cArgs > 0 && !params->rgvarg) return E_POINTER;

    // The arguments in the member's order: positional ones arrive last first; a put's value is the
    // named argument.
    const UINT named = params->cNamedArgs;
    if (put) {
        if (named != 1 || !params->rgdispidNamedArgs || params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)
            return DISP_E_PARAMNOTOPTIONAL;
    } else if (named != 0) {
        return DISP_E_NONAMEDARGS;
    }
    if (params->cArgs < named) return DISP_E_BADPARAMCOUNT;
    const UINT positional = params->cArgs - named;
    const size_t wanted = member->ParamCount;
    const size_t given = params->cArgs;
    if (given != wanted && !(member->LastIsOut && !put && given + 1 == wanted)) return DISP_E_BADPARAMCOUNT;
    VARIANT* args[16] = {};
    if (wanted > sizeof args / sizeof *args) return DISP_E_BADPARAMCOUNT;
    for (UINT i = 0; i < positional; ++i)
        args[i] = &params->rgvarg[params->cArgs - 1 - i];
    if (put) args[wanted - 1] = &params->rgvarg[0];

    HRESULT hr;
    size_t bad = SIZE_MAX;
    try {
        hr = member->Call(object, args, result, &bad);
    } catch (const com_error& e) {
        hr = e.Error();
    } catch (...) {
        hr = E_FAIL;
    }
    if (bad != SIZE_MAX) {
        // The argument's index as the caller passed it (last first, a put's value at 0).
        if (argError) *argError = put && bad == wanted - 1 ? 0 : static_cast<UINT>(params->cArgs - 1 - bad);
        return hr;
    }
    if (FAILED(hr)) {
        if (exception) {
            *exception = EXCEPINFO{};
            exception->scode = hr;
        }
        return DISP_E_EXCEPTION;
    }
    return hr;
}

// An object whose first interface I answers names and calls through its member table; the table
// outlives every object (a constant of the class's source).
template <class I, class... More> class CComTableDispatchObject : public CComNoTypeInfoObject<I, More...> {
public:
    template <size_t N>
    explicit CComTableDispatchObject(const TDispatchMember<I> (&table)[N]) : m_DispatchTable(table, N)
    {}

    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override
    {
        return DispatchIdsOfNames(m_DispatchTable, names, count, ids);
    }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                        EXCEPINFO* exception, UINT* argError) override
    {
        return DispatchInvokeTable(m_DispatchTable, static_cast<I*>(this), id, flags, params, result,
                                   exception, argError);
    }

private:
    std::span<const TDispatchMember<I>> m_DispatchTable;
};
