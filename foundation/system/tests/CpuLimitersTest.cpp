/*
 * Checks the helpers that work on an array of limiters and treat each one by the state it is
 * already in.
 */
#include "foundation/system/CpuLimiters.h"

#include <gtest/gtest.h>

#include "platform/core/Thread.h"
#include "platform/core/tests/HangGuard.h"

TEST(CpuLimiters, SleepOnlyWhereNoneIsSet)
{
    CCpuUsageLimiter l[3];
    l[1].SetSleepTime(7);
    InitLimitersSleep(l, 3, 100);
    EXPECT_EQ(l[0].GetSleepTime(), 100);
    EXPECT_EQ(l[1].GetSleepTime(), 7);
    EXPECT_EQ(l[2].GetSleepTime(), 100);
    InitLimitersSleep(nullptr, 3, 100);
}

TEST(CpuLimiters, TargetOnlyForStartedLimiters)
{
    CCpuUsageLimiter l[2];
    ASSERT_TRUE(l[0].Start(GetCurrentThread(), 0.5, CCpuUsageLimiter::kThreadMode));
    // The 0.3 does not survive: an unstarted limiter ends at 1.0, the full share, and gets neither
    // value.
    l[1].SetTargetUsage(0.3);
    SetLimitersTarget(l, 2, 0.25);
    EXPECT_EQ(l[0].GetTargetUsage(), 0.25);
    EXPECT_EQ(l[1].GetTargetUsage(), 1.0);
}

TEST(CpuLimiters, TimesAddUp)
{
    CCpuUsageLimiter l[2];
    EXPECT_EQ(SumLimitersTime(l, 2).GetTotalSeconds(), 0);
    ASSERT_TRUE(l[0].Start(GetCurrentThread(), 1.0, CCpuUsageLimiter::kThreadMode));
    // Work until the thread has used a second of processor time (the machine may be busy).
    const ULONGLONG until = GetTickCount64() + qxtest::kHangGuardMs;
    // volatile keeps the compiler from dropping the loop, which has to burn real processor time.
    volatile double x = 0;
    while (SumLimitersTime(l, 2).GetTotalSeconds() < 1 && GetTickCount64() < until)
        for (int i = 0; i < 1000000; ++i) x = x + 1;
    EXPECT_GE(SumLimitersTime(l, 2).GetTotalSeconds(), 1);
}
