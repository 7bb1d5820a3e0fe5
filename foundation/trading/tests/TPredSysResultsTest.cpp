/*
 * Checks how TPredSysResults allocates, copies, compares and stores its data. A single Allocate
 * call provides one Values and one Times array, and the three sections point into them one behind
 * the other. Sample builds the filled record that the copy and byte tests share, while old and
 * damaged streams are put together with ByteWriter. After a successful load, a Remaining count of
 * zero shows that the loader consumed the whole stream.
 */
#include "foundation/trading/TPredSysResults.h"

#include <gtest/gtest.h>

#include "foundation/files/tests/ArchiveBytes.h"
#include "foundation/files/tests/ArchiveCuts.h"
#include "foundation/files/tests/ByteWriter.h"

namespace {

constexpr __time64_t kT0 = 1700000000;
constexpr __time64_t kDay = 86400;

TEST(TPredSysResults, AllocateLaysOutTheSections)
{
    TPredSysResults r;
    // The sections need 5 + 3 + 2 = 10 entries and start at offsets 0, 5 and 8; the capacity of 20
    // leaves spare room.
    ASSERT_TRUE(r.Allocate(5, 3, 2, CTimeSpan(600)));
    EXPECT_EQ(r.Capacity, 20);
    EXPECT_EQ(r.Sections[0].Values, r.Values);
    EXPECT_EQ(r.Sections[1].Values, r.Values + 5);
    EXPECT_EQ(r.Sections[2].Values, r.Values + 8);
    EXPECT_EQ(r.Sections[2].Times, r.Times + 8);
    EXPECT_EQ(r.SpanB.GetTotalSeconds(), 600);
    // A smaller total keeps the storage and clears it.
    r.Values[3] = 7;
    r.Stat1 = 2;
    float* const kept = r.Values;
    // 1 + 0 + 4 = 5 entries fit the existing 20, so the pointers stay. The empty middle section
    // gets a null pointer, and the last one starts at offset 1.
    ASSERT_TRUE(r.Allocate(1, 0, 4));
    EXPECT_EQ(r.Values, kept);
    EXPECT_EQ(r.Values[3], 0.0f);
    EXPECT_EQ(r.Stat1, 0.0);
    EXPECT_EQ(r.Sections[1].Values, nullptr);
    EXPECT_EQ(r.Sections[2].Values, r.Values + 1);
    // A total of zero is refused and also releases the arrays held so far.
    EXPECT_FALSE(r.Allocate(0, 0, 0));
    EXPECT_EQ(r.Values, nullptr);
    EXPECT_EQ(r.Times, nullptr);
    EXPECT_EQ(r.Capacity, 0);
    // The sum is a positive 2, so the negative count has to be caught on its own.
    EXPECT_FALSE(r.Allocate(-3, 5, 0));
    EXPECT_EQ(r.Sections[0].Values, nullptr);
}

TPredSysResults Sample()
{
    TPredSysResults r;
    r.Allocate(2, 0, 1);
    r.Sections[0].Values[0] = 1;
    r.Sections[0].Values[1] = 2;
    r.Sections[0].Times[0] = CTime(kT0);
    r.Sections[0].Times[1] = CTime(kT0 + kDay);
    r.Sections[2].Values[0] = 3.5f;
    r.Sections[2].Times[0] = CTime(kT0 + 2 * kDay);
    r.Stat1 = 0.5;
    r.Stat2 = 1.5;
    r.Stat3 = -2;
    r.BasePrice = 10.5f;
    r.StatInt = 3;
    r.ResultTime = CTime(kT0);
    r.SpanB = CTimeSpan(3600);
    r.SpanA = CTimeSpan(kDay);
    r.Name = "IBM";
    return r;
}

TEST(TPredSysResults, CopiesCompareEqualUntilAnEntryDiffers)
{
    const TPredSysResults r = Sample();
    TPredSysResults copy;
    copy.ResultTime = CTime(5);
    copy = r;
    EXPECT_TRUE(copy.IsSame(r));
    EXPECT_NE(copy.Values, r.Values);
    EXPECT_EQ(copy.Name, CString("IBM"));
    // The values still match here; a single changed time must be enough to make the records
    // differ.
    copy.Sections[2].Times[0] = CTime(kT0);
    EXPECT_FALSE(copy.IsSame(r));
    TPredSysResults empty;
    EXPECT_FALSE(empty.IsSame(r));
    EXPECT_TRUE(empty.IsSame(TPredSysResults()));
    // An unset result time is not copied.
    TPredSysResults target = Sample();
    TPredSysResults source = Sample();
    source.ResultTime = CTime();
    target = source;
    EXPECT_EQ(target.ResultTime.GetTime(), kT0);
}

TEST(TPredSysResults, CurrentSectionGoldenBytes)
{
    const TPredSysResults r = Sample();
    // r is const, so a temporary copy is serialized, and the expected bytes also depend on the
    // copy keeping the stored fields.
    const auto bytes = StoredBytes([&](CArchive& ar) { TPredSysResults(r).Serialize(ar); });
    // Section 2 holds nothing and writes nothing.
    EXPECT_BYTES_EQ(bytes, "0a50534f0a0003000000020000000000000001000000000000000000e03f0000"
                           "00000000f83f00000000000000c0000028410300000000f1536500000000100e"
                           "00000000000080510100000000000000803f0000004000f15365000000008042"
                           "556500000000000060400094566500000000");
    LoadingArchive ar(bytes);
    TPredSysResults loaded;
    // Starting with 20 entries in the first section makes sure that loading replaces an existing
    // layout instead of relying on an empty record.
    loaded.Allocate(20, 0, 0);
    loaded.Serialize(*ar);
    EXPECT_EQ(ar.Remaining(), 0u);
    EXPECT_TRUE(loaded.IsSame(r));
    ExpectEveryCutFails(bytes, [](CArchive& a) { TPredSysResults().Serialize(a); },
                        {CArchiveException::endOfFile, CArchiveException::badSchema});
}

TEST(TPredSysResults, OldSections)
{
    for (int version : {1, 2}) {
        ByteWriter w;
        w.Tag("\nPSO\n").I(version).I(1).I(0).I(2).D(0.5).D(1.5).D(-2).D(10.5).I(3).T(kT0).T(3600);
        // Only version 2 stores this second span. A version 1 load has to leave SpanA at the 99
        // seconds set beforehand.
        if (version == 2) w.T(7200);
        // A section's values come first and then its times: one of each for the first section, two
        // of each for the last.
        w.D(1.25).T(kT0).D(2.5).D(3.5).T(kT0 + kDay).T(kT0 + 2 * kDay);
        LoadingArchive ar(w);
        TPredSysResults r;
        r.SpanA = CTimeSpan(99);
        r.Serialize(*ar);
        EXPECT_EQ(ar.Remaining(), 0u) << version;
        EXPECT_EQ(r.SpanA.GetTotalSeconds(), version == 1 ? 99 : 7200) << version;
        EXPECT_EQ(r.SpanB.GetTotalSeconds(), 3600) << version;
        EXPECT_EQ(r.BasePrice, 10.5f) << version;
        EXPECT_EQ(r.Sections[0].Values[0], 1.25f) << version;
        EXPECT_EQ(r.Sections[2].Values[1], 3.5f) << version;
        EXPECT_EQ(r.Sections[2].Times[1].GetTime(), kT0 + 2 * kDay) << version;
        ExpectEveryCutFails(w, [](CArchive& a) { TPredSysResults().Serialize(a); },
                            {CArchiveException::endOfFile, CArchiveException::badSchema});
    }
    // StoredBytes serves here to supply a storing archive, which the old loader must reject under
    // its own name.
    StoredBytes([](CArchive& a) {
        EXPECT_EQ(CatchArchive([&] { TPredSysResults().LoadV1V2(a, 1); }).m_strFileName,
                  CString("TPredSysResults v1 and v2"));
    });
}

TEST(TPredSysResults, CountsBeyondTheDataAreRefused)
{
    // A negative count is invalid, and a billion entries cannot lie in the 60 bytes that follow.
    // Values must still be null afterwards, so the refusal has to come before an allocation.
    for (int count : {-1, 1000000000}) {
        LoadingArchive ar(ByteWriter().Tag("\nPSO\n").I(3).I(count).I(0).I(0).Zeros(60));
        TPredSysResults r;
        const auto e = CatchArchive([&] { r.Serialize(*ar); });
        EXPECT_EQ(e.m_cause, CArchiveException::badSchema);
        EXPECT_EQ(e.m_strFileName, CString("TPredSysResults"));
        EXPECT_EQ(r.Values, nullptr);
    }
}

} // namespace
