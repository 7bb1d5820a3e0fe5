/*
 * Checks how indicator settings are selected, derived, counted, filtered, stored and copied. A
 * selection is an array of int flags that can be packed into a four-word bit mask, and the archive
 * record carries that mask after its version. Most tests build settings through WithSelected, run
 * one operation and compare the resulting flags or mask with a literal list of indicator numbers.
 * The byte-level tests pin the stored layout in both accepted versions, and the last test covers
 * assignment of a whole set with its statistics.
 */
#include "foundation/trading/TTupleInfo.h"

#include <gtest/gtest.h>

#include <initializer_list>

#include "foundation/files/tests/ArchiveBytes.h"

namespace {

// Sets just the listed flags and derives nothing from them, so an expected list has to name 113
// and the other series flags itself.
TIndicatorSettings WithSelected(std::initializer_list<int> indicators)
{
    TIndicatorSettings s;
    for (int n : indicators)
        s.Select(n, TRUE);
    return s;
}

} // namespace

TEST(TTupleInfo, DefaultsOfEveryParameter)
{
    const TTupleInfo<double> s;
    // The order here must match the expected array entry by entry, because a failure reports only
    // the index: parameter 5 is SmoothingPeriod, for example.
    const int ints[] = {s.MA1Type,     s.MA2Type,         s.SmoothingType,     s.MA1Period,
                        s.MA2Period,   s.SmoothingPeriod, s.AroonPeriod,       s.AtrPeriod,
                        s.BBPeriod,    s.ChaikinPeriod1,  s.ChaikinPeriod2,    s.MacdPeriod1,
                        s.MacdPeriod2, s.MacdhPeriod1,    s.MacdhPeriod2,      s.MacdhTriggerPeriod,
                        s.MfiPeriod,   s.RsiPeriod,       s.StochasticPeriod1, s.StochasticPeriod2,
                        s.SDPeriod,    s.InputCount};
    const int expected[] = {1, 0, 1, 30, 50, 14, 14, 14, 20, 10, 10, 12, 26, 12, 26, 9, 20, 14, 3, 10, 30, 0};
    for (size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(ints[i], expected[i]) << "parameter " << i;
    EXPECT_EQ(s.BollingerOffset, 2.0);
    EXPECT_EQ(s.ZigZagThreshold, 0.18);
    // Even the close, 113, starts unselected; it is UpdateDerivedFlags or RestrictToGroupedSet
    // that turns it on.
    for (int n = 0; n < kIndicatorCount; ++n)
        EXPECT_EQ(s.Selection[n], 0);
}

TEST(TTupleInfo, SelectionRoundTripsThroughTheMask)
{
    TIndicatorMask mask;
    // The bits sit on both edges of the 32-bit words, and on both sides of 115, the last indicator
    // a selection holds.
    for (int bit : {0, 31, 32, 63, 64, 115, 116, 127})
        mask.SetBit(bit);
    TIndicatorSettings s;
    s.SetSelection(mask);
    EXPECT_EQ(s.Selection[31], 1);
    EXPECT_EQ(s.Selection[115], 1);
    TIndicatorMask back;
    // Filling the word beforehand proves that GetSelection overwrites it whole: bits 116 to 127
    // must come back clear, not keep what the caller had there.
    back.m_Words[3] = 0xFFFFFFFF;
    s.GetSelection(back);
    EXPECT_EQ(back.m_Words[0], 0x80000001u);
    EXPECT_EQ(back.m_Words[1], 0x80000001u);
    EXPECT_EQ(back.m_Words[2], 1u);
    EXPECT_EQ(back.m_Words[3], 1u << (115 - 96)); // 116..127 are not part of a selection

    // Only the lowest bit of a flag is packed, and a flag of 2 is not a selection.
    s.Selection[7] = 2;
    s.Selection[8] = 3;
    s.GetSelection(back);
    EXPECT_FALSE(back.IsBitSet(7));
    EXPECT_TRUE(back.IsBitSet(8));
    EXPECT_FALSE(s.IsSelected(7));
}

TEST(TTupleInfo, CountInputs)
{
    // Indicators 12 and 71 feed two inputs each, so {12, 113} gives 2 + 1 = 3. Selecting 46 makes
    // it stand in for 44 and 45: the three together count as one input, while 44 and 45 without it
    // count as two.
    const struct {
        std::initializer_list<int> selected;
        int inputs;
    } cases[] = {
        {{}, 0},       {{113}, 1},    {{12, 113}, 3},
        {{71}, 2},     {{44, 45}, 2}, {{44, 45, 46}, 1},
        {{44, 46}, 1}, {{46}, 1},     {{1, 55, 110, 111, 112, 113, 114, 115}, 8},
    };
    for (const auto& c : cases) {
        TIndicatorSettings s = WithSelected(c.selected);
        s.CountInputs();
        // An empty list has no first element to dereference, so its case is reported as -1.
        EXPECT_EQ(s.InputCount, c.inputs) << "first " << (c.selected.size() ? *c.selected.begin() : -1);
    }
    TIndicatorSettings two = WithSelected({113});
    // A flag of 2 does not count as selected, so 12 adds nothing and only the one input of 113
    // remains.
    two.Selection[12] = 2;
    two.CountInputs();
    EXPECT_EQ(two.InputCount, 1);
}

TEST(TTupleInfo, DerivedFlagsOnlyTurnOn)
{
    // Each expected list contains the selected indicators too, since the update may add series
    // flags but must not clear one. Indicator 55 pulls in high, low, close and volume (111 to
    // 114), 90 pulls in the open (110) instead of volume, and the close comes on even for an empty
    // selection.
    const struct {
        std::initializer_list<int> selected;
        std::initializer_list<int> expected;
    } cases[] = {
        {{}, {113}},
        {{55}, {55, 111, 112, 113, 114}},
        {{90}, {90, 110, 111, 112, 113}},
        {{76}, {76, 113, 114}},
        {{110}, {110, 113}},
    };
    for (const auto& c : cases) {
        TIndicatorSettings s = WithSelected(c.selected);
        s.UpdateDerivedFlags();
        // Comparing packed masks covers all flags at once, so an unexpected extra flag fails the
        // test as surely as a missing one.
        TIndicatorMask got, want;
        s.GetSelection(got);
        for (int n : c.expected)
            want.SetBit(n);
        for (int w = 0; w < 4; ++w)
            EXPECT_EQ(got.m_Words[w], want.m_Words[w]) << "word " << w;
    }
}

TEST(TTupleInfo, RestrictToGroupedSetKeepsTheSearchGroupsAndTheirSeries)
{
    const struct {
        std::initializer_list<int> selected;
        std::initializer_list<int> expected;
    } cases[] = {
        // Ungrouped indicators go; the close is always selected.
        {{2, 12, 90, 109}, {113}},
        {{13, 44, 45, 46, 48, 81, 85}, {13, 44, 45, 46, 48, 81, 85, 113}},
        // High and low for the indicators that need them, volume for 1, 55 and 76.
        {{19}, {19, 111, 112, 113}},
        {{76}, {76, 113, 114}},
        {{1}, {1, 111, 112, 113, 114}},
        // Raw series stay, except the open, which follows the dropped indicator 90.
        {{90, 110, 114, 115}, {113, 114, 115}},
    };
    for (const auto& c : cases) {
        TIndicatorSettings s = WithSelected(c.selected);
        s.RestrictToGroupedSet();
        const TIndicatorSettings expected = WithSelected(c.expected);
        for (int n = 0; n < kIndicatorCount; ++n)
            EXPECT_EQ(s.Selection[n], expected.Selection[n])
                << "indicator " << n << " of case " << *c.selected.begin();
    }
}

TEST(TTupleInfo, FilterIndicatorsByColumnsDropsWhatTheSeriesCannotFeed)
{
    // 19 needs high and low, 76 volume, 44 only the close.
    TIndicatorSettings s = WithSelected({19, 44, 76, 111, 113});
    s.FilterIndicatorsByColumns();
    const TIndicatorSettings expected = WithSelected({44, 111, 113});
    for (int n = 0; n < kIndicatorCount; ++n)
        EXPECT_EQ(s.Selection[n], expected.Selection[n]) << "indicator " << n;
}

TEST(TTupleInfo, ArchiveRecordBytes)
{
    // Numbers 0, 33 and 113 fall in words 0, 1 and 3 of the mask. 113 is bit 17 of the last word,
    // which little-endian storage turns into 0x02 in that word's third byte.
    TIndicatorSettings s = WithSelected({0, 33, 113});
    s.MA1Period = 7;
    s.MA2Period = 8;
    s.SDPeriod = 9;
    s.BBPeriod = 10;
    s.MA1Type = 2;
    s.MA2Type = 3;
    s.SmoothingType = 4;
    const std::vector<BYTE> bytes = StoredBytes([&](CArchive& ar) { s.Serialize(ar); });
    // The record is 4 + 16 + 16 + 12 = 48 bytes. Only four periods are stored, in the order MA1,
    // MA2, SD, BB, so changing the order or width of a field breaks reading of existing records.
    const std::vector<BYTE> expected = {
        0x02, 0, 0, 0,                                            // version
        0x01, 0, 0, 0, 0x02, 0, 0, 0, 0, 0, 0, 0, 0,  0, 0x02, 0, // mask: 0, 33, 113
        7,    0, 0, 0, 8,    0, 0, 0, 9, 0, 0, 0, 10, 0, 0,    0, // periods
        2,    0, 0, 0, 3,    0, 0, 0, 4, 0, 0, 0,                 // switches
    };
    EXPECT_EQ(bytes, expected);

    TIndicatorSettings back;
    LoadingArchive ar(bytes);
    back.Serialize(*ar);
    EXPECT_EQ(ar.Remaining(), 0u);
    EXPECT_TRUE(back.IsSelected(33));
    EXPECT_TRUE(back.IsSelected(113));
    EXPECT_EQ(back.BBPeriod, 10);
    EXPECT_EQ(back.SmoothingType, 4);
}

TEST(TTupleInfo, VersionOneRecordHasNoLastSwitch)
{
    // Version 1 ends one int earlier: 4 + 16 + 16 + 8 = 44 bytes, with MA1Period at offset 20,
    // right after version and mask.
    std::vector<BYTE> bytes(44, 0);
    bytes[0] = 1;
    bytes[20] = 5; // MA1Period
    TIndicatorSettings s;
    // A value other than the default shows that loading a version 1 record resets the switch to 1
    // and does not leave the old setting in place.
    s.SmoothingType = 9;
    LoadingArchive ar(bytes);
    s.Serialize(*ar);
    EXPECT_EQ(ar.Remaining(), 0u);
    EXPECT_EQ(s.MA1Period, 5);
    EXPECT_EQ(s.SmoothingType, 1);

    // These are the neighbours of the accepted versions 1 and 2. The records have full length, so
    // the exception can only come from the version number, and 48 - 4 = 44 bytes stay unread.
    for (BYTE version : {BYTE(0), BYTE(3)}) {
        std::vector<BYTE> bad(48, 0);
        bad[0] = version;
        LoadingArchive badAr(bad);
        const CArchiveException e = CatchArchive([&] { s.Serialize(*badAr); });
        EXPECT_EQ(e.m_cause, CArchiveException::badSchema);
        EXPECT_NE(CString(e.m_strFileName).Find("TTupleInfo"), -1);
        EXPECT_EQ(badAr.Remaining(), 44u) << "nothing after the version is read";
    }
}

TEST(TNNSet, AssignmentCopiesTheTupleDeeplyButNotTheCount)
{
    TNNSet<float> a;
    a.Select(55, TRUE);
    a.Value1 = 1.5f;
    a.Value2 = 2.5f;
    a.Count = 7;
    a.InputCount = 4;
    a.m_TupleStats.m_Stats[20].m_Centre = 3.0f;
    // The array and its length are separate fields and have to be set together; the copy relies on
    // the length to know how many elements to duplicate.
    a.m_TupleStats.m_pExtraStats = std::make_unique<TSeriesStats<float>[]>(2);
    a.m_TupleStats.m_nExtraStats = 2;
    a.m_TupleStats.m_pExtraStats[1].m_Method = 4;

    TNNSet<float> b;
    // A count different from that of the source makes it visible that assignment leaves the
    // target's own Count alone, while InputCount is taken over.
    b.Count = 3;
    b = a;
    EXPECT_TRUE(b.IsSelected(55));
    EXPECT_EQ(b.Value1, 1.5f);
    EXPECT_EQ(b.Value2, 2.5f);
    EXPECT_EQ(b.Count, 3);
    EXPECT_EQ(b.InputCount, 4);
    EXPECT_EQ(b.m_TupleStats.m_Stats[20].m_Centre, 3.0f);
    ASSERT_EQ(b.m_TupleStats.m_nExtraStats, 2);
    EXPECT_NE(b.m_TupleStats.m_pExtraStats.get(), a.m_TupleStats.m_pExtraStats.get());
    EXPECT_EQ(b.m_TupleStats.m_pExtraStats[1].m_Method, 4);
    // Freeing the source array proves ownership: with a shared pointer target the following read
    // would touch released memory.
    a.m_TupleStats.m_pExtraStats.reset();
    EXPECT_EQ(b.m_TupleStats.m_pExtraStats[1].m_Method, 4);
}
