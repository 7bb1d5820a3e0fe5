/*
 * Applies one operation to each limiter of a caller's array; a null array or a count of 0 changes
 * nothing and sums to zero.
 */
#include "foundation/system/CpuLimiters.h"

void InitLimitersSleep(CCpuUsageLimiter* limiters, int count, double ms)
{
    for (int i = 0; limiters && i < count; ++i)
        if (limiters[i].GetSleepTime() <= 0) limiters[i].SetSleepTime(ms);
}

void SetLimitersTarget(CCpuUsageLimiter* limiters, int count, double share)
{
    // A target of 1.0 makes MeasureAndGetSleep answer 0, so a limiter that has not started never
    // throttles.
    for (int i = 0; limiters && i < count; ++i)
        limiters[i].SetTargetUsage(limiters[i].IsStarted() ? share : 1.0);
}

CTimeSpan SumLimitersTime(CCpuUsageLimiter* limiters, int count)
{
    LONGLONG seconds = 0;
    for (int i = 0; limiters && i < count; ++i)
        seconds += limiters[i].GetUsedTime();
    return CTimeSpan(seconds);
}
