// COleDispatchDriver: a caller's handle on an IDispatch, with late-bound calls by dispatch id
// whose failures raise COleDispatchException (as CWnd's calls on a hosted control do).
#pragma once

#include <cstdarg>

#include "platform/gui/DispatchMap.h"
#include "platform/gui/Gdi.h"

class QXGUI_API COleDispatchDriver {
public:
    COleDispatchDriver() = default;
    explicit COleDispatchDriver(IDispatch* lpDispatch, BOOL bAutoRelease = TRUE)
        : m_lpDispatch(lpDispatch), m_bAutoRelease(bAutoRelease)
    {}
    // A copy holds a reference of its own.
    COleDispatchDriver(const COleDispatchDriver& other);
    COleDispatchDriver& operator=(const COleDispatchDriver& other);
    COleDispatchDriver& operator=(IDispatch* lpDispatch);
    ~COleDispatchDriver() { ReleaseDispatch(); }

    BOOL CreateDispatch(REFCLSID clsid, COleException* pError = nullptr);
    // A ProgID or a braced CLSID.
    BOOL CreateDispatch(LPCSTR lpszProgID, COleException* pError = nullptr);
    // Takes over a reference the caller owns (released at the end when bAutoRelease).
    void AttachDispatch(IDispatch* lpDispatch, BOOL bAutoRelease = TRUE);
    IDispatch* DetachDispatch();
    void ReleaseDispatch();
    operator IDispatch*() const { return m_lpDispatch; }

    // The values after pbParamInfo are passed as their VTS_ types' C types (see FireEvent). A
    // result is stored as StoreDispatchResult stores it: VT_BSTR as a BSTR the caller frees.
    void InvokeHelper(DISPID dwDispID, WORD wFlags, VARTYPE vtRet, void* pvRet, const BYTE* pbParamInfo, ...);
    void InvokeHelper(DISPID dwDispID, WORD wFlags, VARTYPE vtRet, void* pvRet, const char* pszParamInfo,
                      ...);
    void InvokeHelperV(DISPID dwDispID, WORD wFlags, VARTYPE vtRet, void* pvRet, const BYTE* pbParamInfo,
                       va_list argList);
    // vtProp is a VARTYPE, taken as an unsigned int before the argument list.
    void SetProperty(DISPID dwDispID, UINT vtProp, ...);
    void GetProperty(DISPID dwDispID, VARTYPE vtProp, void* pvProp) const;

    IDispatch* m_lpDispatch = nullptr;
    BOOL m_bAutoRelease = TRUE;
};

// The late-bound call behind every form above: raises COleDispatchException on failure (with
// the member's description when it raised one).
QXGUI_API void QxInvokeHelperV(IDispatch* dispatch, DISPID dwDispID, WORD wFlags, VARTYPE vtRet, void* pvRet,
                               const BYTE* pbParamInfo, va_list argList);
// A put of one value passed as its VARTYPE's C type.
QXGUI_API void QxSetPropertyV(IDispatch* dispatch, DISPID dwDispID, VARTYPE vtProp, va_list argList);
QXGUI_API void QxGetProperty(IDispatch* dispatch, DISPID dwDispID, VARTYPE vtProp, void* pvProp);
