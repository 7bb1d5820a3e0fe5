/*
 * Writes files through CStdioFile and compares the raw bytes on disk, then does the reverse by
 * planting bytes and reading them back as lines. Text mode turns LF into CR LF on the way out and
 * back on the way in, while binary mode passes bytes through. Each test gets its own temporary
 * folder from the fixture, and writers sit in inner scopes so that the file is closed before its
 * bytes are checked.
 */
#include "platform/core/StdioFile.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/core/tests/FileTestSupport.h"

namespace {

class CStdioFileTest : public ::testing::Test {
protected:
    qxtest::TempFolder folder;
    std::string path = folder / "lines.txt";

    // Opens the file afresh on each call, so one test can read the same bytes in both modes. A
    // last piece without a line break still counts as a line: "one\ntwo" gives two.
    std::vector<std::string> Lines(UINT extraFlags)
    {
        CStdioFile file(path.c_str(), CFile::modeRead | extraFlags);
        std::vector<std::string> lines;
        for (CString line; file.ReadString(line);)
            lines.push_back(line.str());
        return lines;
    }
};

TEST_F(CStdioFileTest, TextModeWritesLineBreaksAsCrLf)
{
    {
        CStdioFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeText);
        file.WriteString("first\nsecond\n");
        // The count is of source bytes: 3 go in and 4 reach the file.
        file.Write("x\ny", 3);
    }
    EXPECT_EQ(qxtest::ReadBytes(path), "first\r\nsecond\r\nx\r\ny");
}

TEST_F(CStdioFileTest, TextIsTheDefaultAndBinaryWritesBytesAsTheyAre)
{
    {
        CStdioFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite);
        file.WriteString("a\n");
    }
    EXPECT_EQ(qxtest::ReadBytes(path), "a\r\n");
    {
        CStdioFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary);
        file.WriteString("a\n");
    }
    EXPECT_EQ(qxtest::ReadBytes(path), "a\n");
}

TEST_F(CStdioFileTest, ReadingDropsACrBeforeLf)
{
    const struct {
        const char* name;
        std::string bytes;
        std::vector<std::string> text;
        std::vector<std::string> binary;
    } cases[] = {
        {"windows lines", "one\r\ntwo\r\n", {"one", "two"}, {"one\r", "two\r"}},
        {"unix lines", "one\ntwo", {"one", "two"}, {"one", "two"}},
        {"lone cr kept", "a\rb\r\n\r", {"a\rb", "\r"}, {"a\rb\r", "\r"}},
        {"empty lines", "\r\n\r\nz", {"", "", "z"}, {"\r", "\r", "z"}},
        {"empty file", "", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qxtest::WriteBytes(path, c.bytes);
        EXPECT_EQ(Lines(CFile::typeText), c.text);
        EXPECT_EQ(Lines(CFile::typeBinary), c.binary);
    }
}

TEST_F(CStdioFileTest, BufferFormKeepsTheLineBreakAndReadTranslates)
{
    qxtest::WriteBytes(path, "ab\r\ncd");
    CStdioFile file(path.c_str(), CFile::modeRead);
    char buffer[16];
    ASSERT_NE(file.ReadString(buffer, sizeof buffer), nullptr);
    EXPECT_STREQ(buffer, "ab\n");
    // The size includes the terminator, so 2 leaves room for just "c" and keeps "d" for Read.
    ASSERT_NE(file.ReadString(buffer, 2), nullptr);
    EXPECT_STREQ(buffer, "c");
    char rest[8] = {};
    EXPECT_EQ(file.Read(rest, sizeof rest), 1u);
    EXPECT_STREQ(rest, "d");
    EXPECT_EQ(file.ReadString(buffer, sizeof buffer), nullptr);
}

TEST_F(CStdioFileTest, ShareModesApplyAndCloseReleasesThem)
{
    CStdioFile writer(path.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive);
    CStdioFile second;
    EXPECT_FALSE(second.Open(path.c_str(), CFile::modeRead | CFile::shareDenyWrite));
    EXPECT_EQ(GetLastError(), 32u);
    writer.WriteString("z\n");
    writer.Close();
    ASSERT_TRUE(second.Open(path.c_str(), CFile::modeRead | CFile::shareDenyWrite));
    // "z\n" is two characters but three bytes on disk, because text mode is the default.
    EXPECT_EQ(second.GetLength(), 3u);
}

} // namespace
