#include "platform/gui/DispatchMap.h"

CString COleDispatchException::GetErrorText() const
{
    if (!m_strDescription.IsEmpty()) return m_strDescription;
    CString text;
    text.Format("The control raised error 0x%08X.", static_cast<unsigned>(m_scError));
    return text;
}

void AfxThrowOleDispatchException(WORD code, LPCSTR description, UINT helpId)
{
    throw COleDispatchException(description ? description : "", helpId, code);
}

namespace qxdisp {

HRESULT Fail(EXCEPINFO* info, HRESULT code, const CString& description)
{
    if (!info) return code;
    *info = EXCEPINFO{};
    info->scode = code;
    if (!description.IsEmpty())
        info->bstrDescription =
            SysAllocStringLen(description.GetString(), static_cast<UINT>(description.GetLength()));
    return DISP_E_EXCEPTION;
}

std::vector<CComVariant> BuildArguments(const BYTE* pbParamInfo, va_list args)
{
    std::vector<CComVariant> out;
    for (const BYTE* p = pbParamInfo; p && *p; ++p) {
        CComVariant v;
        const BYTE code = *p;
        if (code & 0x40) { // by reference: the caller's variable
            v.vt = static_cast<VARTYPE>(VT_BYREF | (code & ~0x40));
            v.byref = va_arg(args, void*);
            out.push_back(std::move(v));
            continue;
        }
        switch (code) {
        case VT_I2: v.vt = VT_I2, v.iVal = static_cast<SHORT>(va_arg(args, int)); break;
        case VT_I4: v.vt = VT_I4, v.lVal = va_arg(args, LONG); break;
        case VT_R4: v.vt = VT_R4, v.fltVal = static_cast<float>(va_arg(args, double)); break;
        case VT_R8: v.vt = VT_R8, v.dblVal = va_arg(args, double); break;
        case VT_CY: v.vt = VT_CY, v.cyVal = va_arg(args, CY); break;
        case VT_BSTR: v = CComVariant(va_arg(args, const char*)); break;
        case VT_DISPATCH: v = CComVariant(va_arg(args, IDispatch*)); break;
        case VT_ERROR: v.vt = VT_ERROR, v.scode = va_arg(args, SCODE); break;
        case VT_BOOL: v.vt = VT_BOOL, v.boolVal = va_arg(args, BOOL) ? VARIANT_TRUE : VARIANT_FALSE; break;
        case VT_VARIANT:
            if (const VARIANT* src = va_arg(args, const VARIANT*)) v = *src;
            break;
        case VT_UNKNOWN: v = CComVariant(va_arg(args, IUnknown*)); break;
        case VT_UI1: v.vt = VT_UI1, v.bVal = static_cast<BYTE>(va_arg(args, int)); break;
        case VT_UI4: v.vt = VT_UI4, v.ulVal = va_arg(args, ULONG); break;
        case VT_I8: v.vt = VT_I8, v.llVal = va_arg(args, LONGLONG); break;
        case VT_PTR: v.vt = VT_PTR, v.byref = va_arg(args, void*); break;
        default: throw COleException(DISP_E_BADVARTYPE);
        }
        out.push_back(std::move(v));
    }
    return out;
}

BOOL DispatchSinkEvent(CCmdTarget* self, const AFX_EVENTSINKMAP* map, UINT id, void* pExtra)
{
    auto* event = static_cast<AFX_EVENT*>(pExtra);
    if (!map || !event) return FALSE;
    for (const AFX_EVENTSINKMAP_ENTRY* e = map->lpEntries; e->pfn; ++e) {
        if (e->dispid != event->m_dispid || id < e->nFirstId || id > e->nLastId) continue;
        BOOL handled = FALSE;
        event->m_hResult = Guard(event->m_pExcepInfo, [&] {
            return e->pfn(self, id, event->m_pDispParams, event->m_puArgError, &handled);
        });
        if (handled || FAILED(event->m_hResult)) return TRUE;
    }
    return FALSE;
}

} // namespace qxdisp
