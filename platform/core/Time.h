// CTime and CTimeSpan: seconds since 1970 UTC and spans of seconds, both signed 64-bit, with the
// operations of the Windows form. Breakdowns and field constructors use the local zone (TZ).
#pragma once

#include <compare>
#include <cstdint>
#include <ctime>
#include <string>

#include "platform/core/String.h"
#include "platform/core/wintypes.h"

using __time64_t = int64_t;

class CArchive;

class CTimeSpan {
public:
    constexpr CTimeSpan() noexcept = default;
    constexpr CTimeSpan(__time64_t seconds) noexcept : m_span(seconds) {}
    constexpr CTimeSpan(LONG days, int hours, int minutes, int seconds) noexcept
        : m_span(seconds + 60 * (minutes + 60 * (hours + int64_t{24} * days)))
    {}

    // Each part keeps the sign of the span; the total counts are truncated toward zero.
    LONGLONG GetDays() const noexcept { return m_span / 86400; }
    LONGLONG GetTotalHours() const noexcept { return m_span / 3600; }
    LONG GetHours() const noexcept { return static_cast<LONG>(GetTotalHours() - GetDays() * 24); }
    LONGLONG GetTotalMinutes() const noexcept { return m_span / 60; }
    LONG GetMinutes() const noexcept { return static_cast<LONG>(GetTotalMinutes() - GetTotalHours() * 60); }
    LONGLONG GetTotalSeconds() const noexcept { return m_span; }
    LONG GetSeconds() const noexcept { return static_cast<LONG>(m_span - GetTotalMinutes() * 60); }
    __time64_t GetTimeSpan() const noexcept { return m_span; }

    CTimeSpan operator+(CTimeSpan o) const noexcept { return m_span + o.m_span; }
    CTimeSpan operator-(CTimeSpan o) const noexcept { return m_span - o.m_span; }
    CTimeSpan& operator+=(CTimeSpan o) noexcept { return m_span += o.m_span, *this; }
    CTimeSpan& operator-=(CTimeSpan o) noexcept { return m_span -= o.m_span, *this; }
    auto operator<=>(const CTimeSpan&) const noexcept = default;
    bool operator==(const CTimeSpan&) const noexcept = default;

    // %D whole days, %H hours 00-23, %M minutes 00-59, %S seconds 00-59, %% a percent sign.
    CString Format(const char* format) const;

private:
    __time64_t m_span = 0;
};

class CTime {
public:
    constexpr CTime() noexcept = default;
    constexpr CTime(__time64_t time) noexcept : m_time(time) {}
    // Local fields; nDST -1 lets the zone decide, 0 asks for standard time, 1 for daylight time.
    // Raises CInvalidArgException for fields out of range (year 1900.., month 1-12, day 1-31,
    // hour 0-23, minute and second 0-59) or a result outside 1970-01-01 to 3000-12-31 UTC.
    // A day beyond its month runs on into the next (31 April is 1 May).
    CTime(int year, int month, int day, int hour, int minute, int second, int nDST = -1);
    // Local fields; a year before 1900 gives time 0.
    CTime(const SYSTEMTIME& st, int nDST = -1);
    // The exact instant; a time whose local year is before 1900 gives time 0, a value above
    // 0x7FFFFFFFFFFFFFFF or beyond the range above raises CInvalidArgException.
    CTime(const FILETIME& ft, int nDST = -1);

    static CTime GetCurrentTime() noexcept;

    __time64_t GetTime() const noexcept { return m_time; }
    // Breakdowns into the caller's tm; without one a per-thread buffer is used. Null on failure.
    struct tm* GetLocalTm(struct tm* ptm = nullptr) const;
    struct tm* GetGmtTm(struct tm* ptm = nullptr) const;
    bool GetAsSystemTime(SYSTEMTIME& st) const;

    // Local fields.
    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    int GetDayOfWeek() const; // 1 = Sunday

    // strftime codes with the Windows run time's meaning in the C locale: %c is
    // "MM/DD/YY HH:MM:SS", %x "MM/DD/YY", %X "HH:MM:SS"; %#c and %#x are the long forms; a '#'
    // before a numeric code drops its leading zeros. Unknown codes are copied as they stand.
    CString Format(const char* format) const;
    CString FormatGmt(const char* format) const;

    CTime& operator=(__time64_t time) noexcept { return m_time = time, *this; }
    CTime& operator+=(CTimeSpan span) noexcept { return m_time += span.GetTimeSpan(), *this; }
    CTime& operator-=(CTimeSpan span) noexcept { return m_time -= span.GetTimeSpan(), *this; }
    CTime operator+(CTimeSpan span) const noexcept { return m_time + span.GetTimeSpan(); }
    CTime operator-(CTimeSpan span) const noexcept { return m_time - span.GetTimeSpan(); }
    CTimeSpan operator-(CTime other) const noexcept { return m_time - other.m_time; }
    auto operator<=>(const CTime&) const noexcept = default;
    bool operator==(const CTime&) const noexcept = default;

private:
    __time64_t m_time = 0;
};

static_assert(sizeof(CTime) == 8 && sizeof(CTimeSpan) == 8, "stored and arrayed as 8-byte values");

// Archived as signed 64-bit seconds, little-endian.
CArchive& operator<<(CArchive& ar, const CTime& time);
CArchive& operator>>(CArchive& ar, CTime& time);
CArchive& operator<<(CArchive& ar, const CTimeSpan& span);
CArchive& operator>>(CArchive& ar, CTimeSpan& span);

// Local calendar fields to seconds since 1970 UTC, honouring TZ: the one conversion every reader of
// local dates uses. Fields out of their usual ranges run on as the C run time's normalisation
// does (a day beyond its month into the next); nDST -1 lets the zone decide, 0 asks for standard
// time, 1 for daylight time. False when the run time cannot represent the fields; any range the
// caller allows (CTime's 1970 to 3000) is the caller's own check.
bool QxLocalFieldsToTime(struct tm fields, int nDST, __time64_t* result);

// The formatter behind CTime::Format, for a broken-down time with its UTC offset and zone name.
std::string QxFormatTm(const char* format, const struct tm& tm, long utcOffset, const char* zoneName);
