/*
 * Checks that a compute request's busy mark holds back other owners, lets its own owner through
 * and stays behind when the request is copied. The wait limits are shared state, so the waiting
 * tests swap in their own and put the old ones back on leaving. In the threaded case a second
 * thread's write may land only after the first has released its mark.
 */
#include "servers/cuewright/ComputeProfitParams.h"
#include "platform/core/tests/HangGuard.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace {

// Shrinks the busy wait for the test's lifetime.
class ShortBusyWait {
public:
    ShortBusyWait(int stepMs, int tries) : m_saved(BusyWaitLimits())
    {
        BusyWaitLimits().StepMs = stepMs;
        BusyWaitLimits().Tries = tries;
    }
    ~ShortBusyWait() { BusyWaitLimits() = m_saved; }

private:
    TBusyWaitLimits m_saved;
};

} // namespace

TEST(BusyState, WaitsOnlyForAnotherOwnerAndOnlyUpToItsLimit)
{
    ShortBusyWait limits(5, 4);
    TBusyState busy;
    EXPECT_EQ(busy.GetOwner(), -1);
    EXPECT_EQ(busy.WaitWhileBusy(7, TRUE), 0);
    const LONGLONG previous = busy.MarkBusy(7);
    EXPECT_EQ(previous, -1);
    EXPECT_EQ(busy.WaitWhileBusy(7, TRUE), 0);
    EXPECT_EQ(busy.WaitWhileBusy(8, FALSE), 1);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(busy.WaitWhileBusy(8, TRUE), 1);
    // Four tries of 5 ms make 20 ms the least time a full wait can take.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
    // Handing back the previous owner, -1 here, is what frees the mark.
    busy.Release(previous);
    EXPECT_EQ(busy.GetOwner(), -1);
    EXPECT_EQ(busy.WaitWhileBusy(8, TRUE), 0);
}

TEST(BusyState, AWaiterGoesOnAsSoonAsTheRangeIsFreed)
{
    // The limit of 50 ms times 1000 tries is 50 s, so the setter can't run out of tries during the
    // 30 ms check below.
    ShortBusyWait limits(50, 1000);
    TComputeProfitParams request;
    const LONGLONG previous = request.Busy.MarkBusy(1);
    auto setter = std::async(std::launch::async, [&] {
        request.SetFirstBar(2, 42);
        return request.Busy.GetState();
    });
    EXPECT_EQ(setter.wait_for(std::chrono::milliseconds(30)), std::future_status::timeout);
    EXPECT_EQ(request.FirstBar, 0);
    request.Busy.Release(previous);
    ASSERT_EQ(setter.wait_for(qxtest::kHangGuard), std::future_status::ready);
    EXPECT_EQ(setter.get(), 0);
    EXPECT_EQ(request.FirstBar, 42);
}

TEST(ComputeProfitParams, CopiesTheValuesNotTheBusyState)
{
    TComputeProfitParams a(2);
    a.RangeStart = 5;
    a.Busy.MarkBusy(3);
    TComputeProfitParams b(a);
    EXPECT_EQ(b.PnLType, 2);
    EXPECT_EQ(b.RangeStart, 5);
    EXPECT_EQ(b.Busy.GetState(), 0);
    // Types outside the range, such as 9 and -1, fall back to index 0, while 3 is kept.
    EXPECT_EQ(TComputeProfitParams(9).GetPnLIndex(), 0);
    EXPECT_EQ(TComputeProfitParams(-1).GetPnLIndex(), 0);
    EXPECT_EQ(TComputeProfitParams(3).GetPnLIndex(), 3);
    EXPECT_NE(NextComputeCallId(), NextComputeCallId());
}
