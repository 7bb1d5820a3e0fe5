// IFetchlink: downloads a security's history, quotes and intraday quotes, and keeps a CSV price
// file current.
#pragma once

#include "platform/core/Dispatch.h"

class CCOMContainer;
class CIQFeedData;
class CWnd;
struct TFinancialQuote;
#include "interfaces/TProxySettings.h" // stConnectionParams
struct stFetchlinkUpdateParams;

inline constexpr GUID LIBID_FETCHLINKCOMLib = QX_GUID("{887AE375-4899-4E9A-9262-359B188DFBB4}");
inline constexpr IID IID_IFetchlink = QX_GUID("{54ACF490-36EF-47BF-B8D6-2116A4BE6E48}");
inline constexpr CLSID CLSID_Fetchlink = QX_GUID("{B6423BD3-DF3C-4371-8E1F-B3642278F3D3}");

// Declared for clients; no method returns it.
enum FetchlinkErrors : HRESULT { FETCHLINK_NOT_INITIALIZED = static_cast<HRESULT>(0x80041001u) };

enum : DISPID {
    DISPID_FETCHLINK_StockSymbol = 1,
    DISPID_FETCHLINK_FilePath,
    DISPID_FETCHLINK_RetrieveEntries,
    DISPID_FETCHLINK_Initialize,
    DISPID_FETCHLINK_RetrieveData,
    DISPID_FETCHLINK_Initialized,
    DISPID_FETCHLINK_MaxThreads,
    DISPID_FETCHLINK_DataProvider,
    DISPID_FETCHLINK_RetrieveDataNow,
    DISPID_FETCHLINK_UseProgressDlg,
    DISPID_FETCHLINK_Version,
    DISPID_FETCHLINK_dllFilePath,
    DISPID_FETCHLINK_GetDataProviders,
    DISPID_FETCHLINK_MergeDataFiles,
    DISPID_FETCHLINK_GetIntradayData,
    DISPID_FETCHLINK_GetQuote,
    DISPID_FETCHLINK_InvalidSymbol,
    DISPID_FETCHLINK_AttachDataProviderPtr,
    DISPID_FETCHLINK_AutoUpdateDataFile,
    DISPID_FETCHLINK_DoesDataNeedUpdating,
};

struct IFetchlink : IDispatch {
    QX_INTERFACE_IID(IID_IFetchlink)
    STDMETHOD(get_StockSymbol)(BSTR* pStockSymbol) PURE;
    STDMETHOD(put_StockSymbol)(BSTR newVal) PURE;
    STDMETHOD(get_FilePath)(BSTR* pFilePath) PURE;
    STDMETHOD(put_FilePath)(BSTR newVal) PURE;
    STDMETHOD(get_RetrieveEntries)(SHORT* pRetrieveEntries) PURE;
    STDMETHOD(put_RetrieveEntries)(SHORT newVal) PURE;
    STDMETHOD(Initialize)
    (CWnd* pNotifyWnd, LONG nRetrieveEntries, SHORT eDataProvider, BSTR bstrFilePath,
     stFetchlinkUpdateParams* pAutoUpdateParams) PURE;
    STDMETHOD(RetrieveData)() PURE;
    STDMETHOD(get_Initialized)(LONG* pInitialized) PURE;
    STDMETHOD(get_MaxThreads)(SHORT* pMaxThreads) PURE;
    STDMETHOD(put_MaxThreads)(SHORT newVal) PURE;
    STDMETHOD(get_DataProvider)(SHORT* pDataProvider) PURE;
    STDMETHOD(put_DataProvider)(SHORT newVal) PURE;
    STDMETHOD(RetrieveDataNow)() PURE;
    STDMETHOD(put_UseProgressDlg)(LONG newVal) PURE;
    STDMETHOD(get_Version)(double* pVersion) PURE;
    STDMETHOD(get_dllFilePath)(BSTR* pVal) PURE;
    // pProviderCB is the combo box to fill.
    STDMETHOD(GetDataProviders)(SHORT nProviderCount, CWnd* pProviderCB) PURE;
    STDMETHOD(MergeDataFiles)(CCOMContainer* pCOMContainer, BSTR bstrMergeFileLoc, LONG* pSuccess) PURE;
    STDMETHOD(GetIntradayData)(TFinancialQuote* pQuote) PURE;
    STDMETHOD(GetQuote)
    (SHORT sDataProvider, stConnectionParams* pConnectionParams, TFinancialQuote* pQuote) PURE;
    STDMETHOD(get_InvalidSymbol)(LONG* pInvalidSymbol) PURE;
    STDMETHOD(AttachDataProviderPtr)(SHORT sDataProvider, CIQFeedData* pDataProviderPtr) PURE;
    STDMETHOD(AutoUpdateDataFile)(stFetchlinkUpdateParams* pUpdateParams) PURE;
    STDMETHOD(DoesDataNeedUpdating)(stFetchlinkUpdateParams* pUpdateParams) PURE;
};
