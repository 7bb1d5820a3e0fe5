// CPatchpilotDlgAutoProxy: the updater's automation object. It connects a client to the process's
// one dialog; every member works on a missing dialog by answering 0 or an empty text. Members run
// on the program's user-interface thread (the local server hands each call there).
#pragma once

#include <atomic>

#include "interfaces/IPatchpilot.h"

class CPatchpilotDlg;

class CPatchpilotDlgAutoProxy final : public IDispatch {
public:
    // Takes the process's dialog and becomes its automation proxy.
    CPatchpilotDlgAutoProxy();

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;
    STDMETHODIMP GetTypeInfoCount(UINT* count) override;
    STDMETHODIMP GetTypeInfo(UINT index, LCID locale, ITypeInfo** out) override;
    STDMETHODIMP GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override;
    STDMETHODIMP Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                        EXCEPINFO* exception, UINT* argError) override;

    CPatchpilotDlg* m_pDialog = nullptr;

private:
    ~CPatchpilotDlgAutoProxy();
    HRESULT Call(DISPID id, WORD flags, DISPPARAMS& params, VARIANT* result);

    std::atomic<ULONG> m_refs{0};
};

// The factory CoRegisterClassObject takes: each object is a new proxy on the dialog. The caller
// owns the one reference.
IClassFactory* CreatePatchpilotClassFactory();
