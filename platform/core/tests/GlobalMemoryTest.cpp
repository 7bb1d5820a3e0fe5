#include "platform/core/GlobalMemory.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(GlobalMemoryTest, ZeroFilledBlockLocksAndKeepsItsBytes)
{
    HGLOBAL h = GlobalAlloc(GHND, 16);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GlobalSize(h), 16u);
    auto* p = static_cast<BYTE*>(GlobalLock(h));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(p[i], 0);
    std::memcpy(p, "packed", 6);
    EXPECT_EQ(GlobalLock(h), p); // a second lock, same address
    EXPECT_EQ(GlobalLockCount(h), 2u);
    EXPECT_TRUE(GlobalUnlock(h));
    EXPECT_FALSE(GlobalUnlock(h));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_FALSE(GlobalUnlock(h)); // not locked any more
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_LOCKED));
    EXPECT_EQ(GlobalFree(h), nullptr);
}

TEST(GlobalMemoryTest, ReAllocKeepsDataAndZeroesGrowth)
{
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 4);
    std::memcpy(GlobalLock(h), "abcd", 4);
    // Locked and not movable: refused, block unchanged.
    EXPECT_EQ(GlobalReAlloc(h, 8, GMEM_ZEROINIT), nullptr);
    EXPECT_EQ(GlobalSize(h), 4u);
    GlobalUnlock(h);
    ASSERT_EQ(GlobalReAlloc(h, 8, GMEM_ZEROINIT), h);
    EXPECT_EQ(GlobalSize(h), 8u);
    const auto* p = static_cast<const BYTE*>(GlobalLock(h));
    EXPECT_EQ(std::memcmp(p, "abcd\0\0\0\0", 8), 0);
    GlobalUnlock(h);
    GlobalFree(h);
}

TEST(GlobalMemoryTest, FreedHandleIsStale)
{
    HGLOBAL h = GlobalAlloc(GPTR, 4);
    ASSERT_EQ(GlobalFree(h), nullptr);
    HGLOBAL reused = GlobalAlloc(GPTR, 4); // likely the same slot, another generation
    EXPECT_EQ(GlobalLock(h), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(GlobalSize(h), 0u);
    EXPECT_EQ(GlobalFree(h), h);
    EXPECT_EQ(GlobalFree(nullptr), nullptr);
    GlobalFree(reused);
}
