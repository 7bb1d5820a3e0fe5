// A control for the page tests: it keeps its properties as variants and answers its names from
// its table.
#pragma once

#include <map>

#include "interfaces/_DQXCommon.h"
#include "platform/core/ComModule.h"

namespace qxtest {

inline constexpr DISPID kFakeCheck = 1, kFakePos = 2, kFakeColorBorder = 3;
inline constexpr QXDispEntry kFakeDispatch[] = {
    QXProperty("Caption", DISPID_CAPTION, VT_BSTR),
    QXProperty("Enabled", DISPID_ENABLED, VT_BOOL),
    QXProperty("ColorBackGnd", DISPID_BACKCOLOR, VT_UI4, "BackColor"),
    QXProperty("Check", kFakeCheck, VT_BOOL),
    QXProperty("Pos", kFakePos, VT_I4),
    QXProperty("ColorBorder", kFakeColorBorder, VT_UI4, "Color Border"),
};

class CFakeControl : public CComNoTypeInfoObject<IDispatch> {
public:
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override
    {
        return QXDispIdsOfNames(kFakeDispatch, names, count, ids);
    }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                        UINT*) override
    {
        const QXDispEntry* e = FindDispEntry(kFakeDispatch, id);
        if (!e) return DISP_E_MEMBERNOTFOUND;
        if (flags & DISPATCH_PROPERTYPUT) {
            if (!params || params->cArgs != 1) return DISP_E_BADPARAMCOUNT;
            CComVariant v(params->rgvarg[0]);
            const HRESULT hr = v.ChangeType(e->type);
            if (FAILED(hr)) return hr;
            values[id] = v;
            ++puts[id];
            return S_OK;
        }
        CComVariant v = values.count(id) ? values[id] : CComVariant();
        if (v.vt == VT_EMPTY) {
            if (e->type == VT_BOOL) v = CComVariant(false);
            if (e->type == VT_BSTR) v = CComVariant("");
            if (e->type == VT_UI4) v = CComVariant(0u);
            if (e->type == VT_I4) v = CComVariant(0);
        }
        return result ? v.CopyTo(result) : S_OK;
    }
    std::map<DISPID, CComVariant> values;
    std::map<DISPID, int> puts;
};

} // namespace qxtest
