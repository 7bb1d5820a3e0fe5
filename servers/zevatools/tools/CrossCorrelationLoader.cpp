/*
 * Takes two file paths to a correlation matrix: it creates the COM objects once, loads each file
 * into its own data object, compares their kinds, lines up their ends and then computes. The COM
 * objects are kept for later calls, so repeated runs at other lags only reload the data. The close
 * and stamp pointers left in the members are borrowed from the data objects and last only as long
 * as those keep their arrays. A failed call can leave values of an earlier run beside newly loaded
 * data, so the results should be read only after TRUE.
 */
#include "servers/zevatools/tools/CrossCorrelationLoader.h"

#include <algorithm>
#include <cstdlib>

#include "foundation/files/PathHelpers.h"
#include "foundation/system/COMContainer.h"
#include "foundation/system/ServerCreation.h"
#include "platform/core/File.h"
#include "platform/core/FileStatus.h"
#include "servers/zevatools/tools/CrossCorrelationMath.h"
#include "uilib/QXMessageBox.h"

namespace {

constexpr int kDoubleData = 11;
constexpr SHORT kNoProvider = -1;
constexpr const char* kIntervalsDiffer = "Files Use Different Interval Periods";

// Takes the pointer by reference to null it, since CreateObjects recreates exactly the objects
// whose pointer is null.
template <class I> void ReleaseInterface(I*& p)
{
    if (p) p->Release();
    p = nullptr;
}

// The file's time stamps, else its dates.
const LONGLONG* StampsOf(IData* data)
{
    LONGLONG* stamps = nullptr;
    if (FAILED(data->get_TimePtr(&stamps)) || !stamps) {
        // Clears whatever a failed call may have written; a call that succeeds with a null pointer
        // falls back to the dates as well.
        stamps = nullptr;
        if (FAILED(data->get_DatesPtr(&stamps))) stamps = nullptr;
    }
    return stamps;
}

// The interface hands out an untyped pointer; the cast to double depends on LoadFile initialising
// the object with kDoubleData.
const double* ClosesOf(IData* data)
{
    void* closes = nullptr;
    return FAILED(data->get_ClosePtr(&closes)) ? nullptr : static_cast<const double*>(closes);
}

// A failed call counts as 0 entries, so it surfaces as a shortfall of the full count.
int EntriesOf(IData* data)
{
    int entries = 0;
    return FAILED(data->get_Entries(&entries)) ? 0 : entries;
}

void ShowPlainMessage(const char* text)
{
    CQXMessageBox::ShowMessage(text, "ZEVA Tools", CString(), MB_OK, 0);
}

} // namespace

CCrossCorrelationLoader::CCrossCorrelationLoader() : m_CoInit(TRUE, COINIT_APARTMENTTHREADED) {}

// m_CoInit is a member and is destroyed after this body, so the interfaces are released while it
// still exists.
CCrossCorrelationLoader::~CCrossCorrelationLoader()
{
    ReleaseInterface(m_pIngestor);
    ReleaseInterface(m_pData2);
    ReleaseInterface(m_pData1);
}

// Objects that exist are reused. When a data object cannot be created, the ones made before it are
// released, so that the next call starts again from the loader.
BOOL CCrossCorrelationLoader::CreateObjects()
{
    if (!m_pIngestor &&
        FAILED(CreateServerInstance(CLSID_Ingestor, IID_IIngestor, reinterpret_cast<void**>(&m_pIngestor),
                                    "Ingestor.dll", "\"Ingestor\"", &m_CoInit))) {
        m_strError = "Failed to Create Ingestor";
        return FALSE;
    }
    if (!m_pData1 && FAILED(CreateServerInstance(CLSID_Data, IID_IData, reinterpret_cast<void**>(&m_pData1),
                                                 "Ingestor.dll", "\"Ingestor\"", &m_CoInit))) {
        ReleaseInterface(m_pIngestor);
        m_strError = "Failed to Create Data Holder 1";
        return FALSE;
    }
    if (!m_pData2 && FAILED(CreateServerInstance(CLSID_Data, IID_IData, reinterpret_cast<void**>(&m_pData2),
                                                 "Ingestor.dll", "\"Ingestor\"", &m_CoInit))) {
        ReleaseInterface(m_pIngestor);
        ReleaseInterface(m_pData1);
        m_strError = "Failed to Create Data Holder 2";
        return FALSE;
    }
    return TRUE;
}

BOOL CCrossCorrelationLoader::LoadFile(IData* data, const CString& path, int entries,
                                       stConnectionParams* params, int file)
{
    CString symbol = GetFileNameFromPath(path);
    symbol.Replace(".csv", "");
    CComBSTR bstrPath(path.GetString()), bstrSymbol(symbol.GetString());
    HRESULT hr = data->Initialize(kDoubleData, entries, 0, FALSE, bstrPath, bstrPath, bstrSymbol);
    if (SUCCEEDED(hr)) {
        CCOMContainer container;
        // The container holds a second copy of the pointer, which needs a reference of its own;
        // the member keeps its reference for later loads.
        data->AddRef();
        container.m_pData = data;
        hr = m_pIngestor->GetFinancialData(kDoubleData, &container, params, nullptr, kNoProvider);
    }
    // A failing result is a failed load like any other (raising it would end the program).
    if (hr != S_OK) {
        // Success codes other than S_OK, such as S_FALSE, also end here.
        m_strError.Format("Failed to Load File %i", file);
        return FALSE;
    }
    return TRUE;
}

BOOL CCrossCorrelationLoader::LoadAndCorrelate(const CString& path1, const CString& path2, int count,
                                               const TRange<int>& spans, int lag, stConnectionParams* params,
                                               BOOL showMessages)
{
    m_strError.Empty();
    CFileStatus status;
    if (!CFile::GetStatus(path1, status) || !CFile::GetStatus(path2, status)) {
        m_strError = "Invalid File Location";
        return FALSE;
    }
    if (!CreateObjects()) return FALSE;
    m_pIngestor->put_ShowMessages(showMessages ? 1 : 0);
    TRange<int> range = spans;
    range.m_Min = std::max(range.m_Min, kCrossCorrelationMinSpan);
    range.m_Max = std::min(range.m_Max, kCrossCorrelationMaxSpan);
    const int absLag = std::abs(lag);
    // For 600 entries and spans 5 to 50 this asks for 722. At lag 15 the check below needs 665,
    // which leaves 57 to lose when the ends are aligned.
    const int entries = count + 2 * (range.m_Max - range.m_Min) + 32;

    const auto needsMore = [this](int file, int shortfall) {
        m_strError.Format("File %i Needs %i More Entries to Process", file, shortfall);
        return FALSE;
    };
    if (!LoadFile(m_pData1, path1, entries, params, 1)) return FALSE;
    const int n1 = EntriesOf(m_pData1);
    // Checked before the second file is loaded, so that a short first file costs only one load.
    if (n1 < count) return needsMore(1, count - n1);
    const LONGLONG* stamps1 = StampsOf(m_pData1);
    const double* close1 = ClosesOf(m_pData1);

    if (!LoadFile(m_pData2, path2, entries, params, 2)) return FALSE;
    int intraday1 = 0, intraday2 = 0, interval2 = 0;
    m_pData1->get_IsIntradayData(&intraday1);
    m_pData2->get_IsIntradayData(&intraday2);
    m_pData1->get_IntervalPeriod(&m_nInterval1);
    m_pData2->get_IntervalPeriod(&interval2);
    m_bIntraday1 = intraday1 != 0;
    // Both flags are reduced to true or false first, since two different nonzero values still mean
    // the same kind.
    if ((intraday1 != 0) != (intraday2 != 0)) {
        if (showMessages)
            ShowPlainMessage(
                "Cannot compute Cross Correlation\nAnalysis when one file is Intraday\nData and the "
                "other is Daily Data.");
        m_strError = kIntervalsDiffer;
        return FALSE;
    }
    // Interval periods are compared for intraday files only; two daily files pass whatever they
    // report.
    if (intraday1 && m_nInterval1 != interval2) {
        if (showMessages)
            ShowPlainMessage(
                "Cannot compute Cross Correlation\nAnalysis on Intraday files that\nuse different "
                "Interval Periods.");
        m_strError = kIntervalsDiffer;
        return FALSE;
    }
    const int n2 = EntriesOf(m_pData2);
    if (n2 < count) return needsMore(2, count - n2);
    const double* close2 = ClosesOf(m_pData2);
    const LONGLONG* stamps2 = StampsOf(m_pData2);
    // AlignSeriesEnds checks the stamps but never sees the closes, so null closes must be caught
    // here. File 1 is named first if both are incomplete.
    if (!close1 || !close2 || !stamps1 || !stamps2) {
        m_strError.Format("Failed to Load File %i", close1 && stamps1 ? 2 : 1);
        return FALSE;
    }

    stSeriesAlignment aligned;
    if (!AlignSeriesEnds(stamps1, n1, stamps2, n2, &aligned)) {
        m_strError = "Files Do Not Overlap";
        return FALSE;
    }
    // Fewer aligned entries would leave the tool's window short of count entries.
    const int needed = count + range.m_Max + absLag;
    // With 660 aligned entries at lag 15 and largest span 50, the shorter file is reported as
    // needing 5 more.
    if (aligned.entries < needed) return needsMore(aligned.shorter, needed - aligned.entries);
    // From here the same index in both arrays means the same distance from the aligned end. The
    // second file's stamps are not used again and stay unmoved.
    close1 += aligned.start1;
    stamps1 += aligned.start1;
    close2 += aligned.start2;
    const int n = aligned.entries;
    const int m = std::min(count, n);

    m_Spans = range;
    m_nLag = lag;
    m_nUsable = m;
    ComputeCorrelationMatrix(close1, close2, n, m, lag, range.m_Min, range.m_Max, m_Matrix, &m_bOutOfSync);
    // With 700 aligned entries and m 600 the oldest 100 are skipped, so index 599 is the newest
    // aligned entry in all three arrays.
    m_pClose1 = close1 + (n - m);
    m_pClose2 = close2 + (n - m);
    m_pStamps1 = stamps1 + (n - m);
    return TRUE;
}

// The pointer refers to the member's own storage, which the next successful LoadAndCorrelate
// refills, so callers must not keep it across runs.
const double* CCrossCorrelationLoader::GetCorrelationMatrix(int* size, int* rowLength,
                                                            TRange<int>* range) const
{
    if (m_Matrix.empty()) {
        if (size) *size = 0;
        if (rowLength) *rowLength = 0;
        if (range) range->m_Min = range->m_Max = 0;
        return nullptr;
    }
    if (size) *size = static_cast<int>(m_Matrix.size());
    // Must match the row length used by ComputeCorrelationMatrix: m 600 at lag -15 gives 615, and
    // 46 spans make a size of 28290.
    if (rowLength) *rowLength = m_nUsable + std::abs(m_nLag);
    if (range) *range = m_Spans;
    return m_Matrix.data();
}
