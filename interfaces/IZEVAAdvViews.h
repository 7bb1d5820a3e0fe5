// IZEVAAdvViews: the advanced views server, which adds the analysis views (graphs, histograms,
// weight plots, exports and the trade system graph) to the navigation tree. Its views can float
// off the view area; Attached is their pinned state.
#pragma once

#include "platform/core/Dispatch.h"

class CCOMContainer;
class CPortfolio;
class CStaticExt;
class CTreeCtrlExt;
class CWnd;
class CZEVAProgMngr;
struct TViewRequest;

inline constexpr GUID LIBID_ZEVAADVVIEWSCOMLib = QX_GUID("{19792C4B-A0DB-4C6E-9974-185382E04AD7}");
inline constexpr GUID APPID_ZEVAAdvViewsCOM = QX_GUID("{EA8CC80F-F7F6-475C-93B1-0F417E635E07}");
inline constexpr CLSID CLSID_ZEVAAdvViews = QX_GUID("{92BAB2A5-589F-4138-A5E9-401214EE0985}");
inline constexpr IID IID_IZEVAAdvViews = QX_GUID("{552304E3-3C44-476C-8332-6D58F4E786C8}");
// Offered as a connection point; nothing is ever fired on it.
inline constexpr IID DIID__IZEVAAdvViewsEvents = QX_GUID("{8801E831-7B50-4239-926E-622348C01C4A}");
inline constexpr const char* kZEVAAdvViewsProgID = "ZEVAAdvViewsCOM.ZEVAAdvViews.1";
inline constexpr const char* kZEVAAdvViewsVersionIndependentProgID = "ZEVAAdvViewsCOM.ZEVAAdvViews";

enum : DISPID {
    DISPID_ZEVAADVVIEWS_Version = 1,
    DISPID_ZEVAADVVIEWS_dllFilePath,
    DISPID_ZEVAADVVIEWS_Initialize,
    DISPID_ZEVAADVVIEWS_AddZEVAAdvViews,
    DISPID_ZEVAADVVIEWS_HandleTreeViewChanged,
    DISPID_ZEVAADVVIEWS_GetHeaderText,
    DISPID_ZEVAADVVIEWS_Resize,
    DISPID_ZEVAADVVIEWS_Attached,
    DISPID_ZEVAADVVIEWS_NetSpinPos,
    DISPID_ZEVAADVVIEWS_LinkTradeSystem,
    DISPID_ZEVAADVVIEWS_IsMyView,
    DISPID_ZEVAADVVIEWS_ShowViewInfo,
};

struct IZEVAAdvViews : IDispatch {
    QX_INTERFACE_IID(IID_IZEVAAdvViews)
    STDMETHOD(get_Version)(double* pVersion) PURE;
    STDMETHOD(get_dllFilePath)(BSTR* pDllFilePath) PURE;
    // S_OK when the view manager exists (a second call changes nothing), S_FALSE when it could
    // not be set up.
    STDMETHOD(Initialize)
    (HWND pParent, CTreeCtrlExt* pTreeCtrl, CWnd* pViewCtrl, CStaticExt* pMessageCtrl, CPortfolio* pPortfolio,
     CZEVAProgMngr* pProgramManager, CCOMContainer* pCOMContainer) PURE;
    STDMETHOD(AddZEVAAdvViews)(INT nViewConfiguration) PURE;
    STDMETHOD(HandleTreeViewChanged)(DWORD dwCurrentView) PURE;
    STDMETHOD(GetHeaderText)(DWORD dwView, BSTR* pText) PURE;
    STDMETHOD(Resize)(INT nXDif, INT nYDif) PURE;
    // 1 docked, 0 floating or no current view; left unchanged before Initialize.
    STDMETHOD(get_Attached)(LONG* pAttached) PURE;
    STDMETHOD(put_Attached)(LONG newVal) PURE;
    STDMETHOD(put_NetSpinPos)(INT newVal) PURE;
    STDMETHOD(LinkTradeSystem)(CCOMContainer* pCOMContainer) PURE;
    STDMETHOD(IsMyView)(DWORD dwView, LONG* pIsMyView) PURE;
    // The request stays the caller's; it is read during the call only.
    STDMETHOD(ShowViewInfo)(TViewRequest* pInfo) PURE;
};
