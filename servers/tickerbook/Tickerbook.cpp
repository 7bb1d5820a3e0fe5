#include "servers/tickerbook/Tickerbook.h"

#include <new>

#include "foundation/COMContainer.h"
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

STDMETHODIMP CTickerbook::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*)
{
    return DISP_E_UNKNOWNNAME;
}

STDMETHODIMP CTickerbook::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*)
{
    return DISP_E_MEMBERNOTFOUND;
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
    return E_NOTIMPL;
}

STDMETHODIMP CTickerbook::ClearStreamingSymbols(int)
{
    return E_NOTIMPL;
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

STDMETHODIMP CTickerbook::get_StreamingStatus(int, int*)
{
    return E_NOTIMPL;
}

STDMETHODIMP CTickerbook::AddStreamSymbol(int, BSTR, LONG, LONG*)
{
    return E_NOTIMPL;
}

STDMETHODIMP CTickerbook::RemoveStreamSymbol(int, BSTR, LONG*)
{
    return E_NOTIMPL;
}

STDMETHODIMP CTickerbook::AddLevelIISymbol(int, BSTR, LONG, LONG*)
{
    return E_NOTIMPL;
}

STDMETHODIMP CTickerbook::RemoveLevelIISymbol(int, BSTR, LONG*)
{
    return E_NOTIMPL;
}

STDMETHODIMP CTickerbook::ClearLevelIISymbols(int)
{
    return E_NOTIMPL;
}

STDMETHODIMP CTickerbook::get_DataProviderAvailable(int, LONG*)
{
    return E_NOTIMPL;
}

STDMETHODIMP CTickerbook::get_MaxSymbolsAllowed(int*)
{
    return E_NOTIMPL;
}

STDMETHODIMP CTickerbook::get_WatchingSymbolsCount(int*)
{
    return E_NOTIMPL;
}
