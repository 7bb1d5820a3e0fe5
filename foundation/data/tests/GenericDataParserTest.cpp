/*
 * Checks the parser that sits between raw text and fields: choosing a delimiter, splitting lines,
 * walking and counting lines, and loading from memory or from a file. The text tests load a
 * literal and compare the fields or the remaining lines as vectors of strings. The file tests
 * share a fixture with a temporary folder and a recorded retry wait, so they can check the delays
 * without sitting through them. Load results are compared as numbers: 1 for success, 7 for a file
 * held by a writer, 8 for an absent file and 10 for nothing to read.
 */
#include "foundation/data/GenericDataParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/File.h"
#include "platform/core/tests/FileTestSupport.h"

namespace {

// The parser keeps only the fields of its latest split, so they are copied out before the next
// line is given to it.
std::vector<std::string> SplitFields(CGenericDataParser& parser, const char* line)
{
    parser.SplitLine(line);
    std::vector<std::string> out;
    for (int i = 0; i < parser.m_nFieldCount; ++i)
        out.push_back(parser.GetField(i).GetString());
    return out;
}

// Reads from the current position to the end, so a header already parsed by the load is not among
// the lines returned.
std::vector<std::string> AllLines(CGenericDataParser& parser)
{
    std::vector<std::string> lines;
    while (!parser.AtEnd())
        lines.push_back(parser.GetNextLine().GetString());
    return lines;
}

int LoadString(CGenericDataParser& parser, const std::string& text, BOOL parseFirstLine)
{
    return parser.LoadText(text.data(), static_cast<int>(text.size()), parseFirstLine);
}

TEST(GenericDataParser, SplitsEmptyFieldsAtTheEndAndInTheMiddle)
{
    // A line with n delimiters has n + 1 fields, so a lone comma gives two empty ones. The empty
    // line is the exception and gives none.
    struct Case {
        const char* line;
        std::vector<std::string> fields;
    } cases[] = {
        {"a,b,", {"a", "b", ""}},  {"a,,b", {"a", "", "b"}}, {"a", {"a"}}, {",", {"", ""}}, {"", {}},
        {"10.5,x", {"10.5", "x"}},
    };
    CGenericDataParser parser;
    for (const Case& c : cases)
        EXPECT_EQ(SplitFields(parser, c.line), c.fields) << c.line;
    // The last case left two fields in the parser, so both 5 and -1 are out of range and must read
    // as empty.
    EXPECT_EQ(parser.GetField(5), CString());
    EXPECT_EQ(parser.GetField(-1), CString());
}

TEST(GenericDataParser, MultiCharacterDelimiterEndsAFieldOnlyWhole)
{
    CGenericDataParser parser;
    parser.SetDelimiter("::");
    // The single colon stays inside the first field, and the closing pair opens one more, empty
    // field.
    EXPECT_EQ(SplitFields(parser, "a:b::c::"), (std::vector<std::string>{"a:b", "c", ""}));
    parser.SetDelimiter("");
    EXPECT_EQ(SplitFields(parser, "a,b"), (std::vector<std::string>{"a,b"}));
}

TEST(GenericDataParser, FirstLineChoosesTheDelimiter)
{
    // A comma anywhere in the first line wins, even beside a tab or semicolon: "Date,Open\tClose"
    // has two fields, the second with the tab inside. With none of the three the delimiter stays a
    // comma and the line is one field.
    struct Case {
        const char* text;
        BOOL parse;
        const char* delimiter;
        int fields;
    } cases[] = {
        {"Date\tOpen\tClose\n1\t2\t3\n", TRUE, "\t", 3},
        {"Date,Open\tClose\n", TRUE, ",", 2},    // a comma keeps the comma
        {"Date;Open;Close\n", TRUE, ";", 3},     // neither: a semicolon list
        {"Date;Open,Close\n", TRUE, ",", 2},     // a comma keeps the comma
        {"Date Open Close\n", TRUE, ",", 1},     // none of them: one field
        {"Date\tOpen\tClose\n", FALSE, "\t", 3}, // counted without parsing
        {"\n\nA,B,C,\n", FALSE, ",", 4},         // empty lines skipped, trailing delimiter counted
        {"x;y\n", FALSE, ";", 2},
        {"x y\n", FALSE, ",", 1},
    };
    for (const Case& c : cases) {
        CGenericDataParser parser;
        ASSERT_EQ(LoadString(parser, c.text, c.parse), 1) << c.text;
        EXPECT_EQ(parser.GetDelimiter(), CString(c.delimiter)) << c.text;
        EXPECT_EQ(parser.m_nFieldCount, c.fields) << c.text;
    }

    // A tab delimiter goes back to the comma when the first line holds commas only.
    CGenericDataParser parser;
    // A delimiter set by hand is not binding; the load replaces it when the first line points to
    // another.
    parser.SetDelimiter("\t");
    ASSERT_EQ(LoadString(parser, "a,b,c\n", FALSE), 1);
    EXPECT_EQ(parser.GetDelimiter(), CString(","));
    EXPECT_EQ(parser.m_nFieldCount, 3);
}

TEST(GenericDataParser, CountingFieldsLeavesTheFirstLineToBeRead)
{
    CGenericDataParser parser;
    ASSERT_EQ(LoadString(parser, "1,2\n3,4\n", FALSE), 1);
    // The first line is examined for its fields without moving the read position, otherwise "1,2"
    // would be lost as data.
    EXPECT_EQ(parser.GetPosition(), 0);
    EXPECT_EQ(AllLines(parser), (std::vector<std::string>{"1,2", "3,4"}));
}

TEST(GenericDataParser, ReadsEveryKindOfLineEnd)
{
    // Every text has a header and three lines, the last of which has no break in the first three
    // cases.
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"CRLF", "h\r\na\r\nb\r\n10.5"},
        {"LF", "h\na\nb\n10.5"},
        {"CR", "h\ra\rb\r10.5"},
        {"mixed, final break", "h\r\na\nb\r10.5\r\n"},
    };
    for (const Case& c : cases) {
        CGenericDataParser parser;
        ASSERT_EQ(LoadString(parser, c.text, TRUE), 1) << c.name;
        EXPECT_EQ(AllLines(parser), (std::vector<std::string>{"a", "b", "10.5"})) << c.name;
        // CountLines covers the whole text, header included, even though the reading has already
        // reached the end.
        EXPECT_EQ(parser.CountLines(), 4) << c.name;
    }
}

TEST(GenericDataParser, EmptyLinesAreSkippedOrKept)
{
    // After the header the breaks are CR LF, CR LF, LF and LF, so two empty lines lie between a
    // and b. A CR LF pair taken for two breaks would give more.
    const std::string text = "h\na\r\n\r\n\nb\n";
    CGenericDataParser skip;
    ASSERT_EQ(LoadString(skip, text, TRUE), 1);
    EXPECT_EQ(AllLines(skip), (std::vector<std::string>{"a", "b"}));

    CGenericDataParser keep;
    keep.m_bKeepEmptyLines = 1;
    ASSERT_EQ(LoadString(keep, text, TRUE), 1);
    EXPECT_EQ(AllLines(keep), (std::vector<std::string>{"a", "", "", "b"}));
    EXPECT_EQ(keep.GetNextLine(), CString()); // past the end
}

TEST(GenericDataParser, CountsEveryLineWithOrWithoutAFinalBreak)
{
    // Empty lines count here although the parser would skip them when reading: "a\n\n\nb" has four
    // lines. A final break ends the last line and does not start another.
    struct Case {
        std::string text;
        int lines;
    } cases[] = {
        {"a\nb\nc", 3}, {"a\nb\nc\n", 3}, {"a\r\nb\r\nc\r\n", 3},
        {"a\rb\rc", 3}, {"a\n\n\nb", 4},  {"a\r\n\r\nb\r\n", 3},
        {"\n", 1},      {"x", 1},         {"a\n\r\nb", 3},
        // Longer texts, read many characters at a time: a carriage return and its line feed either
        // side of the sixteenth character, a lone carriage return among them, one ending the text.
        {"abcdefghijklmno\r\npqrstuvwxyz0123\r\nz", 3},
        {std::string(20, 'a') + "\r" + std::string(20, 'b') + "\n" + "c", 3},
        {std::string(31, 'a') + "\r", 1},
        {std::string(15, 'a') + "\n\n" + std::string(15, 'b') + "\r\r" + std::string(15, 'c'), 5},
    };
    for (const Case& c : cases) {
        CGenericDataParser parser;
        ASSERT_EQ(LoadString(parser, c.text, FALSE), 1);
        EXPECT_EQ(parser.CountLines(), c.lines) << c.text;
    }
}

TEST(GenericDataParser, EmptyTextOrEmptyFirstLine)
{
    CGenericDataParser parser;
    // With a header expected, empty text is refused with 10, because there is no first line to
    // take it from.
    EXPECT_EQ(parser.LoadText("", 0, TRUE), 10);
    // Without a header there is no first line to find empty: the text is read, with no fields.
    EXPECT_EQ(parser.LoadText("", 0, FALSE), 1);
    EXPECT_EQ(parser.m_nFieldCount, 0);
    // An empty first line is refused as a header even though text follows; the same parser must
    // then accept the next load.
    EXPECT_EQ(LoadString(parser, "\r\nDate,Close\r\n", TRUE), 10);
    EXPECT_EQ(LoadString(parser, "Date,Close", TRUE), 1);
    EXPECT_EQ(parser.m_nFieldCount, 2);
}

// Gives each file test a fresh folder and an empty list of waits.
class GenericDataParserFile : public ::testing::Test {
protected:
    qxtest::TempFolder dir;
    std::vector<DWORD> waits;

    // Replaces the real pause between attempts with one that only notes the requested
    // milliseconds. The callback writes to the fixture, so the parser must not load after the
    // fixture is gone.
    void Record(CGenericDataParser& parser)
    {
        parser.SetRetryWait([this](DWORD ms) { waits.push_back(ms); });
    }
};

TEST_F(GenericDataParserFile, ReadsTheWholeFile)
{
    const std::string path = dir / "SPY.csv";
    qxtest::WriteBytes(path, "Date,Close\r\n2010-01-05,10.5");
    CGenericDataParser parser;
    Record(parser);
    ASSERT_EQ(parser.LoadFile(path.c_str(), TRUE), 1);
    // Twelve characters of header with its CR LF plus fifteen of data; the count shows the last
    // line is whole without a break.
    EXPECT_EQ(parser.GetTextLength(), 27);
    EXPECT_EQ(parser.m_nFieldCount, 2);
    EXPECT_EQ(parser.GetNextLine(), CString("2010-01-05,10.5"));
    EXPECT_TRUE(waits.empty());
}

TEST_F(GenericDataParserFile, MissingAndEmptyFiles)
{
    CGenericDataParser parser;
    Record(parser);
    // A file absent from an existing folder and a folder that does not exist give the same result.
    EXPECT_EQ(parser.LoadFile((dir / "none.csv").c_str(), TRUE), 8);
    EXPECT_EQ(parser.LoadFile((dir / "nofolder/none.csv").c_str(), TRUE), 8);
    qxtest::WriteBytes(dir / "empty.csv", "");
    EXPECT_EQ(parser.LoadFile((dir / "empty.csv").c_str(), TRUE), 10);
    // An empty file gives 10 even without a header, unlike empty text passed to LoadText, which
    // gives 1. Neither this nor an absent file is worth a retry, so no wait is recorded.
    EXPECT_EQ(parser.LoadFile((dir / "empty.csv").c_str(), FALSE), 10);
    EXPECT_TRUE(waits.empty());
}

TEST_F(GenericDataParserFile, FileHeldByAWriterIsRetriedThenReportedAsSharingViolation)
{
    const std::string path = dir / "held.csv";
    qxtest::WriteBytes(path, "Date,Close\n");
    CFile writer;
    // The exclusive open stays in force for the whole test, so each attempt by the parser is
    // refused.
    ASSERT_TRUE(writer.Open(path.c_str(), CFile::modeWrite | CFile::shareExclusive));

    CGenericDataParser parser;
    Record(parser);
    EXPECT_EQ(parser.LoadFile(path.c_str(), TRUE), 7);
    // Four waits, each 50 ms longer than the one before and 1300 ms in total, before the parser
    // gives up with 7.
    EXPECT_EQ(waits, (std::vector<DWORD>{250, 300, 350, 400}));
    EXPECT_EQ(parser.GetTextLength(), 0);
}

TEST_F(GenericDataParserFile, WriterThatLetsGoDuringTheRetriesIsRead)
{
    const std::string path = dir / "held.csv";
    qxtest::WriteBytes(path, "Date,Close\n1,2\n");
    CFile writer;
    ASSERT_TRUE(writer.Open(path.c_str(), CFile::modeWrite | CFile::shareExclusive));

    CGenericDataParser parser;
    parser.SetRetryWait([&](DWORD ms) {
        waits.push_back(ms);
        // The writer lets go during the second wait, so the attempt after 300 ms succeeds and no
        // third wait follows.
        if (waits.size() == 2) writer.Close();
    });
    EXPECT_EQ(parser.LoadFile(path.c_str(), TRUE), 1);
    EXPECT_EQ(waits, (std::vector<DWORD>{250, 300}));
    EXPECT_EQ(parser.GetNextLine(), CString("1,2"));
}

TEST_F(GenericDataParserFile, ReadersDoNotBlockEachOther)
{
    const std::string path = dir / "shared.csv";
    qxtest::WriteBytes(path, "a,b\n");
    CFile reader;
    // This reader refuses only writers, so the parser's own open for reading must succeed at the
    // first attempt.
    ASSERT_TRUE(reader.Open(path.c_str(), CFile::modeRead | CFile::shareDenyWrite));
    CGenericDataParser parser;
    Record(parser);
    EXPECT_EQ(parser.LoadFile(path.c_str(), TRUE), 1);
    EXPECT_TRUE(waits.empty());
}

TEST_F(GenericDataParserFile, FolderInPlaceOfAFileIsNotRead)
{
    CGenericDataParser parser;
    Record(parser);
    const int result = parser.LoadFile(dir.Path().c_str(), TRUE);
    // The exact code is left open. It must not be success, nor the 7 that would blame another
    // program for holding the file.
    EXPECT_NE(result, 1);
    EXPECT_NE(result, 7);
}

} // namespace
