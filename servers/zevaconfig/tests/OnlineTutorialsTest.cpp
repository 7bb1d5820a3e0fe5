/*
 * Checks the tutorial functions that work on plain text and bytes: parsing the served page into
 * entries, finding the base address for relative links, and writing and reading the list of
 * visited titles. No window or connection is needed; the input is a fixture page or a string built
 * in the test. The visited list is tested as exact bytes as well as by a round trip, since a round
 * trip alone would not notice a change of format that writer and reader share.
 */
#include "servers/zevaconfig/OnlineTutorials.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "platform/core/tests/ProcessTestSupport.h"

namespace {

constexpr const char* kBase = "http://tutorials.example/Tutorials/";

std::string Fixture()
{
    return qxtest::ReadFile(ZEVA_SOURCE_DIR "/testdata/tutorials/ZEVATutorialTopics.aspx");
}

using TRow = std::tuple<std::string, std::string, std::string, double>;

// Turns the entries into tuples, which compare as a whole and are printed by a failing test.
std::vector<TRow> Rows(const std::vector<TTutorialEntry>& entries)
{
    std::vector<TRow> rows;
    for (const TTutorialEntry& e : entries)
        rows.emplace_back(e.heading.GetString(), e.title.GetString(), e.address.GetString(), e.size);
    return rows;
}

std::string Hex(const std::string& bytes)
{
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    // The unsigned type matters: a byte such as FF held in a signed char would be negative and
    // index before the digits.
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

} // namespace

TEST(OnlineTutorials, ThePageGivesTheTutorialTablesInOrder)
{
    const std::string page = Fixture();
    ASSERT_FALSE(page.empty());
    // "Basics" appears twice because a heading belongs to its table and equal headings are not
    // merged. The sizes can be compared exactly, as 1250.5 and 45.25 have exact binary forms.
    const std::vector<TRow> expected = {
        {"Basics", "Getting Started", "http://tutorials.example/Tutorials/basics/start.htm", 1250.5},
        {"Basics", "Opening a Portfolio", "http://tutorials.example/Tutorials/x.htm", 12},
        {"Charts", "Reading the Charts", "http://tutorials.example/Tutorials/charts/first.htm", 300},
        {"Basics", "More Basics", "http://tutorials.example/Tutorials/basics/more.htm", 45.25},
    };
    EXPECT_EQ(Rows(ParseTutorialsPage(CString(page.c_str()), kBase)), expected);
}

TEST(OnlineTutorials, LinesWithoutASizeOrALinkAreSkipped)
{
    // A size must be a number above zero and the title must be a link. 0.01 shows that small sizes
    // are not rounded away.
    const struct {
        const char* row;
        size_t found;
    } cases[] = {
        {"<tr><td><A HREF=\"a.htm\">Alpha</A></td><td>-3</td></tr>", 0},
        {"<tr><td><A HREF=\"a.htm\">Alpha</A></td><td>none</td></tr>", 0},
        {"<tr><td><b>Alpha</b></td><td>3</td></tr>", 0},
        {"<tr><td><A HREF=\"a.htm\">Alpha</A></td><td>0.01</td></tr>", 1},
    };
    for (const auto& c : cases) {
        const std::string page =
            std::string("<table id=\"T\"><tr><td>Tutorial</td><td>Size</td></tr>") + c.row + "</table>";
        EXPECT_EQ(ParseTutorialsPage(CString(page.c_str()), kBase).size(), c.found) << c.row;
    }
}

TEST(OnlineTutorials, NoMoreThanOneHundredAndFiftyTutorialsAreListed)
{
    std::string page = "<table id=\"Many\"><tr><td>Tutorial</td><td>Size</td></tr>";
    // One row more than the limit, followed by a second table, so both the rest of a table and any
    // later table must be dropped.
    for (int i = 1; i <= 151; ++i)
        page += "<tr><td><A HREF=\"t" + std::to_string(i) + ".htm\">Topic " + std::to_string(i) +
                " end</A></td><td>1</td></tr>";
    page += "</table><table id=\"More\"><tr><td>Tutorial</td><td>Size</td></tr>"
            "<tr><td><A HREF=\"m.htm\">After</A></td><td>1</td></tr></table>";
    const std::vector<TTutorialEntry> entries = ParseTutorialsPage(CString(page.c_str()), kBase);
    ASSERT_EQ(entries.size(), 150u);
    // The first 150 are kept, not the last.
    EXPECT_EQ(entries.back().title, "Topic 150 end");
}

TEST(OnlineTutorials, TheBaseIsTheAddressWithoutItsLastPart)
{
    // The query goes together with the page name. An address that already ends in a slash stays as
    // it is.
    EXPECT_EQ(GetTutorialsBaseURL("http://h.example/Tutorials/ZEVATutorialTopics.aspx?REF=ZEVA"),
              "http://h.example/Tutorials/");
    EXPECT_EQ(GetTutorialsBaseURL("http://h.example/"), "http://h.example/");
}

TEST(OnlineTutorials, TheVisitedFileIsVersionOneWithItsTitles)
{
    const std::string bytes = WriteVisitedTutorials({"Basics", "Charts", ""});
    // Two little-endian 32-bit numbers come first, the version 1 and the count 3. Each title
    // follows as a length byte and its characters, 06 for "Basics", and the empty title is just
    // 00.
    EXPECT_EQ(Hex(bytes), "01000000"
                          "03000000"
                          "06426173696373"
                          "06436861727473"
                          "00");
    std::vector<CString> read;
    ASSERT_TRUE(ReadVisitedTutorials(bytes.data(), bytes.size(), read));
    EXPECT_EQ(read, (std::vector<CString>{"Basics", "Charts", ""}));
    // A long title takes the two-byte length form.
    const CString longTitle(std::string(300, 'x').c_str());
    const std::string longBytes = WriteVisitedTutorials({longTitle});
    // The first 8 bytes are version and count. FF says that a 16-bit length follows, low byte
    // first: 2C 01 is 0x012C, or 300.
    EXPECT_EQ(Hex(longBytes.substr(8, 3)), "FF2C01");
    ASSERT_TRUE(ReadVisitedTutorials(longBytes.data(), longBytes.size(), read));
    EXPECT_EQ(read, std::vector<CString>{longTitle});
}

TEST(OnlineTutorials, OnlyVersionZeroOrOneWholeFilesAreRead)
{
    // The lengths are passed explicitly because the bytes contain zeros, where a plain C string
    // would end. A refused file yields no titles at all, even when its first title was whole.
    const struct {
        std::string bytes;
        BOOL ok;
        std::vector<CString> titles;
    } cases[] = {
        {std::string("\x00\x00\x00\x00\x01\x00\x00\x00\x01Z", 10), TRUE, {"Z"}},
        {std::string("\x02\x00\x00\x00\x01\x00\x00\x00\x01Z", 10), FALSE, {}},
        {std::string("\xFF\xFF\xFF\xFF\x00\x00\x00\x00", 8), FALSE, {}},
        {std::string("\x01\x00\x00\x00\x02\x00\x00\x00\x01Z", 10), FALSE, {}}, // a title missing
        {std::string("\x01\x00\x00\x00\x01\x00\x00\x00\x05Z", 10), FALSE, {}}, // a title cut short
        {std::string("\x01\x00\x00\x00\xFF\xFF\xFF\x7F\x01Z", 10), FALSE, {}}, // a count beyond the bytes
        {std::string("\x01\x00\x00", 3), FALSE, {}},
        // The wide form: a marker, then the length in characters and two bytes each.
        {std::string("\x01\x00\x00\x00\x01\x00\x00\x00\xFF\xFE\xFF\x02O\x00K\x00", 16), TRUE, {"OK"}},
    };
    for (const auto& c : cases) {
        // Starts with an entry in it to prove that reading empties the list, also when it fails.
        std::vector<CString> read{"stale"};
        EXPECT_EQ(ReadVisitedTutorials(c.bytes.data(), c.bytes.size(), read), c.ok) << Hex(c.bytes);
        EXPECT_EQ(read, c.titles) << Hex(c.bytes);
    }
}

TEST(OnlineTutorials, ACountAboveTheLimitReadsAsOneHundredAndFifty)
{
    std::vector<CString> titles;
    // The titles are their own indexes, 0 to 159, so the last one read tells which were kept: 150
    // titles end at "149".
    for (int i = 0; i < 160; ++i)
        titles.push_back(CString(std::to_string(i).c_str()));
    std::string bytes = WriteVisitedTutorials(titles);
    std::vector<CString> read;
    ASSERT_TRUE(ReadVisitedTutorials(bytes.data(), bytes.size(), read));
    ASSERT_EQ(read.size(), 150u);
    EXPECT_EQ(read.back(), "149");
    // 150 stored is also read as 150.
    titles.resize(150);
    // The limit itself must pass unshortened, which guards against a comparison that is off by
    // one.
    bytes = WriteVisitedTutorials(titles);
    ASSERT_TRUE(ReadVisitedTutorials(bytes.data(), bytes.size(), read));
    EXPECT_EQ(read.size(), 150u);
}
