/*
 * Checks how file extensions map to numeric type codes, and the weighted byte sum used as a hash
 * for short texts.
 */
#include "foundation/files/FileTypes.h"

#include <gtest/gtest.h>

TEST(FileTypesTest, TextHashWeights)
{
    EXPECT_EQ(GetTextHash("", 4), 0u);
    // Weights 1, 10, 100, 1000, then back to 1.
    EXPECT_EQ(GetTextHash("\x01\x01\x01\x01\x01", 4), 1112u);
    // With two weights the third byte starts again at 1, so the next line adds 4 and not 400.
    EXPECT_EQ(GetTextHash("\x02\x03", 2), 2u + 30u);
    EXPECT_EQ(GetTextHash("\x02\x03\x04", 2), 2u + 30u + 4u);
    EXPECT_EQ(GetTextHash("\xFF", 4), 255u); // bytes count as unsigned
    // Two real extensions collide: 99 + 1040 + 10900 and 119 + 1120 + 10800 both give 12039, so
    // the hash alone cannot tell them apart.
    EXPECT_EQ(GetTextHash("chm", 4), GetTextHash("wpl", 4));
}

// Spellings of one type share a code, as jpg, jpe, jpeg and jfif do with 38. The codes have gaps
// and are not row numbers.
TEST(FileTypesTest, EveryExtensionHasItsCode)
{
    struct Row {
        const char* extension;
        int code;
    };
    const Row rows[] = {
        {"csv", 0},  {"htm", 1},  {"html", 1}, {"txt", 2},  {"dat", 10},  {"mwd", 11},  {"zvn", 12},
        {"nnb", 13}, {"nnp", 14}, {"nnt", 15}, {"asa", 17}, {"asax", 18}, {"asp", 19},  {"aspx", 20},
        {"avi", 21}, {"bin", 22}, {"bmp", 23}, {"cfg", 24}, {"cgi", 25},  {"chm", 26},  {"cnt", 27},
        {"css", 28}, {"dib", 29}, {"dll", 30}, {"doc", 31}, {"exe", 32},  {"gif", 33},  {"hlp", 34},
        {"ico", 35}, {"inf", 36}, {"ini", 37}, {"jpg", 38}, {"jpe", 38},  {"jpeg", 38}, {"jfif", 38},
        {"log", 39}, {"mov", 40}, {"mp3", 41}, {"mpg", 42}, {"pdf", 43},  {"png", 44},  {"reg", 45},
        {"rle", 46}, {"sys", 47}, {"swf", 48}, {"tif", 49}, {"tiff", 49}, {"trns", 50}, {"wav", 51},
        {"wmv", 52}, {"wpl", 53}, {"xls", 54}, {"xml", 55}, {"zip", 56},  {"cab", 56}};
    for (const Row& row : rows)
        EXPECT_EQ(GetFileTypeFromExtension(row.extension, FALSE), row.code) << row.extension;
}

// Case and dots at either end are ignored, and an unknown text gives -1. With isPath set, an
// extension is looked for just in the last part of the path, so a folder named dir.csv does not
// count.
TEST(FileTypesTest, ExtensionForms)
{
    struct Case {
        const char* text;
        BOOL isPath;
        int code;
    };
    const Case cases[] = {
        {"CSV", FALSE, 0},
        {".csv", FALSE, 0},
        {"..csv.", FALSE, 0},
        {"xyz", FALSE, -1},
        {"", FALSE, -1},
        {";bn", FALSE, 26}, // shares the hash of chm and wpl but is not wpl
        {"WPL", FALSE, 53},
        {"/home/me/b.HTML", TRUE, 1},
        {"C:\\a\\b.HTML", TRUE, 1},
        {"/data/MSFT~5.csv", TRUE, 0},
        {"/dir.csv/file", TRUE, -1},
        {"csv", TRUE, -1}, // a path without an extension
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetFileTypeFromExtension(c.text, c.isPath), c.code) << c.text;
}
