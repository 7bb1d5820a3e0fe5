/*
 * Checks the list of recently used files: its order and capacity, how it stores paths, how it is
 * saved to the profile, and how long paths are shortened for display. The constructor takes a
 * start number, the section name, a pattern for entry names and the capacity, with a display
 * length as an optional last value.
 */
#include "platform/module/RecentFileList.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include "platform/core/tests/TempRegistry.h"
#include "platform/module/Profile.h"

namespace {

// Takes unused slots too, so the result has as many strings as the list has room for and the
// expected values must include the empty ones.
std::vector<std::string> Names(CRecentFileList& list)
{
    std::vector<std::string> names;
    for (int i = 0; i < list.GetSize(); ++i)
        names.push_back(list[i].str());
    return names;
}

} // namespace

// The capacity is 3. Adding /a, /b, /c and /a again moves /a to the front without a second copy,
// while a fourth new path pushes the oldest out. Empty and null paths are ignored, backslashes
// become slashes, and "//" and "/./" collapse before paths are compared.
TEST(CRecentFileList, AddPutsFirstMovesRepeatsUpAndDropsTheOldest)
{
    struct Case {
        std::vector<const char*> added;
        std::vector<std::string> expected;
    } cases[] = {
        {{"/a"}, {"/a", "", ""}},
        {{"/a", "/b", "/c"}, {"/c", "/b", "/a"}},
        {{"/a", "/b", "/c", "/d"}, {"/d", "/c", "/b"}},
        {{"/a", "/b", "/c", "/a"}, {"/a", "/c", "/b"}},
        {{"/a", "/b", "/b"}, {"/b", "/a", ""}},
        {{"/a", "", nullptr}, {"/a", "", ""}},
        {{"/x\\y.zvn"}, {"/x/y.zvn", "", ""}},
        {{"/x//y.zvn", "/x/./y.zvn"}, {"/x/y.zvn", "", ""}},
    };
    for (const Case& c : cases) {
        CRecentFileList list(0, "Recent File List", "File%d", 3);
        for (const char* path : c.added)
            list.Add(path);
        EXPECT_EQ(Names(list), c.expected) << c.added.size();
    }
}

TEST(CRecentFileList, RelativePathsAreKeptAbsolute)
{
    CRecentFileList list(0, "Recent File List", "File%d", 2);
    list.Add("data/a.zvn");
    char cwd[4096];
    ASSERT_TRUE(getcwd(cwd, sizeof cwd));
    // The stored path starts with the working directory, so it stays valid if that directory
    // changes later.
    EXPECT_EQ(list[0].str(), std::string(cwd) + "/data/a.zvn");
}

TEST(CRecentFileList, RemoveClosesTheGap)
{
    CRecentFileList list(0, "Recent File List", "File%d", 3);
    for (const char* path : {"/a", "/b", "/c"})
        list.Add(path);
    list.Remove(1);
    // The list was /c, /b, /a with the newest first, so index 1 is /b; /a moves up and the last
    // slot becomes empty.
    EXPECT_EQ(Names(list), (std::vector<std::string>{"/c", "/a", ""}));
    list.Remove(5); // no such entry
    list.Remove(-1);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"/c", "/a", ""}));
}

TEST(CRecentFileList, WriteListReplacesTheSectionAndReadListRestoresIt)
{
    TempRegistry store;
    AFX_MODULE_STATE module;
    module.m_strModuleName = module.m_strAppName = "ZEVA";
    AFX_MANAGE_STATE(&module);
    SetRegistryKey("Quarvex Tech");
    WriteProfileString("Recent File List", "File4", "/stale"); // from a longer list of old
    CRecentFileList list(0, "Recent File List", "File%d", 3);
    list.Add("/a");
    list.Add("/b");
    list.WriteList();
    EXPECT_EQ(GetProfileString("Recent File List", "File1").str(), "/b");
    EXPECT_EQ(GetProfileString("Recent File List", "File2").str(), "/a");
    // File4 lies beyond the capacity of 3, so it disappears only if WriteList clears the section
    // before writing.
    EXPECT_EQ(GetProfileString("Recent File List", "File4", "none").str(), "none");
    CRecentFileList read(0, "Recent File List", "File%d", 3);
    read.ReadList();
    EXPECT_EQ(Names(read), (std::vector<std::string>{"/b", "/a", ""}));
}

// A file in the current directory shows as its bare name. Otherwise the middle directories give
// way to "..." until the text fits: the 42-character path becomes 32 characters with Predictions
// kept, which just fits a limit of 32. At 24 the 20-character form without it is used, and at 12
// the file name alone.
TEST(CRecentFileList, DisplayNamesShortenTheMiddleOfLongPaths)
{
    struct Case {
        const char* path;
        const char* current;
        int maxLength;
        const char* expected;
    } cases[] = {
        {"/home/ann/ZEVA/Stocks.zvn", "/home/ann/ZEVA", 30, "Stocks.zvn"},
        {"/home/ann/ZEVA/Stocks.zvn", "/home/ann/ZEVA/", 30, "Stocks.zvn"},
        {"/home/ann/ZEVA/Stocks.zvn", "/tmp", 30, "/home/ann/ZEVA/Stocks.zvn"},
        {"/home/ann/Documents/Predictions/Stocks.zvn", "/tmp", 32, "/home/.../Predictions/Stocks.zvn"},
        {"/home/ann/Documents/Predictions/Stocks.zvn", "/tmp", 24, "/home/.../Stocks.zvn"},
        {"/home/ann/Documents/Predictions/Stocks.zvn", "/tmp", 12, "Stocks.zvn"},
    };
    for (const Case& c : cases) {
        CRecentFileList list(0, "Recent File List", "File%d", 1, c.maxLength);
        list.Add(c.path);
        CString shown;
        ASSERT_TRUE(list.GetDisplayName(shown, 0, c.current, static_cast<int>(strlen(c.current))));
        EXPECT_EQ(shown.str(), c.expected) << c.path << " " << c.maxLength;
    }
    // Nothing was added, so slot 0 is empty and there is no name to show.
    CRecentFileList empty(0, "Recent File List", "File%d", 1);
    CString shown;
    EXPECT_FALSE(empty.GetDisplayName(shown, 0, "/tmp", 4));
}
