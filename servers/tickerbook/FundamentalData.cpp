/*
 * Holds a security's fundamental figures and refreshes them on a background thread. UpdateData
 * checks the request, marks the object busy and starts UpdateThread; RunUpdate gathers everything
 * in a private CStockAnalysis, and Commit copies it in under m_Lock. The caller learns at once
 * only whether an update began, while its result arrives later through the DataRetrieved event.
 * Serialize stores and loads the same values as one section of an archive.
 */
#include "servers/tickerbook/FundamentalData.h"

#include <memory>
#include <vector>

#include "foundation/files/FileHeader.h"
#include "foundation/system/COMContainer.h"
#include "foundation/system/DispatchTable.h"
#include "foundation/system/ExceptionExt.h"
#include "foundation/system/ThreadPool.h"
#include "foundation/time/TimeEx.h"
#include "platform/core/Archive.h"
#include "platform/core/Bstr.h"
#include "platform/core/Clock.h"

namespace {

const char* const kSectionName = "CFundamentalData";
constexpr int kThrow = 1;
constexpr int kOldestVersion = 3;
// The reserved counts are part of the file layout. Changing one shifts everything that follows it
// in files already written.
constexpr int kReservedDoubles = 3;
constexpr int kReservedInts = 5;
constexpr int kStartOfPeriod = 1;
constexpr int kDayUnit = 2;
constexpr LCID kUserDefaultLocale = 1024;

// One name yields the member, the dispatch id and the text name. DISP_GET(PERatio), for example,
// stands for get_PERatio, DISPID_FUNDAMENTALDATA_PERatio and "PERatio".
#define DISP_ENTRY(member, name, kind)                                                                       \
    DispatchEntry<&IFundamentalData::member>(DISPID_FUNDAMENTALDATA_##name, #name, kind)
#define DISP_GET(name) DISP_ENTRY(get_##name, name, DISPATCH_PROPERTYGET)
#define DISP_PUT(name) DISP_ENTRY(put_##name, name, DISPATCH_PROPERTYPUT)
#define DISP_METHOD(name) DISP_ENTRY(name, name, DISPATCH_METHOD)
const TDispatchMember<IFundamentalData> kFundamentalDataDispatch[] = {
    DISP_METHOD(ClearValues),
    DISP_METHOD(UpdateData),
    DISP_METHOD(Serialize),
    DISP_GET(CurrentToBookRatio),
    DISP_PUT(CurrentToBookRatio),
    DISP_GET(LastUpdate),
    DISP_PUT(LastUpdate),
    DISP_GET(PERatio),
    DISP_PUT(PERatio),
    DISP_GET(IsAvailable),
    DISP_GET(AnalysisResults),
};
#undef DISP_METHOD
#undef DISP_PUT
#undef DISP_GET
#undef DISP_ENTRY

template <class T, class V> HRESULT GetValue(T* out, const V& value)
{
    if (!out) return E_POINTER;
    *out = static_cast<T>(value);
    return S_OK;
}

// The length comes from the BSTR itself, so the text is not cut at an embedded zero character. A
// null BSTR counts as empty text.
CString TextOf(BSTR text)
{
    return text ? CString(text, static_cast<int>(SysStringLen(text))) : CString();
}

// Two times on the same day give the same result, which lets UpdateData compare days instead of
// seconds.
__time64_t StartOfDay(__time64_t time)
{
    return GetPeriodBoundary(CTime(time), kStartOfPeriod, kDayUnit).GetTime();
}

} // namespace

CFundamentalData::CFundamentalData() : CComTableDispatchObject(kFundamentalDataDispatch) {}

// Nothing to wait for: a running update holds its own reference until its event has been fired.
CFundamentalData::~CFundamentalData() = default;

HRESULT CreateFundamentalData(CComServerModule* module, IUnknown* outer, REFIID iid, void** out)
{
    return CreateComObject<CFundamentalData>(module, outer, iid, out);
}

// ---- dispatch and connection points --------------------------------------------------------------

STDMETHODIMP CFundamentalData::EnumConnectionPoints(IEnumConnectionPoints** out)
{
    // The pointer is cleared even though the call fails, so a caller that ignores the result does
    // not use a stale one.
    if (out) *out = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP CFundamentalData::FindConnectionPoint(REFIID iid, IConnectionPoint** out)
{
    CConnectionPoint* points[] = {&m_Events};
    return FindConnectionPointIn(points, 1, iid, out);
}

// Each sink holds a reference of its own for the call, made outside every lock, so a sink may
// unadvise, update again or release the object from inside the event.
void CFundamentalData::FireDataRetrieved(int success)
{
    for (const ComPtr<IDispatch>& sink : m_Events.Sinks<IDispatch>()) {
        VARIANT arg;
        VariantInit(&arg);
        arg.vt = VT_I4;
        arg.lVal = success;
        DISPPARAMS params{&arg, nullptr, 1, 0};
        // The result is ignored on purpose of the loop: a sink that returns an error does not keep
        // the following ones from being called.
        sink->Invoke(DISPID_FUNDAMENTALDATAEVENTS_DataRetrieved, IID_NULL, kUserDefaultLocale,
                     DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
    }
}

// ---- properties ----------------------------------------------------------------------------------

STDMETHODIMP CFundamentalData::get_CurrentToBookRatio(double* pVal)
{
    return GetValue(pVal, CurrentToBookRatio);
}

STDMETHODIMP CFundamentalData::put_CurrentToBookRatio(double newVal)
{
    CurrentToBookRatio = newVal;
    return S_OK;
}

STDMETHODIMP CFundamentalData::get_LastUpdate(LONGLONG* pVal)
{
    return GetValue(pVal, LastUpdate);
}

STDMETHODIMP CFundamentalData::put_LastUpdate(LONGLONG newVal)
{
    LastUpdate = newVal;
    return S_OK;
}

STDMETHODIMP CFundamentalData::get_PERatio(double* pVal)
{
    return GetValue(pVal, PERatio);
}

STDMETHODIMP CFundamentalData::put_PERatio(double newVal)
{
    PERatio = newVal;
    return S_OK;
}

STDMETHODIMP CFundamentalData::get_IsAvailable(LONG* pVal)
{
    // Availability is derived from the time stamp alone. ClearValues resets it to 0 and so makes
    // the data unavailable again.
    return GetValue(pVal, LastUpdate != 0 ? 1 : 0);
}

STDMETHODIMP CFundamentalData::get_AnalysisResults(CStockAnalysis** pVal)
{
    // The caller gets the address of this object's own member, so it is valid only while the
    // object lives, and a later Commit changes what it shows.
    return GetValue(pVal, &Analysis);
}

STDMETHODIMP CFundamentalData::ClearValues()
{
    CSingleLock lock(&m_Lock, TRUE);
    Analysis.ClearValues();
    CurrentToBookRatio = 0;
    PERatio = 0;
    LastUpdate = 0;
    return S_OK;
}

// ---- update --------------------------------------------------------------------------------------

STDMETHODIMP CFundamentalData::UpdateData(BSTR bstrStockSymbol, CCOMContainer* pCOMContainer,
                                          stConnectionParams* pConnectionParams, LONG bForceUpdate,
                                          int* pSuccess)
{
    int outcome = eFDEFailed;
    // The result pointer is optional. With a local in its place, the code below can write an
    // outcome on each path without testing for null.
    int* const success = pSuccess ? pSuccess : &outcome;
    *success = eFDEFailed;
    if (!pCOMContainer) return S_FALSE;
    try {
        const CString requested = TextOf(bstrStockSymbol);
        const CString loaded = pCOMContainer->GetSymbol();
        // An empty request is refused. A container with no symbol loaded accepts any request,
        // otherwise the two symbols must match.
        if (requested.IsEmpty() || (!loaded.IsEmpty() && requested != loaded)) {
            *success = eFDENotAvailable;
            return S_FALSE;
        }
        TOnlineCheck check;
        check.m_bQueryOnly = 1;
        if (!WebLinks.CheckOnlineStatus(&check)) {
            *success = eFDENotAvailable;
            return S_FALSE;
        }

        CSingleLock lock(&m_Lock, TRUE);
        // Only the value 1 forces an update. Otherwise the days are compared: after an update at
        // 23:00, one at 01:00 the next day may run, but a second one on the same day may not. A
        // LastUpdate of 0 lies far in the past and lets the first update through.
        if (bForceUpdate != 1) {
            if (StartOfDay(QxNow()) <= StartOfDay(LastUpdate)) {
                *success = eFDEAlreadyUpToDate;
                return S_FALSE;
            }
        } else {
            UpdateStatus = 1;
        }
        // Busy is tested and set under the same lock, so two callers cannot both start a worker.
        // Forcing skips the day test but not this one.
        if (Busy) {
            *success = eFDEBusy;
            return S_FALSE;
        }
        // The borrowed pointers change only for an update that starts: a running worker keeps
        // reading the ones it was started with.
        Busy = 1;
        ConnectionParams = pConnectionParams;
        // Without a tickerbook object there is no loaded symbol to compare, and the null stored
        // here turns off the comparison in LoadedSecurityChanged.
        COMContainer = pCOMContainer->m_pTickerbook ? pCOMContainer : nullptr;
        UpdateSymbol = requested;
        Analysis.Symbol = requested;
        Analysis.CompanyName = pCOMContainer->GetSecurityName();
        // This reference belongs to the worker and has to exist before the thread starts, since
        // the thread may finish and release it before BeginThreadWithAffinity returns.
        AddRef();
        if (!BeginThreadWithAffinity(&CFundamentalData::UpdateThread, this, THREAD_PRIORITY_BELOW_NORMAL)) {
            Busy = 0;
            // The lock is given up before Release. If that drops the last reference, m_Lock is
            // destroyed with the object and must not be held or touched afterwards.
            lock.Unlock();
            Release();
            return S_FALSE;
        }
        *success = eFDESucceeded;
        // S_OK means only that the worker has started.
        return S_OK;
    } catch (...) {
        return S_FALSE;
    }
}

UINT CFundamentalData::UpdateThread(LPVOID param)
{
    InstallExceptionTranslator(kFundamentalDataTask);
    auto* self = static_cast<CFundamentalData*>(param);
    int result = 0;
    try {
        result = self->RunUpdate();
    } catch (...) {
        result = 0;
    }
    // Busy is cleared before the event, otherwise a sink that asks for another update from inside
    // its handler would be told eFDEBusy.
    self->Busy = 0;
    self->FireDataRetrieved(result);
    // This gives back the reference taken in UpdateData and may delete the object, so nothing may
    // use self after it.
    self->Release();
    return 0;
}

BOOL CFundamentalData::LoadedSecurityChanged() const
{
    // Without a security data object there is no loaded security to compare with: the update
    // stands or falls by what it retrieves.
    return COMContainer && COMContainer->GetSymbol() != UpdateSymbol;
}

// Returns 1 only after a commit. The downloads run without the lock and fill a separate object, so
// a failed update leaves the published figures untouched.
int CFundamentalData::RunUpdate()
{
    if (LoadedSecurityChanged()) return 0;

    auto fresh = std::make_unique<CStockAnalysis>();
    fresh->Symbol = UpdateSymbol;
    fresh->Quote.Symbol = UpdateSymbol;
    if (ConnectionParams) fresh->SetProxySettings(*ConnectionParams);
    // A missing quote does not end the update. It is passed on to Commit, which then leaves the
    // two ratios alone; the key statistics decide about success.
    const int quoteReceived = fresh->RetrieveQuote(ConnectionParams, COMContainer);
    {
        // The buffer has one byte more than the capacity reported to the callee. The sum and count
        // it also asks for are not used here.
        std::vector<BYTE> page(static_cast<size_t>(kStockAnalysisPageBytes) + 1);
        BYTE* buffer = page.data();
        int capacity = kStockAnalysisPageBytes;
        int received = 0;
        double sum = 0;
        int count = 0;
        fresh->RetrieveKeyStatistics(&buffer, &capacity, &received, &sum, &count);
    }
    // LastUpdate stays as it was, so an unforced attempt later on the same day is not turned away
    // as up to date.
    if (!fresh->KeyStatisticsValid) {
        CSingleLock lock(&m_Lock, TRUE);
        UpdateStatus = 0;
        return 0;
    }
    // The comparison is repeated because another security may have been loaded during the
    // downloads, and these figures would then belong to the wrong one.
    if (LoadedSecurityChanged()) return 0;
    Commit(*fresh, quoteReceived);
    return 1;
}

void CFundamentalData::Commit(const CStockAnalysis& fresh, int quoteReceived)
{
    CSingleLock lock(&m_Lock, TRUE);
    Analysis = fresh;
    LastUpdate = QxNow();
    UpdateStatus = 1;
    // Without a quote there is no new price, so the ratios keep their earlier values although the
    // analysis has been replaced.
    if (!quoteReceived) return;
    const double last = Analysis.Quote.Last;
    // With a last price of 50, a book value of 20 gives 2.5 and earnings of 4 give a ratio of
    // 12.5. A zero divisor gives 0 for the book ratio but -1 for the price/earnings ratio.
    CurrentToBookRatio = Analysis.BookValuePerShare != 0 ? last / Analysis.BookValuePerShare : 0.0;
    PERatio = Analysis.DilutedEPS != 0 ? last / Analysis.DilutedEPS : -1.0;
    // The streaming feed's fundamentals stand in for a beta the page did not give.
    if (!Analysis.BetaValid && Analysis.Quote.FundamentalsFlag == 1) {
        Analysis.BetaValid = 1;
        Analysis.Beta = Analysis.Quote.Beta;
    }
}

// ---- the section of the prediction file ----------------------------------------------------------

STDMETHODIMP CFundamentalData::Serialize(CArchive* pArchive)
{
    if (!pArchive) return E_POINTER;
    CArchive& ar = *pArchive;
    // When storing, the current version is written. When loading, the file's number replaces it
    // and must lie between 3 and the current one.
    int version = kFundamentalDataVersion;
    // Archive errors go to the document as they are: they end the loading of the whole file.
    SerializeRangedInt(ar, version, TRange<int>(kOldestVersion, kFundamentalDataVersion), kThrow,
                       kSectionName);
    CSingleLock lock(&m_Lock, TRUE);
    if (ar.IsStoring()) {
        // The order of the fields is the file format, and the loading branch below has to read
        // them in exactly this order.
        ar << CurrentToBookRatio << PERatio << CTime(LastUpdate) << UpdateStatus;
        for (int i = 0; i < kReservedDoubles; ++i)
            ar << 0.0;
        for (int i = 0; i < kReservedInts; ++i)
            ar << 0;
        Analysis.Serialize(ar);
        return S_OK;
    }
    ar >> CurrentToBookRatio >> PERatio;
    CTime last;
    ar >> last;
    LastUpdate = last.GetTime();
    ar >> UpdateStatus;
    // The reserved values are read only to move the archive on to the analysis; their contents are
    // dropped.
    double reservedDouble = 0;
    int reservedInt = 0;
    for (int i = 0; i < kReservedDoubles; ++i)
        ar >> reservedDouble;
    for (int i = 0; i < kReservedInts; ++i)
        ar >> reservedInt;
    Analysis.Serialize(ar);
    // Version 3 sections carry a separate quote after the analysis. It has to be read as well, or
    // the next section would start at the wrong place, and the symbol is taken from it.
    if (version == kOldestVersion) {
        Analysis.Quote.Serialize(ar);
        Analysis.Symbol = Analysis.Quote.Symbol.GetString();
    }
    return S_OK;
}
