/*
 * Checks the string, BSTR, string array and last-error replacements against the results Windows
 * code expects from them. Most tests carry one object through several calls, so a later
 * expectation depends on the state left by the earlier ones. Error codes are kept per thread,
 * which the last test shows by reading them from a second thread.
 */
#include "platform/core/String.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "platform/core/Bstr.h"

namespace {

TEST(CStringFormat, TranslatesWindowsPrintfForms)
{
    CString s;
    // Both values need more than 32 bits, so a conversion that dropped the 64-bit size would show
    // up here.
    s.Format("%I64d|%I64u", static_cast<int64_t>(-9000000000LL), static_cast<uint64_t>(18000000000ULL));
    EXPECT_EQ(s, "-9000000000|18000000000");
    s.Format("%s=%0.2f", "close", 2874.560059);
    EXPECT_EQ(s, "close=2874.56");
    s.Format("%ld %lu %lx", static_cast<LONG>(-5), static_cast<DWORD>(7), static_cast<DWORD>(255));
    EXPECT_EQ(s, "-5 7 ff");
    // Rounding gives 12.3, which is four characters, so the width of 5 adds one leading space.
    s.Format("%5.1f%%", 12.345);
    EXPECT_EQ(s, " 12.3%");
    s.AppendFormat("[%I32d]", 42);
    EXPECT_EQ(s, " 12.3%[42]");
}

TEST(CStringFormat, LongOutputIsComplete)
{
    const std::string big(1000, 'x');
    CString s;
    s.Format("<%s>", big.c_str());
    EXPECT_EQ(s.GetLength(), 1002);
}

TEST(CString, ExtractionClampsLikeTheWindowsForm)
{
    const CString s("ABCDEF");
    EXPECT_EQ(s.Mid(2), "CDEF");
    EXPECT_EQ(s.Mid(2, 2), "CD");
    EXPECT_EQ(s.Mid(10), "");
    // A negative start is moved to 0 and the count stays 2, hence "AB".
    EXPECT_EQ(s.Mid(-1, 2), "AB");
    EXPECT_EQ(s.Left(10), "ABCDEF");
    EXPECT_EQ(s.Right(2), "EF");
    EXPECT_EQ(s.Right(-1), "");
}

TEST(CString, SearchAndReplace)
{
    CString s("a,b,,c");
    EXPECT_EQ(s.Find(','), 1);
    EXPECT_EQ(s.Find(',', 2), 3);
    EXPECT_EQ(s.Find(",,"), 3);
    EXPECT_EQ(s.ReverseFind(','), 4);
    EXPECT_EQ(s.Find('z'), -1);
    // Replace answers the number of matches, 3, and each comma becomes two semicolons, which is
    // why Remove then finds 6.
    EXPECT_EQ(s.Replace(",", ";;"), 3);
    EXPECT_EQ(s, "a;;b;;;;c");
    EXPECT_EQ(s.Remove(';'), 6);
    EXPECT_EQ(s, "abc");
}

TEST(CString, TrimAndCase)
{
    CString s("  \tMixed Case\r\n");
    s.Trim();
    EXPECT_EQ(s, "Mixed Case");
    s.MakeUpper();
    EXPECT_EQ(s, "MIXED CASE");
    EXPECT_EQ(s.CompareNoCase("mixed case"), 0);
    EXPECT_LT(CString("a").Compare("b"), 0);
    CString t("xxabcxx");
    t.Trim('x');
    EXPECT_EQ(t, "abc");
}

TEST(CString, Tokenize)
{
    const CString s(" one, two,,three ");
    int pos = 0;
    std::vector<std::string> parts;
    // The end is signalled by pos becoming -1, not by an empty token. Runs of separators are
    // skipped, so ",," yields no empty part.
    for (CString tok = s.Tokenize(", ", pos); pos != -1; tok = s.Tokenize(", ", pos))
        parts.push_back(tok.str());
    EXPECT_EQ(parts, (std::vector<std::string>{"one", "two", "three"}));
}

TEST(CString, BufferRoundTrip)
{
    CString s("abc");
    char* p = s.GetBuffer(10);
    std::strcpy(p, "hello");
    s.ReleaseBuffer();
    EXPECT_EQ(s, "hello");
    // Setting the length to 3 cuts "hello" to "hel" before the first letter is overwritten.
    p = s.GetBufferSetLength(3);
    p[0] = 'J';
    s.ReleaseBuffer(3);
    EXPECT_EQ(s, "Jel");
}

TEST(Bstr, LengthPrefixedAndEmbeddedNul)
{
    CComBSTR b("ab\0cd", 5);
    EXPECT_EQ(b.Length(), 5u);
    EXPECT_EQ(b.m_str[5], '\0');
    CComBSTR copy = b;
    EXPECT_EQ(std::memcmp(copy.m_str, "ab\0cd", 5), 0);
    BSTR raw = CString("xyz").AllocSysString();
    EXPECT_EQ(SysStringLen(raw), 3u);
    SysFreeString(raw);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
}

TEST(CStringArray, IndexOperations)
{
    CStringArray a;
    a.Add("a");
    a.Add("c");
    a.InsertAt(1, "b");
    // The array holds three items here, so index 3 is filled with an empty string and the size
    // becomes 5.
    a.SetAtGrow(4, "e");
    ASSERT_EQ(a.GetSize(), 5);
    EXPECT_EQ(a[1], "b");
    EXPECT_EQ(a[3], "");
    a.RemoveAt(3);
    EXPECT_EQ(a[3], "e");
    EXPECT_THROW(a.RemoveAt(4, 2), std::out_of_range);
}

TEST(LastError, MapsErrnoAndIsPerThread)
{
    SetLastError(ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(Win32ErrorFromErrno(EWOULDBLOCK), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(Win32ErrorFromErrno(EEXIST), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    // Starts at 1 so that a 0 afterwards proves the thread stored its own, still clear, error.
    DWORD other = 1;
    std::thread([&] { other = GetLastError(); }).join();
    EXPECT_EQ(other, 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

} // namespace
