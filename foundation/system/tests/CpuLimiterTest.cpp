#include "foundation/system/CpuLimiter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>

#include "platform/core/Thread.h"

namespace {

constexpr ULONGLONG kSecond = 10000000ull;

// Feeds readings in whole steps: each one advances the wall clock and the processor time.
class ScriptedLimiter : public CCpuUsageLimiter {
public:
    // Queues a reading `wallSeconds` later with `cpuSeconds` more processor time.
    void Then(double wallSeconds, double cpuSeconds)
    {
        m_wall += static_cast<ULONGLONG>(wallSeconds * kSecond);
        m_cpu += static_cast<ULONGLONG>(cpuSeconds * kSecond);
        m_script.push_back({m_wall, m_cpu, true});
    }
    void ThenFail() { m_script.push_back({0, 0, false}); }
    bool ScriptDone() const { return m_script.empty(); }

protected:
    BOOL TakeSample(TCpuTimeSample& s) override
    {
        if (m_script.empty()) return FALSE;
        const Step step = m_script.front();
        m_script.pop_front();
        if (!step.ok) return FALSE;
        s = {};
        s.wall = FileTimeFromTicks(step.wall);
        s.user = FileTimeFromTicks(step.cpu);
        return TRUE;
    }

private:
    struct Step {
        ULONGLONG wall, cpu;
        bool ok;
    };
    std::deque<Step> m_script;
    ULONGLONG m_wall = 1000 * kSecond;
    ULONGLONG m_cpu = 0;
};

ScriptedLimiter* Started(ScriptedLimiter& l, double share)
{
    l.Then(0, 0);
    EXPECT_TRUE(l.Start(nullptr, share, CCpuUsageLimiter::kThreadMode));
    return &l;
}

} // namespace

TEST(CCpuUsageLimiter, TargetIsClampedAndBandsFollowIt)
{
    struct Case {
        double share, target, narrowLo, narrowHi, wideLo, wideHi;
    } cases[] = {
        {1.5, 1.0, 0.99, 1.0, 0.875, 1.0},
        {0.001, 0.01, 0.0, 0.02, 0.0, 0.135},
        {0.5, 0.5, 0.49, 0.51, 0.375, 0.625},
        {0.05, 0.05, 0.04, 0.06, 0.0, 0.175},
        {std::numeric_limits<double>::quiet_NaN(), 1.0, 0.99, 1.0, 0.875, 1.0},
    };
    for (const Case& c : cases) {
        CCpuUsageLimiter l;
        l.SetTargetUsage(c.share);
        EXPECT_DOUBLE_EQ(l.GetTargetUsage(), c.target) << c.share;
        EXPECT_NEAR(l.GetNarrowBand().m_Min, c.narrowLo, 1e-12) << c.share;
        EXPECT_NEAR(l.GetNarrowBand().m_Max, c.narrowHi, 1e-12) << c.share;
        EXPECT_NEAR(l.GetWideBand().m_Min, c.wideLo, 1e-12) << c.share;
        EXPECT_NEAR(l.GetWideBand().m_Max, c.wideHi, 1e-12) << c.share;
    }
}

TEST(CCpuUsageLimiter, FullShareNeverThrottles)
{
    ScriptedLimiter l;
    Started(l, 1.5);
    l.Then(1, 1);
    int count = 10;
    EXPECT_EQ(l.ThrottleStep(&count, FALSE), 0);
    EXPECT_FALSE(l.ScriptDone()); // it did not even read the clocks
}

TEST(CCpuUsageLimiter, SleepGrowsByGainTimesHalfAMillisecondPerFullUpdate)
{
    ScriptedLimiter l;
    Started(l, 0.5);
    l.Then(2, 1.3); // 0.65 from nothing before: the gain is held at its floor of 2
    BOOL changed = FALSE;
    EXPECT_EQ(l.MeasureAndGetSleep(FALSE, &changed), 1);
    EXPECT_TRUE(changed);
    EXPECT_NEAR(l.GetMeasuredUsage(), 0.65, 1e-9);
    EXPECT_DOUBLE_EQ(l.GetGain(), 2.0);
    l.Then(2, 1.6); // 0.8 after 0.65: gain ((0.5 - 0.8) / 0.15)^2 = 4
    EXPECT_EQ(l.MeasureAndGetSleep(FALSE, &changed), 3);
    EXPECT_NEAR(l.GetGain(), 4.0, 1e-9);
    EXPECT_DOUBLE_EQ(l.GetSleepTime(), 3.0);
}

TEST(CCpuUsageLimiter, BelowTargetShrinksTheSleepAndInsideTheNarrowBandSettles)
{
    ScriptedLimiter l;
    Started(l, 0.5);
    l.SetSleepTime(10);
    l.Then(4, 1.2); // 0.3: below, outside the wide band
    EXPECT_EQ(l.MeasureAndGetSleep(FALSE), 9);
    l.Then(4, 2.0); // 0.5: inside the narrow band
    EXPECT_EQ(l.MeasureAndGetSleep(FALSE), 9);
    EXPECT_TRUE(l.IsSettled());
    EXPECT_TRUE(l.InNarrowBand());
}

TEST(CCpuUsageLimiter, SleepStaysWithinZeroAndTwoHundred)
{
    struct Case {
        double set, expect;
    } cases[] = {{-5, 0}, {500, 200}, {120.5, 120.5}};
    for (const Case& c : cases) {
        CCpuUsageLimiter l;
        l.SetSleepTime(c.set);
        EXPECT_DOUBLE_EQ(l.GetSleepTime(), c.expect);
    }
    ScriptedLimiter high;
    Started(high, 0.1);
    high.SetSleepTime(199.5);
    high.Then(1, 1); // 1.0 against 0.1: far above
    EXPECT_EQ(high.MeasureAndGetSleep(FALSE), 200);

    ScriptedLimiter low;
    Started(low, 0.9);
    low.SetSleepTime(0.5);
    low.Then(20, 2); // 0.1 against 0.9: far below
    EXPECT_EQ(low.MeasureAndGetSleep(FALSE), 0);
}

TEST(CCpuUsageLimiter, BeforeOneProcessorSecondOnlyAWideMissMovesTheSleep)
{
    ScriptedLimiter l;
    Started(l, 0.5);
    l.SetSleepTime(4);
    l.Then(1, 0.55); // inside the wide band, no full update yet
    EXPECT_EQ(l.MeasureAndGetSleep(FALSE), 4);
    l.Then(0, 0.35);                           // 0.9 so far: outside the wide band
    EXPECT_EQ(l.MeasureAndGetSleep(FALSE), 5); // one step of the gain's floor 2 x 0.5 ms
}

TEST(CCpuUsageLimiter, PerProcessorShareDividesByTheProcessorCount)
{
    ScriptedLimiter l;
    Started(l, 0.5);
    const int n = l.GetProcessorCount();
    l.Then(4, 2.0 * n);
    l.MeasureAndGetSleep(TRUE);
    EXPECT_NEAR(l.GetMeasuredUsage(), 0.5, 1e-9);
}

TEST(CCpuUsageLimiter, FailedSamples)
{
    ScriptedLimiter never;
    never.ThenFail();
    EXPECT_FALSE(never.Start(nullptr, 0.5, CCpuUsageLimiter::kThreadMode));
    never.Then(1, 1);
    EXPECT_EQ(never.MeasureAndGetSleep(FALSE), 0);

    ScriptedLimiter later;
    Started(later, 0.5);
    later.SetSleepTime(7.9);
    later.ThenFail();
    EXPECT_EQ(later.MeasureAndGetSleep(FALSE), 7);
    later.ThenFail();
    EXPECT_EQ(later.GetCpuTimeSince(FALSE, FALSE), 0);
}

TEST(CCpuUsageLimiter, WorkCountFollowsTheShare)
{
    struct Case {
        double wall, cpu;
        int before, after;
    } cases[] = {
        {4, 3.2, 10, 8},    // 0.8 from nothing: gain at its floor of 2, two units less
        {4, 0.4, 10, 20},   // 0.1: gain 16 cut to 10, ten units more
        {4, 0.4, 145, 150}, // never above 150
        {4, 3.2, 1, 1},     // never below 1
        {4, 2.0, 10, 10},   // on target: inside the narrow band, unchanged
    };
    for (const Case& c : cases) {
        ScriptedLimiter l;
        Started(l, 0.5);
        l.Then(c.wall, c.cpu);
        int count = c.before;
        l.ThrottleStep(&count, FALSE);
        EXPECT_EQ(count, c.after) << c.cpu / c.wall << " from " << c.before;
    }
}

TEST(CCpuUsageLimiter, CpuTimeSinceTheLastUpdateAndItsMark)
{
    ScriptedLimiter l;
    Started(l, 0.5);
    l.Then(10, 3.5);
    EXPECT_EQ(l.GetCpuTimeSince(FALSE, TRUE), 3);
    l.Then(10, 2.0);
    EXPECT_EQ(l.GetCpuTimeSince(FALSE, FALSE), 2); // 5.5 s less the mark at 3.5 s
}

TEST(CCpuUsageLimiter, MeasuresARealThread)
{
    CCpuUsageLimiter l;
    ASSERT_TRUE(l.Start(GetCurrentThread(), 0.5, CCpuUsageLimiter::kThreadMode));
    EXPECT_GE(l.MeasureAndGetSleep(FALSE), 0);
}

TEST(CCpuUsageLimiter, LimitsAndCurrentValueKeepTheThrottleInRange)
{
    CCpuUsageLimiter l;
    l.SetLimits(-5.0, 40.0);
    EXPECT_EQ(l.GetLimits().m_Min, 0.0);
    EXPECT_EQ(l.GetLimits().m_Max, 40.0);
    l.SetLimits(250.0, 1.0); // reversed ends are swapped
    EXPECT_EQ(l.GetLimits().m_Min, 1.0);
    EXPECT_EQ(l.GetLimits().m_Max, 250.0);
    for (const auto& [value, kept] : {std::pair{0, 1.0}, {17, 17.0}, {900, 250.0}}) {
        l.SetCurrentValue(value);
        EXPECT_EQ(l.GetSleepTime(), kept) << value;
        EXPECT_FALSE(l.IsSettled());
    }
    l.SetIntervalRange(40, 1);
    EXPECT_EQ(l.GetIntervalRange().m_Min, 1);
    EXPECT_EQ(l.GetIntervalRange().m_Max, 40);
}

TEST(CCpuUsageLimiter, RegulateStepsTheIntervalOnlyWhileThrottling)
{
    // Full share: nothing is measured and the interval stays as it is.
    ScriptedLimiter full;
    Started(full, 1.0);
    full.Then(4, 0.4);
    int interval = 10;
    full.SetCurrentValue(7);
    EXPECT_EQ(full.Regulate(&interval, CCpuUsageLimiter::kThreadMode), 7);
    EXPECT_EQ(interval, 10);
    EXPECT_FALSE(full.ScriptDone());

    // Not started: the same.
    CCpuUsageLimiter idle;
    EXPECT_EQ(idle.Regulate(&interval, CCpuUsageLimiter::kThreadMode), 0);
    EXPECT_EQ(interval, 10);

    // Far above a target of 0.25 with the interval range 1 to 40: the value grows, the interval
    // falls; far below, the reverse, and the interval stays within its range.
    ScriptedLimiter l;
    Started(l, 0.25);
    l.SetIntervalRange(1, 40);
    l.SetLimits(0.0, 250.0);
    l.Then(4, 3.2);
    BOOL changed = FALSE;
    const int value = l.Regulate(&interval, CCpuUsageLimiter::kThreadMode, &changed);
    EXPECT_GT(value, 0);
    EXPECT_TRUE(changed);
    EXPECT_LT(interval, 10);
    EXPECT_FALSE(l.InWideBand());
    interval = 39;
    l.Then(40, 0.4);
    l.Regulate(&interval, CCpuUsageLimiter::kThreadMode);
    EXPECT_EQ(interval, 40);
}

TEST(CCpuUsageLimiter, UsedTimeCountsFromStart)
{
    ScriptedLimiter l;
    EXPECT_EQ(l.GetUsedTime(), 0); // not started
    Started(l, 0.5);
    l.Then(10, 3.5);
    l.ThrottleStep(nullptr, FALSE); // a full update must not move the start
    l.Then(10, 2.0);
    EXPECT_EQ(l.GetUsedTime(), 5);
    l.ThenFail();
    EXPECT_EQ(l.GetUsedTime(), 0);
}
