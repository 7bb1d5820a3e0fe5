// A feedback controller that keeps one thread, or the whole process, near a target share of the
// processor: it tells its worker how long to sleep and how much work to do between sleeps.
#pragma once

#include "interfaces/TRange.h"
#include "platform/core/wintypes.h"

// One reading of the clocks: the wall clock and the thread's or process's times, all in
// 100-nanosecond units, and the calendar time the wall clock was read from.
struct TCpuTimeSample {
    FILETIME wall{};
    FILETIME creation{};
    FILETIME exit{};
    FILETIME kernel{};
    FILETIME user{};
    SYSTEMTIME systemTime{};

    TCpuTimeSample operator-(const TCpuTimeSample& other) const;
};

ULONGLONG FileTimeTicks(const FILETIME& ft);
FILETIME FileTimeFromTicks(ULONGLONG ticks);

class CCpuUsageLimiter {
public:
    static constexpr int kThreadMode = 1;
    static constexpr int kProcessMode = 0;

    CCpuUsageLimiter();
    virtual ~CCpuUsageLimiter() = default;

    // Begins measuring `handle` (a thread in thread mode, else the process) against `share`.
    BOOL Start(HANDLE handle, double share, int mode);
    void SetTargetUsage(double share);
    void SetSleepTime(double ms);
    // The sleep to take now, in milliseconds.
    int MeasureAndGetSleep(BOOL perProcessor, BOOL* changed = nullptr);
    // The sleep to take now, and `*workCount` adjusted: the units of work to do before it.
    int ThrottleStep(int* workCount, BOOL perProcessor, BOOL* changed = nullptr);
    // Whole seconds of processor time since the last full update, less the mark; moveMark makes
    // that time the new mark.
    LONGLONG GetCpuTimeSince(BOOL perProcessor, BOOL moveMark);

    // ---- the regulator form: a throttle value kept within a range and a caller's interval --------
    // The throttle value's range; a negative lower end becomes 0, reversed ends are swapped.
    void SetLimits(double lower, double upper);
    // The range the caller's interval is kept in (1 to 150 after construction), ordered the same way.
    void SetIntervalRange(int lower, int upper);
    // Sets the throttle value, clamped to its range; the limiter is no longer settled.
    void SetCurrentValue(int value);
    // One regulation step while the limiter runs below a full processor: measures the share of one
    // processor, sets both bands, moves the throttle value toward the target and steps `*interval`
    // (ThrottleStep). Answers the throttle value as a whole number; nothing moves otherwise. The
    // mode names what the caller regulates; the measurement is the one Start was given.
    int Regulate(int* interval, int mode, BOOL* changed = nullptr);
    // Whole seconds of processor time (user plus kernel) used by the watched thread or process
    // since Start; 0 when the limiter has not started or the times cannot be read.
    LONGLONG GetUsedTime();
    TRange<double> GetLimits() const { return m_sleepRange; }
    TRange<int> GetIntervalRange() const { return m_workCountRange; }

    BOOL IsStarted() const { return m_started; }
    BOOL IsSettled() const { return m_settled; }
    BOOL InNarrowBand() const { return m_inNarrowBand; }
    BOOL InWideBand() const { return m_inWideBand; }
    double GetSleepTime() const { return m_sleepTime; }
    double GetTargetUsage() const { return m_targetShare; }
    double GetMeasuredUsage() const { return m_measuredShare; }
    double GetGain() const { return m_gain; }
    TRange<double> GetNarrowBand() const { return m_narrowBand; }
    TRange<double> GetWideBand() const { return m_wideBand; }
    int GetProcessorCount() const { return m_processorCount; }

protected:
    // Reads the clocks of the measured thread or process; replaceable to feed known readings.
    virtual BOOL TakeSample(TCpuTimeSample& sample);

private:
    void AdjustSleepTime();
    double CpuTicks(const TCpuTimeSample& d, BOOL perProcessor) const;

    int m_processorCount;
    BOOL m_started = FALSE;
    int m_mode = kThreadMode;
    BOOL m_settled = FALSE;
    BOOL m_inNarrowBand = FALSE;
    BOOL m_inWideBand = FALSE;
    double m_sleepTime = 0.0;
    double m_stepFactor = 0.5;
    double m_tolerance = 0.01;
    double m_targetShare = 1.0;
    double m_measuredShare = 0.0;
    double m_previousShare = 0.0;
    double m_gain = 1.0;
    TRange<double> m_narrowBand{0.99, 1.0};
    TRange<double> m_wideBand{0.875, 1.0};
    TRange<int> m_workCountRange{1, 150};
    TRange<double> m_sleepRange{0.0, 200.0};
    HANDLE m_handle = nullptr;
    TCpuTimeSample m_current{};
    TCpuTimeSample m_startSample{};
    TCpuTimeSample m_lastUpdate{};
    TCpuTimeSample m_lastDifference{};
    LONGLONG m_cpuMark = 0;
};
