// Where the bars of a price series fall: the US session from 9:30 to 16:00 Eastern time, its
// holidays and weekends, the weekend pause of futures and forex, and the stepping, alignment
// and counting of bar times built on them. All times are local times of the computer.
#pragma once

#include "foundation/time/MarketCalendar.h"
#include "foundation/time/TimeEx.h"

class CMarketTimeFrame {
public:
    static constexpr int64_t kDailyInterval = 86400;

    CMarketTimeFrame() = default;
    explicit CMarketTimeFrame(const CTimeEx& time) : m_Time(time) {}
    CMarketTimeFrame(const CTimeEx& time, CTimeSpan barInterval) : m_Time(time), m_BarInterval(barInterval) {}
    CMarketTimeFrame(const CTimeEx& time, CTime endTime, CTimeSpan barInterval)
        : m_Time(time), m_EndTime(endTime), m_BarInterval(barInterval)
    {}
    // A copy never inherits the futures/forex weekend: callers set it for their own security.
    CMarketTimeFrame(const CMarketTimeFrame& other);
    CMarketTimeFrame& operator=(const CMarketTimeFrame& other) = default;

    // 0 is the US market; other ids name foreign exchanges by the symbol's suffix.
    int m_MarketID = 0;
    // The reference bar time.
    CTimeEx m_Time;
    // The end of a bar count.
    CTime m_EndTime;
    BOOL m_bSkipHolidays = TRUE;
    BOOL m_bSkipWeekends = TRUE;
    // The session times are Eastern times turned into local time with the market-time offset.
    BOOL m_bUseOffset = TRUE;
    // Holiday and weekend tests of the stepping are made on market time, not local time.
    BOOL m_bMarketDays = TRUE;
    // No bar is stamped at the opening time itself.
    BOOL m_bNoOpenBar = FALSE;
    // The latest bar of a daily series is reported as its date at 00:00.
    BOOL m_bDateOnly = TRUE;
    // Weekends follow the futures and forex pause instead of whole Saturdays and Sundays.
    BOOL m_bFuturesForex = FALSE;
    int m_OpenHour = 9;
    int m_OpenMinute = 30;
    int m_CloseHour = 16;
    int m_CloseMinute = 0;
    CTimeSpan m_BarInterval = kDailyInterval;
};

// The current trading day of the US session, recomputed once it has passed.
class CTradingDayInfo {
public:
    CTradingDayInfo();
    CTradingDayInfo(const CTradingDayInfo&) = default;
    CTradingDayInfo& operator=(const CTradingDayInfo&) = default;

    // The open and close of today's (or the next) trading day, and the midnight after the close.
    void Refresh(int marketID);
    // TRUE while time is not later than the expiry; otherwise refreshes and answers FALSE.
    BOOL IsCurrent(CTime time);

    int m_MarketID = 0;
    CTime m_Open;
    CTime m_Close;
    CTime m_Expiry;
    int m_MinutesOpen = 0;
};

BOOL IsNonTradingTime(const CMarketTimeFrame* frame, CTime time);
// The frame's open (close) hour and minute on the local date of time, less *pOffset when given.
// A null frame is a default frame.
CTime GetMarketOpenOnDate(const CMarketTimeFrame* frame, CTime time, const CTimeSpan* pOffset = nullptr);
CTime GetMarketCloseOnDate(const CMarketTimeFrame* frame, CTime time, const CTimeSpan* pOffset = nullptr);
// FALSE exactly when time is the 9:30 open of its own date (less *pOffset).
BOOL IsNotMarketOpenTime(CTime time, const CTimeSpan* pOffset = nullptr);

// Moves *pTime onto the interval's grid: direction 1 up, any other value down.
void AlignTimeToInterval(CTime* pTime, const CTimeSpan* pInterval, int direction);
// Plain stepping by the interval, over non-trading times.
CTime StepToNextBarTime(const CMarketTimeFrame* frame);
CTime StepToPreviousBarTime(const CMarketTimeFrame* frame);
// Stepping that follows the session: daily bars stand at the close, intraday bars run from the
// open to the close. A foreign market switches the frame's offset flag off.
CTime GetNextBarTime(CMarketTimeFrame* frame);
CTime GetPreviousBarTime(CMarketTimeFrame* frame);
// The open and close of the frame's trading day (now when its time is 0); null: a default frame.
CTime GetTradingDayOpen(const CMarketTimeFrame* frame);
CTime GetTradingDayClose(const CMarketTimeFrame* frame);
// The time of the latest bar that should exist by now; null: a default frame.
CTime GetLatestBarTime(CMarketTimeFrame* frame);
// Bars from the frame's time to its end time, both counted; moves the frame's time. A cap of 0
// or more limits the count.
int CountBars(CMarketTimeFrame* frame, int cap);
int CountBarsBetween(CTime from, CTime to, CTimeSpan interval, int cap);
// The bars of the interval from a time to now, at most kMaxBarsSince; 0 for a time of 0 or one
// still to come.
constexpr int kMaxBarsSince = 1000;
int CountBarsSince(CTime from, CTimeSpan interval);
// The same with the futures/forex weekend when the symbol names a future or a currency pair.
int CountBarsBetween(CTime from, CTime to, const char* symbol, CTimeSpan interval, int cap);
// The smallest positive gap between consecutive times; *pConfirmed is 1 when three gaps that
// were not smaller followed it. One day for fewer than two times.
CTimeSpan EstimateBarInterval(const __time64_t* times, int count, BOOL* pConfirmed = nullptr);
