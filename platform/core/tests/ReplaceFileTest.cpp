/*
 * Drives WriteFileReplacing against a real folder and checks what is left on disk afterwards. The
 * fixture gives each test a fresh folder and one target path inside it. A test writes the old
 * content, runs a replacing write that succeeds or fails, then reads the file back and counts the
 * folder's entries, so a leftover temporary file shows up as a second entry. The last test runs in
 * a child process, because a file-size limit applies to a whole process.
 */
#include "platform/core/ReplaceFile.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "platform/core/ArchiveException.h"
#include "platform/core/FileException.h"
#include "platform/core/tests/FileSizeLimit.h"
#include "platform/core/tests/FileTestSupport.h"

namespace {

// Skips "." and "..", which readdir reports too, so a folder holding just the target gives 1 and
// one with a leftover temporary file gives 2.
int EntriesIn(const std::string& folder)
{
    int n = 0;
    DIR* d = opendir(folder.c_str());
    while (const dirent* e = readdir(d))
        if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") ++n;
    closedir(d);
    return n;
}

class ReplaceFileTest : public ::testing::Test {
protected:
    qxtest::TempFolder folder;
    // Built from folder, so it must stay declared after it: members are initialised in declaration
    // order.
    std::string path = folder / "settings.dat";
};

TEST_F(ReplaceFileTest, ReplacesTheContentAndKeepsThePermissions)
{
    qxtest::WriteBytes(path, "old content that is longer");
    ::chmod(path.c_str(), 0640);
    EXPECT_TRUE(WriteFileReplacing(path.c_str(), [](CFile& file) {
        EXPECT_EQ(file.GetPosition(), 0u);
        file.Write("new", 3);
        return true;
    }));
    EXPECT_EQ(qxtest::ReadBytes(path), "new");
    struct stat st {};
    ::stat(path.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(EntriesIn(folder.Path()), 1);
}

TEST_F(ReplaceFileTest, ANewFileGetsTheDefaultPermissions)
{
    // The mask belongs to the whole process, so it is put back before the checks. With 022 a file
    // asked for as 0666 comes out as 0644.
    const mode_t old = ::umask(022);
    EXPECT_TRUE(WriteFileReplacing(path.c_str(), "abc", 3));
    ::umask(old);
    EXPECT_EQ(qxtest::ReadBytes(path), "abc");
    struct stat st {};
    ::stat(path.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST_F(ReplaceFileTest, AFailedWriteLeavesTheOriginalAndNoTemporaryFile)
{
    qxtest::WriteBytes(path, "original");
    EXPECT_FALSE(WriteFileReplacing(path.c_str(), [](CFile& file) {
        file.Write("partial", 7);
        return false;
    }));
    EXPECT_EQ(qxtest::ReadBytes(path), "original");
    EXPECT_EQ(EntriesIn(folder.Path()), 1);

    // An exception from the writer has to reach the caller unchanged, with the same clean-up as
    // for a returned false.
    EXPECT_THROW(WriteFileReplacing(path.c_str(),
                                    [](CFile& file) -> bool {
                                        file.Write("partial", 7);
                                        throw std::runtime_error("writer failed");
                                    }),
                 std::runtime_error);
    EXPECT_EQ(qxtest::ReadBytes(path), "original");
    EXPECT_EQ(EntriesIn(folder.Path()), 1);

    EXPECT_THROW(
        WriteFileReplacing(path.c_str(), [](CFile&) -> bool { AfxThrowArchiveException(3, "record"); }),
        CException);
    EXPECT_EQ(qxtest::ReadBytes(path), "original");
    EXPECT_EQ(EntriesIn(folder.Path()), 1);
}

TEST_F(ReplaceFileTest, WindowsFormPathsAndMissingFolders)
{
    CString windowsForm = (folder / "x.bin").c_str();
    windowsForm.Replace('/', '\\');
    EXPECT_TRUE(WriteFileReplacing(windowsForm, "1", 1));
    EXPECT_EQ(qxtest::ReadBytes(folder / "x.bin"), "1");
    EXPECT_FALSE(WriteFileReplacing((folder / "none/x.bin").c_str(), "1", 1));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

// A replacing write under a file-size limit below its size, in a child process (the limit would
// hold for every file the test program writes): the last error, as its file error's text, on stderr.
void ReplaceOverTheSizeLimit(const std::string& path)
{
    QxFileSizeLimit limit(64);
    // Each exit code names the stage that failed: 2 when the limit was not set, 3 when the
    // 4096-byte write succeeded in spite of the 64-byte limit. The parent accepts 0 alone.
    if (!limit.IsSet()) std::_Exit(2);
    const std::string content(4096, 'x');
    if (WriteFileReplacing(path.c_str(), content.data(), content.size())) std::_Exit(3);
    const auto osError = static_cast<LONG>(GetLastError());
    const CFileException e(CFileException::OsErrorToException(osError), osError, path.c_str());
    // The report goes to a file too.
    limit.Lift();
    fprintf(stderr, "[%s]", e.GetErrorText().GetString());
    // _Exit does not flush stdio buffers, so the text is pushed out first.
    std::fflush(nullptr);
    std::_Exit(0);
}

TEST_F(ReplaceFileTest, AWriteOverTheFileSizeLimitSaysSoAndLeavesTheOriginal)
{
    // The threadsafe style starts the test program anew for the child instead of just forking it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    qxtest::WriteBytes(path, "original");
    EXPECT_EXIT(ReplaceOverTheSizeLimit(path), ::testing::ExitedWithCode(0),
                "\\[The file size exceeds the limit allowed and cannot be saved: [^]]*settings\\.dat\\.\\]");
    EXPECT_EQ(qxtest::ReadBytes(path), "original");
    EXPECT_EQ(EntriesIn(folder.Path()), 1);
}

} // namespace
