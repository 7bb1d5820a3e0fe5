#include "platform/core/Clock.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <limits>

#include "platform/core/TimeZone.h"

namespace {

// INT64_MIN marks "no fixed time"; a single atomic keeps readers lock-free.
constexpr int64_t kNotFixed = std::numeric_limits<int64_t>::min();
std::atomic<int64_t> g_fixedMicroseconds{kNotFixed};

int64_t RealNowMicroseconds()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

constexpr int64_t kMaxFileTimeTicks = std::numeric_limits<int64_t>::max();

bool IsValidSystemTime(const SYSTEMTIME& st)
{
    return st.wYear >= 1601 && st.wYear <= 30827 && st.wMonth >= 1 && st.wMonth <= 12 && st.wDay >= 1 &&
           st.wDay <= QxDaysInMonth(st.wYear, st.wMonth) && st.wHour <= 23 && st.wMinute <= 59 &&
           st.wSecond <= 59 && st.wMilliseconds <= 999;
}

// Breaks microseconds since 1970 (a wall-clock reading, UTC or local) into a SYSTEMTIME.
void FillSystemTime(int64_t us, SYSTEMTIME* st)
{
    const int64_t secs = QxFloorDiv(us, 1000000);
    const int64_t days = QxFloorDiv(secs, 86400);
    const int64_t secOfDay = secs - days * 86400;
    int64_t year = 0;
    int month = 0, day = 0;
    QxCivilFromDays(days, &year, &month, &day);
    st->wYear = static_cast<WORD>(year);
    st->wMonth = static_cast<WORD>(month);
    st->wDay = static_cast<WORD>(day);
    st->wDayOfWeek = static_cast<WORD>(QxWeekdayFromDays(days));
    st->wHour = static_cast<WORD>(secOfDay / 3600);
    st->wMinute = static_cast<WORD>(secOfDay / 60 % 60);
    st->wSecond = static_cast<WORD>(secOfDay % 60);
    st->wMilliseconds = static_cast<WORD>((us - secs * 1000000) / 1000);
}

} // namespace

// ---- the clock ------------------------------------------------------------------------------

int64_t QxNowMicroseconds()
{
    const int64_t fixed = g_fixedMicroseconds.load(std::memory_order_acquire);
    return fixed != kNotFixed ? fixed : RealNowMicroseconds();
}

int64_t QxNowMilliseconds()
{
    return QxFloorDiv(QxNowMicroseconds(), 1000);
}
int64_t QxNow()
{
    return QxFloorDiv(QxNowMicroseconds(), 1000000);
}

void QxSetFixedNow(int64_t utcSeconds)
{
    QxSetFixedNowMicroseconds(utcSeconds * 1000000);
}

void QxSetFixedNowMicroseconds(int64_t utcMicroseconds)
{
    g_fixedMicroseconds.store(utcMicroseconds, std::memory_order_release);
}

void QxAdvanceFixedNow(int64_t microseconds)
{
    int64_t current = g_fixedMicroseconds.load(std::memory_order_acquire);
    int64_t next = 0;
    do {
        next = (current != kNotFixed ? current : RealNowMicroseconds()) + microseconds;
    } while (!g_fixedMicroseconds.compare_exchange_weak(current, next, std::memory_order_acq_rel));
}

void QxClearFixedNow()
{
    g_fixedMicroseconds.store(kNotFixed, std::memory_order_release);
}
bool QxIsNowFixed()
{
    return g_fixedMicroseconds.load(std::memory_order_acquire) != kNotFixed;
}

QxFixedNowScope::QxFixedNowScope(int64_t utcSeconds)
    : m_wasFixed(QxIsNowFixed()), m_previous(g_fixedMicroseconds.load())
{
    QxSetFixedNow(utcSeconds);
}

QxFixedNowScope::~QxFixedNowScope()
{
    if (m_wasFixed)
        QxSetFixedNowMicroseconds(m_previous);
    else
        QxClearFixedNow();
}

// ---- calendar arithmetic --------------------------------------------------------------------
// Eras of 400 years (146097 days) starting on 1 March, so the leap day is the last of a year.

int64_t QxDaysFromCivil(int64_t year, int month, int day)
{
    year -= month <= 2;
    const int64_t era = QxFloorDiv(year, 400);
    const int64_t yoe = year - era * 400;                                         // 0..399
    const int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1; // 0..365
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;                    // 0..146096
    return era * 146097 + doe - 719468;
}

void QxCivilFromDays(int64_t days, int64_t* year, int* month, int* day)
{
    days += 719468;
    const int64_t era = QxFloorDiv(days, 146097);
    const int64_t doe = days - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    *year = yoe + era * 400 + (m <= 2);
    *month = m;
    *day = d;
}

int QxWeekdayFromDays(int64_t days)
{
    return static_cast<int>(days - QxFloorDiv(days + 4, 7) * 7 + 4);
}

bool QxIsLeapYear(int64_t year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int QxDaysInMonth(int64_t year, int month)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return month == 2 && QxIsLeapYear(year) ? 29 : kDays[month - 1];
}

// ---- FILETIME --------------------------------------------------------------------------------

uint64_t QxFileTimeToTicks(const FILETIME& ft)
{
    return (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

FILETIME QxTicksToFileTime(uint64_t ticks)
{
    return FILETIME{static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(ticks >> 32)};
}

FILETIME QxFileTimeFromUnixMicroseconds(int64_t us)
{
    const int64_t ticks = (us + kQxFileTimeEpochOffsetSeconds * 1000000) * 10;
    return QxTicksToFileTime(static_cast<uint64_t>(ticks < 0 ? 0 : ticks));
}

int64_t QxUnixMicrosecondsFromFileTime(const FILETIME& ft)
{
    return static_cast<int64_t>(QxFileTimeToTicks(ft) / 10) - kQxFileTimeEpochOffsetSeconds * 1000000;
}

// ---- the Windows functions -------------------------------------------------------------------

void GetSystemTime(LPSYSTEMTIME st)
{
    if (st) FillSystemTime(QxNowMicroseconds(), st);
}

void GetLocalTime(LPSYSTEMTIME st)
{
    if (!st) return;
    const int64_t us = QxNowMicroseconds();
    FillSystemTime(us + int64_t{GetLocalOffsetSeconds(QxFloorDiv(us, 1000000))} * 1000000, st);
}

void GetSystemTimeAsFileTime(LPFILETIME ft)
{
    if (ft) *ft = QxFileTimeFromUnixMicroseconds(QxNowMicroseconds());
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* st, LPFILETIME ft)
{
    if (!st || !ft || !IsValidSystemTime(*st)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const int64_t days = QxDaysFromCivil(st->wYear, st->wMonth, st->wDay);
    const int64_t secs = days * 86400 + st->wHour * 3600 + st->wMinute * 60 + st->wSecond;
    const int64_t ticks = (secs + kQxFileTimeEpochOffsetSeconds) * kQxFileTimeTicksPerSecond +
                          int64_t{st->wMilliseconds} * 10000;
    *ft = QxTicksToFileTime(static_cast<uint64_t>(ticks));
    return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* ft, LPSYSTEMTIME st)
{
    if (!ft || !st || QxFileTimeToTicks(*ft) > static_cast<uint64_t>(kMaxFileTimeTicks)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    FillSystemTime(QxUnixMicrosecondsFromFileTime(*ft), st);
    return TRUE;
}

BOOL FileTimeToLocalFileTime(const FILETIME* ft, LPFILETIME local)
{
    if (!ft || !local || QxFileTimeToTicks(*ft) > static_cast<uint64_t>(kMaxFileTimeTicks)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const int64_t ticks = static_cast<int64_t>(QxFileTimeToTicks(*ft));
    const int64_t utcSeconds = ticks / kQxFileTimeTicksPerSecond - kQxFileTimeEpochOffsetSeconds;
    const int64_t shifted = ticks + int64_t{GetLocalOffsetSeconds(utcSeconds)} * kQxFileTimeTicksPerSecond;
    if (shifted < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *local = QxTicksToFileTime(static_cast<uint64_t>(shifted));
    return TRUE;
}

namespace {

constexpr int kSetClockCapability = 25; // CAP_SYS_TIME

bool MayProcessSetClock()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (syscall(SYS_capget, &header, data) != 0) return false;
    return (data[kSetClockCapability / 32].effective & (1u << (kSetClockCapability % 32))) != 0;
}

BOOL SetClockOfSystem(const SYSTEMTIME* st)
{
    FILETIME ft{};
    if (!SystemTimeToFileTime(st, &ft)) return FALSE;
    if (!MayProcessSetClock()) {
        SetLastError(ERROR_PRIVILEGE_NOT_HELD);
        return FALSE;
    }
    const int64_t us = QxUnixMicrosecondsFromFileTime(ft);
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(QxFloorDiv(us, 1'000'000));
    ts.tv_nsec = static_cast<long>((us - int64_t{ts.tv_sec} * 1'000'000) * 1000);
    if (clock_settime(CLOCK_REALTIME, &ts) != 0) {
        SetLastError(ERROR_PRIVILEGE_NOT_HELD);
        return FALSE;
    }
    return TRUE;
}

std::atomic<QxSystemTimeSetter> g_systemTimeSetter{nullptr};

} // namespace

BOOL SetSystemTime(const SYSTEMTIME* st)
{
    if (!st) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (const QxSystemTimeSetter setter = g_systemTimeSetter.load()) return setter(st);
    return SetClockOfSystem(st);
}

QxSystemTimeSetter QxSetSystemTimeSetterForTesting(QxSystemTimeSetter setter)
{
    return g_systemTimeSetter.exchange(setter);
}
