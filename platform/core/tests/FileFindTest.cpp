/*
 * Checks the file search by running patterns over a folder with known entries, and the pattern
 * matching by itself on plain strings. The fixture makes the entries and wraps the search loop, so
 * a test only compares lists of names. Further tests look at the details reported for single
 * entries and at the error numbers left behind by a search without a result.
 */
#include "platform/core/FileFind.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <vector>

#include "platform/core/File.h"
#include "platform/core/tests/FileTestSupport.h"

namespace {

class CFileFindTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each file holds its own name as content, which fixes its length: c.txt has 5 bytes.
        for (const char* name : {"a.csv", "B.CSV", "c.txt", "data1.csv", "data22.csv", "noext"})
            qxtest::WriteBytes(folder / name, name);
        ::mkdir((folder / "sub").c_str(), 0700);
    }

    std::vector<std::string> Find(const std::string& pattern)
    {
        CFileFind find;
        std::vector<std::string> names;
        // FindNextFile makes the next entry current and returns whether another one follows. Its
        // FALSE thus comes together with the last valid entry, so the name must be read before the
        // result is tested, or the last file would be lost.
        for (BOOL more = find.FindFile(pattern.c_str()); more;) {
            more = find.FindNextFile();
            names.push_back(find.GetFileName().str());
        }
        return names;
    }

    qxtest::TempFolder folder;
};

TEST_F(CFileFindTest, WildcardsMatchIgnoringCaseInNameOrder)
{
    using V = std::vector<std::string>;
    // The order ignores case, so B.CSV stands between a.csv and c.txt, where plain byte order
    // would put it first. The pattern ?.* finds ".." because the question mark takes the first
    // dot, but not ".", which has no second character.
    const struct {
        const char* pattern;
        V names;
    } cases[] = {
        {"*.csv", V{"a.csv", "B.CSV", "data1.csv", "data22.csv"}},
        {"data?.csv", V{"data1.csv"}},
        {"data*.CSV", V{"data1.csv", "data22.csv"}},
        {"?.*", V{"..", "a.csv", "B.CSV", "c.txt"}},
        {"*.*", V{".", "..", "a.csv", "B.CSV", "c.txt", "data1.csv", "data22.csv", "noext", "sub"}},
        {"*", V{".", "..", "a.csv", "B.CSV", "c.txt", "data1.csv", "data22.csv", "noext", "sub"}},
        {"noext", V{"noext"}},
        {"SUB", V{"sub"}},
        {"*.xls", V{}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(Find(folder / c.pattern), c.names);
    }
}

TEST_F(CFileFindTest, EntryDetails)
{
    ::chmod((folder / "c.txt").c_str(), 0444);
    // utimensat takes the access time first and the modification time second, so the write time
    // expected below is 1400000000.
    const timespec times[2] = {{1300000000, 0}, {1400000000, 0}};
    ::utimensat(AT_FDCWD, (folder / "c.txt").c_str(), times, 0);
    CString pattern = (folder / "*").c_str();
    // The search is given backslashes, yet the root and paths it reports are expected with forward
    // slashes.
    pattern.Replace('/', '\\');
    CFileFind find;
    ASSERT_TRUE(find.FindFile(pattern));
    // The checks sit in branches that run only if their entry turns up; these flags make a missing
    // entry fail the test.
    bool sawFile = false, sawDir = false, sawDots = false;
    // FindFile has succeeded, so there is at least one entry to fetch.
    for (BOOL more = TRUE; more;) {
        more = find.FindNextFile();
        // The root ends with its separator, so root plus name is the full path.
        EXPECT_EQ(find.GetRoot(), (folder.Path() + "/").c_str());
        EXPECT_EQ(find.GetFilePath(), find.GetRoot() + find.GetFileName());
        if (find.GetFileName() == "c.txt") {
            sawFile = true;
            EXPECT_EQ(find.GetLength(), 5u);
            EXPECT_EQ(find.GetFileTitle(), "c");
            EXPECT_TRUE(find.IsReadOnly());
            EXPECT_FALSE(find.IsDirectory());
            CTime written;
            ASSERT_TRUE(find.GetLastWriteTime(written));
            EXPECT_EQ(written.GetTime(), 1400000000);
        } else if (find.GetFileName() == "sub") {
            sawDir = true;
            EXPECT_TRUE(find.IsDirectory());
            EXPECT_FALSE(find.IsDots());
        } else if (find.GetFileName() == "..") {
            sawDots = true;
            EXPECT_TRUE(find.IsDots());
        } else if (find.GetFileName() == "a.csv") {
            EXPECT_FALSE(find.IsReadOnly());
        }
    }
    EXPECT_TRUE(sawFile && sawDir && sawDots);
}

TEST_F(CFileFindTest, NothingFoundSetsTheWindowsErrors)
{
    CFileFind find;
    // The folder exists but nothing in it matches, which is a missing file; in the next search the
    // folder itself is absent, which is a missing path.
    EXPECT_FALSE(find.FindFile((folder / "zz*").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(find.FindFile((folder / "nodir/*.csv").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    // After a failed search there is no current entry: stepping on fails and the name is empty.
    EXPECT_FALSE(find.FindNextFile());
    EXPECT_EQ(find.GetFileName(), "");
}

TEST(CFileFindPattern, MatchesLikeTheWindowsForm)
{
    // The pattern has to cover the whole name, so *.csv refuses report.csv.bak. A question mark
    // needs exactly one character, while *.* also accepts a name without a dot.
    const struct {
        const char* name;
        const char* pattern;
        bool match;
    } cases[] = {
        {"report.csv", "*.csv", true},
        {"report.csv.bak", "*.csv", false},
        {"a.b.csv", "*.csv", true},
        {"noext", "*.*", true},
        {"abc", "a?c", true},
        {"ac", "a?c", false},
        {"ABC", "abc", true},
        {"abc", "*b*", true},
        {"abc", "*d*", false},
        {"aXbXc", "a*b*c", true},
        {"", "*", true},
        {"x", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CFileFind::MatchesPattern(c.name, c.pattern), c.match) << c.name << " ~ " << c.pattern;
}

} // namespace
