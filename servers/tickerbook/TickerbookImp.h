// TTickerbookImpT: everything the system knows about one security while a prediction file is
// open. The COM class CTickerbook serialises the calls that change it and forwards to it.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <type_traits>
#include <vector>

#include "foundation/base/CircularQueue.h"
#include "foundation/data/PriceDataFile.h"
#include "foundation/market/TFinancialQuote.h"
#include "foundation/net/FetchlinkUpdateParams.h"
#include "foundation/net/OnlineChecks.h"
#include "foundation/system/COMContainer.h"
#include "foundation/system/CoInitializer.h"
#include "foundation/system/ThreadPool.h"
#include "foundation/trading/TTupleInfo.h"
#include "platform/core/String.h"
#include "platform/core/Sync.h"
#include "platform/core/Thread.h"
#include "platform/core/Time.h"
#include "platform/core/WinMessages.h"
#include "platform/core/Wnd.h"
#include "servers/tickerbook/TickerbookRecords.h"

class CArchive;
class CBaseProgMgr;
class CDataTable;
class CIQFeedData;

// One queue of streaming notifications (quotes, book entries, news) and the thread that posts its
// items to the main view.
// The queue keeps records of its own (one a slot): the window's handlers copy the client's lent
// items into them, and the posting thread lends them to the main view in turn.
struct TNotificationQueue {
    TNotificationQueue(int capacity, UINT message, LPCSTR taskName, std::shared_ptr<CLentSlots> records);
    ~TNotificationQueue();
    TNotificationQueue(const TNotificationQueue&) = delete;
    TNotificationQueue& operator=(const TNotificationQueue&) = delete;

    CCircularQueue Queue;
    std::vector<void*> Items;
    const UINT Message;
    const LPCSTR TaskName;
    std::atomic<BOOL> Running{FALSE};
    CWinThread* Thread = nullptr;
    std::shared_ptr<CLentSlots> Records;
    // The window's thread and the snapshot thread both append.
    std::mutex ProducerLock;
    // Items refused because the queue was full or its next record still lent.
    std::atomic<int> Refused{0};
};
class CTickerbook;

// The window through which the provider side reaches the main program; registered with the
// program manager so that it receives the application's broadcasts.
template <class Owner> class CSecuritysMsgWnd : public CWnd {
public:
    explicit CSecuritysMsgWnd(Owner* owner) : m_pOwner(owner) {}
    ~CSecuritysMsgWnd() override { DestroyWindow(); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    Owner* m_pOwner;
};

// The sizes of the load rule.
constexpr int kMinimumOriginalEntries = 675;
constexpr int kMinimumEntries = 450;
constexpr int kReservedEntries = 225;
constexpr int kDefaultRequestedEntries = 750;
constexpr int kLoadCapacity = 10000;
constexpr int kDefaultScalingMethod = 5;
constexpr int kTickerbookSectionVersion = 2;
// The data-provider code of a series read from its file.
constexpr int kOfflineProvider = -2;
// The provider side's sizes: quote records (those in turn: the ring), provider texts, level II
// growth, and the timers of the hidden window.
constexpr int kQuotePoolSize = 2500;
constexpr int kQuoteRingSize = 250;
constexpr int kProviderTextCount = 100;
constexpr int kLevelIIGrowth = 10;
constexpr UINT_PTR kReconnectTimer = 15;
constexpr UINT kReconnectTimerMs = 150000;
// The streaming status of a provider that is not logged in.
constexpr int kStreamingNotLoggedIn = 6;
// The IQFeed link: its provider code, the client version it logs in with, the release and re-login
// timers of the hidden window, the web-quote timer, and the symbol limit while not logged in.
constexpr int kIQFeedProvider = 1;
constexpr double kIQFeedClientVersion = 3.71;
constexpr UINT_PTR kReleaseTimer = 10;
constexpr UINT kReleaseTimerMs = 10000;
constexpr UINT_PTR kReloginTimer = 11;
constexpr UINT kReloginTimerMs = 500;
constexpr UINT_PTR kWebQuoteTimer = 27;
// The snapshot timer, the reconnect timer's retry after a lost service, the web-quote requests'
// size and the market groups of one poll.
constexpr UINT_PTR kSnapshotTimer = 25;
constexpr UINT kStatusRetryMs = 30000;
constexpr int kWebQuoteBatch = 50;
constexpr int kMaxMarketGroups = 31;
// The early web polls: at once after a failed program start, soon after a changed symbol list.
constexpr UINT kImmediatePollMs = 10;
constexpr UINT kEarlyPollMs = 1000;
// The reconnect period ends after this many minutes; quotes are polled every five meanwhile.
constexpr LONGLONG kReconnectLimitMinutes = 60;
// The streaming statuses: not started, streaming, level 1 down, failed, not logged in.
constexpr int kStreamingNotStarted = 0;
constexpr int kStreamingUp = 2;
constexpr int kStreamingLevel1Down = 4;
constexpr int kStreamingFailed = 5;
constexpr int kOfflineSymbolLimit = 500;
// A logout waits for the client to close: this many looks, this far apart.
constexpr int kLogoutWaitSteps = 6;
constexpr int kLogoutWaitStepMs = 250;

// One level II symbol asked for, with the number of askers; an empty symbol is a free entry.
struct TLevelIIEntry {
    CString Symbol;
    int Count = 0;
};

// T, the element type of the working arrays and scale ranges: float in the object that
// CTickerbook creates (data type 10), double in the double form (data type 11), which differs in
// nothing else.
template <class T> class TTickerbookImpT {
public:
    using Element = T;
    static_assert(std::is_same_v<T, float> || std::is_same_v<T, double>);
    static constexpr int kDataType = std::is_same_v<T, float> ? DATA_TYPE_FLOAT : DATA_TYPE_DOUBLE;

    explicit TTickerbookImpT(CTickerbook* owner);
    virtual ~TTickerbookImpT();
    TTickerbookImpT(const TTickerbookImpT&) = delete;
    TTickerbookImpT& operator=(const TTickerbookImpT&) = delete;

    // Creates the Data object and the network data set and hands the data set its sets. The
    // creation error when either cannot be created even after its server was registered again.
    HRESULT CreateServers();

    void Clear(BOOL counts);
    void ClearPointers();
    void ClearTexts();
    void AttachProgramManager(CBaseProgMgr* manager);

    // ---- loading ---------------------------------------------------------------------------------
    int LoadData(CCOMContainer* container);
    BOOL SetTo(TTickerbookImpT& other);
    BOOL IsUpToDate();
    LONGLONG GetLastDate() const;
    void EnsureDataFileLoc();
    BOOL RefreshConnectionParams();
    void PushNetworkDataSettings();

    // ---- statistics and scores -------------------------------------------------------------------
    BOOL GetCenteredRatio(double* pCenteredRatio);
    double GetChaosScore();
    double GetExtrapolationScore();
    BOOL AutoSelectTrainingPeriod(double* pCenteredRatio, int* pTrainingPeriod, LONG* pAdjustedData,
                                  BOOL adjust);
    void StartChaosScoreThread();
    // Cancels and joins every chaos-score thread started.
    void JoinChaosScoreThreads();

    // ---- indicator sets --------------------------------------------------------------------------
    int GetIndicatorSetCount(BOOL input);
    void ValidateIndicators();
    void ClearMissingOutputFlags();

    // ---- streaming notifications -------------------------------------------------------------------
    // Starts the queue's posting thread (once); the provider side fills the queue.
    BOOL StartPostingThread(TNotificationQueue& queue);
    // FALSE when the ring is full.
    BOOL QueueNotification(TNotificationQueue& queue, void* item);
    // Deactivates the three queues: each posting thread ends after its current wait.
    void DeactivateQueues();
    // Deactivates the three queues and waits for their threads.
    void StopPostingThreads();

    // Copies the item into the queue's record at its write index and queues that record. FALSE
    // (counted) when the queue is full or that record is still lent to the main view.
    template <class R> BOOL QueueCopy(TNotificationQueue& queue, const R& item);

    // ---- quotes and polling ------------------------------------------------------------------------
    // Sets or stops timers 25 and 27 for the next snapshot and web poll.
    void ScheduleQuoteTimers();
    // Seconds from now to the next bar of the security's market at the interval (at least 5).
    LONGLONG BarAlignedDelay(CTime now, LONGLONG interval) const;
    // Seconds from now to the next poll when foreign symbols are polled: now plus the interval,
    // rounded up to a whole five minutes (at least 60).
    static LONGLONG FiveMinuteDelay(CTime now, LONGLONG interval);
    // Starts one web worker per market group, unless the last poll's workers still run.
    void PollWebQuotes();
    // The web-quote symbols while IQFeed streams the others, otherwise every streaming symbol.
    std::vector<CString> PolledSymbols();
    // Fills MarketGroups from the polled symbols; the number of groups.
    int GroupSymbolsByMarket();
    // One worker's market group, fetched in requests of kWebQuoteBatch symbols.
    void FetchWebQuotes(int group);
    // Posts one quote per usable line of a quote page; the number posted.
    int ParseWebQuotes(const CDataTable& table, BOOL pair, int market);
    void FetchSpecialQuotes(const CString* symbols, int count);
    BOOL StartSnapshotThread();
    void RequestSnapshots();
    // Snapshot quotes of the symbols into Level1Queue; the number queued.
    int RequestIQFeedQuotes(int count, const CString* symbols);
    // Lends a quote record to the main view as UM_LEVEL1QUOTE; FALSE without a main view.
    BOOL PostQuote(TFinancialQuote* quote);
    void JoinWebWorkers();
    void JoinSnapshotThread();
    int RunningWebWorkers() const { return m_RunningWebWorkers.load(); }
    // Timers 25 and 27.
    void OnSnapshotTimer();
    void OnWebQuoteTimer();

    // ---- streaming ---------------------------------------------------------------------------------
    BOOL StreamData(int provider, const CString& symbols, BOOL useProxy, int proxyPort,
                    const CString& proxyServer);
    BOOL ChangeStreamingSymbols(int provider, const CString& symbols);
    void StopStreaming(int provider);
    void ClearStreamingSymbols(int provider);
    int GetStreamingStatus(int provider);
    // 2 streaming, 1 a reconnect thread follows, 0 nothing to stream with.
    int StartStreaming(int provider, int delayMs);
    // Timer 15: the reconnect step after a broken stream.
    void OnReconnectTimer();
    // What timer 15 does after StartStreaming answered `started`, so many minutes into the
    // reconnect period.
    enum eReconnectStep { kReconnectDone, kReconnectWait, kReconnectPollAndWait, kReconnectGiveUp };
    static int ReconnectTimerStep(int started, LONGLONG minutes);
    // The hidden window as a message window of the calling thread; S_FALSE when it cannot be made.
    HRESULT InitializeStreamingWnd(HWND* parent);
    HRESULT DestroyStreamingWnd();

    // ---- the hidden window's handlers --------------------------------------------------------------
    // The client's notice (UM_LEVEL1QUOTE): its status code and the item it lends, if any.
    void OnProviderStatus(const void* item, int code);
    // A symbol the service does not know goes to the web quotes.
    void OnSymbolNotStreamed(const CString* symbol);
    void RestoreLevelII();
    // A copy of the request's symbol goes to the main view (UM_QUEUEVIEWREQUEST).
    void ForwardQueueViewRequest(const CString* symbol);
    // The application closes: 0, or 0x8004020B while the client stays logged in.
    LRESULT OnAppClosing();
    void OnWindowDestroy();

    // ---- the provider side: quote records, symbol lists, reconnecting ------------------------------
    // The next quote record of the ring, reset to the quote defaults. A receiver copies it before
    // the ring has moved kQuoteRingSize records on.
    // Records still lent are passed over; null when all of the ring's are out.
    TFinancialQuote* NextQuoteRecord();
    // Applies a comma-separated list: a piece with "-" removes the symbol spelled without them,
    // any other piece is added once. The symbols added and removed go to the two lists (may be
    // null) for the provider's own watch list. TRUE when the streaming symbols changed.
    BOOL ChangeSymbols(const CString& symbols, std::vector<CString>* added = nullptr,
                       std::vector<CString>* removed = nullptr);
    // Symbols of markets other than code 0 are always web-polled.
    void UpdateForeignSymbols();
    // The streaming symbol at index, or text when index is outside the list; FALSE when it is
    // empty or no symbol the web quotes.
    BOOL AddWebQuoteSymbol(int index, const CString& text);
    // The level II table: entries found without regard to case, counted per asker.
    void AddLevelIIEntry(const CString& symbol);
    void RemoveLevelIIEntry(const CString& symbol);
    // Empties both symbol lists; the web workers take no further market group.
    void ClearSymbolLists();
    int GetWatchingSymbolsCount();
    // Starts the reconnect thread unless it runs. It tries ReconnectAttempt 10, 25 and 45 seconds
    // on (kReconnectFirstWaitMs scales the schedule), and hands over to the reconnect timer after.
    BOOL StartReconnectThread();
    void JoinReconnectThread();

    // ---- the IQFeed link -------------------------------------------------------------------------
    // TRUE for provider 1 with a client that is not disconnected.
    BOOL IsProviderConnected(int provider) const;
    // 0 logged in or nothing to do, -1 IQFeed not configured (or its level 1 port unusable), 2 no
    // client could be made, 17 the client's thread could not be started.
    int LoginDataProvider(int provider);
    // 1 when the client is disconnected afterwards (or there is none); restart starts the release
    // timer for a client this object made.
    int LogoutDataProvider(int provider, BOOL restart);
    // 1 when the client is connected again or a reconnect follows its close.
    int ReconnectDataProvider(int provider);
    // The client's error notice: reason 1, the program could not be started; 2, rebuild the link.
    void OnProviderLost(int reason);
    // The client has finished closing.
    void OnProviderClosed();
    // Timer 10: releases a client this object made once it has disconnected.
    void OnReleaseTimer();
    // Timer 11: logs in again after a rebuilt link.
    void OnReloginTimer();
    // Holds a reference to the client (null lets go of the one held); ownership is unchanged.
    void AttachDataProvider(CIQFeedData* client);
    // Lets go of the client's reference; the object no longer owns a client.
    void ReleaseDataProvider();
    int GetMaxSymbolsAllowed() const;
    // One quote through a retrieval server of its own (the logged-in IQFeed client lent to it);
    // FALSE in offline mode, without the server, or when it found no quote. params, when given,
    // become the object's connection settings.
    BOOL GetQuote(int provider, const stConnectionParams* params, TFinancialQuote* quote);

    // ---- the archive section ---------------------------------------------------------------------
    // objectLock is held around the body only.
    void Serialize(CArchive& ar, CCriticalSection& objectLock);

    int GetOriginalDataOffset() const { return OriginalEntries - Entries; }

    // ---- members, in the order of the design -----------------------------------------------------
    CCOMContainer COMContainer;
    int IsIntradayData = 0;
    int AllowStreamingData = 1;
    int ProviderState = 0;
    int IntradayInterval = 5;
    CTimeSpan BarInterval = 0;
    LONGLONG QuoteInterval = 300;
    LONGLONG StreamingInterval = 60;
    LONGLONG* OriginalDatesPtr = nullptr;
    LONGLONG* OriginalTimePtr = nullptr;
    Element* OriginalClosePtr = nullptr;
    Element* OriginalOpenPtr = nullptr;
    Element* OriginalHighPtr = nullptr;
    Element* OriginalLowPtr = nullptr;
    Element* OriginalVolumePtr = nullptr;
    std::atomic<double> ChaosScore{-2.0};
    std::atomic<double> ExtrapolationScore{-2.0};
    SHORT SecurityType = 0;
    int Sector = 0;
    int Industry = 0;
    int Entries = 0;
    int OriginalEntries = 0;
    int RequestedEntries = kDefaultRequestedEntries;
    int WindowFlag = 1;
    LONGLONG* DatesPtr = nullptr;
    LONGLONG* TimePtr = nullptr;
    TNNSet<Element> InputSet;
    TNNSet<Element> OutputSet;
    Element* InputHigh = nullptr;
    Element* OutputHigh = nullptr;
    Element* InputLow = nullptr;
    Element* OutputLow = nullptr;
    Element* InputOpen = nullptr;
    Element* OutputOpen = nullptr;
    Element* InputClose = nullptr;
    Element* OutputClose = nullptr;
    Element* InputVolume = nullptr;
    Element* OutputVolume = nullptr;
    double MeanInputClose = 0;
    double Close30DayAvgRange = 0;
    double Close30DayAvgMovementRatio = 0;
    double AvgKurtosis = 0;
    double AvgSkewness = 0;
    double AvgStdDev = 0;
    double LargestRise = 0;
    double LargestFall = 0;
    CString StockSymbol;
    CString DataFileLoc;
    CString FilePath;
    CString SecuritysName;
    CString Notes;
    CSecuritysMsgWnd<TTickerbookImpT> MsgWnd;
    CBaseProgMgr* ProgramManager = nullptr;
    stConnectionParams ConnectionParams;
    Element InputScaleRange = static_cast<Element>(1.8);
    Element OutputScaleRange = static_cast<Element>(0.8);
    int SectionVersion = kTickerbookSectionVersion;
    CCriticalSection ProviderLock;
    CCriticalSection DataLock;
    int LoadedRequestedEntries = 0;
    CFileStatusExt LoadedFileStatus;
    int CheckedRequestedEntries = 0;
    CFileStatusExt CheckedFileStatus;
    int UpToDateChecked = 0;
    int UpToDate = 0;
    int LoadingData = 0;
    int IsMetaStockData = 0;
    int UseAdjClose = 1;
    int UsingAdjClose = 0;
    int ScalingMethod = kDefaultScalingMethod;
    CTickerbook* Owner;
    TNotificationQueue Level1Queue;
    TNotificationQueue Level2Queue;
    TNotificationQueue NewsQueue;
    DWORD DebugMode = 0;

    // ---- provider-side state ---------------------------------------------------------------------
    // Set first at destruction: the provider's threads and loops end at their next look.
    std::atomic<BOOL> Stopping{FALSE};
    CIQFeedData* ProviderClient = nullptr;
    CWebLinks WebLinks;
    std::shared_ptr<TLentRecords<TFinancialQuote>> QuoteStore;
    TLentRecords<TFinancialQuote>& QuotePool;
    std::vector<CString> ProviderTexts;
    std::vector<CString> StreamSymbols;
    std::vector<CString> WebQuoteSymbols;
    std::vector<TLevelIIEntry> LevelIISymbols;
    BOOL HasForeignSymbols = FALSE;
    BOOL StreamProxyUse = FALSE;
    int StreamProxyPort = 0;
    CString StreamProxyServer;
    MultiThreadMgr WebWorkers;
    std::atomic<BOOL> ProviderFailed{FALSE};
    int OwnsDataProvider = 0;
    BOOL ReloginPending = FALSE;
    BOOL ReconnectPending = FALSE;
    int RealTimeState = -1;
    // The pause between a logout's looks at the client (tests shorten it).
    int LogoutWaitStepMs = kLogoutWaitStepMs;
    // The pause between the application close's looks at the client's sockets (twice that while
    // it waits for the disconnect).
    int ClosingWaitStepMs = kLogoutWaitStepMs;
    std::atomic<BOOL> ReconnectThreadRunning{FALSE};
    std::atomic<LONGLONG> ReconnectStart{0};
    // One try to bring the stream back, set by the provider link: 1 streaming again, 0 try again
    // later, -1 nothing to reconnect (the thread ends), anything else gives up.
    std::function<int()> ReconnectAttempt;
    int ReconnectFirstWaitMs = 10000;
    // The last status code the client sent, the snapshot and web-poll state, and the web-quote
    // symbols split by market.
    std::atomic<int> ProviderStatus{0};
    BOOL StreamTimerActive = FALSE;
    std::atomic<BOOL> SnapshotRunning{FALSE};
    std::vector<std::vector<CString>> MarketGroups;
    int MarketGroupCount = 0;
    HWND ParentWnd = nullptr;
    BOOL AccountInUseShown = FALSE;
    // The user's own support address for the account-in-use message; empty, that message names
    // the program's support contact.
    CString SupportEmail;
    // The older regional host the portal's second market serves its quote pages from, and the
    // host that replaces it ("scheme://host"); both empty by default.
    CString RegionalQuoteHost;
    CString OlderRegionalQuoteHost;

private:
    int LoadFromFile(int& detail);
    int RefuseTooFewEntries(int& detail);
    void QueueTooFewEntriesMessage();
    void PrepareWindow();
    void FetchOriginalPointers();
    void CopyScalers();
    void ComputeStatistics();
    BOOL BuildNetworkData();
    int ValidateIndicatorsPass();
    void PostToMainView(UINT message, WPARAM wParam, LPARAM lParam);
    ISynaptorData* NetworkData() const;

public:
    HWND MainViewWindow() const;

private:
    IData* Data() const;
    // A thread that the object joins itself (not deleted when it ends), running from the start.
    static CWinThread* StartJoinableThread(AFX_THREADPROC proc, LPVOID param,
                                           int priority = THREAD_PRIORITY_NORMAL);
    // Waits for the thread, deletes it and empties the pointer; nothing without one.
    static void JoinThread(CWinThread*& thread);
    static UINT ChaosScoreThread(LPVOID self);
    static UINT ReconnectThread(LPVOID self);
    void RunReconnect();
    // FALSE when Stopping was set meanwhile.
    BOOL SleepUnlessStopping(int ms);
    // The object stops: the flag and event its threads watch, timers 27 and 15, the web workers.
    void BeginStopping();
    // Looks at the client up to `looks` times, stepMs apart, until ready holds; TRUE when it did.
    static BOOL WaitForClient(const std::function<bool()>& ready, int looks, int stepMs);
    // Connect to the hidden window with the link's client version; 0 on success.
    int ConnectClient();
    // Sets the DataProvider property of the Data object when there is one.
    void SetDataProviderProperty(int provider);
    void SetWindowTimer(UINT_PTR timer, UINT ms);
    void KillWindowTimer(UINT_PTR timer);
    // ProviderFailed follows a connect's outcome; a change is posted to the main view.
    void NoteConnectOutcome(BOOL success);
    struct PostingThreadParam;
    static UINT PostingThread(LPVOID param);
    void RunChaosScore();

    CCoInitializer m_CoInitializer{FALSE, COINIT_APARTMENTTHREADED};
    std::atomic<bool> m_bCancelChaos{false};
    std::mutex m_ChaosThreadsLock;
    std::vector<CWinThread*> m_ChaosThreads;
    std::atomic<unsigned> m_NextQuote{0};
    std::mutex m_PostingLock;
    CEvent m_StopEvent{FALSE, TRUE};
    CWinThread* m_pReconnectThread = nullptr;
    static UINT WebWorkerThread(LPVOID self);
    static UINT SnapshotThread(LPVOID self);
    std::mutex m_WorkersLock;
    std::vector<CWinThread*> m_WebWorkers;
    std::atomic<int> m_RunningWebWorkers{0};
    CWinThread* m_pSnapshotThread = nullptr;
    BOOL m_bWebUsesProxy = FALSE;
};

using TTickerbookImp = TTickerbookImpT<float>;

template <class T>
template <class R>
BOOL TTickerbookImpT<T>::QueueCopy(TNotificationQueue& queue, const R& item)
{
    std::lock_guard<std::mutex> hold(queue.ProducerLock);
    auto& records = static_cast<TLentRecords<R>&>(*queue.Records);
    const int capacity = queue.Queue.GetCapacity();
    const int w = queue.Queue.GetWriteIndex();
    int read = queue.Queue.GetReadIndex();
    queue.Queue.WrapIndex(read);
    // The record at the write index may still be with the main view, or be the one the posting
    // thread is handing on (it stays behind the read index until the next is taken).
    if ((w + 1) % capacity == read || records.IsLent(w)) {
        ++queue.Refused;
        return FALSE;
    }
    records[w] = item;
    return QueueNotification(queue, &records[w]);
}

template <class Owner> LRESULT CSecuritysMsgWnd<Owner>::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    Owner& owner = *m_pOwner;
    switch (message) {
    case WM_TIMER:
        switch (wParam) {
        case kReleaseTimer: owner.OnReleaseTimer(); return 0;
        case kReloginTimer: owner.OnReloginTimer(); return 0;
        case kReconnectTimer: owner.OnReconnectTimer(); return 0;
        case kSnapshotTimer: owner.OnSnapshotTimer(); return 0;
        case kWebQuoteTimer: owner.OnWebQuoteTimer(); return 0;
        default: break;
        }
        break;
    case UM_LEVEL1QUOTE:
        owner.OnProviderStatus(reinterpret_cast<const void*>(wParam), static_cast<int>(lParam));
        return 0;
    case UM_IQSYMBOLNOTFOUND: owner.OnSymbolNotStreamed(reinterpret_cast<const CString*>(wParam)); return 0;
    case UM_IQERROR: owner.OnProviderLost(static_cast<int>(wParam)); return 0;
    case UM_IQSHUTDOWN: owner.OnProviderClosed(); return 0;
    case UM_QUEUEVIEWREQUEST:
        owner.ForwardQueueViewRequest(reinterpret_cast<const CString*>(wParam));
        return 0;
    case UM_RATINGINFODONE: return 0;
    case UM_APPCLOSING: return owner.OnAppClosing();
    case WM_DESTROY: owner.OnWindowDestroy(); break;
    default: break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// The task names of the server's threads and boxes.
constexpr LPCSTR kChaosScoreTask = "Tickerbook.dll (Calculate Data Statistics)";
constexpr LPCSTR kMessageBoxTask = "Tickerbook.dll (Display Error Message)";
constexpr LPCSTR kLevel1Task = "Tickerbook.dll (Level I Data Handler)";
constexpr LPCSTR kLevel2Task = "Tickerbook.dll (Level II Data Handler)";
constexpr LPCSTR kNewsTask = "Tickerbook.dll (News Article Handler)";
constexpr LPCSTR kReconnectTask = "Tickerbook.dll (Restart Data Provider)";
constexpr LPCSTR kWebQuoteTask = "Tickerbook.dll (Multi Quote Retrieval)";
constexpr LPCSTR kSnapshotTask = "Tickerbook.dll (Queried Quote Retrieval)";
