#include "foundation/system/TaskCrashChecker.h"

#include <gtest/gtest.h>

#include "foundation/system/RegistryAccess.h"
#include "platform/core/tests/TempRegistry.h"

namespace {

DWORD Stored(const char* name)
{
    return CRegKeyExt(HKEY_CURRENT_USER).ReadDWORD(CTaskCrashChecker::kKeyPath, name, static_cast<DWORD>(7));
}

} // namespace

TEST(TaskCrashChecker, AMarkerLeftSetSaysTheLastRunNeverEndedOnce)
{
    TempRegistry registry;
    const CTaskCrashChecker brokerage(CTaskCrashChecker::kBrokerageRatingsAnalysis);
    const CTaskCrashChecker earnings(CTaskCrashChecker::kEarningsAnalysis);
    // Never written: the task never ran, so it cannot have failed.
    EXPECT_TRUE(brokerage.CheckAndReset());

    ASSERT_TRUE(brokerage.Begin());
    ASSERT_TRUE(earnings.Begin());
    EXPECT_EQ(Stored("BrokerageRatingsAnalysis"), 1u);
    // Without reset the marker stays for the next look.
    EXPECT_FALSE(brokerage.CheckAndReset(FALSE));
    EXPECT_FALSE(brokerage.CheckAndReset());
    EXPECT_TRUE(brokerage.CheckAndReset());
    EXPECT_EQ(Stored("BrokerageRatingsAnalysis"), 0u);

    // Each marker is its own value.
    ASSERT_TRUE(earnings.End());
    EXPECT_EQ(Stored("EarningsAnalysis"), 0u);
    EXPECT_TRUE(earnings.CheckAndReset());
}
