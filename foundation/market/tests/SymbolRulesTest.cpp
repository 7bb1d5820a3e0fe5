/*
 * Pins down the text rules for symbols: which are rejected and why, which security type their form
 * suggests, how typed text is tidied, and how a symbol and interval become a data file name and
 * back. Most tests run a table of inputs through one function and print the input on failure. The
 * rules lean on one another: a symbol of the future type may hold a colon, which affects both
 * rejection and tidying, and the file name tests rely on the same character replacements in both
 * directions.
 */
#include "foundation/market/SymbolRules.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "platform/core/MessageBoxHook.h"

TEST(SymbolRulesTest, RejectionReasons)
{
    struct Case {
        const char* symbol;
        const char* reason; // empty: accepted
    };
    // The plural "characters" depends on how many offenders are listed, so "A;B_C" gets it and
    // "MS;FT" does not. Some characters cause rejection without being listed, which leaves the
    // reason ending after the colon and space. A backslash is listed only when another character
    // has already caused the rejection.
    const Case cases[] = {
        {"MS;FT", "Invalid character found: \";\""},
        {"AB:CD", "Invalid character found: \":\""},
        {"ES@1:X", ""}, // a future may hold ":"
        {"ES@1;X", "Invalid character found: \";\""},
        {"A;B_C", "Invalid characters found: \";\" \"_\""},
        {"A'B%C<D>E", "Invalid characters found: \"'\" \"%\" \"<\" \">\""},
        {"A B", "Invalid character found: \" \""},
        {"A\"B", "Invalid character found: "}, // detected, not listed
        {"A\\B", ""},                          // a backslash alone is not detected
        {"A;B\\C", "Invalid characters found: \";\" \"\\\""},
        {"A\tB", "Invalid character found: "}, // control characters are rejected
        {"A\x7F", "Invalid character found: "},
        {"\x01;", "Invalid character found: \";\""},
        {"ABCDEFGHIJKLMNOP", "Length exceeds 15 max characters"},
        {"ABCDEFGHIJKLMNO", ""},
        {"7", "Single digit numbers are not valid symbols"},
        {"-", "Single digit numbers are not valid symbols"},
        {".", "Single digit numbers are not valid symbols"},
        {"77", ""},
        {"A", ""},
        {"^DJI", ""},
        {"EUR/USD", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetSymbolRejectionReason(c.symbol), c.reason) << c.symbol;
        // An empty reason and a return of 0 both mean accepted, so the two functions have to agree
        // on every row.
        EXPECT_EQ(ValidateSymbolText(c.symbol, FALSE), *c.reason ? 1 : 0) << c.symbol;
    }
}

TEST(SymbolRulesTest, SecurityTypeGuessing)
{
    struct Case {
        const char* symbol;
        int type;
    };
    // A trailing ".A" does not change the type: "VIX.X.A" is still an index (2) and "GC#.A" still
    // a future (3). Other suffixes can, as "FMAGX" is a fund (1) while "FMAGX.O" falls back to 0,
    // the answer for anything unrecognised, including the empty symbol.
    const Case cases[] = {
        {"^DJI", 2},      {"$SPX", 2},        {"VIX.X", 2},   {"OEX.XO", 2},      {"TICK.Z", 2},
        {"^DJI.A", 2},    {"VIX.X.A", 2},     {"EUR/USD", 4}, {"EURUSD.FXCM", 4}, {"EURUSD.COMP", 4},
        {"EUR/USD.A", 4}, {"eurusd.fxcm", 0}, // the extension rule compares exactly
        {"ES@1", 3},      {"@ES", 3},         {"GC#", 3},     {"GC#.A", 3},       {"FMAGX", 1},
        {"fmagx", 1},     {"FMAGX.O", 0},     {"MSFT", 0},    {"AAPL.OB", 0},     {"VIX.x", 0},
        {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetSecurityTypeFromSymbol(c.symbol), c.type) << c.symbol;
}

TEST(SymbolRulesTest, FormTests)
{
    EXPECT_FALSE(HasIndexSuffix("abc.x"));
    EXPECT_TRUE(HasIndexSuffix("ABC.XO"));
    EXPECT_FALSE(HasIndexSuffix(""));
    // The form test ignores case here, although GetSecurityTypeFromSymbol gives 0 for the same
    // text, so the two cannot be swapped for each other.
    EXPECT_TRUE(IsForexSymbol("eurusd.fxcm"));
    EXPECT_TRUE(IsForexSymbol("EUR/USD"));
    EXPECT_FALSE(IsForexSymbol("EURUSD"));
    EXPECT_TRUE(IsIndexSymbol("^DJI"));
    EXPECT_TRUE(IsIndexSymbol("$SPX"));
    EXPECT_TRUE(IsIndexSymbol("VIX.X"));
    EXPECT_FALSE(IsIndexSymbol("MSFT"));
    EXPECT_FALSE(IsIndexSymbol(""));
    EXPECT_TRUE(HasFutureMark("ES@1"));
    EXPECT_TRUE(HasFutureMark("GC#"));
    // The mark has to end the text or be an "@"; with ".X" behind it the "#" no longer counts.
    EXPECT_FALSE(HasFutureMark("GC#.X"));
    EXPECT_TRUE(IsMutualFundSymbol("FMAGX"));
    EXPECT_FALSE(IsMutualFundSymbol("MAGX"));
    EXPECT_TRUE(IsOtcSymbol("ABCD.OB"));
    EXPECT_TRUE(IsOtcSymbol("ABCD.PKX"));
    EXPECT_FALSE(IsOtcSymbol("ABCD.ob"));
    EXPECT_TRUE(HasZIndexSuffix("A.ZZ"));
    EXPECT_FALSE(HasZIndexSuffix("AZ"));
    EXPECT_TRUE(IsFutureOrForexType(3));
    EXPECT_TRUE(IsFutureOrForexType(4));
    EXPECT_FALSE(IsFutureOrForexType(2));

    for (char c : {'A', 'z', '0', '9', '-', '.'})
        EXPECT_TRUE(IsSymbolChar(c)) << c;
    for (char c : {'^', '/', ' ', '@', '_'})
        EXPECT_FALSE(IsSymbolChar(c)) << c;
    for (const char* c : {";", "'", "%", "_", "<", ">", "\\", ":"})
        EXPECT_TRUE(IsInvalidSymbolChar(c, 0)) << c;
    // The second argument is the security type: type 3, a future, lets the colon through but still
    // refuses the semicolon.
    EXPECT_FALSE(IsInvalidSymbolChar(":", 3));
    EXPECT_TRUE(IsInvalidSymbolChar(";", 3));
    EXPECT_FALSE(IsInvalidSymbolChar("A", 0));
}

TEST(SymbolRulesTest, DataFilePaths)
{
    struct Case {
        const char* symbol;
        int interval;
        const char* folder;
        const char* path; // empty: refused
    };
    // For "EUR/USD" and 15 the slash becomes "-" and "~15" is added before ".csv"; an interval of
    // zero or less adds nothing. A leading "@" becomes "24H". Trailing separators on the folder
    // collapse into one, and an empty folder gives a bare file name. Names that are empty, "." or
    // "..", or that hold a control character such as a newline, give an empty path.
    const Case cases[] = {
        {"EUR/USD", 15, "/data/", "/data/EUR-USD~15.csv"},
        {"EUR/USD", 15, "/data//", "/data/EUR-USD~15.csv"},
        {"EUR/USD", 15, "/data\\", "/data/EUR-USD~15.csv"},
        {"@ES", 0, "/data", "/data/24HES.csv"},
        {"MSFT", -5, "/d", "/d/MSFT.csv"},
        {"MSFT", 5, "", "MSFT~5.csv"},
        {"^DJI", 0, "/d", "/d/^DJI.csv"},
        {"f1K.B", 1, "/d", "/d/f1K.B~1.csv"},
        {"MSFT", 0, "/", "/MSFT.csv"},
        // Separators in a symbol never leave the folder.
        {"..\\..\\etc", 0, "/d", "/d/..-..-etc.csv"},
        {"../../x", 5, "/d", "/d/..-..-x~5.csv"},
        {"A\\B", 0, "", "A-B.csv"},
        {"..", 0, "/d", ""},
        {".", 0, "/d", ""},
        {"..", 0, "", ""},
        {"", 0, "/d", ""},
        {"A\nB", 0, "/d", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MakeDataFilePath(c.symbol, c.interval, c.folder), c.path) << c.symbol << " in " << c.folder;
    EXPECT_EQ(MakeSymbolFileName("@E/S\\X"), "24HE-S-X");
}

TEST(SymbolRulesTest, ParsingDataFileNames)
{
    struct Case {
        const char* path;
        BOOL found;
        const char* folder;
        const char* symbol;
        int interval;
    };
    // The interval is read after the first tilde and later tildes are dropped, so "X~1~5" gives
    // symbol "X" and interval 15. Text without digits gives 0. Only the known extension is
    // removed, which is why "BRK.B.csv" keeps its ".B".
    const Case cases[] = {
        {"/data/EUR-USD~15.csv", TRUE, "/data/", "EUR-USD", 15},
        {"/data/MSFT~5.csv", TRUE, "/data/", "MSFT", 5},
        {"C:\\Data\\MSFT~5.csv", TRUE, "C:\\Data\\", "MSFT", 5},
        {"/data/BRK.B.csv", TRUE, "/data/", "BRK.B", 0},
        {"/data/MSFT.TO", TRUE, "/data/", "MSFT.TO", 0}, // an unknown extension belongs to the symbol
        {"/d/24HES.csv", TRUE, "/d/", "24HES", 0},
        {"/d/f1K.B~1.csv", TRUE, "/d/", "f1K.B", 1},
        {"/d/^DJI.csv", TRUE, "/d/", "^DJI", 0},
        {"/d/X~1~5.csv", TRUE, "/d/", "X", 15},
        {"/d/X~abc.csv", TRUE, "/d/", "X", 0},
        {"MSFT.csv", TRUE, "", "MSFT", 0},
        {"/d/~5.csv", FALSE, "/d/", "", 5},
        {"/d/", FALSE, "/d/", "", 0},
    };
    for (const Case& c : cases) {
        // Values that no row expects show that all three outputs are written, even where the
        // result is FALSE: "/d/~5.csv" has no symbol but still reports its folder and the interval
        // 5.
        CString folder = "?", symbol = "?";
        int interval = -99;
        EXPECT_EQ(ParseDataFileName(c.path, &folder, &symbol, &interval), c.found) << c.path;
        EXPECT_EQ(folder, c.folder) << c.path;
        EXPECT_EQ(symbol, c.symbol) << c.path;
        EXPECT_EQ(interval, c.interval) << c.path;
    }
    // An empty path is the exception: it returns before touching any output.
    CString untouched = "kept";
    int interval = 3;
    EXPECT_FALSE(ParseDataFileName("", &untouched, &untouched, &interval));
    EXPECT_EQ(untouched, "kept");
    EXPECT_EQ(interval, 3);
}

TEST(SymbolRulesTest, DataFileNamesRoundTrip)
{
    for (const char* symbol : {"EUR/USD", "@ES", "f1K.B", "^DJI", "MSFT"}) {
        for (int interval : {0, 15}) {
            const CString path = MakeDataFilePath(symbol, interval, "/data/");
            CString folder, parsed;
            int back = -1;
            ASSERT_TRUE(ParseDataFileName(path, &folder, &parsed, &back)) << path;
            EXPECT_EQ(folder, "/data/");
            // Replaced characters do not come back: "EUR/USD" is parsed as "EUR-USD". The
            // comparison is therefore with the file form of the symbol, not with the symbol
            // itself.
            EXPECT_EQ(parsed, MakeSymbolFileName(symbol));
            EXPECT_EQ(back, interval);
        }
    }
}

TEST(SymbolRulesTest, RejectionIsShownWhenAsked)
{
    ScopedMessageBoxRecorder boxes;
    // A box appears only when the symbol is rejected and the flag is TRUE; these two calls each
    // meet just one of the conditions, so the count stays at zero.
    EXPECT_EQ(ValidateSymbolText("MS;FT", FALSE), 1);
    EXPECT_EQ(ValidateSymbolText("MSFT", TRUE), 0);
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_EQ(ValidateSymbolText("ABCDEFGHIJKLMNOP", TRUE), 1);
    const auto calls = boxes.Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text,
              "This is not a valid symbol\nReason: Length exceeds 15 max characters\nPlease correct "
              "and try again\nor use the \"Symbol\" lookup link\non the left to locate a valid symbol");
    // The mask keeps only the button bits, so the check does not depend on the icon.
    EXPECT_EQ(calls[0].type & MB_TYPEMASK, MB_OK);
}

TEST(SymbolRulesTest, NormalizingTypedSymbols)
{
    struct Case {
        const char* typed; // already upper-cased, as the editors pass it
        const char* result;
    };
    // At most one trailing character is removed, so "AB;;" becomes "AB;" and an offender in the
    // middle stays. A leading "$" turns into "^". The colon of "ES@1:" survives because the symbol
    // is a future, while "^DJI:" loses its own.
    const Case cases[] = {
        {"$ABC", "^ABC"}, {"ABC;", "ABC"},    {"ABC'", "ABC"},   {"AB_", "AB"},
        {"ABC:", "ABC"},  {"ES@1:", "ES@1:"}, {"^DJI:", "^DJI"}, {"$", "^"},
        {"A;B", "A;B"},   {"AB;;", "AB;"},    {"MSFT", "MSFT"},  {";", ""},
    };
    for (const Case& c : cases) {
        char buffer[32] = {};
        std::snprintf(buffer, sizeof buffer, "%s", c.typed);
        // The buffer is edited in place, so the returned length must agree with the moved
        // terminator.
        const int length = NormalizeSymbol(buffer, static_cast<int>(std::strlen(buffer)));
        EXPECT_STREQ(buffer, c.result) << c.typed;
        EXPECT_EQ(length, static_cast<int>(std::strlen(c.result))) << c.typed;
    }
    // The length argument decides, not the terminator: with 0 the text is left alone although it
    // holds characters that would change.
    char untouched[] = "$A;";
    EXPECT_EQ(NormalizeSymbol(untouched, 0), 0);
    EXPECT_STREQ(untouched, "$A;");
}
