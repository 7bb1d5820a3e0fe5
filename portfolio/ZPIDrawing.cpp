/*
 * Loads a short price history through two COM objects, a series and a loader, and puts a bar made
 * from the current quote behind it. The drawing copies the file location and symbol from its owner
 * under the owner's lock, lets its snapshot data load the file, and then builds the quote bar from
 * the owner's prices under the same lock. The objects come from a replaceable factory or from the
 * installed server, and are kept from one load to the next.
 */
#include "portfolio/ZPIDrawing.h"

#include <atomic>

#include "foundation/system/COMContainer.h"
#include "foundation/system/ServerCreation.h"
#include "foundation/time/MarketTimeFrame.h"
#include "platform/core/Bstr.h"
#include "portfolio/PortfolioInvestment.h"

namespace {
std::atomic<SnapshotObjectFactory> g_factory{nullptr};

// A factory that was set takes the place of the server creation. If it fails, the error handler is
// asked, and a nonzero answer from it leads to one more attempt.
HRESULT CreateObject(REFCLSID clsid, REFIID iid, void** out, CCoInitializer* apartment)
{
    if (SnapshotObjectFactory f = g_factory) {
        HRESULT hr = f(clsid, iid, out);
        CreationErrorHandler handler = GetCreationErrorHandler();
        if (FAILED(hr) && handler && handler(hr, "Ingestor.dll", "\"Ingestor\"")) hr = f(clsid, iid, out);
        return hr;
    }
    return CreateServerInstance(clsid, iid, out, "Ingestor.dll", "\"Ingestor\"", apartment);
}

// Gives one of the series' arrays as a typed pointer, or null when the getter fails, so that the
// caller can skip that column.
template <class T> T* Array(IData* data, HRESULT (STDMETHODCALLTYPE IData::*get)(void**))
{
    void* p = nullptr;
    if (FAILED((data->*get)(&p))) return nullptr;
    return static_cast<T*>(p);
}
} // namespace

void SetSnapshotObjectFactory(SnapshotObjectFactory factory)
{
    g_factory = factory;
}

CSnapshotData::~CSnapshotData()
{
    // The objects are released in the destructor's body, before the Apartment member they were
    // created with is destroyed.
    if (Loader) Loader->Release();
    if (Series) Series->Release();
}

BOOL CSnapshotData::CreateObjects()
{
    Apartment.Initialize();
    // An object that exists is kept, so a later load creates just the one that is still missing.
    if (!Series) CreateObject(CLSID_Data, IID_IData, reinterpret_cast<void**>(&Series), &Apartment);
    if (!Loader) CreateObject(CLSID_Ingestor, IID_IIngestor, reinterpret_cast<void**>(&Loader), &Apartment);
    return Series && Loader;
}

int CSnapshotData::Load(int dataType, const CString& dataLocation, const CString& symbol, int entries)
{
    BarInterval = CTimeSpan(86400);
    if (!CreateObjects()) return kSnapshotNoObjects;
    CFileStatusExt status;
    if (dataLocation.IsEmpty() || !CFile::GetStatus(dataLocation, status)) return kSnapshotNoFile;
    status.ReadFromFile(dataLocation);
    // Entries holds the count really loaded, so a short history is read again on the next call
    // even if its file is the same: 30 of 45 never match.
    if (status == FileStatus && Entries == entries) return kSnapshotUnchanged;

    CComBSTR path(dataLocation.GetString()), name(symbol.GetString());
    if (FAILED(Series->Initialize(dataType, entries, 0, FALSE, path, path, name))) return kSnapshotFailed;
    CCOMContainer container;
    container.m_pData = Series;
    // The container gets a reference of its own; the one held by Series is released in the
    // destructor.
    Series->AddRef();
    const HRESULT hr = Loader->GetFinancialData(dataType, &container, nullptr, nullptr, -1);
    if (FAILED(hr)) return kSnapshotFailed;
    // Recorded only after a successful read, so that a failed load is not taken for an unchanged
    // file next time.
    FileStatus = status;
    int loaded = 0;
    Series->get_Entries(&loaded);
    Entries = loaded;
    if (loaded < entries) return kSnapshotShort;
    int minutes = 0;
    Series->get_IntervalPeriod(&minutes);
    // The period comes in minutes: 5 gives 300 seconds, and 0 or less is taken as one day.
    BarInterval = CTimeSpan(minutes > 0 ? static_cast<LONGLONG>(minutes) * 60 : 86400);
    return kSnapshotLoaded;
}

int CZPIDrawing::LoadSnapshotData(int recompute)
{
    CString location, symbol;
    {
        // The lock covers only the copying, so it is not held while the file is read.
        CSingleLock lock(&Owner->Lock, TRUE);
        location = Owner->DataLocation;
        symbol = Owner->Symbol;
    }
    // AddQuoteBar writes the arrays as float, so the type asked for here must agree with it.
    const int result = Data.Load(DATA_TYPE_FLOAT, location, symbol, kSnapshotEntries);
    // The bar is made again for an unchanged file too, as the quote may have moved since.
    if ((result == kSnapshotLoaded || result == kSnapshotUnchanged) && recompute) AddQuoteBar();
    return result;
}

int CZPIDrawing::GetPointCount() const
{
    if (!Data.Series) _com_issue_error(E_POINTER);
    int entries = 0;
    Data.Series->get_Entries(&entries);
    return entries + (QuoteBar == 1 ? 1 : 0);
}

BOOL CZPIDrawing::IsSnapshotDataReady()
{
    const int result = LoadSnapshotData(1);
    return result == kSnapshotLoaded || result == kSnapshotUnchanged;
}

// The bar goes into the entry behind the count: the series keeps spare entries there.
void CZPIDrawing::AddQuoteBar()
{
    // Cleared first, so each early return below leaves the series without a quote bar. The series'
    // own count is not raised, so a later call writes to the same entry.
    QuoteBar = 0;
    IData* data = Data.Series;
    if (!data) return;
    int n = 0;
    data->get_Entries(&n);
    LONGLONG* dates = nullptr;
    data->get_DatesPtr(&dates);
    if (n <= 0 || !dates) return;

    CSingleLock lock(&Owner->Lock, TRUE);
    const bool intraday = Data.BarInterval.GetTimeSpan() < 86400;
    __time64_t t = Owner->QuoteTime.GetTime().GetTime();
    // For daily bars the quote time is cut to local midnight. With a last bar of 5 March 0:00, a
    // quote of 15:30 that day becomes 0:00 and adds no second bar for the day.
    if (!intraday && t != 0) {
        struct tm local {};
        CTime(t).GetLocalTm(&local);
        t = CTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, 0, 0, 0).GetTime();
    }
    if (t <= dates[n - 1]) return;
    CMarketTimeFrame frame(CTimeEx(CTime(dates[n - 1])), Data.BarInterval);
    frame.m_MarketID = Owner->Market < 0 ? 0 : Owner->Market;
    // A quote later than the next bar's time would leave a gap. If the next bar is due on Monday,
    // a quote of Tuesday adds nothing.
    if (t > GetNextBarTime(&frame).GetTime()) return;

    const float last = Owner->LastPrice;
    auto pick = [last](float v) { return v > 0 ? v : last; };
    dates[n] = t;
    // A column whose last loaded value is 0 is taken as unused and left alone.
    if (float* close = Array<float>(data, &IData::get_ClosePtr); close && close[n - 1] != 0) close[n] = last;
    if (float* open = Array<float>(data, &IData::get_OpenPtr); open && open[n - 1] != 0)
        open[n] = pick(Owner->Open);
    if (float* high = Array<float>(data, &IData::get_HighPtr); high && high[n - 1] != 0)
        high[n] = pick(Owner->High);
    if (float* low = Array<float>(data, &IData::get_LowPtr); low && low[n - 1] != 0)
        low[n] = pick(Owner->Low);
    if (float* volume = Array<float>(data, &IData::get_VolumePtr); volume && volume[n - 1] != 0)
        volume[n] = static_cast<float>(Owner->Volume);
    QuoteBar = 1;
}
