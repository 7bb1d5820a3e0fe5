/*
 * Exercises the helpers that pull numbers, text and tables out of HTML by searching for markers.
 * The tests go from single values up to whole tables: a page is cut down to its body, text or
 * numbers are picked out after an anchor, nested tables are split apart, and a table becomes CSV.
 * The inputs are short literals, so the expected output can be traced by hand.
 */
#include "foundation/net/HtmlExtraction.h"

#include <gtest/gtest.h>

namespace {

TEST(HtmlExtraction, ScaledNumbers)
{
    struct Case {
        const char* text;
        double value;
    };
    // Parentheses mean negative and the suffix scales: (1.5B) is -(1.5 * 1e9), and 2,500K loses
    // its comma to give 2500 * 1000. Text without a number gives 0, so it cannot be told from a
    // real zero.
    const Case cases[] = {
        {"12.3%", 0.123}, {"(1.5B)", -1.5e9}, {"2,500K", 2.5e6},
        {"n/a", 0.0},     {"7.25M", 7.25e6},  {"-4", -4.0},
    };
    for (const auto& c : cases) {
        CString t = c.text;
        EXPECT_DOUBLE_EQ(ParseScaledNumber(t), c.value) << c.text;
    }
}

TEST(HtmlExtraction, MarkersInEitherCaseOnlyAndTheBody)
{
    // A marker matches all in lower case or all in upper case; the mixed <Body> is not found.
    EXPECT_EQ(FindEitherCase("<html><Body>", "<body", 0), -1);
    EXPECT_EQ(FindEitherCase("x<BODY>y<body>", "<body", 0), 1);
    CString page = "<html><head>h</head><BODY bgcolor=1>text</BODY></html>";
    EXPECT_TRUE(ExtractHtmlBody(page));
    EXPECT_EQ(page, "<BODY bgcolor=1>text</BODY>");
    char buffer[] = "<html><body>in</body>tail";
    // The length goes in without the terminating NUL and comes back as the new length: 6 + 2 + 7 =
    // 15.
    int length = static_cast<int>(sizeof buffer - 1);
    EXPECT_TRUE(ExtractHtmlBodyInBuffer(buffer, length));
    EXPECT_EQ(std::string(buffer), "<body>in</body>");
    EXPECT_EQ(length, 15);
}

TEST(HtmlExtraction, PlainTextAndAttributes)
{
    CString t = "a <b>bold</b> word";
    HtmlToPlainText(t);
    // Each tag turns into one space beside the spaces already there, hence the double ones.
    EXPECT_EQ(t, "a  bold  word");
    EXPECT_EQ(GetHtmlAttribute("<table width=\"80%\" border=2", "width="), "80%");
    EXPECT_EQ(GetHtmlAttribute("<table width=\"80%\" border=2", "border="), "2");
    EXPECT_EQ(GetHtmlAttribute("<table>", "id="), "");
}

TEST(HtmlExtraction, TaggedTextBetweenMarkersInAnyCase)
{
    const char page[] = "<p>Symbol XYZ Has Changed To <b>ABCD </b> today</p>";
    CString out;
    EXPECT_TRUE(ExtractTaggedTextFromBuffer(out, page, "has changed to ", "</b>", 1, 0, 0));
    out.Trim();
    EXPECT_EQ(out, "ABCD");
    EXPECT_FALSE(ExtractTaggedTextFromBuffer(out, page, "renamed to", "</b>", 1, 0, 0));
    // A failed search empties the output, so the earlier ABCD does not survive.
    EXPECT_TRUE(out.IsEmpty());

    const CString cells = "<tr><td>Price</td><td>12.50</td></tr>";
    EXPECT_TRUE(ExtractTaggedText(out, cells, "", "Price", "td", 0, 0, 0, 1));
    EXPECT_EQ(out, "12.50");
    double v = 0;
    TNumberMarker m;
    m.m_strAnchor = "Market Cap";
    m.m_strStartTag = "<td>";
    m.m_strEndTag = "</td>";
    EXPECT_TRUE(ExtractNumberAfterMarker(v, "<td>Market Cap</td><td>(1.5B)</td>", m));
    EXPECT_DOUBLE_EQ(v, -1.5e9);
    // Occurrences count from zero, so 1 asks for a second Market Cap, which the page lacks.
    m.m_nOccurrence = 1;
    EXPECT_FALSE(ExtractNumberAfterMarker(v, "<td>Market Cap</td><td>(1.5B)</td>", m));

    // As an integer, a number that no int holds is not taken.
    const struct {
        const char* cell;
        BOOL ok;
        int value;
    } integers[] = {
        {"1.5M", TRUE, 1500000}, {"(2.1B)", TRUE, -2100000000}, {"2.5B", FALSE, 0},
        {"(3B)", FALSE, 0},      {"9999999999", FALSE, 0},
    };
    for (const auto& c : integers) {
        // Starting from 7 shows that a refused number sets the result to 0 and does not leave it
        // alone. The int limit is 2147483647, so 2.1B fits and 2.5B does not.
        int n = 7;
        const CString page = CString("<td>Shares</td><td>") + c.cell + "</td>";
        EXPECT_EQ(ExtractIntegerAfterMarker(n, page, "Shares", 0, "<td>", "</td>", 0), c.ok) << c.cell;
        EXPECT_EQ(n, c.value) << c.cell;
    }
}

TEST(HtmlExtraction, NestedTablesAreMovedInFrontOfTheirOuterTable)
{
    const CString page =
        "<table id=o><tr><td>a</td><td><table id=i><tr><td>x</td></tr></table></td></tr></table>";
    CStringArray tables;
    // The inner table gets the lower index, so its cells can be read without the outer markup.
    ASSERT_EQ(SplitHtmlTables(page, tables), 2);
    EXPECT_EQ(tables[0], "<table id=i><tr><td>x</td></tr></table>");
    EXPECT_EQ(tables[1].Left(12), "<table id=o>");
    CString csv;
    ASSERT_TRUE(HtmlTableToCsv(tables[0], csv, nullptr, FALSE, FALSE, FALSE));
    EXPECT_EQ(csv, "x\r\n");
}

TEST(HtmlExtraction, TableToCsvQuotesCommasAndPadsRows)
{
    const CString table =
        "<table width=\"90%\" cellpadding=3 class=\"q\"><tr><th>Date</th><th>Close</th><th>Vol</th>"
        "<th>Chg</th></tr>\r\n<tr><td>Jan 2</td><td>1,234</td><td>5</td><td>+1</td></tr>"
        "<tr><td>Jan 3</td><td>1.5</td></tr></table>";
    CString csv;
    CHtmlTableInfo info;
    ASSERT_TRUE(HtmlTableToCsv(table, csv, &info, FALSE, TRUE, FALSE));
    // The last row has two of the four cells and is padded with two empty ones, which gives the
    // trailing commas.
    EXPECT_EQ(csv, "Date,Close,Vol,Chg\r\nJan 2,\"1,234\",5,+1\r\nJan 3,1.5,,\r\n");
    EXPECT_EQ(info.m_nWidth, 90);
    EXPECT_EQ(info.m_bWidthInPercent, 1);
    EXPECT_EQ(info.m_nCellPadding, 3);
    EXPECT_EQ(info.m_strClass, "q");

    // With these flags the header row and the short Jan 3 row are both left out.
    ASSERT_TRUE(HtmlTableToCsv(table, csv, nullptr, TRUE, FALSE, TRUE));
    EXPECT_EQ(csv, "Jan 2,\"1,234\",5,+1\r\n");
    EXPECT_FALSE(HtmlTableToCsv("<table></table>", csv, nullptr, FALSE, FALSE, FALSE));
    // Starting at -1 proves that the count is written even for a row without cells.
    int columns = -1;
    EXPECT_EQ(HtmlRowToCsv("<tr></tr>", &columns), "");
    EXPECT_EQ(columns, 0);
}

} // namespace
