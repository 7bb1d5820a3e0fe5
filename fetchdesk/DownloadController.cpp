/*
 * Brings a list of price files up to date on a worker thread and reports progress to a view. Start
 * copies the caller's entries, and the worker goes through the copy: UpdateEntry loads, downloads
 * and merges one file, then ApplyEntryResult writes the outcome to the caller's list on the
 * window's thread. The worker's steps share the servers in m_COMContainer, whose data object holds
 * one file at a time, so a new load replaces the one before. A stop takes effect between entries,
 * and the worker must have ended before the servers and the client are released.
 */
#include "fetchdesk/DownloadController.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>

#include "foundation/files/FileHelpers.h"
#include "foundation/net/ServiceHosts.h"
#include "foundation/system/ServerCreation.h"
#include "foundation/system/ThreadPool.h"
#include "foundation/time/MarketCalendar.h"
#include "iqfeed/IQFeedData.h"
#include "platform/core/Bstr.h"
#include "platform/core/Clock.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/Messages.h"
#include "platform/core/WinMessages.h"
#include "platform/core/WndLayer.h"

namespace {

constexpr int kExitNoFetchlink = 3;
constexpr const char* kLongDateFormat = "%b %d, %Y";
// How often, and with what pause in milliseconds, the removal of a temporary download is tried.
constexpr int kDeleteTries = 3;
constexpr int kDeletePauseMs = 500;
// How often a wait for the worker looks whether it has ended.
constexpr DWORD kWorkerPollMs = 10;

// The last date as the list shows a current file.
CString LongDate(CTime time)
{
    return time.Format(kLongDateFormat);
}

// The short locale date of a result, "?" for no date.
CString ShortDate(CTime time)
{
    // Time 0 stands for "no date" throughout this code; LoadedLastDate returns it on failure.
    return time.GetTime() == 0 ? CString(kUnknownDateMark) : time.Format("%x");
}

BOOL FileExists(const CString& path)
{
    // F_OK asks whether the path exists, not whether it can be read. An empty path counts as
    // missing.
    return !path.IsEmpty() && ::access(path, F_OK) == 0 ? TRUE : FALSE;
}

// A new empty file beside the data file for a download to be merged: created exclusively, so two
// downloads into one folder never share it. Empty when it cannot be made.
CString MakeMergeFile(const CString& dataPath)
{
    const int slash = dataPath.ReverseFind('/');
    // Keeps the slash: "/data/MSFT.csv" gives "/data/.merge-XXXXXX.csv". A path without a slash
    // puts the file in the current directory.
    std::string pattern = slash >= 0 ? dataPath.Left(slash + 1).GetString() : "";
    pattern += ".merge-XXXXXX.csv";
    // The 4 is the length of ".csv", which follows the six X. mkstemps writes the chosen name into
    // pattern, so pattern is what gets returned; the open descriptor is not needed.
    const int fd = mkstemps(pattern.data(), 4);
    if (fd < 0) return CString();
    ::close(fd);
    return pattern.c_str();
}

int ClampEntries(LONGLONG entries)
{
    // Day counts are 64 bits wide and the servers take an int: -5 becomes 0, and a count above
    // INT_MAX becomes INT_MAX instead of wrapping in the cast.
    return static_cast<int>(std::clamp<LONGLONG>(entries, 0, INT_MAX));
}

} // namespace

// One entry's outcome, handed to the view's thread.
struct CDownloadController::stEntryResult {
    // The row, which is the same in the worker's copy and in the caller's list.
    int Index = 0;
    CString Location;
    // The last date as text, which ApplyEntryResult parses again; empty when UpdateEntry had none
    // to give.
    CString Text;
    int Success = 0;
    CTime CutOff;
};

CDownloadController::CDownloadController()
{
    const HRESULT hr = CreateServerInstance(CLSID_Fetchlink, IID_IFetchlink,
                                            reinterpret_cast<void**>(&m_COMContainer.m_pFetchlink),
                                            "Fetchlink.dll", "\"Fetchlink\"", &m_COMScope);
    if (FAILED(hr) || !m_COMContainer.m_pFetchlink) {
        // The program cannot work without its retrieval server; the user has been told.
        std::fflush(nullptr);
        // _Exit runs no destructors or exit handlers and need not write out buffered output, hence
        // the flush before it.
        std::_Exit(kExitNoFetchlink);
    }
    // A failure here or in the next call does not end the program: UpdateEntry checks both
    // pointers and fails the entry when one is null.
    CreateServerInstance(CLSID_Ingestor, IID_IIngestor, reinterpret_cast<void**>(&m_COMContainer.m_pIngestor),
                         "Ingestor.dll", "\"Ingestor\"", &m_COMScope);
    CreateRunningObject(CLSID_Data, IID_IData, reinterpret_cast<void**>(&m_COMContainer.m_pData));
}

CDownloadController::~CDownloadController()
{
    // Comes first because the worker uses the client and the servers released below.
    StopAndWait();
    // A client that does not close in time is left to the process's end.
    DisconnectIQFeed(TRUE);
    m_COMContainer.ReleaseAll();
}

void CDownloadController::SetDisconnectWait(int polls, DWORD pollMs)
{
    // Negative counts become 0, which makes the waiting time in DisconnectIQFeed 0 as well.
    m_nDisconnectPolls = std::max(polls, 0);
    m_nDisconnectPollMs = pollMs;
}

LONGLONG CDownloadController::CountDays(CTime start, CTime end)
{
    // Whole days, rounded down: 36 hours count as 1 and 12 hours as 0. An end before the start
    // gives 0, not a negative number.
    return std::max<LONGLONG>((end.GetTime() - start.GetTime()) / kSecondsPerDay, 0);
}

// ---- the IQFeed client --------------------------------------------------------------------------

void CDownloadController::ConnectIQFeed()
{
    // A second call keeps the client that is already there.
    if (m_pIQFeed || !CIQFeedData::IsIQFeedConfigured()) return;
    CIQFeedData* client = nullptr;
    // A client that cannot be constructed is treated like one that is not configured: m_pIQFeed
    // stays null.
    try {
        client = new CIQFeedData;
    } catch (...) {
        return;
    }
    // The library keeps its own offset; its price-file writers need the program's.
    client->SetMarketTimeOffset(GetMarketTimeOffset());
    // Connect returns 0 on success. m_pIQFeed is set only after that, so a client that failed to
    // connect is released and not kept.
    if (client->Connect(GetOwnerView(), kIQFeedClientVersion) != 0) {
        client->Release();
        return;
    }
    m_pIQFeed = client;
}

// Returns 0 when the wait ran out before the client closed. The pointer is then kept, so a later
// call can try again.
int CDownloadController::DisconnectIQFeed(BOOL wait)
{
    if (!m_pIQFeed) return 1;
    m_pIQFeed->Disconnect();
    // Without waiting, a client that is still closing stays in m_pIQFeed, and a later call can
    // release it.
    if (!wait && !m_pIQFeed->IsDisconnected()) return 1;
    CIQFeedData* client = m_pIQFeed;
    // Asks once before waiting. The limit is polls times pause, so 50 polls of 100 ms would allow
    // 5000 ms.
    const bool closed =
        client->IsDisconnected() ||
        WaitServingSentMessages([client] { return client->IsDisconnected() != FALSE; }, m_nDisconnectPollMs,
                                static_cast<DWORD>(m_nDisconnectPolls) * m_nDisconnectPollMs);
    if (!closed) return 0;
    m_pIQFeed = nullptr;
    // The servers it was lent to hold references of their own.
    client->Release();
    return 1;
}

// ---- the download -------------------------------------------------------------------------------

BOOL CDownloadController::Start(IDownloadReport* report, std::vector<stSymbolEntry>* entries,
                                CTime rangeStart, CTime rangeEnd)
{
    // Without a view there is no window thread to apply the results on, so the download is
    // refused.
    if (!report || !entries || !GetOwnerView() || IsDownloading()) return FALSE;
    // A worker that has just posted its end may still be on its way out.
    StopAndWait();
    m_pReport = report;
    m_pEntries = entries;
    // The worker reads this copy, so the view's own list is touched only on the window's thread.
    m_WorkEntries = *entries;
    m_RangeStart = rangeStart;
    m_RangeEnd = rangeEnd;
    m_nDays = CountDays(rangeStart, rangeEnd);
    // The worker's steps reach the client through this holder and not through m_pIQFeed, which
    // DisconnectIQFeed can clear in the meantime.
    m_DownloadClient = std::make_unique<CIQFeedDataRef>(m_pIQFeed);
    // Both flags are set before the worker is resumed; a stop flag left at 1 would end its loop
    // before the first entry.
    m_bStop.store(0);
    m_bDownloading.store(1);
    CWinThread* worker =
        BeginThreadWithAffinity(&CDownloadController::WorkerProc, this, THREAD_PRIORITY_LOWEST, TRUE);
    if (!worker) {
        // Puts back the idle state that RunDownload also leaves: no client held, not downloading,
        // stop flag at 1.
        m_DownloadClient.reset();
        m_bDownloading.store(0);
        m_bStop.store(1);
        return FALSE;
    }
    // Kept, so that the document's end can wait for it.
    worker->m_bAutoDelete = FALSE;
    // The worker is stored before it is resumed, so StopAndWait can find it from its first moment
    // on.
    m_pWorker.reset(worker);
    ResumeThreadObject(worker);
    return TRUE;
}

void CDownloadController::StopAndWait()
{
    // The worker looks at the stop flag between entries, so the wait below lasts until the entry
    // in hand is done; it has no time limit.
    RequestStop();
    if (!m_pWorker) return;
    const HANDLE thread = m_pWorker->m_hThread;
    // The worker may be waiting for the window's thread to run ApplyEntryResult. If that is the
    // thread waiting here, blocking without serving messages would leave both stuck.
    WaitServingSentMessages([thread] { return WaitForSingleObject(thread, 0) == WAIT_OBJECT_0; },
                            kWorkerPollMs, INFINITE);
    m_pWorker.reset();
}

UINT CDownloadController::WorkerProc(LPVOID param)
{
    static_cast<CDownloadController*>(param)->RunDownload();
    return 0;
}

void CDownloadController::RunDownload()
{
    // Sets up COM for this thread until the function returns, which covers the server calls of the
    // whole download.
    CCoInitializer com(COINIT_APARTMENTTHREADED);
    const CTime now = CTime::GetCurrentTime();
    // A range that ends in the future is cut at the present, so a file is not called out of date
    // for days that have not happened yet.
    const CTime cutOff = m_RangeEnd > now ? now : m_RangeEnd;
    const BOOL hadEntries = m_WorkEntries.empty() ? FALSE : TRUE;
    BOOL changed = FALSE;
    if (hadEntries) {
        const int failed = DownloadEntries(m_WorkEntries, cutOff, changed);
        // The red rows are told why, once for the whole list.
        if (failed > 0) ReportFailures(failed, static_cast<int>(m_WorkEntries.size()));
    } else {
        m_pReport->ShowMessage(kNothingToDownload, MB_OK);
    }
    // ReportFailures still asks this holder which source was used, so it is emptied only now.
    m_DownloadClient.reset();
    m_bStop.store(1);
    // Cleared before the message is posted, so a view that starts the next download in reply does
    // not find this one still marked as running.
    m_bDownloading.store(0);
    // wParam tells whether there were entries at all, lParam whether a shown date changed.
    if (const HWND view = GetOwnerView()) ::PostMessage(view, UM_DOWNLOADDONE, hadEntries, changed ? 1 : 0);
}

void CDownloadController::ReportFailures(int failed, int total)
{
    // The client decides which source the message names; with neither a client nor a portal host,
    // it says that there is no data source.
    const bool iqfeed = m_DownloadClient->Get() != nullptr;
    CString text;
    if (!iqfeed && GetServiceHost(HOST_PORTAL).IsEmpty())
        text.Format(kNoDataSource, failed, total);
    else
        text.Format(kDownloadsFailed, failed, total, iqfeed ? "IQFeed" : "the quote portal",
                    iqfeed ? " and that IQFeed is running" : "");
    m_pReport->ShowMessage(text, MB_OK | MB_ICONEXCLAMATION);
}

// Returns how many entries failed. Entries not reached because of a stop are not counted, and
// changed is set but not cleared here.
int CDownloadController::DownloadEntries(const std::vector<stSymbolEntry>& entries, CTime cutOff,
                                         BOOL& changed)
{
    int failed = 0;
    const int n = static_cast<int>(entries.size());
    // Lent to the retrieval server once, before the first entry needs it.
    if (CIQFeedData* client = m_DownloadClient->Get(); client && m_COMContainer.m_pFetchlink)
        m_COMContainer.m_pFetchlink->AttachDataProviderPtr(kProviderIQFeed, client);
    for (int row = 0; row < n; ++row)
        m_pReport->SetRowImage(row, IDownloadReport::kImageNotCurrent);
    m_pReport->SetProgressRange(0, n);
    m_pReport->SetProgressPos(0);

    int t = 0;
    // The flag is read before an entry is begun, so a started one is finished. The counter lives
    // outside the loop because the rows after a stop are handled from it.
    for (; t < n && m_bStop.load() == 0; ++t) {
        const stSymbolEntry& entry = entries[static_cast<size_t>(t)];
        m_pReport->SetStatusCaption(entry.Symbol);
        m_pReport->ScrollToRow(t);
        stEntryResult result;
        result.Index = t;
        result.Location = entry.DataFileLoc;
        result.CutOff = cutOff;
        // Location goes in as the entry's path and may come back as another one, which is why the
        // result has its own copy.
        result.Success = UpdateEntry(result.Location, entry.Symbol, result.Text);
        if (!result.Success) ++failed;
        // The caller's list and the view's rows belong to the window's thread. The worker needs
        // the answer, so it waits, and result on its stack stays valid for the call.
        if (QxRunOnWindowThread(GetOwnerView(),
                                [&] { return static_cast<LRESULT>(ApplyEntryResult(result)); }))
            changed = TRUE;
        m_pReport->SetProgressPos(t + 1);
    }
    if (m_bStop.load() == 0) return failed;
    // After a stop, the rows not reached are judged by the date they already had. Stopped after 3
    // of 10 entries, this covers rows 3 to 9; stopped during the last one, it does nothing.
    for (int row = t; row < n; ++row)
        m_pReport->SetRowImage(row, entries[static_cast<size_t>(row)].LastUpdated >= cutOff
                                        ? IDownloadReport::kImageCurrent
                                        : IDownloadReport::kImageNotCurrent);
    return failed;
}

BOOL CDownloadController::ApplyEntryResult(const stEntryResult& result)
{
    // The list may have become shorter since Start copied it; a result without a row is dropped.
    if (!m_pEntries || result.Index >= static_cast<int>(m_pEntries->size())) return FALSE;
    stSymbolEntry& entry = (*m_pEntries)[static_cast<size_t>(result.Index)];
    const int row = result.Index;
    if (!result.Success) {
        // A failed entry still takes over the date found in its file. If that date reaches the
        // cut-off, the row is shown as current despite the failure.
        entry.LastUpdated = ParseLastUpdated(result.Text);
        m_pReport->SetRowText(row, IDownloadReport::kColumnLastUpdated, FormatLastUpdated(entry.LastUpdated));
        m_pReport->SetRowImage(row, entry.LastUpdated >= result.CutOff ? IDownloadReport::kImageCurrent
                                                                       : IDownloadReport::kImageFailed);
        return FALSE;
    }
    entry.DataFileLoc = result.Location;
    // The change is judged by the text shown, so two times that are formatted alike do not count
    // as a change.
    const CString before = FormatLastUpdated(entry.LastUpdated);
    entry.LastUpdated = ParseLastUpdated(result.Text);
    const CString after = FormatLastUpdated(entry.LastUpdated);
    m_pReport->SetRowText(row, IDownloadReport::kColumnLastUpdated, after);
    m_pReport->SetRowText(row, IDownloadReport::kColumnDataFileLoc, entry.DataFileLoc);
    m_pReport->SetRowImage(row, entry.LastUpdated < result.CutOff ? IDownloadReport::kImageNotCurrent
                                                                  : IDownloadReport::kImageCurrent);
    return after != before ? TRUE : FALSE;
}

// ---- one entry ----------------------------------------------------------------------------------

BOOL CDownloadController::LoadDataFile(const CString& path, const CString& symbol, LONGLONG entries)
{
    IData* data = m_COMContainer.m_pData;
    const CComBSTR location(path);
    const CComBSTR name(symbol);
    // Initialised every time, so a failed load never shows what an earlier entry left behind.
    if (FAILED(data->Initialize(DATA_TYPE_DOUBLE, ClampEntries(entries), 0, FALSE, location, location, name)))
        return FALSE;
    // Only S_OK counts; another success code, such as S_FALSE, is treated as a failed load.
    return m_COMContainer.m_pIngestor->GetFinancialData(DATA_TYPE_DOUBLE, &m_COMContainer, nullptr,
                                                        m_DownloadClient->Get(), kLoadFromFile) == S_OK;
}

CString CDownloadController::LoadedPath() const
{
    CComBSTR path;
    m_COMContainer.m_pData->get_DataPath(&path);
    return path.m_str ? CString(path.m_str) : CString();
}

CTime CDownloadController::LoadedLastDate() const
{
    LONGLONG last = 0;
    // A failed call gives time 0, which ShortDate shows as "?".
    if (FAILED(m_COMContainer.m_pData->LastDate(&last))) last = 0;
    return CTime(last);
}

void CDownloadController::FillUpdateParams(stFetchlinkUpdateParams& params, const CString& symbol,
                                           BOOL loaded) const
{
    params.m_strSymbol = symbol;
    params.m_EndTime = m_RangeEnd;
    params.m_ExpectedTime = m_RangeEnd;
    // Stays 0 if the file was not loaded or the getter does not set it, and then no bar interval
    // is passed on.
    int intraday = 0;
    int interval = 0;
    if (loaded) {
        m_COMContainer.m_pData->get_IsIntradayData(&intraday);
        m_COMContainer.m_pData->get_IntervalPeriod(&interval);
    }
    // The period is turned from minutes into seconds: 5 becomes 300. For other files the default
    // of the parameters stands.
    if (intraday == 1 && interval > 0) params.m_BarInterval = CTimeSpan(static_cast<LONGLONG>(interval) * 60);
}

// Returns 1 when the file can be used, even if nothing new was fetched, and 0 on failure. path may
// be replaced by the path the data object reports, and result receives the last date as text. A
// missing file is fetched whole, one that covers the range is left alone, one that ends early is
// extended by a merge, and one that begins too late is fetched again.
int CDownloadController::UpdateEntry(CString& path, const CString& symbol, CString& result)
{
    result.Empty();
    IData* data = m_COMContainer.m_pData;
    IFetchlink* fetchlink = m_COMContainer.m_pFetchlink;
    if (!data || !fetchlink || !m_COMContainer.m_pIngestor) return 0;

    // Starts as the whole range and shrinks to the missing tail if the file can be extended.
    LONGLONG days = m_nDays;
    BOOL merge = FALSE;
    const BOOL exists = FileExists(path);
    if (exists) {
        if (!LoadDataFile(path, symbol, days)) return 0;
        path = LoadedPath();
        int specialized = 0;
        data->get_SpecializedData(&specialized);
        // Such a file is not updated without the IQFeed client; its present date is reported with
        // the failure.
        if (specialized == 1 && !m_DownloadClient->Get()) {
            result = ShortDate(LoadedLastDate());
            return 0;
        }
        int entries = 0;
        data->get_Entries(&entries);
        // A file that loads but has no entries falls through to a full download.
        if (entries > 0) {
            LONGLONG* dates = nullptr;
            // Times are preferred, and plain dates serve when there are none.
            if (FAILED(data->get_TimePtr(&dates)) || !dates) data->get_DatesPtr(&dates);
            if (!dates) return 0;
            const CTime first(dates[0]);
            const CTime last(dates[entries - 1]);
            // A merge here adds only the days after the last entry, so the file must already reach
            // back to the range's start. For January 1 to 31, a file from the 1st to the 20th
            // needs 11 more days, while one from the 10th to the 31st leads to a full download.
            if (first <= m_RangeStart) {
                if (last >= m_RangeEnd) {
                    result = LongDate(last);
                    return 1;
                }
                days = CountDays(last, m_RangeEnd);
                // Less than a whole day is missing, which counts as up to date.
                if (days == 0) {
                    result = LongDate(last);
                    return 1;
                }
                merge = TRUE;
            }
        }
    }
    // Applies to full downloads; a merge needs its exact count. The comparison keeps the result at
    // 1 or more.
    if (!merge && days > kNewFileDaysOff) days -= kNewFileDaysOff;

    stFetchlinkUpdateParams params;
    FillUpdateParams(params, symbol, exists);
    BOOL retrieved = FALSE;
    if (days >= 1 && merge) {
        // Downloaded beside the data file, merged into it, and removed again.
        const CString download = MakeMergeFile(path);
        if (!download.IsEmpty()) {
            fetchlink->Initialize(nullptr, ClampEntries(days), RetrievalProvider(), CComBSTR(download),
                                  &params);
            if (fetchlink->RetrieveDataNow() == S_OK) {
                LONG merged = 0;
                fetchlink->MergeDataFiles(&m_COMContainer, CComBSTR(download), &merged);
                // Removed before the merge is judged, so the failure return below leaves no
                // temporary file behind.
                DeleteFileRetry(download, kDeleteTries, kDeletePauseMs, FALSE);
                // One entry is enough, as only the last date is wanted now; the check below
                // expects exactly that count.
                const BOOL reloaded = LoadDataFile(path, symbol, 1);
                if (reloaded) path = LoadedPath();
                int entries = 0;
                data->get_Entries(&entries);
                // A reload that failed has no entry to show, whatever the count still says.
                if (!reloaded || entries != 1 || !merged) {
                    result = ShortDate(LoadedLastDate());
                    return 0;
                }
            } else {
                // The data file itself is untouched. The code goes on to the end, reports the date
                // loaded at the start and returns 1, and ApplyEntryResult then marks the row by
                // that date.
                DeleteFileRetry(download, kDeleteTries, kDeletePauseMs, FALSE);
            }
        }
    } else if (days >= 1) {
        // Without a merge, the download goes straight to the data file's own path.
        fetchlink->Initialize(nullptr, ClampEntries(days), RetrievalProvider(), CComBSTR(path), &params);
        if (fetchlink->RetrieveDataNow() == S_OK) {
            retrieved = TRUE;
            int entries = 0;
            // Reads the file back, so success rests on what can be loaded and not just on the
            // server's answer.
            const BOOL reloaded = LoadDataFile(path, symbol, 1);
            data->get_Entries(&entries);
            if (!reloaded || entries != 1) {
                result = ShortDate(LoadedLastDate());
                return 0;
            }
            path = LoadedPath();
        }
    }
    // A file that did not exist and was not retrieved has no date to report.
    if (!exists && !retrieved) {
        result = ShortDate(CTime(0));
        return 0;
    }
    // Reached after a merge, after a full download, and for an existing file whose retrieval
    // brought nothing; the date comes from the latest load.
    result = ShortDate(LoadedLastDate());
    return 1;
}
