/*
 * Tests CNewsArticle from a tab-separated line of text through to its archived and displayed
 * forms. A fixture fixes the time zone and the current time, since the displayed time depends on
 * both. Most tests build their input with Line and let ParseText fill the article; the others set
 * the headline or time directly and check the text made from it.
 */
#include "foundation/market/NewsArticle.h"

#include <gtest/gtest.h>

#include "foundation/files/tests/ArchiveBytes.h"
#include "foundation/time/tests/LocalZone.h"
#include "platform/core/Clock.h"

namespace {

constexpr int64_t kNow = 1710000000; // Sat 9 March 2024 11:00 New York time

// With both scopes in place, kNow - 3600 shows as 10:00 AM on any machine.
class NewsArticleTest : public ::testing::Test {
protected:
    LocalZoneScope m_zone{"America/New_York"};
    QxFixedNowScope m_now{kNow};
};

// Joins the six fields with tabs in the order ParseText expects: key, link, headline, time,
// source, symbols.
CString Line(const char* key, const char* link, const char* headline, int64_t time, const char* source,
             const char* symbols)
{
    CString line;
    line.Format("%s\t%s\t%s\t%lld\t%s\t%s", key, link, headline, static_cast<long long>(time), source,
                symbols);
    return line;
}

TEST_F(NewsArticleTest, ParsesSixFields)
{
    CNewsArticle a;
    // The link loses everything through the star, then its percent codes and the &amp; are
    // decoded. The key and headline lose their outer blanks, the source its leading "at ", and the
    // symbols become upper case.
    const CString line = Line(" 20240309A1 ", "x*http%3A//example.com/a%3Fid=1&amp;s=2",
                              "  Acme Corp: Shares rise  ", kNow - 3600, "at Example Wire", "acme,ibm");
    ASSERT_TRUE(a.ParseText(line, FALSE));
    EXPECT_EQ(a.m_KeyText, CString("20240309A1"));
    EXPECT_EQ(a.m_Link, CString("http://example.com/a?id=1&s=2"));
    EXPECT_EQ(a.m_Headline, CString("Acme Corp: Shares rise"));
    EXPECT_EQ(a.m_Time.GetTime(), kNow - 3600);
    EXPECT_EQ(a.m_Source, CString("Example Wire"));
    EXPECT_EQ(a.m_Symbols, CString("ACME,IBM"));
    // The line is kept as it came, with its blanks and codes.
    EXPECT_EQ(a.m_Line, line);
    EXPECT_EQ(a.m_TimeText, CString("10:00 AM"));
    EXPECT_EQ(a.m_Flag, 0);
}

TEST_F(NewsArticleTest, RejectedLines)
{
    // Each case changes one thing in an otherwise good line, and the name is printed on failure.
    // An empty sixth field counts as a missing one, and a field of blanks is refused too.
    const struct {
        const char* name;
        CString line;
        BOOL allowPaid;
        BOOL expected;
    } cases[] = {
        {"five fields", Line("k", "x*http://a", "h", kNow, "s", ""), TRUE, FALSE},
        {"blank field", Line("k", "x*http://a", "   ", kNow, "s", "A"), TRUE, FALSE},
        {"paid", Line("k", "x*http://a", "h [$$]", kNow, "s", "A"), FALSE, FALSE},
        {"paid allowed", Line("k", "x*http://a", "h [$$]", kNow, "s", "A"), TRUE, TRUE},
        {"no link after the star", Line("k", "x*", "h", kNow, "s", "A"), TRUE, FALSE},
        {"link without star", Line("k", "http://a", "h", kNow, "s", "A"), TRUE, TRUE},
        {"extra fields ignored", Line("k", "x*http://a", "h", kNow, "s", "A") + "\tmore\tfields", TRUE, TRUE},
    };
    for (const auto& c : cases) {
        CNewsArticle a;
        EXPECT_EQ(a.ParseText(c.line, c.allowPaid), c.expected) << c.name;
    }
    // A paid article, when not allowed, leaves the article as it was.
    CNewsArticle kept;
    ASSERT_TRUE(kept.ParseText(Line("k", "x*http://a", "first", kNow, "s", "A"), FALSE));
    // The marker is found at the start of a headline as well as at its end.
    EXPECT_FALSE(kept.ParseText(Line("k2", "x*http://b", "[$$] second", kNow, "s", "A"), FALSE));
    EXPECT_EQ(kept.m_Headline, CString("first"));
}

TEST_F(NewsArticleTest, BlanksAndMarkersInFields)
{
    CNewsArticle a;
    // The "[external]" marker goes with the blank after it, while the double blank inside the
    // headline stays.
    ASSERT_TRUE(a.ParseText(Line("k", "x*http://a", "[external] Big  news ~ today", kNow, "at  atlas", "a b"),
                            FALSE));
    EXPECT_EQ(a.m_Headline, CString("Big  news ~ today"));
    // Every leading "a", "t" and blank goes.
    EXPECT_EQ(a.m_Source, CString("las"));
    EXPECT_EQ(a.m_Symbols, CString("A B"));
}

TEST_F(NewsArticleTest, TimeTextShowsDateAfterADay)
{
    CNewsArticle a;
    // 25 hours before the fixed time is 10:00 on 8 March, so the date replaces the time of day.
    a.m_Time = CTime(kNow - 25 * 3600);
    a.UpdateTimeText();
    EXPECT_EQ(a.m_TimeText, CString("03/08/24"));
    a.m_Time = CTime(kNow - 3600);
    a.UpdateTimeText();
    EXPECT_EQ(a.m_TimeText, CString("10:00 AM"));
    // An archived time at the start of the range is long past, not a time of today.
    a.m_Time = CTime(INT64_MIN);
    a.UpdateTimeText();
    EXPECT_NE(a.m_TimeText, CString("10:00 AM"));
    EXPECT_EQ(a.m_TimeText.Find(':'), -1);
}

TEST_F(NewsArticleTest, ShortText)
{
    CNewsArticle a;
    // The part through the colon is dropped and the curly quotes, three bytes each in UTF-8,
    // become plain ones. The result has 16 characters.
    a.m_Headline = "  Acme Corp: Acme\xE2\x80\x99s \xE2\x80\x98"
                   "big\xE2\x80\x99 day  ";
    EXPECT_EQ(a.GetShortText(-1), CString("Acme's 'big' day"));
    EXPECT_EQ(a.GetShortText(16), CString("Acme's 'big' day"));
    // The limit includes the three dots: 15 leaves 12 characters of text, and 5 leaves 2.
    EXPECT_EQ(a.GetShortText(15), CString("Acme's 'big'..."));
    EXPECT_EQ(a.GetShortText(5), CString("Ac..."));
    a.m_Headline = "No colon here";
    EXPECT_EQ(a.GetShortText(100), CString("No colon here"));
}

TEST_F(NewsArticleTest, CopiesAndEquality)
{
    CNewsArticle a;
    ASSERT_TRUE(a.ParseText(Line("k", "x*http://a", "h", kNow, "s", "A"), FALSE));
    a.m_Index = 4;
    a.m_Note = "note";
    a.m_Flag = 2;
    const CNewsArticle copy(a);
    // The copy constructor does not carry the index or the note, but assignment does, as checked
    // below.
    EXPECT_EQ(copy.m_Index, -1);
    EXPECT_TRUE(copy.m_Note.IsEmpty());
    EXPECT_EQ(copy.m_Flag, 2);
    EXPECT_TRUE(copy == a);
    CNewsArticle assigned;
    assigned = a;
    EXPECT_EQ(assigned.m_Index, 4);
    EXPECT_EQ(assigned.m_Note, CString("note"));
    CNewsArticle other(a);
    other.m_Source = "elsewhere";
    // Equality ignores the source, while a headline that differs only in case makes the articles
    // unequal.
    EXPECT_TRUE(other == a);
    other.m_Headline = "H";
    EXPECT_FALSE(other == a);
    other.Reset();
    EXPECT_EQ(other.m_Headline, CString("na"));
    EXPECT_EQ(other.m_Time.GetTime(), 0);
}

TEST_F(NewsArticleTest, ArchiveRoundTripAndVersionCheck)
{
    CNewsArticle a;
    ASSERT_TRUE(a.ParseText(Line("k", "x*http://a", "Headline", kNow - 3600, "Wire", "IBM"), FALSE));
    a.m_Flag = 3;
    a.m_Note = "not stored";
    const auto bytes = StoredBytes([&](CArchive& ar) { a.Serialize(ar); });
    // Version, the time as 8 bytes, then the first text: "k".
    ASSERT_GE(bytes.size(), 14u);
    EXPECT_EQ(std::vector<BYTE>(bytes.begin(), bytes.begin() + 4), (std::vector<BYTE>{1, 0, 0, 0}));
    // The version takes bytes 0 to 3 and the time 4 to 11, so byte 12 is the length of the first
    // text and byte 13 its only character.
    EXPECT_EQ(bytes[12], 1);
    EXPECT_EQ(bytes[13], 'k');

    LoadingArchive ar(bytes);
    CNewsArticle loaded;
    loaded.Serialize(*ar);
    EXPECT_TRUE(loaded == a);
    EXPECT_EQ(loaded.m_Source, CString("Wire"));
    EXPECT_EQ(loaded.m_Symbols, CString("IBM"));
    EXPECT_EQ(loaded.m_Flag, 3);
    // The display text is there without a call to UpdateTimeText, while the original line and the
    // note stay empty.
    EXPECT_EQ(loaded.m_TimeText, CString("10:00 AM"));
    EXPECT_TRUE(loaded.m_Line.IsEmpty());
    EXPECT_TRUE(loaded.m_Note.IsEmpty());
    EXPECT_EQ(ar.Remaining(), 0u);

    std::vector<BYTE> version2 = bytes;
    // The version is stored low byte first, so changing byte 0 turns 1 into 2.
    version2[0] = 2;
    LoadingArchive wrong(version2);
    try {
        loaded.Serialize(*wrong);
        ADD_FAILURE() << "no exception";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::badSchema);
        // A position of 0 means that the message begins with this text; anything after it is left
        // open.
        EXPECT_EQ(
            e.m_strFileName.Find("\n\nExpecting CNewsArticle v1 during file loading\nFound v2 instead\n"), 0);
    }
}

// Every character is 10 pixels wide.
int FixedWidth(const CString& text)
{
    return 10 * text.GetLength();
}

TEST_F(NewsArticleTest, WrappedForm)
{
    CNewsArticle a;
    a.m_Headline = "Acme: one two three four five six";
    // 200 pixels less a 20-pixel prefix and 2 x 30 leaves 120: lines below 12 characters.
    const CRect rect(0, 0, 200, 50);
    // "one two three" would take 130 of the 120 pixels, so the line breaks before "three". The 10
    // does not limit wrapped text; it is the length for the short form used further down.
    EXPECT_EQ(a.FormatWrapped(FixedWidth, rect, "> ", TRUE, 10),
              CString("> one two\n> three four\n> five six"));
    // With FALSE the first line goes without the prefix, but the following lines keep it.
    EXPECT_EQ(a.FormatWrapped(FixedWidth, rect, "> ", FALSE, 10),
              CString("one two\n> three four\n> five six"));
    // Without a width function or a measurable prefix: the short text.
    EXPECT_EQ(a.FormatWrapped({}, rect, "> ", TRUE, 10), CString("one two..."));
    EXPECT_EQ(a.FormatWrapped(FixedWidth, rect, "", TRUE, 10), CString("one two..."));

    // A word repeated later in the headline stays there.
    a.m_Headline = "go go go go go go";
    const CRect narrow(0, 0, 150, 50); // 70 pixels: six characters
    // Two words take 50 pixels and three would take 80. Removing used words by searching for them
    // could drop the repeated ones; all six must appear.
    EXPECT_EQ(a.FormatWrapped(FixedWidth, narrow, "> ", FALSE, -1), CString("go go\n> go go\n> go go"));

    // A word wider than the line is broken where it stops fitting.
    a.m_Headline = "abcdefghijklmnop";
    EXPECT_EQ(a.FormatWrapped(FixedWidth, narrow, "> ", FALSE, -1), CString("abcdef\n> ghijkl\n> mnop"));

    // However narrow the rectangle, each line takes a character and the wrap ends.
    a.m_Headline = "abc";
    // The width left after the prefix and margins is negative here, so without the rule of at
    // least one character a line the loop would not advance.
    EXPECT_EQ(a.FormatWrapped(FixedWidth, CRect(0, 0, 10, 10), "-", FALSE, -1), CString("a\n-b\n-c"));

    a.m_Headline = "Acme:   ";
    // Nothing is left after the colon, so the result is empty and not a lone prefix.
    EXPECT_TRUE(a.FormatWrapped(FixedWidth, rect, "> ", TRUE, 10).IsEmpty());
}

} // namespace
