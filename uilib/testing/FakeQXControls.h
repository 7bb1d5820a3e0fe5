// Stand-ins for the suite's six dialog controls, for the library's tests and the showcase: each is
// registered in the in-process factory table under the control's own class identifier and answers
// exactly the members of that control's dispatch table. Property puts are recorded and kept (a get
// answers the last value put, or the type's zero), methods are recorded with their arguments, a
// member the control does not have fails as it would on the real control, and a left click fires
// Click. The stock members (colours, caption, font, enabled) behave as a framework control's.
#pragma once

#include <map>
#include <vector>

#include "interfaces/_DQXCommon.h"
#include "platform/gui/testing/RecordingControl.h"

class CFakeQXControl : public CRecordingControl {
public:
    explicit CFakeQXControl(const QXControlIdentity& identity);

    struct Call {
        DISPID id;
        std::vector<CComVariant> args; // in the caller's order
    };
    std::vector<Call> m_calls;
    std::map<DISPID, CComVariant> m_values;
    const QXControlIdentity& m_identity;

    STDMETHODIMP Invoke(DISPID id, REFIID reserved, LCID locale, WORD flags, DISPPARAMS* params,
                        VARIANT* result, EXCEPINFO* exception, UINT* argError) override;
    HRESULT GetClassID(LPCLSID pclsid) override;

    // The puts of one member, oldest first.
    std::vector<CComVariant> PutsOf(DISPID id) const;
    // The control behind a hosting window, or null.
    static CFakeQXControl* FromWindow(HWND control);
    // A value a get answers until the next put (the static's Line and WebLink, say).
    void SetValue(DISPID id, const CComVariant& value) { m_values[id] = value; }
};

// Registers the six stand-ins (static, group, button, check, radio, slider); idempotent.
void QxRegisterFakeQXControls();
// Registers a stand-in only for the controls whose own module does not answer (a built control is
// used as it is); answers how many stand-ins it registered.
int QxRegisterMissingQXControls();
// Takes one of them out of the factory table again, so that creating it fails.
void QxRevokeFakeQXControl(REFCLSID clsid);
