/*
 * Turns a history request's period, interval and dates into the choices made before it is sent.
 * The functions keep no state and take the present moment as a parameter where they need it, so
 * they can be called in any order and give the same kind for the same input.
 */
#include "servers/fetchlink/IQFeedRequests.h"

#include <algorithm>
#include <cmath>

#include "foundation/market/SymbolRules.h"
#include "foundation/time/MarketTimeFrame.h"

int ChooseIQFeedRequestKind(int period, int intervalMinutes, CTime end, CTime now)
{
    if (intervalMinutes < 0) return IQFEED_TICKS;
    if (intervalMinutes > 0) return end < now ? IQFEED_INTERVAL_BY_DATES : IQFEED_INTERVAL_BY_COUNT;
    switch (period) {
    case 1: return IQFEED_WEEKLY;
    case 2: return IQFEED_MONTHLY;
    default: return IQFEED_DAILY;
    }
}

int ExpectedDailyCount(int period, int expected, CTime start, CTime end, CTime now)
{
    if (expected > 0) return expected;
    const CTime from(start.GetYear(), start.GetMonth(), start.GetDay(), 0, 0, 0);
    if (end.GetTime() == 0 || end > now) end = CTime(now.GetYear(), now.GetMonth(), now.GetDay(), 23, 59, 59);
    const double days = static_cast<double>(end.GetTime() - from.GetTime()) / 86400.0;
    int count = 0;
    switch (period) {
    case 1: count = static_cast<int>(std::lround(days / 7.0)); break;
    // Half of the 356-day year, 178 days, gives 6 monthly bars.
    case 2: count = static_cast<int>(std::lround(days / kPortalFirstDays * 12.0)); break;
    // The bar steps from the start: the count less the start itself.
    default: count = CountBarsBetween(from, end, CTimeSpan(1, 0, 0, 0), -1) - 1; break;
    }
    // A very short or reversed range still gives 2: 10 days by week round to 1 and are raised.
    return std::max(count, 2);
}

BOOL IsPortalFirst(const CString& symbol, int securityType, BOOL iqfeedOnly, CTime start, CTime end)
{
    if (securityType >= 2 || iqfeedOnly || IsOtcSymbol(symbol)) return FALSE;
    return end.GetTime() - start.GetTime() >= static_cast<int64_t>(kPortalFirstDays) * 86400;
}

BOOL IsIQFeedRequestSymbol(const CString& symbol)
{
    if (symbol.IsEmpty()) return FALSE;
    for (int i = 0; i < symbol.GetLength(); ++i) {
        // Without the unsigned cast a byte of 0x80 or more could turn negative and be refused as a
        // control character.
        const auto ch = static_cast<unsigned char>(symbol[i]);
        if (ch < 0x20 || ch == ',') return FALSE;
    }
    return TRUE;
}
