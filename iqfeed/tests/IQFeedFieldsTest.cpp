/*
 * Checks how CIQFeedFields cuts a comma-separated line into fields and reads them as numbers.
 * Split must come first; afterwards the fields are read by index, and an index past the count
 * gives an empty text, offset -1 or the number 0. The number readings are held against those of
 * the C runtime.
 */
#include "iqfeed/IQFeedFields.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

TEST(IQFeedFields, SplitsUpToTheWantedCountAndKeepsTheRestInTheLastField)
{
    CIQFeedFields f;
    // The carriage return is dropped, so the length is 35. The third field begins at 20 and keeps
    // its commas.
    ASSERT_EQ(f.Split("S,UPDATE FIELDNAMES,Symbol,Last,Bid\r", 3), 3);
    EXPECT_STREQ(f[0], "S");
    EXPECT_STREQ(f[1], "UPDATE FIELDNAMES");
    EXPECT_STREQ(f[2], "Symbol,Last,Bid");
    EXPECT_EQ(f.Offset(2), 20);
    EXPECT_EQ(f.LineLength(), 35);
    EXPECT_STREQ(f[3], "");
    EXPECT_EQ(f.Offset(3), -1);
}

TEST(IQFeedFields, KeepsEmptyFieldsAndReadsNumbersLikeTheCRuntime)
{
    CIQFeedFields f;
    ASSERT_EQ(f.Split("Q,,12.5x,,7", 10), 5);
    EXPECT_EQ(f.Length(1), 0);
    EXPECT_FLOAT_EQ(f.Float(2), 12.5f);
    EXPECT_EQ(f.Int(4), 7);
    EXPECT_EQ(f.Int(9), 0);
    // The search begins at the second byte, so a leading comma is no separator.
    ASSERT_EQ(f.Split(",a,b", 10), 2);
    EXPECT_STREQ(f[0], ",a");
}

TEST(IQFeedFields, ReadsEveryFormOfNumberAsTheCRuntimeDoes)
{
    // Plain numbers take a quicker road than the rest; both must end where atoi and atof end.
    const struct {
        // The integer reading stops at the first character atoi doesn't take: 1e3 gives 1 and 0x10
        // gives 0, while the real reading gives 1000 and 16.
        const char* text;
        int integer;
        double real;
    } cases[] = {
        {"101.25", 101, 101.25},
        {"-0.5", 0, -0.5},
        {"300", 300, 300.0},
        {"+5", 5, 5.0},
        {" 7", 7, 7.0},
        {"12abc", 12, 12.0},
        {"1e3", 1, 1000.0},
        {"2.5E-1", 2, 0.25},
        {"0x10", 0, 16.0},
        {"-", 0, 0.0},
        {".", 0, 0.0},
        {".75", 0, 0.75},
        {"1.2.3", 1, 1.2},
        {"2147483648", -2147483647 - 1, 2147483648.0},
        {"", 0, 0.0},
    };
    CIQFeedFields f;
    for (const auto& c : cases) {
        ASSERT_EQ(f.Split(std::string("Q,") + c.text, 2), 2) << c.text;
        EXPECT_EQ(f.Int(1), c.integer) << c.text;
        EXPECT_EQ(f.Double(1), c.real) << c.text;
        EXPECT_EQ(f.Float(1), static_cast<float>(c.real)) << c.text;
    }
}

TEST(IQFeedFields, PlainDecimalsGetTheCRuntimesVeryBits)
{
    // Prices with many digits and halfway cases, where a reading that rounds twice differs.
    CIQFeedFields f;
    const char* texts[] = {"0.1",
                           "101.3",
                           "9007199254740993",
                           "0.30000000000000004",
                           "123456.789012345678",
                           "1.00000005960464477539062500001",
                           "340282356779733661637539395458142568448",
                           "0.000000000000000000001",
                           "-99999.99999"};
    for (const char* text : texts) {
        ASSERT_EQ(f.Split(std::string("Q,") + text, 2), 2);
        const double expected = std::strtod(text, nullptr), read = f.Double(1);
        // Compares bytes, so even a zero of the wrong sign would fail.
        EXPECT_EQ(std::memcmp(&expected, &read, sizeof expected), 0) << text;
        // Float must be the double rounded once more. The sixth text becomes 1 + 2^-24 as a double
        // and then 1.0f, where reading straight to float would give the next float above 1.
        EXPECT_EQ(f.Float(1), static_cast<float>(expected)) << text;
    }
}

} // namespace
