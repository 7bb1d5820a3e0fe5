// The server's side of an IQFeed history or quote request: which request kind the client object
// is asked for, how many bars a daily-kind request expects, whether a long daily request goes to
// the portal first and which symbols may go on the line. How long a request is waited for is the
// client library's (CIQFeedWaitLimits).
#pragma once

#include "iqfeed/IQFeedLookup.h"
#include "iqfeed/IQFeedWaitLimits.h"
#include "platform/core/String.h"
#include "platform/core/Time.h"

// The client library's request kinds under the names the server uses.
enum eIQFeedRequestKind : int {
    IQFEED_DAILY = kIQFeedDaily,
    IQFEED_WEEKLY = kIQFeedWeekly,
    IQFEED_MONTHLY = kIQFeedMonthly,
    IQFEED_INTERVAL_BY_COUNT = kIQFeedIntervalByCount,
    IQFEED_INTERVAL_BY_DATES = kIQFeedIntervalByDates,
    IQFEED_TICKS = kIQFeedTickDays,
};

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
