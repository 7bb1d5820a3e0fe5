/*
 * Checks two ways of writing a CString to disk. WriteStringToFile opens a path with the caller's
 * CFile flags and reports success as a BOOL, while WriteStringToCFile writes to a file the caller
 * has already opened and raises CFileException on failure. Each test works in its own TempDir and
 * compares the file's bytes afterwards.
 */
#include "foundation/files/FileText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/core/tests/ProcessTestSupport.h"

namespace {

using qxtest::ReadFile;
using qxtest::TempDir;
using qxtest::WriteFile;

// modeCreate without modeNoTruncate empties an existing file, so the new text replaces the old.
const UINT kReplace = CFile::modeCreate | CFile::modeWrite;
// modeNoTruncate keeps the old content and the text goes after it; modeCreate still makes a
// missing file.
const UINT kAppend = CFile::modeCreate | CFile::modeNoTruncate;

// With modeWrite alone the text lands at the start and the rest stays, so KE over keep gives KEep.
// With modeNoTruncate it goes to the end, giving keep!.
TEST(WriteStringToFile, ReplacingAppendingAndRefusing)
{
    TempDir tmp;
    const std::string path = tmp / "out.txt";
    struct Case {
        const char* before; // nullptr: no file
        UINT flags;
        const char* text;
        BOOL result;
        const char* after; // nullptr: still no file
    } cases[] = {
        {nullptr, kReplace, "first\r\n", TRUE, "first\r\n"},
        {"a much longer earlier content", kReplace, "short", TRUE, "short"},
        {"old", kReplace, "", TRUE, ""},
        {"12/5/26\r\n", kAppend, "more\r\n", TRUE, "12/5/26\r\nmore\r\n"},
        {nullptr, kAppend, "new", TRUE, "new"},
        // Without the create flag a missing file is not made.
        {nullptr, CFile::modeWrite, "x", FALSE, nullptr},
        {"keep", CFile::modeWrite, "KE", TRUE, "KEep"},
        {"keep", CFile::modeNoTruncate, "!", TRUE, "keep!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.before ? c.before : "(none)") + " + " + c.text);
        // Removes what the previous case left, so a null before really means no file.
        std::filesystem::remove(path);
        if (c.before) WriteFile(path, c.before);
        EXPECT_EQ(WriteStringToFile(CString(path), c.flags, c.text), c.result);
        EXPECT_EQ(std::filesystem::exists(path), c.after != nullptr);
        if (c.after) {
            EXPECT_EQ(ReadFile(path), c.after);
        }
    }
}

TEST(WriteStringToFile, TheTextsBytesAreWrittenExactly)
{
    TempDir tmp;
    const std::string path = tmp / "bytes.bin";
    // The length is given because a plain C string would end at the zero byte, after one
    // character.
    const std::string text("a\0b\xff\r\n", 6);
    ASSERT_TRUE(WriteStringToFile(CString(path), kReplace, CString(text)));
    EXPECT_EQ(ReadFile(path), text);
}

TEST(WriteStringToFile, AFileThatCannotBeOpenedIsReportedAndLeftAlone)
{
    TempDir tmp;
    const std::string path = tmp / "held.txt";
    WriteFile(path, "held");
    EXPECT_FALSE(WriteStringToFile(CString(), kReplace, "x"));
    EXPECT_FALSE(WriteStringToFile(CString(tmp / "no/such/folder/f.txt"), kReplace, "x"));
    EXPECT_FALSE(WriteStringToFile(CString(tmp.Path()), kReplace, "x"));
    {
        // Another writer holds the file and denies writing to others.
        CFile holder;
        ASSERT_TRUE(
            holder.Open(path.c_str(), CFile::modeWrite | CFile::modeNoTruncate | CFile::shareDenyWrite));
        // kReplace would empty the file once opened, so the unchanged content shows that the
        // refusal comes before any truncation.
        EXPECT_FALSE(WriteStringToFile(CString(path), kReplace, "replaced"));
        EXPECT_EQ(ReadFile(path), "held");
    }
    // The holder closed its file at the end of its scope, so the same call now succeeds.
    EXPECT_TRUE(WriteStringToFile(CString(path), kReplace, "replaced"));
    EXPECT_EQ(ReadFile(path), "replaced");
}

TEST(WriteStringToCFile, WritesTheBytesAtTheFilesPosition)
{
    TempDir tmp;
    const std::string path = tmp / "cfile.txt";
    WriteFile(path, "0123456789");
    CFile file;
    ASSERT_TRUE(file.Open(CString(path), CFile::modeReadWrite));
    file.Seek(4, CFile::begin);
    // Three bytes overwrite positions 4 to 6, so 789 stays and the file is still 10 bytes long.
    WriteStringToCFile(&file, CString(std::string("a\0b", 3)));
    // An empty text changes nothing, and a null file is ignored without an exception.
    WriteStringToCFile(&file, "");
    WriteStringToCFile(nullptr, "ignored");
    file.Close();
    EXPECT_EQ(ReadFile(path), std::string("0123a\0b789", 10));
}

TEST(WriteStringToCFile, AFailedWriteRaises)
{
    TempDir tmp;
    const std::string path = tmp / "readonly.txt";
    WriteFile(path, "kept");
    CFile file;
    ASSERT_TRUE(file.Open(CString(path), CFile::modeRead));
    EXPECT_THROW(WriteStringToCFile(&file, "lost"), CFileException);
    file.Close();
    EXPECT_EQ(ReadFile(path), "kept");
}

} // namespace
