/*
 * Checks that each new session takes the next context number from a shared counter, and that the
 * class can be created by its name.
 */
#include "foundation/net/InternetSessionExt.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(InternetSessionExt, SessionsTakeSuccessiveContextNumbersAndAreCreatableByName)
{
    // Read first instead of assumed, since sessions made earlier in the process would have moved
    // it.
    const int next = SessionContextCounter().GetValue();
    CInternetSessionExt first("agent");
    CInternetSessionExt second("agent");
    EXPECT_EQ(first.GetContext(), static_cast<DWORD_PTR>(next));
    EXPECT_EQ(second.GetContext(), static_cast<DWORD_PTR>(next + 1));

    const CRuntimeClass* rc = CRuntimeClass::FromName("CInternetSessionExt");
    ASSERT_NE(rc, nullptr);
    std::unique_ptr<CObject> made(rc->CreateObject());
    ASSERT_TRUE(made);
    EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CInternetSession)));
}

} // namespace
