// CTimeEx, a calendar time in whole seconds plus the fraction of a second, and the plain date
// arithmetic and date and time texts built on the computer's local zone.
#pragma once

#include <cstdint>

#include "interfaces/TRange.h"
#include "platform/core/Archive.h"
#include "platform/core/String.h"
#include "platform/core/Time.h"

class CTimeEx {
public:
    CTimeEx() = default;
    CTimeEx(CTime time) : m_time(time) {}
    CTimeEx(__time64_t time) : m_time(time) {}
    // A 32-bit time value, sign-extended.
    CTimeEx(int32_t time) : m_time(static_cast<__time64_t>(time)) {}
    CTimeEx(CTime time, double fraction) : m_time(time), m_fraction(fraction) {}

    CTime GetTime() const { return m_time; }
    void SetTime(CTime time) { m_time = time; }
    double GetFraction() const { return m_fraction; }
    void SetFraction(double fraction) { m_fraction = fraction; }
    // Whole seconds plus the fraction.
    double GetTotalSeconds() const { return static_cast<double>(m_time.GetTime()) + m_fraction; }

    // The span moves the whole seconds; the fraction stays.
    CTimeEx operator+(CTimeSpan span) const { return CTimeEx(m_time + span, m_fraction); }
    CTimeEx& operator+=(CTimeSpan span) { return m_time += span, *this; }

    bool operator==(const CTimeEx& o) const { return m_time == o.m_time && m_fraction == o.m_fraction; }
    bool operator!=(const CTimeEx& o) const { return !(*this == o); }
    bool operator>(const CTimeEx& o) const
    {
        return m_time > o.m_time || (m_time == o.m_time && m_fraction > o.m_fraction);
    }
    bool operator<(const CTimeEx& o) const
    {
        return m_time < o.m_time || (m_time == o.m_time && m_fraction < o.m_fraction);
    }
    // Against a plain time the fraction counts only for "later".
    bool operator>(CTime t) const { return m_time > t || (m_time == t && m_fraction > 0.0); }
    bool operator<(CTime t) const { return m_time < t; }
    // Against a 32-bit value (callers test for 0, "unset"), only the whole seconds count.
    bool operator==(int32_t v) const { return m_time.GetTime() == static_cast<__time64_t>(v); }
    bool operator>(int32_t v) const { return m_time.GetTime() > static_cast<__time64_t>(v); }

    // Same local hour, minute and second; dates are not compared.
    BOOL IsSameTimeOfDay(const CTimeEx& other) const;
    // The local time by the strftime rules of CTime::Format; a "%S.f" token becomes the
    // seconds followed by the fraction printed as ".dddd".
    CString Format(const char* format) const;

    // 16 bytes: the seconds as a signed 64-bit integer, then the fraction as a double.
    void Serialize(CArchive& ar);

    // The local date of `date` with the time of day of a text "HH:MM:SS[.fff]" (hours,
    // minutes and seconds at positions 0, 3 and 6; the fraction kept up to 0.9999). With an
    // offset, that offset is taken off the result. FALSE, and nothing changes, for a text of
    // fewer than 8 characters, one beginning with "~" or one that is no time of day.
    BOOL SetTimeOfDay(CTime date, const char* text, const CTimeSpan* pRemoveOffset = nullptr);
    // The same on today's date; a text reading as the number 99 also fails.
    BOOL SetTimeOfDayToday(const char* text, const CTimeSpan* pRemoveOffset = nullptr);

private:
    CTime m_time;
    double m_fraction = 0.0;
};

static_assert(sizeof(CTimeEx) == 16, "copied by value and arrayed as a 16-byte record");

// A range of times holds a time when its whole seconds lie between the whole seconds of the two
// ends: quotes a fraction of a second apart belong to the same second.
template <> inline BOOL TRange<CTimeEx>::IsInRange(CTimeEx v) const
{
    const CTime t = v.GetTime();
    return m_Min.GetTime() <= t && t <= m_Max.GetTime() ? TRUE : FALSE;
}

CArchive& operator<<(CArchive& ar, const CTimeEx& time);
CArchive& operator>>(CArchive& ar, CTimeEx& time);

// The time of the local fields; 0 unless 1970 <= year <= 3000, 1 <= month <= 12 and
// 1 <= day <= 31. Hour, minute and second run over into the next unit. nDST: -1 the zone
// decides, 0 standard time, 1 daylight time.
CTime MakeCheckedTime(int year, int month, int day, int hour, int minute, int second, int nDST = -1);
// Days of the month, the month first held to 1..12; February always has 28.
int GetDaysInMonth(int month);
// A local Saturday or Sunday; FALSE when the time cannot be broken down.
BOOL IsOnWeekend(CTime time);
// Row 1..6 of the date in a month calendar whose weeks begin on Sunday.
int GetWeekOfMonth(CTime time);
// The same from the date's weekday (1 Sunday .. 7 Saturday) and its day of the month.
int GetWeekOfMonth(int weekday, int day);
// Which occurrence of its weekday the day of the month is: 1 for days 1-7, 2 for 8-14 ...
int GetWeekdayOccurrence(int weekday, int day);
// 0 when to is earlier than from, else 1 plus the 86,400-second steps from from that reach or
// pass to; a cap of 0 or more limits the result (to 1 at least).
int CountDaysSpanned(CTime from, CTime to, int cap);
// First (start 1) or last second of the year (unit 0), month (1), day (2 and any unknown
// unit), hour (3) or minute (4) that holds the time, in local time. 0 for a time of 0 or
// less; times after 1 January 3000 count as that instant.
CTime GetPeriodBoundary(CTime time, int start, int unit);
// A span under 24 hours loses its seconds.
void TruncateSpanToMinutes(CTimeSpan* span);
// -3600 s while daylight saving time is in effect in a zone with a one-hour shift, else 0.
CTimeSpan GetDaylightSavingShift(CTime time);

// "%Y-%m-%d" in local time.
CString FormatDateYMD(CTime time);
// Style 1 "%b %d, %Y", else "%x".
CString FormatDate(CTime time, int style);
CString FormatDateTime(CTime time, int withSeconds);
CString FormatTimeOfDay(CTime time, int withSeconds, int noLeadingZero);
CString FormatTimeOfDay24(const CTimeEx& time, int withSeconds, int withFraction);
// Layout 0..9 (others count as 5) chooses the units shown, largest first: 0 s, 1 min, 2 h,
// 3 d, 4 min s, 5 h min, 6 d h, 7 h min s, 8 d h min, 9 d h min s. The largest unit shown is
// the total count, the others the remainders; pad 1 gives each at least two digits.
CString FormatTimeSpan(CTimeSpan span, int layout, int pad, const char* separator);
// "0" in front until the text has at least two characters.
CString PadToTwoDigits(CString text);
