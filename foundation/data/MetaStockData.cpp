// Reading a security's bars from its F-file into a Data object.
#include <sys/stat.h>

#include <cstring>

#include "foundation/data/MetaStock.h"
#include "foundation/system/COMContainer.h"
#include "foundation/system/CoInitializer.h"
#include "foundation/system/ServerCreation.h"
#include "platform/core/Bstr.h"

namespace {

constexpr int kBarsForPeriodCheck = 100;
constexpr int kMwdFieldCount = 7;

// The series is fetched through a pointer to the getter, so one body serves four series. A null
// series counts as zero too. T must be the element type the object was initialized with, and a
// series that exists must hold at least one bar, because element 0 is read without a check.
template <class T> BOOL FirstValueIsZero(IData* data, HRESULT (IData::*get)(void**))
{
    void* p = nullptr;
    (data->*get)(&p);
    return !p || static_cast<const T*>(p)[0] == T(0);
}

template <class T> void ClearEmptyFlags(IData* data)
{
    if (FirstValueIsZero<T>(data, &IData::get_OpenPtr)) data->put_HasOpen(0);
    if (FirstValueIsZero<T>(data, &IData::get_HighPtr)) data->put_HasHigh(0);
    if (FirstValueIsZero<T>(data, &IData::get_LowPtr)) data->put_HasLow(0);
    if (FirstValueIsZero<T>(data, &IData::get_VolumePtr)) data->put_HasVolume(0);
}

// Empties the series the way a file without bars leaves it.
void EmptySeries(IData* data)
{
    data->put_Entries(0);
    data->ResetStandardFlags();
    data->CleanUp();
}

} // namespace

// Returns TRUE once the file has been read and its layout is known, even when it holds no bars.
// FALSE covers null arguments, an absent or unreadable file, an empty file, a refused Initialize
// and an unknown field count.
BOOL CMetaStockReader::ReadSecurityData(int dataType, TMetaStockRecord* record, int maxEntries,
                                        CCOMContainer* container)
{
    IData* data = container ? container->m_pData : nullptr;
    if (!data || !record) return FALSE;

    const CString path = GetDataFilePath(record->GetFileNumber());
    struct stat st {};
    if (stat(path, &st) != 0) {
        data->CreateMemory(0);
        return FALSE;
    }
    // This must come before GetMetaStockLayout, which picks the layout from the field count. The
    // new count stays in the caller's record after the return.
    if (record->GetFileNumber() > 255) record->m_nFieldCount = kMwdFieldCount;

    CComBSTR bstrPath(path);
    CComBSTR bstrSymbol(record->GetSymbol());
    if (data->Initialize(dataType, maxEntries, 5, FALSE, bstrPath, bstrPath, bstrSymbol) != S_OK)
        return FALSE;

    // The limit used below is the one the Data object reports after Initialize, not maxEntries
    // itself.
    int entries = 0;
    data->get_Entries(&entries);
    // Every column is claimed up front. Later steps take claims back: the layout drops time or
    // open, and the first bar's values clear the rest.
    data->ResetStandardFlags();
    data->put_HasDate(1);
    data->put_HasTime(1);
    data->put_HasClose(1);
    data->put_HasHigh(1);
    data->put_HasLow(1);
    data->put_HasOpen(1);
    data->put_HasVolume(1);

    std::vector<BYTE> file;
    if (!ReadWholeFile(path, file)) return FALSE;
    if (file.empty()) {
        EmptySeries(data);
        return FALSE;
    }

    const TMetaStockLayout layout = GetMetaStockLayout(record->m_nFieldCount, record->IsIntraday());
    if (!layout.valid) {
        // A field count this reader does not know gives no bars.
        EmptySeries(data);
        return FALSE;
    }
    int count = 0;
    {
        // The header counts itself; records beyond the end of the file are not there.
        const int claimed = file.size() >= 4 ? static_cast<int>(file[2] | (file[3] << 8)) - 1 : 0;
        const size_t whole = file.size() / static_cast<size_t>(layout.recordSize);
        // The header fills one record slot, so a file of 10 whole records has 9 bars. A partial
        // record at the end is dropped by the division.
        const int available = whole > 0 ? static_cast<int>(std::min<size_t>(whole - 1, 0xFFFF)) : 0;
        const int records = std::max(0, std::min(claimed, available));
        count = std::max(0, std::min(entries, records));

        if (!layout.hasTime) data->DeleteTime();
        if (!layout.hasOpen) data->DeleteOpen();
        data->CreateMemory(count);
        for (int i = 0; i < count; ++i) {
            // When the file has more bars than fit, the last ones in it are taken. With records
            // 500 and count 100, i = 0 reads slot 401 and i = 99 reads slot 500; the +1 steps over
            // the header in slot 0.
            const size_t at = static_cast<size_t>(records - count + i + 1) * layout.recordSize;
            const TMetaStockBar bar = DecodeMetaStockRecord(file.data() + at, layout);
            data->SetFPos(i, &bar.date, layout.hasTime ? &bar.time : nullptr, bar.close, bar.open, bar.high,
                          bar.low, bar.volume, 0.0f, layout.hasOpenInterest ? &bar.openInterest : nullptr,
                          layout.hasOpenInterest ? 1 : 0);
        }
    }
    file.clear();

    if (count > 1) {
        LONGLONG* dates = nullptr;
        LONGLONG* times = nullptr;
        data->get_DatesPtr(&dates);
        data->get_TimePtr(&times);
        LONGLONG* key = dates;
        // A nonzero first time makes the times the sort key; otherwise the time claim is withdrawn
        // and the dates decide the order.
        if (times && times[0] != 0) {
            key = times;
        } else {
            data->put_HasTime(0);
        }
        if (dataType == DATA_TYPE_DOUBLE) ClearEmptyFlags<double>(data);
        if (dataType == DATA_TYPE_FLOAT) ClearEmptyFlags<float>(data);
        data->CleanUp();
        // One comparison settles the direction: a middle bar earlier than the first means the
        // series runs from new to old. With two bars, index 1 is compared with index 0. Equal keys
        // leave the order alone.
        if (key && key[count / 2] < key[0]) data->ReverseOrder();
    }
    data->put_SpecializedData(1);
    return TRUE;
}

// Loads a short sample into a Data object of its own and compares the interval that object reports
// with period.
BOOL CMetaStockReader::HasIntervalPeriod(int dataType, TMetaStockRecord* record, int period)
{
    CCOMContainer container;
    CCoInitializer com(TRUE, COINIT_APARTMENTTHREADED);
    HRESULT hr = CoCreateInstance(CLSID_Data, nullptr, CLSCTX_ALL, IID_IData,
                                  reinterpret_cast<void**>(&container.m_pData));
    if (FAILED(hr)) {
        container.m_pData = nullptr;
        // A result of 1 from the handler asks for one more attempt; if that fails too, the check
        // below returns FALSE.
        if (HandleCreateInstanceError(hr, "Ingestor.dll", &com, TRUE, "\"Ingestor\"") == 1)
            hr = CoCreateInstance(CLSID_Data, nullptr, CLSCTX_ALL, IID_IData,
                                  reinterpret_cast<void**>(&container.m_pData));
    }
    if (FAILED(hr) || !container.m_pData) return FALSE;

    BOOL matches = FALSE;
    try {
        if (ReadSecurityData(dataType, record, kBarsForPeriodCheck, &container)) {
            int interval = 0;
            container.m_pData->get_IntervalPeriod(&interval);
            matches = interval == period;
        }
    } catch (const CException&) {
        // A damaged data file only means this record is not the one asked for.
    }
    // The release has to happen here: locals are destroyed in reverse order, so com would go
    // before container, and the Data object must be released while COM is still initialized.
    container.ReleaseAll();
    return matches;
}
