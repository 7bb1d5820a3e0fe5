// IZEVAViews: the views server, which adds the security, prediction-system and trade-system
// views to the main program's navigation tree and shows them in its view area. The main
// program's objects are handed over by pointer; the server reads them in place.
#pragma once

#include "platform/core/Dispatch.h"

class CCOMContainer;
class CChartCtrl;
class CPortfolio;
class CStaticExt;
class CTreeCtrlExt;
class CWnd;
class CZEVAProgMngr;

inline constexpr GUID LIBID_ZEVAVIEWSCOMLib = QX_GUID("{E038594E-FF6F-405A-B1AA-66E0C0769A9D}");
inline constexpr CLSID CLSID_ZEVAViews = QX_GUID("{4C5D652E-216D-4C34-BCEA-FBB280759A8F}");
inline constexpr IID IID_IZEVAViews = QX_GUID("{B151BC6C-CFCE-47BB-AC3D-0F597FA363D8}");
inline constexpr const char* kZEVAViewsProgID = "ZEVAViewsCOM.ZEVAViews.1";
inline constexpr const char* kZEVAViewsVersionIndependentProgID = "ZEVAViewsCOM.ZEVAViews";

enum : DISPID {
    DISPID_ZEVAVIEWS_AddZEVAViews = 1,
    DISPID_ZEVAVIEWS_GetHeaderText,
    DISPID_ZEVAVIEWS_HandleTreeViewChanged,
    DISPID_ZEVAVIEWS_Initialize,
    DISPID_ZEVAVIEWS_IsMyView,
    DISPID_ZEVAVIEWS_LinkTradeSystem,
    DISPID_ZEVAVIEWS_Resize,
    DISPID_ZEVAVIEWS_OptimizedTraining,
    DISPID_ZEVAVIEWS_Version,
    DISPID_ZEVAVIEWS_dllFilePath,
};

struct IZEVAViews : IDispatch {
    QX_INTERFACE_IID(IID_IZEVAViews)
    // 1 adds the whole set of items.
    STDMETHOD(AddZEVAViews)(INT nViewConfiguration) PURE;
    // A new BSTR into *pText; left untouched before Initialize.
    STDMETHOD(GetHeaderText)(DWORD dwView, BSTR* pText) PURE;
    STDMETHOD(HandleTreeViewChanged)(DWORD dwCurrentView) PURE;
    // S_OK when the server's view host exists (a second call changes nothing), S_FALSE when it
    // could not be set up.
    STDMETHOD(Initialize)
    (HWND pParent, CTreeCtrlExt* pTreeCtrl, CWnd* pViewCtrl, CChartCtrl* pChartCtrl, CStaticExt* pMessageCtrl,
     CPortfolio* pPortfolio, CZEVAProgMngr* pProgramManager, CCOMContainer* pCOMContainer) PURE;
    STDMETHOD(IsMyView)(DWORD dwView, LONG* pIsMyView) PURE;
    STDMETHOD(LinkTradeSystem)(CCOMContainer* pCOMContainer) PURE;
    // nYDif 10000: fit the views to the view area again.
    STDMETHOD(Resize)(INT nXDif, INT nYDif) PURE;
    STDMETHOD(put_OptimizedTraining)(LONG newVal) PURE;
    STDMETHOD(get_Version)(double* pVersion) PURE;
    STDMETHOD(get_dllFilePath)(BSTR* pDllFilePath) PURE;
};
