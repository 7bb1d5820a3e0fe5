// "Now" for the whole system, and the Windows time-record functions built on it.
// Every piece of code asks QxNow…() for the current time, so tests can fix or advance it.
#pragma once

#include <cstdint>

#include "platform/core/wintypes.h"

// ---- the clock ------------------------------------------------------------------------------
// The current time since 1970-01-01 UTC (rounded down), or the fixed test time when one is set.
int64_t QxNow();
int64_t QxNowMilliseconds();
int64_t QxNowMicroseconds();

// Test hooks. A fixed time stays until it is advanced or cleared; all threads see it.
void QxSetFixedNow(int64_t utcSeconds);
void QxSetFixedNowMicroseconds(int64_t utcMicroseconds);
// Moves the fixed time on (or back, for a negative step); with no fixed time set, the real
// current time is fixed first.
void QxAdvanceFixedNow(int64_t microseconds);
void QxClearFixedNow();
bool QxIsNowFixed();

// Fixes the clock for a scope and restores the previous state at its end.
class QxFixedNowScope {
public:
    explicit QxFixedNowScope(int64_t utcSeconds);
    ~QxFixedNowScope();
    QxFixedNowScope(const QxFixedNowScope&) = delete;
    QxFixedNowScope& operator=(const QxFixedNowScope&) = delete;

private:
    bool m_wasFixed;
    int64_t m_previous;
};

// ---- calendar arithmetic (proleptic Gregorian, UTC) -------------------------------------------
// Days since 1970-01-01 of a civil date; month 1..12, day 1..31.
int64_t QxDaysFromCivil(int64_t year, int month, int day);
// The civil date of a day number since 1970-01-01.
void QxCivilFromDays(int64_t days, int64_t* year, int* month, int* day);
// 0 = Sunday.
int QxWeekdayFromDays(int64_t days);
bool QxIsLeapYear(int64_t year);
int QxDaysInMonth(int64_t year, int month);
// Floor division, for times before 1970.
constexpr int64_t QxFloorDiv(int64_t a, int64_t b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// ---- FILETIME: 100-ns ticks since 1601-01-01 UTC ------------------------------------------------
constexpr int64_t kQxFileTimeTicksPerSecond = 10000000;
constexpr int64_t kQxFileTimeEpochOffsetSeconds = 11644473600; // 1601-01-01 to 1970-01-01
uint64_t QxFileTimeToTicks(const FILETIME& ft);
FILETIME QxTicksToFileTime(uint64_t ticks);
// Microseconds since 1970 ↔ FILETIME (ticks below a microsecond are dropped).
FILETIME QxFileTimeFromUnixMicroseconds(int64_t us);
int64_t QxUnixMicrosecondsFromFileTime(const FILETIME& ft);

// ---- the Windows functions -------------------------------------------------------------------
void GetSystemTime(LPSYSTEMTIME st); // UTC
void GetLocalTime(LPSYSTEMTIME st);  // local zone (TZ)
void GetSystemTimeAsFileTime(LPFILETIME ft);
// FALSE with ERROR_INVALID_PARAMETER for a field out of range (year 1601..30827) or a null pointer;
// the day of the week of the input is ignored.
BOOL SystemTimeToFileTime(const SYSTEMTIME* st, LPFILETIME ft);
// FALSE with ERROR_INVALID_PARAMETER for values above 0x7FFFFFFFFFFFFFFF.
BOOL FileTimeToSystemTime(const FILETIME* ft, LPSYSTEMTIME st);
// Uses the local offset in effect at the instant itself (also across daylight-saving changes).
BOOL FileTimeToLocalFileTime(const FILETIME* ft, LPFILETIME local);

// Sets the system clock (UTC). The process must already hold the right to set the clock (it never
// asks for it); otherwise FALSE with ERROR_PRIVILEGE_NOT_HELD. FALSE with ERROR_INVALID_PARAMETER
// for a record out of range.
#ifndef ERROR_PRIVILEGE_NOT_HELD
#define ERROR_PRIVILEGE_NOT_HELD 1314L
#endif
BOOL SetSystemTime(const SYSTEMTIME* st);
// Test hook: the function SetSystemTime hands the record to instead of the system; null restores
// the system's. Answers the previous one.
using QxSystemTimeSetter = BOOL (*)(const SYSTEMTIME* st);
QxSystemTimeSetter QxSetSystemTimeSetterForTesting(QxSystemTimeSetter setter);
