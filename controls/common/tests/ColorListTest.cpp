#include "controls/common/ColorList.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct ColorCase {
    const char* text;
    int count;                      // CountListEntries
    std::vector<COLORREF> expected; // parsed with the count as capacity
};

TEST(ColorList, ParsesTriplesFormsAndNames)
{
    const ColorCase cases[] = {
        {"255,0,0;RGB(0,0,255)", 2, {RGB(255, 0, 0), RGB(0, 0, 255)}},
        {"255,0,0;0,0,255;", 2, {RGB(255, 0, 0), RGB(0, 0, 255)}},
        {"128", 1, {RGB(128, 128, 128)}},
        {"", 0, {}},
        {";", 0, {}},
        // The empty middle item is taken in order; the count stops before the last.
        {"1,2,3;;4,5,6", 2, {RGB(1, 2, 3), RGB(0, 0, 0)}},
        // A missing comma reads the whole item again for that channel.
        {"10,20", 1, {RGB(10, 20, 10)}},
        {"RGB(7, 8, 9)", 1, {RGB(7, 8, 9)}},
        // Low 8 bits, after saturating: no overflow on long numbers.
        {"256,-1,99999999999999999999", 1, {RGB(0, 255, 255)}},
        {"-99999999999999999999", 1, {RGB(0, 0, 0)}},
        {"no digits", 1, {RGB(0, 0, 0)}},
        // Names by their hash: this item hashes to the red entry, this one to the entry of -1
        // (read as numbers); names are case-sensitive.
        {"azzye;atzaiz;AZZYE", 3, {RGB(255, 0, 0), RGB(0, 0, 0), RGB(0, 0, 0)}},
        {"aqxaat", 1, {RGB(0, 0, 255)}},
    };
    for (const ColorCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CountListEntries(c.text), c.count);
        std::vector<COLORREF> out(8, 0xABCDEF);
        const int n = ParseColorList(c.text, out.data(), c.count);
        ASSERT_EQ(n, static_cast<int>(c.expected.size()));
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(out[i], c.expected[i]) << i;
        EXPECT_EQ(out[n], 0xABCDEFu); // nothing beyond what was stored
    }
}

TEST(ColorList, StopsAtTheCapacity)
{
    COLORREF out[2] = {};
    EXPECT_EQ(ParseColorList("1,1,1;2,2,2;3,3,3", out, 2), 2);
    EXPECT_EQ(out[1], RGB(2, 2, 2));
    EXPECT_EQ(ParseColorList("1,1,1", out, 0), 0);
    EXPECT_EQ(ParseColorList(nullptr, out, 2), 0);
}

TEST(ColorList, ParsesPositions)
{
    struct Case {
        const char* text;
        int capacity;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {"0.0000;0.5000;1.0000", 3, {0.0, 0.5, 1.0}},
        {"0.25;;0.75", 3, {0.25, 0.0}}, // two entries; the empty item is 0
        {"0.1;0.2;0.3", 2, {0.1, 0.2}},
        {"-1", 4, {-1.0}},
        {"", 4, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<double> out(8, 42.0);
        const int n = ParsePositionList(c.text, out.data(), c.capacity);
        ASSERT_EQ(n, static_cast<int>(c.expected.size()));
        for (int i = 0; i < n; ++i)
            EXPECT_DOUBLE_EQ(out[i], c.expected[i]) << i;
    }
}

TEST(ColorList, FormatsBothLists)
{
    const COLORREF colors[] = {RGB(255, 0, 0), RGB(0, 0, 255)};
    EXPECT_EQ(FormatColorList(colors, 2), "255,0,0;0,0,255;");
    EXPECT_EQ(FormatColorList(colors, 0), "");
    const double positions[] = {0, 0.5, 1, 0.33333};
    EXPECT_EQ(FormatPositionList(positions, 3), "0.0000;0.5000;1.0000");
    // Four decimals: 0.33333 reads back as 0.3333.
    double back = 0;
    ASSERT_EQ(ParsePositionList(FormatPositionList(positions + 3, 1), &back, 1), 1);
    EXPECT_DOUBLE_EQ(back, 0.3333);
    const double huge[] = {1e300};
    EXPECT_EQ(FormatPositionList(huge, 1).GetLength(), 306); // 301 digits, ".", four decimals
}

TEST(ColorList, ListsReadBackWhatTheyWrite)
{
    const COLORREF colors[] = {RGB(1, 2, 3), RGB(200, 100, 50), RGB(0, 0, 0)};
    const CString text = FormatColorList(colors, 3);
    COLORREF back[3] = {};
    ASSERT_EQ(ParseColorList(text, back, CountListEntries(text)), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(back[i], colors[i]);
}

} // namespace
