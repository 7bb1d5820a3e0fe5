/*
 * Drives a locked, growable array through its public calls and compares contents, count and
 * capacity after each step. Two facts run through the cases: a growth allocates the number of
 * elements needed plus ten, and RemoveAt answers an address inside the storage, which several
 * tests use to look at slots beyond the count. Failed allocation is simulated by an element type
 * whose default constructor throws when a shared budget runs out. The last case adds from four
 * threads at once and reads after joining them.
 */
#include "app/core/TThreadSafeVector.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "app/core/ViewQueues.h"

namespace {

// Copies the elements out one by one. The count and each element are fetched by separate calls, so
// the result is a consistent picture only while no other thread changes the vector.
std::vector<TDeferredMessage> Contents(const TThreadSafeVector<TDeferredMessage>& v)
{
    std::vector<TDeferredMessage> out;
    for (int i = 0; i < v.GetCount(); ++i) {
        TDeferredMessage m;
        EXPECT_TRUE(v.GetAt(i, m));
        out.push_back(m);
    }
    return out;
}

TEST(TThreadSafeVector, RemovingTheFirstOfThreeKeepsTheOthersInOrderInBothCopyModes)
{
    for (const bool block : {false, true}) {
        SCOPED_TRACE(block ? "block copy" : "element copy");
        TThreadSafeVector<TDeferredMessage> v;
        v.SetBlockCopy(block);
        ASSERT_TRUE(v.Add({0x8001, 1, 10}));
        ASSERT_TRUE(v.Add({0x8002, 2, 20}));
        ASSERT_TRUE(v.Add({0x8003, 3, 30}));
        // The returned address is that of the slot just emptied, which after the shift holds the
        // next element, here 0x8002.
        TDeferredMessage* now = v.RemoveAt(0);
        ASSERT_NE(now, nullptr);
        EXPECT_EQ(now->message, 0x8002u);
        const std::vector<TDeferredMessage> expected{{0x8002, 2, 20}, {0x8003, 3, 30}};
        EXPECT_EQ(Contents(v), expected);
    }
}

TEST(TThreadSafeVector, RemovingOutsideTheVectorAnswersThePlacePastTheLastAndChangesNothing)
{
    TThreadSafeVector<int> empty;
    // Nothing has been added, so there is no storage yet and the place past the last element is
    // null.
    EXPECT_EQ(empty.RemoveAt(0), nullptr);

    TThreadSafeVector<int> v;
    for (int i : {5, 6, 7})
        v.Add(i);
    int* first = v.RemoveAt(-1);
    int* past = v.RemoveAt(3);
    ASSERT_NE(past, nullptr);
    EXPECT_EQ(first, past);
    EXPECT_EQ(v.GetCount(), 3);
    int value = 0;
    ASSERT_TRUE(v.GetAt(2, value));
    // RemoveAt(2) takes out the 7 and answers slot 2, while past is slot 3, hence the + 1. The
    // value was read before, because the removal ends its life in the vector.
    EXPECT_EQ(past, v.RemoveAt(2) + 1); // the last element's place is one before
    EXPECT_EQ(value, 7);
}

TEST(TThreadSafeVector, RemovingTheLastOrTheOnlyElement)
{
    TThreadSafeVector<int> v;
    v.Add(1);
    v.Add(2);
    v.RemoveAt(1);
    EXPECT_EQ(v.GetCount(), 1);
    EXPECT_TRUE(v.Contains(1));
    EXPECT_FALSE(v.Contains(2));
    v.RemoveAt(0);
    EXPECT_EQ(v.GetCount(), 0);
    // The first Add allocated 1 + 10 = 11 slots. Removing down to zero elements gives none of them
    // back.
    EXPECT_EQ(v.GetCapacity(), 11);
}

TEST(TThreadSafeVector, TwoVectorsHaveLocksOfDifferentNumbers)
{
    TThreadSafeVector<int> a;
    TThreadSafeVector<TDeferredMessage> b;
    const std::string prefix = "TThreadSafeVector";
    const std::string na = a.GetMutexName().str(), nb = b.GetMutexName().str();
    ASSERT_EQ(na.substr(0, prefix.size()), prefix);
    ASSERT_EQ(nb.substr(0, prefix.size()), prefix);
    // The numbers are consecutive although the element types differ, so the numbering is shared by
    // all instantiations. It holds as long as no other vector is constructed between a and b.
    EXPECT_EQ(std::stoul(nb.substr(prefix.size())), std::stoul(na.substr(prefix.size())) + 1);
}

TEST(TThreadSafeVector, GrowthAllocatesTheNeedAndTenMore)
{
    TThreadSafeVector<int> v;
    EXPECT_EQ(v.GetCapacity(), 0);
    ASSERT_TRUE(v.Add(1));
    EXPECT_EQ(v.GetCapacity(), 11);
    for (int i = 2; i <= 11; ++i)
        v.Add(i);
    EXPECT_EQ(v.GetCapacity(), 11);
    // The twelfth element no longer fits in 11 slots, so the vector needs 12 and allocates 12 + 10
    // = 22.
    v.Add(12);
    EXPECT_EQ(v.GetCapacity(), 22);
    EXPECT_TRUE(v.Grow(5)); // already room
    EXPECT_EQ(v.GetCapacity(), 22);
    for (int i = 0; i < 12; ++i) {
        int value = 0;
        ASSERT_TRUE(v.GetAt(i, value));
        EXPECT_EQ(value, i + 1);
    }
}

TEST(TThreadSafeVector, NewSlotsTakeTheFillValueWhenAsked)
{
    TThreadSafeVector<int> v;
    // Set before the first Add, so that the slots of both allocations, by Add and by Grow, get the
    // value.
    v.SetFillValue(-7, true);
    v.Add(1);
    ASSERT_TRUE(v.Grow(30));
    // The slots past the count hold the fill value: growing the count by removal is not possible,
    // so read them through a removal past the end.
    int* past = v.RemoveAt(1);
    ASSERT_NE(past, nullptr);
    EXPECT_EQ(past[0], -7);
    // past is slot 1, so past[38] is slot 39, the last one of 30 + 10 = 40.
    EXPECT_EQ(past[38], -7);

    TThreadSafeVector<int> plain;
    plain.SetFillValue(-7, false);
    plain.Add(1);
    // With the flag off the -7 is ignored and a new int slot is zero.
    EXPECT_EQ(plain.RemoveAt(1)[0], 0);
}

// Construction fails after a set number of objects, as an allocation would.
struct Fragile {
    // Shared by all objects and counted down by the default constructor alone. Copies and objects
    // built from an int are free, so the budget measures the slots an allocation constructs.
    static inline int budget = 1000;
    int value = 0;
    Fragile()
    {
        if (--budget < 0) throw std::bad_alloc();
    }
    Fragile(int v) : value(v) {}
    Fragile(const Fragile&) = default;
    Fragile& operator=(const Fragile&) = default;
    bool operator==(const Fragile&) const = default;
};

TEST(TThreadSafeVector, AFailedGrowthLeavesTheVectorUnchanged)
{
    TThreadSafeVector<Fragile> v;
    Fragile::budget = 1000;
    ASSERT_TRUE(v.Add(Fragile(4)));
    // Three slots can be constructed and the fourth throws, leaving the budget at -1. It stays
    // negative, so the Add of 99 below, which needs new storage, fails at its first slot.
    Fragile::budget = 3;
    EXPECT_FALSE(v.Grow(50));
    EXPECT_EQ(v.GetCapacity(), 11);
    EXPECT_EQ(v.GetCount(), 1);
    for (int i = 1; i < 11; ++i)
        ASSERT_TRUE(v.Add(Fragile(i)));
    EXPECT_FALSE(v.Add(Fragile(99)));
    EXPECT_EQ(v.GetCount(), 11);
    EXPECT_FALSE(v.Contains(Fragile(99)));
    // Needed for the next line too: first is default constructed and would throw on the spent
    // budget.
    Fragile::budget = 1000;
    Fragile first;
    ASSERT_TRUE(v.GetAt(0, first));
    EXPECT_EQ(first.value, 4);
    // The need plus ten would exceed the largest int, so the request is refused whatever the
    // budget.
    EXPECT_FALSE(v.Grow(INT_MAX - 5));
}

TEST(TThreadSafeVector, RemoveAllEqualKeepsTheOrderOfTheOthers)
{
    TThreadSafeVector<int> v;
    for (int i : {2, 1, 2, 3, 2, 4})
        v.Add(i);
    EXPECT_TRUE(v.RemoveAllEqual(2));
    EXPECT_FALSE(v.RemoveAllEqual(2));
    std::vector<int> left;
    // The loop ends when GetAt answers false for the index past the last element.
    for (int i = 0, x = 0; v.GetAt(i, x); ++i)
        left.push_back(x);
    EXPECT_EQ(left, (std::vector<int>{1, 3, 4}));
    int untouched = 42;
    EXPECT_FALSE(v.GetAt(3, untouched));
    EXPECT_FALSE(v.GetAt(-1, untouched));
    EXPECT_EQ(untouched, 42);
    v.RemoveAll();
    EXPECT_EQ(v.GetCount(), 0);
    EXPECT_EQ(v.GetCapacity(), 11);
}

TEST(TThreadSafeVector, ThreadsAddingAtOnceLoseNothing)
{
    TThreadSafeVector<int> v;
    constexpr int kThreads = 4, kEach = 2000;
    std::vector<std::thread> threads;
    // Thread t adds t * 2000 up to t * 2000 + 1999. The ranges don't overlap, so 8000 entries with
    // 8000 different values mean that nothing was lost or stored twice.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&v, t] {
            for (int i = 0; i < kEach; ++i)
                v.Add(t * kEach + i);
        });
    for (auto& t : threads)
        t.join();
    ASSERT_EQ(v.GetCount(), kThreads * kEach);
    std::vector<bool> seen(kThreads * kEach);
    for (int i = 0, x = 0; v.GetAt(i, x); ++i)
        seen[static_cast<size_t>(x)] = true;
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), kThreads * kEach);
}

} // namespace
