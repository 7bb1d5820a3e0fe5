// CFetchlinkImp: the retrieval engine behind every Fetchlink object. It holds one client's request
// (security, data file, entry count, dates, data provider, notify window), chooses the provider,
// runs the download inline or on a worker thread and reports completion to the notify window.
// The portal's history download and the merge of data files are in PortalHistory.cpp, quotes in
// Quotes.cpp.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "foundation/market/TFinancialQuote.h"
#include "foundation/net/FetchlinkUpdateParams.h"
#include "foundation/net/OnlineChecks.h"
#include "platform/core/String.h"

class CCOMContainer;
class CIQFeedData;
class CWnd;
class CWebRequest;

enum eFetchlinkProvider : int {
    PROVIDER_OFFLINE = -2,
    PROVIDER_DEFAULT = -1, // read as the portal's history
    PROVIDER_PORTAL_HISTORY = 0,
    PROVIDER_IQFEED = 1,
    PROVIDER_PORTAL_QUOTE = 2,
};

constexpr int kDefaultRetrieveEntries = 2189;
constexpr int kDefaultRetrieveInterval = 5;
constexpr int kMaxPortalEntries = 4000;

// The provider that serves a history request the client gave to IQFeed: PROVIDER_IQFEED, the
// portal (PROVIDER_PORTAL_HISTORY), or -1 when it cannot be served (intraday bars without a
// running IQFeed client). lastPrice is the engine's last quote price.
int ChooseHistoryProvider(const CString& symbol, BOOL intraday, int entries, BOOL iqfeedRunning,
                          float lastPrice);
// The period code of an intraday bar interval in minutes: 1 day 0, 2 to 7 days 1, longer 2.
int PeriodFromInterval(int intervalMinutes);

// The request fields one download works on.
struct TFetchRequest {
    CWnd* m_pNotifyWnd = nullptr;
    stConnectionParams* m_pConnectionParams = nullptr;
    stFetchlinkUpdateParams* m_pUpdateParams = nullptr;
    int m_nDataProvider = PROVIDER_PORTAL_HISTORY;
    CString m_strFilePath;
    CString m_strSymbol;
    LONGLONG m_tEnd = 0;   // 0: the calendar's latest bar
    LONGLONG m_tStart = 0; // 0: count back from the end
    int m_nEntries = kDefaultRetrieveEntries;
    int m_nInterval = kDefaultRetrieveInterval;
    int m_nPeriod = 0;      // 0 daily, 1 weekly, 2 monthly
    int m_nDataType = 0;    // 1 intraday
    BOOL m_bPosted = FALSE; // a completion message went to the notify window
};

// The needs-update, MetaStock and specialized fields 0, the result -1 and the four times 0.
void ResetUpdateResult(stFetchlinkUpdateParams* params);
// The update itself, through the record's second Fetchlink object; the result goes to the record.
BOOL RunAutoUpdate(stFetchlinkUpdateParams* params);

class CFetchlinkImp : public std::enable_shared_from_this<CFetchlinkImp> {
public:
    explicit CFetchlinkImp(int creationArgument = 0);
    virtual ~CFetchlinkImp();
    CFetchlinkImp(const CFetchlinkImp&) = delete;
    CFetchlinkImp& operator=(const CFetchlinkImp&) = delete;

    // ---- the request ------------------------------------------------------------------------------
    // The update record must not be null; FALSE without one.
    BOOL Initialize(CWnd* notifyWnd, int entries, int dataProvider, const CString& filePath,
                    stFetchlinkUpdateParams* updateParams);
    CString GetSymbol() const;
    void SetSymbol(const CString& symbol);
    CString GetFilePath() const;
    void SetFilePath(const CString& path);
    int GetRetrieveEntries() const;
    void SetRetrieveEntries(int entries);
    int GetDataProvider() const;
    // -1 is stored as 0.
    void SetDataProvider(int provider);
    int GetPeriod() const;
    int GetInterval() const;
    TFetchRequest GetRequest() const;
    BOOL IsInitialized() const { return m_bInitialized.load(); }
    BOOL IsInvalidSymbol() const { return m_bInvalidSymbol.load(); }
    int GetLastError() const { return m_nLastError.load(); }
    CString GetLastURL() const;

    // ---- providers --------------------------------------------------------------------------------
    // Drops a stopped IQFeed client and falls back from provider 1 to 0 without one; TRUE while
    // an attached client runs.
    BOOL CheckDataProvider();
    BOOL AttachDataProviderPtr(int provider, CIQFeedData* client);
    // Fills a combo box with " " and the names of the first min(count, 3) providers.
    BOOL GetDataProviders(int count, CWnd* comboBox) const;

    // ---- running ----------------------------------------------------------------------------------
    // Starts RetrieveDataNow on a worker thread; FALSE when not initialized, when a download runs
    // already or when the thread cannot start. The worker keeps the engine alive, so the engine
    // must be owned by a shared_ptr.
    BOOL RetrieveData();
    BOOL RetrieveDataNow();
    BOOL IsRunning() const { return m_bRunning.load(); }

    // ---- portal history (PortalHistory.cpp) ------------------------------------------------------
    BOOL DownloadPortalHistory(TFetchRequest& request);
    // Whether the portal has a history address for the symbol (none while its host is unset).
    BOOL HasPortalHistory(const CString& symbol);
    BOOL DownloadHistoryPages(TFetchRequest& request, const CString& path);
    BOOL DownloadMoreHistory(TFetchRequest& request, const CString& path);
    // Deletes a file that holds the portal's "404 not found" page; otherwise fetches the rest of
    // the history into it. FALSE when the file could not be opened; the outcome goes to *result.
    BOOL CheckNotFoundPage(TFetchRequest& request, const CString& path, BOOL* result);
    BOOL TrimTrailingHtml(const CString& path);
    BOOL DropUnfinishedBar(TFetchRequest& request, const CString& path);
    BOOL MergeDataFiles(CCOMContainer* container, const CString& mergeFilePath);
    // The bars the last portal download stepped back from its end.
    int GetWindowSize() const { return m_nWindowSize.load(); }

    // ---- quotes (Quotes.cpp) ----------------------------------------------------------------------
    BOOL GetQuote(int provider, stConnectionParams* connection, TFinancialQuote* quote);
    BOOL GetCsvQuote(TFinancialQuote* quote, stConnectionParams* connection);
    BOOL GetQuotePage(TFinancialQuote* quote, stConnectionParams* connection);
    BOOL GetIntradayQuote(TFinancialQuote* quote, stConnectionParams* connection);
    void GetIntradayData(TFinancialQuote* destination) const;

    // ---- automatic update (AutoUpdate.cpp) --------------------------------------------------------
    // FALSE only for a null record; the answer is in its needs-update field, the next bar's time
    // in its expected time.
    BOOL DoesDataNeedUpdating(stFetchlinkUpdateParams* params);
    // TRUE when the file is up to date or an update was started or ended well; the record's result
    // tells which. The record must live until UM_FETCHDONE (wParam the outcome, lParam the record).
    BOOL AutoUpdateDataFile(stFetchlinkUpdateParams* params);
    // Loads the data file and fills the record's file fields; with checkExistence a missing file
    // is TRUE with the fields reset.
    BOOL FillRecordFromFile(stFetchlinkUpdateParams* params, BOOL checkExistence);

    // ---- IQFeed history and quotes, served by the IQFeed requests -----------------------------------
    // The history request posts its own completion (PostCompletion). Without an attached client
    // both answer FALSE.
    virtual BOOL RequestIQFeedHistory(TFetchRequest& request);
    // What the client object is asked for: the slot record's fields and the request kind.
    struct TIQFeedAsk {
        int m_nKind = 0; // eIQFeedRequestKind
        CString m_strPath;
        CString m_strSymbol;
        CTime m_Start;
        CTime m_End;
        int m_nInterval = 0; // minutes; 0 the daily kinds, -1 ticks
        int m_nPeriod = 0;
        int m_nExpected = 0;
    };
    virtual BOOL RequestIQFeedQuote(TFinancialQuote* quote);

protected:
    // A running IQFeed client is attached.
    virtual BOOL IsIQFeedRunning() { return CheckDataProvider(); }
    // Hands a filled request to the attached client and waits for its answer; the request's
    // result. FALSE without a client.
    virtual BOOL AskIQFeedClient(const TIQFeedAsk& ask);
    // The attached client, with a reference taken for the caller (null without one).
    struct TClientRelease {
        void operator()(CIQFeedData* client) const;
    };
    using ClientHold = std::unique_ptr<CIQFeedData, TClientRelease>;
    ClientHold AttachedClient();
    // Posts UM_FETCHDONE (wParam 0) or UM_FETCHFAILED (wParam the last error) to the request's
    // notify window, and marks the request as answered.
    void PostCompletion(TFetchRequest& request, BOOL success) const;
    void SetLastQuote(const TFinancialQuote& quote);
    float GetLastQuotePrice() const;
    // Retrieves a link of the table for the symbol into a request with a buffer of the given size.
    BOOL RetrieveLink(CWebRequest& web, TWebLinkQuery& query, int bufferSize, stConnectionParams* connection);

private:
    static UINT RetrieveDataThread(LPVOID param);
    // RetrieveDataNow on a copy of the request, which tells afterwards whether a message went out.
    BOOL RunDispatch(TFetchRequest& request);
    // The data file of a download: path with ".csv" unless it ends so already.
    static CString WithCsvExtension(const CString& path);
    BOOL FinishPortalDownload(TFetchRequest& request, const CString& temp, BOOL success);
    void SetLastError(int error) { m_nLastError.store(error); }

    // The request, the provider client, the last quote and the last URL; GetQuote holds it for its
    // whole run.
    mutable std::recursive_mutex m_lock;
    TFetchRequest m_Request;
    CIQFeedData* m_pDataProvider = nullptr; // holds a reference
    CWebLinks m_WebLinks;
    CString m_strLastURL;
    TFinancialQuote m_LastQuote;
    std::atomic<int> m_nLastError{0};
    std::atomic<int> m_bInitialized{0};
    std::atomic<int> m_bInvalidSymbol{0};
    std::atomic<int> m_bIQFeedOnly{0}; // the IQFeed history request skips the portal; Initialize clears it
    std::atomic<int> m_bRunning{0};
    std::atomic<int> m_nWindowSize{0};
    int m_nCreationArgument = 0;
};
