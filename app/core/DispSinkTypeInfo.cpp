/*
 * Turns the type information of an event interface into a table of METHODDATA and creates dispatch
 * type information from it. Attach runs the whole path: BuildInterfaceData takes a reference to
 * the source and fills the table, CreateTypeInfo builds the new object in the locale of the
 * source's library, and Attach then holds that object in place of the source. The table is owned
 * here and lasts until the next build or Clear; its slots must match the order of the sink's
 * virtual functions.
 */
#include "app/core/DispSinkTypeInfo.h"

#include <cstring>
#include <vector>

#include "platform/core/Com.h"

namespace {

constexpr UINT kDispatchSlots = 7; // IUnknown and IDispatch

// A null text yields an empty string; the result is null when the allocation fails, and it must be
// freed with CoTaskMemFree, as FreeMethods does.
OLECHAR* CoTaskStrDup(const char* text)
{
    const size_t n = text ? std::strlen(text) : 0;
    auto* copy = static_cast<OLECHAR*>(CoTaskMemAlloc(n + 1));
    if (!copy) return nullptr;
    if (n) std::memcpy(copy, text, n);
    copy[n] = '\0';
    return copy;
}

} // namespace

CDispSinkTypeInfo::CDispSinkTypeInfo(CALLCONV callingConvention) : m_CallConv(callingConvention) {}

CDispSinkTypeInfo::~CDispSinkTypeInfo()
{
    Clear();
}

void CDispSinkTypeInfo::Clear()
{
    if (m_pTypeInfo) {
        m_pTypeInfo->Release();
        m_pTypeInfo = nullptr;
    }
    FreeMethods();
}

void CDispSinkTypeInfo::FreeMethods()
{
    if (m_pMethods) {
        // Entries that a failed build left unfilled are all zero, so the null check on ppdata
        // carries the loop past them.
        for (int i = 0; i < m_nMethods; ++i) {
            METHODDATA& m = m_pMethods[i];
            if (m.ppdata) {
                for (UINT p = 0; p < m.cArgs; ++p)
                    CoTaskMemFree(m.ppdata[p].szName);
                CoTaskMemFree(m.ppdata);
            }
            CoTaskMemFree(m.szName);
        }
        CoTaskMemFree(m_pMethods);
        m_pMethods = nullptr;
    }
    m_nMethods = 0;
}

HRESULT CDispSinkTypeInfo::Attach(ITypeInfo* source)
{
    // A null source is accepted only when BuildInterfaceData has already stored one. A failure
    // after this check can leave the source held, and Clear is then needed before another can be
    // attached.
    if ((source && m_pTypeInfo) || (!source && !m_pTypeInfo)) return E_INVALIDARG;
    HRESULT hr = BuildInterfaceData(source, FALSE);
    if (FAILED(hr)) return hr;
    ITypeInfo* created = nullptr;
    hr = CreateTypeInfo(&created);
    if (FAILED(hr)) return hr;
    // CreateTypeInfo needed the source to find its library, so the source is released only now
    // that its replacement exists.
    m_pTypeInfo->Release();
    m_pTypeInfo = created;
    return hr;
}

HRESULT CDispSinkTypeInfo::CreateTypeInfo(ITypeInfo** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!m_pTypeInfo) return E_NOINTERFACE;
    ITypeLib* library = nullptr;
    UINT index = 0;
    HRESULT hr = m_pTypeInfo->GetContainingTypeLib(&library, &index);
    if (FAILED(hr)) return hr;
    TLIBATTR* attributes = nullptr;
    hr = library->GetLibAttr(&attributes);
    if (SUCCEEDED(hr)) {
        INTERFACEDATA data{m_pMethods, static_cast<UINT>(m_nMethods)};
        hr = CreateDispTypeInfo(&data, attributes->lcid, out);
        library->ReleaseTLibAttr(attributes);
    }
    library->Release();
    return hr;
}

HRESULT CDispSinkTypeInfo::BuildInterfaceData(ITypeInfo* source, BOOL withVariables)
{
    if (source) {
        // Taking the new reference first keeps the object alive when the source is the one already
        // held.
        source->AddRef();
        if (m_pTypeInfo) m_pTypeInfo->Release();
        m_pTypeInfo = source;
    }
    if (!m_pTypeInfo) return E_POINTER;
    ITypeInfo* const info = m_pTypeInfo;
    FreeMethods();

    TYPEATTR* attr = nullptr;
    HRESULT hr = info->GetTypeAttr(&attr);
    if (FAILED(hr)) return hr;
    // The first seven functions of a dual interface are those of IUnknown and IDispatch.
    const UINT skipped = (attr->wTypeFlags & TYPEFLAG_FDUAL) ? kDispatchSlots : 0;
    // A dual interface with cFuncs 10 leaves 3 functions to describe; the comparison keeps a count
    // below 7 from wrapping the unsigned subtraction.
    const UINT functions = attr->cFuncs > skipped ? attr->cFuncs - skipped : 0;
    const UINT variables = withVariables ? attr->cVars : 0;
    const UINT count = functions + 2 * variables;
    if (count) {
        m_pMethods = static_cast<METHODDATA*>(CoTaskMemAlloc(count * sizeof(METHODDATA)));
        if (!m_pMethods) {
            info->ReleaseTypeAttr(attr);
            return E_OUTOFMEMORY;
        }
        // FreeMethods relies on this clearing, since the count below is set before the entries are
        // filled and a failure can stop the loops early.
        std::memset(m_pMethods, 0, count * sizeof(METHODDATA));
    }
    m_nMethods = static_cast<int>(count);

    UINT at = 0;
    for (UINT k = 0; k < variables && SUCCEEDED(hr); ++k) {
        VARDESC* var = nullptr;
        hr = info->GetVarDesc(k, &var);
        if (FAILED(hr)) break;
        BSTR name = nullptr;
        UINT names = 0;
        hr = info->GetNames(var->memid, &name, 1, &names);
        if (SUCCEEDED(hr)) {
            const VARTYPE vt = VarTypeFromTypeDesc(&var->elemdescVar.tdesc, info, TRUE);
            METHODDATA& get = m_pMethods[at++];
            get.szName = CoTaskStrDup(name);
            get.dispid = var->memid;
            // Variable k takes two neighbouring slots: for k = 1 the get is slot 9 and the put
            // slot 10.
            get.iMeth = kDispatchSlots + 2 * k;
            get.cc = m_CallConv;
            get.wFlags = DISPATCH_PROPERTYGET;
            get.vtReturn = vt;
            METHODDATA& put = m_pMethods[at++];
            put.szName = CoTaskStrDup(name);
            put.dispid = var->memid;
            put.iMeth = kDispatchSlots + 2 * k + 1;
            put.cc = m_CallConv;
            put.wFlags = DISPATCH_PROPERTYPUT;
            put.vtReturn = VT_EMPTY;
            put.ppdata = static_cast<PARAMDATA*>(CoTaskMemAlloc(sizeof(PARAMDATA)));
            if (put.ppdata) {
                put.cArgs = 1;
                put.ppdata[0].szName = CoTaskStrDup(name);
                put.ppdata[0].vt = vt;
            } else {
                hr = E_OUTOFMEMORY;
            }
            SysFreeString(name);
        }
        info->ReleaseVarDesc(var);
    }

    for (UINT i = 0; i < functions && SUCCEEDED(hr); ++i) {
        FUNCDESC* func = nullptr;
        hr = info->GetFuncDesc(skipped + i, &func);
        if (FAILED(hr)) break;
        const UINT params = static_cast<UINT>(func->cParams > 0 ? func->cParams : 0);
        std::vector<BSTR> names(params + 1, nullptr);
        UINT got = 0;
        hr = info->GetNames(func->memid, names.data(), params + 1, &got);
        if (SUCCEEDED(hr)) {
            METHODDATA& m = m_pMethods[at];
            m.szName = CoTaskStrDup(got ? names[0] : "");
            m.dispid = func->memid;
            // The slot follows the position in this table: with no variables, the function at
            // index 7 of a dual interface has at = 0 and gets slot 7. A sink that declares its
            // methods in another order would have the wrong ones called.
            m.iMeth = kDispatchSlots + at;
            m.cc = m_CallConv;
            m.wFlags = static_cast<WORD>(func->invkind);
            m.vtReturn = VarTypeFromTypeDesc(&func->elemdescFunc.tdesc, info, TRUE);
            if (params) {
                m.ppdata = static_cast<PARAMDATA*>(CoTaskMemAlloc(params * sizeof(PARAMDATA)));
                if (m.ppdata) {
                    m.cArgs = params;
                    for (UINT p = 0; p < params; ++p) {
                        m.ppdata[p].szName = CoTaskStrDup(p + 1 < got ? names[p + 1] : "");
                        m.ppdata[p].vt = VarTypeFromTypeDesc(&func->lprgelemdescParam[p].tdesc, info, TRUE);
                    }
                } else {
                    hr = E_OUTOFMEMORY;
                }
            }
            ++at;
        }
        // Runs after a failed GetNames too; SysFreeString accepts the null entries.
        for (BSTR name : names)
            SysFreeString(name);
        info->ReleaseFuncDesc(func);
    }

    info->ReleaseTypeAttr(attr);
    return hr;
}

VARTYPE CDispSinkTypeInfo::VarTypeFromTypeDesc(const TYPEDESC* desc, ITypeInfo* info, BOOL keepInterfaces)
{
    if (!desc) return VT_EMPTY;
    switch (desc->vt) {
    case VT_VOID: return VT_EMPTY;
    case VT_HRESULT: return VT_I4;
    case VT_PTR: {
        // The inner call passes FALSE so that just one level of pointer is absorbed. With
        // keepInterfaces, IDispatch* gives VT_DISPATCH, while IDispatch** gives VT_DISPATCH |
        // VT_BYREF; a pointer to VT_I4 gives VT_I4 | VT_BYREF.
        const VARTYPE pointee = VarTypeFromTypeDesc(desc->lptdesc, info, FALSE);
        if (keepInterfaces && (pointee == VT_DISPATCH || pointee == VT_UNKNOWN)) return pointee;
        return static_cast<VARTYPE>(pointee | VT_BYREF);
    }
    case VT_SAFEARRAY:
        return static_cast<VARTYPE>(VarTypeFromTypeDesc(desc->lptdesc, info, keepInterfaces) | VT_ARRAY);
    case VT_USERDEFINED: {
        if (!info) return VT_I4;
        ITypeInfo* referenced = nullptr;
        // A type that can't be resolved is treated as VT_I4, as are enumerations and records.
        if (FAILED(info->GetRefTypeInfo(desc->hreftype, &referenced)) || !referenced) return VT_I4;
        VARTYPE vt = VT_I4;
        TYPEATTR* attr = nullptr;
        if (SUCCEEDED(referenced->GetTypeAttr(&attr)) && attr) {
            switch (attr->typekind) {
            case TKIND_INTERFACE:
            case TKIND_COCLASS: vt = VT_UNKNOWN; break;
            case TKIND_DISPATCH: vt = VT_DISPATCH; break;
            // An alias is resolved through the type information that declares it, because its
            // hreftype handles have meaning only there.
            case TKIND_ALIAS: vt = VarTypeFromTypeDesc(&attr->tdescAlias, referenced, keepInterfaces); break;
            default: vt = VT_I4; break;
            }
            referenced->ReleaseTypeAttr(attr);
        }
        referenced->Release();
        return vt;
    }
    default: return desc->vt;
    }
}
