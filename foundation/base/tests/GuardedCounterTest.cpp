#include "foundation/base/GuardedCounter.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

namespace {

TEST(GuardedCounter, EachKindRestartsAfterHandingOutItsMaximum)
{
    TGuardedCounterInt toZero(2147483646, false);
    EXPECT_EQ(toZero.NextValue(), 2147483646);
    EXPECT_EQ(toZero.NextValue(), 2147483647);
    EXPECT_EQ(toZero.NextValue(), 0);

    TGuardedCounterInt toNegative(2147483647, true);
    EXPECT_EQ(toNegative.NextValue(), 2147483647);
    EXPECT_EQ(toNegative.NextValue(), -2147483647);
    EXPECT_EQ(toNegative.GetValue(), -2147483646);

    TGuardedCounterUInt u(4294967295u);
    EXPECT_EQ(u.NextValue(), 4294967295u);
    EXPECT_EQ(u.NextValue(), 0u);

    TGuardedCounterInt64 s64(INT64_MAX, true);
    EXPECT_EQ(s64.NextValue(), INT64_MAX);
    EXPECT_EQ(s64.NextValue(), -INT64_MAX);

    TGuardedCounterUInt64 u64(UINT64_MAX);
    EXPECT_EQ(u64.NextValue(), UINT64_MAX);
    EXPECT_EQ(u64.NextValue(), 0u);
}

TEST(GuardedCounter, ConcurrentCallersNeverGetTheSameValue)
{
    TGuardedCounterInt counter;
    std::vector<std::vector<int>> got(4);
    std::vector<std::thread> threads;
    for (auto& g : got)
        threads.emplace_back([&counter, &g] {
            for (int i = 0; i < 10000; ++i)
                g.push_back(counter.NextValue());
        });
    for (auto& t : threads)
        t.join();
    std::set<int> all;
    for (const auto& g : got)
        all.insert(g.begin(), g.end());
    EXPECT_EQ(all.size(), 40000u);
    EXPECT_EQ(counter.GetValue(), 40000);
}

} // namespace
