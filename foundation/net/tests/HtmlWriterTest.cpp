/*
 * Checks the exact text that CHtmlWriter produces, down to attribute order and line ends, and the
 * page file it keeps. The static fragment methods return their text and, when given a file instead
 * of null, write it there as well. Most tests pass null and compare the returned text; the page
 * tests go through Open and Close and read the file back.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

#include "foundation/net/HtmlWriter.h"

namespace {

std::string S(const CString& s)
{
    // The explicit length keeps any embedded NUL in the comparison, where a plain C string would
    // stop at it.
    return std::string(s.GetString(), static_cast<size_t>(s.GetLength()));
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// mkstemp creates the file as well as the name, so the path exists when the test starts. The
// descriptor is closed because just the name is wanted, and the caller removes the file.
std::string TempPath()
{
    char pattern[] = "/tmp/htmlwriterXXXXXX";
    const int fd = mkstemp(pattern);
    close(fd);
    return pattern;
}

TEST(HtmlWriter, TableWidthAndStyle)
{
    struct Case {
        int width;
        const char* fontSize;
        const char* family;
        const char* text;
    };
    // A width of 1 to 100 is a percentage and a larger one is pixels, so 100 gives 100% and 101
    // gives plain 101; zero or less leaves the attribute out. The family has a space after its
    // colon when it stands alone but none after a font size, and the comparison is exact.
    const Case cases[] = {
        {100, "", "", "<table border=\"1\" width=\"100%\" id=\"T\" cellspacing=\"0\" cellpadding=\"2\">\r\n"},
        {101, "", "", "<table border=\"1\" width=\"101\" id=\"T\" cellspacing=\"0\" cellpadding=\"2\">\r\n"},
        {0, "", "", "<table border=\"1\" id=\"T\" cellspacing=\"0\" cellpadding=\"2\">\r\n"},
        {-4, "8pt", "Arial",
         "<table border=\"1\" id=\"T\" cellspacing=\"0\" cellpadding=\"2\" style=\"font-size: 8pt; "
         "font-family:Arial\">\r\n"},
        {0, "8pt", "", "<table border=\"1\" id=\"T\" cellspacing=\"0\" cellpadding=\"2\" style=\"font-size: 8pt\">\r\n"},
        {0, "", "Arial", "<table border=\"1\" id=\"T\" cellspacing=\"0\" cellpadding=\"2\" style=\"font-family: Arial\">\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(S(CHtmlWriter::BeginTable("T", nullptr, c.width, 1, 0, 2, c.fontSize, c.family)), c.text) << c.width;
}

TEST(HtmlWriter, ColoursAreWrittenRedFirst)
{
    // A colour value holds red in its lowest byte, while HTML writes red first, so the bytes are
    // reversed: 0x0A0B0C becomes 0C0B0A.
    EXPECT_EQ(S(CHtmlWriter::FormatColor(0x0000F5)), "F50000");
    EXPECT_EQ(S(CHtmlWriter::FormatColor(0xFF0000)), "0000FF");
    EXPECT_EQ(S(CHtmlWriter::FormatColor(0x007F00)), "007F00");
    EXPECT_EQ(S(CHtmlWriter::FormatColor(0x0A0B0C)), "0C0B0A");
}

TEST(HtmlWriter, RowCells)
{
    // Each cell covers a different set of rules. An empty text becomes &nbsp; so that the cell
    // still shows. Leading &nbsp; marks move in front of the link, so they are not part of the
    // clickable text. A width of 150 is written as pixels although the percent flag is set,
    // because it is above 100. Font sizes 0 and -1 give no font tag, and an untouched size gives
    // 2.
    THtmlCell cells[4];
    cells[0].Text = "Error";
    cells[0].Bold = TRUE;
    cells[0].FontColor = 0x0000F5;
    cells[0].Alignment = 2;
    cells[1].Background = 0xC8C8C8;
    cells[1].Width = 40;
    cells[1].WidthPercent = TRUE;
    cells[1].FontSize = 0;
    cells[2].Text = "&nbsp;&nbsp;Home";
    cells[2].Link = "https://example.com/";
    cells[2].Alignment = 1;
    cells[2].Width = 150;
    cells[2].WidthPercent = TRUE;
    cells[3].Text = "x";
    cells[3].FontSize = -1;
    EXPECT_EQ(S(CHtmlWriter::WriteTableRow(cells, 4, nullptr)),
              "\t<tr>\r\n"
              "\t\t<td align=\"center\"><font color=\"#F50000\" size=\"2\"><b>Error</b></font></td>\r\n"
              "\t\t<td bgcolor=\"#C8C8C8\" width=\"40%\">&nbsp;</td>\r\n"
              "\t\t<td align=\"right\" width=\"150\"><font size=\"2\">&nbsp;&nbsp;<A "
              "HREF=\"https://example.com/\">Home</A></font></td>\r\n"
              "\t\t<td>x</td>\r\n"
              "\t</tr>\r\n");
    // The records are changed in place.
    EXPECT_EQ(S(cells[1].Text), "&nbsp;");
    // The leading marks were taken out of the record itself, so a caller that reuses a cell sees
    // the changed text.
    EXPECT_EQ(S(cells[2].Text), "Home");
}

TEST(HtmlWriter, Paragraphs)
{
    THtmlCell title;
    title.Text = "Log";
    title.Alignment = 2;
    title.FontSize = 4;
    EXPECT_EQ(S(CHtmlWriter::FormatParagraph(&title, nullptr)), "<p align=\"center\"><font size=\"4\">Log</font></p>\r\n");
    THtmlCell empty;
    empty.FontSize = 0;
    EXPECT_EQ(S(CHtmlWriter::FormatParagraph(&empty, nullptr)), "<p>&nbsp;</p>\r\n");
    THtmlCell raw;
    // Raw text is written as it is, without a paragraph or line end, and an empty raw text stays
    // empty where a normal one becomes &nbsp;.
    raw.Raw = TRUE;
    raw.Text = "<hr>";
    EXPECT_EQ(S(CHtmlWriter::FormatParagraph(&raw, nullptr)), "<hr>");
    raw.Text.Empty();
    EXPECT_EQ(S(CHtmlWriter::FormatParagraph(&raw, nullptr)), "");
}

TEST(HtmlWriter, PageFileHoldsEveryFragment)
{
    const std::string path = TempPath();
    // The unnamed stream is closed at the end of this statement, so the old content is on disk
    // before the writer opens the file.
    std::ofstream(path) << "old content that must go";
    {
        CHtmlWriter writer;
        CFile* file = writer.Open(path.c_str(), "Title");
        ASSERT_NE(file, nullptr);
        // A second Open hands back the page already open.
        EXPECT_EQ(writer.Open("/nonexistent/dir/x.htm", "Other"), file);
        CHtmlWriter::BeginTable("T", file, 0, 1, 0, 2, "", "");
        THtmlCell cell;
        cell.Text = "a";
        cell.FontSize = 0;
        CHtmlWriter::WriteTableRow(&cell, 1, file);
        CHtmlWriter::EndTable(file);
        EXPECT_EQ(S(writer.Close()), "\r\n</body>\r\n</html>");
        EXPECT_EQ(writer.GetFile(), nullptr);
        // Close without a page only gives the text.
        EXPECT_EQ(S(writer.Close()), "\r\n</body>\r\n</html>");
    }
    // The closing tags appear once, although Close ran twice and the destructor ran after it.
    EXPECT_EQ(ReadAll(path), "<html>\r\n<head>\r\n<title>Title</title>\r\n</head>\r\n\r\n<body>\r\n"
                             "<table border=\"1\" id=\"T\" cellspacing=\"0\" cellpadding=\"2\">\r\n"
                             "\t<tr>\r\n\t\t<td>a</td>\r\n\t</tr>\r\n"
                             "</table>\r\n"
                             "\r\n</body>\r\n</html>");
    unlink(path.c_str());
}

TEST(HtmlWriter, DestructorFinishesTheOpenPage)
{
    const std::string path = TempPath();
    {
        CHtmlWriter writer;
        ASSERT_NE(writer.Open(path.c_str(), "T"), nullptr);
    }
    const std::string text = ReadAll(path);
    // The closing text is 2 + 7 + 2 + 7 = 18 characters long.
    EXPECT_EQ(text.substr(text.size() - 18), "\r\n</body>\r\n</html>");
    unlink(path.c_str());
}

TEST(HtmlWriter, UncreatableFileLeavesNoPage)
{
    CHtmlWriter writer;
    EXPECT_EQ(writer.Open("/nonexistent/dir/x.htm", "T"), nullptr);
    EXPECT_EQ(writer.GetFile(), nullptr);
}

} // namespace
