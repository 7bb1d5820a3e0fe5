/*
 * Checks a sorter whose entries carry a key, a text and the index they started with. Sorting moves
 * whole entries, so reading the indexes afterwards gives the ranking of the caller's original
 * items. Keys are loaded first, then sorted in either direction, over a leading part or with a
 * comparison function.
 */
#include "foundation/base/TSorter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Lists the original index found at each rank: {2, 0, 4, 1, 3} means that item 2 came first and
// item 3 last.
template <class K> std::vector<int> Indexes(const TSorter<K>& sorter)
{
    std::vector<int> out;
    for (int i = 0; i < sorter.GetCount(); ++i)
        out.push_back(sorter.GetIndex(i));
    return out;
}

} // namespace

TEST(TSorterTest, ConstructionNumbersTheEntries)
{
    TSorter<float> ranking;
    ASSERT_EQ(ranking.GetCount(), 50);
    EXPECT_EQ(ranking[0].m_nIndex, 0);
    EXPECT_EQ(ranking[49].m_nIndex, 49);
    EXPECT_EQ(ranking[49].m_Key, 0.0f);
    EXPECT_TRUE(ranking[49].m_strText.IsEmpty());

    // An entry outside a sorter has index -1; the sorter numbers its own from 0.
    const TSortEntry fresh;
    EXPECT_EQ(fresh.m_nIndex, -1);
    EXPECT_EQ(fresh.m_Key, 0.0);
}

TEST(TSorterTest, SortsTheFirstEntriesEitherWay)
{
    TSorter<double> sorter(5);
    const double keys[5] = {3.0, 1.0, 4.0, 0.5, 2.0};
    // The second argument is how many keys to load, -1 for all entries, and the third is how many
    // the array holds.
    sorter.SetKeys(keys, -1, 5);
    sorter.Sort(TRUE);
    EXPECT_EQ(Indexes(sorter), (std::vector<int>{2, 0, 4, 1, 3}));
    sorter.Sort(FALSE);
    EXPECT_EQ(Indexes(sorter), (std::vector<int>{3, 1, 4, 0, 2}));

    // Only the first three take part; the rest stay where they are.
    TSorter<int> partial(5);
    const int intKeys[5] = {9, 8, 7, 1, 0};
    partial.SetKeys(intKeys, 5, 5);
    partial.Sort(FALSE, 3);
    // Keys 9, 8, 7 are reordered among themselves; the smaller 1 and 0 lie beyond the first three
    // and do not move up.
    EXPECT_EQ(Indexes(partial), (std::vector<int>{2, 1, 0, 3, 4}));
    partial.Sort(FALSE, 99); // clamped to the count
    EXPECT_EQ(Indexes(partial), (std::vector<int>{4, 3, 2, 1, 0}));
}

TEST(TSorterTest, SortsWithTheCallersComparison)
{
    TSorter<int> sorter(3);
    const int keys[3] = {2, 3, 1};
    sorter.SetKeys(keys, 3, 3);
    // CompareSortEntryKeys orders upwards, giving keys 1, 2, 3, and CompareSortEntryGreater
    // downwards.
    sorter.Sort(CompareSortEntryKeys<int>);
    EXPECT_EQ(Indexes(sorter), (std::vector<int>{2, 0, 1}));
    sorter.Sort(CompareSortEntryGreater<int>);
    EXPECT_EQ(Indexes(sorter), (std::vector<int>{1, 0, 2}));
}

TEST(TSorterTest, SetKeysClampsAndRefusesShortArrays)
{
    struct Case {
        int n;
        int keyCount;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {-1, 4, {1, 2, 3, 4}}, // all entries
        {10, 4, {1, 2, 3, 4}}, // more than the count loads the count
        {2, 2, {1, 2, 0, 0}},  // only the first two
        {-1, 3, {0, 0, 0, 0}}, // too few keys for all entries: nothing changes
        {-7, 0, {0, 0, 0, 0}}, // other negatives clamp to none
    };
    const double keys[4] = {1, 2, 3, 4};
    for (const Case& c : cases) {
        TSorter<double> sorter(4);
        sorter.SetKeys(keys, c.n, c.keyCount);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(sorter[i].m_Key, c.expected[static_cast<size_t>(i)]) << "n " << c.n << " entry " << i;
    }
    TSorter<double> sorter(2);
    // A null array is refused whatever key count comes with it.
    sorter.SetKeys(nullptr, -1, 100);
    EXPECT_EQ(sorter[0].m_Key, 0.0);
}

TEST(TSorterTest, SetSizeRenumbersAndCopiesAreDeep)
{
    TSorter<double> sorter(2);
    sorter[0].m_strText = "first";
    // Resizing starts afresh: the entries are renumbered and the text set above is gone.
    ASSERT_EQ(sorter.SetSize(4), TRUE);
    EXPECT_EQ(sorter.GetCount(), 4);
    EXPECT_EQ(sorter[3].m_nIndex, 3);
    EXPECT_TRUE(sorter[0].m_strText.IsEmpty());

    sorter[1].m_Key = 5.0;
    sorter[1].m_strText = "kept";
    TSorter<double> copy(sorter);
    // Changing the source after the copy shows that the copy holds its own entries.
    sorter[1].m_strText = "changed";
    EXPECT_EQ(copy.GetCount(), 4);
    EXPECT_EQ(copy[1].m_Key, 5.0);
    EXPECT_EQ(copy[1].m_strText, "kept");

    TSorter<double> assigned(1);
    assigned = copy;
    EXPECT_EQ(assigned.GetCount(), 4);
    EXPECT_NE(assigned.GetEntries(), copy.GetEntries());
    // Index 4 is one past the last entry and yields -1.
    EXPECT_EQ(assigned.GetIndex(4), -1);

    assigned.ResetEntries();
    EXPECT_EQ(assigned[1].m_Key, 0.0);
    EXPECT_TRUE(assigned[1].m_strText.IsEmpty());
}
