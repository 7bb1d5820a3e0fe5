/*
 * Checks which folder each special-folder id leads to under a controlled environment, and how
 * temporary paths and files are made. The mapping tests set the relevant variables for each case
 * and compare the returned string, which ends in a slash for every known id. Later tests use real
 * temporary folders to see when a folder is created and what a new temporary file looks like.
 */
#include "platform/core/SpecialFolders.h"

#include <gtest/gtest.h>

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <optional>

#include "platform/core/tests/FileTestSupport.h"

namespace {

using Opt = std::optional<std::string>;

// The fields are optional so that a case can leave a variable out altogether. The order matters,
// since the cases fill them by position.
struct Environment {
    Opt home, dataDir, dataHome, stateHome, configHome;
};

struct FolderCase {
    const char* name;
    int csidl;
    Environment env;
    const char* expected;
};

TEST(SpecialFolders, MapToTheEnvironment)
{
    // QX_DATA_DIR decides the common data folder but not the user's: with "/srv/qx" and "/d" both
    // given, the first id yields "/srv/qx/" and CSIDL_APPDATA yields "/d/Quarvex Tech/". The
    // "/nonexistent" config folder keeps a real user-dirs file from changing the documents
    // default.
    const FolderCase cases[] = {
        {"own data folder", CSIDL_COMMON_APPDATA, {"/h", "/srv/qx", "/d", {}, {}}, "/srv/qx/"},
        {"own data folder with slash", CSIDL_COMMON_APPDATA, {"/h", "/srv/qx/", {}, {}, {}}, "/srv/qx/"},
        {"xdg data home", CSIDL_COMMON_APPDATA, {"/h", {}, "/d", {}, {}}, "/d/Quarvex Tech/"},
        {"data default", CSIDL_COMMON_APPDATA, {"/h", {}, {}, {}, {}}, "/h/.local/share/Quarvex Tech/"},
        {"relative xdg is ignored",
         CSIDL_COMMON_APPDATA,
         {"/h", {}, "rel", {}, {}},
         "/h/.local/share/Quarvex Tech/"},
        {"user data", CSIDL_APPDATA, {"/h", "/srv/qx", "/d", {}, {}}, "/d/Quarvex Tech/"},
        {"state home", CSIDL_LOCAL_APPDATA, {"/h", {}, {}, "/s", {}}, "/s/Quarvex Tech/"},
        {"state default", CSIDL_LOCAL_APPDATA, {"/h", {}, {}, {}, {}}, "/h/.local/state/Quarvex Tech/"},
        {"documents default", CSIDL_PERSONAL, {"/h", {}, {}, {}, "/nonexistent"}, "/h/Documents/"},
        {"common documents", CSIDL_COMMON_DOCUMENTS, {"/h", {}, {}, {}, "/nonexistent"}, "/h/Documents/"},
        {"favourites", CSIDL_FAVORITES, {"/h", {}, "/d", {}, {}}, "/d/Quarvex Tech/Favorites/"},
        {"unknown id", 0x7777, {"/h", {}, {}, {}, {}}, ""},
    };
    for (const FolderCase& c : cases) {
        SCOPED_TRACE(c.name);
        // All five variables are set up for each case, so the tester's own environment cannot leak
        // into the result.
        const qxtest::EnvVar home("HOME", c.env.home), data("QX_DATA_DIR", c.env.dataDir),
            dataHome("XDG_DATA_HOME", c.env.dataHome), state("XDG_STATE_HOME", c.env.stateHome),
            config("XDG_CONFIG_HOME", c.env.configHome);
        EXPECT_EQ(QxGetSpecialFolder(c.csidl), c.expected);
    }
}

TEST(SpecialFolders, DocumentsComeFromTheUserDirsFile)
{
    qxtest::TempFolder config;
    const qxtest::EnvVar home("HOME", "/home/u"), xdg("XDG_CONFIG_HOME", config.Path());
    // $HOME is expanded and escaped quotes are unescaped. A relative folder or a missing documents
    // line falls back to Documents under HOME.
    const struct {
        const char* file;
        const char* expected;
    } cases[] = {
        {"# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n",
         "/home/u/Dokumente/"},
        {"XDG_DOCUMENTS_DIR=\"/data/My \\\"Docs\\\"\"\n", "/data/My \"Docs\"/"},
        {"XDG_DOCUMENTS_DIR=\"relative\"\n", "/home/u/Documents/"},
        {"XDG_MUSIC_DIR=\"$HOME/Music\"\n", "/home/u/Documents/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // The file is rewritten for each case, so an answer remembered from the previous one would
        // fail the comparison.
        qxtest::WriteBytes(config / "user-dirs.dirs", c.file);
        EXPECT_EQ(QxGetSpecialFolder(CSIDL_PERSONAL), c.expected);
    }
}

TEST(SpecialFolders, ProgramFolderIsBesideTheLibrary)
{
    char resolved[PATH_MAX];
    ASSERT_NE(realpath(ZEVA_BINARY_DIR "/lib", resolved), nullptr);
    // The expected path starts from the folder with its links resolved but keeps the "/../" as it
    // is, since the strings are compared as text.
    EXPECT_EQ(QxGetSpecialFolder(CSIDL_PROGRAM_FILES), std::string(resolved) + "/../share/zeva/");
}

TEST(SpecialFolders, ShellFunctionsCreateOnlyWhenAsked)
{
    qxtest::TempFolder root;
    const qxtest::EnvVar data("QX_DATA_DIR", root / "a/b");
    // Filled beforehand to show that the call empties the buffer when the folder does not exist.
    char path[MAX_PATH] = "junk";
    EXPECT_EQ(SHGetFolderPath(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path), S_FALSE);
    EXPECT_STREQ(path, "");
    EXPECT_FALSE(qxtest::Exists(root / "a"));
    EXPECT_FALSE(SHGetSpecialFolderPath(nullptr, path, CSIDL_COMMON_APPDATA, FALSE));

    // Neither a nor a/b exists yet, so both levels have to be created.
    EXPECT_TRUE(SHGetSpecialFolderPath(nullptr, path, CSIDL_COMMON_APPDATA, TRUE));
    EXPECT_EQ(std::string(path), root / "a/b/");
    struct stat st {};
    ASSERT_EQ(::stat((root / "a/b").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // The same request as at the start now gives S_OK, because the folder exists.
    EXPECT_EQ(SHGetFolderPath(nullptr, CSIDL_COMMON_APPDATA, nullptr, 0, path), S_OK);
    EXPECT_EQ(SHGetFolderPath(nullptr, 0x7777, nullptr, 0, path), E_INVALIDARG);
}

TEST(SpecialFolders, TempPathFollowsTmpdir)
{
    char buffer[MAX_PATH];
    {
        const qxtest::EnvVar tmp("TMPDIR", "/var/tmp/x");
        // The result leaves out the terminating null: "/var/tmp/x/" has 11 characters. When the
        // buffer is too small the null is counted too, hence 12 below.
        EXPECT_EQ(GetTempPath(sizeof buffer, buffer), 11u);
        EXPECT_STREQ(buffer, "/var/tmp/x/");
        EXPECT_EQ(GetTempPath(5, buffer), 12u); // too small: the size needed
    }
    const qxtest::EnvVar tmp("TMPDIR", std::nullopt);
    GetTempPath(sizeof buffer, buffer);
    EXPECT_STREQ(buffer, "/tmp/");
}

TEST(SpecialFolders, TempFileNamesAreNewPrivateFiles)
{
    qxtest::TempFolder folder;
    char first[MAX_PATH], second[MAX_PATH];
    // A unique number of 0 asks the function to choose a free name and create the file, so the
    // second call must come up with another name.
    EXPECT_NE(GetTempFileName(folder.Path().c_str(), "ZEVA", 0, first), 0u);
    EXPECT_NE(GetTempFileName(folder.Path().c_str(), "ZEVA", 0, second), 0u);
    EXPECT_STRNE(first, second);
    const std::string name = std::string(first).substr(folder.Path().size() + 1);
    EXPECT_EQ(name.substr(0, 3), "ZEV");
    // Three letters of the prefix, six chosen characters and ".tmp" make 13, so the fourth letter
    // of "ZEVA" is cut off.
    EXPECT_EQ(name.size(), 3u + 6u + 4u);
    EXPECT_EQ(name.substr(name.size() - 4), ".tmp");
    struct stat st {};
    ASSERT_EQ(::stat(first, &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 0);
    EXPECT_EQ(GetTempFileName((folder / "missing").c_str(), "x", 0, first), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

} // namespace
