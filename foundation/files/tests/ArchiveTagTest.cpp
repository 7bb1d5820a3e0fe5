/*
 * Checks how a record's leading tag and version number are stored and loaded through
 * SerializeTagAndVersion, and the wording of the errors raised for bad ones. Each test builds its
 * bytes in memory, runs the call over a storing or loading archive, and compares the bytes,
 * status, version or exception. The status is 0 for success, 1 for a tag cut short, 2 for a
 * different tag and 3 for a version outside the range. With a throw flag of 1 the three failures
 * become archive exceptions instead. The tag is copied into a local array in each test because a
 * load can write the bytes it found back into it.
 */
#include "foundation/files/ArchiveTag.h"

#include <gtest/gtest.h>

#include <cstring>

#include "foundation/files/tests/ArchiveBytes.h"

namespace {

const char kPnLTag[] = "\nP&L\n";           // 6 bytes with its terminator
const char kTransGrpTag[] = "\nTransGrp\n"; // 11 bytes

// The first list is taken by value, so it can be extended and returned without touching the
// caller's bytes.
std::vector<BYTE> Concat(std::vector<BYTE> a, const std::vector<BYTE>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The length is given by the caller rather than measured, because the stored tag includes its
// terminating zero, which strlen would leave out.
std::vector<BYTE> TagBytes(const char* tag, int length)
{
    return std::vector<BYTE>(tag, tag + length);
}

// Written through the archive's own operator, so the bytes have exactly the form a load expects.
std::vector<BYTE> IntBytes(int v)
{
    return StoredBytes([v](CArchive& ar) { ar << v; });
}

// Ten bytes in all: the six of the tag with its terminator, then version 3 in four bytes with the
// low byte first. The status starts at -1 so that the 0 must come from the call.
TEST(ArchiveTag, StoresTagBytesThenLittleEndianVersion)
{
    char tag[sizeof(kPnLTag)];
    std::memcpy(tag, kPnLTag, sizeof(tag));
    int version = 3;
    int status = -1;
    const auto bytes = StoredBytes([&](CArchive& ar) {
        status = SerializeTagAndVersion(ar, &version, TRange<int>(3, 3), tag, 6, 1, "TProfitAndLoss");
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(bytes, (std::vector<BYTE>{0x0A, 0x50, 0x26, 0x4C, 0x0A, 0x00, 0x03, 0x00, 0x00, 0x00}));
}

// The text has 12 letters, so in the array of 14 the positions 12 and 13 are zero. All 14 bytes
// are stored, not just those up to the first zero, which puts the version at position 14 and makes
// the total 14 + 4 = 18.
TEST(ArchiveTag, WebLinksTagKeepsBothTrailingZeros)
{
    char tag[14] = "WebLinksFile";
    int version = 2;
    const auto bytes = StoredBytes(
        [&](CArchive& ar) { SerializeTagAndVersion(ar, &version, TRange<int>(1, 2), tag, 14, 0, "x"); });
    // An assertion rather than an expectation, since the lines below index into the bytes.
    ASSERT_EQ(bytes.size(), 18u);
    EXPECT_EQ(bytes[12], 0);
    EXPECT_EQ(bytes[13], 0);
    EXPECT_EQ(bytes[14], 2);
}

TEST(ArchiveTag, LoadsMatchingTagAndAcceptedVersion)
{
    LoadingArchive ar(Concat(TagBytes(kPnLTag, 6), IntBytes(4)));
    char tag[sizeof(kPnLTag)];
    std::memcpy(tag, kPnLTag, sizeof(tag));
    int version = 0;
    EXPECT_EQ(SerializeTagAndVersion(*ar, &version, TRange<int>(3, 5), tag, 6, 1, "TProfitAndLoss"), 0);
    EXPECT_EQ(version, 4);
    // A load must stop right after the version, or the fields that follow in a real record would
    // be read from the wrong place.
    EXPECT_EQ(ar.Remaining(), 0u);
}

// The version starts at -1, which tells two kinds of failure apart: a short or different tag
// leaves it alone, while a version outside 3 to 5 is still handed back, so the caller can see what
// was found. The tag is compared over its full length: the "zero byte differs" case changes just
// the terminator to 0x41 and gets status 2. Both limits belong to the range, and a flag of 2
// returns the status just as 0 does.
TEST(ArchiveTag, StatusCodesWithoutThrowFlag)
{
    struct Case {
        const char* name;
        std::vector<BYTE> bytes;
        int throwFlag;
        int expected;
        int expectedVersion; // -1: untouched
    };
    const Case cases[] = {
        {"short raw read", {0x0A, 0x50, 0x26}, 0, 1, -1},
        {"empty archive", {}, 0, 1, -1},
        {"other letter", Concat(TagBytes("\nP&M\n", 6), IntBytes(3)), 0, 2, -1},
        {"zero byte differs", Concat({0x0A, 0x50, 0x26, 0x4C, 0x0A, 0x41}, IntBytes(3)), 0, 2, -1},
        {"version above", Concat(TagBytes(kPnLTag, 6), IntBytes(6)), 0, 3, 6},
        {"version below", Concat(TagBytes(kPnLTag, 6), IntBytes(2)), 0, 3, 2},
        {"lower limit", Concat(TagBytes(kPnLTag, 6), IntBytes(3)), 0, 0, 3},
        {"upper limit", Concat(TagBytes(kPnLTag, 6), IntBytes(5)), 0, 0, 5},
        {"flag 2 returns too", Concat(TagBytes(kPnLTag, 6), IntBytes(9)), 2, 3, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadingArchive ar(c.bytes);
        char tag[sizeof(kPnLTag)];
        std::memcpy(tag, kPnLTag, sizeof(tag));
        int version = -1;
        EXPECT_EQ(
            SerializeTagAndVersion(*ar, &version, TRange<int>(3, 5), tag, 6, c.throwFlag, "TProfitAndLoss"),
            c.expected);
        EXPECT_EQ(version, c.expectedVersion);
    }
}

// On status 2 the caller's buffer holds the tag that was read, so the caller can test it against
// another one. The version is not touched.
TEST(ArchiveTag, WrongTagLeavesFoundBytesInCallersBuffer)
{
    const std::vector<BYTE> found = TagBytes("\nTransGrq\n", 11);
    LoadingArchive ar(Concat(found, IntBytes(1)));
    char tag[sizeof(kTransGrpTag)];
    std::memcpy(tag, kTransGrpTag, sizeof(tag));
    int version = 0;
    EXPECT_EQ(SerializeTagAndVersion(*ar, &version, TRange<int>(1, 1), tag, 11, 0, "TTransactionsGroup"), 2);
    EXPECT_EQ(std::vector<BYTE>(tag, tag + 11), found);
    EXPECT_EQ(version, 0);
}

// Three of the six tag bytes are present. The exception's file name field carries the record name
// passed in, not the name of a file.
TEST(ArchiveTag, ShortReadWithThrowFlagIsEndOfFileNamedForTheRecord)
{
    LoadingArchive ar({0x0A, 0x50, 0x26});
    char tag[sizeof(kPnLTag)];
    std::memcpy(tag, kPnLTag, sizeof(tag));
    int version = 0;
    const CArchiveException e = CatchArchive(
        [&] { SerializeTagAndVersion(*ar, &version, TRange<int>(3, 5), tag, 6, 1, "TProfitAndLoss"); });
    EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
    EXPECT_STREQ(e.m_strFileName, "TProfitAndLoss");
}

// The tag is complete and matches, but two of the four version bytes are missing. The throw flag
// covers the returned statuses only; running out of data inside the version raises an exception
// even with flag 0.
TEST(ArchiveTag, MissingVersionBytesRaiseEndOfFileEvenWithoutThrowFlag)
{
    LoadingArchive ar(Concat(TagBytes(kPnLTag, 6), {0x03, 0x00}));
    char tag[sizeof(kPnLTag)];
    std::memcpy(tag, kPnLTag, sizeof(tag));
    int version = 0;
    const CArchiveException e = CatchArchive(
        [&] { SerializeTagAndVersion(*ar, &version, TRange<int>(3, 5), tag, 6, 0, "TProfitAndLoss"); });
    EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
}

// The line breaks around the found tag are taken out, so "\nTransGrq\n" appears in the message as
// "TransGrq" and does not split its line.
TEST(ArchiveTag, WrongTagWithThrowFlagNamesFoundTextWithoutLineBreaks)
{
    LoadingArchive ar(Concat(TagBytes("\nTransGrq\n", 11), IntBytes(1)));
    char tag[sizeof(kTransGrpTag)];
    std::memcpy(tag, kTransGrpTag, sizeof(tag));
    int version = 0;
    const CArchiveException e = CatchArchive(
        [&] { SerializeTagAndVersion(*ar, &version, TRange<int>(1, 1), tag, 11, 1, "TTransactionsGroup"); });
    EXPECT_EQ(e.m_cause, CArchiveException::badClass);
    EXPECT_STREQ(e.m_strFileName,
                 "\n\nExpecting TTransactionsGroup's file tag during file loading\n"
                 "Found \"TransGrq\" tag instead\n"
                 "Try restarting ZEVA and reopen the file to correct\n"
                 "If it still fails, you will need to recreate the file.\n\nError: The file");
    // The caller's tag is not overwritten when the error is raised.
    EXPECT_EQ(std::memcmp(tag, kTransGrpTag, 11), 0);
}

// The message names the range as "v3 thru v5", or as a single "v5" when both limits are equal. A
// negative stored number is printed as it is.
TEST(ArchiveTag, BadVersionWithThrowFlagDescribesTheRange)
{
    struct Case {
        int min, max, stored;
        const char* rangeText;
        const char* foundText;
    };
    const Case cases[] = {
        {3, 5, 6, "v3 thru v5", "Found v6 instead"},
        {3, 5, 2, "v3 thru v5", "Found v2 instead"},
        {5, 5, 4, "v5", "Found v4 instead"},
        {1, 1, -7, "v1", "Found v-7 instead"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rangeText);
        LoadingArchive ar(Concat(TagBytes(kPnLTag, 6), IntBytes(c.stored)));
        char tag[sizeof(kPnLTag)];
        std::memcpy(tag, kPnLTag, sizeof(tag));
        int version = 0;
        const CArchiveException e = CatchArchive([&] {
            SerializeTagAndVersion(*ar, &version, TRange<int>(c.min, c.max), tag, 6, 1, "TProfitAndLoss");
        });
        EXPECT_EQ(e.m_cause, CArchiveException::badSchema);
        const CString expected = CString("\n\nExpecting TProfitAndLoss ") + c.rangeText +
                                 " during file loading\n" + c.foundText +
                                 "\nTry restarting ZEVA and reopen the file to correct\n"
                                 "If it still fails, you will need to recreate the file.\n\nError: The file";
        EXPECT_EQ(e.m_strFileName, expected);
        // The version is handed back before the exception is raised, so it is the stored one even
        // on this path.
        EXPECT_EQ(version, c.stored);
    }
}

// Double versions are shown with two decimals, so 3.126 reads as v3.13, and equal limits again
// give one number instead of a range.
TEST(ArchiveTag, DoubleVersionTexts)
{
    struct Case {
        double min, max, found;
        const char* text;
    };
    const Case cases[] = {
        {1.0, 2.5, 3.126,
         "\n\nExpecting Prediction File v1.00 thru v2.50 during file loading\nFound v3.13 instead\n"},
        {2.0, 2.0, 1.5, "\n\nExpecting Prediction File v2.00 during file loading\nFound v1.50 instead\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const CArchiveException e = CatchArchive(
            [&] { ThrowBadArchiveVersionDouble("Prediction File", TRange<double>(c.min, c.max), c.found); });
        EXPECT_EQ(e.m_cause, CArchiveException::badSchema);
        EXPECT_EQ(e.m_strFileName,
                  CString(c.text) +
                      "Try restarting ZEVA and reopen the file to correct\n"
                      "If it still fails, you will need to recreate the file.\n\nError: The file");
    }
}

// Breaks inside the tag go as well as those at its ends: "\r\nWeb\r\nLinks\n" is joined to
// "WebLinks". Find gives -1 when the text is absent.
TEST(ArchiveTag, BadTagRemovesCarriageReturnsToo)
{
    const CArchiveException e =
        CatchArchive([] { ThrowBadArchiveTag("CWebLinksImp", "\r\nWeb\r\nLinks\n"); });
    EXPECT_NE(e.m_strFileName.Find("Found \"WebLinks\" tag instead\n"), -1);
}

} // namespace
