// IZEVATools: the tools server, which adds the analysis tools (and the web browser tool) to the
// navigation tree and shows one tool at a time in the view area.
#pragma once

#include "platform/core/Dispatch.h"

class CCOMContainer;
class CPortfolio;
class CStaticExt;
class CTreeCtrlExt;
class CWnd;
class CZEVAProgMngr;
struct TViewRequest;

inline constexpr GUID LIBID_ZEVATOOLSCOMLib = QX_GUID("{AE52458A-BC7A-479E-9301-954B8187E57B}");
inline constexpr CLSID CLSID_ZEVATools = QX_GUID("{81BCFB0E-F550-4601-A23B-11A4C419D479}");
inline constexpr IID IID_IZEVATools = QX_GUID("{1554E50D-381A-45C3-86D8-80F9371E0BCA}");
// Offered as a connection point; nothing is ever fired on it.
inline constexpr IID DIID__IZEVAToolsEvents = QX_GUID("{2CDAD911-A36D-4EE1-931A-DB8C776EB771}");
inline constexpr const char* kZEVAToolsProgID = "ZEVAToolsCOM.ZEVATools.1";
inline constexpr const char* kZEVAToolsVersionIndependentProgID = "ZEVAToolsCOM.ZEVATools";

// In slot order.
enum : DISPID {
    DISPID_ZEVATOOLS_Version = 1,
    DISPID_ZEVATOOLS_dllFilePath,
    DISPID_ZEVATOOLS_Initialize,
    DISPID_ZEVATOOLS_AddToolViews,
    DISPID_ZEVATOOLS_HandleTreeViewChanged,
    DISPID_ZEVATOOLS_GetHeaderText,
    DISPID_ZEVATOOLS_Resize,
    DISPID_ZEVATOOLS_ShowViewInfo,
    DISPID_ZEVATOOLS_ActivateWebBrowser,
    DISPID_ZEVATOOLS_IsBrowserAvailable,
    DISPID_ZEVATOOLS_URL,
    DISPID_ZEVATOOLS_IsMyView,
};

struct IZEVATools : IDispatch {
    QX_INTERFACE_IID(IID_IZEVATools)
    STDMETHOD(get_Version)(double* pVersion) PURE;
    STDMETHOD(get_dllFilePath)(BSTR* pDllFilePath) PURE;
    // S_OK when the tool host exists (a second call changes nothing), S_FALSE when it could not
    // be set up.
    STDMETHOD(Initialize)
    (HWND pParent, CTreeCtrlExt* pTreeCtrl, CWnd* pViewCtrl, CStaticExt* pMessageCtrl, CPortfolio* pPortfolio,
     CZEVAProgMngr* pProgramManager, CCOMContainer* pCOMContainer) PURE;
    STDMETHOD(AddToolViews)(INT nViewConfiguration) PURE;
    STDMETHOD(HandleTreeViewChanged)(DWORD dwCurrentView) PURE;
    STDMETHOD(GetHeaderText)(DWORD dwView, BSTR* pText) PURE;
    STDMETHOD(Resize)(INT nXDif, INT nYDif) PURE;
    // The request stays the caller's; it is read during the call only.
    STDMETHOD(ShowViewInfo)(TViewRequest* pInfo) PURE;
    STDMETHOD(ActivateWebBrowser)(LONG bActivate) PURE;
    STDMETHOD(get_IsBrowserAvailable)(LONG* pIsBrowserAvailable) PURE;
    STDMETHOD(put_URL)(BSTR newVal) PURE;
    STDMETHOD(IsMyView)(DWORD dwView, LONG* pIsMyView) PURE;
};
