// CIQFeedLookup: the requests of the lookup connection. It loads the four reference lists when
// the connection reports its protocol, keeps 150 request slots, routes every reply line to its
// request by the request's identifier, and serves snapshot requests from the level 1 stream.
//
// The placing side (RequestHistory, RequestQuote) is the one routine every server uses: it takes
// a slot, refuses a request equal to one in use, sends the line from the client's thread and
// waits with the process-wide automatic wait limit.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "iqfeed/IQFeedLines.h"
#include "iqfeed/IQFeedWaitLimits.h"
#include "iqfeed/IQFeedWorkRequest.h"
#include "platform/core/Exception.h"
#include "platform/core/String.h"
#include "platform/core/Time.h"

class CIQFeedData;
class CIQFeedConnection;
class CIQFeedFields;

// History request kinds, the lParam of UM_IQSTARTREQUEST.
enum eIQFeedHistoryKind : int {
    kIQFeedDaily = 0,
    kIQFeedWeekly = 1,
    kIQFeedMonthly = 2,
    kIQFeedIntervalByCount = 3,
    kIQFeedIntervalByDates = 4,
    kIQFeedTicks = 5,
    kIQFeedTickDays = 6,
};

// One entry of a reference list.
struct TIQFeedListEntry {
    CString Code;
    CString Description;
};

// What a server asks for: the record's fields and the kind.
struct TIQFeedHistoryAsk {
    int Kind = kIQFeedDaily;
    CString Path;
    CString Symbol;
    LONGLONG Begin = 0;
    LONGLONG End = 0;
    int Interval = 0; // minutes; 0 the daily kinds, -1 ticks
    int Period = 0;
    int MaxDataPoints = 0;
    int SmallestDecimals = 0;
    int Pad = 1;
    CString* TextReply = nullptr;
};

class QX_EXPORT CIQFeedLookup {
public:
    static constexpr int kSlots = 150;
    static constexpr int kDataPointsPerSend = 100;
    static constexpr int kLists = 4;
    static constexpr int kListSizes[kLists] = {140, 35, 150, 30};
    static constexpr const char* kListRequests[kLists] = {"SLM\n", "SST\n", "STC\n", "SMC\n"};
    // A full slot table is scanned again after this many (scaled) seconds.
    static constexpr int kFullTableRescanSeconds = 10;
    // A wait goes on while data arrives, up to this many wait limits, and never beyond 270 s.
    static constexpr int kDeadlineLimits = 3;
    static constexpr int kMaxDeadlineSeconds = 270;

    CIQFeedLookup(CIQFeedData& client, CIQFeedConnection& connection);
    // Every request still in use completes with 0.
    ~CIQFeedLookup();
    CIQFeedLookup(const CIQFeedLookup&) = delete;
    CIQFeedLookup& operator=(const CIQFeedLookup&) = delete;

    // ---- the lookup worker ----
    void OnLookupLine(std::string_view line);
    // The connection reported its protocol: the list loading begins (once per connection).
    void BeginListLoading();
    BOOL AreListsLoaded() const { return s_listsLoaded.load(); }
    // A new connection: requests may be placed again once the lists are loaded.
    void OnConnected();
    // The connection is lost (closed, or a line had to be discarded): every request in use
    // completes with 0 at once and lookup is unavailable until the next connection.
    void OnConnectionLost();
    BOOL IsUsable() const { return m_usable.load(); }
    // Marks the connection's ring inactive and completes every request in use with 0.
    void StopRequests();

    // ---- routing ----
    // The request whose number is the low 32 bits of the number before the line's first comma.
    CIQFeedWorkRequest* FindRequestById(std::string_view line);
    // From *position (negative counts as 0): the next snapshot request in use for the symbol;
    // its slot goes to *position (-1 when none).
    BOOL FindSnapshotRequest(const CString& symbol, int* position);
    void ServeQuoteSnapshots(const CString& symbol, const CIQFeedFields& fields, int protocolMajor,
                             const iqfeed::TIQFeedClock& clock);
    void ServeFundamentalSnapshots(const CString& symbol, const CIQFeedFields& fields);
    // UM_IQLOOKUPERROR: the request named by the number before the text's first comma fails.
    void OnLookupError(const CString& text);
    // UM_IQSTARTREQUEST on the client's thread: sends the slot's request line; 1 when sent.
    int OnStartRequest(int slot, int kind);

    // ---- the request lines ----
    // The line of a kind for the record at `now`; empty when nothing is to be sent (a maximum
    // below 2, taken unsigned, or a symbol the line cannot carry).
    static std::string BuildRequestLine(int kind, const CIQFeedWorkRequest& request, CTime now);
    // The same with the maximum given: nothing below 2, taken unsigned.
    static std::string FormatRequestLine(int kind, const CIQFeedWorkRequest& request, int maxDataPoints,
                                         CTime now);
    // The maximum data points of a request that gives none, as the line is built.
    static int ComputeMaxDataPoints(int kind, const CIQFeedWorkRequest& request, CTime now);

    // ---- placing requests (any thread but the client's own) ----
    // One history request: TRUE when its file (or text) was written.
    BOOL RequestHistory(const TIQFeedHistoryAsk& ask);
    // One snapshot quote: watches the symbol on level 1, waits for its quote and fundamental
    // lines and unwatches it again unless it is watched for other reasons. TRUE when filled.
    BOOL RequestQuote(TFinancialQuote* quote);
    // The count of requests in progress (never below 0).
    int GetInProgress() const { return m_inProgress.load(); }
    // The request in a slot (null while the slot is empty). Read it only while it is in use.
    CIQFeedWorkRequest* GetSlot(int slot);

    // ---- process-wide reference lists ----
    static TIQFeedListEntry GetListEntry(int list, int n);
    static void ResetListsForTesting();

    // Scales every wait of the placing side: milliseconds per second (1000 in use).
    static void SetMillisecondsPerSecond(int ms);
    static int GetMillisecondsPerSecond();

private:
    enum eLoading { kNotBegun = -1 };
    // A free slot's request, prepared and marked waiting; null when requests cannot be placed.
    // The time a placing call began: its overall deadline counts from there, rescans included.
    using TimePoint = std::chrono::steady_clock::time_point;
    CIQFeedWorkRequest* AllocateRequest(BOOL history, TimePoint begun);
    BOOL HasEqualRequest(const CIQFeedWorkRequest& request);
    // Waits for the request and returns its result; the waiting flag is cleared last.
    int WaitForRequest(CIQFeedWorkRequest& request, CIQFeedWaitLimits::eFamily family, int expected,
                       TimePoint begun);
    // The equal-request test, the start (posting or sending) and the wait of a prepared request;
    // its result. The waiting flag is cleared last.
    int RunRequest(CIQFeedWorkRequest& request, CIQFeedWaitLimits::eFamily family, int expected,
                   TimePoint begun, const std::function<BOOL()>& start);
    BOOL CanPlace(BOOL history) const;
    void AdvanceListLoading();
    void StoreListLine(std::string_view line);
    void FailAllInUse();
    void ChangeInProgress(int delta);
    static UINT NextRequestNumber();

    CIQFeedData& m_client;
    CIQFeedConnection& m_connection;
    mutable std::recursive_mutex m_slotLock;
    std::unique_ptr<CIQFeedWorkRequest> m_slots[kSlots];
    std::atomic<int> m_inProgress{0};
    std::atomic<bool> m_usable{false};
    std::atomic<bool> m_stopped{false};
    // The list being loaded; kNotBegun before the loading, kLists once it is done. Worker only.
    std::atomic<int> m_loading{kNotBegun};

    // Wakes a placing thread that waits for a free slot.
    std::mutex m_freeLock;
    std::condition_variable m_slotFreed;

    static std::atomic<bool> s_listsLoaded;
};
