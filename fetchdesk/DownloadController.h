// CDownloadController: brings the price files of the list's entries up to date. It holds the
// program's data servers (Fetchlink, which retrieves history and merges it into a file, Ingestor
// and its Data object, which load a file) and, when IQFeed is installed, the program's IQFeed
// client, which it lends to both servers.
//
// A download runs on one worker thread. Entry by entry it loads the data file, decides how many
// days are missing, lets Fetchlink retrieve them (into a new file beside the data file that is
// then merged, or straight into the data file), reloads the file and hands the entry's new last
// date to the view's thread, where the entry and its row change. The worker works on a copy of
// the entries taken at the start and never writes them itself. UM_DOWNLOADDONE goes to the owner
// view once a download has ended: wParam 1 when there were entries, lParam 1 when the
// last-updated text of at least one entry changed.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "fetchdesk/DownloadReport.h"
#include "fetchdesk/SymbolEntry.h"
#include "foundation/net/FetchlinkUpdateParams.h"
#include "foundation/system/COMContainer.h"
#include "foundation/system/CoInitializer.h"
#include "platform/core/Thread.h"

class CIQFeedData;
class CIQFeedDataRef;

class CDownloadController {
public:
    static constexpr double kIQFeedClientVersion = 3.71;
    // How long a waiting disconnect polls the client's closed state.
    static constexpr int kDisconnectPolls = 15;
    static constexpr DWORD kDisconnectPollMs = 100;
    static constexpr LONGLONG kSecondsPerDay = 86400;
    // A missing file asks for this many days fewer than the range holds.
    static constexpr LONGLONG kNewFileDaysOff = 5;
    // The provider codes of a retrieval and of a load.
    static constexpr SHORT kProviderPortal = 0;
    static constexpr SHORT kProviderIQFeed = 1;
    static constexpr int kLoadFromFile = 1;
    static constexpr const char* kNothingToDownload = "Nothing to Download";
    // Why the red rows failed: no place to download from, or downloads that did not come.
    static constexpr const char* kNoDataSource =
        "%d of %d symbols could not be brought up to date: no data source is set up.\nStart IQFeed, or set "
        "the address of the quote portal\n(the setting \"Portal\" in Software\\Quarvex "
        "Tech\\Globals\\Hosts),\nthen try again.";
    static constexpr const char* kDownloadsFailed =
        "%d of %d symbols could not be downloaded from %s.\nCheck the internet connection%s, then try "
        "again.";

    // Creates the three server objects. A Fetchlink that cannot be created ends the process with
    // exit code 3 after the creation error was shown; without Ingestor or Data every entry fails.
    CDownloadController();
    ~CDownloadController();
    CDownloadController(const CDownloadController&) = delete;
    CDownloadController& operator=(const CDownloadController&) = delete;

    // The list view's window: the IQFeed client's owner and the target of UM_DOWNLOADDONE.
    void SetOwnerView(HWND view) { m_hOwnerView.store(view); }
    HWND GetOwnerView() const { return m_hOwnerView.load(); }

    // Makes and connects the IQFeed client when IQFeed is configured and there is none yet.
    void ConnectIQFeed();
    // Asks the client to close. 1 when no client is left or it was left closing without a wait;
    // 0 when it did not close in time (it stays).
    int DisconnectIQFeed(BOOL wait);
    BOOL HasIQFeedClient() const { return m_pIQFeed != nullptr; }
    CIQFeedData* GetIQFeedClient() const { return m_pIQFeed; }
    // How long a waiting disconnect polls (tests shorten or lengthen it).
    void SetDisconnectWait(int polls, DWORD pollMs);

    // Starts a download of the entries over the range, reported to `report` (which must stay
    // until UM_DOWNLOADDONE arrived). FALSE when one runs already, without an owner view, or when
    // the worker cannot start.
    BOOL Start(IDownloadReport* report, std::vector<stSymbolEntry>* entries, CTime rangeStart,
               CTime rangeEnd);
    BOOL IsDownloading() const { return m_bDownloading.load() ? TRUE : FALSE; }
    // The worker finishes the entry it is working on, marks the rest and ends.
    void RequestStop() { m_bStop.store(1); }
    // Asks the worker to stop and waits until it has ended, serving the messages it sends.
    void StopAndWait();

    // Whole days from start to end, never below 0.
    static LONGLONG CountDays(CTime start, CTime end);

    CCOMContainer& GetContainer() { return m_COMContainer; }

private:
    struct stEntryResult;

    static UINT WorkerProc(LPVOID param);
    void RunDownload();
    // One message for the entries that failed, with what the user can do.
    void ReportFailures(int failed, int total);
    // The number of entries that failed.
    int DownloadEntries(const std::vector<stSymbolEntry>& entries, CTime cutOff, BOOL& changed);
    // One entry: 1 with the result text when the file is current or was brought up to date, 0
    // when it failed; `path` takes the location the loader settled on.
    int UpdateEntry(CString& path, const CString& symbol, CString& result);
    // Initialises the Data object for the file and loads its last `entries` entries.
    BOOL LoadDataFile(const CString& path, const CString& symbol, LONGLONG entries);
    CString LoadedPath() const;
    CTime LoadedLastDate() const;
    void FillUpdateParams(stFetchlinkUpdateParams& params, const CString& symbol, BOOL loaded) const;
    SHORT RetrievalProvider() const { return m_pIQFeed ? kProviderIQFeed : kProviderPortal; }
    // On the view's thread: the entry takes the result, its row shows it. TRUE when the entry's
    // last-updated text changed.
    BOOL ApplyEntryResult(const stEntryResult& result);

    CCoInitializer m_COMScope{TRUE, COINIT_APARTMENTTHREADED};
    CCOMContainer m_COMContainer;
    CIQFeedData* m_pIQFeed = nullptr;
    // The worker's own reference to the client, for the length of one download.
    std::unique_ptr<CIQFeedDataRef> m_DownloadClient;
    std::unique_ptr<CWinThread> m_pWorker;
    IDownloadReport* m_pReport = nullptr;
    std::vector<stSymbolEntry>* m_pEntries = nullptr;
    std::vector<stSymbolEntry> m_WorkEntries;
    CTime m_RangeStart;
    CTime m_RangeEnd;
    std::atomic<int> m_bDownloading{0};
    std::atomic<int> m_bStop{1};
    std::atomic<HWND> m_hOwnerView{nullptr};
    LONGLONG m_nDays = 0;
    int m_nDisconnectPolls = kDisconnectPolls;
    DWORD m_nDisconnectPollMs = kDisconnectPollMs;
};
