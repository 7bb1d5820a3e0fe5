// CPatchpilotDlgAutoProxy: the updater's automation object. It connects a client to the process's
// one dialog; every member works on a missing dialog by answering 0 or an empty text. Members run
// on the program's user-interface thread (the local server hands each call there).
#pragma once

#include "interfaces/IPatchpilot.h"
#include "platform/core/ComModule.h"

class CPatchpilotDlg;

class CPatchpilotDlgAutoProxy final : public CComObjectBase<IDispatch> {
public:
    // Takes the process's dialog and becomes its automation proxy.
    CPatchpilotDlgAutoProxy();

    STDMETHODIMP GetTypeInfoCount(UINT* count) override;
    STDMETHODIMP GetTypeInfo(UINT index, LCID locale, ITypeInfo** out) override;
    STDMETHODIMP GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override;
    STDMETHODIMP Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                        EXCEPINFO* exception, UINT* argError) override;

    CPatchpilotDlg* m_pDialog = nullptr;

protected:
    ~CPatchpilotDlgAutoProxy() override;
    void* QueryExtraInterface(REFIID iid) override;

private:
    HRESULT Call(DISPID id, WORD flags, DISPPARAMS& params, VARIANT* result);
};

// The factory CoRegisterClassObject takes: each object is a new proxy on the dialog. The caller
// owns the one reference.
IClassFactory* CreatePatchpilotClassFactory();
