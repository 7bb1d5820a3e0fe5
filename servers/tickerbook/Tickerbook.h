// CTickerbook: the COM face of the security data object. Calls that change state run under the
// object lock; everything is forwarded to the implementation object.
#pragma once

#include <memory>

#include "foundation/system/DispatchTable.h"
#include "interfaces/ITickerbook.h"
#include "platform/core/ComModule.h"
#include "platform/core/Sync.h"

// Declared by name alone, so users of this header do not depend on the implementation's headers.
// Code that looks inside the object must include TickerbookImp.h.
template <class T> class TTickerbookImpT;
using TTickerbookImp = TTickerbookImpT<float>;

// Returned by get_Version to callers of the interface.
constexpr double kTickerbookVersion = 3.63;

// A reference-counted object: obtain it from CreateTickerbook and end it with Release, not with
// delete. The base class takes the dispatch table of ITickerbook in its constructor, so a new
// interface method needs a declaration here, a body and a row in that table.
class CTickerbook : public CComTableDispatchObject<ITickerbook, ISupportErrorInfo> {
public:
    // Leaves the object without its servers; FinalConstruct must succeed before the object is
    // used.
    CTickerbook();
    ~CTickerbook() override;

    // Creates the object's Data object and network data set; the creation error when it cannot.
    HRESULT FinalConstruct();
    // For code inside this server. The pointer is borrowed and stays valid as long as the COM
    // object does, so the caller needs a reference to the object.
    TTickerbookImp* GetImp() const { return m_pImp.get(); }

    STDMETHODIMP InterfaceSupportsErrorInfo(REFIID iid) override;

    STDMETHODIMP get_Version(double* pVersion) override;
    STDMETHODIMP get_dllFilePath(BSTR* pVal) override;
    // Can end with an exception as well as with an HRESULT, so the caller must be ready for
    // archive exceptions.
    STDMETHODIMP Serialize(CArchive* pArchive) override;
    STDMETHODIMP get_Entries(int* pEntries) override;
    // The void** getters for prices and volumes lend the object's own arrays. Pair them with the
    // matching entry count and fetch them again after a load, as the pointer is a snapshot.
    STDMETHODIMP get_OriginalClosePtr(void** pOriginalClose) override;
    STDMETHODIMP get_OriginalEntries(int* pOriginalEntries) override;
    STDMETHODIMP get_IndicatorSetCount(LONG bInputSet, int* pIndicatorSetCount) override;
    STDMETHODIMP get_SecurityType(SHORT* pSecurityType) override;
    STDMETHODIMP put_SecurityType(SHORT newVal) override;
    STDMETHODIMP get_OriginalOpenPtr(void** pOriginalOpen) override;
    STDMETHODIMP get_OriginalHighPtr(void** pOriginalHigh) override;
    STDMETHODIMP get_OriginalLowPtr(void** pOriginalLow) override;
    STDMETHODIMP get_OriginalVolumePtr(void** pOriginalVolume) override;
    STDMETHODIMP get_OriginalDatesPtr(LONGLONG** pOriginalDates) override;
    STDMETHODIMP get_StockSymbol(BSTR* pStockSymbol) override;
    // The text setters copy the characters, so the caller keeps ownership of its BSTR. Null stores
    // an empty text.
    STDMETHODIMP put_StockSymbol(BSTR newVal) override;
    STDMETHODIMP get_SecuritysName(BSTR* pSecuritysName) override;
    STDMETHODIMP put_SecuritysName(BSTR newVal) override;
    STDMETHODIMP get_DatesPtr(LONGLONG** pDates) override;
    STDMETHODIMP get_OriginalDataOffset(int* pOriginalDataOffset) override;
    STDMETHODIMP get_Notes(BSTR* pNotes) override;
    STDMETHODIMP put_Notes(BSTR newVal) override;
    STDMETHODIMP get_DataFileLoc(BSTR* pDataFileLoc) override;
    // Also passes the location to the network data set. E_POINTER means that this object is
    // absent, not that the text was refused.
    STDMETHODIMP put_DataFileLoc(BSTR newVal) override;
    STDMETHODIMP get_Close30DayAvgRange(double* pClose30DayAvgRange) override;
    STDMETHODIMP get_AvgStdDev(double* pAvgStdDev) override;
    STDMETHODIMP get_AvgSkewness(double* pAvgSkewness) override;
    STDMETHODIMP get_AvgKurtosis(double* pAvgKurtosis) override;
    STDMETHODIMP get_Close30DayAvgMovementRatio(double* pClose30DayAvgMovementRatio) override;
    STDMETHODIMP GetIndicatorSet(LONG bInput, TNNSet<float>** pIndicatorSetPtr) override;
    // Fills the container's m_pSynaptorData and releases what was there before. Clear a new
    // container's slots to null before the first call.
    STDMETHODIMP GetNNDataPtr(CCOMContainer* pCOMContainer) override;
    STDMETHODIMP get_FilePath(BSTR* pFilePath) override;
    STDMETHODIMP put_FilePath(BSTR newVal) override;
    STDMETHODIMP AttachProgramManager(CBaseProgMgr* pProgramManager) override;
    STDMETHODIMP get_RequestedEntries(int* pRequestedEntries) override;
    STDMETHODIMP put_RequestedEntries(int newVal) override;
    // Read the outcome from pDataLoadingCode; it may be null when the caller does not need it.
    STDMETHODIMP LoadData(int nDataType, CCOMContainer* pCOMContainer, int* pDataLoadingCode) override;
    STDMETHODIMP get_InputClosePtr(void** pInputClose) override;
    STDMETHODIMP get_LastDate(LONGLONG* pLastDate) override;
    STDMETHODIMP GetBaseClassPtr(void** pBaseClassPtr) override;
    // S_FALSE means that nothing was copied: no container, no object in it, or the object itself.
    // The other object must be of this class, since its implementation is read directly.
    STDMETHODIMP SetTo(CCOMContainer* pOtherCOMContainer) override;
    STDMETHODIMP get_IsUpToDate(LONG* pIsUpToDate) override;
    STDMETHODIMP get_DataProvider(int* pProviderType) override;
    STDMETHODIMP put_DataProvider(int newVal) override;
    STDMETHODIMP get_ScalingMethod(int* pScalingMethod) override;
    // Sets the method in three places: this object, the network data set and the Data object.
    STDMETHODIMP put_ScalingMethod(int newVal) override;
    STDMETHODIMP get_DataPtr(CCOMContainer* pCOMContainer) override;
    STDMETHODIMP CleanUp() override;
    STDMETHODIMP get_InputClose(void** pInputClose) override;
    STDMETHODIMP get_InputVolume(void** pInputVolume) override;
    STDMETHODIMP get_InputOpen(void** pInputOpen) override;
    STDMETHODIMP get_InputHigh(void** pInputHigh) override;
    STDMETHODIMP get_InputLow(void** pInputLow) override;
    STDMETHODIMP get_OutputClose(void** pOutputClose) override;
    STDMETHODIMP get_OutputOpen(void** pOutputOpen) override;
    STDMETHODIMP get_OutputHigh(void** pOutputHigh) override;
    STDMETHODIMP get_OutputLow(void** pOutputLow) override;
    STDMETHODIMP get_OutputVolume(void** pOutputVolume) override;
    STDMETHODIMP get_OriginalTimePtr(LONGLONG** pOriginalTimePtr) override;
    STDMETHODIMP get_TimePtr(LONGLONG** pTimePtr) override;
    STDMETHODIMP get_SpecializedData(LONG* pSpecializedData) override;
    STDMETHODIMP put_SpecializedData(LONG newVal) override;
    STDMETHODIMP get_UseAdjClose(LONG* pVal) override;
    // Kept here and passed to the Data object, while the getter asks the Data object alone.
    STDMETHODIMP put_UseAdjClose(LONG newVal) override;
    // pQuote comes back reset when the answer is not S_OK, except for a null pQuote, which gives
    // E_POINTER.
    STDMETHODIMP GetQuote(int nProviderType, stConnectionParams* pConnectionParams,
                          TFinancialQuote* pQuote) override;
    STDMETHODIMP LoginDataProvider(int nProviderType, BSTR bstrUserName, BSTR bstrPassword, LONG bUseSSL,
                                   int* pResult) override;
    STDMETHODIMP StreamData(int nProviderType, BSTR bstrSymbols, LONG bUseProxy, int nProxyPort,
                            BSTR bstrProxyServer, LONG* pSuccess) override;
    STDMETHODIMP ChangeStreamingSymbols(int nProviderType, BSTR bstrSymbols) override;
    STDMETHODIMP get_IsDataProviderLoggedIn(int nProviderType, LONG* pIsDataProviderLoggedIn) override;
    STDMETHODIMP InitializeStreamingWnd(HWND* pParent) override;
    STDMETHODIMP DestroyStreamingWnd() override;
    // The call returns S_OK even when no period was chosen; pSuccess tells the two cases apart.
    STDMETHODIMP AutoSelectTrainingPeriod(double* pCenteredRatio, int* pTrainingPeriod, LONG* pAdjustedData,
                                          LONG bAdjustData, LONG* pSuccess) override;
    // The caller frees the returned BSTR. An empty one means that no page is known.
    STDMETHODIMP GetSubscriptionURL(int nProviderType, BSTR bstrUserName, BSTR bstrPassword,
                                    BSTR* pBstrURL) override;
    STDMETHODIMP LogoutDataProvider(int nProviderType) override;
    STDMETHODIMP StopStreaming(int nProviderType) override;
    STDMETHODIMP ClearStreamingSymbols(int nProviderType) override;
    // Passes this object's client to the module in the container: nModuleType 0 for Fetchlink, 1
    // for Tickerbook.
    STDMETHODIMP LinkDataProvider(int nProviderType, int nModuleType, CCOMContainer* pCOMContainer) override;
    STDMETHODIMP get_IsIntradayData(LONG* pIsIntradayData) override;
    STDMETHODIMP put_IsIntradayData(LONG newVal) override;
    STDMETHODIMP get_IntradayInterval(INT* pIntradayInterval) override;
    STDMETHODIMP put_IntradayInterval(INT newVal) override;
    // The receiving end of LinkDataProvider.
    STDMETHODIMP AttachDataProviderPtr(SHORT sDataProvider, CIQFeedData* pDataProviderPtr) override;
    STDMETHODIMP get_IsMetaStockData(LONG* pVal) override;
    STDMETHODIMP get_AllowStreamingData(LONG* pAllowStreamingData) override;
    STDMETHODIMP put_AllowStreamingData(LONG newVal) override;
    STDMETHODIMP get_UsingAdjClose(LONG* pUsingAdjClose) override;
    STDMETHODIMP GetCenteredRatio(double* pCenteredRatio, LONG* pSuccess) override;
    STDMETHODIMP get_IsRealTimeData(LONG* pIsRealTimeData) override;
    STDMETHODIMP get_Sector(int* pSector) override;
    STDMETHODIMP put_Sector(int newVal) override;
    STDMETHODIMP get_Industry(int* pIndustry) override;
    STDMETHODIMP put_Industry(int newVal) override;
    STDMETHODIMP get_StreamingStatus(int nProviderType, int* pStreamingStatus) override;
    // Drops the data and the texts. Use DeleteData to keep the texts.
    STDMETHODIMP Clear() override;
    STDMETHODIMP get_ChaosScore(double* pChaosScore) override;
    STDMETHODIMP get_ExtrapolationScore(double* pExtrapolationScore) override;
    STDMETHODIMP get_QuoteInterval(int* pQuoteInterval) override;
    STDMETHODIMP put_QuoteInterval(int newVal) override;
    STDMETHODIMP get_LoadingData(LONG* pLoadingData) override;
    STDMETHODIMP AddStreamSymbol(int nProviderType, BSTR bstrSymbol, LONG bForce, LONG* pSuccess) override;
    STDMETHODIMP RemoveStreamSymbol(int nProviderType, BSTR bstrSymbol, LONG* pSuccess) override;
    // Records the symbol in the object's own table even without a connection; pSuccess speaks for
    // the client's watch alone.
    STDMETHODIMP AddLevelIISymbol(int nProviderType, BSTR bstrSymbol, LONG bForce, LONG* pSuccess) override;
    STDMETHODIMP RemoveLevelIISymbol(int nProviderType, BSTR bstrSymbol, LONG* pSuccess) override;
    // Affects the client's watches; entries made by AddLevelIISymbol remain in the object's table.
    STDMETHODIMP ClearLevelIISymbols(int nProviderType) override;
    STDMETHODIMP get_DataProviderAvailable(int nProviderType, LONG* pIsAvailable) override;
    STDMETHODIMP DeleteData() override;
    STDMETHODIMP get_MaxSymbolsAllowed(int* pMaxSymbolsAllowed) override;
    STDMETHODIMP get_WatchingSymbolsCount(int* pWatchingSymbolsCount) override;

private:
    // Declared before m_pImp, so it is destroyed after it and still exists while the
    // implementation shuts down. Keep this order.
    CCriticalSection m_Lock;
    // The sole owner of the implementation. Pointers from GetImp, GetBaseClassPtr and
    // GetIndicatorSet all end when this member is destroyed.
    std::unique_ptr<TTickerbookImp> m_pImp;
    // Set in the constructor and copied from there into the implementation; a change made here
    // later would not reach that copy.
    DWORD m_dwDebugMode = 0;
};

// The class table's creation: an object whose servers cannot be created is not handed out.
HRESULT CreateTickerbook(CComServerModule* module, IUnknown* outer, REFIID iid, void** out);
