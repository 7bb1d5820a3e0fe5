/*
 * Measures processor time against wall time and turns the error into a sleep time and a work
 * count. Start records the baseline samples; each later MeasureAndGetSleep compares a new sample
 * with the last full update, sets the two bands' flags and the gain, and lets AdjustSleepTime move
 * the sleep. ThrottleStep and Regulate build on that call and reuse its flags, gain and measured
 * share to step the caller's work count. The members are shared without a lock.
 */
#include "foundation/system/CpuLimiter.h"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

#include "platform/core/Thread.h"

namespace {

constexpr double kTicksPerSecond = 1e7; // FILETIME units
// The distance from 1601, where FILETIME starts, to 1970, in 100-nanosecond ticks; added to Unix
// time it gives a FILETIME.
constexpr ULONGLONG kFileTimeUnixEpoch = 116444736000000000ull;
constexpr double kWideHalfWidth = 0.125;
constexpr double kMinShare = 0.01;
constexpr double kMaxShare = 1.0;
constexpr double kMinGain = 2.0;
constexpr double kMaxGain = 10.0;
constexpr double kUnsettleMove = 0.1;

ULONGLONG Diff(const FILETIME& a, const FILETIME& b)
{
    const ULONGLONG x = FileTimeTicks(a), y = FileTimeTicks(b);
    // The ticks are unsigned, so a backward step would wrap to a huge value. CLOCK_REALTIME can be
    // set back; the difference is then 0 and MeasureAndGetSleep keeps its sleep.
    return x >= y ? x - y : 0;
}

TRange<double> Band(double share, double halfWidth)
{
    // Cut to 0..1; the range keeps its ends ordered.
    return TRange<double>(std::clamp(share - halfWidth, 0.0, 1.0), std::clamp(share + halfWidth, 0.0, 1.0));
}

} // namespace

ULONGLONG FileTimeTicks(const FILETIME& ft)
{
    return (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

FILETIME FileTimeFromTicks(ULONGLONG ticks)
{
    return {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

TCpuTimeSample TCpuTimeSample::operator-(const TCpuTimeSample& o) const
{
    // Starts as a copy so that systemTime stays that of the left operand; only the five FILETIME
    // fields become differences.
    TCpuTimeSample d = *this;
    d.wall = FileTimeFromTicks(Diff(wall, o.wall));
    d.creation = FileTimeFromTicks(Diff(creation, o.creation));
    d.exit = FileTimeFromTicks(Diff(exit, o.exit));
    d.kernel = FileTimeFromTicks(Diff(kernel, o.kernel));
    d.user = FileTimeFromTicks(Diff(user, o.user));
    return d;
}

CCpuUsageLimiter::CCpuUsageLimiter()
    : m_processorCount(static_cast<int>(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN))))
{}

BOOL CCpuUsageLimiter::TakeSample(TCpuTimeSample& s)
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const ULONGLONG ticks = static_cast<ULONGLONG>(now.tv_sec) * 10000000ull +
                            static_cast<ULONGLONG>(now.tv_nsec) / 100u + kFileTimeUnixEpoch;
    s.wall = FileTimeFromTicks(ticks);
    tm utc{};
    const time_t secs = now.tv_sec;
    gmtime_r(&secs, &utc);
    s.systemTime = {static_cast<WORD>(utc.tm_year + 1900), static_cast<WORD>(utc.tm_mon + 1),
                    static_cast<WORD>(utc.tm_wday),        static_cast<WORD>(utc.tm_mday),
                    static_cast<WORD>(utc.tm_hour),        static_cast<WORD>(utc.tm_min),
                    static_cast<WORD>(utc.tm_sec),         static_cast<WORD>(now.tv_nsec / 1000000)};
    // Thread mode reads m_handle, while the other mode reads the calling process and ignores the
    // handle.
    if (m_mode == kThreadMode) return GetThreadTimes(m_handle, &s.creation, &s.exit, &s.kernel, &s.user);
    return GetProcessTimes(GetCurrentProcess(), &s.creation, &s.exit, &s.kernel, &s.user);
}

void CCpuUsageLimiter::SetTargetUsage(double share)
{
    // NaN passes through std::clamp unchanged, so it is replaced first; it then means a full
    // share, which turns throttling off.
    if (std::isnan(share)) share = kMaxShare;
    m_targetShare = std::clamp(share, kMinShare, kMaxShare);
    // For a share of 0.5 the narrow band is 0.49 to 0.51 and the wide band 0.375 to 0.625.
    m_narrowBand = Band(m_targetShare, m_tolerance);
    m_wideBand = Band(m_targetShare, kWideHalfWidth);
}

BOOL CCpuUsageLimiter::Start(HANDLE handle, double share, int mode)
{
    SetTargetUsage(share);
    // TakeSample reads the handle and mode, so both are set before the first sample. The baselines
    // are taken on the first successful start only; a later call replaces just the target, handle
    // and mode.
    m_handle = handle;
    m_mode = mode;
    if (!m_started) {
        TCpuTimeSample s;
        m_started = TakeSample(s) ? TRUE : FALSE;
        if (m_started) {
            m_current = s;
            m_lastUpdate = s;
            m_startSample = s;
        }
    }
    return m_started;
}

void CCpuUsageLimiter::SetSleepTime(double ms)
{
    m_settled = FALSE;
    m_sleepTime = std::clamp(ms, m_sleepRange.m_Min, m_sleepRange.m_Max);
}

double CCpuUsageLimiter::CpuTicks(const TCpuTimeSample& d, BOOL perProcessor) const
{
    const double cpu = static_cast<double>(FileTimeTicks(d.kernel) + FileTimeTicks(d.user));
    // Only the exact value 1 divides by the processor count: 2 s of processor time on 4 processors
    // then counts as 0.5 s.
    return perProcessor == 1 ? cpu / m_processorCount : cpu;
}

void CCpuUsageLimiter::AdjustSleepTime()
{
    // Inside the narrow band the sleep is left as it is, and the settled flag lets later
    // measurements in the wide band keep a gain of 1.
    if (m_inNarrowBand) {
        m_settled = TRUE;
        return;
    }
    // With the factor of 0.5, a gain of 1 moves the sleep by 0.5 ms and the largest gain, 10, by 5
    // ms.
    const double step = m_gain * m_stepFactor;
    if (m_measuredShare > m_targetShare)
        m_sleepTime += step;
    else
        m_sleepTime -= step;
    m_sleepTime = std::clamp(m_sleepTime, m_sleepRange.m_Min, m_sleepRange.m_Max);
}

int CCpuUsageLimiter::MeasureAndGetSleep(BOOL perProcessor, BOOL* changed)
{
    if (changed) *changed = FALSE;
    if (m_targetShare == kMaxShare || !m_started) return 0;
    TCpuTimeSample s;
    if (!TakeSample(s)) return static_cast<int>(m_sleepTime);
    m_current = s;
    // The window runs from the last full update, not from the last call, so it grows until enough
    // processor time has been gathered.
    const TCpuTimeSample d = s - m_lastUpdate;
    const double cpu = CpuTicks(d, perProcessor);
    const double wall = static_cast<double>(FileTimeTicks(d.wall));
    // No wall time has passed (a clock read twice in one tick): nothing to measure yet.
    if (wall <= 0.0) return static_cast<int>(m_sleepTime);
    m_measuredShare = (cpu / kTicksPerSecond) / (wall / kTicksPerSecond);
    m_inNarrowBand = m_narrowBand.Contains(m_measuredShare);
    m_inWideBand = m_wideBand.Contains(m_measuredShare);

    // Near the target, and either settled or with no earlier share to compare, the smallest step
    // is used; a jump of 0.1 or more ends the settled state.
    if (m_inWideBand && (m_settled || m_previousShare == 0.0)) {
        m_gain = 1.0;
        if (std::fabs(m_measuredShare - m_previousShare) >= kUnsettleMove) m_settled = FALSE;
    } else {
        m_settled = FALSE;
        const double moved = m_measuredShare - m_previousShare;
        // The gain is the square of the remaining error over the last movement. Target 0.5,
        // previous 0.9, measured 0.8: (-0.3 / -0.1) squared is 9, a step of 4.5 ms. No movement
        // would divide by zero, so it takes the largest gain.
        m_gain = moved == 0.0 ? kMaxGain
                              : std::clamp(std::pow((m_targetShare - m_measuredShare) / moved, 2.0), kMinGain,
                                           kMaxGain);
    }

    // A full update needs one second of counted processor time. Only here do the baseline and the
    // previous share move on, and only here can `changed` become TRUE.
    if (cpu >= kTicksPerSecond) {
        m_lastUpdate = s;
        m_lastDifference = d;
        const double before = m_sleepTime;
        AdjustSleepTime();
        m_previousShare = m_measuredShare;
        if (changed) *changed = m_sleepTime != before ? TRUE : FALSE;
        return static_cast<int>(m_sleepTime + 0.5);
    }
    // A short window corrects the sleep only when the share is far off; its baseline stays, so the
    // same time is counted again in the next call.
    if (!m_inWideBand) AdjustSleepTime();
    return static_cast<int>(m_sleepTime);
}

int CCpuUsageLimiter::ThrottleStep(int* workCount, BOOL perProcessor, BOOL* changed)
{
    BOOL localChanged = FALSE;
    BOOL* pChanged = changed ? changed : &localChanged;
    const int ms = MeasureAndGetSleep(perProcessor, pChanged);
    if (!workCount) return ms;
    // The work count rests while the share is on target, or when the sleep has just moved within
    // the wide band, so that near the target only one of the two changes per step.
    if (m_inWideBand && (m_inNarrowBand || *pChanged)) return ms;
    // A gain of 9 outside the wide band changes the count by 9, for example from 20 to 11 when too
    // much is used; inside the band it changes by 1.
    const int step = m_inWideBand ? 1 : std::max(2, static_cast<int>(m_gain));
    if (m_measuredShare > m_targetShare) {
        if (*workCount > 0) *workCount -= step;
    } else if (m_measuredShare < m_targetShare) {
        *workCount += step;
    }
    *workCount = std::clamp(*workCount, m_workCountRange.m_Min, m_workCountRange.m_Max);
    return ms;
}

LONGLONG CCpuUsageLimiter::GetCpuTimeSince(BOOL perProcessor, BOOL moveMark)
{
    TCpuTimeSample s;
    if (!TakeSample(s)) return 0;
    const auto cpu = static_cast<LONGLONG>(CpuTicks(s - m_lastUpdate, perProcessor));
    // Integer division drops the fraction, so 1.9 s gives 1.
    const LONGLONG seconds = (cpu - m_cpuMark) / static_cast<LONGLONG>(kTicksPerSecond);
    if (moveMark == 1) m_cpuMark = cpu;
    return seconds;
}

void CCpuUsageLimiter::SetLimits(double lower, double upper)
{
    if (lower < 0.0) lower = 0.0;
    m_sleepRange.SetRange(lower, upper);
    // A sleep time outside the new range is pulled in at once instead of at the next adjustment.
    m_sleepTime = std::clamp(m_sleepTime, m_sleepRange.m_Min, m_sleepRange.m_Max);
}

void CCpuUsageLimiter::SetIntervalRange(int lower, int upper)
{
    m_workCountRange.SetRange(lower, upper);
}

void CCpuUsageLimiter::SetCurrentValue(int value)
{
    SetSleepTime(static_cast<double>(value));
}

int CCpuUsageLimiter::Regulate(int* interval, int /*mode*/, BOOL* changed)
{
    if (changed) *changed = FALSE;
    // Answers the stored value here, where MeasureAndGetSleep would answer 0 for the same state.
    if (!m_started || m_targetShare >= kMaxShare) return static_cast<int>(m_sleepTime);
    // FALSE leaves the time undivided by processors, so a process with two fully busy threads
    // measures about 2.0.
    return ThrottleStep(interval, FALSE, changed);
}

LONGLONG CCpuUsageLimiter::GetUsedTime()
{
    TCpuTimeSample s;
    if (!m_started || !TakeSample(s)) return 0;
    // Full updates never move m_startSample, so the sum covers the whole run. Kernel and user are
    // added before dividing: 0.6 s and 0.6 s give 1, not 0.
    const TCpuTimeSample d = s - m_startSample;
    return static_cast<LONGLONG>((FileTimeTicks(d.kernel) + FileTimeTicks(d.user)) / 10000000ull);
}
