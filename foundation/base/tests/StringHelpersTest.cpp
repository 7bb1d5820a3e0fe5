/*
 * Checks text and buffer helpers, mostly by running tables of inputs against expected results and
 * printing the input when a case fails. Helpers that edit their argument get a fresh copy for each
 * case, so no case sees another's result. Several tables pin behaviour a caller could trip over,
 * such as counts that cover just the last replacement step. The clock test changes the process's
 * time zone and has to put it back for the tests that follow.
 */
#include "foundation/base/StringHelpers.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "foundation/base/SafeArray.h"
#include "platform/core/Clock.h"

namespace {

// A buffer made the way callers make theirs, with the guarded array helpers.
struct Buffer {
    // The helper under test receives the addresses of both fields and may change either, so the
    // destructor frees whatever array the pointer holds by then.
    BYTE* bytes = nullptr;
    int count = 0;
    explicit Buffer(const std::string& text)
    {
        count = static_cast<int>(text.size());
        // Empty text still gets one byte, so the array is never requested with zero elements.
        SafeAllocArray(bytes, count > 0 ? count : 1, 0);
        std::memcpy(bytes, text.data(), text.size());
    }
    ~Buffer() { SafeDeleteArray(bytes); }
    std::string Text() const
    {
        // The length comes from count because the array has no terminating zero.
        return std::string(reinterpret_cast<const char*>(bytes), static_cast<size_t>(count));
    }
};

} // namespace

TEST(StringHelpersTest, ReplaceBytes)
{
    struct Case {
        const char* buffer;
        const char* find;
        const char* replacement;
        const char* expected;
        // Number of replacements the call returns, not the change in length: "a-b-" grows by two
        // bytes, and "ababx" shrinks by four, yet both report 2.
        int replaced;
    };
    const Case cases[] = {
        {"ababx", "ab", "", "x", 2},
        {"xxab", "ab", "Q", "xxQ", 1}, // a match that ends at the buffer's last byte
        {"ab", "ab", "cd", "cd", 1},   // the whole buffer, same length, in place
        {"aaaa", "aa", "b", "bb", 2},  // matches do not overlap
        {"aaa", "aa", "b", "ba", 1},
        {"abcabc", "bc", "XY", "aXYaXY", 2}, // same length
        {"a-b-", "-", "--", "a--b--", 2},    // grows
        {"abab", "ab", "", "", 2},           // shrinks to nothing
        {"hello", "zz", "y", "hello", 0},
        {"ab", "abc", "y", "ab", 0}, // pattern longer than the buffer
    };
    for (const Case& c : cases) {
        // Built anew for each case, since the replacement changes both the bytes and the count.
        Buffer buffer(c.buffer);
        EXPECT_EQ(ReplaceTextInBuffer(&buffer.bytes, &buffer.count, c.find, c.replacement), c.replaced)
            << c.buffer;
        EXPECT_EQ(buffer.Text(), c.expected) << c.buffer << " " << c.find;
    }

    // An empty pattern matches nowhere, rather than between all bytes, so the call returns 0 and
    // leaves the text alone.
    Buffer untouched("abc");
    EXPECT_EQ(ReplaceTextInBuffer(&untouched.bytes, &untouched.count, "", "x"), 0);
    EXPECT_EQ(untouched.Text(), "abc");
    // A null array with a count of zero is accepted and reports no replacements.
    BYTE* none = nullptr;
    int zero = 0;
    EXPECT_EQ(ReplaceBytes(&none, &zero, "a", 1, "b", 1), 0);
}

TEST(StringHelpersTest, ReverseFind)
{
    struct Case {
        const char* pattern;
        const char* text;
        // Highest position at which a match may begin; -1 searches from the end. In "abab" a start
        // of 1 rules out the match at 2 and leaves the one at 0.
        int start;
        int expected;
    };
    const Case cases[] = {
        {"ab", "xxab", -1, 2},                         // a match that ends at the last byte is found
        {"ab", "xabx", -1, 1}, {"ab", "abab", -1, 2},  // the last occurrence
        {"ab", "abab", 1, 0},                          // at or before the start
        {"ab", "abab", 2, 2},  {"ab", "abab", 100, 2}, // past the end: from the end
        {"zz", "abc", -1, -1}, {"abcd", "ab", -1, -1}, // longer than the text
        {"a", "a", 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReverseFindText(c.pattern, c.text, c.start), c.expected) << c.pattern << " in " << c.text;

    // Zero bytes count as data here: the length of 5 bounds the search, so the 'a' behind the
    // first zero is found at 3.
    const char raw[] = {'a', 0, 'b', 'a', 0};
    EXPECT_EQ(ReverseFindTextInBuffer("a", raw, 5, -1), 3);
    EXPECT_EQ(ReverseFindTextInBuffer("", raw, 5, -1), -1);
    // A pattern with a zero in it needs the variant that takes a pattern length; the pair begins
    // at index 1.
    const char pattern[] = {0, 'b'};
    EXPECT_EQ(ReverseFindBytes(pattern, 2, raw, 5, -1), 1);
}

TEST(StringHelpersTest, GetDelimitedField)
{
    struct Case {
        const char* text;
        // Zero-based. The last field is repeated one past the end just when the text holds a
        // delimiter: "a,b,c" at 3 gives "c", but "abc" at 1 gives nothing.
        int index;
        const char* delimiter;
        const char* expected;
    };
    const Case cases[] = {
        {"a,b,c", 0, ",", "a"},       {"a,b,c", 1, ",", "b"}, {"a,b,c", 2, ",", "c"},
        {"a,b,c", 3, ",", "c"}, // one past the last field gives the last field again
        {"a,b,c", 4, ",", ""},  // and beyond that nothing
        {"a,b,c", -1, ",", ""},       {"abc", 0, ",", "abc"}, {"abc", 1, ",", ""},
        {"one::two", 1, "::", "two"}, {",x", 0, ",", ""},     {"x,,y", 1, ",", ""},
        {"x,,y", 2, ",", "y"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetDelimitedField(c.text, c.index, c.delimiter), c.expected)
            << c.text << " [" << c.index << "]";
}

TEST(StringHelpersTest, IntLists)
{
    struct Case {
        const char* text;
        int capacity;
        std::vector<int> expected;
    };
    // An empty item before a comma reads as 0, as does one that is not a number, but a comma at
    // the end adds no item: "1,2," gives two values and "," gives one.
    const Case cases[] = {
        {"1,,3", 5, {1, 0, 3}}, {"1,2,", 5, {1, 2}}, {"7", 5, {7}},         {"", 5, {}},
        {"4,5,6,7", 2, {4, 5}}, {",", 5, {0}},       {"-3, 8", 5, {-3, 8}}, {"x,2", 5, {0, 2}},
    };
    for (const Case& c : cases) {
        // The 99s are markers. Eight slots exceed the largest capacity of 5, so values[n] below
        // can be read even when the list fills its capacity.
        int values[8] = {99, 99, 99, 99, 99, 99, 99, 99};
        const int n = ParseIntList(c.text, values, c.capacity);
        EXPECT_EQ(std::vector<int>(values, values + n), c.expected) << c.text;
        EXPECT_EQ(values[n], 99) << c.text; // nothing written beyond what is counted
    }
    const int values[] = {3, -1, 0};
    EXPECT_EQ(FormatIntList(values, 3), "3,-1,0");
    EXPECT_EQ(FormatIntList(values, 0), "");
}

TEST(StringHelpersTest, UrlEncodeText)
{
    struct Case {
        const char* text;
        int lineBreaks;
        const char* expected;
        // The caret is the last step when line breaks are not asked for, so the first case returns
        // 1 although eight characters were escaped, and "x^y^z" returns 2.
        int lastStepCount;
    };
    const Case cases[] = {
        {"a b,c?d.e!f:g;h^i", 0, "a%20b%2Cc%3Fd%2Ee%21f%3Ag%3Bh%5Ei", 1},
        {"x^y^z", 0, "x%5Ey%5Ez", 2},
        {"a b", 0, "a%20b", 0}, // the result counts only the last step
        {"50%", 0, "50%", 0},   // "%" stays, so escapes keep their form
        {"a\r\nb\nc", 1, "a%0d%0ab%0d%0ac", 1},
        {"a\r\nb", 0, "a\r\nb", 0}, // line breaks only when asked
    };
    for (const Case& c : cases) {
        CString text = c.text;
        EXPECT_EQ(UrlEncodeText(text, c.lineBreaks), c.lastStepCount) << c.text;
        EXPECT_EQ(text, c.expected) << c.text;
    }
}

TEST(StringHelpersTest, UnescapeWebText)
{
    // The replacements run in a fixed order, and text made by a late step is not decoded again by
    // an earlier one. "%26amp;" becomes "&amp;" and stays so, because "&amp;" was already handled
    // when "%26" turned into an ampersand.
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"%20%21%22%23%24%27%28%29%2A%2B%2C%2D%2E%2F%3A%3B%3C%3D%3E%3F", " !\"#$'()*+,-./:;<=>?"},
        {"&#32;&#47;&#63;", " /?"},
        {"%2f", "%2f"}, // lower-case escapes are left alone
        {"%41", "%41"}, // letters are not among the decoded characters
        {"&#171;x&raquo;", "<<x>>"},
        {"&nbsp;&#160;", "  "},
        {"&copy;&#169;&iquest;", "\xA9\xA9\xBF"},
        {"&#233;&#255;", "\xE9\xFF"},
        {"&quot;&lt;&gt;", "\"<>"},
        {"&amp;lt;", "<"},    // the ampersand is decoded before "&lt;"
        {"%2520", "%20"},     // the percent sign comes after the other escapes
        {"&#38;lt;", "&lt;"}, // so does the ampersand's reference
        {"%26amp;", "&amp;"},
        {"a%0d%0ab", "a\r\nb"},
        {"a%0D%0Ab", "a%0D%0Ab"}, // only the lower-case line break is decoded
    };
    for (const Case& c : cases) {
        CString text = c.text;
        UnescapeWebText(text);
        EXPECT_EQ(text, c.expected) << c.text;
    }
    // Line breaks are the last step, so the two of them make the result 2.
    CString text = "x%0d%0ay%0d%0a";
    EXPECT_EQ(UnescapeWebText(text), 2);
    CString plain = "%20";
    EXPECT_EQ(UnescapeWebText(plain), 0); // the count is that of the last step only
}

TEST(StringHelpersTest, Thousands)
{
    struct Case {
        int value;
        const char* expected;
    };
    // The sign must not count as a digit when grouping: -999 gets no comma. INT_MIN has no
    // positive counterpart in an int, so its digits cannot be had by simply negating it.
    const Case cases[] = {{0, "0"},
                          {999, "999"},
                          {-999, "-999"},
                          {1000, "1,000"},
                          {-1000, "-1,000"},
                          {-1234567, "-1,234,567"},
                          {1000000, "1,000,000"},
                          {INT_MAX, "2,147,483,647"},
                          {INT_MIN, "-2,147,483,648"}};
    for (const Case& c : cases)
        EXPECT_EQ(FormatWithThousands(c.value), c.expected) << c.value;

    struct Case64 {
        LONGLONG value;
        const char* expected;
    };
    const Case64 cases64[] = {{0, "0"},
                              {-12, "-12"},
                              {123456789012LL, "123,456,789,012"},
                              {LLONG_MIN, "-9,223,372,036,854,775,808"}};
    for (const Case64& c : cases64)
        EXPECT_EQ(FormatInt64WithThousands(c.value), c.expected) << c.value;

    // Int64ToText takes the value by address and puts in no separators.
    const LONGLONG big = -9876543210LL;
    const LONGLONG nothing = 0;
    EXPECT_EQ(Int64ToText(&big), "-9876543210");
    EXPECT_EQ(Int64ToText(&nothing), "0");
}

TEST(StringHelpersTest, TimeTexts)
{
    struct Case {
        // The three texts treat whole days differently. 90061 seconds are 25 h 1 min 1 s: the hour
        // and minute text wraps at 24 hours to "1:01", while the duration and the span keep
        // counting to 25.
        LONGLONG seconds;
        const char* hourMinute;
        const char* duration;
        const char* span;
    };
    const Case cases[] = {
        {90061, "1:01", "25:01:01", "25:01"},
        {0, "0:00", "00:00:00", "0:00"},
        {13 * 3600 + 45 * 60 + 9, "13:45", "13:45:09", "13:45"},
        {100 * 3600 + 59, "4:00", "100:00:59", "100:00"},
        {25 * 3600, "1:00", "25:00:00", "25:00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatHourMinute(c.seconds), c.hourMinute) << c.seconds;
        EXPECT_EQ(FormatDuration(c.seconds), c.duration) << c.seconds;
        EXPECT_EQ(FormatTimeSpanHM(c.seconds), c.span) << c.seconds;
    }
}

TEST(StringHelpersTest, SmallTexts)
{
    // The second argument picks the letter case: 0 is lower case, 2 capitalises the first letter,
    // and the other values tried here, 1 and 7, give upper case.
    EXPECT_EQ(BoolToText(TRUE, 0), "true");
    EXPECT_EQ(BoolToText(FALSE, 0), "false");
    EXPECT_EQ(BoolToText(TRUE, 2), "True");
    EXPECT_EQ(BoolToText(FALSE, 2), "False");
    EXPECT_EQ(BoolToText(TRUE, 1), "TRUE");
    EXPECT_EQ(BoolToText(FALSE, 7), "FALSE");

    // The first number is how many slots to make, the second their width; a width of 0 leaves the
    // plain "%s".
    EXPECT_EQ(MakeFormatSlots(3, 0), "%s %s %s");
    EXPECT_EQ(MakeFormatSlots(2, 5), "%5s %5s");
    EXPECT_EQ(MakeFormatSlots(0, 0), "");

    for (int v : {-1, 0, 3})
        EXPECT_FALSE(IsOneOrTwo(v)) << v;
    EXPECT_TRUE(IsOneOrTwo(1));
    EXPECT_TRUE(IsOneOrTwo(2));
}

TEST(StringHelpersTest, CharacterFilters)
{
    CString letters = "a1-B.2 c";
    RemoveLetters(letters);
    EXPECT_EQ(letters, "1-.2 ");
    // Removing and keeping are complements over the same text: digits, point and minus go to one
    // side, while the dollar sign, comma, space and letters go to the other.
    CString numeric = "$-1,234.50 USD";
    RemoveNumericChars(numeric);
    EXPECT_EQ(numeric, "$, USD");
    CString kept = "$-1,234.50 USD";
    KeepNumericChars(kept);
    EXPECT_EQ(kept, "-1234.50");

    // The caller supplies the codes for the point and the minus, here 5 and 6; a digit gives 1 and
    // other characters 0.
    EXPECT_EQ(IsNumberChar('7', 5, 6), 1);
    EXPECT_EQ(IsNumberChar('.', 5, 6), 5);
    EXPECT_EQ(IsNumberChar('-', 5, 6), 6);
    EXPECT_EQ(IsNumberChar('x', 5, 6), 0);
}

TEST(StringHelpersTest, BuffersAndArrays)
{
    CString text = "old";
    const char bytes[] = {'a', 'b', 0, 'c', 'd'};
    EXPECT_EQ(SetStringBytes(text, bytes, 5), 1);
    EXPECT_EQ(text.GetLength(), 5);
    // The expected string is built with its length, since from the pointer alone it would end
    // after "ab".
    EXPECT_EQ(text.str(), std::string(bytes, 5));
    EXPECT_EQ(SafeGetLength(text), 5);

    CString zeroed = "abcdef";
    // With the last argument set, the three requested bytes and the one after them are zeroed.
    // Releasing the buffer then leaves an empty text, as its first byte is zero.
    char* buffer = SafeGetBuffer(zeroed, 3, 1);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(buffer[3], 0);
    EXPECT_EQ(SafeReleaseBuffer(zeroed), 1);
    EXPECT_EQ(zeroed, "");

    // The pointer has to be null before allocation: a taken slot is refused and kept as it is.
    // Deletion sets it back to null, so a second deletion also succeeds.
    CString* array = nullptr;
    ASSERT_TRUE(NewStringArray(&array, 3));
    array[2] = "kept";
    CString* const before = array;
    EXPECT_FALSE(NewStringArray(&array, 2)); // the slot is taken
    EXPECT_EQ(array, before);
    EXPECT_EQ(DeleteStringArray(&array), 1);
    EXPECT_EQ(array, nullptr);
    EXPECT_EQ(DeleteStringArray(&array), 1);

    EXPECT_EQ(IsMemoryEqual("abc", "abd", 2), 1);
    EXPECT_EQ(IsMemoryEqual("abc", "abd", 3), 0);
    // The third word shows that the fill stops at the count, and words[1] that the count is in
    // DWORDs, not bytes.
    DWORD words[3] = {0, 0, 0};
    FillDwords(words, 2, 0xDEADBEEF);
    EXPECT_EQ(words[1], 0xDEADBEEFu);
    EXPECT_EQ(words[2], 0u);
}

TEST(StringHelpersTest, NowText)
{
    const char* oldZone = std::getenv("TZ");
    // Copied before setenv runs, because that call may invalidate the text getenv returned.
    const std::string saved = oldZone ? oldZone : "";
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    {
        // The inner block ends this fixed time before the next one begins. 14:07 is shown on a
        // 12-hour clock, with month, day and hour unpadded.
        QxFixedNowScope now(1709647620); // 2024-03-05 14:07:00 UTC
        EXPECT_EQ(GetNowText(), "3/5/24 2:07 PM");
    }
    {
        QxFixedNowScope now(1704070800); // 2024-01-01 01:00:00 UTC
        EXPECT_EQ(GetNowText(), "1/1/24 1:00 AM");
    }
    // A variable that was not set must be removed again; setting it to an empty text would be a
    // different state.
    if (oldZone)
        ::setenv("TZ", saved.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}

namespace {

TEST(DottedIPv4, ReadsFourOctetsHighFirstAndRefusesAnythingElse)
{
    struct Case {
        const char* text;
        // 0xFFFFFFFF marks refused text, but it is also the number of the address made of four
        // 255s, so the result alone cannot tell them apart. "0001" is refused although its value
        // would fit an octet.
        DWORD number;
    };
    const Case cases[] = {
        {"127.0.0.1", 0x7F000001u},       {"192.168.1.254", 0xC0A801FEu}, {"0.0.0.0", 0u},
        {"255.255.255.255", 0xFFFFFFFFu}, {"256.1.1.1", 0xFFFFFFFFu},     {"1.2.3", 0xFFFFFFFFu},
        {"1.2.3.4.5", 0xFFFFFFFFu},       {"1.2.3.4 ", 0xFFFFFFFFu},      {"", 0xFFFFFFFFu},
        {"a.b.c.d", 0xFFFFFFFFu},         {"0001.2.3.4", 0xFFFFFFFFu},    {"1444444444.1.1.1", 0xFFFFFFFFu},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DottedIPv4ToNumber(c.text), c.number) << c.text;
}

} // namespace
