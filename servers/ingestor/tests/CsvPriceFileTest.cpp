/*
 * Pins down how the names, dates, times and file names of price files are read, mostly with tables
 * of cases whose text is printed when one fails. Expected instants come from Local, so they follow
 * the time zone of the run. One test fixes the clock and has to release it again. The last one
 * needs the shared price data and checks the same functions on a real file.
 */
#include "servers/ingestor/CsvPriceFile.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "foundation/data/DataTable.h"
#include "foundation/market/SymbolRules.h"
#include "platform/core/Clock.h"
#include "platform/core/tests/TestData.h"

namespace {

// The instant of a local date and time in seconds since 1970; without a time it is that day's
// midnight.
LONGLONG Local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    struct tm t {};
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = mi;
    t.tm_sec = s;
    // Lets mktime find out whether summer time applies. With 0, a June time would come out an hour
    // off in a zone that has it.
    t.tm_isdst = -1;
    return static_cast<LONGLONG>(mktime(&t));
}

// Type 12 is the answer for an unknown name. Case does not matter in the spellings tried here, but
// blanks do, and brackets are part of the name: "<TICKER>" gives 7 while "ticker" gives 12.
TEST(CsvPriceFile, HeaderKeywordsGiveTheirColumnTypes)
{
    struct Case {
        const char* name;
        int type;
    } cases[] = {
        {"date", 0},
        {"Date", 0},
        {"DATE", 0},
        {"<DTYYYYMMDD>", 0},
        {"\"date\"", 0},
        {"open", 1},
        {"<OPEN>", 1},
        {"\"Open\"", 1},
        {"high", 2},
        {"<HIGH>", 2},
        {"\"high\"", 2},
        {"MAX", 2},
        {"max", 2},
        {"low", 3},
        {"<LOW>", 3},
        {"\"low\"", 3},
        {"MIN", 3},
        {"close", 4},
        {"<CLOSE>", 4},
        {"\"close\"", 4},
        {"PRICE", 4},
        {"Price", 4},
        {"volume", 5},
        {"vol", 5},
        {"<VOLUME>", 5},
        {"\"vol\"", 5},
        {"\"volume\"", 5},
        {"time", 6},
        {"<TIME>", 6},
        {"\"time\"", 6},
        {"<TICKER>", 7},
        {"ticker", 12},
        {"Adj. Close*", 8},
        {"Adj Close*", 8},
        {"Adj Close", 8},
        {"adj close", 8},
        {"Adj Close ", 12}, // a trailing blank makes the name unknown
        {"adjclose", 12},
        {"Open Interest", 9},
        {"\"Open Interest\"", 9},
        {"Contract Volume", 10},
        {"\"Contract Volume\"", 10},
        {"Contract Open Interest", 11},
        {"\"Contract Open Interest\"", 11},
        {"Interest", 12},
        {" date", 12},
        {"", 12},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClassifyDataColumnName(c.name), c.type) << '[' << c.name << ']';
}

// A count of 0 gives an empty text, whatever the array holds. The intraday code is the very text
// RepairIntradayDataFile compares with, so a change of its form would make every repair refuse.
TEST(CsvPriceFile, FormatCodeListsTheColumnTypes)
{
    const int intraday[] = {0, 6, 1, 2, 3, 4, 5};
    EXPECT_EQ(MakeFormatCode(intraday, 7), CString("0Col,6Col,1Col,2Col,3Col,4Col,5Col"));
    const int one[] = {4};
    EXPECT_EQ(MakeFormatCode(one, 1), CString("4Col"));
    EXPECT_EQ(MakeFormatCode(one, 0), CString());
}

// The length limit lies between 10 characters, ignored, and 11, kept. The two long lines that are
// ignored hold "<!--", one at its start and one at its end.
TEST(CsvPriceFile, LinesWithoutBars)
{
    EXPECT_TRUE(IsIgnoredPriceLine(""));
    EXPECT_TRUE(IsIgnoredPriceLine("1234567890"));
    EXPECT_FALSE(IsIgnoredPriceLine("12345678901"));
    EXPECT_TRUE(IsIgnoredPriceLine("<!-- saved from url=(0022) -->"));
    EXPECT_TRUE(IsIgnoredPriceLine("2010-01-05,1,2,3,4,<!--"));
    EXPECT_FALSE(IsIgnoredPriceLine("2010-01-05,10.5,11,10,10.8,1000"));
}

// Two-digit years turn over at different points: with slashes 69 is 2069 and 70 is 1970, with a
// month name 38 is 2038 and 39 is 1939. Text that cannot be read gives 0 in some cases, but
// "abcdefg" gives local midnight of 1 January 1970, which is 0 only where local time equals UTC.
TEST(CsvPriceFile, DateTexts)
{
    struct Case {
        const char* text;
        LONGLONG expected;
    } cases[] = {
        {"20100105", Local(2010, 1, 5)},
        {"1/5/2010", Local(2010, 1, 5)},
        {"2010-01-05", Local(2010, 1, 5)},
        {"5-jan-2010", Local(2010, 1, 5)},
        {"5-JAN-2010", Local(2010, 1, 5)},
        {"05-January-2010", Local(2010, 1, 5)},
        {"2010/01/05", Local(2010, 1, 5)},
        {"1/5/10", Local(2010, 1, 5)},
        {"1/5/69", Local(2069, 1, 5)},
        {"1/5/70", Local(1970, 1, 5)},
        {"1/5/75", Local(1975, 1, 5)},
        {"5-jan-38", Local(2038, 1, 5)},
        {"5-jan-39", Local(1939, 1, 5)},
        {"5-jan-50", Local(1950, 1, 5)},
        {"1/5/1950", Local(1970, 1, 5)}, // the "/" form holds the year within 1970..3000
        {"5-jan-99", Local(1999, 1, 5)},
        {"05-13-2010", Local(2010, 5, 13)}, // a month above 12 swaps with the day
        {"2010", Local(2010, 1, 1)},
        {"Monday, January 5, 2010", Local(2010, 1, 5)},
        {"January 5, 2010", Local(2010, 1, 5)},
        {"19700101", Local(1970, 1, 1)},
        {"abcdefg", Local(1970, 1, 1)},
        {"2010-01", 0}, // one separator only
        {"1/5", 0},
        {"ab", 0},
        {"123", 0},
        {"12345678901234567890123456", 0}, // longer than 25
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadDateTimeText(c.text), c.expected) << c.text;
}

TEST(CsvPriceFile, TimeTexts)
{
    // The day lent to a text that has only a time; a text with its own date, such as "2010-01-06
    // 9:30", overrides it. Bare digits are read as a time with asTime set: "930" is 9:30, whereas
    // "2010" among the date texts is a year.
    const LONGLONG bar = Local(2010, 1, 5);
    struct Case {
        const char* text;
        BOOL asTime;
        LONGLONG expected;
    } cases[] = {
        {"1:30 pm", FALSE, Local(2010, 1, 5, 13, 30)},
        {"1:30 PM", FALSE, Local(2010, 1, 5, 13, 30)},
        {"1:30pm", FALSE, Local(2010, 1, 5, 13, 30)},
        {"12:15 am", FALSE, Local(2010, 1, 5, 0, 15)},
        {"12:15 pm", FALSE, Local(2010, 1, 5, 12, 15)},
        {"11:59 am", FALSE, Local(2010, 1, 5, 11, 59)},
        {"9h30", FALSE, Local(2010, 1, 5, 9, 30)},
        {"16:00", FALSE, Local(2010, 1, 5, 16, 0)},
        {"09:30:15", FALSE, Local(2010, 1, 5, 9, 30, 15)},
        {"930", TRUE, Local(2010, 1, 5, 9, 30)},
        {"1600", TRUE, Local(2010, 1, 5, 16, 0)},
        {"0930", TRUE, Local(2010, 1, 5, 9, 30)},
        {"2010-01-06 9:30", FALSE, Local(2010, 1, 6, 9, 30)},
        {"1/6/2010 1:30 pm", FALSE, Local(2010, 1, 6, 13, 30)},
        {"20100106 16:00", FALSE, Local(2010, 1, 6, 16, 0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadDateTimeText(c.text, bar, c.asTime), c.expected) << c.text;
}

// A time column's fields read with the day kept from one line to the next, as a file is read,
// over ordinary days and (where the zone has them, as in the New York run) the days its clocks
// go forward and back: each is the local instant of that day and time.
TEST(CsvPriceFile, TimeColumnFieldsReadAsTheirDaysInstants)
{
    struct Day {
        int year, month, day;
    } const days[] = {{2026, 3, 6}, {2026, 3, 8}, {2026, 3, 9}, {2026, 11, 1}, {2026, 11, 2}, {2026, 6, 15}};
    // No time lies between 1:00 and 3:00, where New York's clocks skip or repeat an hour. On 8
    // March 2026 its 3:00 comes two hours after midnight, so adding 3 * 3600 seconds to the date
    // would give 4:00.
    struct Time {
        const char* text;
        int hour, minute, second;
    } const times[] = {{"0:30", 0, 30, 0},
                       {"3:00", 3, 0, 0},
                       {"9:30", 9, 30, 0},
                       {"16:00:15", 16, 0, 15},
                       {"23:59", 23, 59, 0}};
    // One cache serves all the days, so a day kept from an earlier date would show up as a wrong
    // instant; a new cache for each day would hide that.
    TDateTextCache cache;
    for (const Day& d : days) {
        const LONGLONG date = Local(d.year, d.month, d.day);
        for (const Time& t : times)
            EXPECT_EQ(ReadDateTimeText(std::string_view(t.text), cache, date, TRUE),
                      Local(d.year, d.month, d.day, t.hour, t.minute, t.second))
                << d.year << "-" << d.month << "-" << d.day << " " << t.text;
    }
}

TEST(CsvPriceFile, TimeWithoutDateBelongsToToday)
{
    // A time without a date takes the current day, so the clock is fixed. Noon differs from the
    // 9:45 being read, which shows that only the day is taken from it.
    QxSetFixedNow(Local(2015, 6, 10, 12, 0));
    const LONGLONG read = ReadDateTimeText("9:45 am");
    // Released before the check, so that the fixed time does not reach the tests that run later.
    QxClearFixedNow();
    EXPECT_EQ(read, Local(2015, 6, 10, 9, 45));
}

// Interval 0 stands for daily bars and adds no "~" part. A "/" in a symbol would start a folder,
// so EUR/USD is written EUR-USD, and the "@" of @ES becomes 24H. A folder that already ends in "/"
// gets no second one.
TEST(CsvPriceFile, DataFileNamesForDailyAndIntradayBars)
{
    struct Case {
        const char* symbol;
        int interval;
        const char* folder;
        const char* path;
    } cases[] = {
        {"XYZ", 5, "C:\\Data", "C:\\Data/XYZ~5.csv"}, {"XYZ", 0, "/data", "/data/XYZ.csv"},
        {"XYZ", 0, "/data/", "/data/XYZ.csv"},        {"EUR/USD", 60, "/data", "/data/EUR-USD~60.csv"},
        {"@ES", 0, "/data", "/data/24HES.csv"},
    };
    for (const Case& c : cases) {
        const CString path = MakeDataFilePath(c.symbol, c.interval, c.folder);
        EXPECT_EQ(path, CString(c.path)) << c.symbol;
        CString symbol;
        // Starts at -1, so that a parser leaving it untouched fails even for daily files, whose
        // interval is 0.
        int interval = -1;
        ASSERT_TRUE(ParseDataFileName(path, nullptr, &symbol, &interval)) << c.path;
        EXPECT_EQ(interval, c.interval) << c.path;
    }
}

TEST(CsvPriceFile, SharedPriceFileHeaderClassifies)
{
    ZEVA_REQUIRE_PRICE_DATA();
    CDataTable table;
    const std::string path = std::string(ZEVA_TESTDATA) + "/prices/SP500.csv";
    ASSERT_EQ(table.LoadFile(path.c_str()), 1);
    // Stops the test here when the count differs, as the loops below read exactly seven names.
    ASSERT_EQ(table.m_ColumnNames.GetSize(), 7);
    int types[7];
    for (int i = 0; i < 7; ++i)
        types[i] = ClassifyDataColumnName(table.m_ColumnNames[i]);
    const int expected[] = {0, 1, 2, 3, 4, 12, 5};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(types[i], expected[i]) << table.m_ColumnNames[i].GetString();
    // The unknown sixth column stays in the code as 12Col, so each entry keeps the position of its
    // column in the file.
    EXPECT_EQ(MakeFormatCode(types, 7), CString("0Col,1Col,2Col,3Col,4Col,12Col,5Col"));
    // The header is not counted: row 0 is the first bar and row 5104 the last of the 5105.
    EXPECT_EQ(table.m_nLineCount, 5105);
    EXPECT_EQ(ReadDateTimeText(table.GetField(0, 0)), Local(2000, 1, 3));
    EXPECT_EQ(ReadDateTimeText(table.GetField(5104, 0)), Local(2020, 4, 17));
    EXPECT_FALSE(IsIgnoredPriceLine(table.GetLine(5104)));
}

} // namespace
