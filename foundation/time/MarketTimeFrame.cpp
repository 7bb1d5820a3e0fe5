/*
 * Bar times are found by stepping from a reference time, fitting the step into the 9:30 to 16:00
 * session, rounding it onto the interval's grid and walking day by day off weekends and holidays.
 * GetNextBarTime and GetPreviousBarTime do all of this on top of the plain StepTo functions, and
 * the counting functions repeat such steps until the end time is reached. Session times are
 * wall-clock times less the market-time offset, which keeps the arithmetic in local time. Several
 * functions write to the frame they are given, so a caller that needs its old time or offset flag
 * must copy it first.
 */
#include "foundation/time/MarketTimeFrame.h"

#include <cstdlib>
#include <ctime>

#include "foundation/market/SymbolRules.h"
#include "platform/core/Clock.h"
#include "platform/core/Time.h"

namespace {

constexpr int64_t kOneDay = 86400;
constexpr int64_t kMinutesPerDay = 1440;
constexpr int kUSMarket = 0;
constexpr int kUp = 1;
constexpr int kDown = 0;
// Takes the place of a null frame: US market, 9:30 to 16:00, holidays and weekends skipped. Its
// time is never set, which makes TradingDayTime use the current time.
const CMarketTimeFrame kDefaultFrame;

// Local fields of a time that session arithmetic can use; anything else is a general failure.
struct tm CheckedLocalFields(CTime time)
{
    struct tm f {};
    if (!time.GetLocalTm(&f)) AfxThrowOleException(E_FAIL);
    if (f.tm_year + 1900 < 1900 || f.tm_mon < 0 || f.tm_mon > 11 || f.tm_mday < 1 || f.tm_mday > 31)
        AfxThrowOleException(E_FAIL);
    return f;
}

CTime TimeOnDate(CTime date, int hour, int minute, const CTimeSpan* pOffset)
{
    const struct tm f = CheckedLocalFields(date);
    if (hour < 0 || hour >= 24 || minute < 0 || minute >= 60) AfxThrowOleException(E_FAIL);
    CTime t(f.tm_year + 1900, f.tm_mon + 1, f.tm_mday, hour, minute, 0, -1);
    // The offset is market time minus local time, so subtracting it turns an Eastern wall-clock
    // time into a local one: with 3600 in Chicago, 9:30 becomes 8:30.
    if (pOffset) t -= *pOffset;
    return t;
}

// The same wall-clock time days later (or earlier): a day across a daylight-saving change is
// not 86,400 seconds.
CTime AddDays(CTime time, int days)
{
    struct tm f {};
    if (time.GetTime() <= 0 || !time.GetLocalTm(&f)) return time + CTimeSpan(days * kOneDay);
    // The day may leave its month here, as 32 or 0; the conversion is relied on to carry it into
    // the neighbouring month.
    f.tm_mday += days;
    __time64_t t = 0;
    return QxLocalFieldsToTime(f, -1, &t) ? CTime(t) : time + CTimeSpan(days * kOneDay);
}

// Answers -1 when the time has no local fields, so a test for hour 0 or for a value above 0 fails
// and the caller leaves the time alone.
int LocalField(CTime time, int tm::*field)
{
    struct tm f {};
    if (!time.GetLocalTm(&f)) return -1;
    return f.*field;
}

bool SameLocalDate(CTime a, CTime b)
{
    struct tm fa {
    }, fb{};
    if (!a.GetLocalTm(&fa) || !b.GetLocalTm(&fb)) return false;
    return fa.tm_year == fb.tm_year && fa.tm_yday == fb.tm_yday;
}

CTime Midnight(CTime time)
{
    return GetPeriodBoundary(time, 1, 2);
}

// Unlike IsNonTradingTime, this ignores the frame's skip flags and the futures pause.
bool IsHolidayOrWeekend(CTime time)
{
    return IsUSMarketHoliday(time) || IsOnWeekend(time);
}

// The session a time belongs to, or the next one when it falls between sessions. Far east of New
// York a session runs over local midnight, so the session opened on the previous local date may
// still be open.
void SessionOf(CTime time, const CTimeSpan& offset, CTime* pOpen, CTime* pClose)
{
    *pOpen = GetMarketOpenOnDate(nullptr, time, &offset);
    *pClose = GetMarketCloseOnDate(nullptr, time, &offset);
    // With an offset of -14 hours the session opened on Tuesday runs from 23:30 to Wednesday 06:00
    // local time. For Wednesday 02:00 the date alone gives the session opening Wednesday 23:30;
    // its close less one day is Wednesday 06:00, not before the time, so Tuesday's session is
    // chosen. A time equal to a close still belongs to the session that closes.
    const CTime earlierClose = AddDays(*pClose, -1);
    if (earlierClose < time) return;
    *pOpen = AddDays(*pOpen, -1);
    *pClose = earlierClose;
}

// Daily bars stamped at 00:00 carry dates, not times: their days are tested as they stand, since
// moving a midnight by the market-time offset would put it on the neighbouring date.
bool TestsMarketDays(const CMarketTimeFrame* frame, CTime time, int64_t minutes)
{
    return frame->m_bMarketDays == 1 && !(minutes >= kMinutesPerDay && LocalField(time, &tm::tm_hour) == 0);
}

CTimeSpan Abs(CTimeSpan span)
{
    return span.GetTotalSeconds() < 0 ? CTimeSpan(-span.GetTotalSeconds()) : span;
}

} // namespace

// A new field has to be added to this list by hand; left out, it would silently take its default
// value in copies. Assignment, by contrast, copies every field, the futures flag included.
CMarketTimeFrame::CMarketTimeFrame(const CMarketTimeFrame& other)
    : m_MarketID(other.m_MarketID), m_Time(other.m_Time), m_EndTime(other.m_EndTime),
      m_bSkipHolidays(other.m_bSkipHolidays), m_bSkipWeekends(other.m_bSkipWeekends),
      m_bUseOffset(other.m_bUseOffset), m_bMarketDays(other.m_bMarketDays), m_bNoOpenBar(other.m_bNoOpenBar),
      m_bDateOnly(other.m_bDateOnly), m_bFuturesForex(FALSE), m_OpenHour(other.m_OpenHour),
      m_OpenMinute(other.m_OpenMinute), m_CloseHour(other.m_CloseHour), m_CloseMinute(other.m_CloseMinute),
      m_BarInterval(other.m_BarInterval)
{}

BOOL IsNonTradingTime(const CMarketTimeFrame* frame, CTime time)
{
    if (!frame) frame = &kDefaultFrame;
    // Holidays are tested before the futures branch, so with the flag set they stop futures and
    // forex as well.
    if (frame->m_bSkipHolidays == 1 && IsUSMarketHoliday(time)) return TRUE;
    if (frame->m_bSkipWeekends != 1) return FALSE;
    if (frame->m_bFuturesForex != 1) return IsOnWeekend(time);
    struct tm f {};
    if (!time.GetLocalTm(&f)) return FALSE;
    if (f.tm_wday == 6) return TRUE;
    // The US futures and forex week pauses from Friday 14:00 to Sunday 13:00.
    if (frame->m_MarketID == kUSMarket) {
        // Friday 13:59 still trades and 14:00 does not; Sunday resumes at 13:00. The hours are
        // read from the time as passed, so they are market hours only if the caller has added the
        // offset.
        if (f.tm_wday == 5 && f.tm_hour > 13) return TRUE;
        if (f.tm_wday == 0 && f.tm_hour < 13) return TRUE;
    }
    return FALSE;
}

CTime GetMarketOpenOnDate(const CMarketTimeFrame* frame, CTime time, const CTimeSpan* pOffset)
{
    if (!frame) frame = &kDefaultFrame;
    return TimeOnDate(time, frame->m_OpenHour, frame->m_OpenMinute, pOffset);
}

CTime GetMarketCloseOnDate(const CMarketTimeFrame* frame, CTime time, const CTimeSpan* pOffset)
{
    if (!frame) frame = &kDefaultFrame;
    return TimeOnDate(time, frame->m_CloseHour, frame->m_CloseMinute, pOffset);
}

BOOL IsNotMarketOpenTime(CTime time, const CTimeSpan* pOffset)
{
    return time == GetMarketOpenOnDate(nullptr, time, pOffset) ? FALSE : TRUE;
}

// Works from the smallest unit to the largest: seconds, minutes, then hours. Each field is read
// again after the previous move, because rounding up can carry into the next hour or day. With a
// two-hour interval 11:15 goes up to 12:00, or down first to 11:00 and then to 10:00.
void AlignTimeToInterval(CTime* pTime, const CTimeSpan* pInterval, int direction)
{
    if (!pTime || !pInterval) return;
    const bool up = direction == kUp;
    const int64_t interval = pInterval->GetTotalSeconds();
    const auto move = [&](int64_t upBy, int64_t downBy) { *pTime += CTimeSpan(up ? upBy : -downBy); };

    const int second = LocalField(*pTime, &tm::tm_sec);
    if (second > 0) move(60 - second, second);

    // The minutes left over after whole hours: a 90-minute interval gives 90 - 60 = 30 and so
    // aligns to half hours. Whole hours and whole days give 0, which means a step of 60.
    const int64_t minutes = interval / 60 - 60 * (interval / 3600);
    int64_t step = 5;
    switch (minutes) {
    case 0: step = 60; break;
    case 5:
    case 10:
    case 15:
    case 20:
    case 30: step = minutes; break;
    // For 40, 45 and 50 the step is the largest divisor shared with 60, so the grid falls on the
    // same minutes in every hour.
    case 40: step = 20; break;
    case 45: step = 15; break;
    case 50: step = 10; break;
    default: break;
    }
    const int64_t r = LocalField(*pTime, &tm::tm_min) % step;
    if (r > 0) move((step - r) * 60, r * 60);

    // Whole days are taken out first. A daily interval therefore leaves 0 hours and is aligned to
    // the full hour only, which keeps a 16:00 close where it is.
    const int64_t hours = interval / 3600 - 24 * (interval / 86400);
    if (hours != 0) {
        const int64_t h = LocalField(*pTime, &tm::tm_hour) % hours;
        if (h > 0) move((hours - h) * 3600, h * 3600);
    }
}

CTime StepToNextBarTime(const CMarketTimeFrame* frame)
{
    if (!frame) return CTime();
    const CTimeSpan interval = Abs(frame->m_BarInterval);
    // A zero interval has to leave here, since the loops below would never advance.
    if (interval.GetTotalSeconds() == 0) return frame->m_Time.GetTime();
    CTime t = frame->m_Time.GetTime();
    // Daily steps move before aligning. An intraday time is aligned first, as that alone may
    // already reach the next bar.
    if (interval.GetTotalSeconds() >= kOneDay) t += interval;
    AlignTimeToInterval(&t, &interval, kUp);
    // The comparison includes the fraction of a second. At five minutes, 10:02 was aligned to
    // 10:05 and stays there, while 10:05 is not later than itself and goes on to 10:10.
    while (!(CTimeEx(t) > frame->m_Time))
        t += interval;
    while (IsNonTradingTime(frame, t))
        t += interval;
    return t;
}

CTime StepToPreviousBarTime(const CMarketTimeFrame* frame)
{
    if (!frame) return CTime();
    const CTimeSpan interval = Abs(frame->m_BarInterval);
    if (interval.GetTotalSeconds() == 0) return frame->m_Time.GetTime();
    CTime t = frame->m_Time.GetTime();
    // The mirror of the forward step: at five minutes 10:02 gives 10:00, and 10:00 gives 9:55.
    if (interval.GetTotalSeconds() >= kOneDay) t -= interval;
    AlignTimeToInterval(&t, &interval, kDown);
    while (!(CTimeEx(t) < frame->m_Time))
        t -= interval;
    while (IsNonTradingTime(frame, t))
        t -= interval;
    return t;
}

// Takes a plain step, fits it to the session, aligns it, moves it off closed days and finally
// passes over the opening time if the frame asks for that. The session used is the default 9:30 to
// 16:00, not the frame's own hours. The caller's m_Time is left unchanged.
CTime GetNextBarTime(CMarketTimeFrame* frame)
{
    if (!frame || frame->m_Time == 0) return CTime();
    const CTimeSpan interval = frame->m_BarInterval;
    if (interval.GetTotalSeconds() == 0) return frame->m_Time.GetTime();
    if (frame->m_MarketID != kUSMarket) frame->m_bUseOffset = FALSE;

    const CTime time = frame->m_Time.GetTime();
    CTime next = StepToNextBarTime(frame);
    const CTimeSpan offset = frame->m_bUseOffset == 1 ? GetMarketTimeOffset() : CTimeSpan();
    const int64_t minutes = interval.GetTotalSeconds() / 60;
    if (minutes > 0) {
        const CTime openT = GetMarketOpenOnDate(nullptr, time, &offset);
        const CTime closeT = GetMarketCloseOnDate(nullptr, time, &offset);
        const CTime openN = GetMarketOpenOnDate(nullptr, next, &offset);
        const CTime closeN = GetMarketCloseOnDate(nullptr, next, &offset);
        if (minutes >= kMinutesPerDay) {
            // Daily bars stand at the close.
            if (frame->m_MarketID == kUSMarket) next = time < closeT ? closeT : closeN;
            if (!SameLocalDate(openT, closeT) &&
                LocalField(next, &tm::tm_mday) == LocalField(time, &tm::tm_mday))
                next += interval;
            // Bars stamped at midnight stay at midnight.
            if (LocalField(time, &tm::tm_hour) == 0) {
                next = Midnight(next);
                // From Tuesday 00:00 the next close is Tuesday 16:00, which midnight turns back
                // into the starting time. Without this step the same bar would be returned again.
                if (next == time) next += interval;
            }
        } else if (frame->m_MarketID != kUSMarket) {
            // The offset is zero for a foreign market, so these are 9:30 and 16:00 in the
            // computer's local time.
            if (next >= closeN) next = AddDays(openN, 1);
        } else {
            CTime sessionOpenT, sessionCloseT, sessionOpenN, sessionCloseN;
            SessionOf(time, offset, &sessionOpenT, &sessionCloseT);
            SessionOf(next, offset, &sessionOpenN, &sessionCloseN);
            // In New York with 30-minute bars, 8:00 goes to 9:30, 15:30 goes to 16:00, and 16:00
            // steps to 16:30, past the close, and so goes to 9:30 on the following day.
            if (time < sessionOpenT)
                next = sessionOpenT;
            else if (next < sessionOpenN)
                next = sessionOpenN;
            else if (next > sessionCloseT)
                next = AddDays(sessionOpenT, 1);
        }
        // Needed again because an open or close may lie off the grid: an hourly bar moved to 9:30
        // ends up at 10:00.
        AlignTimeToInterval(&next, &interval, kUp);
    }

    const bool marketDays = TestsMarketDays(frame, time, minutes);
    CTime m = marketDays ? next + offset : next;
    // With market-day testing m is in market time here, so the open and close are taken without an
    // offset. An intraday bar restarts at the open of the day it lands on, and the loop below
    // carries that time to a trading day.
    if (IsHolidayOrWeekend(m))
        m = minutes < kMinutesPerDay ? GetMarketOpenOnDate(nullptr, m) : GetMarketCloseOnDate(nullptr, m);
    while (IsNonTradingTime(frame, m))
        m = AddDays(m, 1);
    const CTime result = marketDays ? m - offset : m;

    if (frame->m_bNoOpenBar == 1 && !IsNotMarketOpenTime(result, &offset)) {
        // The copy keeps the caller's reference time intact. With 30-minute bars a result of 9:30
        // becomes the new reference and the answer is 10:00.
        CMarketTimeFrame copy(*frame);
        copy.m_Time = result;
        return GetNextBarTime(&copy);
    }
    return result;
}

CTime GetPreviousBarTime(CMarketTimeFrame* frame)
{
    if (!frame) return CTime();
    const CTimeSpan interval = frame->m_BarInterval;
    if (interval.GetTotalSeconds() == 0) return frame->m_Time.GetTime();
    // An unset time is replaced by the current one in the caller's frame, whereas GetNextBarTime
    // answers an empty time.
    if (frame->m_Time == 0) frame->m_Time = CTime(QxNow());

    const CTime time = frame->m_Time.GetTime();
    CTime prev = StepToPreviousBarTime(frame);
    if (frame->m_MarketID != kUSMarket) frame->m_bUseOffset = FALSE;
    const CTimeSpan offset = frame->m_bUseOffset == 1 ? GetMarketTimeOffset() : CTimeSpan();
    const int64_t minutes = interval.GetTotalSeconds() / 60;
    if (minutes > 0) {
        CTime openT = GetMarketOpenOnDate(nullptr, time, &offset);
        CTime closeT = GetMarketCloseOnDate(nullptr, time, &offset);
        if (minutes != kMinutesPerDay) SessionOf(time, offset, &openT, &closeT);
        if (minutes == kMinutesPerDay) {
            if (prev >= openT)
                prev = prev <= closeT ? AddDays(closeT, -1) : closeT;
            else
                prev = GetMarketCloseOnDate(nullptr, prev, &offset);
            // Matters when the session crosses local midnight. At an offset of -14 hours, Thursday
            // 06:00 steps back to Wednesday 06:00, but the close of a session opened on Wednesday
            // is Thursday 06:00 again; one more interval gives Wednesday 06:00.
            if (LocalField(prev, &tm::tm_mday) == LocalField(time, &tm::tm_mday)) prev -= interval;
            if (LocalField(time, &tm::tm_hour) == 0) {
                prev = Midnight(prev);
                if (prev == time) prev -= interval;
            }
        } else if (prev >= closeT) {
            prev = closeT;
        } else if (prev < openT) {
            prev = AddDays(closeT, -1);
        }
        AlignTimeToInterval(&prev, &interval, kDown);
    }

    const bool marketDays = TestsMarketDays(frame, time, minutes);
    CTime m = marketDays ? prev + offset : prev;
    // Going backwards the last bar of a day comes first, so intraday bars take the close here too:
    // Monday 9:30 reaches Sunday 16:00 and then Friday 16:00.
    if (IsHolidayOrWeekend(m)) m = GetMarketCloseOnDate(nullptr, m);
    while (IsNonTradingTime(frame, m))
        m = AddDays(m, -1);
    const CTime result = marketDays ? m - offset : m;

    if (frame->m_bNoOpenBar == 1 && !IsNotMarketOpenTime(result, &offset)) {
        CMarketTimeFrame copy(*frame);
        copy.m_Time = result;
        return GetPreviousBarTime(&copy);
    }
    return result;
}

namespace {

// Moves forward to a trading day but never past today for being late: at 20:00 on a trading
// Tuesday it still answers Tuesday. The frame's own hours are used here.
CTime TradingDayTime(const CMarketTimeFrame* frame, bool open)
{
    if (!frame) frame = &kDefaultFrame;
    CTime t = frame->m_Time > 0 ? frame->m_Time.GetTime() : CTime(QxNow());
    while ((frame->m_bSkipHolidays == 1 && IsUSMarketHoliday(t)) ||
           (frame->m_bSkipWeekends == 1 && IsOnWeekend(t)))
        t = AddDays(t, 1);
    const CTimeSpan offset = GetMarketTimeOffset();
    const CTimeSpan* pOffset = frame->m_bUseOffset ? &offset : nullptr;
    return open ? GetMarketOpenOnDate(frame, t, pOffset) : GetMarketCloseOnDate(frame, t, pOffset);
}

// Back from t over holidays (when skipped) and weekends.
CTime LastTradingDate(const CMarketTimeFrame* frame, CTime t)
{
    while ((frame->m_bSkipHolidays == 1 && IsUSMarketHoliday(t)) || IsOnWeekend(t))
        t = AddDays(t, -1);
    return t;
}

} // namespace

CTime GetTradingDayOpen(const CMarketTimeFrame* frame)
{
    return TradingDayTime(frame, true);
}

CTime GetTradingDayClose(const CMarketTimeFrame* frame)
{
    return TradingDayTime(frame, false);
}

CTime GetLatestBarTime(CMarketTimeFrame* frame)
{
    // A local frame rather than the shared constant, because the time is written to it below.
    CMarketTimeFrame defaultFrame;
    if (!frame) frame = &defaultFrame;
    const CTime now(QxNow());
    if (frame->m_Time == 0) frame->m_Time = now;
    if (frame->m_bNoOpenBar == 1) return GetPreviousBarTime(frame);
    if (frame->m_MarketID != kUSMarket) {
        const CTime t = LastTradingDate(frame, now);
        return frame->m_bDateOnly ? Midnight(t) : t;
    }
    // The close always comes from the default frame. Before 16:05 in New York on a trading
    // Wednesday the answer is the previous trading day; from 16:05 on it is Wednesday. On a
    // Saturday the limit is already the next trading day's, and stepping back leads to Friday if
    // that was no holiday.
    const CTime limit = GetTradingDayClose(nullptr) + CTimeSpan(5 * 60);
    const CTime t = LastTradingDate(frame, now < limit ? AddDays(now, -1) : now);
    if (frame->m_bDateOnly == 0 && t > limit) return limit;
    return Midnight(t);
}

// The first bar is counted before the loop, so a cap of 0 still gives 1 for an intraday interval.
// In New York, 30-minute bars from 15:00 to 10:00 on the next trading day count 5: 15:00, 15:30,
// 16:00, 9:30 and 10:00. A last step that passes the end time is counted too.
int CountBars(CMarketTimeFrame* frame, int cap)
{
    if (!frame) return 0;
    const int64_t interval = frame->m_BarInterval.GetTotalSeconds();
    if (interval <= 0 || interval >= kOneDay)
        return CountDaysSpanned(frame->m_Time.GetTime(), frame->m_EndTime, cap);
    if (CTimeEx(frame->m_EndTime) < frame->m_Time) return 0;
    int count = 1;
    while (frame->m_Time < frame->m_EndTime) {
        if (cap >= 0 && count >= cap) break;
        ++count;
        // Futures and forex trade outside the 9:30 to 16:00 session, so they take plain steps that
        // avoid only non-trading times.
        frame->m_Time = frame->m_bFuturesForex == 1 ? StepToNextBarTime(frame) : GetNextBarTime(frame);
    }
    return count;
}

int CountBarsBetween(CTime from, CTime to, CTimeSpan interval, int cap)
{
    const int64_t seconds = interval.GetTotalSeconds();
    if (seconds <= 0 || seconds >= kOneDay) return CountDaysSpanned(from, to, cap);
    if (to < from) return 0;
    CMarketTimeFrame frame(from, to, interval);
    return CountBars(&frame, cap);
}

int CountBarsSince(CTime from, CTimeSpan interval)
{
    const CTime now = CTime::GetCurrentTime();
    if (from.GetTime() <= 0 || from > now) return 0;
    const int64_t seconds = interval.GetTotalSeconds();
    if (seconds > 0 && seconds < kOneDay) return CountBarsBetween(from, now, interval, kMaxBarsSince);
    // Daily bars step by trading sessions as well, so that a weekend or a holiday adds no bar.
    CMarketTimeFrame frame(CTimeEx(from), now, CTimeSpan(kOneDay));
    int count = 1;
    while (frame.m_Time < CTimeEx(now) && count < kMaxBarsSince) {
        ++count;
        frame.m_Time = GetNextBarTime(&frame);
    }
    return count;
}

int CountBarsBetween(CTime from, CTime to, const char* symbol, CTimeSpan interval, int cap)
{
    const int64_t seconds = interval.GetTotalSeconds();
    if (seconds <= 0 || seconds >= kOneDay) return CountDaysSpanned(from, to, cap);
    if (to < from) return 0;
    CMarketTimeFrame frame(from, to, interval);
    // Set on the frame itself, which CountBars receives by pointer; handing over a copy would lose
    // the flag.
    frame.m_bFuturesForex = IsFutureOrForexType(GetSecurityTypeFromSymbol(CString(symbol))) ? TRUE : FALSE;
    return CountBars(&frame, cap);
}

CTimeSpan EstimateBarInterval(const __time64_t* times, int count, BOOL* pConfirmed)
{
    if (pConfirmed) *pConfirmed = FALSE;
    if (!times || count < 2) return CTimeSpan(kOneDay);
    // A starting value that ordinary gaps undercut. It is also the result when no positive gap is
    // smaller.
    int64_t best = 500 * kOneDay;
    int misses = 0;
    for (int i = 1; i < count && misses < 3; ++i) {
        const int64_t gap = times[i] - times[i - 1];
        // Equal, zero and negative gaps all count as misses, and a smaller gap starts the count
        // again. Gaps of 3600, 300, 300, 300 and 300 seconds give 300, confirmed by the last
        // three.
        if (gap < best && gap > 0) {
            best = gap;
            misses = 0;
        } else {
            ++misses;
        }
    }
    CTimeSpan result(best);
    TruncateSpanToMinutes(&result);
    if (pConfirmed) *pConfirmed = misses >= 3 ? TRUE : FALSE;
    return result;
}

CTradingDayInfo::CTradingDayInfo()
{
    Refresh(0);
}

void CTradingDayInfo::Refresh(int marketID)
{
    m_MarketID = marketID;
    m_Open = GetTradingDayOpen(nullptr);
    m_Close = GetTradingDayClose(nullptr);
    m_MinutesOpen = static_cast<int>((m_Close - m_Open).GetTotalSeconds() / 60);
    // Depends on m_Close having been set above: a close on Friday at 16:00 expires on Saturday at
    // 00:00.
    m_Expiry = AddDays(Midnight(m_Close), 1);
}

// FALSE tells the caller that the open, close and expiry have just been replaced, so values read
// earlier are stale. A time equal to the expiry still counts as current.
BOOL CTradingDayInfo::IsCurrent(CTime time)
{
    if (!(time > m_Expiry)) return TRUE;
    Refresh(0);
    return FALSE;
}
