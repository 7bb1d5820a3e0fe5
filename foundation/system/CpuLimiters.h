// Operations over an array of processor limiters, one per worker thread of a pool.
#pragma once

#include "foundation/system/CpuLimiter.h"
#include "platform/core/Time.h"

// Every limiter without a sleep time yet gets ms.
void InitLimitersSleep(CCpuUsageLimiter* limiters, int count, double ms);
// Every started limiter gets share as its target, every other one 1.0.
void SetLimitersTarget(CCpuUsageLimiter* limiters, int count, double share);
// The processor time the limiters measured since they started, summed.
CTimeSpan SumLimitersTime(CCpuUsageLimiter* limiters, int count);
