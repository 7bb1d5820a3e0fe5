// Rewriting a damaged intraday data file: empty bars at the session's opening time are left out,
// swapped highs and lows are put right, and the file is replaced through a temporary file.
#include "servers/ingestor/Repair.h"

#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <cstdio>

#include "foundation/base/NumberFormat.h"
#include "foundation/data/PriceDataFile.h"
#include "foundation/data/QuoteCsv.h"
#include "foundation/files/PathHelpers.h"
#include "foundation/market/SymbolRules.h"
#include "foundation/market/TFinancialQuote.h"
#include "foundation/time/MarketTimeFrame.h"
#include "platform/core/Bstr.h"
#include "platform/core/Exception.h"
#include "platform/core/File.h"
#include "servers/ingestor/Ingestor.h"

namespace {

// The only layout the rewrite reproduces without losing columns.
const char* const kWrittenFormatCode = "0Col,6Col,1Col,2Col,3Col,4Col,5Col";

// Calls one of the getters that hand out an array as an untyped pointer. T must match the data
// type the object was initialized with, and the result is null when the getter sets nothing.
template <class T> T* Series(IData* data, HRESULT (IData::*get)(void**))
{
    void* p = nullptr;
    (data->*get)(&p);
    return static_cast<T*>(p);
}

CString FormatCodeOf(IData* data)
{
    BSTR b = nullptr;
    data->get_FormatCode(&b);
    CString code = b ? CString(b) : CString();
    SysFreeString(b);
    return code;
}

} // namespace

// Loads the file into a server pair of its own, refuses what the written form cannot hold, writes
// the kept bars to a temporary file and renames that over the data file. The rename happens only
// when at least one bar was left out; on FALSE the data file stays as it was.
BOOL RepairIntradayDataFile(const CString& path, const CString& symbol, stConnectionParams* connectionParams)
{
    CPriceDataFile file;
    if (!file.CreateServers()) return FALSE;
    IData* data = file.m_pData;
    CComBSTR bstrPath(path), bstrSymbol(symbol);
    if (data->Initialize(DATA_TYPE_FLOAT, 1000000, 0, FALSE, bstrPath, bstrPath, bstrSymbol) != S_OK)
        return FALSE;
    file.m_pIngestor->put_ValidateData(0);
    file.m_pIngestor->put_ShowMessages(0);
    if (file.m_pIngestor->GetFinancialData(DATA_TYPE_FLOAT, &file, connectionParams, nullptr, -1) != S_OK)
        return FALSE;

    int intraday = 0, entries = 0, hasDate = 0, hasTime = 0;
    data->get_IsIntradayData(&intraday);
    data->get_Entries(&entries);
    data->get_HasDate(&hasDate);
    data->get_HasTime(&hasTime);
    LONGLONG* dates = nullptr;
    LONGLONG* times = nullptr;
    data->get_DatesPtr(&dates);
    data->get_TimePtr(&times);
    // The entry count must be above zero for close[entries - 1] below, which picks the price
    // format.
    if (GetSecurityTypeFromSymbol(symbol) != 0 || !intraday || entries <= 0 || !hasDate || !hasTime ||
        !dates || !times)
        return FALSE;
    if (FormatCodeOf(data) != kWrittenFormatCode) return FALSE;
    // One bar at 09:30:15 leaves a remainder of 15 and refuses the whole file.
    for (int i = 0; i < entries; ++i)
        if (times[i] % 60 != 0) return FALSE; // the written form has no seconds

    float* open = Series<float>(data, &IData::get_OpenPtr);
    float* high = Series<float>(data, &IData::get_HighPtr);
    float* low = Series<float>(data, &IData::get_LowPtr);
    float* close = Series<float>(data, &IData::get_ClosePtr);
    float* volume = Series<float>(data, &IData::get_VolumePtr);
    if (!close) return FALSE;

    // The temporary file lies in the data file's own folder because rename cannot move a file from
    // one file system to another.
    const CString tempPath = GetFolderFromPath(path) + "TMP_REPAIR_" + GetFileNameFromPath(path);
    CFile out;
    if (!out.Open(tempPath, CFile::modeCreate | CFile::modeWrite)) return FALSE;

    CString priceFormat;
    GetPriceFormat(0, symbol, &priceFormat, close[entries - 1]);
    const CTimeSpan offset = GetMarketTimeOffset();
    int leftOut = 0;
    BOOL written = TRUE;
    try {
        WriteIntradayCsvHeader(&out);
        // Goes from the last entry to the first, so the lines are written in the reverse of the
        // series' order.
        for (int i = entries - 1; i >= 0; --i) {
            const float v = volume ? volume[i] : 0.0f;
            // A volume below 1 counts as empty, but the bar is dropped only at the opening time;
            // an empty bar at another time is written.
            if (v < 1.0f && IsAtMarketOpening(times[i], offset)) {
                ++leftOut;
                continue;
            }
            TFinancialQuote quote;
            quote.QuoteTime.Set(CTimeEx(CTime(times[i])));
            // Converting a float beyond int's range is undefined. As a float, INT_MAX rounds up to
            // 2147483648, the first value that does not fit, so the test has to be >=.
            quote.Volume = v >= static_cast<float>(INT_MAX) ? INT_MAX : static_cast<int>(v);
            quote.Last = close[i];
            float h = high ? high[i] : 0.0f;
            float l = low ? low[i] : 0.0f;
            if (high && low && l > h) std::swap(h, l);
            quote.High = h;
            quote.Low = l;
            float o = open ? open[i] : 0.0f;
            // Works on the range after the swap: with low 10 and high 11, an open of 11.5 becomes
            // 11.
            if (open && high && low) o = std::min(std::max(o, l), h);
            quote.Open = o;
            WriteQuoteCsvLine(&out, &quote, nullptr, priceFormat);
        }
        // Flushed and closed inside the try, so that a failure of the last write also keeps the
        // file from being renamed.
        out.Flush();
        out.Close();
    } catch (const CException&) {
        out.Abort();
        written = FALSE;
    }

    // The rename replaces the data file in one step, so there is always a data file.
    if (written && leftOut > 0 && std::rename(tempPath, path) == 0) return TRUE;
    std::remove(tempPath);
    return FALSE;
}

BOOL IsAtMarketOpening(LONGLONG time, const CTimeSpan& offset)
{
    try {
        return GetMarketOpenOnDate(nullptr, CTime(time), &offset).GetTime() == time;
    } catch (const CException&) {
        return TRUE;
    }
}

// Does the rewrite alone: TRUE means the file on disk was replaced, while the series this object
// has loaded is still the old one.
BOOL CIngestor::RepairAndReload()
{
    return RepairIntradayDataFile(m_strPath, m_strSymbol, m_pConnectionParams);
}
