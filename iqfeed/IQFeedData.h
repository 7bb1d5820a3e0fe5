// CIQFeedData: the IQFeed client. It starts the local IQFeed program, keeps the admin, level 1,
// level 2 and lookup connections to it on a thread of its own (CIQFeedUIThread), follows the
// feed's state, keeps the watched symbols and posts quotes, depth entries, fundamentals, news and
// status changes to a notify window.
//
// Posted records (UM_LEVEL1QUOTE kinds 10 to 13) point into rings and are lent to the receiver:
// the slot is not reused before the receiver's handler has returned, so a receiver copies what it
// keeps. Posted symbol texts (kind 9, UM_QUEUEVIEWREQUEST, UM_IQSYMBOLNOTFOUND) are a CString the
// message owns; the receiver reads it during its handler and never frees it.
//
// One object per process, shared by reference count: every holder of the pointer keeps a
// reference (AddRef, Release).
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "foundation/market/NewsArticle.h"
#include "foundation/market/TFinancialQuote.h"
#include "foundation/market/TLevelIIQuote.h"
#include "iqfeed/IQFeedConnection.h"
#include "iqfeed/IQFeedFields.h"
#include "iqfeed/IQFeedLines.h"
#include "iqfeed/IQFeedLookup.h"
#include "platform/core/Exception.h"
#include "platform/core/String.h"
#include "platform/core/Wnd.h"

class CIQFeedUIThread;
class CIQFeedSocket;

// One level II watch: a symbol and how many holders want it.
struct TLevelIIWatch {
    CString Symbol;
    int Count = 0;
};

class QX_EXPORT CIQFeedData : public CWnd {
public:
    static constexpr int kQuoteRing = 5000;
    static constexpr int kDepthRing = 5000;
    static constexpr int kNewsRing = 250;
    static constexpr int kLevel2Growth = 10;
    static constexpr UINT_PTR kLevel1Timer = 101;
    static constexpr UINT_PTR kLevel2Timer = 102;
    static constexpr UINT kLevel1TimerMs = 75000;
    static constexpr UINT kLevel2TimerMs = 15000;
    // Connection states.
    static constexpr int kStateConnected = 0;
    static constexpr int kStateReconnectFailed = 2;
    static constexpr int kStateDisconnected = 4;

    CIQFeedData();
    ~CIQFeedData() override;

    ULONG AddRef();
    // The last reference deletes the client.
    ULONG Release();

    // 1 when Level1Port, Level2Port and LookupPort all read as ports.
    static int IsIQFeedConfigured();
    void SetNotifyWindow(HWND window) { m_notify.store(window); }
    // The market-time offset the client takes off every time it reads, and the one its price-file
    // writers use. The library keeps its own copy of the class library: an owner sets it here.
    void SetMarketTimeOffset(CTimeSpan offset);

    // -1 when Level1Port is not usable (after telling the user), 0 when the start went to the
    // client's thread or the client runs already, 17 when the thread cannot be started.
    int Connect(HWND owner, double clientVersion);
    // 0 when nothing was started; 1 when the close went to the client's thread.
    int Disconnect();

    // ---- state, as the servers read it ----
    BOOL IsStopped() const { return m_shutDown.load() || m_closing.load(); }
    BOOL IsConnected() const { return m_state.load() == kStateConnected && m_started.load(); }
    BOOL IsLookupAvailable() const;
    BOOL IsDisconnected() const { return m_state.load() != kStateConnected; }
    int GetState() const { return m_state.load(); }
    int GetSymbolLimit() const;
    int GetRealTimeFlag() const;
    int GetWatchedCount() const { return m_statsValue.load(); }
    BOOL IsServiceStarted() const { return m_started.load(); }
    BOOL IsRewatchNeeded() const { return m_rewatch.load(); }
    BOOL IsLevel2Open() const { return m_level2Open.load(); }
    iqfeed::TIQFeedProtocol GetProtocol() const;

    // ---- level 1 watches ----
    BOOL WatchSymbol(const CString& symbol, BOOL force);
    int UnwatchLevel1(const CString& symbol);
    void UnwatchAll();
    void UnwatchAllAndLevelII();
    int RewatchLevel1();
    int GetStreamState() const;
    BOOL IsLevel1Active() const;
    std::vector<CString> GetWatchedSymbols() const;
    // The watchdogs stop reconnecting; returns once none will.
    void StopAutoReconnect();

    // ---- lookup requests ----
    CIQFeedLookup& GetLookup() { return *m_requests; }
    // One history request or snapshot quote through the lookup connection (CIQFeedLookup).
    BOOL RequestHistory(const TIQFeedHistoryAsk& ask) { return m_requests->RequestHistory(ask); }
    BOOL RequestQuote(TFinancialQuote* quote) { return m_requests->RequestQuote(quote); }
    CTimeSpan GetMarketTimeOffset() const { return CTimeSpan(m_marketOffset.load()); }
    // UM_IQSTARTREQUEST to the client's own window.
    BOOL PostStartRequest(int slot, int kind);
    // UM_IQLOOKUPERROR with the text to the client's own window.
    void PostLookupError(const CString& text);
    // A level 1 watch ("w") or unwatch ("r") for a snapshot, without the news command.
    BOOL SendSnapshotWatch(const CString& symbol, BOOL watch);
    BOOL IsWatchedSymbol(const CString& symbol) const;
    BOOL IsLevel1Up() const { return m_level1.m_connectFlag.load() == 1; }
    // A socket lost its connection or had to discard a line.
    void OnSocketLost(CIQFeedConnection& connection);

    // ---- level II watches ----
    BOOL AddLevelIISymbol(const CString& symbol, BOOL force);
    int UnwatchLevel2(const CString& symbol);
    void ClearLevelIISymbols();
    void RewatchLevel2();
    BOOL SetLevelIISymbols(const TLevelIIWatch* entries, int count, BOOL replace);
    int CountLevel2Watches() const;
    int GetLevelIICount(const CString& symbol) const;

    // ---- lines, as the connections' workers hand them over ----
    void OnAdminLine(std::string_view line);
    void OnLevel1Line(std::string_view line);
    void OnLevel2Line(std::string_view line);
    int OnSystemMessage(std::string_view line, int source);
    void SetDataConnected(BOOL connected, int value);

    // ---- the client's own thread ----
    // Runs a watchdog step (timers 101 and 102).
    void OnWatchdogTick(UINT_PTR timer);
    BOOL PostNotify(UINT message, WPARAM wParam, LPARAM lParam);
    HWND GetNotifyWindow() const { return m_notify.load(); }

    CIQFeedConnection& Admin() { return m_admin; }
    CIQFeedConnection& Level1() { return m_level1; }
    CIQFeedConnection& Level2() { return m_level2; }
    CIQFeedConnection& Lookup() { return m_lookup; }

    // Starts the connections' workers (Connect does this first).
    void StartWorkers();
    // Stops every worker and ring; nothing is delivered afterwards.
    void StopWorkers();

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // ---- the sockets, on the client's own thread ----
    // Opens the connection's socket to 127.0.0.1 on its port (nothing for port -1).
    void ConnectSocket(CIQFeedConnection& connection);
    void CloseSocket(CIQFeedConnection& connection);
    // Runs the connection's receive handling again (a zero-length read).
    void PokeSocket(CIQFeedConnection& connection);
    void ReconnectSocket(CIQFeedConnection& connection);
    // The socket reports its connect: protocol set-up for the data connections.
    void OnSocketConnected(CIQFeedConnection& connection, BOOL connected);

private:
    using Level1Lock = std::unique_lock<std::recursive_mutex>;

    // The letters both data connections share: time stamps, system messages, unknown symbols and
    // the book's open and close.
    void OnCommonLine(std::string_view line, int source);
    void OnTimeStamp(int source);
    void OnNews(std::string_view line);
    void OnSymbolNotFound(std::string_view line, int source);
    void OnNotFound(const CString& symbol);
    void OnQuoteLine(std::string_view line);
    void OnFundamentalLine(std::string_view line);
    void OnDepthLine(std::string_view line);
    void OnCustomerLine(std::string_view line);
    void OnProtocolLine(std::string_view line, int source);
    void OnKeyOk();
    void OnUpdateFieldNames(std::string_view line);
    TFinancialQuote* NextQuote(int* index);
    // Posts a record of a ring, lent to the receiver until its handler has returned. The returns
    // travel in batches behind the records (ReturnLoans), at the latest when the worker runs out
    // of lines or would wait for a record still out; a return's message is also the one that
    // wakes the receiver for its batch.
    template <class Ring> BOOL PostLent(const std::shared_ptr<Ring>& ring, int index, LPARAM kind);
    template <class Ring> void ReturnLoans(const std::shared_ptr<Ring>& ring);
    template <class Ring> auto* NextRecord(const std::shared_ptr<Ring>& ring, int* index);
    void ReturnLevel1Loans();
    void ReturnLevel2Loans();
    BOOL PostSymbol(UINT message, LPARAM lParam, const CString& symbol);
    BOOL SendLevel1Watch(const CString& symbol);
    void OnConnectData();
    void OnDataDisconnected();
    void OnDisconnect(LPARAM noShutdown);
    void OnShutdown(WPARAM wParam, LPARAM lParam);
    void ForwardError(UINT message, WPARAM wParam, LPARAM lParam);
    // The client's thread is ending: sockets closed, window destroyed.
    void OnThreadStop();
    void ResetWatchdog(CIQFeedConnection& connection);
    TLevelIIWatch* FindLevel2WatchLocked(const CString& symbol, BOOL add);

    std::atomic<ULONG> m_refs{1};

    // Level 1 watch list, under the first lock.
    mutable std::recursive_mutex m_level1Lock;
    std::vector<CString> m_watched;
    // Level II table, under the second lock.
    mutable std::recursive_mutex m_level2Lock;
    std::vector<TLevelIIWatch> m_level2Table;

    mutable std::mutex m_valuesLock;
    iqfeed::TIQFeedProtocol m_protocol;
    iqfeed::TIQFeedProtocol m_level1Protocol;
    iqfeed::TIQFeedCustomer m_customer;

    std::atomic<HWND> m_owner{nullptr};
    std::atomic<HWND> m_notify{nullptr};
    double m_clientVersion = 1.0;
    std::atomic<int> m_state{kStateDisconnected};
    std::atomic<int> m_statsValue{0};
    std::atomic<BOOL> m_rewatch{FALSE};
    std::atomic<BOOL> m_dataConnected{FALSE};
    std::atomic<BOOL> m_started{FALSE};
    std::atomic<BOOL> m_closing{FALSE};
    std::atomic<BOOL> m_shutDown{FALSE};
    std::atomic<BOOL> m_level2Open{FALSE};
    // Level 1 has confirmed its field selection: watches may go out.
    std::atomic<BOOL> m_level1Ready{FALSE};
    std::atomic<int64_t> m_marketOffset{0};

    CIQFeedConnection m_admin;
    CIQFeedConnection m_level1;
    CIQFeedConnection m_level2;
    CIQFeedConnection m_lookup;
    std::unique_ptr<CIQFeedLookup> m_requests;

    // Worker-side scratch: each worker has its own.
    iqfeed::TIQFeedClock Clock() const;
    CIQFeedFields m_level1Fields;
    CIQFeedFields m_level2Fields;
    CIQFeedFields m_level1Scratch;

    // Shared with the returns of records still out, which may come after the client has gone.
    std::shared_ptr<CIQFeedLentRing<TFinancialQuote>> m_quotes =
        std::make_shared<CIQFeedLentRing<TFinancialQuote>>(kQuoteRing);
    std::shared_ptr<CIQFeedLentRing<TLevelIIQuote>> m_depth =
        std::make_shared<CIQFeedLentRing<TLevelIIQuote>>(kDepthRing);
    std::shared_ptr<CIQFeedLentRing<CNewsArticle>> m_news =
        std::make_shared<CIQFeedLentRing<CNewsArticle>>(kNewsRing);

    // Made on the client's thread at the first connect and kept until the client goes, so that a
    // worker's send never meets a freed socket.
    std::unique_ptr<CIQFeedSocket> m_sockets[4];
    CIQFeedSocket* SocketOf(CIQFeedConnection& connection);

    std::mutex m_threadLock;
    std::unique_ptr<CIQFeedUIThread> m_thread;

    friend class CIQFeedUIThread;
};

// A held reference to the client for as long as the holder uses it; null stays null.
class CIQFeedDataRef {
public:
    explicit CIQFeedDataRef(CIQFeedData* client = nullptr) : m_client(client)
    {
        if (m_client) m_client->AddRef();
    }
    ~CIQFeedDataRef()
    {
        if (m_client) m_client->Release();
    }
    CIQFeedDataRef(const CIQFeedDataRef&) = delete;
    CIQFeedDataRef& operator=(const CIQFeedDataRef&) = delete;
    CIQFeedData* Get() const { return m_client; }

private:
    CIQFeedData* m_client;
};
