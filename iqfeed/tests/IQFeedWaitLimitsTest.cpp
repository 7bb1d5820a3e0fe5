// The process-wide wait limits of lookup requests.
#include "iqfeed/IQFeedWaitLimits.h"

#include <gtest/gtest.h>

namespace {

TEST(WaitLimits, GrowWithTimeOutsAndPendingRequests)
{
    CIQFeedWaitLimits limits;
    using L = CIQFeedWaitLimits;
    EXPECT_EQ(limits.Limit(L::kHistory, 50000, 1), 15); // nothing ended yet: the base as it stands
    EXPECT_EQ(limits.Limit(L::kQuote, 0, 4), 45);
    for (int i = 0; i < 4; ++i)
        limits.Record(L::kHistory, i == 0);
    EXPECT_EQ(limits.Limit(L::kHistory, 0, 1), 90);
    EXPECT_EQ(limits.Limit(L::kQuote, 0, 1), 15); // the families are apart
    limits.Record(L::kHistory, 0);
    EXPECT_EQ(limits.Limit(L::kHistory, 0, 1), 90); // the base never shrinks
    EXPECT_EQ(limits.EndPending(L::kQuote), 0);     // never below 0
    EXPECT_EQ(limits.BeginPending(L::kQuote), 1);
}

} // namespace
