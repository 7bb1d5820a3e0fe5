#include "servers/zevatools/web/RatingsSchedule.h"

#include "foundation/time/MarketTimeFrame.h"

namespace {

CTime NextBarTime(CTime from, LONGLONG interval)
{
    CMarketTimeFrame frame{CTimeEx(from), CTimeSpan(interval)};
    return GetNextBarTime(&frame);
}

// The open of the first trading day after the one that opens at open.
CTime NextTradingDayOpen(CTime open)
{
    CMarketTimeFrame frame{CTimeEx(open + CTimeSpan(CMarketTimeFrame::kDailyInterval))};
    return GetTradingDayOpen(&frame);
}

} // namespace

LONGLONG CalcNextUpdateDelay(CTime now, int level, BOOL newData, const TRatingsSchedule& schedule)
{
    CMarketTimeFrame today{CTimeEx(now)};
    CTime open = GetTradingDayOpen(&today);
    const CTime close = GetTradingDayClose(&today) + CTimeSpan(schedule.afterClose);
    if (now > close) open = NextTradingDayOpen(open);

    const bool premium = level == 1;
    CTime next;
    if (premium) {
        next = NextBarTime(now, schedule.premiumInterval);
        if (next == open) next -= CTimeSpan(schedule.openLead);
    } else if (newData) {
        // Whole steps from the open, never past the session: then the next trading day's open.
        CMarketTimeFrame openDay{CTimeEx(open)};
        const CTime lastStep = GetTradingDayClose(&openDay);
        next = open;
        while (next <= now)
            next += CTimeSpan(schedule.freeInterval);
        if (next > lastStep) next = NextTradingDayOpen(open);
    } else {
        next = now + CTimeSpan(schedule.premiumInterval);
    }

    const LONGLONG delay = (next - now).GetTotalSeconds() * 1000;
    if (delay != 0) return delay;
    return (premium ? schedule.premiumInterval : schedule.freeInterval) * 1000;
}
