/*
 * Loads one symbol's price history from a CSV or MetaStock file into the IData object of the
 * caller's container. GetFinancialData takes the load lock and sets the members for this load,
 * GuardedLoad handles parse exceptions, and Load empties the series if any step fails. LoadSteps
 * then finds the file, reads it, trims the series to what the security type needs and finally puts
 * it in time order, and those steps rely on that sequence. In a CSV file the header fills the
 * column table, and each line becomes a Bar that is checked against the bars before it and stored.
 * The path, the symbol, the column table and the date caches are members shared by all steps, so
 * one object runs one load at a time.
 */
#include "servers/ingestor/Ingestor.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "foundation/data/DataTable.h"
#include "foundation/data/MetaStock.h"
#include "foundation/files/FileTypes.h"
#include "foundation/files/PathHelpers.h"
#include "foundation/market/SymbolRules.h"
#include "foundation/net/FetchlinkUpdateParams.h"
#include "foundation/system/COMContainer.h"
#include "foundation/system/ServerCreation.h"
#include "foundation/time/MarketTimeFrame.h"
#include "interfaces/IFetchlink.h"
#include "iqfeed/IQFeedData.h"
#include "platform/core/Bstr.h"
#include "platform/core/Exception.h"
#include "platform/core/File.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/ProcessObject.h"
#include "platform/core/Time.h"
#include "platform/module/Profile.h"
#include "servers/ingestor/CsvPriceFile.h"
#include "servers/ingestor/Data.h"
#include "servers/ingestor/LoaderPrompts.h"
#include "servers/ingestor/Repair.h"

namespace {

// The record of what was told, kept by the core library (the loader's code is linked into each of
// the servers named below, so a static here would be one per server).
struct Tellings {
    std::mutex lock;
    std::set<std::string> told;
};

// What the loader has told about which version of which file, for the whole process: the price
// engines, the trade systems and the tools each load the same file through a loader of their own,
// and one bad file is told once (one box, the file opened once), until the file changes.
bool FirstTelling(const CString& path, const char* kind, const CString& text)
{
    Tellings& tellings = qx::ProcessObject<Tellings, "ingestor.first-tellings">();
    struct stat status {};
    std::string key = path.str() + '\n' + kind + '\n' + text.str();
    // For a file that cannot be found the key stays at path, kind and text, so the telling is
    // repeated once the file exists. With a file, its size, modification time and inode join the
    // key: a rewrite to the same size still has a new time and is told again.
    if (::stat(path.GetString(), &status) == 0)
        key += '\n' + std::to_string(status.st_size) + '\n' + std::to_string(status.st_mtim.tv_sec) + '.' +
               std::to_string(status.st_mtim.tv_nsec) + '\n' + std::to_string(status.st_ino);
    // Only the insertion is under the lock. If two threads arrive with the same key, insert
    // reports true to one of them, and that one tells.
    std::lock_guard<std::mutex> guard(tellings.lock);
    return tellings.told.insert(std::move(key)).second;
}

constexpr int kMetaStockDat = 10;
constexpr int kMetaStockMwd = 11;
// A table that loaded with result 1 but has 4 bytes of text or fewer is reported as an empty file;
// 5 bytes go on to the header.
constexpr int kMinimumTextBytes = 5;
// Must stay above 4, the highest security type CsvSteps accepts, so that a header without a single
// known column is refused there.
constexpr int kNoRecognisedColumn = 7;
constexpr int kFuture = 3;

// Label and pattern pairs separated by bars. The variable's own address also serves
// get_dllFilePath, which needs an object that lives in this module.
const char* const kDataFileFilter =
    "csv Data Files (*.csv)|*.csv|MetaStock Files (*.DAT;*.MWD)|*.DAT; "
    "*MWD|Log Files (*.log)|*.log|Text Files (*.txt)|*.txt|All Files (*.*)|*.*||";

CString ReadBstr(HRESULT (IData::*get)(BSTR*), IData* data)
{
    // Starts null, so a getter that fails without writing gives an empty text. The string received
    // belongs to this function and is freed after the copy; freeing null does nothing.
    BSTR b = nullptr;
    (data->*get)(&b);
    CString text = b ? CString(b) : CString();
    SysFreeString(b);
    return text;
}

// Lines read between two releases of their text.
constexpr int kReleaseEvery = 16384;

LONGLONG LocalMidnight(LONGLONG when)
{
    const time_t t = static_cast<time_t>(when);
    struct tm parts {};
    // A moment the zone cannot convert comes back unchanged and stands as its own day start;
    // CachedMidnight's length test is there to keep such results out of the cache.
    if (!localtime_r(&t, &parts)) return when;
    parts.tm_hour = parts.tm_min = parts.tm_sec = 0;
    __time64_t midnight = 0;
    return QxLocalFieldsToTime(parts, -1, &midnight) ? midnight : when;
}

// The local midnight that starts when's day. Every moment from one local midnight to the next
// has the first one: the day last found, [start, end), answers the moments of that day without
// the zone being asked again. Its last two hours are left to the zone, where a clock set back over
// midnight could repeat the next day's first hour.
LONGLONG CachedMidnight(LONGLONG when, LONGLONG& start, LONGLONG& end)
{
    if (when >= start && when < end) return start;
    const LONGLONG midnight = LocalMidnight(when);
    constexpr LONGLONG kHour = 3600;
    // Thirty hours after a midnight lies in the next day's morning whether the day has 23, 24 or
    // 25 hours, so the midnight of that moment is the next day's start.
    const LONGLONG next = LocalMidnight(midnight + 30 * kHour);
    // The day is kept only if it holds the moment asked for and has a believable length. If the
    // second lookup failed, next would be midnight plus 30 hours, and the limit of 28 rejects it.
    // The answer returned is the same either way.
    if (midnight <= when && when < next && next - midnight >= 20 * kHour && next - midnight <= 28 * kHour) {
        start = midnight;
        // An ordinary 24-hour day is kept as 00:00 to 22:00, so a moment at 23:00 is looked up
        // afresh each time.
        end = next - 2 * kHour;
    }
    return midnight;
}

// Whether moments fall on one local day, the days found kept from call to call.
class TLocalDays {
public:
    // The cache holds one day at a time. Neighbouring bars mostly share a day, so the zone is
    // asked mainly where the day changes or near its end.
    BOOL Same(LONGLONG a, LONGLONG b)
    {
        return CachedMidnight(a, m_start, m_end) == CachedMidnight(b, m_start, m_end);
    }

private:
    // Equal bounds make an empty range, so the first call misses the cache and fills it.
    LONGLONG m_start = 0, m_end = 0;
};

// T must match the data type of the series, because the getter hands out an untyped pointer. A
// getter that writes nothing leaves null, which the callers take as an absent series.
template <class T> T* Series(IData* data, HRESULT (IData::*get)(void**))
{
    void* p = nullptr;
    (data->*get)(&p);
    return static_cast<T*>(p);
}

// Turns daily-cumulative intraday volume into the volume of each bar.
template <class T> void DecumulateVolume(IData* data, int entries)
{
    // Volume that counts up through each day is recognised by one sample day that never falls. It
    // is then turned into differences in place, which needs the series oldest first and must be
    // done once only.
    T* volume = Series<T>(data, &IData::get_VolumePtr);
    LONGLONG* times = nullptr;
    data->get_TimePtr(&times);
    if (!volume || !times || entries < 2) return;

    TLocalDays days;
    // i ends on the first bar of the second day and k on that day's last bar. With days at 0 to 2
    // and 3 to 5, i is 3 and k is 5, and bars 3 to 5 are the sample.
    int i = 1;
    while (i < entries && days.Same(times[i], times[i - 1]))
        ++i;
    int k = i;
    while (k + 1 < entries && days.Same(times[k + 1], times[i]))
        ++k;
    // The second day, or the first when the second has a single entry, must never fall.
    int from = i, to = k;
    // With one day of 4 bars, i is 4 and the sample is 0 to 3. With bars 0 to 2 and a lone bar 3,
    // k equals i and the sample is 0 to 2.
    if (i >= entries || k == i) {
        from = 0;
        to = i - 1;
    }
    // A single fall shows that the volumes already belong to the separate bars, and nothing is
    // changed. Equal neighbours are no fall, as a bar may have had no trades.
    for (int j = from + 1; j <= to && j < entries; ++j)
        if (volume[j] < volume[j - 1]) return;
    // Runs from the end so that volume[j - 1] is still the running total when it is subtracted:
    // 100, 250, 400 becomes 100, 150, 150. From the front, the last step would subtract the 150
    // already written. The first bar of each day keeps its value, since it has no earlier bar in
    // its day.
    for (int j = entries - 1; j >= 1; --j) {
        if (!days.Same(times[j], times[j - 1])) continue;
        const T v = volume[j] - volume[j - 1];
        // The sample covers one day only, so a total may still fall on another day; the bar then
        // gets 0, not a negative volume.
        volume[j] = v < T(0) ? T(0) : v;
    }
}

// Answers FALSE at the first bar that has no volume at the market opening, a low above its high,
// or an open outside the two. A test whose series is absent is skipped, and the order of the bars
// does not matter.
template <class T> BOOL ValidateSeries(IData* data, int entries)
{
    LONGLONG* times = nullptr;
    data->get_TimePtr(&times);
    const T* open = Series<T>(data, &IData::get_OpenPtr);
    const T* high = Series<T>(data, &IData::get_HighPtr);
    const T* low = Series<T>(data, &IData::get_LowPtr);
    const T* volume = Series<T>(data, &IData::get_VolumePtr);
    const CTimeSpan offset = GetMarketTimeOffset();
    for (int i = 0; i < entries; ++i) {
        if (volume && volume[i] <= T(0) && times && IsAtMarketOpening(times[i], offset)) return FALSE;
        if (high && low && low[i] > high[i]) return FALSE;
        if (open && low && open[i] < low[i]) return FALSE;
        if (open && high && open[i] > high[i]) return FALSE;
    }
    return TRUE;
}

} // namespace

CIngestor::CIngestor()
{
    std::fill(std::begin(m_ColumnTypes), std::end(m_ColumnTypes), COLUMN_UNKNOWN);
    // Read once per loader object, with 1 as the default. ReadingStep uses it for futures only.
    m_bIgnoreZeroVolumeBars = GetProfileInt("Ingestor", "IgnoreZeroVolumeBars", 1) != 0;
}

// ---- IDispatch ------------------------------------------------------------------------------------

STDMETHODIMP CIngestor::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids)
{
    // Names missing from this table cannot be resolved to an id here, so a new interface member
    // needs its row.
    static const struct {
        const char* name;
        DISPID id;
    } kNames[] = {
        {"GetFinancialData", DISPID_INGESTOR_GetFinancialData},
        {"Version", DISPID_INGESTOR_Version},
        {"dllFilePath", DISPID_INGESTOR_dllFilePath},
        {"IsMetaStockData", DISPID_INGESTOR_IsMetaStockData},
        {"UsingAdjClose", DISPID_INGESTOR_UsingAdjClose},
        {"ShowMessages", DISPID_INGESTOR_ShowMessages},
        {"ValidateData", DISPID_INGESTOR_ValidateData},
    };
    return DispatchIdsOfNamesIn(kNames, names, count, ids);
}

STDMETHODIMP CIngestor::InterfaceSupportsErrorInfo(REFIID iid)
{
    return iid == IID_IIngestor ? S_OK : S_FALSE;
}

// ---- properties -----------------------------------------------------------------------------------

STDMETHODIMP CIngestor::get_Version(double* pVal)
{
    if (pVal) *pVal = kIngestorVersion;
    return S_OK;
}

// The string is allocated for the caller, who frees it, as usual with a returned BSTR.
STDMETHODIMP CIngestor::get_dllFilePath(BSTR* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = SysAllocString(GetModulePathOf(reinterpret_cast<const void*>(&kDataFileFilter)));
    return S_OK;
}

// Waits for a running load on another thread and then answers for the last one. It is also 1 after
// a CSV load that met an unrecognised column, because OrderAndInterval raises the flag for such
// files.
STDMETHODIMP CIngestor::get_IsMetaStockData(LONG* pVal)
{
    std::lock_guard<std::recursive_mutex> lock(m_LoadLock);
    if (pVal) *pVal = m_bMetaStock;
    return S_OK;
}

// Becomes 1 when TakeField has put an adjusted close in place of a close, not merely because the
// caller asked for it.
STDMETHODIMP CIngestor::get_UsingAdjClose(LONG* pVal)
{
    std::lock_guard<std::recursive_mutex> lock(m_LoadLock);
    if (pVal) *pVal = m_bUsingAdjClose;
    return S_OK;
}

// Message and ShowDataFile compare with exactly 1, so any other nonzero value also means silence.
STDMETHODIMP CIngestor::put_ShowMessages(LONG newVal)
{
    std::lock_guard<std::recursive_mutex> lock(m_LoadLock);
    m_bShowMessages = newVal;
    return S_OK;
}

// Consulted for CSV files only, and like ShowMessages only the value 1 turns it on. The lock keeps
// it from changing in the middle of a load.
STDMETHODIMP CIngestor::put_ValidateData(LONG newVal)
{
    std::lock_guard<std::recursive_mutex> lock(m_LoadLock);
    m_bValidateData = newVal;
    return S_OK;
}

void CIngestor::Message(const CString& text) const
{
    // The switch is tested before FirstTelling, so a text suppressed while messages are off is not
    // recorded and can still be shown later.
    if (m_bShowMessages == 1 && FirstTelling(m_strPath, "message", text)) AfxMessageBox(text, MB_OK);
}

void CIngestor::ShowDataFile() const
{
    // The kind "open" gives this its own record, so a message told for the same file does not stop
    // the file from being opened.
    if (m_bShowMessages == 1 && FirstTelling(m_strPath, "open", CString()))
        GetLoaderPrompts().OpenDataFile(m_strPath);
}

// ---- the load -------------------------------------------------------------------------------------

STDMETHODIMP CIngestor::GetFinancialData(int nDataType, CCOMContainer* pCOMContainer,
                                         stConnectionParams* pConnectionParams, CIQFeedData* pDataProvider,
                                         SHORT sProviderType)
{
    if (!pCOMContainer) return S_FALSE;
    // One load at a time: the current container, flags and column table are members.
    std::lock_guard<std::recursive_mutex> lock(m_LoadLock);
    m_nDataType = nDataType;
    m_pContainer = pCOMContainer;
    m_pConnectionParams = pConnectionParams;
    m_sProviderType = sProviderType;
    // The provider is used for provider type 1 only, and not once it has stopped. Otherwise it is
    // null, and that null is what a download passes on.
    m_pProvider = sProviderType == 1 ? pDataProvider : nullptr;
    if (m_pProvider && m_pProvider->IsStopped()) m_pProvider = nullptr;
    // Lives until the function returns and so spans the whole load, in which DownloadMissingFile
    // may hand m_pProvider to the Fetchlink server.
    const CIQFeedDataRef holdProvider(m_pProvider);
    return GuardedLoad(TRUE);
}

HRESULT CIngestor::GuardedLoad(BOOL repairAllowed)
{
    // No exception leaves the interface: a file the readers cannot take is a file that failed to parse.
    try {
        return Load(repairAllowed);
    } catch (const CException&) {
    } catch (const std::bad_alloc&) {
    }
    // Both handlers above fall through to here. The series is emptied before the text is built,
    // because building or showing it may throw again; that second exception is swallowed and the
    // caller still gets S_FALSE.
    try {
        if (m_pData) {
            m_pData->ResetStandardFlags();
            m_pData->put_Entries(0);
        }
        Message(FailedToParseText());
    } catch (...) {
    }
    return S_FALSE;
}

// GuardedLoad and CsvSteps share this wording, so for one version of a file it is told once
// whichever of them fails.
CString CIngestor::FailedToParseText() const
{
    CString text;
    text.Format("Unknown Security Type for %s\nFailed to parse historical data file\nPlease check or delete "
                "your data file located at:\n%s\nto prevent this message from coming back",
                static_cast<LPCSTR>(m_strSymbol), static_cast<LPCSTR>(m_strPath));
    return text;
}

// Without this the flags and columns of the previous load would leak into the next, including the
// second load after a repair. The date caches are not touched here; ReadingStep resets them
// itself.
void CIngestor::ResetLoadState()
{
    m_bUsingAdjClose = 0;
    m_bMetaStock = 0;
    m_bSpecialFile = 0;
    m_bTimeColumn = 0;
    m_bDateWithTime = 0;
    m_bOpenInterest = 0;
    m_nColumnCount = 0;
    std::fill(std::begin(m_ColumnTypes), std::end(m_ColumnTypes), COLUMN_UNKNOWN);
    m_nSecurityType = 0;
    m_bReadOnly = FALSE;
}

HRESULT CIngestor::Load(BOOL repairAllowed)
{
    ResetLoadState();
    // Fetched from the container on every load, since the next call may bring another container.
    m_pData = m_pContainer->m_pData;
    int initialized = 0;
    if (!m_pData || FAILED(m_pData->get_Initialized(&initialized)) || !initialized) {
        Message("DataPtr not Intialized");
        return S_FALSE;
    }
    const HRESULT hr = LoadSteps(repairAllowed);
    // A failed load holds no bars, whichever step it failed in.
    if (hr != S_OK) m_pData->put_Entries(0);
    return hr;
}

HRESULT CIngestor::LoadSteps(BOOL repairAllowed)
{
    IData* data = m_pData;
    // Later steps only raise this flag, so it has to be cleared before any of them runs.
    data->put_SpecializedData(0);
    data->get_UseAdjClose(&m_bUseAdjClose);
    m_strPath = ReadBstr(&IData::get_DataPath, data);
    m_strSymbol = ReadBstr(&IData::get_StockSymbol, data);

    CFileStatus status;
    if (!CFile::GetStatus(m_strPath, status)) {
        if (!MissingFileStep()) return S_FALSE;
        // The path may have changed in the step above, so the attributes are read again for the
        // file that will really be loaded.
        CFile::GetStatus(m_strPath, status);
    }
    m_bReadOnly = (status.m_attribute & CFile::readOnly) != 0;
    // HeaderStep clears m_bSpecialFile for CSV files, so m_bReadOnly is kept apart to carry the
    // fact on to OrderAndInterval.
    if (m_bReadOnly) {
        m_bSpecialFile = 1;
        data->put_SpecializedData(1);
    }

    const int fileType = GetFileTypeFromExtension(m_strPath, TRUE);
    // A type of -1 is tried as MetaStock too. If the folder has no master files or no record is
    // found, the step answers FALSE and the file is read as CSV.
    if (fileType == kMetaStockDat || fileType == kMetaStockMwd || fileType == -1)
        m_bMetaStock = MetaStockStep();

    int readResult = 1;
    if (m_bMetaStock != 1) {
        readResult = CsvSteps(repairAllowed);
        // The nested Load has already finished and ordered the series. Running the steps below
        // again could difference the volume a second time.
        if (readResult == kReloaded) return m_hrReload;
        if (readResult == kCsvFailed) return S_FALSE;
    }
    // Also runs after a result of 0, where the series is empty: the presence flags are set,
    // nothing is trimmed, and the load then ends with S_FALSE.
    FinishSeries();
    return readResult == 0 ? S_FALSE : OrderAndInterval();
}

// An empty text means the caller may go on. Result 1 with 4 bytes of text gives the empty-file
// message, while result 1 with 5 bytes gives no text.
CString CIngestor::TableFailureText(int result, int textSize) const
{
    const LPCSTR path = m_strPath, symbol = m_strSymbol;
    CString text;
    if (result == 0) {
        text.Format("Failed to open data file located at:\n\"%s\"", path);
    } else if (result == 6) {
        text.Format(
            "Access to data file was denied\nCheck access rights to the data file located at:\n\"%s\"\nfor "
            "%s then try again",
            path, symbol);
    } else if (result == 7) {
        text.Format(
            "Access to data file was denied\nbecause of a sharing violation\nClose any other programs "
            "currentlyaccessing the data file located at:\n\"%s\"\nfor %s then try again",
            path, symbol);
    } else if (result == 8) {
        text.Format("File located at:\n\"%s\"\nfor %s was not found", path, symbol);
    } else if (result == 10 || (result == 1 && textSize < kMinimumTextBytes)) {
        text = EmptyFileText();
    }
    return text;
}

CString CIngestor::EmptyFileText() const
{
    CString text;
    text.Format("Empty data file found for %s\nPlease check or delete your data file located at:\n\"%s\"\nto "
                "return proper functionality to the program",
                static_cast<LPCSTR>(m_strSymbol), static_cast<LPCSTR>(m_strPath));
    return text;
}

int CIngestor::CsvSteps(BOOL repairAllowed)
{
    IData* data = m_pData;
    CDataTable table;
    const int result = table.LoadFile(m_strPath);
    const CString failure = TableFailureText(result, table.m_nTextSize);
    if (!failure.IsEmpty()) {
        Message(failure);
        return kCsvFailed;
    }

    m_nSecurityType = HeaderStep(table);
    // The symbol decides only where the columns gave no type; a type found from the header stands.
    if (m_nSecurityType == 0 && GetSecurityTypeFromSymbol(m_strSymbol) == kFuture) m_nSecurityType = kFuture;
    // Bars without dates cannot be told apart: such a file is no price file.
    if (m_nSecurityType > 4 || !HasColumn(COLUMN_DATE)) {
        data->ResetStandardFlags();
        data->CleanUp();
        Message(FailedToParseText());
        return kCsvFailed;
    }

    data->ResetStandardFlags();
    // One entry per line is enough room, since duplicates, refused lines and dropped bars only
    // lower the count. ReadingStep reads this number back as its limit.
    data->CreateMemory(table.m_nLineCount);
    const int readResult = ReadingStep(table);
    int stored = 0;
    data->get_Entries(&stored);
    // A result of 0 is left out because ReadingStep has then already told its own error.
    if (readResult == 1 && stored == 0) {
        // Nothing usable in the file is the same to the caller as an empty file.
        Message(EmptyFileText());
        return kCsvFailed;
    }
    // The tests run from cheap to costly, and the repair comes last because it acts on the file.
    // If no repair is allowed or it does not succeed, the bars already read are kept.
    if (readResult == 1 && m_bValidateData == 1 && !ValidateIntradayData() && repairAllowed &&
        RepairAndReload()) {
        // FALSE forbids a second repair, so a file that still fails validation cannot loop. An
        // exception in here travels to the outer GuardedLoad.
        m_hrReload = Load(FALSE);
        return kReloaded;
    }
    return readResult;
}

// Looks only at the first m_nColumnCount slots; the rest of the table holds COLUMN_UNKNOWN.
BOOL CIngestor::HasColumn(int type) const
{
    return std::find(m_ColumnTypes, m_ColumnTypes + m_nColumnCount, type) != m_ColumnTypes + m_nColumnCount;
}

void CIngestor::FinishSeries()
{
    IData* data = m_pData;
    // Presence flags from the columns.
    for (int i = 0; i < m_nColumnCount; ++i) {
        // After a MetaStock load the column count is 0, so this loop sets nothing and the flags
        // stay as they are.
        switch (m_ColumnTypes[i]) {
        case COLUMN_DATE: data->put_HasDate(1); break;
        case COLUMN_OPEN: data->put_HasOpen(1); break;
        case COLUMN_HIGH: data->put_HasHigh(1); break;
        case COLUMN_LOW: data->put_HasLow(1); break;
        case COLUMN_CLOSE:
        case COLUMN_ADJ_CLOSE: data->put_HasClose(1); break;
        case COLUMN_VOLUME: data->put_HasVolume(1); break;
        case COLUMN_TIME: data->put_HasTime(1); break;
        case COLUMN_OPEN_INTEREST:
            // A column alone is not enough: FinishBar must have seen a value above 0, otherwise a
            // column of zeros would make the series a future below.
            if (m_bOpenInterest == 1) data->put_HasOpenInterest(1);
            break;
        default: break;
        }
    }

    data->CheckAndCleanVolume();
    data->CalculateSecurityType();
    data->get_SecurityType(&m_nSecurityType);
    if (m_nSecurityType != kFuture) {
        int hasOpenInterest = 0;
        data->get_HasOpenInterest(&hasOpenInterest);
        // Only the member is changed here, which keeps the series of a future from being dropped
        // further down.
        if (hasOpenInterest == 1 || GetSecurityTypeFromSymbol(m_strSymbol) == kFuture)
            m_nSecurityType = kFuture;
    }

    int entries = 0;
    data->get_Entries(&entries);
    if (entries <= 0) return;
    // Type 1 keeps its dates and close. Types 3 and 4 skip both branches and keep every series
    // they have.
    if (m_nSecurityType == 1) {
        data->DeleteOpen();
        data->DeleteHigh();
        data->DeleteLow();
        data->DeleteVolume();
        data->put_SecurityType(1);
    } else if (m_nSecurityType != kFuture && m_nSecurityType != 4) {
        BOOL mutualFund = FALSE, volumeEmpty = FALSE;
        data->IsMutualFund(&mutualFund);
        data->VolumeIsEmpty(&volumeEmpty);
        // A mutual fund loses open, high and low but keeps its volume if there is any. For other
        // securities an empty volume is the only series dropped.
        if (mutualFund) {
            data->DeleteHigh();
            data->DeleteLow();
            data->DeleteOpen();
            if (volumeEmpty) data->DeleteVolume();
            data->put_SecurityType(1);
        } else if (volumeEmpty) {
            data->DeleteVolume();
            data->put_SecurityType(2);
        }
    }
    data->CleanUp();
    data->CalculateSecurityType();
}

HRESULT CIngestor::OrderAndInterval()
{
    IData* data = m_pData;
    // The stored series runs oldest first.
    int entries = 0;
    data->get_Entries(&entries);
    LONGLONG* times = nullptr;
    LONGLONG* dates = nullptr;
    data->get_TimePtr(&times);
    data->get_DatesPtr(&dates);
    BOOL reversed = FALSE;
    if (entries > 1) {
        const LONGLONG* key = times ? times : dates;
        // Intraday bars compare the middle with the first, daily bars the second with the first.
        // Of 100 timed bars, bar 50 is tested; of 2 it is bar 1, so the index stays in range.
        const int later = times ? entries / 2 : 1;
        // ReadingStep stores CSV bars newest first, so a CSV series of two or more bars is turned
        // round here. A series that already runs oldest first is left alone.
        if (key && key[later] < key[0]) {
            data->ReverseOrder();
            reversed = TRUE;
        }
    }
    if (!reversed || times) data->put_SpecializedData(1);

    if (m_bSpecialFile == 1) m_bMetaStock = 1;
    if (m_bMetaStock == 1 || m_bReadOnly) {
        data->put_IsMetaStockData(1);
        data->put_SpecializedData(1);
    }

    data->get_TimePtr(&times);
    // Whether the series counts as intraday depends on its having a time array, not on the header;
    // a MetaStock series is judged the same way.
    if (times) {
        IntradayStep();
    } else {
        data->put_IsIntradayData(0);
        data->put_IntervalPeriod(0);
    }
    return S_OK;
}

// ---- missing files --------------------------------------------------------------------------------

BOOL CIngestor::MissingFileStep()
{
    // Both actions, when they succeed, leave the new path in m_strPath and in the data object. Any
    // other choice ends the load.
    switch (GetLoaderPrompts().ChooseMissingFileAction()) {
    case ILoaderPrompts::kDownload: return DownloadMissingFile();
    case ILoaderPrompts::kLocate: return LocateMissingFile();
    default: return FALSE;
    }
}

BOOL CIngestor::DownloadMissingFile()
{
    // The record lives for this one inline update and is freed with its Fetchlink object.
    auto params = std::make_unique<stFetchlinkUpdateParams>();
    CCOMContainer& servers = params->m_COMContainer;
    // Called a second time if HandleCreateInstanceError answers 1. A failed call forces the
    // pointer to null, so the test of the pointer holds after either attempt.
    auto create = [&servers] {
        const HRESULT hr = CoCreateInstance(CLSID_Fetchlink, nullptr, CLSCTX_ALL, IID_IFetchlink,
                                            reinterpret_cast<void**>(&servers.m_pFetchlink));
        if (FAILED(hr)) servers.m_pFetchlink = nullptr;
        return hr;
    };
    const HRESULT created = create();
    if (FAILED(created) || !servers.m_pFetchlink) {
        if (HandleCreateInstanceError(created, "Fetchlink.dll", &params->m_COMScope, m_bShowMessages == 1,
                                      "\"Fetchlink\"") != 1)
            return FALSE;
        if (FAILED(create()) || !servers.m_pFetchlink) return FALSE;
    }

    // "Data" is appended without a separator, so the folder text has to end in one.
    const CString folder = GetFolderFromPath(ReadBstr(&IData::get_FilePath, m_pData)) + "Data";
    int interval = 0;
    m_pData->get_IntervalPeriod(&interval);
    const CString newPath = MakeDataFilePath(m_strSymbol, interval, folder);
    if (!CreateFolderPath(folder) || newPath.IsEmpty()) return FALSE;

    IFetchlink* fetchlink = servers.m_pFetchlink;
    fetchlink->AttachDataProviderPtr(1, m_pProvider);
    params->m_bRunInline = 1;
    params->m_strDataFilePath = newPath;
    params->m_strSymbol = m_strSymbol;
    // The interval is in minutes: 5 gives a span of five minutes, and 0 stands for daily data and
    // clears m_bIntraday.
    params->m_BarInterval = CTimeSpan(0, 0, interval, 0);
    params->m_bIntraday = interval != 0 ? 1 : 0;
    params->m_pConnectionParams = m_pConnectionParams;
    const HRESULT hr = fetchlink->AutoUpdateDataFile(params.get());
    // An up-to-date answer counts only together with S_OK, while UPDATE_DONE counts whatever the
    // call returned. Both are read before params is freed.
    const BOOL updated =
        (hr == S_OK && params->m_nResult == UPDATE_UP_TO_DATE) || params->m_nResult == UPDATE_DONE;
    // Frees the record together with its container, so neither servers nor fetchlink may be used
    // below this line.
    params.reset();

    m_pData->put_FormatCode(CComBSTR(""));
    if (!updated) return FALSE;
    m_strPath = newPath;
    m_pData->put_DataPath(CComBSTR(newPath));
    return TRUE;
}

BOOL CIngestor::LocateMissingFile()
{
    CString chosen;
    if (!GetLoaderPrompts().ChooseDataFile(m_strPath, kDataFileFilter, chosen) || chosen.IsEmpty())
        return FALSE;
    CString folder, chosenSymbol, expectedSymbol;
    int interval = 0;
    ParseDataFileName(chosen, &folder, &chosenSymbol, &interval);
    // Reuses folder and interval, as only the two symbols matter here.
    ParseDataFileName(m_strPath, &folder, &expectedSymbol, &interval);
    chosenSymbol.MakeLower();
    expectedSymbol.MakeLower();
    // The chosen symbol need only occur within the expected one, in any case: "MSF" passes for
    // "msft", while "aapl" brings up the question. The box appears only on a mismatch, and any
    // answer but yes ends the search.
    if (expectedSymbol.Find(chosenSymbol) < 0 &&
        AfxMessageBox("Incorrect file, stock\nnames do not match.\nLoad Anyway?", MB_YESNO) != IDYES)
        return FALSE;
    m_strPath = chosen;
    m_pData->put_DataPath(CComBSTR(chosen));
    m_pData->put_FormatCode(CComBSTR(""));
    return TRUE;
}

// ---- MetaStock folders ----------------------------------------------------------------------------

BOOL CIngestor::MetaStockStep()
{
    // The file name at the end of the path goes, whatever its extension; a path that ends in a
    // separator has none and keeps its last folder.
    CString folder = GetFolderFromPath(m_strPath);
    folder.TrimRight('\\');
    folder.TrimRight('/');
    if (folder.IsEmpty()) folder = m_strPath.Left(1); // a data file at the root

    CMetaStockReader reader;
    if (!reader.LoadMasterFiles(folder)) return FALSE;
    // The symbol is tried first, then the path, and the user is asked last.
    TMetaStockRecord* record = reader.FindSymbolRecord(m_nDataType, m_strSymbol, -1);
    if (!record) record = reader.FindRecordByFilePath(m_strPath);
    if (!record) {
        Message("Record Not Found that Matches\nStock Symbol.  Please Select\nRecord to use.");
        const int picked = GetLoaderPrompts().SelectMetaStockRecord(reader);
        // A cancelled or out-of-range choice returns FALSE, which sends LoadSteps on to read the
        // file as CSV.
        if (picked < 0 || picked >= reader.GetRecordCount()) return FALSE;
        record = &reader.GetRecords()[picked];
        m_pData->put_StockSymbol(CComBSTR(record->GetSymbol()));
    }
    // The record's file number decides which file is read, and that may not be the one first asked
    // for. Path and symbol are therefore written back, so that the data object names what it
    // holds.
    m_strPath = reader.GetDataFilePath(record->GetFileNumber());
    m_strSymbol = record->GetSymbol().Left(TMetaStockRecord::kSymbolKeyLength);
    m_pData->put_DataPath(CComBSTR(m_strPath));
    m_pData->put_StockSymbol(CComBSTR(m_strSymbol));
    int entries = 0;
    m_pData->get_Entries(&entries);
    return reader.ReadSecurityData(m_nDataType, record, entries, m_pContainer);
}

// ---- CSV files ------------------------------------------------------------------------------------

int CIngestor::HeaderStep(const CDataTable& table)
{
    const CString stored = ReadBstr(&IData::get_FormatCode, m_pData);
    m_bSpecialFile = 0;
    m_bTimeColumn = 0;
    m_bDateWithTime = 0;
    m_nColumnCount = 0;
    std::fill(std::begin(m_ColumnTypes), std::end(m_ColumnTypes), COLUMN_UNKNOWN);

    int fields = 0, recognised = 0;
    for (int i = 0; i < kColumns && i < table.m_ColumnNames.GetSize(); ++i) {
        const CString name = table.m_ColumnNames[i];
        // An empty name ends the header. ParseLine then finds more names than columns, for example
        // 6 against 3, and refuses the lines.
        if (name.IsEmpty()) break;
        const int type = ClassifyDataColumnName(name);
        m_ColumnTypes[i] = type;
        if (type == COLUMN_TIME) m_bTimeColumn = 1;
        if (type == COLUMN_UNKNOWN) {
            // An unknown column still takes up a position, so the fields after it stay aligned.
            // Date, an unknown name and Close give 3 fields, 2 of them recognised.
            m_bSpecialFile = 1;
        } else {
            ++recognised;
        }
        ++fields;
    }
    // Leaves m_nColumnCount at 0, so no later step acts on a header that was not understood.
    if (recognised == 0) return kNoRecognisedColumn;

    m_nColumnCount = fields;
    const CString code = MakeFormatCode(m_ColumnTypes, fields);
    // The data object works out the type from its stored code, so a changed code must be written
    // before the calculation below.
    if (code != stored) m_pData->put_FormatCode(CComBSTR(code));
    m_pData->CalculateSecurityTypeFromCode();
    int type = 0;
    m_pData->get_SecurityType(&type);
    return type;
}

namespace {

// No quotes, no saved HTML and no " AM"/" PM" times: the line's fields are what lies between its
// delimiters. Looked for in one pass: most lines have none of '"', '<' or ' '.
bool IsPlainLine(std::string_view line)
{
    bool marks = false;
    for (const char c : line)
        marks |= c == '"' || c == '<' || c == ' ';
    if (!marks) return true;
    // A blank alone does not spoil a line: "2020-01-02 10:30,5" is plain, while "10:30 AM" is not
    // and takes the slower route in ParseLine.
    return line.find('"') == std::string_view::npos && line.find("<!--") == std::string_view::npos &&
           line.find(" PM") == std::string_view::npos && line.find(" AM") == std::string_view::npos;
}

// The plain decimal at p (digits with a point, an optional '-' before them) up to the first
// character that is none of those: an integer below 2^53 over a power of ten up to 10^22, both
// exact, so their quotient is the correctly rounded value that strtod gives. False (nothing read)
// for any other form or for more than 19 characters after the sign; *stop is where it stopped.
bool ReadPlainDecimal(const char* p, const char* end, double* value, const char** stop)
{
    static constexpr double kTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const bool negative = p < end && *p == '-';
    p += negative ? 1 : 0;
    // The unsigned cast turns characters below '0' into large values, so one comparison tests both
    // ends of the range.
    auto digit = [](char c) { return static_cast<unsigned char>(c - '0') < 10; };
    std::uint64_t digits = 0;
    const char* q = p;
    for (; q < end && digit(*q); ++q)
        digits = digits * 10 + std::uint64_t(*q - '0');
    int count = static_cast<int>(q - p), decimals = 0;
    if (q < end && *q == '.') {
        const char* const fraction = ++q;
        for (; q < end && digit(*q); ++q)
            digits = digits * 10 + std::uint64_t(*q - '0');
        decimals = static_cast<int>(q - fraction);
        count += decimals;
    }
    *stop = q;
    // "12.50" gives digits 1250 and 2 decimals, hence 1250 / 100 = 12.5; a lone "." has count 0
    // and is refused. The limit of 19 characters also discards sums that wrapped round in the
    // loops and keeps decimals inside kTens, so this test must come before the division.
    if (count == 0 || q - p > 19 || digits > (std::uint64_t(1) << 53)) return false;
    const double v = double(digits) / kTens[decimals];
    *value = negative ? -v : v;
    return true;
}

// atof's reading of a field: plain decimals directly (correctly rounded, as strtod), anything
// else (exponents, hexadecimal, blanks, signs, text after the number) through strtod itself.
double ReadNumber(std::string_view field)
{
    {
        double value = 0;
        const char* stop = nullptr;
        // The number must fill the whole field: "12.5x" stops at the x and goes on to the slower
        // readings.
        if (ReadPlainDecimal(field.data(), field.data() + field.size(), &value, &stop) &&
            stop == field.data() + field.size())
            return value;
    }
    // Catches plain decimals with too many digits for the first attempt. The characters are
    // checked beforehand because from_chars alone would also take forms such as exponents.
    bool plain = !field.empty() && field.size() < 40;
    for (std::size_t i = 0; plain && i < field.size(); ++i) {
        const char c = field[i];
        plain = (c >= '0' && c <= '9') || c == '.' || (c == '-' && i == 0);
    }
    if (plain) {
        double value = 0;
        const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
        if (error == std::errc() && end == field.data() + field.size()) return value;
    }
    // A string_view has no terminating null, which atof needs, hence the copy. A field that is no
    // number gives 0, and FinishBar treats a price of 0 as absent.
    const std::string text(field);
    return std::atof(text.c_str());
}

// A colon or the letters am or pm, in either case, mark a time: "10:30" and "9am" do, while "Jan"
// does not, because its a is followed by n.
bool CarriesTimeOfDay(std::string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ':') return true;
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
        if ((c == 'a' || c == 'p') && i + 1 < text.size() &&
            std::tolower(static_cast<unsigned char>(text[i + 1])) == 'm')
            return true;
    }
    return false;
}

} // namespace

BOOL CIngestor::ParseLine(const CDataTable& table, int index, Bar& bar, bool plainText)
{
    bar = Bar{};
    // Fields beyond the last recognised column position take no part.
    const int headerFields = std::min<int>(table.m_ColumnNames.GetSize(), kColumns);
    const std::string_view view = table.GetLineView(index);
    // The fast route needs a delimiter of one character and must accept and refuse the same lines
    // as the slower one below. A change to either has to be made in both.
    if (table.m_strDelimiter.GetLength() == 1 && (plainText || IsPlainLine(view)))
        return ParsePlainLine(view, table.m_strDelimiter[0], headerFields, bar);

    CString line = table.GetLine(index);
    if (IsIgnoredPriceLine(line)) return FALSE;
    // Joins the marker to its time, so "3:05 PM" becomes "3:05pm", a form CarriesTimeOfDay also
    // recognises.
    line.Replace(" PM", "pm");
    line.Replace(" AM", "am");
    const BOOL adjustedLast = m_nColumnCount > 0 && m_ColumnTypes[m_nColumnCount - 1] == COLUMN_ADJ_CLOSE;
    // The header must have as many names as there are columns, or one fewer when the last column
    // is an adjusted close. Otherwise fields and types would not line up, and the line is dropped.
    if (headerFields != m_nColumnCount && !(adjustedLast && headerFields == m_nColumnCount - 1)) return FALSE;

    BOOL dateHadTime = FALSE;
    for (int i = 0; i < m_nColumnCount; ++i) {
        const CString field = CDataTable::ExtractField(line, i, table.GetDelimiter());
        if (!TakeField(i, std::string_view(field.GetString(), static_cast<size_t>(field.GetLength())),
                       headerFields, bar, dateHadTime))
            return FALSE;
    }
    return FinishBar(bar, dateHadTime);
}

BOOL CIngestor::ParsePlainLine(std::string_view line, char delimiter, int headerFields, Bar& bar)
{
    if (line.size() <= 10) return FALSE; // as IsIgnoredPriceLine
    const BOOL adjustedLast = m_nColumnCount > 0 && m_ColumnTypes[m_nColumnCount - 1] == COLUMN_ADJ_CLOSE;
    if (headerFields != m_nColumnCount && !(adjustedLast && headerFields == m_nColumnCount - 1)) return FALSE;
    BOOL dateHadTime = FALSE;
    const char* p = line.data();
    const char* const end = p + line.size();
    for (int i = 0; i < m_nColumnCount; ++i) {
        // A field past the line's last delimiter is missing, as CDataTable::ExtractField has it.
        if (p > end) return FALSE;
        // A price or volume in plain decimals is read as its field is found; TakeField reads it the same.
        double* number = nullptr;
        // An adjusted close is left out of this list because it also rescales the prices already
        // read, which TakeField does.
        switch (m_ColumnTypes[i]) {
        case COLUMN_OPEN: number = &bar.open; break;
        case COLUMN_HIGH: number = &bar.high; break;
        case COLUMN_LOW: number = &bar.low; break;
        case COLUMN_CLOSE: number = &bar.close; break;
        case COLUMN_VOLUME: number = &bar.volume; break;
        case COLUMN_OPEN_INTEREST: number = &bar.openInterest; break;
        default: break;
        }
        if (number) {
            const char* stop = nullptr;
            double value = 0;
            // Accepted only if the number ends at a delimiter or at the end of the line; for
            // anything else the field is cut out and read by TakeField from the same start.
            if (ReadPlainDecimal(p, end, &value, &stop) && (stop == end || *stop == delimiter)) {
                *number = value;
                p = stop + 1;
                continue;
            }
        }
        // Two delimiters in a row leave an empty field here, and TakeField then refuses the whole
        // line.
        const char* q = p;
        while (q < end && *q != delimiter)
            ++q;
        if (!TakeField(i, std::string_view(p, static_cast<size_t>(q - p)), headerFields, bar, dateHadTime))
            return FALSE;
        p = q + 1;
    }
    return FinishBar(bar, dateHadTime);
}

BOOL CIngestor::TakeField(int column, std::string_view field, int headerFields, Bar& bar, BOOL& dateHadTime)
{
    if (field.empty()) return FALSE;
    switch (m_ColumnTypes[column]) {
    case COLUMN_DATE:
        // Without a time column, a time inside the date field supplies both date and time.
        // FinishBar must then not move it, which dateHadTime tells it.
        if (!m_bTimeColumn && CarriesTimeOfDay(field)) {
            bar.date = ReadDateTimeText(field, m_DateCache);
            m_bDateWithTime = 1;
            dateHadTime = TRUE;
            bar.time = bar.date;
        } else if (field == m_strLastDateText) {
            bar.date = m_LastDate; // the bars of one day
        } else {
            bar.date = ReadDateTimeText(field, m_DateCache);
            // A date with a time of day is not kept: alone it is read against the current day.
            if (!CarriesTimeOfDay(field)) m_strLastDateText.assign(field), m_LastDate = bar.date;
        }
        break;
    // Reads the time against bar.date, which is set only if the date column comes first; FinishBar
    // puts the time on the right day afterwards.
    case COLUMN_TIME: bar.time = ReadDateTimeText(field, m_DateCache, bar.date, TRUE); break;
    case COLUMN_OPEN: bar.open = ReadNumber(field); break;
    case COLUMN_HIGH: bar.high = ReadNumber(field); break;
    case COLUMN_LOW: bar.low = ReadNumber(field); break;
    case COLUMN_CLOSE: bar.close = ReadNumber(field); break;
    case COLUMN_VOLUME: bar.volume = ReadNumber(field); break;
    case COLUMN_OPEN_INTEREST: bar.openInterest = ReadNumber(field); break;
    case COLUMN_ADJ_CLOSE:
        // Works on the prices read so far, so it relies on their columns coming before this one. A
        // column beyond the header's names is ignored.
        if (m_bUseAdjClose && column < headerFields) {
            const double adjusted = ReadNumber(field);
            // Close 100 and adjusted 50 give a ratio of 0.5, so an open of 98 becomes 49. A close
            // of 0 would mean division by zero, so open, high and low then stay unscaled. The
            // close takes the adjusted number itself, not a product.
            if (bar.close != 0.0) {
                const double ratio = adjusted / bar.close;
                auto round6 = [](double v) { return std::round(v * 1e6) / 1e6; };
                bar.open = round6(bar.open * ratio);
                bar.high = round6(bar.high * ratio);
                bar.low = round6(bar.low * ratio);
            }
            bar.close = adjusted;
            m_bUsingAdjClose = 1;
        }
        break;
    default: break; // ticker, contract figures and unknown columns do not feed the series
    }
    return TRUE;
}

BOOL CIngestor::FinishBar(Bar& bar, BOOL dateHadTime)
{
    // Absent prices are 0 and take no part in the bar's range.
    const double prices[] = {bar.open, bar.high, bar.low, bar.close};
    // Widens the range to cover open and close: open 12, high 11, low 10 and close 9 give high 12
    // and low 9. An absent high or low stays 0 and is not made up from the others.
    double lowest = 0, highest = 0;
    for (double p : prices) {
        if (p == 0.0) continue;
        lowest = lowest == 0.0 ? p : std::min(lowest, p);
        highest = std::max(highest, p);
    }
    if (bar.low != 0.0) bar.low = lowest;
    if (bar.high != 0.0) bar.high = highest;
    bar.volume = std::max(0.0, bar.volume);
    bar.openInterest = std::max(0.0, bar.openInterest);
    if (bar.openInterest > 0.0) m_bOpenInterest = 1;

    // Keeps the time of day and takes the day from the date. A time 37800 seconds after its own
    // midnight lands at 10:30 on the bar's date, provided neither day shifts its clock.
    if (bar.time != 0 && !dateHadTime && bar.date != 0)
        bar.time = DayStart(bar.date) + (bar.time - DayStart(bar.time));
    return TRUE;
}

LONGLONG CIngestor::DayStart(LONGLONG when)
{
    return CachedMidnight(when, m_DayStart, m_DayEnd);
}

int CIngestor::ReadingStep(CDataTable& table)
{
    IData* data = m_pData;
    const int intraday = m_bTimeColumn ? 1 : 0;
    int current = -1;
    data->get_IsIntradayData(&current);
    // Written only when it differs, so a data object that is already right is left alone.
    if (current != intraday) data->put_IsIntradayData(intraday);
    if (GetSecurityTypeFromSymbol(m_strSymbol) == kFuture) m_nSecurityType = kFuture;

    const int lines = table.m_nLineCount;
    // Texts and days remembered from an earlier file must not answer for this one.
    m_strLastDateText.clear();
    m_LastDate = 0;
    m_DateCache = TDateTextCache{};
    m_DayStart = m_DayEnd = 0;
    int dateColumn = -1, timeColumn = -1;
    for (int i = 0; i < m_nColumnCount; ++i) {
        if (m_ColumnTypes[i] == COLUMN_DATE && dateColumn < 0) dateColumn = i;
        if (m_ColumnTypes[i] == COLUMN_TIME && timeColumn < 0) timeColumn = i;
    }
    LONGLONG first = 0, second = 0;
    for (int l = 0; l < 2 && l < lines && dateColumn >= 0; ++l) {
        const CString dateText = table.GetField(l, dateColumn);
        if (dateText.Find(' ') >= 0) data->put_SpecializedData(1);
        LONGLONG value = ReadDateTimeText(dateText);
        if (timeColumn >= 0) value = ReadDateTimeText(table.GetField(l, timeColumn), value, TRUE);
        (l == 0 ? first : second) = value;
    }
    // Judged from the first two lines alone. With one line, or two equal moments, the file counts
    // as descending and is read from the top.
    const BOOL ascending = first < second;

    int capacity = 0;
    data->get_Entries(&capacity);
    const CString symbol = m_strSymbol;
    // For intraday data of these symbols a line without any price is skipped; for others such a
    // line fails the whole file.
    const BOOL skipZeroBars =
        intraday && (symbol.Find('$') >= 0 || symbol.Find('^') >= 0 || symbol.Find(".Z") >= 0);
    const BOOL dropZeroVolumeRuns = m_nSecurityType == kFuture && m_bIgnoreZeroVolumeBars;

    int stored = 0;
    int direction = 0; // -1 descending, 1 ascending, once two keys are stored
    LONGLONG lastKey = 0;
    BOOL outOfOrder = FALSE;
    BOOL previousZeroVolume = FALSE, inZeroRun = FALSE, firstVisited = TRUE;
    // The keys stored, for the runs of bars without volume to be taken back: kept only where they are.
    std::vector<LONGLONG> keys;
    if (dropZeroVolumeRuns) keys.reserve(static_cast<size_t>(std::max(0, capacity)));
    // A text without quotes, saved HTML or blanks has plain lines only: they are not searched one by one.
    const bool plainText = !table.TextHolds('"') && !table.TextHolds('<') && !table.TextHolds(' ');

    for (int v = 0; v < lines && stored < capacity; ++v) {
        // Visits the newest bar first in either case: 5 ascending lines are read as 4, 3, 2, 1, 0
        // and descending ones as 0 to 4. The limit on stored keeps SetDPos within the memory made.
        const int index = ascending ? lines - 1 - v : v;
        // The text of the lines read goes as the series fills: a long file's text and its series
        // are not held whole at once.
        if (v > 0 && v % kReleaseEvery == 0) table.ReleaseLines(ascending ? index + 1 : index, ascending);
        Bar bar;
        if (!ParseLine(table, index, bar, plainText)) continue;
        // One bar without any price rejects the file, because the series is emptied and 0 makes
        // the load fail. A bar with at least one price is kept.
        if (bar.open == 0 && bar.high == 0 && bar.low == 0 && bar.close == 0) {
            if (skipZeroBars) continue;
            data->put_Error(1);
            CString text;
            text.Format(
                "Error in data file. Close value(s) are 0 or NA.\nCannot load and process this data "
                "file.\nOpening data file located at:\n\"%s\"\nInspect for 0.00 values or other possible "
                "errors or\ndelete data file and ZEVA will refresh.",
                static_cast<LPCSTR>(m_strPath));
            Message(text);
            ShowDataFile();
            data->put_Entries(0);
            return 0;
        }
        const LONGLONG key = bar.time != 0 ? bar.time : bar.date;
        // Of neighbouring bars with the same moment the first one visited stays, which in an
        // ascending file is the lower line.
        if (stored > 0 && key == lastKey) continue;
        if (stored == 1) direction = key > lastKey ? 1 : -1;
        // The first two stored keys set the direction. With 50, 40, 45 it is descending, so 45 is
        // dropped and the next bar is still compared with 40.
        if (stored >= 2 && ((direction < 0 && key > lastKey) || (direction > 0 && key < lastKey))) {
            outOfOrder = TRUE;
            continue;
        }

        const BOOL zeroVolume = bar.volume <= 0;
        if (dropZeroVolumeRuns && !firstVisited && zeroVolume && previousZeroVolume) {
            // Volumes 5, 0, 0, 0, 7 leave 5 and 7. The first 0 is stored, the second shows that a
            // run has begun and takes it back, and the third is just skipped. A lone bar without
            // volume stays.
            if (!inZeroRun && stored > 0) {
                --stored; // the run's first bar goes too
                keys.pop_back();
                // Steps back to the last bar still stored; otherwise the next bar would be
                // compared with one that is gone.
                lastKey = keys.empty() ? 0 : keys.back();
            }
            inZeroRun = TRUE;
            previousZeroVolume = TRUE;
            continue;
        }
        inZeroRun = FALSE;
        previousZeroVolume = zeroVolume;
        firstVisited = FALSE;

        const LONGLONG* time = bar.time != 0 ? &bar.time : nullptr;
        data->SetDPos(stored, &bar.date, time, bar.close, bar.open, bar.high, bar.low, bar.volume,
                      bar.openInterest, nullptr, 0);
        if (dropZeroVolumeRuns) keys.push_back(key);
        lastKey = key;
        ++stored;
    }

    // Told once after the loop, however many bars were dropped. The bars in order are kept and the
    // load goes on.
    if (outOfOrder) {
        CString text;
        text.Format(
            "Error(s) in data file. Out of order\ndates found. Erroneous entries removed.\nOpening data file "
            "located at:\n\"%s\"\nInspect for out of order dates or\ndelete data file and ZEVA will refresh.",
            static_cast<LPCSTR>(m_strPath));
        Message(text);
        ShowDataFile();
    }

    // Replaces the capacity, one entry per line, by the number of bars really stored.
    data->put_Entries(stored);
    int hasTime = 0;
    data->get_HasTime(&hasTime);
    // A date column that carries the time has no time column of its own, so FinishSeries would not
    // set this flag for it.
    if (!hasTime && (m_bDateWithTime || m_bTimeColumn)) {
        data->put_HasTime(1);
        data->put_SpecializedData(1);
    }
    return 1;
}

void CIngestor::IntradayStep()
{
    IData* data = m_pData;
    data->put_IsIntradayData(1);
    int entries = 0;
    data->get_Entries(&entries);
    LONGLONG* times = nullptr;
    data->get_TimePtr(&times);
    if (times && entries > 0) {
        const CTimeSpan interval = EstimateBarInterval(times, entries);
        // Whole minutes, rounded down: 300 seconds give 5, 90 give 1 and 30 give 0.
        data->put_IntervalPeriod(static_cast<int>(interval.GetTotalSeconds() / 60));
    }
    if (entries < 2) return;
    // Comes after OrderAndInterval has turned the series round, since the differences need each
    // bar's predecessor before it.
    if (m_nDataType == DATA_TYPE_DOUBLE) DecumulateVolume<double>(data, entries);
    if (m_nDataType == DATA_TYPE_FLOAT) DecumulateVolume<float>(data, entries);
}

BOOL CIngestor::ValidateIntradayData()
{
    IData* data = m_pData;
    // Only symbols of type 0 are checked; for other types the series passes unseen, as it does
    // without times or bars.
    if (!data || GetSecurityTypeFromSymbol(m_strSymbol) != 0) return TRUE;
    int intraday = 0, entries = 0;
    data->get_IsIntradayData(&intraday);
    data->get_Entries(&entries);
    LONGLONG* times = nullptr;
    data->get_TimePtr(&times);
    if (!intraday || !times || entries <= 0) return TRUE;
    if (m_nDataType == DATA_TYPE_DOUBLE) return ValidateSeries<double>(data, entries);
    // Any type other than double is read as float, so a further element type would need its own
    // branch here.
    return ValidateSeries<float>(data, entries);
}
