/*
 * Checks how a typed symbol is classified and when a data file seems to belong to another
 * security. Comparisons ignore case, both for symbols and for file paths.
 */
#include "servers/zevaviews/SecuritysInfoModel.h"

#include <gtest/gtest.h>

TEST(SecuritysInfoModel, ASymbolEditIsStoredUpperCaseOrRefused)
{
    struct Case {
        const char* typed;
        const char* stored;
        eSymbolEdit edit;
        const char* upper;
    } cases[] = {
        {"msft", "MSFT", eSymbolEdit::kUnchanged, "MSFT"}, {"MSFT", "msft", eSymbolEdit::kUnchanged, "MSFT"},
        {"aapl", "MSFT", eSymbolEdit::kChange, "AAPL"},    {"AB,C", "MSFT", eSymbolEdit::kRefused, "AB,C"},
        {"-X", "MSFT", eSymbolEdit::kRefused, "-X"},       {"A\tB", "MSFT", eSymbolEdit::kRefused, "A\tB"},
        {"", "MSFT", eSymbolEdit::kRefused, ""},
    };
    for (const Case& c : cases) {
        CString upper;
        EXPECT_EQ(ClassifySymbolEdit(c.typed, c.stored, &upper), c.edit) << c.typed;
        // The upper-case text is handed back even when the edit is refused.
        EXPECT_EQ(upper, CString(c.upper)) << c.typed;
    }
    // The old symbol, marked with a minus, comes before the new one.
    EXPECT_EQ(StreamingSymbolChanges("OLD", "NEW"), (std::vector<CString>{"-OLD", "NEW"}));
}

TEST(SecuritysInfoModel, ADataFileOfAnotherSymbolAsksFirst)
{
    EXPECT_TRUE(DataFileNeedsConfirmation("/data/IBM.csv", "MSFT"));
    EXPECT_FALSE(DataFileNeedsConfirmation("/data/msft.csv", "MSFT"));
    // The part from the tilde on does not count as symbol, and the F1 names below pass without a
    // question too.
    EXPECT_FALSE(DataFileNeedsConfirmation("/data/MSFT~5.csv", "MSFT"));
    EXPECT_FALSE(DataFileNeedsConfirmation("/data/F1.dat", "MSFT"));
    EXPECT_FALSE(DataFileNeedsConfirmation("/data/F1.MWD", "MSFT"));
    EXPECT_TRUE(IsSameDataFile("/DATA/MSFT.CSV", "/data/MSFT.csv"));
    EXPECT_FALSE(IsSameDataFile("/data/IBM.csv", "/data/MSFT.csv"));
}
