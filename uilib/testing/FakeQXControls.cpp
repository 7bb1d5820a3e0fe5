#include "uilib/testing/FakeQXControls.h"

#include "interfaces/_DQXButton.h"
#include "interfaces/_DQXCheck.h"
#include "interfaces/_DQXGroup.h"
#include "interfaces/_DQXRadio.h"
#include "interfaces/_DQXSlider.h"
#include "interfaces/_DQXStatic.h"
#include "platform/core/ComModule.h"

namespace {

// Members the framework control answers itself.
bool IsStock(DISPID id)
{
    return id == DISPID_BACKCOLOR || id == DISPID_FORECOLOR || id == DISPID_FONT || id == DISPID_CAPTION ||
           id == DISPID_ENABLED;
}

template <const QXControlIdentity& identity> class CFakeOf : public CFakeQXControl {
public:
    CFakeOf() : CFakeQXControl(identity) {}
};

template <const QXControlIdentity& identity> void Register()
{
    ComPtr<IClassFactory> factory(new CComClassFactoryT<CFakeOf<identity>>());
    RegisterInprocFactory(*identity.clsid, factory.Get());
}

// Registers the stand-in unless the class's own module answers for it.
template <const QXControlIdentity& identity> bool RegisterUnlessServed()
{
    ComPtr<IClassFactory> served;
    if (SUCCEEDED(CoGetClassObject(*identity.clsid, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                                   reinterpret_cast<void**>(served.GetAddressOf()))) &&
        served)
        return false;
    Register<identity>();
    return true;
}

} // namespace

CFakeQXControl::CFakeQXControl(const QXControlIdentity& identity) : m_identity(identity) {}

HRESULT CFakeQXControl::GetClassID(LPCLSID pclsid)
{
    if (!pclsid) return E_POINTER;
    *pclsid = *m_identity.clsid;
    return S_OK;
}

STDMETHODIMP CFakeQXControl::Invoke(DISPID id, REFIID reserved, LCID locale, WORD flags, DISPPARAMS* params,
                                    VARIANT* result, EXCEPINFO* exception, UINT* argError)
{
    const QXDispEntry* entry = FindDispEntry(m_identity.dispatch, id);
    if (!entry) return DISP_E_MEMBERNOTFOUND;
    if (IsStock(id))
        return CRecordingControl::Invoke(id, reserved, locale, flags, params, result, exception, argError);
    if (entry->kind == QXDispKind::Method) {
        Call call{id, {}};
        for (UINT i = params ? params->cArgs : 0; i > 0; --i)
            call.args.emplace_back(params->rgvarg[i - 1]);
        m_calls.push_back(std::move(call));
        if (result) VariantInit(result);
        return S_OK;
    }
    if (flags & DISPATCH_PROPERTYPUT) {
        if (!params || params->cArgs < 1) return DISP_E_BADPARAMCOUNT;
        m_puts.push_back({id, params->rgvarg[0].vt, CComVariant(params->rgvarg[0])});
        m_values[id] = CComVariant(params->rgvarg[0]);
        return S_OK;
    }
    if (!result) return S_OK;
    VariantInit(result);
    const auto it = m_values.find(id);
    if (it != m_values.end()) return VariantCopy(result, &it->second);
    result->vt = entry->type;
    if (entry->type == VT_BSTR)
        result->bstrVal = SysAllocString("");
    else
        result->llVal = 0;
    return S_OK;
}

std::vector<CComVariant> CFakeQXControl::PutsOf(DISPID id) const
{
    std::vector<CComVariant> out;
    for (const Put& p : m_puts)
        if (p.id == id) out.push_back(p.value);
    return out;
}

CFakeQXControl* CFakeQXControl::FromWindow(HWND control)
{
    return dynamic_cast<CFakeQXControl*>(COleControl::FromControlWindow(control));
}

void QxRegisterFakeQXControls()
{
    Register<kQXStaticIdentity>();
    Register<kQXGroupIdentity>();
    Register<kQXButtonIdentity>();
    Register<kQXCheckIdentity>();
    Register<kQXRadioIdentity>();
    Register<kQXSliderIdentity>();
}

int QxRegisterMissingQXControls()
{
    return int(RegisterUnlessServed<kQXStaticIdentity>()) + int(RegisterUnlessServed<kQXGroupIdentity>()) +
           int(RegisterUnlessServed<kQXButtonIdentity>()) + int(RegisterUnlessServed<kQXCheckIdentity>()) +
           int(RegisterUnlessServed<kQXRadioIdentity>()) + int(RegisterUnlessServed<kQXSliderIdentity>());
}

void QxRevokeFakeQXControl(REFCLSID clsid)
{
    RevokeInprocFactory(clsid);
}
