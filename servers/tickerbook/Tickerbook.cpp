/*
 * Turns COM calls on the security data object into field reads, field writes and calls on the
 * implementation object in m_pImp. Plain properties share a few helper templates and macros, and
 * the dispatch table lists the members for callers that come in by dispatch id. Creation has two
 * steps: the constructor builds the implementation, then FinalConstruct creates the servers it
 * works with, and CreateTickerbook runs both before it hands out an interface. Loading, copying,
 * choosing a training period and starting a stream share m_Lock. Calls about the provider go
 * through the implementation to an IQFeed client, which LinkDataProvider can pass on to another
 * object.
 */
#include "servers/tickerbook/Tickerbook.h"

#include <new>

#include "foundation/net/ServiceHosts.h"
#include "foundation/system/COMContainer.h"
#include "foundation/system/DispatchTable.h"
#include "foundation/system/RegistryAccess.h"
#include "interfaces/IFetchlink.h"
#include "iqfeed/IQFeedData.h"
#include "platform/core/Archive.h"
#include "platform/core/ArchiveException.h"
#include "platform/core/Bstr.h"
#include "servers/tickerbook/TickerbookImp.h"
#include "servers/tickerbook/TickerbookModule.h"

namespace {

// A null BSTR is a valid empty string in COM, so it clears the field instead of being an error.
// The length comes from SysStringLen, which reads the stored length and does not stop at an
// embedded null character.
HRESULT PutText(CString& field, BSTR value)
{
    field = value ? CString(value, static_cast<int>(SysStringLen(value))) : CString();
    return S_OK;
}

// The caller receives a new BSTR and must free it with SysFreeString. An empty field gives a
// string of length 0, not an error.
HRESULT GetText(const CString& field, BSTR* out)
{
    if (!out) return E_POINTER;
    *out = SysAllocStringLen(field.GetString(), static_cast<UINT>(field.GetLength()));
    return S_OK;
}

// Converts to the caller's type, for instance a BOOL result to LONG. The value is an argument, so
// it is worked out before the pointer is tested: a getter that computes its result does that work
// even when it then answers E_POINTER.
template <class T, class V> HRESULT GetValue(T* out, const V& value)
{
    if (!out) return E_POINTER;
    *out = static_cast<T>(value);
    return S_OK;
}

// Puts one of the object's own interfaces into a caller's container slot.
template <class I> HRESULT PutIntoSlot(I*& slot, I* mine)
{
    // The slot already holds a reference to this interface. Returning here keeps that one
    // reference, where a second AddRef would leave one that nobody releases.
    if (slot == mine) return S_OK;
    // The slot gets a reference of its own, taken before the old one is given up. A null interface
    // of ours is allowed: it empties the slot and still gives S_OK.
    if (mine) mine->AddRef();
    I* old = slot;
    slot = mine;
    // Released last, when the slot already shows the new interface, so code that runs during the
    // release does not find the old pointer there. The slot must hold null or an owned reference
    // on entry, or this call would release something it does not own.
    if (old) old->Release();
    return S_OK;
}

// Every member of ITickerbook by its dispatch id, in slot order.
#define DISP_ENTRY(member, name, kind)                                                                       \
    DispatchEntry<&ITickerbook::member>(DISPID_TICKERBOOK_##name, #name, kind)
// DISP_GET(Notes) becomes the entry for get_Notes with the id DISPID_TICKERBOOK_Notes and the name
// "Notes". The prefix goes on the C++ member alone, so the dispatch id and the name stay those of
// the property.
#define DISP_GET(name) DISP_ENTRY(get_##name, name, DISPATCH_PROPERTYGET)
// Uses the same id and name as the getter's row, so the two rows of a property differ in member
// and kind. A property without such a row, like Entries, is read-only through the table.
#define DISP_PUT(name) DISP_ENTRY(put_##name, name, DISPATCH_PROPERTYPUT)
// A method has no prefix, so the member name and the dispatch name are the same word.
#define DISP_METHOD(name) DISP_ENTRY(name, name, DISPATCH_METHOD)
// clang-format off
const TDispatchMember<ITickerbook> kTickerbookDispatch[] = {
    DISP_GET(Version), DISP_GET(dllFilePath), DISP_METHOD(Serialize), DISP_GET(Entries),
    DISP_GET(OriginalClosePtr), DISP_GET(OriginalEntries), DISP_GET(IndicatorSetCount), DISP_GET(SecurityType),
    DISP_PUT(SecurityType), DISP_GET(OriginalOpenPtr), DISP_GET(OriginalHighPtr), DISP_GET(OriginalLowPtr),
    DISP_GET(OriginalVolumePtr), DISP_GET(OriginalDatesPtr), DISP_GET(StockSymbol), DISP_PUT(StockSymbol),
    DISP_GET(SecuritysName), DISP_PUT(SecuritysName), DISP_GET(DatesPtr), DISP_GET(OriginalDataOffset),
    DISP_GET(Notes), DISP_PUT(Notes), DISP_GET(DataFileLoc), DISP_PUT(DataFileLoc),
    DISP_GET(Close30DayAvgRange), DISP_GET(AvgStdDev), DISP_GET(AvgSkewness), DISP_GET(AvgKurtosis),
    DISP_GET(Close30DayAvgMovementRatio), DISP_METHOD(GetIndicatorSet), DISP_METHOD(GetNNDataPtr),
    DISP_GET(FilePath), DISP_PUT(FilePath), DISP_METHOD(AttachProgramManager), DISP_GET(RequestedEntries),
    DISP_PUT(RequestedEntries), DISP_METHOD(LoadData), DISP_GET(InputClosePtr), DISP_GET(LastDate),
    DISP_METHOD(GetBaseClassPtr), DISP_METHOD(SetTo), DISP_GET(IsUpToDate), DISP_GET(DataProvider),
    DISP_PUT(DataProvider), DISP_GET(ScalingMethod), DISP_PUT(ScalingMethod), DISP_GET(DataPtr),
    DISP_METHOD(CleanUp), DISP_GET(InputClose), DISP_GET(InputVolume), DISP_GET(InputOpen), DISP_GET(InputHigh),
    DISP_GET(InputLow), DISP_GET(OutputClose), DISP_GET(OutputOpen), DISP_GET(OutputHigh), DISP_GET(OutputLow),
    DISP_GET(OutputVolume), DISP_GET(OriginalTimePtr), DISP_GET(TimePtr), DISP_GET(SpecializedData),
    DISP_PUT(SpecializedData), DISP_GET(UseAdjClose), DISP_PUT(UseAdjClose), DISP_METHOD(GetQuote),
    DISP_METHOD(LoginDataProvider), DISP_METHOD(StreamData), DISP_METHOD(ChangeStreamingSymbols),
    DISP_GET(IsDataProviderLoggedIn), DISP_METHOD(InitializeStreamingWnd), DISP_METHOD(DestroyStreamingWnd),
    DISP_METHOD(AutoSelectTrainingPeriod), DISP_METHOD(GetSubscriptionURL), DISP_METHOD(LogoutDataProvider),
    DISP_METHOD(StopStreaming), DISP_METHOD(ClearStreamingSymbols), DISP_METHOD(LinkDataProvider),
    DISP_GET(IsIntradayData), DISP_PUT(IsIntradayData), DISP_GET(IntradayInterval), DISP_PUT(IntradayInterval),
    DISP_METHOD(AttachDataProviderPtr), DISP_GET(IsMetaStockData), DISP_GET(AllowStreamingData),
    DISP_PUT(AllowStreamingData), DISP_GET(UsingAdjClose), DISP_METHOD(GetCenteredRatio),
    DISP_GET(IsRealTimeData), DISP_GET(Sector), DISP_PUT(Sector), DISP_GET(Industry), DISP_PUT(Industry),
    DISP_GET(StreamingStatus), DISP_METHOD(Clear), DISP_GET(ChaosScore), DISP_GET(ExtrapolationScore),
    DISP_GET(QuoteInterval), DISP_PUT(QuoteInterval), DISP_GET(LoadingData), DISP_METHOD(AddStreamSymbol),
    DISP_METHOD(RemoveStreamSymbol), DISP_METHOD(AddLevelIISymbol), DISP_METHOD(RemoveLevelIISymbol),
    DISP_METHOD(ClearLevelIISymbols), DISP_GET(DataProviderAvailable), DISP_METHOD(DeleteData),
    DISP_GET(MaxSymbolsAllowed), DISP_GET(WatchingSymbolsCount),
};
// clang-format on
#undef DISP_METHOD
#undef DISP_PUT
#undef DISP_GET
#undef DISP_ENTRY

} // namespace

// The third argument is pasted behind m_pImp->, so it can be a field or a call, as in
// GetOriginalDataOffset(). Use it for values that need no other object and no lock.
#define TB_GET(name, type, expr)                                                                             \
    STDMETHODIMP CTickerbook::get_##name(type* p)                                                            \
    {                                                                                                        \
        return GetValue(p, m_pImp->expr);                                                                    \
    }
// Stores the value as it comes, with no range check, and reports S_OK. A setter that must also
// tell the Data object or the network data set is written out by hand, as put_ScalingMethod is.
#define TB_PUT(name, type, field)                                                                            \
    STDMETHODIMP CTickerbook::put_##name(type v)                                                             \
    {                                                                                                        \
        m_pImp->field = v;                                                                                   \
        return S_OK;                                                                                         \
    }
// Hands out the implementation's own pointer, not a copy of the array. The caller must not free it
// and has to know the element type, since void* drops it. The pointer is the one held at the
// moment of the call and does not follow a later change of the field.
#define TB_ARRAY(name, field)                                                                                \
    STDMETHODIMP CTickerbook::get_##name(void** p)                                                           \
    {                                                                                                        \
        return GetValue(p, static_cast<void*>(m_pImp->field));                                               \
    }
// Same borrowed pointer as TB_ARRAY, but typed, because the date and time arrays hold LONGLONG
// values.
#define TB_STAMPS(name, field)                                                                               \
    STDMETHODIMP CTickerbook::get_##name(LONGLONG** p)                                                       \
    {                                                                                                        \
        return GetValue(p, m_pImp->field);                                                                   \
    }
// Makes the getter and the setter of a text together, so both use the same field. DataFileLoc is
// not made this way because its setter has a second receiver.
#define TB_TEXT(name, field)                                                                                 \
    STDMETHODIMP CTickerbook::get_##name(BSTR* p)                                                            \
    {                                                                                                        \
        return GetText(m_pImp->field, p);                                                                    \
    }                                                                                                        \
    STDMETHODIMP CTickerbook::put_##name(BSTR v)                                                             \
    {                                                                                                        \
        return PutText(m_pImp->field, v);                                                                    \
    }

// The implementation gets this pointer while the object is still under construction, so its
// constructor may keep the pointer but must not rely on a finished object. Nothing that reports
// failure by HRESULT belongs here; that is the task of FinalConstruct.
CTickerbook::CTickerbook()
    : CComTableDispatchObject(kTickerbookDispatch), m_pImp(std::make_unique<TTickerbookImp>(this)),
      m_dwDebugMode(GetTickerbookDebugMode())
{
    // Copied in the body because the implementation is built before m_dwDebugMode is set: members
    // are initialised in the order of their declaration.
    m_pImp->DebugMode = m_dwDebugMode;
}

// Defaulted here and not in the header because destroying the unique_ptr needs the complete
// TTickerbookImp type, which the header just declares.
CTickerbook::~CTickerbook() = default;

HRESULT CTickerbook::FinalConstruct()
{
    // CreateServers reports failure through its HRESULT, and CreateTickerbook stops on it before
    // any interface is handed out.
    return ComBoundary([&] { return m_pImp->CreateServers(); });
}

HRESULT CreateTickerbook(CComServerModule* module, IUnknown* outer, REFIID iid, void** out)
{
    // The out pointer is cleared before the other tests, so each later failure leaves the caller
    // with null and not with an old value.
    if (!out) return E_POINTER;
    *out = nullptr;
    // The object has no support for an outer unknown, and COM has a fixed error code for that
    // refusal.
    if (outer) return CLASS_E_NOAGGREGATION;
    CTickerbook* object = new (std::nothrow) CTickerbook();
    if (!object) return E_OUTOFMEMORY;
    // A reference held by this function while the object is being set up. Code in FinalConstruct
    // that takes and releases a reference then cannot destroy the object halfway.
    object->AddRef();
    HRESULT hr = object->FinalConstruct();
    if (SUCCEEDED(hr)) {
        // Attached after the servers exist, so an object that failed to set up is not tied to the
        // module.
        object->AttachModule(module);
        hr = object->QueryInterface(iid, out);
    }
    // Gives up the function's own reference. After a successful QueryInterface there are two, and
    // the caller's remains. After a failure there is no other holder, so this call destroys the
    // object, and hr still carries the reason.
    object->Release();
    return hr;
}

// ---- error information ---------------------------------------------------------------------------

STDMETHODIMP CTickerbook::InterfaceSupportsErrorInfo(REFIID iid)
{
    // S_FALSE is the standard answer for an interface without error information; it is not a
    // failure code.
    return iid == IID_ITickerbook ? S_OK : S_FALSE;
}

// ---- identity and archive ------------------------------------------------------------------------

STDMETHODIMP CTickerbook::get_Version(double* p)
{
    return GetValue(p, kTickerbookVersion);
}

STDMETHODIMP CTickerbook::get_dllFilePath(BSTR* p)
{
    // The address of a function compiled into this server identifies its module, so the path is
    // that of the server file and not of the program that loaded it.
    return GetText(GetModulePathOf(reinterpret_cast<const void*>(&CreateTickerbook)), p);
}

STDMETHODIMP CTickerbook::Serialize(CArchive* pArchive)
{
    if (!pArchive) return E_POINTER;
    // An archive error ends the loading of the whole file: it goes to the document as it is.
    try {
        // The lock is passed on, not taken here, so the implementation controls which part of the
        // archive work runs under it.
        m_pImp->Serialize(*pArchive, m_Lock);
    } catch (const com_error& e) {
        // Errors of COM calls made during the archive work become the return value. Other
        // exceptions are not caught here, which is how an archive error reaches the document.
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
    // The field is wider than the property. A value set here fits into int, so get_QuoteInterval
    // returns it unchanged.
    m_pImp->QuoteInterval = static_cast<LONGLONG>(v);
    return S_OK;
}

STDMETHODIMP CTickerbook::get_DataFileLoc(BSTR* p)
{
    return GetText(m_pImp->DataFileLoc, p);
}

STDMETHODIMP CTickerbook::put_DataFileLoc(BSTR v)
{
    // The object's own copy is stored first and stays even when the forwarding below fails, so
    // get_DataFileLoc already returns the new text when this call answers E_POINTER.
    PutText(m_pImp->DataFileLoc, v);
    return ComBoundary([&] {
        // Owns the BSTR for the length of the call and frees it on return.
        CComBSTR path(m_pImp->DataFileLoc);
        return m_pImp->COMContainer.m_pSynaptorData
                   ? m_pImp->COMContainer.m_pSynaptorData->put_DataFileLoc(path)
                   : E_POINTER;
    });
}

STDMETHODIMP CTickerbook::put_ScalingMethod(int v)
{
    m_pImp->ScalingMethod = v;
    return ComBoundary([&] {
        CCOMContainer& c = m_pImp->COMContainer;
        // Both receivers are tested before either is called, so a missing one does not leave the
        // other with a new method. The object's own field has been set by then in any case.
        if (!c.m_pSynaptorData || !c.m_pData) return E_POINTER;
        c.m_pSynaptorData->put_ScalingMethod(v);
        // The result of the whole call is that of the Data object.
        return c.m_pData->put_ScalingMethod(v);
    });
}

STDMETHODIMP CTickerbook::get_IndicatorSetCount(LONG bInputSet, int* p)
{
    return GetValue(p, m_pImp->GetIndicatorSetCount(bInputSet));
}

STDMETHODIMP CTickerbook::GetIndicatorSet(LONG bInput, TNNSet<float>** p)
{
    // Any nonzero flag selects the input set. The pointer leads into the implementation object, so
    // it is borrowed and ends with it.
    return GetValue(p, bInput ? &m_pImp->InputSet : &m_pImp->OutputSet);
}

STDMETHODIMP CTickerbook::GetNNDataPtr(CCOMContainer* pCOMContainer)
{
    // With no container there is nothing to fill, which counts as "nothing done" and not as an
    // error. On success the container owns one reference that its holder must release.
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
    // The void pointer holds exactly a TTickerbookImp*, and a receiver must cast it back to that
    // same type, as SetTo does. It adds no reference: the caller has to keep the COM object alive
    // while it uses the pointer.
    return GetValue(p, static_cast<void*>(m_pImp.get()));
}

STDMETHODIMP CTickerbook::CleanUp()
{
    return E_NOTIMPL;
}

STDMETHODIMP CTickerbook::Clear()
{
    m_pImp->Clear(TRUE);
    // Clears the texts as well, and this step is the whole difference from DeleteData, which
    // leaves them in place.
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
    // Tested here because the pointer is written inside the lambda and does not pass through
    // GetValue.
    if (!p) return E_POINTER;
    return ComBoundary([&] {
        if (!m_pImp->COMContainer.m_pData) return E_POINTER;
        // The Data object's getter wants an int pointer and the caller gave a LONG pointer, which
        // are different types even at equal size, so the value goes through a local. It starts at
        // 0, so a call that fails without writing gives the caller 0.
        int value = 0;
        const HRESULT hr = m_pImp->COMContainer.m_pData->get_SpecializedData(&value);
        *p = value;
        return hr;
    });
}

STDMETHODIMP CTickerbook::put_SpecializedData(LONG v)
{
    return ComBoundary([&] {
        return m_pImp->COMContainer.m_pData ? m_pImp->COMContainer.m_pData->put_SpecializedData(v)
                                            : E_POINTER;
    });
}

STDMETHODIMP CTickerbook::get_UseAdjClose(LONG* p)
{
    if (!p) return E_POINTER;
    return ComBoundary([&] {
        if (!m_pImp->COMContainer.m_pData) return E_POINTER;
        int value = 0;
        // Reads the Data object's setting, not the copy that put_UseAdjClose keeps in the
        // implementation.
        const HRESULT hr = m_pImp->COMContainer.m_pData->get_UseAdjClose(&value);
        *p = value;
        return hr;
    });
}

STDMETHODIMP CTickerbook::put_UseAdjClose(LONG v)
{
    CSingleLock lock(&m_Lock, TRUE);
    // The implementation's copy is set before the Data object is looked for, so it is changed even
    // when the call then returns E_POINTER.
    m_pImp->UseAdjClose = v;
    return ComBoundary([&] {
        return m_pImp->COMContainer.m_pData ? m_pImp->COMContainer.m_pData->put_UseAdjClose(v) : E_POINTER;
    });
}

// ---- loading -------------------------------------------------------------------------------------

STDMETHODIMP CTickerbook::LoadData(int, CCOMContainer* pCOMContainer, int* pDataLoadingCode)
{
    CSingleLock lock(&m_Lock, TRUE);
    return ComBoundary([&] {
        // The outcome of the load travels in the code. The HRESULT is S_OK for whatever code comes
        // back, so a caller that tests the HRESULT alone cannot tell whether data was loaded.
        const int code = m_pImp->LoadData(pCOMContainer);
        if (pDataLoadingCode) *pDataLoadingCode = code;
        return S_OK;
    });
}

STDMETHODIMP CTickerbook::SetTo(CCOMContainer* pOther)
{
    // Tested before the lock is taken, as neither test needs this object's state.
    if (!pOther || !pOther->m_pTickerbook) return S_FALSE;
    CSingleLock lock(&m_Lock, TRUE);
    return ComBoundary([&] {
        // Starts as null so that a GetBaseClassPtr call that writes nothing is caught by the next
        // test; its HRESULT is not needed then.
        void* base = nullptr;
        pOther->m_pTickerbook->GetBaseClassPtr(&base);
        // The second test stops an object from being copied onto itself, when the container holds
        // this very object.
        if (!base || base == m_pImp.get()) return S_FALSE;
        m_pImp->SetTo(*static_cast<TTickerbookImp*>(base));
        return S_OK;
    });
}

STDMETHODIMP CTickerbook::get_LastDate(LONGLONG* p)
{
    // LoadData and SetTo hold the same lock, so the date is not read while another thread is
    // replacing the data.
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
    // The flag is optional. The call returns S_OK with or without a ratio, so a caller that needs
    // to know must pass it.
    if (pSuccess) *pSuccess = done;
    return S_OK;
}

STDMETHODIMP CTickerbook::AutoSelectTrainingPeriod(double* pCenteredRatio, int* pTrainingPeriod,
                                                   LONG* pAdjustedData, LONG bAdjustData, LONG* pSuccess)
{
    // Shares the lock with LoadData, so the data is not reloaded from another thread while a
    // period is being chosen.
    CSingleLock lock(&m_Lock, TRUE);
    return ComBoundary([&] {
        const BOOL result =
            m_pImp->AutoSelectTrainingPeriod(pCenteredRatio, pTrainingPeriod, pAdjustedData, bAdjustData);
        if (pSuccess) *pSuccess = result;
        return S_OK;
    });
}

// ---- the provider side ---------------------------------------------------------------------------

STDMETHODIMP CTickerbook::get_DataProvider(int* p)
{
    if (!p) return E_POINTER;
    // The provider setting belongs to the Data object, and this object keeps no copy here.
    // E_POINTER can therefore also mean that there is no Data object.
    return ComBoundary([&] {
        return m_pImp->COMContainer.m_pData ? m_pImp->COMContainer.m_pData->get_DataProvider(p) : E_POINTER;
    });
}

STDMETHODIMP CTickerbook::put_DataProvider(int v)
{
    return ComBoundary([&] {
        return m_pImp->COMContainer.m_pData ? m_pImp->COMContainer.m_pData->put_DataProvider(v) : E_POINTER;
    });
}

STDMETHODIMP CTickerbook::GetQuote(int nProviderType, stConnectionParams* pConnectionParams,
                                   TFinancialQuote* pQuote)
{
    if (!pQuote) return E_POINTER;
    // Turns the yes or no of the implementation into S_OK or S_FALSE, so one comparison below
    // covers both "no quote" and an error code.
    const HRESULT hr = ComBoundary(
        [&] { return m_pImp->GetQuote(nProviderType, pConnectionParams, pQuote) ? S_OK : S_FALSE; });
    // A failed request may have filled part of the record. Resetting it keeps a caller from taking
    // those fields for a quote.
    if (hr != S_OK) pQuote->Reset();
    // Error codes become S_FALSE too. SUCCEEDED is true for S_FALSE, so callers must compare with
    // S_OK.
    return hr == S_OK ? S_OK : S_FALSE;
}

// The user name, password and SSL flag are not needed by the local IQFeed program: they are
// neither kept nor passed on.
STDMETHODIMP CTickerbook::LoginDataProvider(int nProviderType, BSTR, BSTR, LONG, int* pResult)
{
    if (!pResult) return E_POINTER;
    CSingleLock lock(&m_Lock, TRUE);
    return ComBoundary([&] { return GetValue(pResult, m_pImp->LoginDataProvider(nProviderType)); });
}

STDMETHODIMP CTickerbook::StreamData(int nProviderType, BSTR bstrSymbols, LONG bUseProxy, int nProxyPort,
                                     BSTR bstrProxyServer, LONG* pSuccess)
{
    if (!pSuccess) return E_POINTER;
    CSingleLock lock(&m_Lock, TRUE);
    return ComBoundary([&] {
        const BOOL ok = m_pImp->StreamData(nProviderType, CString(bstrSymbols), bUseProxy, nProxyPort,
                                           CString(bstrProxyServer));
        return GetValue(pSuccess, ok);
    });
}

STDMETHODIMP CTickerbook::ChangeStreamingSymbols(int nProviderType, BSTR bstrSymbols)
{
    CSingleLock lock(&m_Lock, TRUE);
    return ComBoundary([&] {
        m_pImp->ChangeStreamingSymbols(nProviderType, CString(bstrSymbols));
        return S_OK;
    });
}

STDMETHODIMP CTickerbook::get_IsDataProviderLoggedIn(int nProviderType, LONG* p)
{
    return GetValue(p, static_cast<LONG>(m_pImp->IsProviderConnected(nProviderType)));
}

STDMETHODIMP CTickerbook::InitializeStreamingWnd(HWND* pParent)
{
    return ComBoundary([&] { return m_pImp->InitializeStreamingWnd(pParent); });
}

STDMETHODIMP CTickerbook::DestroyStreamingWnd()
{
    return ComBoundary([&] { return m_pImp->DestroyStreamingWnd(); });
}

// The sign-up page of IQFeed's vendor, or the finance portal's home page; empty while the host
// setting is unset. The user name and password are not put into the address.
STDMETHODIMP CTickerbook::GetSubscriptionURL(int nProviderType, BSTR, BSTR, BSTR* pBstrURL)
{
    if (!pBstrURL) return E_POINTER;
    return ComBoundary([&] {
        CString url;
        // Every other provider number gets the portal's page. When the host is unset, url stays
        // empty and the call still gives S_OK with an empty string.
        if (nProviderType == kIQFeedProvider) {
            const CString host = GetServiceHost(HOST_DATA_VENDOR);
            if (!host.IsEmpty()) url = host + "/zeva/index.cfm?displayaction=start";
        } else {
            const CString host = GetServiceHost(HOST_PORTAL);
            if (!host.IsEmpty()) url = host + "/";
        }
        return GetText(url, pBstrURL);
    });
}

STDMETHODIMP CTickerbook::LogoutDataProvider(int nProviderType)
{
    return ComBoundary([&] {
        m_pImp->LogoutDataProvider(nProviderType, TRUE);
        return S_OK;
    });
}

STDMETHODIMP CTickerbook::StopStreaming(int nProviderType)
{
    return ComBoundary([&] {
        m_pImp->StopStreaming(nProviderType);
        return S_OK;
    });
}

STDMETHODIMP CTickerbook::ClearStreamingSymbols(int nProviderType)
{
    return ComBoundary([&] {
        m_pImp->ClearStreamingSymbols(nProviderType);
        return S_OK;
    });
}

STDMETHODIMP CTickerbook::LinkDataProvider(int nProviderType, int nModuleType, CCOMContainer* pCOMContainer)
{
    // Module type 0 means the container's Fetchlink and 1 its Tickerbook. The other pointer is
    // left null below, so at most one receiver is set.
    if (!pCOMContainer || (nModuleType != 0 && nModuleType != 1)) return S_FALSE;
    IFetchlink* fetchlink = nModuleType == 0 ? pCOMContainer->m_pFetchlink : nullptr;
    ITickerbook* tickerbook = nModuleType == 1 ? pCOMContainer->m_pTickerbook : nullptr;
    if (!fetchlink && !tickerbook) return S_FALSE;
    // Just IQFeed has a client to share, so there is nothing to do for other providers and that is
    // a success. The receiver is tested earlier: a container without the wanted module gives
    // S_FALSE whatever the provider.
    if (nProviderType != kIQFeedProvider) return S_OK;
    return ComBoundary([&] {
        CIQFeedData* client = m_pImp->ProviderClient;
        const HRESULT hr = fetchlink ? fetchlink->AttachDataProviderPtr(kIQFeedProvider, client)
                                     : tickerbook->AttachDataProviderPtr(kIQFeedProvider, client);
        // Errors of the receiver are folded into S_FALSE, the same answer as for a missing
        // receiver.
        return hr == S_OK ? S_OK : S_FALSE;
    });
}

// The receiver holds a reference of its own; the object that made the client still owns it.
STDMETHODIMP CTickerbook::AttachDataProviderPtr(SHORT sDataProvider, CIQFeedData* pDataProviderPtr)
{
    CSingleLock lock(&m_Lock, TRUE);
    // Other provider numbers are accepted and ignored with S_OK.
    if (sDataProvider == kIQFeedProvider) m_pImp->AttachDataProvider(pDataProviderPtr);
    return S_OK;
}

STDMETHODIMP CTickerbook::get_IsRealTimeData(LONG* p)
{
    if (!p) return E_POINTER;
    TTickerbookImp& imp = *m_pImp;
    // -1 means the flag is not known yet. It is asked for when a connected client exists and then
    // kept, so later calls do not ask again unless the answer was itself -1.
    if (imp.RealTimeState == -1 && imp.IsProviderConnected(kIQFeedProvider))
        imp.RealTimeState = imp.ProviderClient->GetRealTimeFlag();
    // Just 1 counts as real time. With no connection the state stays -1, and the caller gets FALSE
    // with S_OK.
    return GetValue(p, imp.RealTimeState == 1 ? TRUE : FALSE);
}

STDMETHODIMP CTickerbook::get_StreamingStatus(int nProviderType, int* p)
{
    if (!p) return E_POINTER;
    return ComBoundary([&] { return GetValue(p, m_pImp->GetStreamingStatus(nProviderType)); });
}

STDMETHODIMP CTickerbook::AddStreamSymbol(int nProviderType, BSTR bstrSymbol, LONG bForce, LONG* pSuccess)
{
    return ComBoundary([&] {
        // The connection test must stay first: && stops there when it fails, so the client pointer
        // is not used without a connection.
        const BOOL watched = m_pImp->IsProviderConnected(nProviderType) &&
                             m_pImp->ProviderClient->WatchSymbol(CString(bstrSymbol), bForce);
        return GetValue(pSuccess, watched);
    });
}

STDMETHODIMP CTickerbook::RemoveStreamSymbol(int nProviderType, BSTR bstrSymbol, LONG* pSuccess)
{
    return RemoveLevelIISymbol(nProviderType, bstrSymbol, pSuccess);
}

STDMETHODIMP CTickerbook::AddLevelIISymbol(int nProviderType, BSTR bstrSymbol, LONG bForce, LONG* pSuccess)
{
    return ComBoundary([&] {
        const CString symbol(bstrSymbol);
        // The entry goes into the object's own table before the connection is looked at, so it is
        // recorded even when no client can watch it and the success flag is FALSE.
        m_pImp->AddLevelIIEntry(symbol);
        const BOOL watched = m_pImp->IsProviderConnected(nProviderType) &&
                             m_pImp->ProviderClient->AddLevelIISymbol(symbol, bForce);
        return GetValue(pSuccess, watched);
    });
}

STDMETHODIMP CTickerbook::RemoveLevelIISymbol(int nProviderType, BSTR bstrSymbol, LONG* pSuccess)
{
    return ComBoundary([&] {
        const CString symbol(bstrSymbol);
        // The table entry is removed with or without a connection. Without one the reported result
        // is 0, although the entry has been handled.
        m_pImp->RemoveLevelIIEntry(symbol);
        const int removed =
            m_pImp->IsProviderConnected(nProviderType) ? m_pImp->ProviderClient->UnwatchLevel2(symbol) : 0;
        return GetValue(pSuccess, removed);
    });
}

// The client's level II watches go; the object's own table stays as it is.
STDMETHODIMP CTickerbook::ClearLevelIISymbols(int nProviderType)
{
    // Needs a client but no connection, so watches can also be cleared after the link is down.
    // Provider number 4 is accepted here along with IQFeed.
    if ((nProviderType == kIQFeedProvider || nProviderType == 4) && m_pImp->ProviderClient)
        m_pImp->ProviderClient->ClearLevelIISymbols();
    return S_OK;
}

STDMETHODIMP CTickerbook::get_DataProviderAvailable(int nProviderType, LONG* p)
{
    LONG available = FALSE;
    // These three numbers count as available without any check. IQFeed depends on its
    // configuration, tested on the next line, and a number in neither test stays FALSE.
    if (nProviderType == -1 || nProviderType == 0 || nProviderType == 2) available = TRUE;
    if (nProviderType == kIQFeedProvider) available = CIQFeedData::IsIQFeedConfigured() ? TRUE : FALSE;
    return GetValue(p, available);
}

STDMETHODIMP CTickerbook::get_MaxSymbolsAllowed(int* p)
{
    return GetValue(p, m_pImp->GetMaxSymbolsAllowed());
}

STDMETHODIMP CTickerbook::get_WatchingSymbolsCount(int* p)
{
    // The client knows what is being watched while it is connected. Without a connection the count
    // comes from the implementation instead.
    if (m_pImp->IsProviderConnected(kIQFeedProvider))
        return GetValue(p, m_pImp->ProviderClient->GetWatchedCount());
    return GetValue(p, m_pImp->GetWatchingSymbolsCount());
}
