// The container side of hosting: COleControlSite keeps one hosted control for its container
// window. It answers the control's ambient properties, carries the control's events into the
// container's event-sink map (OnCmdMsg with CN_EVENT, by control id), and binds a CWnd wrapper to
// the control's window so the container's code reaches it like any child: GetDlgItem, MoveWindow,
// and SetProperty / GetProperty / InvokeHelper by dispatch id.
//
// A dialog template's control given by "{CLSID}" is made here too, with the persisted properties
// of its template data (WM_OCC_LOADFROMSTREAM: the streamed form; WM_OCC_INITNEW: fresh).
#pragma once

#include <atomic>
#include <map>
#include <vector>

#include "platform/core/Wnd.h"
#include "platform/gui/DispatchMap.h"
#include "platform/gui/FontHolder.h"

class QXGUI_API COleControlSite : public IQxControlSite {
public:
    // Creates the control by CLSID and its window under the container; wrapper (null: the site
    // makes one of its own) becomes the window's object. persist is the streamed form, or null
    // for a fresh control. Null when the control cannot be made (not registered, no window).
    static COleControlSite* Create(REFCLSID clsid, CWnd* wrapper, LPCSTR windowName, DWORD style,
                                   const RECT& rect, HWND container, UINT id, const BYTE* persist,
                                   size_t persistSize);
    // The site of a control window, else null.
    static COleControlSite* FromWindow(HWND control);
    // The sites of a container's controls, in creation order.
    static std::vector<COleControlSite*> SitesOf(HWND container);

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;
    STDMETHODIMP GetAmbientProperty(DISPID id, VARIANT* out) override;
    STDMETHODIMP GetContainerWindow(HWND* out) override;
    STDMETHODIMP OnControlWindowDestroyed() override;

    // Overrides an ambient property for this control and tells it.
    void SetAmbientProperty(DISPID id, const VARIANT& value);
    // The same for every control of a container (design mode for a whole dialog, say).
    static void SetContainerAmbientProperty(HWND container, DISPID id, const VARIANT& value);

    // Late-bound calls; a failure raises COleDispatchException.
    void InvokeHelperV(DISPID dwDispID, WORD wFlags, VARTYPE vtRet, void* pvRet, const BYTE* pbParamInfo,
                       va_list argList);
    void SetPropertyV(DISPID dwDispID, VARTYPE vtProp, va_list argList);
    void GetProperty(DISPID dwDispID, VARTYPE vtProp, void* pvProp) const;

    // Binds another object to the control's window (DDX_Control on a template's control); the
    // site's own wrapper is let go.
    BOOL AttachWrapper(CWnd* wrapper);
    // Ends the control: its window goes, the wrapper is let go, the control is released.
    void Close();
    // The persisted properties in the streamed form.
    std::vector<BYTE> SaveControl() const;

    IDispatch* GetDispatch() const { return m_dispatch.Get(); }
    IQxOleControl* GetControl() const { return m_control.Get(); }
    HWND GetWindow() const { return m_hWnd; }
    HWND GetContainer() const { return m_hWndContainer; }
    UINT GetID() const { return m_nID; }
    const CLSID& GetClassID() const { return m_clsid; }
    CWnd* GetWrapper() const { return m_pWndCtrl; }
    DWORD GetMiscStatus() const { return m_dwMiscStatus; }
    // Called for ~CWnd of a wrapper that still stands for this site.
    void OnWrapperDestroyed(CWnd* wrapper);

private:
    COleControlSite(HWND container, UINT id, REFCLSID clsid);
    virtual ~COleControlSite();
    HRESULT Init(CWnd* wrapper, LPCSTR windowName, DWORD style, const RECT& rect, const BYTE* persist,
                 size_t persistSize);
    HRESULT SinkInvoke(DISPID id, DISPPARAMS* params, EXCEPINFO* info, UINT* argErr);
    void Unregister();

    // The event sink the site advises on the control's event interface.
    struct EventSink : IDispatch {
        COleControlSite* site = nullptr;
        STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
        STDMETHODIMP_(ULONG) AddRef() override { return site->AddRef(); }
        STDMETHODIMP_(ULONG) Release() override { return site->Release(); }
        STDMETHODIMP GetTypeInfoCount(UINT* count) override;
        STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** out) override;
        STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
        STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                            EXCEPINFO* info, UINT* argErr) override;
    };

    std::atomic<ULONG> m_refs{0};
    HWND m_hWndContainer;
    UINT m_nID;
    CLSID m_clsid;
    HWND m_hWnd = nullptr;
    ComPtr<IQxOleControl> m_control;
    ComPtr<IDispatch> m_dispatch;
    ComPtr<IConnectionPoint> m_eventPoint;
    IID m_iidEvents{};
    DWORD m_dwCookie = 0;
    DWORD m_dwMiscStatus = 0;
    CWnd* m_pWndCtrl = nullptr;
    bool m_bOwnsWrapper = false;
    bool m_bClosed = false;
    EventSink m_sink;
    std::map<DISPID, CComVariant> m_ambient;
};

// The control of a dialog template item "{CLSID}" (the layer installs it as the dialog control
// factory): its window, or null.
QXGUI_API HWND QxCreateDialogControl(HWND dialog, const struct QxDialogItem& item, const RECT& pixels);
