/*
 * Checks CFile on real files in a temporary folder: reading and writing, open modes, sharing
 * between open files, renaming, removing and status. Failures are checked for the cause and often
 * the Windows error number, since callers depend on both. Several tests pin down Windows rules
 * that the plain POSIX calls do not follow, and then read the file back by path to see that a
 * refused operation changed nothing.
 */
#include "platform/core/File.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "platform/core/tests/FileTestSupport.h"

namespace {

class CFileTest : public ::testing::Test {
protected:
    // The folder must be declared before path, whose initialiser uses it.
    qxtest::TempFolder folder;
    std::string path = folder / "file.dat";
};

TEST_F(CFileTest, ReadWriteSeekAndLength)
{
    CFile file;
    ASSERT_TRUE(file.Open(path.c_str(), CFile::modeCreate | CFile::modeReadWrite));
    file.Write("hello world", 11);
    EXPECT_EQ(file.GetLength(), 11u);
    EXPECT_EQ(file.GetPosition(), 11u);
    // Five bytes back from the end at 11 is position 6, where "world" starts.
    EXPECT_EQ(file.Seek(-5, CFile::end), 6u);
    // The buffer starts as zeros and is longer than the text, so 5 bytes read into it still form a
    // terminated string.
    char buffer[16] = {};
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 5u);
    EXPECT_STREQ(buffer, "world");
    // The end of the file is reported as a count of 0 and not by an exception.
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 0u);
    // The position is still 11 from the last read, beyond the new end, so the next read needs a
    // seek first.
    file.SetLength(5);
    file.SeekToBegin();
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 5u);
    EXPECT_EQ(file.SeekToEnd(), 5u);
    // The target would lie before the start of the file, which is an error and is not clamped to
    // 0.
    EXPECT_THROW(file.Seek(-10, CFile::begin), CFileException);
    file.Close();
    EXPECT_EQ(qxtest::ReadBytes(path), "hello");
    // hFileNull marks an object that has no file open.
    EXPECT_EQ(file.m_hFile, CFile::hFileNull);
}

TEST_F(CFileTest, CreateTruncatesUnlessNoTruncateIsGiven)
{
    qxtest::WriteBytes(path, "old");
    {
        // The inner scope closes the file through its destructor before the content is read back
        // by path.
        CFile file(path.c_str(), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite);
        // A file opened without truncation starts at position 0; without this seek the 4 new bytes
        // would overwrite "old".
        file.SeekToEnd();
        file.Write("+new", 4);
    }
    EXPECT_EQ(qxtest::ReadBytes(path), "old+new");
    {
        CFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite);
        file.Write("x", 1);
    }
    EXPECT_EQ(qxtest::ReadBytes(path), "x");
}

TEST_F(CFileTest, BackslashesAreSeparatorsAndNamesAreSplit)
{
    ::mkdir((folder / "sub").c_str(), 0700);
    CString windowsForm = (folder / "sub/report.v2.csv").c_str();
    windowsForm.Replace('/', '\\');
    CFile file(windowsForm, CFile::modeCreate | CFile::modeWrite);
    file.Write("1", 1);
    // The stored path has forward slashes, although the name was given with backslashes.
    EXPECT_EQ(file.GetFilePath(), (folder / "sub/report.v2.csv").c_str());
    EXPECT_EQ(file.GetFileName(), "report.v2.csv");
    // Only the last extension is cut off, so report.v2.csv has the title report.v2.
    EXPECT_EQ(file.GetFileTitle(), "report.v2");
    file.Close();
    EXPECT_EQ(qxtest::ReadBytes(folder / "sub/report.v2.csv"), "1");
}

TEST_F(CFileTest, OpenErrorsCarryWindowsNumbersAndCauses)
{
    ::mkdir((folder / "dir").c_str(), 0700);
    // A missing file and a missing folder have different numbers. The folder case needs a check in
    // CFile, because a plain POSIX open for reading succeeds on a directory.
    const struct {
        const char* name;
        std::string path;
        UINT flags;
        DWORD osError;
        int cause;
    } cases[] = {
        {"missing file", folder / "none.dat", CFile::modeRead, ERROR_FILE_NOT_FOUND,
         CFileException::fileNotFound},
        {"missing folder", folder / "nodir/x.dat", CFile::modeCreate | CFile::modeWrite, ERROR_PATH_NOT_FOUND,
         CFileException::badPath},
        {"folder", folder / "dir", CFile::modeRead, ERROR_ACCESS_DENIED, CFileException::accessDenied},
        {"empty name", "", CFile::modeRead, ERROR_PATH_NOT_FOUND, CFileException::badPath},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CFile file;
        CFileException error;
        // Clears what the previous case left, so the number read afterwards was set by this Open.
        SetLastError(0);
        EXPECT_FALSE(file.Open(c.path.c_str(), c.flags, &error));
        EXPECT_EQ(GetLastError(), c.osError);
        EXPECT_EQ(error.m_lOsError, static_cast<LONG>(c.osError));
        EXPECT_EQ(error.m_cause, c.cause);
        EXPECT_EQ(error.m_strFileName, c.path.c_str());
        // The constructor has no return value to report with, so the same failure must arrive as
        // an exception with the same cause.
        try {
            CFile thrown(c.path.c_str(), c.flags);
            // ADD_FAILURE lets the remaining cases run, where FAIL would leave the test function.
            ADD_FAILURE() << "no exception";
        } catch (const CFileException& e) {
            EXPECT_EQ(e.m_cause, c.cause);
        }
    }
}

TEST_F(CFileTest, ShareModesRefuseConflictingOpensWithTheSharingViolation)
{
    // Sharing is judged in both directions: the second open must be allowed by the first one and
    // must itself tolerate it. A reader that denies nothing may join a deny-write writer, while
    // two readers without a share flag refuse each other.
    const struct {
        const char* name;
        UINT held;
        UINT second;
        bool refused;
    } cases[] = {
        {"writer after exclusive writer", CFile::modeWrite | CFile::shareExclusive,
         CFile::modeWrite | CFile::shareExclusive, true},
        {"deny-write writer after deny-write writer", CFile::modeWrite | CFile::shareDenyWrite,
         CFile::modeWrite | CFile::shareDenyWrite, true},
        {"writer after deny-write reader", CFile::modeRead | CFile::shareDenyWrite,
         CFile::modeReadWrite | CFile::shareDenyWrite, true},
        {"exclusive writer after deny-write reader", CFile::modeRead | CFile::shareDenyWrite,
         CFile::modeWrite | CFile::shareExclusive, true},
        {"reader after exclusive writer", CFile::modeWrite | CFile::shareExclusive,
         CFile::modeRead | CFile::shareDenyWrite, true},
        {"compatibility readers", CFile::modeRead, CFile::modeRead, true},
        {"deny-write readers", CFile::modeRead | CFile::shareDenyWrite,
         CFile::modeRead | CFile::shareDenyWrite, false},
        {"open reader beside a deny-write writer", CFile::modeWrite | CFile::shareDenyWrite,
         CFile::modeRead | CFile::shareDenyNone, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qxtest::WriteBytes(path, "content");
        // The held file closes at the end of each pass, which frees the path for the next case.
        CFile held(path.c_str(), c.held);
        CFile second;
        CFileException error;
        SetLastError(0);
        // Both files are open in the same process, so the share check must work between two
        // handles of one process; classic fcntl record locks would not conflict here.
        const BOOL opened = second.Open(path.c_str(), c.second, &error);
        EXPECT_EQ(opened == FALSE, c.refused);
        if (c.refused) {
            EXPECT_EQ(GetLastError(), 32u);
            EXPECT_EQ(error.m_cause, CFileException::sharingViolation);
            EXPECT_EQ(error.m_lOsError, 32);
        }
    }
}

TEST_F(CFileTest, ARefusedCreatingOpenLeavesTheHeldFileWhole)
{
    qxtest::WriteBytes(path, "precious");
    CFile held(path.c_str(), CFile::modeRead | CFile::shareDenyWrite);
    try {
        // The open asks for truncation but must be refused first. If the file were emptied as part
        // of the system open, before the share mode is checked, "precious" would be lost although
        // the open fails.
        CFile second(path.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive);
        FAIL() << "opened";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::sharingViolation);
    }
    EXPECT_EQ(qxtest::ReadBytes(path), "precious");
    held.Close();
    CFile after(path.c_str(), CFile::modeWrite | CFile::shareExclusive); // released on close
}

TEST_F(CFileTest, ReadingAWriteOnlyFileIsAccessDenied)
{
    CFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite);
    char c;
    // The refusal depends on the mode the object was opened with, not on the permissions of the
    // file.
    try {
        file.Read(&c, 1);
        FAIL();
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::accessDenied);
        EXPECT_EQ(e.m_lOsError, ERROR_ACCESS_DENIED);
    }
    // The writing object is still open at this point, so the reader denies nothing to others.
    CFile reader(path.c_str(), CFile::modeRead | CFile::shareDenyNone);
    EXPECT_THROW(reader.Write("x", 1), CFileException);
}

TEST_F(CFileTest, RenameRefusesAnExistingTarget)
{
    const std::string other = folder / "other.dat";
    qxtest::WriteBytes(path, "a");
    qxtest::WriteBytes(other, "b");
    // POSIX rename replaces an existing target without a word, so the refusal has to come from
    // CFile::Rename.
    try {
        CFile::Rename(path.c_str(), other.c_str());
        FAIL();
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_lOsError, ERROR_ALREADY_EXISTS);
    }
    EXPECT_EQ(qxtest::ReadBytes(other), "b");
    const std::string moved = folder / "moved.dat";
    CFile::Rename(path.c_str(), moved.c_str());
    EXPECT_EQ(qxtest::ReadBytes(moved), "a");
    EXPECT_FALSE(qxtest::Exists(path));
}

TEST_F(CFileTest, RemoveRefusesReadOnlyAndMissingFiles)
{
    qxtest::WriteBytes(path, "a");
    ::chmod(path.c_str(), 0444);
    // On POSIX, deleting depends on the rights of the folder and not on the mode of the file, so a
    // plain unlink could remove this one. Remove keeps the Windows rule that a read-only file
    // stays.
    try {
        CFile::Remove(path.c_str());
        FAIL();
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::accessDenied);
    }
    EXPECT_TRUE(qxtest::Exists(path));
    ::chmod(path.c_str(), 0644);
    CFile::Remove(path.c_str());
    EXPECT_FALSE(qxtest::Exists(path));
    try {
        CFile::Remove(path.c_str());
        FAIL();
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::fileNotFound);
    }
}

TEST_F(CFileTest, StatusOfAnOpenFileAndByName)
{
    qxtest::WriteBytes(path, std::string(1234, 'x'));
    CFileStatus byName;
    ASSERT_TRUE(CFile::GetStatus(path.c_str(), byName));
    EXPECT_EQ(byName.m_size, 1234u);
    EXPECT_STREQ(byName.m_szFullName, path.c_str());
    CFile file(path.c_str(), CFile::modeRead);
    CFileStatus open;
    ASSERT_TRUE(file.GetStatus(open));
    EXPECT_EQ(open.m_size, 1234u);
    // The query through the open file and the one by name must agree on the time as well as on the
    // size and path.
    EXPECT_EQ(open.m_mtime, byName.m_mtime);
    EXPECT_STREQ(open.m_szFullName, path.c_str());
}

TEST_F(CFileTest, SetStatusAppliesTimesAndTheReadOnlyAttribute)
{
    qxtest::WriteBytes(path, "a");
    CFileStatus status;
    ASSERT_TRUE(CFile::GetStatus(path.c_str(), status));
    // Kept from before the change, to be compared with the creation time afterwards.
    const CTime created = status.m_ctime;
    status.m_mtime = CTime(1000000000);
    status.m_atime = CTime(1000000500);
    // Adding the bit keeps the other attributes that were just read.
    status.m_attribute |= CFile::readOnly;
    CFile::SetStatus(path.c_str(), status);
    CFileStatus after;
    ASSERT_TRUE(CFile::GetStatus(path.c_str(), after));
    EXPECT_EQ(after.m_mtime.GetTime(), 1000000000);
    EXPECT_EQ(after.m_atime.GetTime(), 1000000500);
    EXPECT_TRUE(after.m_attribute & CFile::readOnly);
    // The birth time stays where it was; without one, the creation time is the modification time.
    EXPECT_TRUE(after.m_ctime == created || after.m_ctime == after.m_mtime);
    struct stat st {};
    ::stat(path.c_str(), &st);
    // 0222 covers the write bits of owner, group and others; read-only must clear all three.
    EXPECT_EQ(st.st_mode & 0222, 0u);

    // Setting normal drops the read-only bit, so SetStatus must make the file writable again.
    after.m_attribute = CFile::normal;
    after.m_mtime = CTime(); // 0 keeps the time
    CFile::SetStatus(path.c_str(), after);
    ASSERT_TRUE(CFile::GetStatus(path.c_str(), status));
    EXPECT_FALSE(status.m_attribute & CFile::readOnly);
    EXPECT_EQ(status.m_mtime.GetTime(), 1000000000);
}

TEST(CFileRuntimeClass, IsAnObject)
{
    CFile file;
    // IsKindOf follows the chain of base classes, so a CFile counts as a CObject while its own
    // class name stays "CFile".
    EXPECT_TRUE(file.IsKindOf(RUNTIME_CLASS(CObject)));
    EXPECT_STREQ(file.GetRuntimeClass()->m_lpszClassName, "CFile");
}

} // namespace
