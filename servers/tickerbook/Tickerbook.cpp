#include "servers/tickerbook/Tickerbook.h"

#include <new>

#include "foundation/COMContainer.h"
#include "foundation/DispatchTable.h"
#include "platform/core/Archive.h"
#include "platform/core/ArchiveException.h"
#include "platform/core/Bstr.h"
#include "servers/tickerbook/TickerbookImp.h"
#include "servers/tickerbook/TickerbookModule.h"

namespace {

// Every method is an exception boundary: a failure inside becomes its error code.
template <class F> HRESULT Guarded(F&& f)
{
    try {
        return f();
    } catch (const com_error& e) {
        return e.Error();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

HRESULT PutText(CString& field, BSTR value)
{
    field = value ? CString(value, static_cast<int>(SysStringLen(value))) : CString();
    return S_OK;
}

HRESULT GetText(const CString& field, BSTR* out)
{
    if (!out) return E_POINTER;
    *out = SysAllocStringLen(field.GetString(), static_cast<UINT>(field.GetLength()));
    return S_OK;
}

template <class T, class V> HRESULT GetValue(T* out, const V& value)
{
    if (!out) return E_POINTER;
    *out = static_cast<T>(value);
    return S_OK;
}

// Puts one of the object's own interfaces into a caller's container slot.
template <class I> HRESULT PutIntoSlot(I*& slot, I* mine)
{
    if (slot == mine) return S_OK;
    if (mine) mine->AddRef();
    I* old = slot;
    slot = mine;
    if (old) old->Release();
    return S_OK;
}

// Every member of ITickerbook by its dispatch id.
const TDispatchMember<ITickerbook> kTickerbookDispatch[] = {
    DispatchEntry<&ITickerbook::get_Version>(DISPID_TICKERBOOK_Version, "Version", DISPATCH_PROPERTYGET),
    DispatchEntry<&ITickerbook::get_dllFilePath>(DISPID_TICKERBOOK_dllFilePath, "dllFilePath", DISPATCH_PROPERTYGET),
    DispatchEntry<&ITickerbook::Serialize>(DISPID_TICKERBOOK_Serialize, "Serialize", DISPATCH_METHOD),
    DispatchEntry<&ITickerbook::get_Entries>(DISPID_TICKERBOOK_Entries, "Entries", DISPATCH_PROPERTYGET),
    DispatchEntry<&ITickerbook::get_OriginalClosePtr>(DISPID_TICKERBOOK_OriginalClosePtr, "OriginalClosePtr", DISPATCH_PROPERTYGET),
    DispatchEntry<&ITickerbook::get_OriginalEntries>(DISPID_TICKERBOOK_OriginalEntries, "OriginalEntries", DISPATCH_PROPERTYGET),
    DispatchEntry<&ITickerbook::get_IndicatorSetCount>(DISPID_TICKERBOOK_IndicatorSetCount, "IndicatorSetCount", DISPATCH_PROPERTYGET),
    DispatchEntry<&ITickerbook::get_SecurityType>(DISPID_TICKERBOOK_SecurityType, "SecurityType", DISPATCH_PROPERTYGET),
    DispatchEntry<&ITickerbook::put_SecurityType>(DISPID_TICKERBOOK_SecurityType, "SecurityType", DISPATCH_PROPERTYPUT),
    DispatchEntry<&ITickerbook::get_OriginalOpenPtr>(DISPID_TICKERBOOK_OriginalOpenPtr, "OriginalOpenPtr", DISPATCH_PROPERTYGET),
    DispatchEntry<&ITickerbook::get_OriginalHighPtr>(DISPID_TICKERBOOK_OriginalHighPtr, "OriginalHighPtr", DISPATCH_PROPERTYGET),
    DispatchEntry<&ITickerbook::get_OriginalLowPtr>(DISPID_TICKERBOOK_OriginalLowPtr, "OriginalLowPtr", DISPATCH_PROPERTYGET),
    DispatchEntry<&ITickerbook::get_OriginalVolumePtr>(DISPID_TICKERBOOK_OriginalVolumePtr, "OriginalVolumePtr", DISPATCH_PROPERTYGET),
    DispatchEntry<&ITickerbook::get_OriginalDatesPtr>(DISPID_TICKERBOOK_OriginalDatesPtr, "OriginalDatesPtr", DISPATCH_PROPERTYGET),
    DispatchEntry<&ITickerbook::get_StockSymbol>(DISPID_TICKERBOOK_StockSymbol, "StockSymbol", DISPATCH_PROPERTYGET),
    DispatchEntry<&ITickerbook::put_StockSymbol>(DISPID_TICKERBOOK_StockSymbol, "StockSymbol", DISPATCH_PROPERTYPUT),
    DispatchEntry<&ITickerbook::get_SecuritysName>(DISPID_TICKERBOOK_SecuritysName, "SecuritysName", DISPATCH_PROPERTYGET),
    DispatchEntry<&ITickerbook::put_SecuritysName>(DISPID_TICKERBOOK_SecuritysName, "SecuritysName", DISPATCH_PROPERTYPUT),
    DispatchEntry<&ITickerbook::get_DatesPtr>(DISPID_TICKERBOOK_DatesPtr, "DatesPtr", DISPATCH_PROPERTYGET),
    DispatchEntry<&ITickerbook::get_OriginalDataOffset>(DISPID_TICKERBOOK_OriginalDataOffset, "OriginalDataOffset", DISPATCH_PROPERTYGET),
    DispatchEntry<&ITickerbook::get_Notes>(DISPID_TICKERBOOK_Notes, "Notes", DISPATCH_PROPERTYGET),
    DispatchEntry<&ITickerbook::put_Notes>(DISPID_TICKERBOOK_Notes, "Notes", DISPATCH_PROPERTYPUT),
    DispatchEntry<&ITickerbook::get_DataFileLoc>(DISPID_TICKERBOOK_DataFileLoc, "DataFileLoc", DISPATCH_PROPERTYGET),
    DispatchEntry<&ITickerbook::put_DataFileLoc>(DISPID_TICKERBOOK_DataFileLoc, "DataFileLoc", DISPATCH_PROPERTYPUT),
    DispatchEntry<&ITickerbook::get_Close30DayAvgRange>(DISPID_TICKERBOOK_Close30DayAvgRange, "Close30DayAvgRange", DISPATCH_PROPERTYGET),
    DispatchEntry<&ITickerbook::get_AvgStdDev>(DISPID_TICKERBOOK_AvgStdDev, "AvgStdDev", DISPATCH_PROPERTYGET),
    DispatchEntry<&ITickerbook::get_AvgSkewness>(DISPID_TICKERBOOK_AvgSkewness, "AvgSkewness", DISPATCH_PROPERTYGET),
    DispatchEntry<&ITickerbook::get_AvgKurtosis>(DISPID_TICKERBOOK_AvgKurtosis, "AvgKurtosis", DISPATCH_PROPERTYGET),
    DispatchEntry<&ITickerbook::get_Close30DayAvgMovementRatio>(DISPID_TICKERBOOK_Close30DayAvgMovementRatio, "Close30DayAvgMovementRatio", DISPATCH_PROPERTYGET),
    DispatchEntry<&ITickerbook::GetIndicatorSet>(DISPID_TICKERBOOK_GetIndicatorSet, "GetIndicatorSet", DISPATCH_METHOD),
    DispatchEntry<&ITickerbook::GetNNDataPtr>(DISPID_TICKERBOOK_GetNNDataPtr, "GetNNDataPtr", DISPATCH_METHOD),
    DispatchEntry<&ITickerbook::get_FilePath>(DISPID_TICKERBOOK_FilePath, "FilePath", DISPATCH_PROPERTYGET),
    DispatchEntry<&ITickerbook::put_FilePath>(DISPID_TICKERBOOK_FilePath, "FilePath", DISPATCH_PROPERTYPUT),
    DispatchEntry<&ITickerbook::AttachProgramManager>(DISPID_TICKERBOOK_AttachProgramManager, "AttachProgramManager", DISPATCH_METHOD),
    DispatchEntry<&ITickerbook::get_RequestedEntries>(DISPID_TICKERBOOK_RequestedEntries, "RequestedEntries", DISPATCH_PROPERTYGET),
    DispatchEntry<&ITickerbook::put_RequestedEntries>(DISPID_TICKERBOOK_RequestedEntries, "RequestedEntries", DISPATCH_PROPERTYPUT),
    DispatchEntry<&ITickerbook::LoadData>(DISPID_TICKERBOOK_LoadData, "LoadData", DISPATCH_METHOD),
    DispatchEntry<&ITickerbook::get_InputClosePtr>(DISPID_TICKERBOOK_InputClosePtr, "InputClosePtr", DISPATCH_PROPERTYGET),
    DispatchEntry<&ITickerbook::get_LastDate>(DISPID_TICKERBOOK_LastDate, "LastDate", DISPATCH_PROPERTYGET),
    DispatchEntry<&ITickerbook::GetBaseClassPtr>(DISPID_TICKERBOOK_GetBaseClassPtr, "GetBaseClassPtr", DISPATCH_METHOD),
    DispatchEntry<&ITickerbook::SetTo>(DISPID_TICKERBOOK_SetTo, "SetTo", DISPATCH_METHOD),
    DispatchEntry<&ITickerbook::get_IsUpToDate>(DISPID_TICKERBOOK_IsUpToDate, "IsUpToDate", DISPATCH_PROPERTYGET),
    DispatchEntry<&ITickerbook::get_DataProvider>(DISPID_TICKERBOOK_DataProvider, "DataProvider", DISPATCH_PROPERTYGET),
    DispatchEntry<&ITickerbook::put_DataProvider>(DISPID_TICKERBOOK_DataProvider, "DataProvider", DISPATCH_PROPERTYPUT),
    DispatchEntry<&ITickerbook::get_ScalingMethod>(DISPID_TICKERBOOK_ScalingMethod, "ScalingMethod", DISPATCH_PROPERTYGET),
    DispatchEntry<&ITickerbook::put_ScalingMethod>(DISPID_TICKERBOOK_ScalingMethod, "ScalingMethod", DISPATCH_PROPERTYPUT),
    DispatchEntry<&ITickerbook::get_DataPtr>(DISPID_TICKERBOOK_DataPtr, "DataPtr", DISPATCH_PROPERTYGET),
    DispatchEntry<&ITickerbook::CleanUp>(DISPID_TICKERBOOK_CleanUp, "CleanUp", DISPATCH_METHOD),
    DispatchEntry<&ITickerbook::get_InputClose>(DISPID_TICKERBOOK_InputClose, "InputClose", DISPATCH_PROPERTYGET),
    DispatchEntry<&ITickerbook::get_InputVolume>(DISPID_TICKERBOOK_InputVolume, "InputVolume", DISPATCH_PROPERTYGET),
    DispatchEntry<&ITickerbook::get_InputOpen>(DISPID_TICKERBOOK_InputOpen, "InputOpen", DISPATCH_PROPERTYGET),
    DispatchEntry<&ITickerbook::get_InputHigh>(DISPID_TICKERBOOK_InputHigh, "InputHigh", DISPATCH_PROPERTYGET),
    DispatchEntry<&ITickerbook::get_InputLow>(DISPID_TICKERBOOK_InputLow, "InputLow", DISPATCH_PROPERTYGET),
    DispatchEntry<&ITickerbook::get_OutputClose>(DISPID_TICKERBOOK_OutputClose, "OutputClose", DISPATCH_PROPERTYGET),
    DispatchEntry<&ITickerbook::get_OutputOpen>(DISPID_TICKERBOOK_OutputOpen, "OutputOpen", DISPATCH_PROPERTYGET),
    DispatchEntry<&ITickerbook::get_OutputHigh>(DISPID_TICKERBOOK_OutputHigh, "OutputHigh", DISPATCH_PROPERTYGET),
    DispatchEntry<&ITickerbook::get_OutputLow>(DISPID_TICKERBOOK_OutputLow, "OutputLow", DISPATCH_PROPERTYGET),
    DispatchEntry<&ITickerbook::get_OutputVolume>(DISPID_TICKERBOOK_OutputVolume, "OutputVolume", DISPATCH_PROPERTYGET),
    DispatchEntry<&ITickerbook::get_OriginalTimePtr>(DISPID_TICKERBOOK_OriginalTimePtr, "OriginalTimePtr", DISPATCH_PROPERTYGET),
    DispatchEntry<&ITickerbook::get_TimePtr>(DISPID_TICKERBOOK_TimePtr, "TimePtr", DISPATCH_PROPERTYGET),
    DispatchEntry<&ITickerbook::get_SpecializedData>(DISPID_TICKERBOOK_SpecializedData, "SpecializedData", DISPATCH_PROPERTYGET),
    DispatchEntry<&ITickerbook::put_SpecializedData>(DISPID_TICKERBOOK_SpecializedData, "SpecializedData", DISPATCH_PROPERTYPUT),
    DispatchEntry<&ITickerbook::get_UseAdjClose>(DISPID_TICKERBOOK_UseAdjClose, "UseAdjClose", DISPATCH_PROPERTYGET),
    DispatchEntry<&ITickerbook::put_UseAdjClose>(DISPID_TICKERBOOK_UseAdjClose, "UseAdjClose", DISPATCH_PROPERTYPUT),
    DispatchEntry<&ITickerbook::GetQuote>(DISPID_TICKERBOOK_GetQuote, "GetQuote", DISPATCH_METHOD),
    DispatchEntry<&ITickerbook::LoginDataProvider>(DISPID_TICKERBOOK_LoginDataProvider, "LoginDataProvider", DISPATCH_METHOD),
    DispatchEntry<&ITickerbook::StreamData>(DISPID_TICKERBOOK_StreamData, "StreamData", DISPATCH_METHOD),
    DispatchEntry<&ITickerbook::ChangeStreamingSymbols>(DISPID_TICKERBOOK_ChangeStreamingSymbols, "ChangeStreamingSymbols", DISPATCH_METHOD),
    DispatchEntry<&ITickerbook::get_IsDataProviderLoggedIn>(DISPID_TICKERBOOK_IsDataProviderLoggedIn, "IsDataProviderLoggedIn", DISPATCH_PROPERTYGET),
    DispatchEntry<&ITickerbook::InitializeStreamingWnd>(DISPID_TICKERBOOK_InitializeStreamingWnd, "InitializeStreamingWnd", DISPATCH_METHOD),
    DispatchEntry<&ITickerbook::DestroyStreamingWnd>(DISPID_TICKERBOOK_DestroyStreamingWnd, "DestroyStreamingWnd", DISPATCH_METHOD),
    DispatchEntry<&ITickerbook::AutoSelectTrainingPeriod>(DISPID_TICKERBOOK_AutoSelectTrainingPeriod, "AutoSelectTrainingPeriod", DISPATCH_METHOD),
    DispatchEntry<&ITickerbook::GetSubscriptionURL>(DISPID_TICKERBOOK_GetSubscriptionURL, "GetSubscriptionURL", DISPATCH_METHOD),
    DispatchEntry<&ITickerbook::LogoutDataProvider>(DISPID_TICKERBOOK_LogoutDataProvider, "LogoutDataProvider", DISPATCH_METHOD),
    DispatchEntry<&ITickerbook::StopStreaming>(DISPID_TICKERBOOK_StopStreaming, "StopStreaming", DISPATCH_METHOD),
    DispatchEntry<&ITickerbook::ClearStreamingSymbols>(DISPID_TICKERBOOK_ClearStreamingSymbols, "ClearStreamingSymbols", DISPATCH_METHOD),
    DispatchEntry<&ITickerbook::LinkDataProvider>(DISPID_TICKERBOOK_LinkDataProvider, "LinkDataProvider", DISPATCH_METHOD),
    DispatchEntry<&ITickerbook::get_IsIntradayData>(DISPID_TICKERBOOK_IsIntradayData, "IsIntradayData", DISPATCH_PROPERTYGET),
    DispatchEntry<&ITickerbook::put_IsIntradayData>(DISPID_TICKERBOOK_IsIntradayData, "IsIntradayData", DISPATCH_PROPERTYPUT),
    DispatchEntry<&ITickerbook::get_IntradayInterval>(DISPID_TICKERBOOK_IntradayInterval, "IntradayInterval", DISPATCH_PROPERTYGET),
    DispatchEntry<&ITickerbook::put_IntradayInterval>(DISPID_TICKERBOOK_IntradayInterval, "IntradayInterval", DISPATCH_PROPERTYPUT),
    DispatchEntry<&ITickerbook::AttachDataProviderPtr>(DISPID_TICKERBOOK_AttachDataProviderPtr, "AttachDataProviderPtr", DISPATCH_METHOD),
    DispatchEntry<&ITickerbook::get_IsMetaStockData>(DISPID_TICKERBOOK_IsMetaStockData, "IsMetaStockData", DISPATCH_PROPERTYGET),
    DispatchEntry<&ITickerbook::get_AllowStreamingData>(DISPID_TICKERBOOK_AllowStreamingData, "AllowStreamingData", DISPATCH_PROPERTYGET),
    DispatchEntry<&ITickerbook::put_AllowStreamingData>(DISPID_TICKERBOOK_AllowStreamingData, "AllowStreamingData", DISPATCH_PROPERTYPUT),
    DispatchEntry<&ITickerbook::get_UsingAdjClose>(DISPID_TICKERBOOK_UsingAdjClose, "UsingAdjClose", DISPATCH_PROPERTYGET),
    DispatchEntry<&ITickerbook::GetCenteredRatio>(DISPID_TICKERBOOK_GetCenteredRatio, "GetCenteredRatio", DISPATCH_METHOD),
    DispatchEntry<&ITickerbook::get_IsRealTimeData>(DISPID_TICKERBOOK_IsRealTimeData, "IsRealTimeData", DISPATCH_PROPERTYGET),
    DispatchEntry<&ITickerbook::get_Sector>(DISPID_TICKERBOOK_Sector, "Sector", DISPATCH_PROPERTYGET),
    DispatchEntry<&ITickerbook::put_Sector>(DISPID_TICKERBOOK_Sector, "Sector", DISPATCH_PROPERTYPUT),
    DispatchEntry<&ITickerbook::get_Industry>(DISPID_TICKERBOOK_Industry, "Industry", DISPATCH_PROPERTYGET),
    DispatchEntry<&ITickerbook::put_Industry>(DISPID_TICKERBOOK_Industry, "Industry", DISPATCH_PROPERTYPUT),
    DispatchEntry<&ITickerbook::get_StreamingStatus>(DISPID_TICKERBOOK_StreamingStatus, "StreamingStatus", DISPATCH_PROPERTYGET),
    DispatchEntry<&ITickerbook::Clear>(DISPID_TICKERBOOK_Clear, "Clear", DISPATCH_METHOD),
    DispatchEntry<&ITickerbook::get_ChaosScore>(DISPID_TICKERBOOK_ChaosScore, "ChaosScore", DISPATCH_PROPERTYGET),
    DispatchEntry<&ITickerbook::get_ExtrapolationScore>(DISPID_TICKERBOOK_ExtrapolationScore, "ExtrapolationScore", DISPATCH_PROPERTYGET),
    DispatchEntry<&ITickerbook::get_QuoteInterval>(DISPID_TICKERBOOK_QuoteInterval, "QuoteInterval", DISPATCH_PROPERTYGET),
    DispatchEntry<&ITickerbook::put_QuoteInterval>(DISPID_TICKERBOOK_QuoteInterval, "QuoteInterval", DISPATCH_PROPERTYPUT),
    DispatchEntry<&ITickerbook::get_LoadingData>(DISPID_TICKERBOOK_LoadingData, "LoadingData", DISPATCH_PROPERTYGET),
    DispatchEntry<&ITickerbook::AddStreamSymbol>(DISPID_TICKERBOOK_AddStreamSymbol, "AddStreamSymbol", DISPATCH_METHOD),
    DispatchEntry<&ITickerbook::RemoveStreamSymbol>(DISPID_TICKERBOOK_RemoveStreamSymbol, "RemoveStreamSymbol", DISPATCH_METHOD),
    DispatchEntry<&ITickerbook::AddLevelIISymbol>(DISPID_TICKERBOOK_AddLevelIISymbol, "AddLevelIISymbol", DISPATCH_METHOD),
    DispatchEntry<&ITickerbook::RemoveLevelIISymbol>(DISPID_TICKERBOOK_RemoveLevelIISymbol, "RemoveLevelIISymbol", DISPATCH_METHOD),
    DispatchEntry<&ITickerbook::ClearLevelIISymbols>(DISPID_TICKERBOOK_ClearLevelIISymbols, "ClearLevelIISymbols", DISPATCH_METHOD),
    DispatchEntry<&ITickerbook::get_DataProviderAvailable>(DISPID_TICKERBOOK_DataProviderAvailable, "DataProviderAvailable", DISPATCH_PROPERTYGET),
    DispatchEntry<&ITickerbook::DeleteData>(DISPID_TICKERBOOK_DeleteData, "DeleteData", DISPATCH_METHOD),
    DispatchEntry<&ITickerbook::get_MaxSymbolsAllowed>(DISPID_TICKERBOOK_MaxSymbolsAllowed, "MaxSymbolsAllowed", DISPATCH_PROPERTYGET),
    DispatchEntry<&ITickerbook::get_WatchingSymbolsCount>(DISPID_TICKERBOOK_WatchingSymbolsCount, "WatchingSymbolsCount", DISPATCH_PROPERTYGET),
};

} // namespace

#define TB_GET(name, type, expr)                                                                             \
    STDMETHODIMP CTickerbook::get_##name(type* p)                                                            \
    {                                                                                                        \
        return GetValue(p, m_pImp->expr);                                                                    \
    }
#define TB_PUT(name, type, field)                                                                            \
    STDMETHODIMP CTickerbook::put_##name(type v)                                                             \
    {                                                                                                        \
        m_pImp->field = v;                                                                                   \
        return S_OK;                                                                                         \
    }
#define TB_ARRAY(name, field)                                                                                \
    STDMETHODIMP CTickerbook::get_##name(void** p)                                                           \
    {                                                                                                        \
        return GetValue(p, static_cast<void*>(m_pImp->field));                                               \
    }
#define TB_STAMPS(name, field)                                                                               \
    STDMETHODIMP CTickerbook::get_##name(LONGLONG** p)                                                       \
    {                                                                                                        \
        return GetValue(p, m_pImp->field);                                                                   \
    }
#define TB_TEXT(name, field)                                                                                 \
    STDMETHODIMP CTickerbook::get_##name(BSTR* p)                                                            \
    {                                                                                                        \
        return GetText(m_pImp->field, p);                                                                    \
    }                                                                                                        \
    STDMETHODIMP CTickerbook::put_##name(BSTR v)                                                             \
    {                                                                                                        \
        return PutText(m_pImp->field, v);                                                                    \
    }

CTickerbook::CTickerbook()
    : m_pImp(std::make_unique<TTickerbookImp>(this)), m_dwDebugMode(GetTickerbookDebugMode())
{
    m_pImp->DebugMode = m_dwDebugMode;
}

CTickerbook::~CTickerbook() = default;

HRESULT CTickerbook::FinalConstruct()
{
    return Guarded([&] { return m_pImp->CreateServers(); });
}

HRESULT CreateTickerbook(CComServerModule* module, IUnknown* outer, REFIID iid, void** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    CTickerbook* object = new (std::nothrow) CTickerbook();
    if (!object) return E_OUTOFMEMORY;
    object->AddRef();
    HRESULT hr = object->FinalConstruct();
    if (SUCCEEDED(hr)) {
        object->AttachModule(module);
        hr = object->QueryInterface(iid, out);
    }
    object->Release();
    return hr;
}

// ---- IDispatch ---------------------------------------------------------------------------------

STDMETHODIMP CTickerbook::GetTypeInfoCount(UINT* count)
{
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
}

STDMETHODIMP CTickerbook::GetTypeInfo(UINT, LCID, ITypeInfo** out)
{
    if (out) *out = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP CTickerbook::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids)
{
    return DispatchIdsOfNames(kTickerbookDispatch, names, count, ids);
}

STDMETHODIMP CTickerbook::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                 EXCEPINFO* exception, UINT* argError)
{
    return DispatchInvokeTable(kTickerbookDispatch, static_cast<ITickerbook*>(this), id, flags, params, result,
                               exception, argError);
}

STDMETHODIMP CTickerbook::InterfaceSupportsErrorInfo(REFIID iid)
{
    return iid == IID_ITickerbook ? S_OK : S_FALSE;
}

// ---- identity and archive ------------------------------------------------------------------------

STDMETHODIMP CTickerbook::get_Version(double* p)
{
    return GetValue(p, kTickerbookVersion);
}

STDMETHODIMP CTickerbook::get_dllFilePath(BSTR* p)
{
    return GetText(GetModulePathOf(reinterpret_cast<const void*>(&CreateTickerbook)), p);
}

STDMETHODIMP CTickerbook::Serialize(CArchive* pArchive)
{
    if (!pArchive) return E_POINTER;
    // An archive error ends the loading of the whole file: it goes to the document as it is.
    try {
        m_pImp->Serialize(*pArchive, m_Lock);
    } catch (const com_error& e) {
        return e.Error();
    }
    return S_OK;
}

// ---- fields --------------------------------------------------------------------------------------

TB_GET(Entries, int, Entries)
TB_ARRAY(OriginalClosePtr, OriginalClosePtr)
TB_GET(OriginalEntries, int, OriginalEntries)
TB_GET(SecurityType, SHORT, SecurityType)
TB_PUT(SecurityType, SHORT, SecurityType)
TB_ARRAY(OriginalOpenPtr, OriginalOpenPtr)
TB_ARRAY(OriginalHighPtr, OriginalHighPtr)
TB_ARRAY(OriginalLowPtr, OriginalLowPtr)
TB_ARRAY(OriginalVolumePtr, OriginalVolumePtr)
TB_STAMPS(OriginalDatesPtr, OriginalDatesPtr)
TB_TEXT(StockSymbol, StockSymbol)
TB_TEXT(SecuritysName, SecuritysName)
TB_STAMPS(DatesPtr, DatesPtr)
TB_GET(OriginalDataOffset, int, GetOriginalDataOffset())
TB_TEXT(Notes, Notes)
TB_TEXT(FilePath, FilePath)
TB_GET(Close30DayAvgRange, double, Close30DayAvgRange)
TB_GET(AvgStdDev, double, AvgStdDev)
TB_GET(AvgSkewness, double, AvgSkewness)
TB_GET(AvgKurtosis, double, AvgKurtosis)
TB_GET(Close30DayAvgMovementRatio, double, Close30DayAvgMovementRatio)
TB_GET(RequestedEntries, int, RequestedEntries)
TB_PUT(RequestedEntries, int, RequestedEntries)
TB_ARRAY(InputClosePtr, InputClose)
TB_GET(ScalingMethod, int, ScalingMethod)
TB_ARRAY(InputClose, InputClose)
TB_ARRAY(InputVolume, InputVolume)
TB_ARRAY(InputOpen, InputOpen)
TB_ARRAY(InputHigh, InputHigh)
TB_ARRAY(InputLow, InputLow)
TB_ARRAY(OutputClose, OutputClose)
TB_ARRAY(OutputOpen, OutputOpen)
TB_ARRAY(OutputHigh, OutputHigh)
TB_ARRAY(OutputLow, OutputLow)
TB_ARRAY(OutputVolume, OutputVolume)
TB_STAMPS(OriginalTimePtr, OriginalTimePtr)
TB_STAMPS(TimePtr, TimePtr)
TB_GET(IsIntradayData, LONG, IsIntradayData)
TB_PUT(IsIntradayData, LONG, IsIntradayData)
TB_GET(IntradayInterval, INT, IntradayInterval)
TB_PUT(IntradayInterval, INT, IntradayInterval)
TB_GET(IsMetaStockData, LONG, IsMetaStockData)
TB_GET(AllowStreamingData, LONG, AllowStreamingData)
TB_PUT(AllowStreamingData, LONG, AllowStreamingData)
TB_GET(UsingAdjClose, LONG, UsingAdjClose)
TB_GET(Sector, int, Sector)
TB_PUT(Sector, int, Sector)
TB_GET(Industry, int, Industry)
TB_PUT(Industry, int, Industry)
TB_GET(QuoteInterval, int, QuoteInterval)
TB_GET(LoadingData, LONG, LoadingData)

STDMETHODIMP CTickerbook::put_QuoteInterval(int v)
{
    m_pImp->QuoteInterval = static_cast<LONGLONG>(v);
    return S_OK;
}

STDMETHODIMP CTickerbook::get_DataFileLoc(BSTR* p)
{
    return GetText(m_pImp->DataFileLoc, p);
}

STDMETHODIMP CTickerbook::put_DataFileLoc(BSTR v)
{
    PutText(m_pImp->DataFileLoc, v);
    return Guarded([&] {
        CComBSTR path(m_pImp->DataFileLoc);
        return m_pImp->COMContainer.m_pSynaptorData
                   ? m_pImp->COMContainer.m_pSynaptorData->put_DataFileLoc(path)
                   : E_POINTER;
    });
}

STDMETHODIMP CTickerbook::put_ScalingMethod(int v)
{
    m_pImp->ScalingMethod = v;
    return Guarded([&] {
        CCOMContainer& c = m_pImp->COMContainer;
        if (!c.m_pSynaptorData || !c.m_pData) return E_POINTER;
        c.m_pSynaptorData->put_ScalingMethod(v);
        return c.m_pData->put_ScalingMethod(v);
    });
}

STDMETHODIMP CTickerbook::get_IndicatorSetCount(LONG bInputSet, int* p)
{
    return GetValue(p, m_pImp->GetIndicatorSetCount(bInputSet));
}

STDMETHODIMP CTickerbook::GetIndicatorSet(LONG bInput, TNNSet<float>** p)
{
    return GetValue(p, bInput ? &m_pImp->InputSet : &m_pImp->OutputSet);
}

STDMETHODIMP CTickerbook::GetNNDataPtr(CCOMContainer* pCOMContainer)
{
    if (!pCOMContainer) return S_FALSE;
    return PutIntoSlot(pCOMContainer->m_pSynaptorData, m_pImp->COMContainer.m_pSynaptorData);
}

STDMETHODIMP CTickerbook::get_DataPtr(CCOMContainer* pCOMContainer)
{
    if (!pCOMContainer) return S_FALSE;
    return PutIntoSlot(pCOMContainer->m_pData, m_pImp->COMContainer.m_pData);
}

STDMETHODIMP CTickerbook::AttachProgramManager(CBaseProgMgr* pProgramManager)
{
    m_pImp->AttachProgramManager(pProgramManager);
    return S_OK;
}

STDMETHODIMP CTickerbook::GetBaseClassPtr(void** p)
{
    return GetValue(p, static_cast<void*>(m_pImp.get()));
}

STDMETHODIMP CTickerbook::CleanUp()
{
    return E_NOTIMPL;
}

STDMETHODIMP CTickerbook::Clear()
{
    m_pImp->Clear(TRUE);
    m_pImp->ClearTexts();
    return S_OK;
}

STDMETHODIMP CTickerbook::DeleteData()
{
    m_pImp->Clear(TRUE);
    return S_OK;
}

// ---- the Data object's own properties ------------------------------------------------------------

STDMETHODIMP CTickerbook::get_SpecializedData(LONG* p)
{
    if (!p) return E_POINTER;
    return Guarded([&] {
        if (!m_pImp->COMContainer.m_pData) return E_POINTER;
        int value = 0;
        const HRESULT hr = m_pImp->COMContainer.m_pData->get_SpecializedData(&value);
        *p = value;
        return hr;
    });
}

STDMETHODIMP CTickerbook::put_SpecializedData(LONG v)
{
    return Guarded([&] {
        return m_pImp->COMContainer.m_pData ? m_pImp->COMContainer.m_pData->put_SpecializedData(v)
                                            : E_POINTER;
    });
}

STDMETHODIMP CTickerbook::get_UseAdjClose(LONG* p)
{
    if (!p) return E_POINTER;
    return Guarded([&] {
        if (!m_pImp->COMContainer.m_pData) return E_POINTER;
        int value = 0;
        const HRESULT hr = m_pImp->COMContainer.m_pData->get_UseAdjClose(&value);
        *p = value;
        return hr;
    });
}

STDMETHODIMP CTickerbook::put_UseAdjClose(LONG v)
{
    CSingleLock lock(&m_Lock, TRUE);
    m_pImp->UseAdjClose = v;
    return Guarded([&] {
        return m_pImp->COMContainer.m_pData ? m_pImp->COMContainer.m_pData->put_UseAdjClose(v) : E_POINTER;
    });
}

// ---- loading -------------------------------------------------------------------------------------

STDMETHODIMP CTickerbook::LoadData(int, CCOMContainer* pCOMContainer, int* pDataLoadingCode)
{
    CSingleLock lock(&m_Lock, TRUE);
    return Guarded([&] {
        const int code = m_pImp->LoadData(pCOMContainer);
        if (pDataLoadingCode) *pDataLoadingCode = code;
        return S_OK;
    });
}

STDMETHODIMP CTickerbook::SetTo(CCOMContainer* pOther)
{
    if (!pOther || !pOther->m_pTickerbook) return S_FALSE;
    CSingleLock lock(&m_Lock, TRUE);
    return Guarded([&] {
        void* base = nullptr;
        pOther->m_pTickerbook->GetBaseClassPtr(&base);
        if (!base || base == m_pImp.get()) return S_FALSE;
        m_pImp->SetTo(*static_cast<TTickerbookImp*>(base));
        return S_OK;
    });
}

STDMETHODIMP CTickerbook::get_LastDate(LONGLONG* p)
{
    CSingleLock lock(&m_Lock, TRUE);
    return GetValue(p, m_pImp->GetLastDate());
}

STDMETHODIMP CTickerbook::get_IsUpToDate(LONG* p)
{
    CSingleLock lock(&m_Lock, TRUE);
    return GetValue(p, m_pImp->IsUpToDate());
}

// ---- scores --------------------------------------------------------------------------------------

STDMETHODIMP CTickerbook::get_ChaosScore(double* p)
{
    return GetValue(p, m_pImp->GetChaosScore());
}

STDMETHODIMP CTickerbook::get_ExtrapolationScore(double* p)
{
    return GetValue(p, m_pImp->GetExtrapolationScore());
}

STDMETHODIMP CTickerbook::GetCenteredRatio(double* pCenteredRatio, LONG* pSuccess)
{
    const BOOL done = m_pImp->GetCenteredRatio(pCenteredRatio);
    if (pSuccess) *pSuccess = done;
    return S_OK;
}

STDMETHODIMP CTickerbook::AutoSelectTrainingPeriod(double* pCenteredRatio, int* pTrainingPeriod,
                                                   LONG* pAdjustedData, LONG bAdjustData, LONG* pSuccess)
{
    CSingleLock lock(&m_Lock, TRUE);
    return Guarded([&] {
        const BOOL result =
            m_pImp->AutoSelectTrainingPeriod(pCenteredRatio, pTrainingPeriod, pAdjustedData, bAdjustData);
        if (pSuccess) *pSuccess = result;
        return S_OK;
    });
}

// ---- the provider side: offline in this build ----------------------------------------------------

STDMETHODIMP CTickerbook::get_DataProvider(int* p)
{
    return GetValue(p, kOfflineProvider);
}

STDMETHODIMP CTickerbook::put_DataProvider(int)
{
    return E_NOTIMPL;
}

STDMETHODIMP CTickerbook::GetQuote(int, stConnectionParams*, TFinancialQuote*)
{
    return E_NOTIMPL;
}

STDMETHODIMP CTickerbook::LoginDataProvider(int, BSTR, BSTR, LONG, int*)
{
    return E_NOTIMPL;
}

STDMETHODIMP CTickerbook::StreamData(int, BSTR, LONG, int, BSTR, LONG*)
{
    return E_NOTIMPL;
}

STDMETHODIMP CTickerbook::ChangeStreamingSymbols(int, BSTR)
{
    return E_NOTIMPL;
}

STDMETHODIMP CTickerbook::get_IsDataProviderLoggedIn(int, LONG*)
{
    return E_NOTIMPL;
}

STDMETHODIMP CTickerbook::InitializeStreamingWnd(CWnd*)
{
    return E_NOTIMPL;
}

STDMETHODIMP CTickerbook::DestroyStreamingWnd()
{
    return E_NOTIMPL;
}

STDMETHODIMP CTickerbook::GetSubscriptionURL(int, BSTR, BSTR, BSTR*)
{
    return E_NOTIMPL;
}

STDMETHODIMP CTickerbook::LogoutDataProvider(int)
{
    return E_NOTIMPL;
}

STDMETHODIMP CTickerbook::StopStreaming(int)
{
    m_pImp->ClearSymbolLists();
    m_pImp->DeactivateQueues();
    return S_OK;
}

STDMETHODIMP CTickerbook::ClearStreamingSymbols(int)
{
    m_pImp->ClearSymbolLists();
    return S_OK;
}

STDMETHODIMP CTickerbook::LinkDataProvider(int, int, CCOMContainer*)
{
    return E_NOTIMPL;
}

STDMETHODIMP CTickerbook::AttachDataProviderPtr(SHORT, CIQFeedData*)
{
    return E_NOTIMPL;
}

STDMETHODIMP CTickerbook::get_IsRealTimeData(LONG*)
{
    return E_NOTIMPL;
}

// No provider is logged in: its status says so, and the provider's own lists are not asked.
STDMETHODIMP CTickerbook::get_StreamingStatus(int, int* p)
{
    return GetValue(p, kStreamingNotLoggedIn);
}

STDMETHODIMP CTickerbook::AddStreamSymbol(int, BSTR, LONG, LONG* pSuccess)
{
    return GetValue(pSuccess, FALSE);
}

STDMETHODIMP CTickerbook::RemoveStreamSymbol(int nProviderType, BSTR bstrSymbol, LONG* pSuccess)
{
    return RemoveLevelIISymbol(nProviderType, bstrSymbol, pSuccess);
}

STDMETHODIMP CTickerbook::AddLevelIISymbol(int, BSTR bstrSymbol, LONG, LONG* pSuccess)
{
    return Guarded([&] {
        m_pImp->AddLevelIIEntry(CString(bstrSymbol));
        return GetValue(pSuccess, FALSE);
    });
}

STDMETHODIMP CTickerbook::RemoveLevelIISymbol(int, BSTR bstrSymbol, LONG* pSuccess)
{
    m_pImp->RemoveLevelIIEntry(CString(bstrSymbol));
    return GetValue(pSuccess, FALSE);
}

STDMETHODIMP CTickerbook::ClearLevelIISymbols(int)
{
    return S_OK;
}

STDMETHODIMP CTickerbook::get_DataProviderAvailable(int, LONG*)
{
    return E_NOTIMPL;
}

STDMETHODIMP CTickerbook::get_MaxSymbolsAllowed(int*)
{
    return E_NOTIMPL;
}

STDMETHODIMP CTickerbook::get_WatchingSymbolsCount(int* p)
{
    return GetValue(p, m_pImp->GetWatchingSymbolsCount());
}
