/*
 * Pins down how CFinancialSymbol holds, compares and archives a short text. The archive tests
 * either store a symbol into a byte vector or load one from bytes written out by hand, so the
 * exact layout is checked and not just the round trip. Failures are caught as archive exceptions
 * and judged by their cause.
 */
#include "foundation/market/FinancialSymbol.h"

#include <gtest/gtest.h>

#include <cstring>

#include "foundation/files/tests/ArchiveBytes.h"

namespace {

TEST(FinancialSymbol, LongTextKeepsFirstFifteenCharacters)
{
    const CFinancialSymbol fromChars("ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(fromChars.GetString(), CString("ABCDEFGHIJKLMNO"));
    CFinancialSymbol assigned("XX");
    assigned = CString("abcdefghijklmnopqrst");
    EXPECT_EQ(assigned.GetString(), CString("abcdefghijklmno"));
    // A shorter text assigned later leaves no bytes of the longer one behind.
    assigned = CString("IBM");
    EXPECT_EQ(assigned.GetString(), CString("IBM"));
    const auto bytes = StoredBytes([&](CArchive& ar) { assigned.Serialize(ar); });
    // Version 1 as a little-endian int, then the text padded with zeros to 15 bytes: 19 in all.
    EXPECT_EQ(bytes, (std::vector<BYTE>{1, 0, 0, 0, 'I', 'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(FinancialSymbol, ComparisonIgnoresCase)
{
    const CFinancialSymbol s("msft");
    EXPECT_TRUE(s == CString("MSFT"));
    EXPECT_FALSE(s != CString("MSFT"));
    // A text that is only the beginning of the other is unequal, whichever side is shorter.
    EXPECT_FALSE(s == CString("MSF"));
    EXPECT_TRUE(s != CString("MSFTX"));
    EXPECT_TRUE(CFinancialSymbol() == CString(""));
    EXPECT_TRUE(CFinancialSymbol(nullptr) == CString(""));
}

// The result is the number of characters replaced, so a second pass over the same text gives 0.
TEST(FinancialSymbol, ReplaceCharCountsWithinTheText)
{
    CFinancialSymbol s("BRK/B/X");
    EXPECT_EQ(s.ReplaceChar('/', '-'), 2);
    EXPECT_EQ(s.GetString(), CString("BRK-B-X"));
    EXPECT_EQ(s.ReplaceChar('/', '-'), 0);
    // The zero bytes after the text are not part of it.
    EXPECT_EQ(s.ReplaceChar('\0', 'Z'), 0);
    EXPECT_EQ(s.GetString(), CString("BRK-B-X"));
}

TEST(FinancialSymbol, RoundTripsAndCopiesAllBytes)
{
    const CFinancialSymbol original("^GSPC.EXAMPLE12");
    // A temporary copy is stored, so the copy constructor has to carry the whole text as well.
    const auto bytes = StoredBytes([&](CArchive& ar) { CFinancialSymbol(original).Serialize(ar); });
    ASSERT_EQ(bytes.size(), 19u);
    LoadingArchive ar(bytes);
    // The earlier text shows that loading replaces what the symbol held.
    CFinancialSymbol loaded("OLD");
    loaded.Serialize(*ar);
    EXPECT_EQ(loaded.GetString(), CString("^GSPC.EXAMPLE12"));
    const CFinancialSymbol copy(loaded);
    EXPECT_EQ(std::memcmp(&copy, &loaded, sizeof(copy)), 0);
}

// The records are full length, so the version alone causes the refusal. The symbol must keep its
// text, and the exception names the version found.
TEST(FinancialSymbol, OtherVersionsAreRefused)
{
    for (int version : {2, 0, -1}) {
        SCOPED_TRACE(version);
        LoadingArchive ar(StoredBytes([&](CArchive& a) {
            a << version;
            a.Write("ABCDEFGHIJKLMNO", 15);
        }));
        CFinancialSymbol s("KEEP");
        const CArchiveException e = CatchArchive([&] { s.Serialize(*ar); });
        EXPECT_EQ(e.m_cause, CArchiveException::badSchema);
        CString expected;
        expected.Format("CFinancialSymbol v%i", version);
        EXPECT_EQ(e.m_strFileName, expected);
        EXPECT_EQ(s.GetString(), CString("KEEP"));
    }
}

TEST(FinancialSymbol, ReadsTheTenByteOldForm)
{
    // The old form is ten bare bytes without a version. The four bytes of NEXT must stay unread,
    // as the following field starts there.
    LoadingArchive ar({'S', 'P', 'Y', 0, 0, 0, 0, 0, 0, 0, 'N', 'E', 'X', 'T'});
    CFinancialSymbol s("PREVIOUSSYMBOL");
    s.LoadOldForm(*ar);
    EXPECT_EQ(s.GetString(), CString("SPY"));
    EXPECT_EQ(ar.Remaining(), 4u);

    // All ten bytes are in use with no closing zero, so the reader has to end the text itself.
    LoadingArchive full({'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J'});
    CFinancialSymbol ten;
    ten.LoadOldForm(*full);
    EXPECT_EQ(ten.GetString(), CString("ABCDEFGHIJ"));
}

TEST(FinancialSymbol, OldFormCannotBeStored)
{
    const CArchiveException e = CatchArchive([] {
        StoredBytes([](CArchive& ar) {
            CFinancialSymbol s("X");
            s.LoadOldForm(ar);
        });
    });
    EXPECT_EQ(e.m_cause, CArchiveException::badClass);
    EXPECT_STREQ(e.m_strFileName, "CFinancialSymbol");
}

TEST(FinancialSymbol, TruncatedRecordsRaiseEndOfFile)
{
    // The version is complete but only 2 of the 15 text bytes follow; the old form below has 3 of
    // its 10.
    LoadingArchive current({1, 0, 0, 0, 'A', 'B'});
    CFinancialSymbol s;
    EXPECT_EQ(CatchArchive([&] { s.Serialize(*current); }).m_cause, CArchiveException::endOfFile);
    LoadingArchive old({'A', 'B', 'C'});
    EXPECT_EQ(CatchArchive([&] { s.LoadOldForm(*old); }).m_cause, CArchiveException::endOfFile);
}

} // namespace
