/*
 * Answers COM type-information queries from two sources: static library descriptions registered at
 * run time, and method tables handed to CreateDispTypeInfo. Registered descriptions sit in a list
 * guarded by g_Lock; thin reference-counted objects wrap a library or one of its types and build
 * attribute, function and variable records on request. A type that refers to another carries a
 * number for its GUID, and GetRefTypeInfo turns that number back into a description by searching
 * the registry. Objects made from method tables can also call: Invoke converts the arguments and
 * calls the object's vtable slot through libffi. Records go back to the release method that pairs
 * with the getter, on the same kind of object.
 */
#include "platform/core/TypeInfo.h"

#include <ffi.h>
#include <strings.h>

#include <atomic>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/Com.h"

namespace {

// ---- the registry of descriptions ----------------------------------------------------------------

std::mutex g_Lock;

// Built at the first call, so a library can be registered while other statics are still being
// initialised. Callers hold g_Lock for as long as they use the returned reference.
std::vector<const QxTypeLibDescription*>& Libraries()
{
    static std::vector<const QxTypeLibDescription*> libraries;
    return libraries;
}

// Referenced types are named by GUID; a type description hands out the GUID's index + 1.
std::vector<GUID>& References()
{
    static std::vector<GUID> references;
    return references;
}

// Finds or adds the GUID. The list only grows, so a number stays valid for the life of the
// process: the first GUID gets 1, the next 2, and asking for the first again gives 1. The mutex is
// not recursive, so this must not be called with g_Lock held.
HREFTYPE HrefOf(REFGUID guid)
{
    std::lock_guard lock(g_Lock);
    std::vector<GUID>& refs = References();
    for (size_t i = 0; i < refs.size(); ++i)
        if (refs[i] == guid) return static_cast<HREFTYPE>(i + 1);
    refs.push_back(guid);
    return static_cast<HREFTYPE>(refs.size());
}

bool GuidOfHref(HREFTYPE href, GUID& guid)
{
    std::lock_guard lock(g_Lock);
    const std::vector<GUID>& refs = References();
    // 0 is never handed out, so a zeroed hreftype is refused here; it would otherwise index before
    // the start of the list.
    if (href == 0 || href > refs.size()) return false;
    guid = refs[href - 1];
    return true;
}

// The library that describes the type, and its description.
bool FindType(REFGUID guid, const QxTypeLibDescription*& library, const QxTypeDescription*& type)
{
    // Libraries are searched in registration order and the first match wins. The lock covers the
    // search alone: the pointers given back are used after it is released, so a description must
    // outlive its registration.
    std::lock_guard lock(g_Lock);
    for (const QxTypeLibDescription* lib : Libraries())
        for (int i = 0; i < lib->typeCount; ++i)
            if (lib->types[i]->guid == guid) {
                library = lib;
                type = lib->types[i];
                return true;
            }
    return false;
}

// Null is replaced before the allocation, so a parameter without a name still takes its place in
// the array that GetNames fills. The strings become the caller's to free.
BSTR AllocName(const char* name)
{
    return SysAllocString(name ? name : "");
}

// The count starts at 0, not 1: a new object has no owner until HandOut takes the first reference.
// An AddRef and Release pair before that would bring the count back to 0 and delete the object.
template <class I> class CRefCounted : public I {
public:
    CRefCounted() = default;
    virtual ~CRefCounted() = default;
    CRefCounted(const CRefCounted&) = delete;
    CRefCounted& operator=(const CRefCounted&) = delete;

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override
    {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (iid != IID_IUnknown && iid != QxIidOf<I>()) return E_NOINTERFACE;
        *out = static_cast<I*>(this);
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override
    {
        // The decision to delete uses the value this decrement returned. Reading m_refs a second
        // time could let two threads both see 0.
        const ULONG left = --m_refs;
        if (left == 0) delete this;
        return left;
    }

private:
    std::atomic<ULONG> m_refs{0};
};

// Callers test their own out pointer before they create the object, because a null out here
// returns without freeing it.
template <class I> HRESULT HandOut(I* object, I** out)
{
    if (!out) return E_POINTER;
    object->AddRef();
    *out = object;
    return S_OK;
}

// ---- type descriptions as records ---------------------------------------------------------------

// A record that owns the type descriptions its members point to. The record comes first, so the
// caller's pointer to it is the holder's.
template <class Record> struct Holder {
    Record record{};
    // A deque keeps its elements in place when it grows at the end. Fill holds a reference to one
    // element while its recursion appends more, and lptdesc points at them; a vector would move
    // them and leave both dangling.
    std::deque<TYPEDESC> types;
    std::vector<ELEMDESC> params;

    // Copies a type specification, following inner specifications recursively. A pointer to a
    // user-defined type gives out.vt = VT_PTR with lptdesc at types[0], and types[0] gets
    // VT_USERDEFINED with the number from HrefOf. HrefOf locks g_Lock, so the caller must not hold
    // it.
    void Fill(TYPEDESC& out, const QxTypeSpec& spec)
    {
        out.vt = spec.vt;
        out.lptdesc = nullptr;
        if ((spec.vt == VT_PTR || spec.vt == VT_SAFEARRAY) && spec.inner) {
            types.emplace_back();
            TYPEDESC& inner = types.back();
            Fill(inner, *spec.inner);
            out.lptdesc = &inner;
        } else if (spec.vt == VT_USERDEFINED && spec.reference) {
            out.hreftype = HrefOf(*spec.reference);
        }
    }
};

struct StandardFunction {
    const char* name;
    MEMBERID memid;
};
// The first seven functions of a dual interface.
constexpr StandardFunction kDispatchFunctions[] = {
    {"QueryInterface", 0x60000000},   {"AddRef", 0x60000001},      {"Release", 0x60000002},
    {"GetTypeInfoCount", 0x60010000}, {"GetTypeInfo", 0x60010001}, {"GetIDsOfNames", 0x60010002},
    {"Invoke", 0x60010003},
};
// Must equal the length of kDispatchFunctions, since GetFuncDesc indexes the table with every
// number below it.
constexpr UINT kDispatchFunctionCount = 7;

class CDescribedTypeLib;

// Describes one registered type. It owns nothing but its count: the records are computed from the
// static description at each call, so two objects for the same type are interchangeable.
class CDescribedTypeInfo : public CRefCounted<ITypeInfo> {
public:
    CDescribedTypeInfo(const QxTypeLibDescription* library, const QxTypeDescription* type)
        : m_library(library), m_type(type)
    {}

    // The offset between a function's index and its place in m_type->funcs. For a dual type with 5
    // functions of its own, cFuncs is 12, indexes 0 to 6 come from the standard table and index 7
    // is funcs[0]. For other types the offset is 0.
    UINT StandardCount() const { return (m_type->flags & TYPEFLAG_FDUAL) ? kDispatchFunctionCount : 0; }

    STDMETHODIMP GetTypeAttr(TYPEATTR** attr) override
    {
        if (!attr) return E_POINTER;
        auto* holder = new Holder<TYPEATTR>;
        TYPEATTR& a = holder->record;
        a.guid = m_type->guid;
        a.lcid = m_library->lcid;
        a.memidConstructor = DISPID_UNKNOWN;
        a.memidDestructor = DISPID_UNKNOWN;
        a.typekind = m_type->kind;
        a.cFuncs = static_cast<WORD>(StandardCount() + static_cast<UINT>(m_type->funcCount));
        a.cVars = static_cast<WORD>(m_type->varCount);
        // The table size follows from the function count, standard ones included: 12 functions
        // with 8-byte pointers give 96.
        a.cbSizeVft = static_cast<WORD>(a.cFuncs * sizeof(void*));
        a.cbAlignment = alignof(void*);
        a.wTypeFlags = m_type->flags;
        a.wMajorVerNum = m_library->major;
        a.wMinorVerNum = m_library->minor;
        // The alias target may need nested TYPEDESCs; they live in the holder and so last until
        // ReleaseTypeAttr.
        if (m_type->kind == TKIND_ALIAS) holder->Fill(a.tdescAlias, m_type->alias);
        *attr = &holder->record;
        return S_OK;
    }
    STDMETHODIMP_(void) ReleaseTypeAttr(TYPEATTR* attr) override
    {
        // The cast only holds for a pointer that GetTypeAttr returned, because the delete must
        // free the whole Holder and not just the record. Null is harmless.
        delete reinterpret_cast<Holder<TYPEATTR>*>(attr);
    }

    STDMETHODIMP GetFuncDesc(UINT index, FUNCDESC** desc) override
    {
        if (!desc) return E_POINTER;
        *desc = nullptr;
        const UINT standard = StandardCount();
        // Own functions follow the standard ones, so the limit is the sum of both; desc is already
        // null on this path.
        if (index >= standard + static_cast<UINT>(m_type->funcCount)) return TYPE_E_ELEMENTNOTFOUND;
        auto* holder = new Holder<FUNCDESC>;
        FUNCDESC& f = holder->record;
        f.callconv = CC_STDCALL;
        // The offset assumes the functions are listed in vtable order without gaps: index 9 gives
        // 72 with 8-byte pointers.
        f.oVft = static_cast<SHORT>(index * sizeof(void*));
        f.funckind = m_type->kind == TKIND_DISPATCH ? FUNC_DISPATCH : FUNC_PUREVIRTUAL;
        // Standard entries report no parameters: cParams and the parameter pointer keep the zeros
        // of record{}.
        if (index < standard) {
            f.memid = kDispatchFunctions[index].memid;
            f.invkind = INVOKE_FUNC;
            f.elemdescFunc.tdesc.vt = VT_HRESULT;
        } else {
            const QxFuncDescription& d = m_type->funcs[index - standard];
            f.memid = d.memid;
            f.invkind = d.invkind;
            f.cParams = static_cast<SHORT>(d.paramCount);
            holder->Fill(f.elemdescFunc.tdesc, d.result);
            // Sized once before filling, so the elements do not move and the data() pointer stored
            // below stays valid until the holder is deleted.
            holder->params.resize(static_cast<size_t>(d.paramCount));
            for (int i = 0; i < d.paramCount; ++i)
                holder->Fill(holder->params[static_cast<size_t>(i)].tdesc, d.params[i].type);
            f.lprgelemdescParam = holder->params.empty() ? nullptr : holder->params.data();
        }
        *desc = &holder->record;
        return S_OK;
    }
    STDMETHODIMP_(void) ReleaseFuncDesc(FUNCDESC* desc) override
    {
        delete reinterpret_cast<Holder<FUNCDESC>*>(desc);
    }

    STDMETHODIMP GetVarDesc(UINT index, VARDESC** desc) override
    {
        if (!desc) return E_POINTER;
        *desc = nullptr;
        if (index >= static_cast<UINT>(m_type->varCount)) return TYPE_E_ELEMENTNOTFOUND;
        auto* holder = new Holder<VARDESC>;
        const QxVarDescription& d = m_type->vars[index];
        holder->record.memid = d.memid;
        holder->record.varkind = m_type->kind == TKIND_DISPATCH ? VAR_DISPATCH : VAR_PERINSTANCE;
        holder->Fill(holder->record.elemdescVar.tdesc, d.type);
        *desc = &holder->record;
        return S_OK;
    }
    STDMETHODIMP_(void) ReleaseVarDesc(VARDESC* desc) override
    {
        delete reinterpret_cast<Holder<VARDESC>*>(desc);
    }

    // Looks through the standard functions, then the type's functions, then its variables, and
    // answers from the first with this memid. A function gives its own name followed by its
    // parameters' names, cut off at maxNames: with 3 parameters and maxNames 2, the result is the
    // function and its first parameter, and count is 2.
    STDMETHODIMP GetNames(MEMBERID memid, BSTR* names, UINT maxNames, UINT* count) override
    {
        if (!names || !count) return E_POINTER;
        *count = 0;
        for (const StandardFunction& s : kDispatchFunctions)
            if (StandardCount() && s.memid == memid) {
                // With maxNames 0 the call still succeeds and count stays 0, which tells the
                // caller that the memid exists.
                if (maxNames) names[(*count)++] = AllocName(s.name);
                return S_OK;
            }
        for (int i = 0; i < m_type->funcCount; ++i) {
            const QxFuncDescription& f = m_type->funcs[i];
            if (f.memid != memid) continue;
            if (*count < maxNames) names[(*count)++] = AllocName(f.name);
            for (int p = 0; p < f.paramCount && *count < maxNames; ++p)
                names[(*count)++] = AllocName(f.params[p].name);
            return S_OK;
        }
        for (int i = 0; i < m_type->varCount; ++i)
            if (m_type->vars[i].memid == memid) {
                if (maxNames) names[(*count)++] = AllocName(m_type->vars[i].name);
                return S_OK;
            }
        return TYPE_E_ELEMENTNOTFOUND;
    }

    STDMETHODIMP GetRefTypeInfo(HREFTYPE href, ITypeInfo** out) override
    {
        if (!out) return E_POINTER;
        *out = nullptr;
        GUID guid{};
        const QxTypeLibDescription* library = nullptr;
        const QxTypeDescription* type = nullptr;
        // The GUID is copied out under one lock and the type looked up under another, never
        // nested. The search spans all registered libraries at the time of the call, so a
        // reference into a library that is not registered gives TYPE_E_ELEMENTNOTFOUND.
        if (!GuidOfHref(href, guid) || !FindType(guid, library, type)) return TYPE_E_ELEMENTNOTFOUND;
        return HandOut<ITypeInfo>(new CDescribedTypeInfo(library, type), out);
    }

    STDMETHODIMP GetContainingTypeLib(ITypeLib** lib, UINT* index) override;

    // names[0] is the function and the rest are parameters of it, compared without regard to case.
    // A parameter's id is its zero-based position: "Move" and "y" on Move(x, y) give the
    // function's memid and 1.
    STDMETHODIMP GetIDsOfNames(LPOLESTR* names, UINT count, MEMBERID* ids) override
    {
        if (!names || !ids) return E_POINTER;
        if (count == 0) return S_OK;
        for (UINT i = 0; i < count; ++i)
            ids[i] = DISPID_UNKNOWN;
        for (int i = 0; i < m_type->funcCount; ++i) {
            const QxFuncDescription& f = m_type->funcs[i];
            if (!names[0] || strcasecmp(names[0], f.name) != 0) continue;
            ids[0] = f.memid;
            HRESULT hr = S_OK;
            for (UINT n = 1; n < count; ++n) {
                for (int p = 0; p < f.paramCount; ++p)
                    if (names[n] && strcasecmp(names[n], f.params[p].name) == 0) ids[n] = p;
                // An unknown parameter name does not end the loop: the others are still resolved,
                // the unknown one keeps DISPID_UNKNOWN, and the call as a whole reports
                // DISP_E_UNKNOWNNAME.
                if (ids[n] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
            }
            return hr;
        }
        return DISP_E_UNKNOWNNAME;
    }

    // A description knows no object layout to call.
    STDMETHODIMP Invoke(PVOID, MEMBERID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }

private:
    // Both pointers are borrowed from the registered description, which must stay alive and
    // unchanged while any object made from it exists, even after the library is unregistered.
    const QxTypeLibDescription* m_library;
    const QxTypeDescription* m_type;
};

// Wraps a registered library. Each request builds a fresh CDescribedTypeInfo, so callers should
// not compare type info pointers to tell whether two types are the same.
class CDescribedTypeLib : public CRefCounted<ITypeLib> {
public:
    explicit CDescribedTypeLib(const QxTypeLibDescription* library) : m_library(library) {}

    STDMETHODIMP_(UINT) GetTypeInfoCount() override { return static_cast<UINT>(m_library->typeCount); }
    STDMETHODIMP GetTypeInfo(UINT index, ITypeInfo** out) override
    {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (index >= static_cast<UINT>(m_library->typeCount)) return TYPE_E_ELEMENTNOTFOUND;
        return HandOut<ITypeInfo>(new CDescribedTypeInfo(m_library, m_library->types[index]), out);
    }
    STDMETHODIMP GetTypeInfoOfGuid(REFGUID guid, ITypeInfo** out) override
    {
        if (!out) return E_POINTER;
        *out = nullptr;
        // Only this library is searched, unlike FindType, which goes through all of them.
        for (int i = 0; i < m_library->typeCount; ++i)
            if (m_library->types[i]->guid == guid)
                return HandOut<ITypeInfo>(new CDescribedTypeInfo(m_library, m_library->types[i]), out);
        return TYPE_E_ELEMENTNOTFOUND;
    }
    STDMETHODIMP GetLibAttr(TLIBATTR** attr) override
    {
        if (!attr) return E_POINTER;
        // A library attribute has no nested type records, so it needs no Holder and its release is
        // a plain delete.
        auto* a = new TLIBATTR{};
        a->guid = m_library->libid;
        a->lcid = m_library->lcid;
        a->syskind = SYS_WIN64;
        a->wMajorVerNum = m_library->major;
        a->wMinorVerNum = m_library->minor;
        *attr = a;
        return S_OK;
    }
    STDMETHODIMP_(void) ReleaseTLibAttr(TLIBATTR* attr) override { delete attr; }

private:
    const QxTypeLibDescription* m_library;
};

// Defined after CDescribedTypeLib because it creates one. The index is optional and is found by
// comparing description pointers, which works because m_type was itself taken from the library's
// types array.
STDMETHODIMP CDescribedTypeInfo::GetContainingTypeLib(ITypeLib** lib, UINT* index)
{
    if (!lib) return E_POINTER;
    if (index) {
        *index = 0;
        for (int i = 0; i < m_library->typeCount; ++i)
            if (m_library->types[i] == m_type) *index = static_cast<UINT>(i);
    }
    return HandOut<ITypeLib>(new CDescribedTypeLib(m_library), lib);
}

// ---- the dispatch type information -------------------------------------------------------------

struct Method {
    std::string name;
    // paramNames and paramTypes run in parallel, one entry per parameter in declaration order.
    std::vector<std::string> paramNames;
    std::vector<VARTYPE> paramTypes;
    DISPID dispid;
    // Position in the object's vtable, counted in entries, not bytes; GetFuncDesc multiplies it by
    // the pointer size.
    UINT slot;
    // DISPATCH_ bits saying which kinds of call this entry answers; Find matches them against the
    // flags of the call.
    WORD flags;
    VARTYPE vtReturn;
};

// The libffi type of a value passed or returned as vt; null for a type that cannot be.
ffi_type* FfiTypeOf(VARTYPE vt)
{
    // Tested before the switch because the combined value matches no case: VT_I4 | VT_BYREF
    // travels as a pointer, while plain VT_I4 travels as a 32-bit integer.
    if (vt & (VT_BYREF | VT_ARRAY)) return &ffi_type_pointer;
    switch (vt) {
    case VT_I1: return &ffi_type_sint8;
    case VT_UI1: return &ffi_type_uint8;
    case VT_I2:
    case VT_BOOL: return &ffi_type_sint16;
    case VT_UI2: return &ffi_type_uint16;
    case VT_I4:
    case VT_INT:
    case VT_ERROR:
    case VT_HRESULT: return &ffi_type_sint32;
    case VT_UI4:
    case VT_UINT: return &ffi_type_uint32;
    case VT_I8:
    case VT_CY: return &ffi_type_sint64;
    case VT_UI8: return &ffi_type_uint64;
    case VT_R4: return &ffi_type_float;
    case VT_R8:
    case VT_DATE: return &ffi_type_double;
    case VT_BSTR:
    case VT_DISPATCH:
    case VT_UNKNOWN:
    case VT_PTR:
    case VT_INT_PTR:
    case VT_UINT_PTR: return &ffi_type_pointer;
    // VT_VARIANT by value ends up here, and so do VT_EMPTY and VT_VOID, which Invoke handles
    // itself for return types before asking.
    default: return nullptr;
    }
}

// The argument's value as the slot takes it: BYREF and array forms need their exact type, the
// others are converted; owned is set when out holds a converted copy of its own.
HRESULT PrepareArgument(const VARIANT& in, VARTYPE vt, VARIANT& out, char& owned)
{
    VariantInit(&out);
    owned = 0;
    if (vt & (VT_BYREF | VT_ARRAY)) {
        if (in.vt != vt) return DISP_E_TYPEMISMATCH;
        // A plain copy of the structure that still refers to the caller's data, so owned stays 0
        // and it must not be cleared.
        out = in;
        return S_OK;
    }
    const VARIANT* source = &in;
    // One level of indirection is removed first: a VARIANT that points to a VT_I4 one then fits a
    // VT_I4 parameter without conversion.
    if (in.vt == (VT_VARIANT | VT_BYREF) && in.pvarVal) source = in.pvarVal;
    if (source->vt == vt) {
        out = *source;
        return S_OK;
    }
    // VT_HRESULT and VT_PTR describe parameters and are not types a VARIANT converts to, so a type
    // that libffi passes in the same way stands in: 32-bit VT_ERROR and pointer-sized VT_INT_PTR.
    const VARTYPE convertTo = vt == VT_HRESULT ? static_cast<VARTYPE>(VT_ERROR)
                              : vt == VT_PTR   ? static_cast<VARTYPE>(VT_INT_PTR)
                                               : vt;
    const HRESULT hr = VariantChangeType(&out, source, 0, convertTo);
    // Every conversion failure becomes a type mismatch, and owned is still 0, so there is nothing
    // to clear. On success, the string "12" for a VT_I4 parameter leaves the number 12 in out.
    if (FAILED(hr)) return DISP_E_TYPEMISMATCH;
    owned = 1;
    return S_OK;
}

// Turns the slot's return value into a VARIANT. libffi widens small integer results to a full
// ffi_arg, so these are read from raw and narrowed; floating-point and 8-byte values are copied
// from the start of the buffer. Returned strings and interface pointers are copied bit by bit,
// without a new reference, so whatever the slot gave away now belongs to result.
void StoreResult(VARTYPE vt, const ffi_arg& raw, const void* rawValue, VARIANT* result)
{
    if (!result || vt == VT_EMPTY || vt == VT_VOID) return;
    // Overwrites result without clearing it, so a value it held before the call is not freed.
    VariantInit(result);
    // A returned HRESULT is delivered as an ordinary number: S_FALSE arrives as VT_I4 with the
    // value 1.
    result->vt = vt == VT_HRESULT ? static_cast<VARTYPE>(VT_I4) : vt;
    switch (FfiTypeOf(vt) ? FfiTypeOf(vt)->size : 0) {
    case 1: result->bVal = static_cast<BYTE>(raw); break;
    case 2: result->iVal = static_cast<SHORT>(raw); break;
    case 4:
        if (vt == VT_R4)
            std::memcpy(&result->fltVal, rawValue, sizeof(float));
        else
            result->lVal = static_cast<LONG>(raw);
        break;
    case 8:
        if (vt == VT_R8 || vt == VT_DATE)
            std::memcpy(&result->dblVal, rawValue, sizeof(double));
        else
            std::memcpy(&result->llVal, rawValue, sizeof(LONGLONG));
        break;
    default: result->vt = VT_EMPTY; break;
    }
}

// Type info over a caller's method table, and the kind whose Invoke really calls. The methods are
// fixed at construction, so lookups need no lock and pointers to them stay valid as long as the
// object.
class CDispTypeInfo : public CRefCounted<ITypeInfo> {
public:
    CDispTypeInfo(std::vector<Method> methods, LCID lcid) : m_methods(std::move(methods)), m_lcid(lcid) {}

    // Reported as the type's GUID by every object of this class, so it does not tell which
    // interface is described.
    static constexpr GUID kMarker = QX_GUID("{6C8F1E2A-0B57-4D93-9A61-3E4F7C2D8B15}");

    STDMETHODIMP GetTypeAttr(TYPEATTR** attr) override
    {
        if (!attr) return E_POINTER;
        auto* holder = new Holder<TYPEATTR>;
        holder->record.guid = kMarker;
        holder->record.lcid = m_lcid;
        holder->record.typekind = TKIND_INTERFACE;
        holder->record.cFuncs = static_cast<WORD>(m_methods.size());
        holder->record.memidConstructor = DISPID_UNKNOWN;
        holder->record.memidDestructor = DISPID_UNKNOWN;
        *attr = &holder->record;
        return S_OK;
    }
    STDMETHODIMP_(void) ReleaseTypeAttr(TYPEATTR* attr) override
    {
        delete reinterpret_cast<Holder<TYPEATTR>*>(attr);
    }
    STDMETHODIMP GetFuncDesc(UINT index, FUNCDESC** desc) override
    {
        if (!desc) return E_POINTER;
        *desc = nullptr;
        if (index >= m_methods.size()) return TYPE_E_ELEMENTNOTFOUND;
        const Method& m = m_methods[index];
        auto* holder = new Holder<FUNCDESC>;
        FUNCDESC& f = holder->record;
        f.memid = m.dispid;
        f.funckind = FUNC_VIRTUAL;
        // The DISPATCH_ bits and INVOKEKIND share their values, so the flags go over unchanged; an
        // entry that is both method and property get gives 3.
        f.invkind = static_cast<INVOKEKIND>(m.flags);
        f.callconv = CC_STDCALL;
        f.cParams = static_cast<SHORT>(m.paramTypes.size());
        f.oVft = static_cast<SHORT>(m.slot * sizeof(void*));
        f.elemdescFunc.tdesc.vt = m.vtReturn;
        holder->params.resize(m.paramTypes.size());
        for (size_t i = 0; i < m.paramTypes.size(); ++i)
            holder->params[i].tdesc.vt = m.paramTypes[i];
        f.lprgelemdescParam = holder->params.empty() ? nullptr : holder->params.data();
        *desc = &holder->record;
        return S_OK;
    }
    STDMETHODIMP_(void) ReleaseFuncDesc(FUNCDESC* desc) override
    {
        delete reinterpret_cast<Holder<FUNCDESC>*>(desc);
    }
    STDMETHODIMP GetVarDesc(UINT, VARDESC** desc) override
    {
        if (desc) *desc = nullptr;
        return TYPE_E_ELEMENTNOTFOUND;
    }
    STDMETHODIMP_(void) ReleaseVarDesc(VARDESC*) override {}
    STDMETHODIMP GetNames(MEMBERID memid, BSTR* names, UINT maxNames, UINT* count) override
    {
        if (!names || !count) return E_POINTER;
        *count = 0;
        // A property's get and put entries can share one dispid; the entry listed first supplies
        // the names.
        for (const Method& m : m_methods) {
            if (m.dispid != memid) continue;
            if (*count < maxNames) names[(*count)++] = AllocName(m.name.c_str());
            for (size_t p = 0; p < m.paramNames.size() && *count < maxNames; ++p)
                names[(*count)++] = AllocName(m.paramNames[p].c_str());
            return S_OK;
        }
        return TYPE_E_ELEMENTNOTFOUND;
    }
    STDMETHODIMP GetRefTypeInfo(HREFTYPE, ITypeInfo** out) override
    {
        if (out) *out = nullptr;
        return TYPE_E_ELEMENTNOTFOUND;
    }
    STDMETHODIMP GetContainingTypeLib(ITypeLib** lib, UINT*) override
    {
        if (lib) *lib = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetIDsOfNames(LPOLESTR* names, UINT count, MEMBERID* ids) override
    {
        if (!names || !ids) return E_POINTER;
        if (count == 0) return S_OK;
        for (UINT i = 0; i < count; ++i)
            ids[i] = DISPID_UNKNOWN;
        for (const Method& m : m_methods) {
            if (!names[0] || strcasecmp(names[0], m.name.c_str()) != 0) continue;
            ids[0] = m.dispid;
            HRESULT hr = S_OK;
            for (UINT n = 1; n < count; ++n) {
                for (size_t p = 0; p < m.paramNames.size(); ++p)
                    if (names[n] && strcasecmp(names[n], m.paramNames[p].c_str()) == 0)
                        ids[n] = static_cast<DISPID>(p);
                if (ids[n] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
            }
            return hr;
        }
        return DISP_E_UNKNOWNNAME;
    }
    STDMETHODIMP Invoke(PVOID instance, MEMBERID memid, WORD flags, DISPPARAMS* params, VARIANT* result,
                        EXCEPINFO* exception, UINT* argError) override;

private:
    // The dispid alone is not enough, since get and put of a property share it. With dispid 5
    // listed once for get and once for put, a put call skips the first entry and returns the
    // second. One common bit suffices, so a call flagged as both method and get takes the first
    // entry that answers either.
    const Method* Find(MEMBERID memid, WORD flags) const
    {
        for (const Method& m : m_methods)
            if (m.dispid == memid && (m.flags & flags)) return &m;
        return nullptr;
    }

    std::vector<Method> m_methods;
    LCID m_lcid;
};

// Finds the method, checks the argument count, lays the arguments out for libffi and calls the
// slot. The instance must be a pointer to the very interface the method table describes, because
// the slot number is applied to its vtable unchecked.
STDMETHODIMP CDispTypeInfo::Invoke(PVOID instance, MEMBERID memid, WORD flags, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO*, UINT* argError)
{
    if (!instance) return E_INVALIDARG;
    const Method* method = Find(memid, flags);
    if (!method) return DISP_E_MEMBERNOTFOUND;
    static DISPPARAMS none{nullptr, nullptr, 0, 0};
    if (!params) params = &none;
    // A property put passes its value as the one named argument DISPID_PROPERTYPUT.
    const bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
    // A put may name one argument, its value; other calls may name none. The value still counts in
    // cArgs and sits in rgvarg[0], so it lands in the method's last parameter.
    if (params->cNamedArgs > (put ? 1u : 0u)) return DISP_E_NONAMEDARGS;
    if (params->cNamedArgs == 1 && params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)
        return DISP_E_NONAMEDARGS;
    const size_t count = method->paramTypes.size();
    // The count must match exactly: omitted arguments are not filled in with defaults.
    if (params->cArgs != count) return DISP_E_BADPARAMCOUNT;
    if (count && !params->rgvarg) return E_INVALIDARG;

    ffi_type* returnType = method->vtReturn == VT_EMPTY || method->vtReturn == VT_VOID
                               ? &ffi_type_void
                               : FfiTypeOf(method->vtReturn);
    if (!returnType) return DISP_E_BADVARTYPE;

    // Slot arguments: the object, then each parameter in order; rgvarg holds them last first.
    std::vector<ffi_type*> types(count + 1, &ffi_type_pointer);
    // Sized up front and never grown, because pointers will hold addresses inside its elements
    // until the call is made.
    std::vector<VARIANT> values(count);
    std::vector<char> owned(count, 0);
    const auto release = [&] {
        for (size_t k = 0; k < count; ++k)
            if (owned[k]) VariantClear(&values[k]);
    };
    std::vector<void*> pointers(count + 1);
    // libffi wants the address of each argument's value, hence the address of the variable and not
    // the object pointer itself.
    pointers[0] = &instance;
    for (size_t i = 0; i < count; ++i) {
        const VARTYPE vt = method->paramTypes[i];
        types[i + 1] = FfiTypeOf(vt);
        // With 3 parameters, i = 0 reads rgvarg[2] and i = 2 reads rgvarg[0]. argError reports
        // this rgvarg position, so a bad first parameter gives 2.
        const UINT position = static_cast<UINT>(count - 1 - i);
        if (!types[i + 1]) {
            if (argError) *argError = position;
            return DISP_E_BADVARTYPE;
        }
        const HRESULT hr = PrepareArgument(params->rgvarg[position], vt, values[i], owned[i]);
        if (FAILED(hr)) {
            release();
            if (argError) *argError = position;
            return hr;
        }
        // Every value sits at the start of the VARIANT's union, whatever its size.
        pointers[i + 1] = &values[i].llVal;
    }

    ffi_cif cif;
    // The prepared cif keeps a pointer to the types array, which therefore has to stay in place
    // until ffi_call has run.
    if (ffi_prep_cif(&cif, FFI_DEFAULT_ABI, static_cast<unsigned>(count + 1), returnType, types.data()) !=
        FFI_OK) {
        release();
        return E_FAIL;
    }
    // The first word of a COM object is the pointer to its vtable.
    void** table = *static_cast<void***>(instance);
    union {
        ffi_arg raw;
        double d;
        float f;
        LONGLONG ll;
    } answer{};
    ffi_call(&cif, FFI_FN(table[method->slot]), &answer, pointers.data());

    // Converted copies are ours; values taken as they were belong to the caller.
    release();
    // Return values reach the caller only through result. S_OK from here means that the slot was
    // called; a failure code it returned is in result as VT_I4.
    if (returnType != &ffi_type_void) StoreResult(method->vtReturn, answer.raw, &answer, result);
    return S_OK;
}

} // namespace

bool QxRegisterTypeLib(const QxTypeLibDescription* library)
{
    if (!library) return false;
    std::lock_guard lock(g_Lock);
    std::vector<const QxTypeLibDescription*>& libs = Libraries();
    // A reference to the list's element, so that the assignment below changes the list and not a
    // copy of the pointer.
    for (const QxTypeLibDescription*& lib : libs)
        if (lib->libid == library->libid && lib->major == library->major) {
            lib = library;
            return true;
        }
    libs.push_back(library);
    return true;
}

// Removes every major version of the library. Objects already handed out go on reading their
// description.
void QxUnregisterTypeLib(REFGUID libid)
{
    std::lock_guard lock(g_Lock);
    std::vector<const QxTypeLibDescription*>& libs = Libraries();
    std::erase_if(libs, [&](const QxTypeLibDescription* lib) { return lib->libid == libid; });
}

HRESULT LoadRegTypeLib(REFGUID libid, WORD major, WORD minor, LCID, ITypeLib** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    const QxTypeLibDescription* found = nullptr;
    {
        std::lock_guard lock(g_Lock);
        for (const QxTypeLibDescription* lib : Libraries())
            if (lib->libid == libid && lib->major == major && lib->minor >= minor) found = lib;
    }
    if (!found) return TYPE_E_LIBNOTREGISTERED;
    return HandOut<ITypeLib>(new CDescribedTypeLib(found), out);
}

HRESULT QxGetTypeInfoOfGuid(REFGUID guid, ITypeInfo** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    const QxTypeLibDescription* library = nullptr;
    const QxTypeDescription* type = nullptr;
    if (!FindType(guid, library, type)) return TYPE_E_ELEMENTNOTFOUND;
    ITypeLib* lib = nullptr;
    if (HRESULT hr = HandOut<ITypeLib>(new CDescribedTypeLib(library), &lib); FAILED(hr)) return hr;
    const HRESULT hr = lib->GetTypeInfoOfGuid(guid, out);
    // The type info holds the descriptions and not this library object, so the temporary can go at
    // once.
    lib->Release();
    return hr;
}

// Copies names, types and flags into its own Method list, so the caller's table need not outlive
// the call. Parameter types are not checked here; one that cannot be passed shows up in Invoke as
// DISP_E_BADVARTYPE.
HRESULT CreateDispTypeInfo(const INTERFACEDATA* data, LCID lcid, ITypeInfo** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    // An empty interface is accepted, and then the table pointer may be null.
    if (!data || (data->cMembers && !data->pmethdata)) return E_INVALIDARG;
    std::vector<Method> methods;
    methods.reserve(data->cMembers);
    for (UINT i = 0; i < data->cMembers; ++i) {
        const METHODDATA& m = data->pmethdata[i];
        if (m.cArgs && !m.ppdata) return E_INVALIDARG;
        // The values follow the field order of Method; the two empty lists are filled together
        // below and so keep equal lengths.
        Method method{m.szName ? m.szName : "", {}, {}, m.dispid, m.iMeth, m.wFlags, m.vtReturn};
        for (UINT p = 0; p < m.cArgs; ++p) {
            method.paramNames.emplace_back(m.ppdata[p].szName ? m.ppdata[p].szName : "");
            method.paramTypes.push_back(m.ppdata[p].vt);
        }
        methods.push_back(std::move(method));
    }
    return HandOut<ITypeInfo>(new CDispTypeInfo(std::move(methods), lcid), out);
}

HRESULT DispGetIDsOfNames(ITypeInfo* info, LPOLESTR* names, UINT count, DISPID* ids)
{
    if (!info) return E_INVALIDARG;
    return info->GetIDsOfNames(names, count, ids);
}

// Works with any ITypeInfo, but the outcome is up to the object: one from CreateDispTypeInfo makes
// the call, one from a registered library returns E_NOTIMPL.
HRESULT DispInvoke(PVOID instance, ITypeInfo* info, DISPID id, WORD flags, DISPPARAMS* params,
                   VARIANT* result, EXCEPINFO* exception, UINT* argError)
{
    if (!info) return E_INVALIDARG;
    return info->Invoke(instance, id, flags, params, result, exception, argError);
}
