/*
 * Checks how CDataTable turns delimited text into a header, lines and fields, and how ranges are
 * stored in an archive. Most table tests load a short literal through the Load helper, insist on
 * result 1 and then read fields or lines back by zero-based index. Others cover failed loads,
 * releasing lines of a long table and a shared price file. The range tests compare exact bytes, so
 * they also pin the stored format.
 */
#include "foundation/data/DataTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/files/tests/ArchiveBytes.h"
#include "platform/core/Archive.h"
#include "platform/core/ArchiveException.h"
#include "platform/core/MemFile.h"
#include "platform/core/tests/FileTestSupport.h"
#include "platform/core/tests/TestData.h"

namespace {

// The length is passed explicitly, so the text is not measured by a terminator. A result of 1
// means the text was loaded.
int Load(CDataTable& table, const std::string& text, BOOL parseHeader = TRUE)
{
    return table.LoadText(text.data(), static_cast<int>(text.size()), parseHeader);
}

TEST(DataTable, QuotedNameWithACommaIsOneField)
{
    CDataTable table;
    // The data line contains three commas but only three fields, because the comma inside the
    // quotes does not separate. The quotes around that field are removed as well.
    ASSERT_EQ(Load(table, "Symbol,Name,Price\r\nABC,\"Acme, Inc.\",10.5\r\n"), 1);
    EXPECT_EQ(table.m_nColumnCount, 3);
    EXPECT_EQ(table.GetField(0, 0), CString("ABC"));
    EXPECT_EQ(table.GetField(0, 1), CString("Acme, Inc."));
    EXPECT_EQ(table.GetField(0, 2), CString("10.5"));
}

TEST(DataTable, FieldsOfQuotedAndPlainLines)
{
    struct Case {
        const char* line;
        int index;
        const char* field;
    } cases[] = {
        {"a,b,c", 0, "a"},
        {"a,b,c", 2, "c"},
        {"a,,c", 1, ""},
        {"a,b,", 2, ""},
        {"a,b", 2, ""},                  // runs out of delimiters
        {"\"x,y\",\"p,q\",3", 1, "p,q"}, // two quoted fields with delimiters
        {"\"x,y\",\"p,q\",3", 2, "3"},
        {"\"plain\",2", 0, "\"plain\""}, // quotes stay when no delimiter lies inside
        {"1,\"open", 1, "\"open"},       // a quote that never closes
        {"", 0, ""},
        {"a,b", -1, ""},
    };
    // ExtractField is static and works on a bare line, so these cases need no loaded table.
    for (const Case& c : cases)
        EXPECT_EQ(CDataTable::ExtractField(c.line, c.index, ","), CString(c.field))
            << c.line << " #" << c.index;
    // An empty delimiter never splits: index 0 is the whole line and a higher index is empty.
    EXPECT_EQ(CDataTable::ExtractField("a,b", 0, ""), CString("a,b"));
    EXPECT_EQ(CDataTable::ExtractField("a,b", 1, ""), CString());
    // A delimiter of two characters is stepped over as a unit, otherwise index 2 would land on an
    // empty field.
    EXPECT_EQ(CDataTable::ExtractField("a;;b;;c", 2, ";;"), CString("c"));
}

TEST(DataTable, FieldsBeyondTheHeaderNeedTheFlag)
{
    CDataTable table;
    // The header sets three columns while the data line has four values. Index 3 therefore exists
    // in the line but not in the table, and only the extra argument reaches it.
    ASSERT_EQ(Load(table, "a,b,c\n1,2,3,4\n"), 1);
    EXPECT_EQ(table.GetField(0, 3), CString());
    EXPECT_EQ(table.GetField(0, 3, TRUE), CString("4"));
    EXPECT_EQ(table.GetFieldInt(0, 3, TRUE), 4);
    EXPECT_EQ(table.GetFieldInt(0, 2), 3);
    EXPECT_EQ(table.GetField(1, 0), CString()); // no such line
    EXPECT_EQ(table.GetLine(-1), CString());
    EXPECT_EQ(table.GetLine(1), CString());
}

TEST(DataTable, LineCountsWithEmptyLinesSkippedAndKept)
{
    // Each text has one header, three filled lines and two empty ones. That makes 3 lines when
    // empty ones are skipped and 5 when they are kept; a final break adds no line in either mode.
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"LF, final break", "Date,Close\n1,2\n\n\n3,4\n5,6\n"},
        {"LF, no final break", "Date,Close\n1,2\n\n\n3,4\n5,6"},
        {"CRLF, final break", "Date,Close\r\n1,2\r\n\r\n\r\n3,4\r\n5,6\r\n"},
        {"CRLF, no final break", "Date,Close\r\n1,2\r\n\r\n\r\n3,4\r\n5,6"},
    };
    for (const Case& c : cases) {
        CDataTable skip;
        ASSERT_EQ(Load(skip, c.text), 1) << c.name;
        EXPECT_EQ(skip.m_nLineCount, 3) << c.name;
        EXPECT_EQ(skip.GetLine(2), CString("5,6")) << c.name;

        CDataTable keep;
        // Set before the load, since the line count checked below is already settled by it.
        keep.m_bKeepEmptyLines = TRUE;
        ASSERT_EQ(Load(keep, c.text), 1) << c.name;
        EXPECT_EQ(keep.m_nLineCount, 5) << c.name;
        EXPECT_EQ(keep.GetLine(1), CString()) << c.name;
        EXPECT_EQ(keep.GetLine(3), CString("3,4")) << c.name;
        EXPECT_EQ(keep.GetLine(4), CString("5,6")) << c.name;
    }
}

// A long table read from its end (or its start) gives its text back as it goes: the lines not yet
// read keep theirs, whichever way the reading runs.
TEST(DataTable, ReleasedLinesLeaveTheOthersWhole)
{
    std::string text = "Date,Close\r\n";
    // The number makes each line distinct, so a wrong offset shows up as a wrong text. The padding
    // brings the table to roughly 249,000 characters.
    const auto lineText = [](int i) { return "line " + std::to_string(i) + std::string(40, 'x'); };
    constexpr int kLines = 5000;
    for (int i = 0; i < kLines; ++i)
        text += lineText(i) + "\n";
    for (const BOOL after : {TRUE, FALSE}) {
        CDataTable table;
        ASSERT_EQ(Load(table, text), 1);
        ASSERT_EQ(table.m_nLineCount, kLines);
        const int at = after ? 3000 : 2000;
        table.ReleaseLines(at, after);
        // The lines on the other side, and the one at the boundary for a release before it.
        const int first = after ? 0 : at, last = after ? at - 1 : kLines - 1;
        for (int i = first; i <= last; ++i)
            ASSERT_EQ(std::string(table.GetLineView(i)), lineText(i)) << (after ? "after " : "before ") << i;
        // Indexes just outside the table, -1 and 5000, have to be tolerated in both directions;
        // the test only asks that the calls return.
        table.ReleaseLines(-1, after);
        table.ReleaseLines(kLines, after);
    }
}

TEST(DataTable, TabSeparatedHeaderSwitchesTheDelimiter)
{
    CDataTable table;
    ASSERT_EQ(Load(table, "Date\tOpen\tClose\n2010-01-05\t1\t2\n"), 1);
    // The caller never set the tab; the load chose it from the header and updated the delimiter's
    // length with it.
    EXPECT_EQ(table.m_strDelimiter, CString("\t"));
    EXPECT_EQ(table.m_nDelimiterLength, 1);
    EXPECT_EQ(table.m_strHeaderText, CString("Date\tOpen\tClose"));
    ASSERT_EQ(table.m_ColumnNames.GetSize(), 3);
    EXPECT_EQ(table.m_ColumnNames[2], CString("Close"));
    EXPECT_EQ(table.GetField(0, 2), CString("2"));
}

TEST(DataTable, HeaderTextLosesTrailingDelimiters)
{
    CDataTable table;
    ASSERT_EQ(Load(table, "Date,Close,,\n1,2\n"), 1);
    // Columns are counted before the header text is trimmed: three commas give four columns, two
    // of them unnamed.
    EXPECT_EQ(table.m_nColumnCount, 4);
    EXPECT_EQ(table.m_strHeaderText, CString("Date,Close"));
}

TEST(DataTable, TextWithoutHeaderKeepsTheFirstLineAsData)
{
    CDataTable table;
    ASSERT_EQ(Load(table, "1,2,3\n4,5,6", FALSE), 1);
    EXPECT_EQ(table.m_nColumnCount, 3);
    EXPECT_EQ(table.m_ColumnNames.GetSize(), 0);
    EXPECT_EQ(table.m_nLineCount, 2);
    EXPECT_EQ(table.GetField(0, 0), CString("1"));
    EXPECT_EQ(table.GetField(1, 2), CString("6"));
}

TEST(DataTable, FailedLoadEmptiesThePreviousTable)
{
    qxtest::TempFolder dir;
    CDataTable table;
    ASSERT_EQ(Load(table, "a,b\n1,2\n"), 1);
    // Result 8 stands for a file that is not there. The earlier lines must be gone, so stale data
    // cannot be taken for the new file's, while the path of the failed attempt is kept.
    EXPECT_EQ(table.LoadFile((dir / "missing.csv").c_str()), 8);
    EXPECT_EQ(table.m_nLineCount, 0);
    EXPECT_EQ(table.GetLine(0), CString());
    EXPECT_EQ(table.m_strFilePath, CString((dir / "missing.csv").c_str()));
    EXPECT_EQ(table.GetParser(), nullptr);
}

TEST(DataTable, ParserIsKeptOnlyWhenAsked)
{
    CDataTable table;
    ASSERT_EQ(table.LoadText("a\n1\n", 4, TRUE, TRUE), 1);
    ASSERT_NE(table.GetParser(), nullptr);
    EXPECT_EQ(table.GetParser()->GetTextLength(), 4);
    // Loading again without the flag has to drop the parser kept by the load before; the text size
    // remains known.
    ASSERT_EQ(table.LoadText("a\n1\n", 4, TRUE, FALSE), 1);
    EXPECT_EQ(table.GetParser(), nullptr);
    EXPECT_EQ(table.m_nTextSize, 4);
}

TEST(DataTable, SharedPriceFileLoadsEveryLine)
{
    ZEVA_REQUIRE_PRICE_DATA();
    CDataTable table;
    const std::string path = std::string(ZEVA_TESTDATA) + "/prices/SP500.csv";
    ASSERT_EQ(table.LoadFile(path.c_str()), 1);
    EXPECT_EQ(table.m_strHeaderText, CString("date,open,high,low,close,adjclose,volume"));
    EXPECT_EQ(table.m_nColumnCount, 7);
    // The header is not counted, so the last of the 5105 data lines has index 5104.
    EXPECT_EQ(table.m_nLineCount, 5105);
    EXPECT_EQ(table.GetField(0, 0), CString("2000-01-03"));
    // The last line has no line break after it.
    EXPECT_EQ(table.GetLine(5104),
              CString("2020-04-17,2842.429932,2879.219971,2830.879883,2874.560059,2874.560059,5792140000"));
    // This volume is larger than a 32-bit integer can hold, so it is compared as text.
    EXPECT_EQ(table.GetField(5104, 6), CString("5792140000"));
}

TEST(DataTable, DoubleRangeArchiveOrdersItsBounds)
{
    const BYTE stored[] = {// 1.5 then 4.0, little-endian doubles
                           0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF8, 0x3F,
                           0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x40};
    {
        CMemFile file;
        {
            // The archive lives in an inner scope because it buffers its output: it must be
            // destroyed before the file's length and bytes are checked.
            CArchive ar(&file, CArchive::store);
            TRange<double> range;
            range.m_Min = 4.0; // reversed on purpose
            range.m_Max = 1.5;
            SerializeRange(ar, range);
            // Storing also puts the bounds in order in the caller's object, not just in the
            // archive.
            EXPECT_EQ(range.m_Min, 1.5);
            EXPECT_EQ(range.m_Max, 4.0);
        }
        ASSERT_EQ(file.GetLength(), sizeof(stored));
        BYTE bytes[sizeof(stored)] = {};
        file.SeekToBegin();
        file.Read(bytes, sizeof(bytes));
        EXPECT_EQ(0, std::memcmp(bytes, stored, sizeof(stored)));
    }
    {
        // Loading a reversed pair swaps it.
        BYTE reversed[sizeof(stored)];
        // Swapping the two 8-byte halves gives 4.0 followed by 1.5.
        std::memcpy(reversed, stored + 8, 8);
        std::memcpy(reversed + 8, stored, 8);
        CMemFile file;
        file.Write(reversed, sizeof(reversed));
        file.SeekToBegin();
        CArchive ar(&file, CArchive::load);
        TRange<double> range;
        SerializeRange(ar, range);
        EXPECT_EQ(range.m_Min, 1.5);
        EXPECT_EQ(range.m_Max, 4.0);
    }
    {
        // A short archive raises the archive's end-of-file error.
        CMemFile file;
        // Twelve bytes hold the first double whole and half of the second, so the failure comes in
        // the middle of a value.
        file.Write(stored, 12);
        file.SeekToBegin();
        CArchive ar(&file, CArchive::load);
        TRange<double> range;
        EXPECT_THROW(SerializeRange(ar, range), CArchiveException);
    }
}

TEST(DataTable, IntRangeArchiveOrdersItsBounds)
{
    TRange<int> reversed;
    reversed.m_Min = 5;
    reversed.m_Max = 2;
    const std::vector<BYTE> bytes = StoredBytes([&](CArchive& ar) { SerializeRange(ar, reversed); });
    // Each bound takes four bytes, lowest byte first, and the smaller one comes first although the
    // range was given as 5 to 2.
    EXPECT_EQ(bytes, (std::vector<BYTE>{2, 0, 0, 0, 5, 0, 0, 0}));
    {
        LoadingArchive ar(bytes);
        TRange<int> range;
        SerializeRange(*ar, range);
        EXPECT_EQ(range.m_Min, 2);
        EXPECT_EQ(range.m_Max, 5);
    }
    {
        LoadingArchive ar({5, 0, 0, 0, 2, 0, 0, 0});
        TRange<int> range;
        SerializeRange(*ar, range);
        EXPECT_EQ(range.m_Min, 2);
        EXPECT_EQ(range.m_Max, 5);
    }
    {
        // Six bytes: the first bound is complete and the second breaks off after two.
        LoadingArchive ar({2, 0, 0, 0, 5, 0});
        TRange<int> range;
        EXPECT_THROW(SerializeRange(*ar, range), CArchiveException);
    }
}

} // namespace
