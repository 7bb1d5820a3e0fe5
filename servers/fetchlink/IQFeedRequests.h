// The server's side of an IQFeed history or quote request: which request kind the client object
// is asked for, how many bars a daily-kind request expects, whether a long daily request goes to
// the portal first, which symbols may go on the line, and how long a request is waited for.
#pragma once

#include <mutex>

#include "platform/core/String.h"
#include "platform/core/Time.h"

// wParam of the request message to the client object's window is the slot, lParam the kind.
enum eIQFeedRequestKind : int {
    IQFEED_DAILY = 0,
    IQFEED_WEEKLY = 1,
    IQFEED_MONTHLY = 2,
    IQFEED_INTERVAL_BY_COUNT = 3,
    IQFEED_INTERVAL_BY_DATES = 4,
    IQFEED_TICKS = 6,
};

constexpr int kIQFeedRequestSlots = 150;
constexpr int kIQFeedFullTableWaitSeconds = 10;
constexpr int kIQFeedMinWaitSeconds = 15;
constexpr int kIQFeedMaxWaitSeconds = 90;
// A daily request spanning this many days or more is tried on the portal first.
constexpr int kPortalFirstDays = 356;

// The kind of a history request: ticks for an interval below 0, interval bars by dates when the
// end lies before now (else by count), otherwise the daily kind of the period code.
int ChooseIQFeedRequestKind(int period, int intervalMinutes, CTime end, CTime now);

// The bars a daily-kind request expects: `expected` when above 0; otherwise from the start of the
// start's day to the end of today (when end is 0 or later than now) — trading days, days / 7 or
// days / 356 × 12, rounded — and at least 2.
int ExpectedDailyCount(int period, int expected, CTime start, CTime end, CTime now);

// A daily request goes to the portal first: security types below 2, not IQFeed-only, spanning
// kPortalFirstDays or more, and not an over-the-counter symbol.
BOOL IsPortalFirst(const CString& symbol, int securityType, BOOL iqfeedOnly, CTime start, CTime end);

// FALSE for an empty symbol or one holding ',', CR, LF or any byte below 0x20: the line protocol
// would split the request on them.
BOOL IsIQFeedRequestSymbol(const CString& symbol);

// The process-wide wait limits of the two request families (quotes, histories). Each has a base
// that starts at 15 s and grows with the share of waits that timed out (one in four: 90 s); the
// limit adds 10 s for every other request of the family that is pending, all within 90 s.
class CIQFeedWaitLimits {
public:
    enum eFamily { kQuote = 0, kHistory = 1 };

    // The limit in seconds of a wait about to start; `pending` counts this request too.
    int Limit(eFamily family, int expectedCount, int pending);
    // One wait of the family ended, in time or not.
    void Record(eFamily family, BOOL timedOut);
    void Reset();

    static CIQFeedWaitLimits& Get();

private:
    struct TFamily {
        int base = kIQFeedMinWaitSeconds;
        int ended = 0;
        int timeouts = 0;
    };
    std::mutex m_lock;
    TFamily m_families[2];
};
