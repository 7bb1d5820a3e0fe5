// A security data object for the tests: the streaming state, the real-time flag and the data
// provider it was given and the login answer are its own; every other call answers E_NOTIMPL.
#pragma once

#include "interfaces/ITickerbook.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"

class FakeTickerbook : public ITickerbook {
public:
    int streamingState = 6;
    LONG realTime = 0;
    int dataProvider = -1;
    int providerPuts = 0;
    int askedProvider = -1;
    // What IsDataProviderLoggedIn answers.
    HRESULT loginResult = E_NOTIMPL;
    LONG loggedIn = 0;
    int loginAskedProvider = -1;

    STDMETHOD(QueryInterface)(REFIID iid, void** out) override
    {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_ITickerbook) {
            *out = this;
            AddRef();
            return S_OK;
        }
        return E_NOINTERFACE;
    }
    STDMETHOD_(ULONG, AddRef)() override { return ++refs; }
    STDMETHOD_(ULONG, Release)() override { return --refs; }
    STDMETHOD(GetTypeInfoCount)(UINT* count) override { return E_NOTIMPL; }
    STDMETHOD(GetTypeInfo)(UINT index, LCID locale, ITypeInfo** out) override { return E_NOTIMPL; }
    STDMETHOD(GetIDsOfNames)(REFIID reserved, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override
    {
        return E_NOTIMPL;
    }
    STDMETHOD(Invoke)
    (DISPID id, REFIID reserved, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
     EXCEPINFO* exception, UINT* argError) override
    {
        return E_NOTIMPL;
    }
    STDMETHOD(get_StreamingStatus)(int nProviderType, int* pStreamingStatus) override
    {
        askedProvider = nProviderType;
        *pStreamingStatus = streamingState;
        return S_OK;
    }
    STDMETHOD(get_IsRealTimeData)(LONG* pIsRealTimeData) override
    {
        *pIsRealTimeData = realTime;
        return S_OK;
    }
    STDMETHOD(put_DataProvider)(int newVal) override
    {
        dataProvider = newVal;
        ++providerPuts;
        return S_OK;
    }
    STDMETHOD(get_Version)(double* pVersion) override { return E_NOTIMPL; }
    STDMETHOD(get_dllFilePath)(BSTR* pVal) override { return E_NOTIMPL; }
    STDMETHOD(Serialize)(CArchive* pArchive) override { return E_NOTIMPL; }
    STDMETHOD(get_Entries)(int* pEntries) override { return E_NOTIMPL; }
    STDMETHOD(get_OriginalClosePtr)(void** pOriginalClose) override { return E_NOTIMPL; }
    STDMETHOD(get_OriginalEntries)(int* pOriginalEntries) override { return E_NOTIMPL; }
    STDMETHOD(get_IndicatorSetCount)(LONG bInputSet, int* pIndicatorSetCount) override { return E_NOTIMPL; }
    STDMETHOD(get_SecurityType)(SHORT* pSecurityType) override { return E_NOTIMPL; }
    STDMETHOD(put_SecurityType)(SHORT newVal) override { return E_NOTIMPL; }
    STDMETHOD(get_OriginalOpenPtr)(void** pOriginalOpen) override { return E_NOTIMPL; }
    STDMETHOD(get_OriginalHighPtr)(void** pOriginalHigh) override { return E_NOTIMPL; }
    STDMETHOD(get_OriginalLowPtr)(void** pOriginalLow) override { return E_NOTIMPL; }
    STDMETHOD(get_OriginalVolumePtr)(void** pOriginalVolume) override { return E_NOTIMPL; }
    STDMETHOD(get_OriginalDatesPtr)(LONGLONG** pOriginalDates) override { return E_NOTIMPL; }
    STDMETHOD(get_StockSymbol)(BSTR* pStockSymbol) override { return E_NOTIMPL; }
    STDMETHOD(put_StockSymbol)(BSTR newVal) override { return E_NOTIMPL; }
    STDMETHOD(get_SecuritysName)(BSTR* pSecuritysName) override { return E_NOTIMPL; }
    STDMETHOD(put_SecuritysName)(BSTR newVal) override { return E_NOTIMPL; }
    STDMETHOD(get_DatesPtr)(LONGLONG** pDates) override { return E_NOTIMPL; }
    STDMETHOD(get_OriginalDataOffset)(int* pOriginalDataOffset) override { return E_NOTIMPL; }
    STDMETHOD(get_Notes)(BSTR* pNotes) override { return E_NOTIMPL; }
    STDMETHOD(put_Notes)(BSTR newVal) override { return E_NOTIMPL; }
    STDMETHOD(get_DataFileLoc)(BSTR* pDataFileLoc) override { return E_NOTIMPL; }
    STDMETHOD(put_DataFileLoc)(BSTR newVal) override { return E_NOTIMPL; }
    STDMETHOD(get_Close30DayAvgRange)(double* pClose30DayAvgRange) override { return E_NOTIMPL; }
    STDMETHOD(get_AvgStdDev)(double* pAvgStdDev) override { return E_NOTIMPL; }
    STDMETHOD(get_AvgSkewness)(double* pAvgSkewness) override { return E_NOTIMPL; }
    STDMETHOD(get_AvgKurtosis)(double* pAvgKurtosis) override { return E_NOTIMPL; }
    STDMETHOD(get_Close30DayAvgMovementRatio)(double* pClose30DayAvgMovementRatio) override
    {
        return E_NOTIMPL;
    }
    STDMETHOD(GetIndicatorSet)(LONG bInput, TNNSet<float>** pIndicatorSetPtr) override { return E_NOTIMPL; }
    STDMETHOD(GetNNDataPtr)(CCOMContainer* pCOMContainer) override { return E_NOTIMPL; }
    STDMETHOD(get_FilePath)(BSTR* pFilePath) override { return E_NOTIMPL; }
    STDMETHOD(put_FilePath)(BSTR newVal) override { return E_NOTIMPL; }
    STDMETHOD(AttachProgramManager)(CBaseProgMgr* pProgramManager) override { return E_NOTIMPL; }
    STDMETHOD(get_RequestedEntries)(int* pRequestedEntries) override { return E_NOTIMPL; }
    STDMETHOD(put_RequestedEntries)(int newVal) override { return E_NOTIMPL; }
    STDMETHOD(LoadData)(int nDataType, CCOMContainer* pCOMContainer, int* pDataLoadingCode) override
    {
        return E_NOTIMPL;
    }
    STDMETHOD(get_InputClosePtr)(void** pInputClose) override { return E_NOTIMPL; }
    STDMETHOD(get_LastDate)(LONGLONG* pLastDate) override { return E_NOTIMPL; }
    STDMETHOD(GetBaseClassPtr)(void** pBaseClassPtr) override { return E_NOTIMPL; }
    STDMETHOD(SetTo)(CCOMContainer* pOtherCOMContainer) override { return E_NOTIMPL; }
    STDMETHOD(get_IsUpToDate)(LONG* pIsUpToDate) override { return E_NOTIMPL; }
    STDMETHOD(get_DataProvider)(int* pProviderType) override { return E_NOTIMPL; }
    STDMETHOD(get_ScalingMethod)(int* pScalingMethod) override { return E_NOTIMPL; }
    STDMETHOD(put_ScalingMethod)(int newVal) override { return E_NOTIMPL; }
    STDMETHOD(get_DataPtr)(CCOMContainer* pCOMContainer) override { return E_NOTIMPL; }
    STDMETHOD(CleanUp)() override { return E_NOTIMPL; }
    STDMETHOD(get_InputClose)(void** pInputClose) override { return E_NOTIMPL; }
    STDMETHOD(get_InputVolume)(void** pInputVolume) override { return E_NOTIMPL; }
    STDMETHOD(get_InputOpen)(void** pInputOpen) override { return E_NOTIMPL; }
    STDMETHOD(get_InputHigh)(void** pInputHigh) override { return E_NOTIMPL; }
    STDMETHOD(get_InputLow)(void** pInputLow) override { return E_NOTIMPL; }
    STDMETHOD(get_OutputClose)(void** pOutputClose) override { return E_NOTIMPL; }
    STDMETHOD(get_OutputOpen)(void** pOutputOpen) override { return E_NOTIMPL; }
    STDMETHOD(get_OutputHigh)(void** pOutputHigh) override { return E_NOTIMPL; }
    STDMETHOD(get_OutputLow)(void** pOutputLow) override { return E_NOTIMPL; }
    STDMETHOD(get_OutputVolume)(void** pOutputVolume) override { return E_NOTIMPL; }
    STDMETHOD(get_OriginalTimePtr)(LONGLONG** pOriginalTimePtr) override { return E_NOTIMPL; }
    STDMETHOD(get_TimePtr)(LONGLONG** pTimePtr) override { return E_NOTIMPL; }
    STDMETHOD(get_SpecializedData)(LONG* pSpecializedData) override { return E_NOTIMPL; }
    STDMETHOD(put_SpecializedData)(LONG newVal) override { return E_NOTIMPL; }
    STDMETHOD(get_UseAdjClose)(LONG* pVal) override { return E_NOTIMPL; }
    STDMETHOD(put_UseAdjClose)(LONG newVal) override { return E_NOTIMPL; }
    STDMETHOD(GetQuote)
    (int nProviderType, stConnectionParams* pConnectionParams, TFinancialQuote* pQuote) override
    {
        return E_NOTIMPL;
    }
    STDMETHOD(LoginDataProvider)
    (int nProviderType, BSTR bstrUserName, BSTR bstrPassword, LONG bUseSSL, int* pResult) override
    {
        return E_NOTIMPL;
    }
    STDMETHOD(StreamData)
    (int nProviderType, BSTR bstrSymbols, LONG bUseProxy, int nProxyPort, BSTR bstrProxyServer,
     LONG* pSuccess) override
    {
        return E_NOTIMPL;
    }
    STDMETHOD(ChangeStreamingSymbols)(int nProviderType, BSTR bstrSymbols) override { return E_NOTIMPL; }
    STDMETHOD(get_IsDataProviderLoggedIn)(int nProviderType, LONG* pIsDataProviderLoggedIn) override
    {
        loginAskedProvider = nProviderType;
        if (SUCCEEDED(loginResult) && pIsDataProviderLoggedIn) *pIsDataProviderLoggedIn = loggedIn;
        return loginResult;
    }
    STDMETHOD(InitializeStreamingWnd)(HWND* pParent) override { return E_NOTIMPL; }
    STDMETHOD(DestroyStreamingWnd)() override { return E_NOTIMPL; }
    STDMETHOD(AutoSelectTrainingPeriod)
    (double* pCenteredRatio, int* pTrainingPeriod, LONG* pAdjustedData, LONG bAdjustData,
     LONG* pSuccess) override
    {
        return E_NOTIMPL;
    }
    STDMETHOD(GetSubscriptionURL)
    (int nProviderType, BSTR bstrUserName, BSTR bstrPassword, BSTR* pBstrURL) override
    {
        return E_NOTIMPL;
    }
    STDMETHOD(LogoutDataProvider)(int nProviderType) override { return E_NOTIMPL; }
    STDMETHOD(StopStreaming)(int nProviderType) override { return E_NOTIMPL; }
    STDMETHOD(ClearStreamingSymbols)(int nProviderType) override { return E_NOTIMPL; }
    STDMETHOD(LinkDataProvider)(int nProviderType, int nModuleType, CCOMContainer* pCOMContainer) override
    {
        return E_NOTIMPL;
    }
    STDMETHOD(get_IsIntradayData)(LONG* pIsIntradayData) override { return E_NOTIMPL; }
    STDMETHOD(put_IsIntradayData)(LONG newVal) override { return E_NOTIMPL; }
    STDMETHOD(get_IntradayInterval)(INT* pIntradayInterval) override { return E_NOTIMPL; }
    STDMETHOD(put_IntradayInterval)(INT newVal) override { return E_NOTIMPL; }
    STDMETHOD(AttachDataProviderPtr)(SHORT sDataProvider, CIQFeedData* pDataProviderPtr) override
    {
        return E_NOTIMPL;
    }
    STDMETHOD(get_IsMetaStockData)(LONG* pVal) override { return E_NOTIMPL; }
    STDMETHOD(get_AllowStreamingData)(LONG* pAllowStreamingData) override { return E_NOTIMPL; }
    STDMETHOD(put_AllowStreamingData)(LONG newVal) override { return E_NOTIMPL; }
    STDMETHOD(get_UsingAdjClose)(LONG* pUsingAdjClose) override { return E_NOTIMPL; }
    STDMETHOD(GetCenteredRatio)(double* pCenteredRatio, LONG* pSuccess) override { return E_NOTIMPL; }
    STDMETHOD(get_Sector)(int* pSector) override { return E_NOTIMPL; }
    STDMETHOD(put_Sector)(int newVal) override { return E_NOTIMPL; }
    STDMETHOD(get_Industry)(int* pIndustry) override { return E_NOTIMPL; }
    STDMETHOD(put_Industry)(int newVal) override { return E_NOTIMPL; }
    STDMETHOD(Clear)() override { return E_NOTIMPL; }
    STDMETHOD(get_ChaosScore)(double* pChaosScore) override { return E_NOTIMPL; }
    STDMETHOD(get_ExtrapolationScore)(double* pExtrapolationScore) override { return E_NOTIMPL; }
    STDMETHOD(get_QuoteInterval)(int* pQuoteInterval) override { return E_NOTIMPL; }
    STDMETHOD(put_QuoteInterval)(int newVal) override { return E_NOTIMPL; }
    STDMETHOD(get_LoadingData)(LONG* pLoadingData) override { return E_NOTIMPL; }
    STDMETHOD(AddStreamSymbol)(int nProviderType, BSTR bstrSymbol, LONG bForce, LONG* pSuccess) override
    {
        return E_NOTIMPL;
    }
    STDMETHOD(RemoveStreamSymbol)(int nProviderType, BSTR bstrSymbol, LONG* pSuccess) override
    {
        return E_NOTIMPL;
    }
    STDMETHOD(AddLevelIISymbol)(int nProviderType, BSTR bstrSymbol, LONG bForce, LONG* pSuccess) override
    {
        return E_NOTIMPL;
    }
    STDMETHOD(RemoveLevelIISymbol)(int nProviderType, BSTR bstrSymbol, LONG* pSuccess) override
    {
        return E_NOTIMPL;
    }
    STDMETHOD(ClearLevelIISymbols)(int nProviderType) override { return E_NOTIMPL; }
    STDMETHOD(get_DataProviderAvailable)(int nProviderType, LONG* pIsAvailable) override { return E_NOTIMPL; }
    STDMETHOD(DeleteData)() override { return E_NOTIMPL; }
    STDMETHOD(get_MaxSymbolsAllowed)(int* pMaxSymbolsAllowed) override { return E_NOTIMPL; }
    STDMETHOD(get_WatchingSymbolsCount)(int* pWatchingSymbolsCount) override { return E_NOTIMPL; }

    ULONG refs = 1;
};

#pragma GCC diagnostic pop
