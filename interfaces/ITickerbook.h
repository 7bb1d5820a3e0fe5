// ITickerbook: one security's prepared data (the loaded series, its working window, the scaled
// network copies, the indicator sets and statistics) and its link to a data provider. Members in
// the order of their table slots; every caller runs in the same process, so arrays, records, the
// archive and containers are handed over by address.
#pragma once

#include "interfaces/TProxySettings.h" // stConnectionParams
#include "platform/core/Dispatch.h"

class CArchive;
class CBaseProgMgr;
class CCOMContainer;
class CIQFeedData;
class CWnd;
struct TFinancialQuote;
template <class T> struct TNNSet;

inline constexpr GUID LIBID_TICKERBOOKCOMLib = QX_GUID("{97501D20-1CCA-47FF-8C1C-EE70615C1028}");
inline constexpr IID IID_ITickerbook = QX_GUID("{4081D122-F6B9-4BEA-B4D4-34F813C18C4B}");
inline constexpr CLSID CLSID_Tickerbook = QX_GUID("{D38BA29D-7AF0-471D-A07F-2C5241AB3337}");

// LoadData's result codes (also the wParam of UM_DATALOADED).
enum : int {
    TICKERBOOK_LOAD_ERROR = 0,
    TICKERBOOK_LOADED = 1,
    TICKERBOOK_UNCHANGED = 2,
    TICKERBOOK_BUSY = 3,
    TICKERBOOK_ALREADY_LOADING = 4,
    TICKERBOOK_NO_FILE = 8,
    TICKERBOOK_TOO_FEW_ENTRIES = 9,
    TICKERBOOK_NO_LOADER = 12,
};

// Dispatch ids: from 1 in slot order, a property's get and put sharing one.
enum : DISPID {
    DISPID_TICKERBOOK_Version = 1,
    DISPID_TICKERBOOK_dllFilePath,
    DISPID_TICKERBOOK_Serialize,
    DISPID_TICKERBOOK_Entries,
    DISPID_TICKERBOOK_OriginalClosePtr,
    DISPID_TICKERBOOK_OriginalEntries,
    DISPID_TICKERBOOK_IndicatorSetCount,
    DISPID_TICKERBOOK_SecurityType,
    DISPID_TICKERBOOK_OriginalOpenPtr,
    DISPID_TICKERBOOK_OriginalHighPtr,
    DISPID_TICKERBOOK_OriginalLowPtr,
    DISPID_TICKERBOOK_OriginalVolumePtr,
    DISPID_TICKERBOOK_OriginalDatesPtr,
    DISPID_TICKERBOOK_StockSymbol,
    DISPID_TICKERBOOK_SecuritysName,
    DISPID_TICKERBOOK_DatesPtr,
    DISPID_TICKERBOOK_OriginalDataOffset,
    DISPID_TICKERBOOK_Notes,
    DISPID_TICKERBOOK_DataFileLoc,
    DISPID_TICKERBOOK_Close30DayAvgRange,
    DISPID_TICKERBOOK_AvgStdDev,
    DISPID_TICKERBOOK_AvgSkewness,
    DISPID_TICKERBOOK_AvgKurtosis,
    DISPID_TICKERBOOK_Close30DayAvgMovementRatio,
    DISPID_TICKERBOOK_GetIndicatorSet,
    DISPID_TICKERBOOK_GetNNDataPtr,
    DISPID_TICKERBOOK_FilePath,
    DISPID_TICKERBOOK_AttachProgramManager,
    DISPID_TICKERBOOK_RequestedEntries,
    DISPID_TICKERBOOK_LoadData,
    DISPID_TICKERBOOK_InputClosePtr,
    DISPID_TICKERBOOK_LastDate,
    DISPID_TICKERBOOK_GetBaseClassPtr,
    DISPID_TICKERBOOK_SetTo,
    DISPID_TICKERBOOK_IsUpToDate,
    DISPID_TICKERBOOK_DataProvider,
    DISPID_TICKERBOOK_ScalingMethod,
    DISPID_TICKERBOOK_DataPtr,
    DISPID_TICKERBOOK_CleanUp,
    DISPID_TICKERBOOK_InputClose,
    DISPID_TICKERBOOK_InputVolume,
    DISPID_TICKERBOOK_InputOpen,
    DISPID_TICKERBOOK_InputHigh,
    DISPID_TICKERBOOK_InputLow,
    DISPID_TICKERBOOK_OutputClose,
    DISPID_TICKERBOOK_OutputOpen,
    DISPID_TICKERBOOK_OutputHigh,
    DISPID_TICKERBOOK_OutputLow,
    DISPID_TICKERBOOK_OutputVolume,
    DISPID_TICKERBOOK_OriginalTimePtr,
    DISPID_TICKERBOOK_TimePtr,
    DISPID_TICKERBOOK_SpecializedData,
    DISPID_TICKERBOOK_UseAdjClose,
    DISPID_TICKERBOOK_GetQuote,
    DISPID_TICKERBOOK_LoginDataProvider,
    DISPID_TICKERBOOK_StreamData,
    DISPID_TICKERBOOK_ChangeStreamingSymbols,
    DISPID_TICKERBOOK_IsDataProviderLoggedIn,
    DISPID_TICKERBOOK_InitializeStreamingWnd,
    DISPID_TICKERBOOK_DestroyStreamingWnd,
    DISPID_TICKERBOOK_AutoSelectTrainingPeriod,
    DISPID_TICKERBOOK_GetSubscriptionURL,
    DISPID_TICKERBOOK_LogoutDataProvider,
    DISPID_TICKERBOOK_StopStreaming,
    DISPID_TICKERBOOK_ClearStreamingSymbols,
    DISPID_TICKERBOOK_LinkDataProvider,
    DISPID_TICKERBOOK_IsIntradayData,
    DISPID_TICKERBOOK_IntradayInterval,
    DISPID_TICKERBOOK_AttachDataProviderPtr,
    DISPID_TICKERBOOK_IsMetaStockData,
    DISPID_TICKERBOOK_AllowStreamingData,
    DISPID_TICKERBOOK_UsingAdjClose,
    DISPID_TICKERBOOK_GetCenteredRatio,
    DISPID_TICKERBOOK_IsRealTimeData,
    DISPID_TICKERBOOK_Sector,
    DISPID_TICKERBOOK_Industry,
    DISPID_TICKERBOOK_StreamingStatus,
    DISPID_TICKERBOOK_Clear,
    DISPID_TICKERBOOK_ChaosScore,
    DISPID_TICKERBOOK_ExtrapolationScore,
    DISPID_TICKERBOOK_QuoteInterval,
    DISPID_TICKERBOOK_LoadingData,
    DISPID_TICKERBOOK_AddStreamSymbol,
    DISPID_TICKERBOOK_RemoveStreamSymbol,
    DISPID_TICKERBOOK_AddLevelIISymbol,
    DISPID_TICKERBOOK_RemoveLevelIISymbol,
    DISPID_TICKERBOOK_ClearLevelIISymbols,
    DISPID_TICKERBOOK_DataProviderAvailable,
    DISPID_TICKERBOOK_DeleteData,
    DISPID_TICKERBOOK_MaxSymbolsAllowed,
    DISPID_TICKERBOOK_WatchingSymbolsCount,
};

// Element arrays are float arrays (the object is always of data type 10); dates and times are
// 64-bit seconds since 1970.
struct ITickerbook : IDispatch {
    QX_INTERFACE_IID(IID_ITickerbook)
    STDMETHOD(get_Version)(double* pVersion) PURE;
    STDMETHOD(get_dllFilePath)(BSTR* pVal) PURE;
    STDMETHOD(Serialize)(CArchive* pArchive) PURE;
    STDMETHOD(get_Entries)(int* pEntries) PURE;
    STDMETHOD(get_OriginalClosePtr)(void** pOriginalClose) PURE;
    STDMETHOD(get_OriginalEntries)(int* pOriginalEntries) PURE;
    STDMETHOD(get_IndicatorSetCount)(LONG bInputSet, int* pIndicatorSetCount) PURE;
    STDMETHOD(get_SecurityType)(SHORT* pSecurityType) PURE;
    STDMETHOD(put_SecurityType)(SHORT newVal) PURE;
    STDMETHOD(get_OriginalOpenPtr)(void** pOriginalOpen) PURE;
    STDMETHOD(get_OriginalHighPtr)(void** pOriginalHigh) PURE;
    STDMETHOD(get_OriginalLowPtr)(void** pOriginalLow) PURE;
    STDMETHOD(get_OriginalVolumePtr)(void** pOriginalVolume) PURE;
    STDMETHOD(get_OriginalDatesPtr)(LONGLONG** pOriginalDates) PURE;
    STDMETHOD(get_StockSymbol)(BSTR* pStockSymbol) PURE;
    STDMETHOD(put_StockSymbol)(BSTR newVal) PURE;
    STDMETHOD(get_SecuritysName)(BSTR* pSecuritysName) PURE;
    STDMETHOD(put_SecuritysName)(BSTR newVal) PURE;
    STDMETHOD(get_DatesPtr)(LONGLONG** pDates) PURE;
    STDMETHOD(get_OriginalDataOffset)(int* pOriginalDataOffset) PURE;
    STDMETHOD(get_Notes)(BSTR* pNotes) PURE;
    STDMETHOD(put_Notes)(BSTR newVal) PURE;
    STDMETHOD(get_DataFileLoc)(BSTR* pDataFileLoc) PURE;
    STDMETHOD(put_DataFileLoc)(BSTR newVal) PURE;
    STDMETHOD(get_Close30DayAvgRange)(double* pClose30DayAvgRange) PURE;
    STDMETHOD(get_AvgStdDev)(double* pAvgStdDev) PURE;
    STDMETHOD(get_AvgSkewness)(double* pAvgSkewness) PURE;
    STDMETHOD(get_AvgKurtosis)(double* pAvgKurtosis) PURE;
    STDMETHOD(get_Close30DayAvgMovementRatio)(double* pClose30DayAvgMovementRatio) PURE;
    // The set itself, changed in place by the caller.
    STDMETHOD(GetIndicatorSet)(LONG bInput, TNNSet<float>** pIndicatorSetPtr) PURE;
    STDMETHOD(GetNNDataPtr)(CCOMContainer* pCOMContainer) PURE;
    STDMETHOD(get_FilePath)(BSTR* pFilePath) PURE;
    STDMETHOD(put_FilePath)(BSTR newVal) PURE;
    STDMETHOD(AttachProgramManager)(CBaseProgMgr* pProgramManager) PURE;
    STDMETHOD(get_RequestedEntries)(int* pRequestedEntries) PURE;
    STDMETHOD(put_RequestedEntries)(int newVal) PURE;
    STDMETHOD(LoadData)(int nDataType, CCOMContainer* pCOMContainer, int* pDataLoadingCode) PURE;
    STDMETHOD(get_InputClosePtr)(void** pInputClose) PURE;
    STDMETHOD(get_LastDate)(LONGLONG* pLastDate) PURE;
    STDMETHOD(GetBaseClassPtr)(void** pBaseClassPtr) PURE;
    STDMETHOD(SetTo)(CCOMContainer* pOtherCOMContainer) PURE;
    STDMETHOD(get_IsUpToDate)(LONG* pIsUpToDate) PURE;
    STDMETHOD(get_DataProvider)(int* pProviderType) PURE;
    STDMETHOD(put_DataProvider)(int newVal) PURE;
    STDMETHOD(get_ScalingMethod)(int* pScalingMethod) PURE;
    STDMETHOD(put_ScalingMethod)(int newVal) PURE;
    STDMETHOD(get_DataPtr)(CCOMContainer* pCOMContainer) PURE;
    STDMETHOD(CleanUp)() PURE;
    STDMETHOD(get_InputClose)(void** pInputClose) PURE;
    STDMETHOD(get_InputVolume)(void** pInputVolume) PURE;
    STDMETHOD(get_InputOpen)(void** pInputOpen) PURE;
    STDMETHOD(get_InputHigh)(void** pInputHigh) PURE;
    STDMETHOD(get_InputLow)(void** pInputLow) PURE;
    STDMETHOD(get_OutputClose)(void** pOutputClose) PURE;
    STDMETHOD(get_OutputOpen)(void** pOutputOpen) PURE;
    STDMETHOD(get_OutputHigh)(void** pOutputHigh) PURE;
    STDMETHOD(get_OutputLow)(void** pOutputLow) PURE;
    STDMETHOD(get_OutputVolume)(void** pOutputVolume) PURE;
    STDMETHOD(get_OriginalTimePtr)(LONGLONG** pOriginalTimePtr) PURE;
    STDMETHOD(get_TimePtr)(LONGLONG** pTimePtr) PURE;
    STDMETHOD(get_SpecializedData)(LONG* pSpecializedData) PURE;
    STDMETHOD(put_SpecializedData)(LONG newVal) PURE;
    STDMETHOD(get_UseAdjClose)(LONG* pVal) PURE;
    STDMETHOD(put_UseAdjClose)(LONG newVal) PURE;
    STDMETHOD(GetQuote)
    (int nProviderType, stConnectionParams* pConnectionParams, TFinancialQuote* pQuote) PURE;
    STDMETHOD(LoginDataProvider)
    (int nProviderType, BSTR bstrUserName, BSTR bstrPassword, LONG bUseSSL, int* pResult) PURE;
    STDMETHOD(StreamData)
    (int nProviderType, BSTR bstrSymbols, LONG bUseProxy, int nProxyPort, BSTR bstrProxyServer,
     LONG* pSuccess) PURE;
    STDMETHOD(ChangeStreamingSymbols)(int nProviderType, BSTR bstrSymbols) PURE;
    STDMETHOD(get_IsDataProviderLoggedIn)(int nProviderType, LONG* pIsDataProviderLoggedIn) PURE;
    STDMETHOD(InitializeStreamingWnd)(HWND* pParent) PURE;
    STDMETHOD(DestroyStreamingWnd)() PURE;
    STDMETHOD(AutoSelectTrainingPeriod)
    (double* pCenteredRatio, int* pTrainingPeriod, LONG* pAdjustedData, LONG bAdjustData,
     LONG* pSuccess) PURE;
    STDMETHOD(GetSubscriptionURL)
    (int nProviderType, BSTR bstrUserName, BSTR bstrPassword, BSTR* pBstrURL) PURE;
    STDMETHOD(LogoutDataProvider)(int nProviderType) PURE;
    STDMETHOD(StopStreaming)(int nProviderType) PURE;
    STDMETHOD(ClearStreamingSymbols)(int nProviderType) PURE;
    STDMETHOD(LinkDataProvider)(int nProviderType, int nModuleType, CCOMContainer* pCOMContainer) PURE;
    STDMETHOD(get_IsIntradayData)(LONG* pIsIntradayData) PURE;
    STDMETHOD(put_IsIntradayData)(LONG newVal) PURE;
    STDMETHOD(get_IntradayInterval)(INT* pIntradayInterval) PURE;
    STDMETHOD(put_IntradayInterval)(INT newVal) PURE;
    STDMETHOD(AttachDataProviderPtr)(SHORT sDataProvider, CIQFeedData* pDataProviderPtr) PURE;
    STDMETHOD(get_IsMetaStockData)(LONG* pVal) PURE;
    STDMETHOD(get_AllowStreamingData)(LONG* pAllowStreamingData) PURE;
    STDMETHOD(put_AllowStreamingData)(LONG newVal) PURE;
    STDMETHOD(get_UsingAdjClose)(LONG* pUsingAdjClose) PURE;
    STDMETHOD(GetCenteredRatio)(double* pCenteredRatio, LONG* pSuccess) PURE;
    STDMETHOD(get_IsRealTimeData)(LONG* pIsRealTimeData) PURE;
    STDMETHOD(get_Sector)(int* pSector) PURE;
    STDMETHOD(put_Sector)(int newVal) PURE;
    STDMETHOD(get_Industry)(int* pIndustry) PURE;
    STDMETHOD(put_Industry)(int newVal) PURE;
    STDMETHOD(get_StreamingStatus)(int nProviderType, int* pStreamingStatus) PURE;
    STDMETHOD(Clear)() PURE;
    STDMETHOD(get_ChaosScore)(double* pChaosScore) PURE;
    STDMETHOD(get_ExtrapolationScore)(double* pExtrapolationScore) PURE;
    STDMETHOD(get_QuoteInterval)(int* pQuoteInterval) PURE;
    STDMETHOD(put_QuoteInterval)(int newVal) PURE;
    STDMETHOD(get_LoadingData)(LONG* pLoadingData) PURE;
    STDMETHOD(AddStreamSymbol)(int nProviderType, BSTR bstrSymbol, LONG bForce, LONG* pSuccess) PURE;
    STDMETHOD(RemoveStreamSymbol)(int nProviderType, BSTR bstrSymbol, LONG* pSuccess) PURE;
    STDMETHOD(AddLevelIISymbol)(int nProviderType, BSTR bstrSymbol, LONG bForce, LONG* pSuccess) PURE;
    STDMETHOD(RemoveLevelIISymbol)(int nProviderType, BSTR bstrSymbol, LONG* pSuccess) PURE;
    STDMETHOD(ClearLevelIISymbols)(int nProviderType) PURE;
    STDMETHOD(get_DataProviderAvailable)(int nProviderType, LONG* pIsAvailable) PURE;
    STDMETHOD(DeleteData)() PURE;
    STDMETHOD(get_MaxSymbolsAllowed)(int* pMaxSymbolsAllowed) PURE;
    STDMETHOD(get_WatchingSymbolsCount)(int* pWatchingSymbolsCount) PURE;
};
