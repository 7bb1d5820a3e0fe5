#include "foundation/system/CoInitializer.h"

#include <gtest/gtest.h>

#include <thread>

namespace {
// Runs the body on a fresh thread, so every case starts with COM not set up.
template <class F> void OnFreshThread(F body)
{
    std::thread t(body);
    t.join();
}
} // namespace

TEST(CCoInitializer, BalancesItsOwnInitialisation)
{
    OnFreshThread([] {
        {
            CCoInitializer scope(COINIT_APARTMENTTHREADED, TRUE);
            EXPECT_TRUE(scope.IsInitialized());
            EXPECT_EQ(scope.GetResult(), S_OK);
            EXPECT_TRUE(scope.Initialize()); // once only
        }
        // The scope's end undid it: the next initialisation is the first again.
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
        CoUninitialize();
    });
}

TEST(CCoInitializer, NestedScopeIsBalancedToo)
{
    OnFreshThread([] {
        CCoInitializer outer;
        {
            CCoInitializer inner;
            EXPECT_EQ(inner.GetResult(), S_FALSE);
            EXPECT_TRUE(inner.IsInitialized());
        }
        // Still initialised by the outer scope: another model is refused.
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
    });
}

TEST(CCoInitializer, OtherModelSetUpBySomeoneElseCountsAsUsableAndIsNotUndone)
{
    OnFreshThread([] {
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
        {
            CCoInitializer scope(COINIT_APARTMENTTHREADED, TRUE);
            EXPECT_TRUE(scope.IsInitialized());
            EXPECT_EQ(scope.GetResult(), RPC_E_CHANGED_MODE);
        }
        // The scope did not call CoUninitialize: the multithreaded set-up is still there.
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_FALSE);
        CoUninitialize();
        CoUninitialize();
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
        CoUninitialize();
    });
}

TEST(CCoInitializer, DeferredScopeInitialisesOnlyWhenAskedAndCanStayUp)
{
    OnFreshThread([] {
        {
            CCoInitializer scope(FALSE, COINIT_APARTMENTTHREADED);
            EXPECT_FALSE(scope.IsInitialized());
            EXPECT_EQ(scope.GetResult(), E_NOTIMPL);
            EXPECT_TRUE(scope.Initialize());
        }
        // No automatic uninitialisation: COM is still set up.
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_FALSE);
        CoUninitialize();
        CoUninitialize();
    });
}
