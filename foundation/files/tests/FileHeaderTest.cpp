/*
 * Checks the header made of a signature and a version stored as a double, the single integer with
 * a permitted range, and the range type both of them rely on. Bytes come from storing archives or
 * are written out by hand, and are then loaded back to compare the status, the value and any
 * exception. The statuses have the same meaning for both: 0 accepted, 3 outside the range, with 1
 * and 2 for a short or different signature. A throw flag of 1 turns the failures into archive
 * exceptions.
 */
#include "foundation/files/FileHeader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "foundation/files/tests/ArchiveBytes.h"

namespace {

const char kSignature[] = "ZEVAPred"; // 9 bytes with its terminator

// Builds a header without the function under test, so the loading tests do not depend on its
// storing side. The length includes the terminating zero.
std::vector<BYTE> Header(const char* signature, int length, double version)
{
    return StoredBytes([&](CArchive& ar) {
        ar.Write(signature, static_cast<UINT>(length));
        ar << version;
    });
}

// Nine signature bytes and eight of the double make 17. The double is stored low byte first, so
// its 0x40 comes last.
TEST(FileHeader, StoresSignatureThenVersionDouble)
{
    char signature[sizeof(kSignature)];
    std::memcpy(signature, kSignature, sizeof(signature));
    double version = 2.5;
    int status = -1;
    const auto bytes = StoredBytes([&](CArchive& ar) {
        status =
            SerializeFileHeader(ar, version, TRange<double>(1.0, 3.0), signature, 9, 1, "Prediction File");
    });
    EXPECT_EQ(status, 0);
    // 2.5 is 0x4004000000000000.
    EXPECT_EQ(bytes,
              (std::vector<BYTE>{'Z', 'E', 'V', 'A', 'P', 'r', 'e', 'd', 0, 0, 0, 0, 0, 0, 0, 0x04, 0x40}));
}

TEST(FileHeader, LoadResults)
{
    struct Case {
        const char* name;
        std::vector<BYTE> bytes;
        int expected;
        double expectedVersion; // NaN: untouched
    };
    // NaN serves as the untouched mark because no stored version in the table has that value. It
    // is unequal even to itself, which is why the check below needs isnan.
    const double untouched = std::nan("");
    const Case cases[] = {
        {"9-byte signature on a 5-byte file", {'Z', 'E', 'V', 'A', 'P'}, 1, untouched},
        {"accepted", Header(kSignature, 9, 2.0), 0, 2.0},
        {"lower limit", Header(kSignature, 9, 1.0), 0, 1.0},
        {"upper limit", Header(kSignature, 9, 3.0), 0, 3.0},
        {"other signature", Header("ZEVAPrex", 9, 2.0), 2, untouched},
        {"above", Header(kSignature, 9, 3.01), 3, 3.01},
        {"below", Header(kSignature, 9, 0.5), 3, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadingArchive ar(c.bytes);
        char signature[sizeof(kSignature)];
        std::memcpy(signature, kSignature, sizeof(signature));
        double version = untouched;
        // The limits are passed in reverse on purpose: the range orders them, so 1.0 and 3.0 are
        // both accepted and 3.01 is not.
        EXPECT_EQ(
            SerializeFileHeader(*ar, version, TRange<double>(3.0, 1.0), signature, 9, 0, "Prediction File"),
            c.expected);
        if (std::isnan(c.expectedVersion))
            EXPECT_TRUE(std::isnan(version));
        else
            EXPECT_EQ(version, c.expectedVersion);
    }
}

// The nine bytes found replace the expected ones, terminator included, so the buffer can be
// compared as a text.
TEST(FileHeader, WrongSignatureIsCopiedToCallersBuffer)
{
    LoadingArchive ar(Header("ZEVAPrex", 9, 2.0));
    char signature[sizeof(kSignature)];
    std::memcpy(signature, kSignature, sizeof(signature));
    double version = 0;
    EXPECT_EQ(SerializeFileHeader(*ar, version, TRange<double>(1.0, 3.0), signature, 9, 0, "Prediction File"),
              2);
    EXPECT_STREQ(signature, "ZEVAPrex");
}

TEST(FileHeader, ThrowFlagRaisesTheArchiveErrors)
{
    struct Case {
        const char* name;
        std::vector<BYTE> bytes;
        int cause;
        const char* firstLines;
    };
    const Case cases[] = {
        {"short", {'Z', 'E'}, CArchiveException::endOfFile, "Prediction File"},
        {"signature", Header("ZEVAPrex", 9, 2.0), CArchiveException::badClass,
         "\n\nExpecting Prediction File's file tag during file loading\nFound \"ZEVAPrex\" tag instead\n"},
        {"version", Header(kSignature, 9, 4.0), CArchiveException::badSchema,
         "\n\nExpecting Prediction File v1.00 thru v3.00 during file loading\nFound v4.00 instead\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadingArchive ar(c.bytes);
        char signature[sizeof(kSignature)];
        std::memcpy(signature, kSignature, sizeof(signature));
        double version = 0;
        const CArchiveException e = CatchArchive([&] {
            SerializeFileHeader(*ar, version, TRange<double>(1.0, 3.0), signature, 9, 1, "Prediction File");
        });
        EXPECT_EQ(e.m_cause, c.cause);
        // Only the start of the message is compared, cut to the length of the expected text.
        EXPECT_EQ(e.m_strFileName.Left(static_cast<int>(std::strlen(c.firstLines))), CString(c.firstLines));
    }
}

// The value lies far outside the range 1 to 1 and is stored all the same with status 0: the range
// is applied on loading, not on storing.
TEST(RangedInt, StoresTheValueAsFourBytes)
{
    int value = 0x01020304;
    int status = -1;
    const auto bytes = StoredBytes(
        [&](CArchive& ar) { status = SerializeRangedInt(ar, value, TRange<int>(1, 1), 1, "CNewsArticle"); });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(bytes, (std::vector<BYTE>{0x04, 0x03, 0x02, 0x01}));
}

// With the limits 1 and 2 given in reverse, 0 and 3 are refused. The value read replaces the -99
// in every case, refused or not.
TEST(RangedInt, LoadChecksTheRangeLimitsIncluded)
{
    struct Case {
        int stored, expected;
    };
    const Case cases[] = {{0, 3}, {1, 0}, {2, 0}, {3, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        LoadingArchive ar(StoredBytes([&](CArchive& a) { a << c.stored; }));
        int value = -99;
        EXPECT_EQ(SerializeRangedInt(*ar, value, TRange<int>(2, 1), 0, "TTradeSysParams"), c.expected);
        EXPECT_EQ(value, c.stored);
    }
}

TEST(RangedInt, ThrowFlagRaisesBadVersionForTheName)
{
    LoadingArchive ar(StoredBytes([](CArchive& a) { a << 2; }));
    int value = 1;
    const CArchiveException e =
        CatchArchive([&] { SerializeRangedInt(*ar, value, TRange<int>(1, 1), 1, "CNewsArticle"); });
    EXPECT_EQ(e.m_cause, CArchiveException::badSchema);
    EXPECT_EQ(e.m_strFileName.Find("\n\nExpecting CNewsArticle v1 during file loading\nFound v2 instead\n"),
              0);
}

// Two of four bytes are present. As the flag is 0, this shows that a missing value raises an
// exception rather than giving a status.
TEST(RangedInt, MissingBytesRaiseEndOfFile)
{
    LoadingArchive ar({0x01, 0x00});
    int value = 0;
    const CArchiveException e =
        CatchArchive([&] { SerializeRangedInt(*ar, value, TRange<int>(1, 1), 0, "x"); });
    EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
}

// The bounds 5 and 2 become a minimum of 2 and a maximum of 5, both inside the range. NaN is in no
// range, as every ordered comparison with it is false.
TEST(Range, BuiltFromTwoBoundsOrdersThemAndIncludesBoth)
{
    const TRange<int> r(5, 2);
    EXPECT_EQ(r.m_Min, 2);
    EXPECT_EQ(r.m_Max, 5);
    EXPECT_EQ(r.m_Value, 0);
    EXPECT_EQ(r.m_Scale, 1.0);
    const struct {
        int v;
        BOOL in;
    } cases[] = {{1, FALSE}, {2, TRUE}, {3, TRUE}, {5, TRUE}, {6, FALSE}};
    for (const auto& c : cases)
        EXPECT_EQ(r.IsInRange(c.v), c.in) << c.v;
    const TRange<int32_t> versions(1, 4);
    EXPECT_TRUE(versions.IsInRange(4));
    EXPECT_FALSE(TRange<double>(1.0, 2.0).IsInRange(std::nan("")));
}

} // namespace
