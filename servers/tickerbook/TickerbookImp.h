// TTickerbookImpT: everything the system knows about one security while a prediction file is
// open. The COM class CTickerbook serialises the calls that change it and forwards to it.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <type_traits>
#include <vector>

#include "foundation/COMContainer.h"
#include "foundation/CircularQueue.h"
#include "foundation/CoInitializer.h"
#include "foundation/FetchlinkUpdateParams.h"
#include "foundation/OnlineChecks.h"
#include "foundation/PriceDataFile.h"
#include "foundation/TFinancialQuote.h"
#include "foundation/TTupleInfo.h"
#include "foundation/ThreadPool.h"
#include "platform/core/String.h"
#include "platform/core/Sync.h"
#include "platform/core/Thread.h"
#include "platform/core/Time.h"
#include "platform/core/WinMessages.h"
#include "platform/core/Wnd.h"

class CArchive;
class CBaseProgMgr;
class CIQFeedData;

// One queue of streaming notifications (quotes, book entries, news) and the thread that posts its
// items to the main view.
struct TNotificationQueue {
    TNotificationQueue(int capacity, UINT message, LPCSTR taskName);
    ~TNotificationQueue();
    TNotificationQueue(const TNotificationQueue&) = delete;
    TNotificationQueue& operator=(const TNotificationQueue&) = delete;

    CCircularQueue Queue;
    std::vector<void*> Items;
    const UINT Message;
    const LPCSTR TaskName;
    std::atomic<BOOL> Running{FALSE};
    CWinThread* Thread = nullptr;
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

    // ---- the provider side: quote records, symbol lists, reconnecting ------------------------------
    // The next quote record of the ring, reset to the quote defaults. A receiver copies it before
    // the ring has moved kQuoteRingSize records on.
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
    std::vector<TFinancialQuote> QuotePool;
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
    std::atomic<BOOL> ReconnectThreadRunning{FALSE};
    std::atomic<LONGLONG> ReconnectStart{0};
    // One try to bring the stream back, set by the provider link: 1 streaming again, 0 try again
    // later, anything else gives up. Without one there is nothing to reconnect.
    std::function<int()> ReconnectAttempt;
    int ReconnectFirstWaitMs = 10000;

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
    IData* Data() const;
    // A thread that the object joins itself (not deleted when it ends), running from the start.
    static CWinThread* StartJoinableThread(AFX_THREADPROC proc, LPVOID param);
    // Waits for the thread, deletes it and empties the pointer; nothing without one.
    static void JoinThread(CWinThread*& thread);
    static UINT ChaosScoreThread(LPVOID self);
    static UINT ReconnectThread(LPVOID self);
    void RunReconnect();
    // FALSE when Stopping was set meanwhile.
    BOOL SleepUnlessStopping(int ms);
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
    CEvent m_StopEvent{FALSE, TRUE};
    CWinThread* m_pReconnectThread = nullptr;
};

using TTickerbookImp = TTickerbookImpT<float>;

template <class Owner> LRESULT CSecuritysMsgWnd<Owner>::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_TIMER && wParam == kReleaseTimer) {
        m_pOwner->OnReleaseTimer();
        return 0;
    }
    if (message == WM_TIMER && wParam == kReloginTimer) {
        m_pOwner->OnReloginTimer();
        return 0;
    }
    if (message == UM_IQERROR) {
        m_pOwner->OnProviderLost(static_cast<int>(wParam));
        return 0;
    }
    if (message == UM_IQSHUTDOWN) {
        m_pOwner->OnProviderClosed();
        return 0;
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
