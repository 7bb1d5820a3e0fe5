/*
 * Checks the status record that is filled for a path: attributes, times, size and full name. Files
 * with a known mode, name, time or length are made in a temporary folder and then queried. A
 * failed query must leave the record as it was, and a name too long for the fixed field must still
 * be available in full.
 */
#include "platform/core/FileStatus.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "platform/core/File.h"
#include "platform/core/tests/FileTestSupport.h"

namespace {

TEST(CFileStatus, AttributesFollowTheFileKindModeAndName)
{
    qxtest::TempFolder folder;
    ::mkdir((folder / "dir").c_str(), 0700);
    qxtest::WriteBytes(folder / "plain.txt", "1");
    qxtest::WriteBytes(folder / "locked.txt", "1");
    ::chmod((folder / "locked.txt").c_str(), 0444);
    qxtest::WriteBytes(folder / ".hidden", "1");
    const struct {
        const char* name;
        BYTE attribute;
    } cases[] = {
        {"dir", CFile::directory},
        {"plain.txt", CFile::normal},
        {"locked.txt", CFile::readOnly},
        {".hidden", CFile::hidden},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CFileStatus status;
        ASSERT_TRUE(qx::QueryFileStatus((folder / c.name).c_str(), status));
        // The test is for equality and not for a single bit, so each entry must carry its one
        // attribute and no other.
        EXPECT_EQ(status.m_attribute, c.attribute);
    }
}

TEST(CFileStatus, TimesAreSecondsAndCreationIsBirthOrModification)
{
    qxtest::TempFolder folder;
    const std::string path = folder / "f";
    qxtest::WriteBytes(path, "12345");
    // The fraction of 999999999 nanoseconds must be dropped and not rounded up, so the
    // modification time stays 1600000000.
    const timespec times[2] = {{1500000000, 0}, {1600000000, 999999999}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    CFileStatus status;
    ASSERT_TRUE(qx::QueryFileStatus(path.c_str(), status));
    EXPECT_EQ(status.m_atime.GetTime(), 1500000000);
    EXPECT_EQ(status.m_mtime.GetTime(), 1600000000);
    EXPECT_EQ(status.m_size, 5u);
    // A birth time is when the file was made (now, after the set modification time).
    EXPECT_TRUE(status.m_ctime == status.m_mtime || status.m_ctime.GetTime() > 1600000000);
}

TEST(CFileStatus, MissingFilesAndOverlongNamesFail)
{
    qxtest::TempFolder folder;
    CFileStatus status;
    // 77 marks the record, so a failed query that wrote to it would show.
    status.m_size = 77;
    EXPECT_FALSE(qx::QueryFileStatus((folder / "none").c_str(), status));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(status.m_size, 77u);

    // A full name that does not fit the record's field is kept whole beside it, never cut.
    std::string deep = folder.Path();
    // mkdir makes one level at a time, so the path grows folder by folder, 41 characters each,
    // until it is at least 10 over MAX_PATH.
    while (deep.size() < MAX_PATH + 10) {
        deep += "/" + std::string(40, 'd');
        ::mkdir(deep.c_str(), 0700);
    }
    qxtest::WriteBytes(deep + "/f", "1");
    ASSERT_TRUE(qx::QueryFileStatus((deep + "/f").c_str(), status));
    EXPECT_EQ(status.m_strFullName, CString((deep + "/f").c_str()));
    // Code that uses the fixed field has to expect this empty string and turn to m_strFullName.
    EXPECT_EQ(status.m_szFullName[0], 0);
    EXPECT_EQ(status.m_size, 1u);
}

} // namespace
