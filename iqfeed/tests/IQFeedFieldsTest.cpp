#include "iqfeed/IQFeedFields.h"

#include <gtest/gtest.h>

namespace {

TEST(IQFeedFields, SplitsUpToTheWantedCountAndKeepsTheRestInTheLastField)
{
    CIQFeedFields f;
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

} // namespace
