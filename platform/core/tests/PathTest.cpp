/*
 * Checks the path helpers, which take both slash and backslash and are compared as plain text.
 * Splitting keeps the separators it was given, while normalising and making absolute turn them
 * into slashes. The last test maps stored Windows paths onto a data folder taken from the
 * environment.
 */
#include "platform/core/Path.h"

#include <gtest/gtest.h>

#include "platform/core/tests/FileTestSupport.h"

namespace {

TEST(Path, SplittingAcceptsBothSeparators)
{
    // The folder keeps its last separator, so folder plus name gives back the input. The title
    // loses the last extension only: "a.b.txt" gives "a.b", while the leading dot of ".hidden"
    // starts no extension.
    const struct {
        const char* path;
        const char* name;
        const char* folder;
        const char* title;
        const char* normal;
    } cases[] = {
        {"C:\\data\\prices.csv", "prices.csv", "C:\\data\\", "prices", "C:/data/prices.csv"},
        {"/home/u/a.b.txt", "a.b.txt", "/home/u/", "a.b", "/home/u/a.b.txt"},
        {"mixed/dir\\file", "file", "mixed/dir\\", "file", "mixed/dir/file"},
        {"plain.txt", "plain.txt", "", "plain", "plain.txt"},
        {"dir/", "", "dir/", "", "dir/"},
        {"/x/.hidden", ".hidden", "/x/", ".hidden", "/x/.hidden"},
        {"", "", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(qx::PathFileName(c.path), c.name);
        EXPECT_EQ(qx::PathFolder(c.path), c.folder);
        EXPECT_EQ(qx::PathFileTitle(c.path), c.title);
        EXPECT_EQ(qx::NormalizePath(c.path), c.normal);
    }
}

TEST(Path, SplitPathDropsEmptyParts)
{
    const std::vector<CString> parts = qx::SplitPath("\\\\server//share\\a/");
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0], "server");
    EXPECT_EQ(parts[1], "share");
    EXPECT_EQ(parts[2], "a");
    EXPECT_TRUE(qx::SplitPath("//").empty());
}

TEST(Path, AbsoluteAndTrailingSeparator)
{
    EXPECT_EQ(qx::WithTrailingSeparator("a\\b"), "a/b/");
    EXPECT_EQ(qx::WithTrailingSeparator("a/"), "a/");
    EXPECT_EQ(qx::MakeAbsolutePath("\\abs\\x"), "/abs/x");
    // The front part depends on the current directory, so only the leading slash and the last six
    // characters, "/rel/x", are compared.
    const CString relative = qx::MakeAbsolutePath("rel\\x");
    EXPECT_EQ(relative[0], '/');
    EXPECT_EQ(relative.Right(6), "/rel/x");
}

TEST(Path, StoredPathsResolveAgainstTheCommonDataFolder)
{
    const qxtest::EnvVar data("QX_DATA_DIR", "/srv/qx");
    // The common folder prefix matches in either letter case, a relative path goes below the data
    // folder, and another absolute path stays as it is.
    const struct {
        const char* stored;
        const char* resolved;
    } cases[] = {
        {"C:\\ProgramData\\Quarvex Tech\\MarketIndexes.dat", "/srv/qx/MarketIndexes.dat"},
        {"c:\\programdata\\quarvex tech\\Data\\SPX.csv", "/srv/qx/Data/SPX.csv"},
        {"Data\\SPX.csv", "/srv/qx/Data/SPX.csv"},
        {"/home/u/x.csv", "/home/u/x.csv"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qx::ResolveStoredPath(c.stored), c.resolved) << c.stored;
}

} // namespace
