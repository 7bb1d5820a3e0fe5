/*
 * Checks how contact data is read from text, printed and archived. The parsing and formatting
 * tests feed free functions with literal text and compare results, including the values left
 * behind when a parse fails. The archive tests write a CContactInst into a byte vector, compare it
 * with a hand-built layout and load it back, so a changed field order or width shows up as a byte
 * difference.
 */
#include <gtest/gtest.h>

#include "foundation/files/tests/ArchiveBytes.h"
#include "foundation/files/tests/ByteWriter.h"
#include "portfolio/ContactInst.h"

// The number and the flag are separate results. "123" still returns 123 but is flagged FALSE, 13
// digits pass and 14 do not, and 19 digits return 0 instead of a partial number.
TEST(Contact, ParsePhoneNumber)
{
    struct Case {
        const char* text;
        int64_t number;
        BOOL valid;
    } cases[] = {
        {"+1 (212) 555-1234", 12125551234LL, TRUE},
        {"555-1234", 5551234, TRUE},
        {"123", 123, FALSE},
        {"", 0, FALSE},
        {"1.234.567.890.123", 1234567890123LL, TRUE},  // 13 digits
        {"12345678901234", 12345678901234LL, FALSE},   // 14 digits
        {"123456789012345678", 123456789012345678LL, FALSE},
        {"1234567890123456789", 0, FALSE},             // 19 digits would overflow
        {"12-34-56-78-90-12-34-5", 123456789012345LL, FALSE}, // hyphens go before the 20-character cut
        {"123456789012345678 (9)", 123456789012345678LL, FALSE}, // the last digit lies past the 20-character cut
    };
    for (const Case& c : cases) {
        // Neither TRUE nor FALSE, so a parser that leaves the flag unwritten fails the comparison
        // below.
        BOOL valid = -1;
        const int64_t n = ParsePhoneNumber(c.text, &valid);
        EXPECT_EQ(n, c.number) << c.text;
        EXPECT_EQ(valid, c.valid) << c.text;
    }
    // The flag pointer is optional; a null one must still give the number.
    EXPECT_EQ(ParsePhoneNumber("555-1234", nullptr), 5551234);
}

TEST(Contact, FormatPhoneNumber)
{
    EXPECT_EQ(FormatPhoneNumber(5551234), CString("555-1234"));
    EXPECT_EQ(FormatPhoneNumber(2125551234), CString("(212) 555-1234"));
    // An integer cannot keep a leading zero, so the nine digits 201234567 get it back in the
    // printed area code, (02).
    EXPECT_EQ(FormatPhoneNumber(201234567), CString("(02) 0123 4567"));
    EXPECT_EQ(FormatPhoneNumber(4412345678901LL), CString("+ 44 (1) 2345 678 901"));
    // Eight digits match no layout and give empty text, as zero does.
    EXPECT_EQ(FormatPhoneNumber(12345678), CString(""));
    EXPECT_EQ(FormatPhoneNumber(0), CString(""));
}

TEST(Contact, ParseCityStateZip)
{
    struct Case {
        const char* text;
        int market;
        BOOL ok;
        const char *city, *state, *zip;
    } cases[] = {
        {"Redmond, WA 98052", 0, TRUE, "Redmond", "WA", "98052"},
        {"Redmond WA 98052", 0, FALSE, "", "", ""},
        {"Austin, Texas", 0, TRUE, "Austin", "Texas", " "},
        {"Milton Keynes, Buckinghamshire North 12345", 7, TRUE, "Milton Keynes", "Buckinghamshire North", "12345"},
        {"London, Greater London", 7, FALSE, "", "", ""},
        {"Paris 75008", 5, TRUE, "Paris", "", "75008"},
    };
    for (const Case& c : cases) {
        // Prefilled so that a refused text must be seen to clear all three outputs, not just leave
        // them alone.
        CString city = "x", state = "x", zip = "x";
        EXPECT_EQ(ParseCityStateZip(c.text, city, state, zip, c.market), c.ok) << c.text;
        EXPECT_EQ(city, CString(c.city)) << c.text;
        EXPECT_EQ(state, CString(c.state)) << c.text;
        EXPECT_EQ(zip, CString(c.zip)) << c.text;
    }
}

TEST(Contact, StoredForm)
{
    CContactInst c;
    c.Address.Street = "1 Main St";
    c.Address.City = "Town";
    c.Address.AddressText6 = "six";
    c.CompanyName = "Co";
    c.Website = "https://co.example";
    c.FromProfile = 1;
    c.Number1 = -2;
    c.Phone = 0x123456789LL;
    c.Fax = 7;
    c.Number2 = 8;
    const std::vector<BYTE> bytes = StoredBytes([&](CArchive& ar) { c.Serialize(ar); });
    ByteWriter golden;
    // The address record comes first with its own version 1 and seven strings; AddressText6 is the
    // sixth.
    golden.I(1).S("1 Main St").S("Town").S("").S("").S("").S("six").S("");
    golden.I(1).S("").S("").S("Co").S("").S("").S("https://co.example").I(1);
    // 64-bit fields are stored as two 32-bit halves, low half first: -2 becomes -2 and -1, and
    // 0x123456789 becomes 0x23456789 and 1.
    golden.I(-2).I(-1).I(0x23456789).I(1).I(7).I(0).I(8).I(0);
    EXPECT_EQ(bytes, golden.Bytes());

    LoadingArchive ar(bytes);
    CContactInst back;
    back.Serialize(*ar);
    EXPECT_EQ(back.Address.Street, c.Address.Street);
    EXPECT_EQ(back.Address.AddressText6, c.Address.AddressText6);
    EXPECT_EQ(back.Website, c.Website);
    EXPECT_EQ(back.FromProfile, 1);
    EXPECT_EQ(back.Number1, -2);
    EXPECT_EQ(back.Phone, 0x123456789LL);
    EXPECT_EQ(back.Fax, 7);
    EXPECT_EQ(back.Number2, 8);
}

TEST(Contact, SecondVersionIsRefused)
{
    ByteWriter w;
    w.I(1);
    // A valid, empty address record has to precede the contact's version, or the load would stop
    // inside the address instead of at the 2.
    for (int i = 0; i < 7; ++i) w.S("");
    w.I(2);
    LoadingArchive ar(w.Bytes());
    CContactInst c;
    const CArchiveException e = CatchArchive([&] { c.Serialize(*ar); });
    EXPECT_EQ(e.m_cause, CArchiveException::badSchema);
    EXPECT_NE(CString(e.m_strFileName).Find("CContactInst"), -1);
}
