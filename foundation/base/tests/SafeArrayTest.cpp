/*
 * Exercises the array helpers along the life of a pointer: allocate, fill or copy, grow, release.
 * The allocators want a null pointer and report through a BOOL; release clears the pointer, so a
 * second release is harmless. Small record types make allocation, construction or destruction fail
 * on demand, to show what the caller is left with. Their switches and counters are static and
 * outlive a test, so a test sets them before use and puts the failure switches back afterwards.
 */
#include "foundation/base/SafeArray.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <new>
#include <stdexcept>

#include "foundation/market/TFinancialQuote.h"
#include "platform/core/Time.h"

namespace {

// A record whose array allocation can be made to fail, as when memory runs out.
struct Quote {
    int index;
    float last;
    // Despite the name, it stays in force until cleared: every array allocation of Quote throws
    // while it is true.
    static inline bool failNext = false;
    static void* operator new[](size_t size)
    {
        if (failNext) throw std::bad_alloc();
        return ::operator new[](size);
    }
    static void operator delete[](void* p) noexcept { ::operator delete[](p); }
};

// A record with a default state, as records grown by SafeGrowArray have.
struct Transaction {
    int id = -1;
    double amount = 0;
};

// A record whose construction can fail.
struct Fragile {
    // Counts down to the failure: with 2, two constructions succeed and the third throws. It then
    // stays at 0, so later ones throw too until it is reset. A negative value turns failure off.
    static inline int constructionsUntilFailure = -1;
    static inline int destroyed = 0;
    Fragile()
    {
        if (constructionsUntilFailure == 0) throw std::runtime_error("no");
        if (constructionsUntilFailure > 0) --constructionsUntilFailure;
    }
    // An object whose constructor threw is not counted, because its destructor does not run.
    ~Fragile() { ++destroyed; }
};

// A record whose release can fail: its destructor throws once when asked to.
struct Stubborn {
    int value = 7;
    static inline bool throwOnce = false;
    Stubborn() = default;
    Stubborn& operator=(const Stubborn&) = default;
    // Destructors are noexcept by default, and a throw from one would end the program before any
    // helper could catch it.
    ~Stubborn() noexcept(false)
    {
        if (throwOnce) {
            // Cleared before the throw, because the other elements of the array are still
            // destroyed while the exception unwinds, and a second throw then would terminate the
            // program.
            throwOnce = false;
            throw std::runtime_error("cannot release");
        }
    }
};

} // namespace

TEST(SafeArrayTest, ZeroArrayHonoursCountAndElementSize)
{
    int values[4] = {1, 2, 3, 4};
    EXPECT_EQ(SafeZeroArray(values, 0), TRUE);
    EXPECT_EQ(values[0], 1); // count 0 writes nothing
    EXPECT_EQ(SafeZeroArray<int>(nullptr, 0), FALSE);
    EXPECT_EQ(SafeZeroArray(values, -1), FALSE);
    EXPECT_EQ(SafeZeroArray(values, 2), TRUE);
    EXPECT_EQ(values[0], 0);
    EXPECT_EQ(values[1], 0);
    EXPECT_EQ(values[2], 3);
    // An explicit element size overrides the type's: three 1-byte elements clear only part of an int.
    values[3] = 0x7F7F7F7F;
    EXPECT_EQ(SafeZeroArray(values + 3, 3, 1), TRUE);
    // The lowest three bytes are cleared and the highest stays, as the platform is little-endian.
    EXPECT_EQ(values[3], 0x7F000000);
}

TEST(SafeArrayTest, CopyArrayRefusesEmptyCountsAndNullPointers)
{
    const double src[3] = {1.5, 2.5, 3.5};
    double dst[3] = {0, 0, 0};
    // A count of 0 is refused here, whereas SafeZeroArray accepts it and returns TRUE.
    EXPECT_EQ(SafeCopyArray(dst, src, 0), FALSE);
    EXPECT_EQ(SafeCopyArray<double>(nullptr, src, 1), FALSE);
    EXPECT_EQ(SafeCopyArray<double>(dst, nullptr, 1), FALSE);
    EXPECT_EQ(dst[0], 0);
    EXPECT_EQ(SafeCopyArray(dst, src, 2), TRUE);
    EXPECT_EQ(dst[0], 1.5);
    EXPECT_EQ(dst[1], 2.5);
    EXPECT_EQ(dst[2], 0);
}

TEST(SafeArrayTest, AllocArrayFillsEveryByte)
{
    DWORD* words = nullptr;
    ASSERT_EQ(SafeAllocArray(words, 5, 0xFF), TRUE);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(words[i], 0xFFFFFFFFu);
    SafeDeleteArray(words);

    int* ints = nullptr;
    ASSERT_EQ(SafeAllocArray(ints, 3, 0x1AB), TRUE); // only the low byte counts
    EXPECT_EQ(static_cast<DWORD>(ints[2]), 0xABABABABu);
    SafeDeleteArray(ints);
}

TEST(SafeArrayTest, AllocArrayKeepsAHeldArray)
{
    int* held = nullptr;
    ASSERT_EQ(SafeAllocArray(held, 2, 0), TRUE);
    held[0] = 42;
    int* const before = held;
    // Refusing a pointer that is already set prevents a leak: overwriting it would lose the only
    // reference to the old array.
    EXPECT_EQ(SafeAllocArray(held, 10, 0xFF), FALSE);
    EXPECT_EQ(held, before);
    EXPECT_EQ(held[0], 42);
    EXPECT_EQ(SafeNewArray(held, 4), FALSE);
    EXPECT_EQ(held, before);
    SafeDeleteArray(held);

    int* empty = nullptr;
    EXPECT_EQ(SafeAllocArray(empty, 0, 0), FALSE);
    EXPECT_EQ(empty, nullptr);
}

TEST(SafeArrayTest, FailedAllocationLeavesThePointerEmpty)
{
    Quote* quotes = nullptr;
    Quote::failNext = true;
    EXPECT_EQ(SafeAllocArray(quotes, 3, 0), FALSE);
    EXPECT_EQ(SafeAllocCopyArray<Quote>(quotes, 3, nullptr), FALSE);
    EXPECT_EQ(SafeNewArray(quotes, 3), FALSE);
    EXPECT_EQ(quotes, nullptr);
    Quote::failNext = false;
    EXPECT_EQ(SafeNewArray(quotes, 3), TRUE);
    // Quote has no initializers of its own, so the zeros must come from the way SafeNewArray
    // creates the elements.
    EXPECT_EQ(quotes[2].index, 0); // constructed elements start zeroed
    SafeDeleteArray(quotes);
}

TEST(SafeArrayTest, FailedConstructionIsCaughtAndCleanedUp)
{
    Fragile* items = nullptr;
    Fragile::destroyed = 0;
    // Elements 0 and 1 are built and the third throws; array new then destroys those two and frees
    // the block.
    Fragile::constructionsUntilFailure = 2;
    EXPECT_EQ(SafeNewArray(items, 5), FALSE);
    EXPECT_EQ(items, nullptr);
    EXPECT_EQ(Fragile::destroyed, 2); // the two that were built are destroyed again
    Fragile::constructionsUntilFailure = -1;
}

TEST(SafeArrayTest, AllocCopyArrayCopiesTheSource)
{
    const float src[3] = {1.0f, 2.0f, 3.0f};
    float* copy = nullptr;
    ASSERT_EQ(SafeAllocCopyArray(copy, 3, src), TRUE);
    EXPECT_EQ(copy[0], 1.0f);
    EXPECT_EQ(copy[2], 3.0f);
    EXPECT_EQ(SafeAllocCopyArray(copy, 3, src), FALSE); // already held
    SafeDeleteArray(copy);
    EXPECT_EQ(SafeAllocCopyArray(copy, 2, static_cast<const float*>(nullptr)), TRUE);
    SafeDeleteArray(copy);
}

TEST(SafeArrayTest, DeletingTwiceDeletesOnce)
{
    Fragile* items = nullptr;
    Fragile::destroyed = 0;
    ASSERT_EQ(SafeNewArray(items, 3), TRUE);
    EXPECT_EQ(SafeDeleteArray(items), TRUE);
    EXPECT_EQ(items, nullptr);
    EXPECT_EQ(SafeDeleteArray(items), TRUE);
    EXPECT_EQ(Fragile::destroyed, 3);

    Transaction* one = nullptr;
    ASSERT_EQ(SafeNew(one), TRUE);
    EXPECT_EQ(one->id, -1);
    EXPECT_EQ(SafeNew(one), FALSE);
    EXPECT_EQ(SafeDeleteRaw(one), TRUE);
    EXPECT_EQ(one, nullptr);
    EXPECT_EQ(SafeDeleteRaw(one), TRUE);
}

TEST(SafeArrayTest, FailedReleaseStillClearsThePointer)
{
    Stubborn* items = nullptr;
    ASSERT_EQ(SafeNewArray(items, 2), TRUE);
    Stubborn::throwOnce = true;
    // The exception becomes FALSE, yet the pointer must not survive: the elements are already
    // destroyed, and a second delete would destroy them again.
    EXPECT_EQ(SafeDeleteArray(items), FALSE);
    EXPECT_EQ(items, nullptr);
}

TEST(SafeArrayTest, CopyMemoryCopiesAscending)
{
    char text[8] = "abcdef";
    // Copying one byte forward inside the same block repeats the first byte, as an ascending
    // byte-by-byte copy does.
    EXPECT_EQ(SafeCopyMemory(text + 1, text, 4), TRUE);
    // Each step reads the byte written just before, so the "a" spreads over indexes 1 to 4. A
    // memmove would give "aabcdf".
    EXPECT_STREQ(text, "aaaaaf");
    EXPECT_EQ(SafeCopyMemory(nullptr, text, 1), FALSE);
    EXPECT_EQ(SafeCopyMemory(text, nullptr, 1), FALSE);
}

TEST(SafeArrayTest, GrowKeepsTheOldElementsInEveryMode)
{
    for (int mode : {0, 1}) {
        Transaction* list = nullptr;
        int count = 3;
        ASSERT_EQ(SafeNewArray(list, count), TRUE);
        for (int i = 0; i < count; ++i)
            list[i] = {i * 10, i + 0.5};
        // The third argument is the number of elements to add, and count is updated through its
        // reference: 3 + 2 = 5.
        ASSERT_EQ(SafeGrowArray(&list, count, 2, mode), TRUE) << mode;
        ASSERT_EQ(count, 5);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(list[i].id, i * 10) << mode;
            EXPECT_EQ(list[i].amount, i + 0.5) << mode;
        }
        EXPECT_EQ(list[3].id, -1); // default-constructed behind the copied ones
        EXPECT_EQ(list[4].id, -1);
        SafeDeleteArray(list);
    }
}

TEST(SafeArrayTest, GrowByNothingStillReallocates)
{
    Transaction* list = nullptr;
    int count = 2;
    ASSERT_EQ(SafeNewArray(list, count), TRUE);
    list[1].id = 5;
    const Transaction* before = list;
    ASSERT_EQ(SafeGrowArray(&list, count, 0, 1), TRUE);
    EXPECT_EQ(count, 2);
    // The new block is allocated while the old one still exists, so the addresses differ, and
    // pointers into the old array dangle after any growth.
    EXPECT_NE(list, before);
    EXPECT_EQ(list[1].id, 5);
    SafeDeleteArray(list);
}

TEST(SafeArrayTest, GrowRefusesANullOwnerAndKeepsTheArrayWhenAllocationFails)
{
    int count = 1;
    EXPECT_EQ(SafeGrowArray<Transaction>(nullptr, count, 1, 1), FALSE);

    Fragile* items = nullptr;
    int itemCount = 2;
    ASSERT_EQ(SafeNewArray(items, itemCount), TRUE);
    Fragile* const before = items;
    // The second element of the new block throws. The new block is built before the old one is
    // given up, so the caller's array and count stay valid.
    Fragile::constructionsUntilFailure = 1;
    EXPECT_EQ(SafeGrowArray(&items, itemCount, 3, 1), FALSE);
    Fragile::constructionsUntilFailure = -1;
    EXPECT_EQ(items, before);
    EXPECT_EQ(itemCount, 2);
    SafeDeleteArray(items);
}

TEST(SafeArrayTest, GrowWhoseReleaseFailsKeepsTheGrownData)
{
    Stubborn* items = nullptr;
    int count = 2;
    ASSERT_EQ(SafeNewArray(items, count), TRUE);
    items[0].value = 11;
    items[1].value = 22;
    Stubborn::throwOnce = true;
    // The data has moved by the time the release of the old array throws. FALSE therefore does not
    // always mean "unchanged": the caller must go on with the new pointer and the new count.
    EXPECT_EQ(SafeGrowArray(&items, count, 1, 1), FALSE);
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(items[0].value, 11);
    EXPECT_EQ(items[1].value, 22);
    EXPECT_EQ(items[2].value, 7);
    SafeDeleteArray(items);
}

TEST(SafeArrayTest, OwnersFreeThroughTheFamily)
{
    TOwnedBuffer<int> buffer;
    ASSERT_EQ(SafeNewArray(buffer.m_pData, 4), TRUE);
    // Set by hand, since SafeNewArray sees only the pointer; Free resets both.
    buffer.m_nCount = 4;
    buffer.Free();
    EXPECT_EQ(buffer.m_pData, nullptr);
    EXPECT_EQ(buffer.m_nCount, 0);

    TArrayPair<float, double> pair;
    ASSERT_EQ(SafeNewArray(pair.m_pFirst, 2), TRUE);
    ASSERT_EQ(SafeNewArray(pair.m_pSecond, 3), TRUE);
    pair.Free();
    EXPECT_EQ(pair.m_pFirst, nullptr);
    EXPECT_EQ(pair.m_pSecond, nullptr);
}

TEST(SafeArrayTimeTest, NewTimeArraysStartAtZero)
{
    CTime* times = nullptr;
    ASSERT_EQ(SafeNewArray(times, 3), TRUE);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(times[i].GetTime(), 0) << i;
    EXPECT_EQ(SafeDeleteArray(times), TRUE);
}

namespace {

// Counts constructions and destructions of the entries of a string-entry array.
struct CountedEntry {
    // AllocStringEntryArray accepts this type as well as stStringEntry, which lets a test count
    // its constructor calls.
    static inline int constructed = 0;
    static inline int destroyed = 0;
    int nValue1 = 0;
    int nValue2 = 0;
    CString strText;
    CountedEntry() { ++constructed; }
    ~CountedEntry() { ++destroyed; }
};

} // namespace

TEST(SafeArrayMembersTest, AllocatingMembersRefuseSetPointersBadCountsAndOversizedRequests)
{
    double held = 7;
    double* set = &held;
    EXPECT_EQ(AllocDoubleArray(&set, 4, 0), FALSE);
    EXPECT_EQ(set, &held); // untouched
    EXPECT_EQ(held, 7);

    struct Case {
        const char* member;
        int count;
        std::function<BOOL(int)> alloc;
    };
    // The wrappers give the allocators one common signature. Their pointer starts null, so a
    // refusal can only be due to the count.
    const auto doubles = [](int n) {
        double* p = nullptr;
        const BOOL ok = AllocDoubleArray(&p, n, 0);
        DeleteArray(&p);
        return ok;
    };
    const auto complexes = [](int n) {
        stComplex* p = nullptr;
        const BOOL ok = AllocComplexArray(&p, n);
        DeleteArray(&p);
        return ok;
    };
    const auto entries = [](int n) {
        stStringEntry* p = nullptr;
        const BOOL ok = AllocStringEntryArray(&p, n);
        DeleteStringEntryArray(&p);
        return ok;
    };
    const auto times = [](int n) {
        CTime* p = nullptr;
        const BOOL ok = AllocTimeArray(&p, n);
        DeleteArray(&p);
        return ok;
    };
    // The large counts reach 2^32 bytes: 0x20000000 * 8 and 0x10000000 * 16 hit it exactly, and
    // 0x15555556 * 12 passes it by 8. 0x15555555 * 12 is 4 bytes short and would fit, but a 4-byte
    // element count stored before the array fills the gap.
    const Case cases[] = {
        {"double 0", 0, doubles},
        {"double -1", -1, doubles},
        {"double 8-byte limit", 0x20000000, doubles},
        {"time 8-byte limit", 0x20000000, times},
        {"complex 16-byte limit", 0x10000000, complexes},
        {"entry 12-byte limit", 0x15555556, entries},
        {"entry with its count prefix", 0x15555555, entries},
        {"complex 0", 0, complexes},
        {"entry -1", -1, entries},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.alloc(c.count), FALSE) << c.member;
    // The same wrappers succeed with a small count, so the refusals above are not a general
    // failure.
    EXPECT_EQ(doubles(3), TRUE);
    EXPECT_EQ(complexes(3), TRUE);
    EXPECT_EQ(entries(3), TRUE);
}

TEST(SafeArrayMembersTest, FillsZeroingAndCopyingFollowTheirRows)
{
    double* values = nullptr;
    ASSERT_EQ(AllocDoubleArray(&values, 4, 0xFF), TRUE);
    // With all exponent bits set and a nonzero mantissa, the double is a NaN.
    EXPECT_TRUE(std::isnan(values[3])); // every byte 0xFF
    EXPECT_EQ(ZeroDoubleArray(values, 0), TRUE);
    EXPECT_TRUE(std::isnan(values[0]));
    EXPECT_EQ(ZeroDoubleArray(values, -1), FALSE);
    EXPECT_EQ(ZeroDoubleArray(nullptr, 2), FALSE);
    EXPECT_EQ(ZeroDoubleArray(values, 3, 0), TRUE); // size 0: 3 × 8 bytes
    EXPECT_EQ(values[0], 0);
    EXPECT_EQ(values[2], 0);
    EXPECT_TRUE(std::isnan(values[3]));

    const double source[] = {1, 2, 3, 4};
    EXPECT_EQ(CopyDoubleArray(values, source, 0), FALSE);
    EXPECT_EQ(values[0], 0);
    EXPECT_EQ(CopyDoubleArray(values, source, 4), TRUE);
    EXPECT_EQ(values[3], 4);
    EXPECT_EQ(DeleteArray(&values), TRUE);
    EXPECT_EQ(values, nullptr);
    EXPECT_EQ(DeleteArray(&values), TRUE); // null: already released

    double* copy = nullptr;
    ASSERT_EQ(DuplicateDoubleArray(&copy, 4, source), TRUE);
    EXPECT_EQ(copy[2], 3);
    DeleteArray(&copy);

    DWORD* counts = nullptr;
    // The fill is a whole DWORD here, not a repeated byte as in SafeAllocArray, which would give
    // 0x07070707.
    ASSERT_EQ(AllocDwordArray(&counts, 3, 7u), TRUE);
    EXPECT_EQ(counts[2], 7u);
    DeleteArray(&counts);

    // Stops the build if the record's layout changes and the constant does not follow.
    static_assert(kQuoteRecordSize == sizeof(TFinancialQuote));
    // The extra byte at the end is a guard that shows whether zeroing runs past the second record.
    BYTE records[2 * kQuoteRecordSize + 1];
    std::memset(records, 0xAB, sizeof(records));
    EXPECT_EQ(ZeroRecordArray(records, 2), TRUE);
    EXPECT_EQ(records[2 * kQuoteRecordSize - 1], 0);
    EXPECT_EQ(records[2 * kQuoteRecordSize], 0xAB);
}

TEST(SafeArrayMembersTest, StringEntriesAreConstructedAndDestroyedOnce)
{
    CountedEntry::constructed = CountedEntry::destroyed = 0;
    CountedEntry* entries = nullptr;
    ASSERT_EQ(AllocStringEntryArray(&entries, 5), TRUE);
    EXPECT_EQ(CountedEntry::constructed, 5);
    EXPECT_EQ(entries[4].nValue2, 0);
    EXPECT_TRUE(entries[4].strText.IsEmpty());
    // The held pointer is refused before anything is constructed, so the counter stays at 5 and
    // the first array remains reachable.
    EXPECT_EQ(AllocStringEntryArray(&entries, 5), FALSE); // held: nothing leaks
    EXPECT_EQ(CountedEntry::constructed, 5);
    EXPECT_EQ(DeleteStringEntryArray(&entries), TRUE);
    EXPECT_EQ(CountedEntry::destroyed, 5);
    EXPECT_EQ(entries, nullptr);

    CString* text = new CString("x");
    EXPECT_EQ(DeleteStringObject(&text), TRUE);
    EXPECT_EQ(text, nullptr);
}
