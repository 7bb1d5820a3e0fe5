// IZEVAConfigurations: the configuration server, which adds the "Options" folders and their
// pages (program settings and the open file's engine settings) to the navigation tree and shows
// one page at a time in the view area.
#pragma once

#include "platform/core/Dispatch.h"

class CCOMContainer;
class CStaticExt;
class CTreeCtrlExt;
class CWnd;
class CZEVAProgMngr;

inline constexpr GUID LIBID_ZEVACONFIGCOMLib = QX_GUID("{6AB08F69-E1BF-4546-959F-DC8A8524B7E9}");
inline constexpr CLSID CLSID_ZEVAConfigurations = QX_GUID("{45050D44-B875-45A4-8207-BA100C4E0EE0}");
inline constexpr IID IID_IZEVAConfigurations = QX_GUID("{36E37F0D-8377-4F1F-8C7A-562BC98ECA54}");
// Offered as a connection point; nothing is ever fired on it.
inline constexpr IID DIID__IZEVAConfigurationsEvents = QX_GUID("{373D17F2-CA2E-4D08-B940-EE95766E0FE2}");
inline constexpr const char* kZEVAConfigurationsProgID = "ZEVAConfigCOM.ZEVAConfigurations.1";
inline constexpr const char* kZEVAConfigurationsVersionIndependentProgID = "ZEVAConfigCOM.ZEVAConfigurations";

enum : DISPID {
    DISPID_ZEVACONFIGURATIONS_Initialize = 1,
    DISPID_ZEVACONFIGURATIONS_AddConfigViews,
    DISPID_ZEVACONFIGURATIONS_HandleTreeViewChanged,
    DISPID_ZEVACONFIGURATIONS_GetHeaderText,
    DISPID_ZEVACONFIGURATIONS_Resize,
    DISPID_ZEVACONFIGURATIONS_LinkTradeSystem,
    DISPID_ZEVACONFIGURATIONS_IsMyView,
};

struct IZEVAConfigurations : IDispatch {
    QX_INTERFACE_IID(IID_IZEVAConfigurations)
    // S_OK when the page host was created, S_FALSE when not; a second call changes nothing.
    STDMETHOD(Initialize)
    (HWND pParent, CTreeCtrlExt* pTreeCtrl, CWnd* pViewCtrl, CStaticExt* pMessageCtrl,
     CZEVAProgMngr* pProgramManager, CCOMContainer* pCOMContainer) PURE;
    // 1: advanced navigation; any other value: basic navigation.
    STDMETHOD(AddConfigViews)(INT nViewConfiguration) PURE;
    STDMETHOD(HandleTreeViewChanged)(DWORD dwCurrentView) PURE;
    // A new BSTR into *pText; empty for a view that is not the server's.
    STDMETHOD(GetHeaderText)(DWORD dwView, BSTR* pText) PURE;
    // nYDif 10000: fit the page to the view area again.
    STDMETHOD(Resize)(INT nXDif, INT nYDif) PURE;
    STDMETHOD(LinkTradeSystem)(CCOMContainer* pCOMContainer) PURE;
    STDMETHOD(IsMyView)(DWORD dwView, LONG* pIsMyView) PURE;
};
